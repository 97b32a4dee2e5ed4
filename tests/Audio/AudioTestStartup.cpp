// The audio tests start the areas the audio layer stands on, lowest first, then the audio module.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &AddAudioModule, &RegisterObjectModelTestProbes});
}
