#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"

void RegisterPlayerLoopTypes()
{
    RegisterQualitySettingsClass();
    RegisterPlayerSettingsClass();
    RegisterResourceManagerClass();
    GetLevelLoadCompletionHooks() = {&CompleteLevelLoad, &CompleteAdditiveLevelLoad, &CompleteMainDataLoad};
    // The quality levels' texture settings go to every loaded texture; textures upload in the
    // player's colour space.
    QualitySettingsTargets& quality = GetQualitySettingsTargets();
    quality.SetGlobalAnisotropicLimits = &Texture::SetGlobalAnisotropicLimits;
    quality.ReapplyMasterTextureLimit = &Texture::ReapplyMasterTextureLimit;
    GetTextureHooks().activeColorSpace = &GetActiveColorSpace;
}
