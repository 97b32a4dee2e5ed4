#include "Game/UI/Event/UIMonCheckIn.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIMonCheckIn::UpdateMsg()
{
    RecordCall("UIMonCheckIn.UpdateMsg");
}
}
