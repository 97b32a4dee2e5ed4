#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerLuckyRoller::UpdateItem()
{
    RecordCall("UIOpenSerLuckyRoller.UpdateItem");
}
}
