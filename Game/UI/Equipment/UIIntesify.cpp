#include "Game/UI/Equipment/UIIntesify.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIIntesify::SetStartValue(Ref<msg::EqSlot> slot)
{
    RecordCall(CallText("UIIntesify.SetStartValue", {ArgText(slot)}));
}

void UIIntesify::Init()
{
    RecordCall("UIIntesify.Init");
}

void UIIntesify::IntesifySucceed(uint32_t gain)
{
    RecordCall(CallText("UIIntesify.IntesifySucceed", {ArgText(gain)}));
}
}
