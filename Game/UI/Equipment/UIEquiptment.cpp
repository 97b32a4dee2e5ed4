#include "Game/UI/Equipment/UIEquiptment.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIEquiptment::UpdateEqSlot()
{
    RecordCall("UIEquiptment.UpdateEqSlot");
}

void UIEquiptment::UpdateEvolutionIcon()
{
    RecordCall("UIEquiptment.UpdateEvolutionIcon");
}

void UIEquiptment::UpdateRefineIcon()
{
    RecordCall("UIEquiptment.UpdateRefineIcon");
}

void UIEquiptment::UpEq(Ref<msg::EqSlot> slot, uint32_t position)
{
    RecordCall(CallText("UIEquiptment.UpEq", {ArgText(slot), ArgText(position)}));
}

void UIEquiptment::OnSlotClick(Ref<msg::EqSlot> slot, int32_t kind)
{
    RecordCall(CallText("UIEquiptment.OnSlotClick", {ArgText(slot), ArgText(kind)}));
}

void UIEquiptment::OnIntesify()
{
    RecordCall("UIEquiptment.OnIntesify");
}

void UIEquiptment::OnRefine()
{
    RecordCall("UIEquiptment.OnRefine");
}

}
