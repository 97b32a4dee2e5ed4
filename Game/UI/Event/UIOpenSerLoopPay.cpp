#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerLoopPay::UpdateMsg()
{
    RecordCall("UIOpenSerLoopPay.UpdateMsg");
}
}
