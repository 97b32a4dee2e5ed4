#pragma once
// The long-press rule the long-press button and toggle share: a press notes the real time (not
// scaled by the game's speed) and clears the mark; a release at least a second later marks the
// press long.

namespace gameui
{
void TrackLongPress(bool pressed, bool& longPress, float& pressTime);
}
