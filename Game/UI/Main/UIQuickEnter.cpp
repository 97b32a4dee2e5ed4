#include "Game/UI/Main/UIQuickEnter.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIQuickEnter::LoadMainGame()
{
    RecordCall("UIQuickEnter.LoadMainGame");
}
}
