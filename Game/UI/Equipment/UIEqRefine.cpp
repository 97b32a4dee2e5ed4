#include "Game/UI/Equipment/UIEqRefine.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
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
}
