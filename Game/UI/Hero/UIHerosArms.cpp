#include "Game/UI/Hero/UIHerosArms.tav.h"

#include "Game/Msg/Classes/RankData.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHerosArms::Init()
{
    RecordCall("UIHerosArms.Init");
}

void UIHerosArms::ShowRank(ListOf<msg::RankData> rank)
{
    RecordCall(CallText("UIHerosArms.ShowRank", {ArgText(rank.Get() != nullptr ? rank->Count() : 0)}));
}
}
