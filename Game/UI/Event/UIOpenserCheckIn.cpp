#include "Game/UI/Event/UIOpenserCheckIn.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenserCheckIn::Init()
{
    RecordCall("UIOpenserCheckIn.Init");
}
}
