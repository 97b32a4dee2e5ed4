#include "Game/UI/Event/UILevelUpRewards.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UILevelUpRewards::UpdateState()
{
    RecordCall("UILevelUpRewards.UpdateState");
}
}
