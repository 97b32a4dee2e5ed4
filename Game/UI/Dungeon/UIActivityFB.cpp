#include "Game/UI/Dungeon/UIActivityFB.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIActivityFB::UpdateTimeNum()
{
    RecordCall("UIActivityFB.UpdateTimeNum");
}
}
