#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"

#include "Game/Msg/Classes/Chat.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UITeamPvpInRoom::SetChatSign(Ref<msg::Chat> line)
{
    RecordCall(CallText("UITeamPvpInRoom.SetChatSign", {ArgText(line->get_Type())}));
}
}
