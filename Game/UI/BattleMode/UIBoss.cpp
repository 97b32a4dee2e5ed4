#include "Game/UI/BattleMode/UIBoss.tav.h"

#include "Game/UI/StandInCalls.h"

#include <string>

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

void UIBoss::InitFight(uint32_t bossId, uint64_t life)
{
    RecordCall(CallText("UIBoss.InitFight", {ArgText(bossId), std::to_string(life)}));
}
}
