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

}
