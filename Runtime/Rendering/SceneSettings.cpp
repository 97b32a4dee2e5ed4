#include "Runtime/Rendering/SceneSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SceneSettings)

void RegisterClassCallbacks_SceneSettings()
{
    RegisterClassCallbacks(SceneSettings::kClassID, &SceneSettings::RegisterClass, nullptr, nullptr, nullptr);
}
