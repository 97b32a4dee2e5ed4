#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenServiceLimitedLvUp::UpdateMsg()
{
    RecordCall("UIOpenServiceLimitedLvUp.UpdateMsg");
}
}
