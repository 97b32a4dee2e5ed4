// The navigation tests start the areas they link, lowest first (the mesh renderers give agents and
// obstacles bounds to fit), the navigation module, and the core's probe classes.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                      &RegisterMeshRenderersTypes, &AddAnimationModule, &AddNavMeshModule,
                      &RegisterObjectModelTestProbes});
}
