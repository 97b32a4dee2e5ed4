#include "Game/UI/Event/UILuckyRoller.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UILuckyRoller::UpdateGold()
{
    RecordCall("UILuckyRoller.UpdateGold");
}

void UILuckyRoller::UpdateSilver()
{
    RecordCall("UILuckyRoller.UpdateSilver");
}
}
