#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"

#include "Game/Msg/Classes/ActConRank.tav.h"
#include "Game/Msg/Classes/ConRank.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenServiceConsumeRank::UpdateConsumeNum()
{
    RecordCall("UIOpenServiceConsumeRank.UpdateConsumeNum");
}

void UIOpenServiceConsumeRank::Init(Ref<msg::ActConRank> rank)
{
    ListOf<msg::ConRank> rows = rank->get_Data();
    RecordCall(CallText("UIOpenServiceConsumeRank.Init", {ArgText(rows.Get() != nullptr ? rows->Count() : 0)}));
}
}
