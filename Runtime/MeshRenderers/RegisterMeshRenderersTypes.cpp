/*
 * Calls one registration function for each renderer class in a fixed order, MeshRenderer first; a
 * further renderer class needs its own call here.
 */
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"

#include "Runtime/MeshRenderers/LineRenderer.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"

void RegisterMeshRenderersTypes()
{
    RegisterClassCallbacks_MeshRenderer();
    RegisterClassCallbacks_TrailRenderer();
    RegisterClassCallbacks_LineRenderer();
    RegisterClassCallbacks_SkinnedMeshRenderer();
}
