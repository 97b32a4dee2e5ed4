#include "Game/UI/Common/UIBossFinish.tav.h"

#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIBossFinish::Init(uint32_t damage, uint32_t rank, ListOf<msg::ItemList> items)
{
    RecordCall(CallText("UIBossFinish.Init", {ArgText(damage), ArgText(rank), ArgText(items.Get() != nullptr ? items->Count() : 0)}));
}
}
