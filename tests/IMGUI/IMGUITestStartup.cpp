// The IMGUI tests start the areas whose objects they make (textures for content images, the clip
// materials and their shaders, fonts), lowest first, with the core's probe classes; the GUI's
// behaviours are probes.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                      &RegisterTextTypes, &RegisterObjectModelTestProbes});
}
