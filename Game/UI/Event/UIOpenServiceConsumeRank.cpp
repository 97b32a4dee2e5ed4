#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenServiceConsumeRank::UpdateConsumeNum()
{
    RecordCall("UIOpenServiceConsumeRank.UpdateConsumeNum");
}
}
