#include "Runtime/Physics/ClothRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ClothRenderer)

void RegisterClassCallbacks_ClothRenderer()
{
    RegisterClassCallbacks(ClothRenderer::kClassID, &ClothRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
