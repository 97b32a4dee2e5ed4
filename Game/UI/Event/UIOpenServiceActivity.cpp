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
}
