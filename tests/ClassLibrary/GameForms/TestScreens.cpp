/*
 * Counts how often the screen's enter and exit handlers run.
 */
#include "tests/ClassLibrary/GameForms/TestScreens.tav.h"

namespace gameforms
{
void CountingScreen::OnEnterBody()
{
    ++entered;
}
void CountingScreen::OnExitBody()
{
    ++exited;
}
}
