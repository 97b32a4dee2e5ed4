#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(PlayerSettings)

void RegisterPlayerSettingsClass()
{
    RegisterClassCallbacks(PlayerSettings::kClassID, &PlayerSettings::RegisterClass, nullptr, nullptr, nullptr);
}
