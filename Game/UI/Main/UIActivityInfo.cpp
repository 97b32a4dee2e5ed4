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

void UIActivityInfo::SetLivenessSign()
{
    RecordCall("UIActivityInfo.SetLivenessSign");
}

void UIActivityInfo::SetOnlineSign()
{
    RecordCall("UIActivityInfo.SetOnlineSign");
}
}
