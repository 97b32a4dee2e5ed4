#include "Game/UI/Equipment/UIEqRefine.tav.h"

#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/UI/StandInCalls.h"

#include <string>

namespace gameui
{
void UIEqRefine::OnEnter()
{
    RecordCall(CallText("UIEqRefine.OnEnter", {ArgText(itemId), ArgText(itemLv), ArgText(slot), ArgText(eqSlot)}));
}

void UIEqRefine::UpdateGold()
{
    RecordCall("UIEqRefine.UpdateGold");
}

void UIEqRefine::UpdateRefineMoney()
{
    RecordCall("UIEqRefine.UpdateRefineMoney");
}

void UIEqRefine::UpdateSilver()
{
    RecordCall("UIEqRefine.UpdateSilver");
}

void UIEqRefine::UpdateRefine(ListOf<msg::Refine> refine1, ListOf<msg::Refine> refine2, ListOf<msg::Refine> refine3)
{
    auto count = [](ListOf<msg::Refine> list) { return std::to_string(list.Get() != nullptr ? list->Count() : 0); };
    RecordCall(CallText("UIEqRefine.UpdateRefine", {count(refine1), count(refine2), count(refine3)}));
}

void UIEqRefine::Init()
{
    RecordCall("UIEqRefine.Init");
}

void UIEqRefine::UpdateIcon()
{
    RecordCall("UIEqRefine.UpdateIcon");
}

void UIEqRefine::Refine()
{
    RecordCall("UIEqRefine.Refine");
}

}
