#include "Game/UI/Event/UIOpenSerAddPay.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerAddPay::UpdateMsg()
{
    RecordCall("UIOpenSerAddPay.UpdateMsg");
}
}
