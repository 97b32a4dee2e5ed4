/*
 * Asks the native side for the screen's size on each call.
 */
#include "Managed/Engine/Screen.h"

namespace ovrinengine
{
int32_t Screen::get_width()
{
    return Calls::get_width::Call();
}
int32_t Screen::get_height()
{
    return Calls::get_height::Call();
}
}
