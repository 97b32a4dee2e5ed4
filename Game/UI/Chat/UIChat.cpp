#include "Game/UI/Chat/UIChat.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIChat::UpdateFreeNum()
{
    RecordCall("UIChat.UpdateFreeNum");
}
}
