#include "Game/UI/BattleMode/UIBoss.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIBoss::UpdateGold()
{
    RecordCall("UIBoss.UpdateGold");
}

void UIBoss::UpdateReviveTime()
{
    RecordCall("UIBoss.UpdateReviveTime");
}
}
