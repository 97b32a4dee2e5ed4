#include "Game/UI/Rank/UIHallofFame.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIHallofFame::Init()
{
    RecordCall("UIHallofFame.Init");
}
}
