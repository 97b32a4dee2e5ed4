#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"

void RegisterPlayerLoopTypes()
{
    RegisterQualitySettingsClass();
    RegisterPlayerSettingsClass();
    RegisterResourceManagerClass();
}
