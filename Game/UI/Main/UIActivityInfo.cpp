#include "Game/UI/Main/UIActivityInfo.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIActivityInfo::SetLevelUpRewardsSign()
{
    RecordCall("UIActivityInfo.SetLevelUpRewardsSign");
}

void UIActivityInfo::SetCheckInSign()
{
    RecordCall("UIActivityInfo.SetCheckInSign");
}
}
