#include "Game/UI/Main/UIMainMessage.tav.h"

#include "Game/Msg/Classes/Chat.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIMainMessage::SetHeroBagSign()
{
    RecordCall("UIMainMessage.SetHeroBagSign");
}

void UIMainMessage::SetTeamSign()
{
    RecordCall("UIMainMessage.SetTeamSign");
}

void UIMainMessage::UpdatePowerWater()
{
    RecordCall("UIMainMessage.UpdatePowerWater");
}

void UIMainMessage::SetHeatIcon()
{
    RecordCall("UIMainMessage.SetHeatIcon");
}

void UIMainMessage::UpdateGold()
{
    RecordCall("UIMainMessage.UpdateGold");
}

void UIMainMessage::UpdateLv()
{
    RecordCall("UIMainMessage.UpdateLv");
}

void UIMainMessage::SetMainLabel()
{
    RecordCall("UIMainMessage.SetMainLabel");
}

void UIMainMessage::UpdatePower()
{
    RecordCall("UIMainMessage.UpdatePower");
}

void UIMainMessage::UpdateSilver()
{
    RecordCall("UIMainMessage.UpdateSilver");
}

void UIMainMessage::SetActivitySign()
{
    RecordCall("UIMainMessage.SetActivitySign");
}

void UIMainMessage::SetOpenServicesSing()
{
    RecordCall("UIMainMessage.SetOpenServicesSing");
}

void UIMainMessage::UpdateCampTime()
{
    RecordCall("UIMainMessage.UpdateCampTime");
}

void UIMainMessage::UpdateBossTime()
{
    RecordCall("UIMainMessage.UpdateBossTime");
}

void UIMainMessage::UpdateFight()
{
    RecordCall("UIMainMessage.UpdateFight");
}


void UIMainMessage::SetAchievementSign()
{
    RecordCall("UIMainMessage.SetAchievementSign");
}

void UIMainMessage::SetDungeonBoxSign()
{
    RecordCall("UIMainMessage.SetDungeonBoxSign");
}


void UIMainMessage::UpdateNewMail()
{
    RecordCall("UIMainMessage.UpdateNewMail");
}

void UIMainMessage::SetChatSign(Ref<msg::Chat> line)
{
    RecordCall(CallText("UIMainMessage.SetChatSign", {ArgText(line->get_Type())}));
}

void UIMainMessage::SetAltarSign()
{
    RecordCall("UIMainMessage.SetAltarSign");
}

void UIMainMessage::SetCitySign()
{
    RecordCall("UIMainMessage.SetCitySign");
}

void UIMainMessage::UpdateVip()
{
    RecordCall("UIMainMessage.UpdateVip");
}

void UIMainMessage::SetFriendSign()
{
    RecordCall("UIMainMessage.SetFriendSign");
}

void UIMainMessage::SetTaskSign()
{
    RecordCall("UIMainMessage.SetTaskSign");
}

void UIMainMessage::SetHerosRoadSign()
{
    RecordCall("UIMainMessage.SetHerosRoadSign");
}
}
