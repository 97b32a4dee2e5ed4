#include "Game/UI/Team/UITeamManager.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UITeamManager::UpdateTeamHeroSign()
{
    RecordCall("UITeamManager.UpdateTeamHeroSign");
}

void UITeamManager::UpdateJewelInlaySign()
{
    RecordCall("UITeamManager.UpdateJewelInlaySign");
}

void UITeamManager::UpdataHeroAdvancedSign()
{
    RecordCall("UITeamManager.UpdataHeroAdvancedSign");
}

void UITeamManager::Init()
{
    RecordCall("UITeamManager.Init");
}

void UITeamManager::onChange()
{
    RecordCall("UITeamManager.onChange");
}


void UITeamManager::Amina_fignt(uint32_t from, uint32_t to)
{
    RecordCall(CallText("UITeamManager.Amina_fignt", {ArgText(from), ArgText(to)}));
}

void UITeamManager::UpdateCurTeamDate()
{
    RecordCall("UITeamManager.UpdateCurTeamDate");
}

}
