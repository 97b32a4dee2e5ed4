/*
 * Reads the engine's clock, frame count and random ranges through Calls entries. Nothing is cached
 * here, so each read is a fresh call, and timeScale is the one value that can be written.
 */
#include "Managed/Engine/Time.h"

namespace ovrinengine
{
float Time::get_time()
{
    return Calls::get_time::Call();
}
float Time::get_deltaTime()
{
    return Calls::get_deltaTime::Call();
}
float Time::get_unscaledTime()
{
    return Calls::get_unscaledTime::Call();
}
float Time::get_unscaledDeltaTime()
{
    return Calls::get_unscaledDeltaTime::Call();
}
float Time::get_timeScale()
{
    return Calls::get_timeScale::Call();
}
void Time::set_timeScale(float value)
{
    Calls::set_timeScale::Call(value);
}
int32_t Time::get_frameCount()
{
    return Calls::get_frameCount::Call();
}
float Time::get_realtimeSinceStartup()
{
    return Calls::get_realtimeSinceStartup::Call();
}

float Random::RangeBody(float min, float max)
{
    return Calls::Range::Call(min, max);
}
int32_t Random::RangeBody(int32_t min, int32_t max)
{
    // The argument types choose the overload: whole numbers go on through RandomRangeInt, floats
    // straight to the Range binding.
    return RandomRangeInt(min, max);
}
int32_t Random::RandomRangeIntBody(int32_t min, int32_t max)
{
    return Calls::RandomRangeInt::Call(min, max);
}
}
