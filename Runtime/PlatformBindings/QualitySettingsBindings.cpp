// The native half of OvrinEngine.QualitySettings: the level the quality settings manager uses (the
// first, 0, before the manager is loaded).

#include "Managed/Engine/Rendering/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace QualitySettingsBindings
{
int32_t GetQualityLevel()
{
    const QualitySettings* settings = PeekQualitySettings();
    return settings != nullptr ? settings->GetQualityLevel() : 0;
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::QualitySettings::Calls::GetQualityLevel>(&GetQualityLevel),
};
}
