// The test screens' bodies.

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

void OtherTestScreen::OnEnterBody() {}
void OtherTestScreen::OnExitBody() {}
}
