/*
 * Forwards start-up to the area's four managers; the time manager's call also installs the
 * listener that keeps the polled readings current.
 */
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GameManagers/Time/TimeManager.h"

void RegisterGameManagersTypes()
{
    RegisterTimeManagerClass();
    RegisterInputManagerClass();
    RegisterClassCallbacks_DelayedCallManager();
    RegisterBuildSettingsClass();
}
