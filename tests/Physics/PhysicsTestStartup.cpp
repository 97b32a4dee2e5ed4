// The physics tests start the areas they link, lowest first, the physics module, and the core's
// probe classes, and the physics message probe.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "tests/Physics/PhysicsMessageProbe.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes, &RegisterMeshRenderersTypes,
                      &AddPhysicsModule,
                      &RegisterObjectModelTestProbes, &physicstest::RegisterPhysicsTestProbes});
}
