// The IMGUI tests start the areas whose objects they make (textures for content images), lowest
// first, with the core's probe classes; the GUI's behaviours are probes.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterObjectModelTestProbes});
}
