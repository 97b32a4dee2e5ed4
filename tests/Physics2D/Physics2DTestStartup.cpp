// The 2D physics tests start the areas they link, lowest first (the mesh renderers give new
// colliders bounds to fit), the 2D module, the core's probe classes and the 2D message probe.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "tests/Physics2D/Physics2DTestSupport.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                      &RegisterMeshRenderersTypes, &AddAnimationModule, &AddPhysics2DModule,
                      &RegisterObjectModelTestProbes, &physics2dtest::RegisterPhysics2DTestProbes});
}
