#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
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
}
