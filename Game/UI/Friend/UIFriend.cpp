#include "Game/UI/Friend/UIFriend.tav.h"

#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/UI/StandInCalls.h"

#include <string>

namespace gameui
{
void UIFriend::Init()
{
    RecordCall("UIFriend.Init");
}

void UIFriend::ShowSearchFriend(ListOf<msg::Friend> found)
{
    std::string fids;
    for (int32_t i = 0; found.Get() != nullptr && i < found->Count(); ++i)
        fids += (i > 0 ? " " : "") + ArgText(found->Get(i)->get_Fid());
    RecordCall(CallText("UIFriend.ShowSearchFriend", {fids}));
}
}
