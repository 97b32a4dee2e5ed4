#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)

void RegisterClassCallbacks_SkinnedMeshRenderer()
{
    RegisterClassCallbacks(SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
