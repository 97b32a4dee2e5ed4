// The particle tests start the areas they link, lowest first, with the core's probe classes.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Particles/RegisterParticlesTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "tests/Support/EngineTestSupport.h"

// Defines the engine start that the particle fixtures call from SetUp, by handing StartEngineAreas
// the registration functions of the areas.
void ovrintest::StartEngineForTests()
{
    // The functions are passed by address, not called here. A test that needs classes from a
    // further area needs that area's function in this list as well.
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                      &RegisterMeshRenderersTypes, &RegisterParticlesTypes, &RegisterObjectModelTestProbes});
}
