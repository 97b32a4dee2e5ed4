#include "Runtime/MeshRenderers/MeshRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshRenderer)

void RegisterClassCallbacks_MeshRenderer()
{
    RegisterClassCallbacks(MeshRenderer::kClassID, &MeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
