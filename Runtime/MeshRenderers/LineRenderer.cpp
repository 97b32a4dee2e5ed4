#include "Runtime/MeshRenderers/LineRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(LineRenderer)

void RegisterClassCallbacks_LineRenderer()
{
    RegisterClassCallbacks(LineRenderer::kClassID, &LineRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
