#include "Game/UI/Event/UIGrowUp.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIGrowUp::UpdateMsg()
{
    RecordCall("UIGrowUp.UpdateMsg");
}
}
