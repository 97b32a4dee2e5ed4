#include "Game/UI/BattleMode/UIFightReady.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIFightReady::UpdateLabel()
{
    RecordCall("UIFightReady.UpdateLabel");
}
}
