// The native halves of OvrinEngine.Time: the time manager's values, narrowed to floats. The
// getters are the calls' direct bindings (TimeCalls.inl), which scripts' stubs call directly.

#include "Managed/Engine/Time.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ovrinengine
{
float Time::Calls::get_timeBinding()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}
float Time::Calls::get_deltaTimeBinding()
{
    return GetTimeManager().GetDeltaTime();
}
float Time::Calls::get_unscaledTimeBinding()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}
float Time::Calls::get_unscaledDeltaTimeBinding()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}
float Time::Calls::get_timeScaleBinding()
{
    return GetTimeManager().GetTimeScale();
}
int32_t Time::Calls::get_frameCountBinding()
{
    return GetTimeManager().GetFrameCount();
}
float Time::Calls::get_realtimeSinceStartupBinding()
{
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}
}

namespace TimeBindings
{
using Calls = ovrinengine::Time::Calls;

// The manager refuses a scale outside 0..100 (NaN too) with its logged error.
void set_timeScale(float scale)
{
    GetTimeManager().SetTimeScale(scale);
}

const ScriptBindingList s_Bindings{
    Bind<Calls::get_time>(&Calls::get_timeBinding),
    Bind<Calls::get_deltaTime>(&Calls::get_deltaTimeBinding),
    Bind<Calls::get_unscaledTime>(&Calls::get_unscaledTimeBinding),
    Bind<Calls::get_unscaledDeltaTime>(&Calls::get_unscaledDeltaTimeBinding),
    Bind<Calls::get_timeScale>(&Calls::get_timeScaleBinding),
    Bind<Calls::set_timeScale>(&set_timeScale),
    Bind<Calls::get_frameCount>(&Calls::get_frameCountBinding),
    Bind<Calls::get_realtimeSinceStartup>(&Calls::get_realtimeSinceStartupBinding),
};
}
