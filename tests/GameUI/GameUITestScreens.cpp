// The test screens' and the call counter's bodies.

#include "tests/GameUI/GameUITestScreens.tav.h"

namespace gameuitest
{
void TestScreen::OnEnterBody()
{
    ++enters;
}

void TestScreen::OnExitBody()
{
    ++exits;
}

void TestScreen::CountBeforeActive()
{
    ++beforeActive;
}

void CallCounter::Count()
{
    ++count;
}

void OtherTestScreen::OnEnterBody() {}
void OtherTestScreen::OnExitBody() {}
}
