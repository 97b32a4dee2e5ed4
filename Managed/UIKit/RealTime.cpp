/*
 * Serves the engine's unscaled clock, so kit timing ignores the game's time scale.
 */
#include "Managed/UIKit/RealTime.tav.h"

#include "Managed/Engine/Application/Time.tav.h"

namespace uikit
{
float RealTime::get_time()
{
    return ovrinengine::Time::get_realtimeSinceStartup();
}

float RealTime::get_deltaTime()
{
    return ovrinengine::Time::get_unscaledDeltaTime();
}
}
