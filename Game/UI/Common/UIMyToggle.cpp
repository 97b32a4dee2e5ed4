/*
 * Flips an enabled toggle on a click, unless TrackLongPress marked the press as long.
 */
#include "Game/UI/Common/UIMyToggle.tav.h"

#include "Game/UI/Common/LongPress.h"

namespace gameui
{
void UIMyToggle::OnPress(bool isPressed)
{
    TrackLongPress(isPressed, longPress, pressTime);
}

void UIMyToggle::OnClickBody()
{
    if (get_enabled() && !longPress)
        set_value(!get_value());
}
}
