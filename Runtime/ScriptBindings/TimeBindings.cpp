// The native halves of OvrinEngine.Time: the time manager's values, narrowed to floats.

#include "Managed/Engine/Time.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace TimeBindings
{
float get_time()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}
float get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}
float get_unscaledTime()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}
float get_unscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}
float get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}
// The manager refuses a scale outside 0..100 (NaN too) with its logged error.
void set_timeScale(float scale)
{
    GetTimeManager().SetTimeScale(scale);
}
int32_t get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}
float get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Time::Calls::get_time>(&get_time),
    Bind<ovrinengine::Time::Calls::get_deltaTime>(&get_deltaTime),
    Bind<ovrinengine::Time::Calls::get_unscaledTime>(&get_unscaledTime),
    Bind<ovrinengine::Time::Calls::get_unscaledDeltaTime>(&get_unscaledDeltaTime),
    Bind<ovrinengine::Time::Calls::get_timeScale>(&get_timeScale),
    Bind<ovrinengine::Time::Calls::set_timeScale>(&set_timeScale),
    Bind<ovrinengine::Time::Calls::get_frameCount>(&get_frameCount),
    Bind<ovrinengine::Time::Calls::get_realtimeSinceStartup>(&get_realtimeSinceStartup),
};
}
