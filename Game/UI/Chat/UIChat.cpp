#include "Game/UI/Chat/UIChat.tav.h"

#include "Game/Msg/Classes/Chat.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIChat::UpdateFreeNum()
{
    RecordCall("UIChat.UpdateFreeNum");
}

void UIChat::AddChat(Ref<msg::Chat> line)
{
    RecordCall(CallText("UIChat.AddChat", {ArgText(line->get_Type()), ArgText(line->get_Content())}));
}

void UIChat::MainChatBody(StringRef name, StringRef content)
{
    RecordCall(CallText("UIChat.MainChat", {ArgText(name), ArgText(content)}));
}
}
