#include "Runtime/MeshRenderers/TrailRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

void RegisterClassCallbacks_TrailRenderer()
{
    RegisterClassCallbacks(TrailRenderer::kClassID, &TrailRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
