// The native halves of OvrinEngine.Time: the time manager's values, narrowed to floats. The
// getters are the calls' direct bindings (TimeCalls.inl), which scripts' stubs call directly; they
// read the polled readings, which are time at rest while there is no time manager.

#include "Managed/Engine/Application/Time.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ovrinengine
{
float Time::Calls::get_timeBinding()
{
    return static_cast<float>(GetPolledTime().GetCurTime());
}
float Time::Calls::get_deltaTimeBinding()
{
    return GetPolledTime().GetDeltaTime();
}
float Time::Calls::get_unscaledTimeBinding()
{
    return static_cast<float>(GetPolledTime().GetRealtime());
}
float Time::Calls::get_unscaledDeltaTimeBinding()
{
    return static_cast<float>(GetPolledTime().GetUnscaledDeltaTime());
}
float Time::Calls::get_timeScaleBinding()
{
    return GetPolledTime().GetTimeScale();
}
int32_t Time::Calls::get_frameCountBinding()
{
    return GetPolledTime().GetFrameCount();
}
float Time::Calls::get_realtimeSinceStartupBinding()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}
}

namespace TimeBindings
{
using Calls = ovrinengine::Time::Calls;

// The manager refuses a scale outside 0..100 (NaN too) with its logged error; without a manager
// there is no clock to scale.
void set_timeScale(float scale)
{
    if (TimeManager* time = PeekTimeManager())
        time->SetTimeScale(scale);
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
