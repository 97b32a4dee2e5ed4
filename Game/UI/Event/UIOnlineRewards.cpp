#include "Game/UI/Event/UIOnlineRewards.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOnlineRewards::UpdateState()
{
    RecordCall("UIOnlineRewards.UpdateState");
}
}
