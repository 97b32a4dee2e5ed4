#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenServiceLimitedLvUp::Init()
{
    RecordCall("UIOpenServiceLimitedLvUp.Init");
}

void UIOpenServiceLimitedLvUp::OnExit()
{
    RecordCall("UIOpenServiceLimitedLvUp.OnExit");
}

void UIOpenServiceLimitedLvUp::UpdateMsg()
{
    RecordCall("UIOpenServiceLimitedLvUp.UpdateMsg");
}
}
