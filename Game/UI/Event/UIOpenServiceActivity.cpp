#include "Game/UI/Event/UIOpenServiceActivity.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenServiceActivity::UpdateGold()
{
    RecordCall("UIOpenServiceActivity.UpdateGold");
}

void UIOpenServiceActivity::UpdateSilver()
{
    RecordCall("UIOpenServiceActivity.UpdateSilver");
}

void UIOpenServiceActivity::UpdateCheckInSign()
{
    RecordCall("UIOpenServiceActivity.UpdateCheckInSign");
}

void UIOpenServiceActivity::UpdateAddSign()
{
    RecordCall("UIOpenServiceActivity.UpdateAddSign");
}

void UIOpenServiceActivity::UpdateLoopSign()
{
    RecordCall("UIOpenServiceActivity.UpdateLoopSign");
}

void UIOpenServiceActivity::UpdateDaySign()
{
    RecordCall("UIOpenServiceActivity.UpdateDaySign");
}

void UIOpenServiceActivity::UpdateRollerSign()
{
    RecordCall("UIOpenServiceActivity.UpdateRollerSign");
}

void UIOpenServiceActivity::UpdateLvUpSign()
{
    RecordCall("UIOpenServiceActivity.UpdateLvUpSign");
}

void UIOpenServiceActivity::UpdateCtsConsumeSign()
{
    RecordCall("UIOpenServiceActivity.UpdateCtsConsumeSign");
}
}
