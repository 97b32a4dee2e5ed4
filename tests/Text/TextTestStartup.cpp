// The text tests start the areas the text area links, lowest first, with the core's probe classes.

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
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes, &RegisterTextTypes,
                      &RegisterObjectModelTestProbes});
}
