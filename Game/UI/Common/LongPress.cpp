/*
 * Compares press and release times to tell long presses from short ones; the state stays in the
 * caller's two variables, one pair per control.
 */
#include "Game/UI/Common/LongPress.h"

#include "Game/UI/Common/UIMyButton.tav.h"
#include "Managed/Engine/Application/Time.h"

namespace gameui
{
void TrackLongPress(bool pressed, bool& longPress, float& pressTime)
{
    const float now = ovrinengine::Time::get_realtimeSinceStartup();
    if (pressed)
    {
        longPress = false;
        pressTime = now;
    }
    else if (now - pressTime >= UIMyButton::kLongPress)
    {
        longPress = true;
        pressTime = 0.0f;
    }
}
}
