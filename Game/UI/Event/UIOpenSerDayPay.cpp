#include "Game/UI/Event/UIOpenSerDayPay.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerDayPay::UpdateMsg()
{
    RecordCall("UIOpenSerDayPay.UpdateMsg");
}
}
