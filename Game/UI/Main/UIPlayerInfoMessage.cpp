#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIPlayerInfoMessage::SetHeadIcon()
{
    RecordCall("UIPlayerInfoMessage.SetHeadIcon");
}
}
