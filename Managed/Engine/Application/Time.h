#pragma once
// OvrinEngine.Time and OvrinEngine.Random (Time.tav).

#include "Managed/Engine/Application/Time.tav.h"

// The stubs are inline (the generated header includes this file last): a script polling the time
// makes the internal call itself.
namespace ovrinengine
{
inline float Time::get_time()
{
    return Calls::get_time::Call();
}
inline float Time::get_deltaTime()
{
    return Calls::get_deltaTime::Call();
}
inline float Time::get_unscaledTime()
{
    return Calls::get_unscaledTime::Call();
}
inline float Time::get_unscaledDeltaTime()
{
    return Calls::get_unscaledDeltaTime::Call();
}
inline float Time::get_timeScale()
{
    return Calls::get_timeScale::Call();
}
inline void Time::set_timeScale(float value)
{
    Calls::set_timeScale::Call(value);
}
inline int32_t Time::get_frameCount()
{
    return Calls::get_frameCount::Call();
}
inline float Time::get_realtimeSinceStartup()
{
    return Calls::get_realtimeSinceStartup::Call();
}

inline float Random::RangeBody(float min, float max)
{
    return Calls::Range::Call(min, max);
}
inline int32_t Random::RangeBody(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}
inline int32_t Random::RandomRangeIntBody(int32_t min, int32_t max)
{
    return Calls::RandomRangeInt::Call(min, max);
}
}
