/*
 * Lists the stored friends as rows in a grid and copies the name of a clicked friend into the
 * chat's name field. Init builds the rows from UIGlobal's friend list, subscribes EventClick to
 * them and records each copy in go_msg. A click runs from UIChatFriendMsg::OnClick through its
 * delegate to EventClick, which fills the field and closes the list. OnDelete knows the rows only
 * through go_msg, and both opening and closing call it.
 */
#include "Game/UI/Chat/UIChatFriend.tav.h"

#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/UI/Chat/UIChat.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

void UIChatFriend::Start()
{
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIChatFriend::OnExit>(this));
}

void UIChatFriend::Init()
{
    // Rows of an earlier opening go first, or a second Init would list the friends twice.
    OnDelete();
    if (Object::op_Implicit(panel))
    {
        // Clip offset and position are reset together, so a list left scrolled opens at its start
        // again.
        panel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
        panel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    }
    Ref<msg::Friends> friends = UIGlobal::freinds;
    ListOf<msg::Friend> all = friends.Get() != nullptr ? friends->get_Myfriends() : nullptr;
    if (!Object::op_Implicit(go_chatFriendMsg) || !Object::op_Implicit(grid))
        return;
    Ref<UIChatFriend> self(this);
    for (int32_t i = 0; all.Get() != nullptr && i < all->Count(); ++i)
    {
        Ref<msg::Friend> friendRow = all->Get(i);
        if (friendRow.Get() == nullptr)
            continue;
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_chatFriendMsg);
        // The copy's scripts may have destroyed the panel or the copy.
        if (!Object::op_Implicit(self) || !Object::op_Implicit(grid))
            return;
        if (!Object::op_Implicit(go))
            continue;
        if (Ref<UIChatFriendMsg> item = go->GetComponent<UIChatFriendMsg>(); Object::op_Implicit(item))
        {
            item->Init(friendRow);
            item->add_eventClick(UIChatFriendMsg::ClickDelegate::New<&UIChatFriend::EventClick>(this));
        }
        // A copy without a UIChatFriendMsg is recorded too, so that OnDelete still destroys it.
        go_msg->Add(go);
    }
    // The grid lays out its children at its next update, once for all rows.
    grid->repositionNow = true;
}

void UIChatFriend::OnDelete()
{
    for (int32_t i = 0; i < go_msg->Count(); ++i)
        if (Ref<GameObject> go = go_msg->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    go_msg->Clear();
}

void UIChatFriend::EventClick(Ref<msg::Friend> picked)
{
    if (picked.Get() == nullptr)
        return;
    // Without a chat screen or name field only the copying is skipped; the list still closes.
    if (Ref<UIChat> chat = UIChat::instance; Object::op_Implicit(chat) && Object::op_Implicit(chat->input_name))
        chat->input_name->set_value(picked->get_Fname());
    OnExit();
}

void UIChatFriend::OnExit()
{
    OnDelete();
    if (Object::op_Implicit(anima))
        anima->OnClose();
}

void UIChatFriend::SetNull()
{
    go_chatFriendMsg = nullptr;
    panel = nullptr;
    grid = nullptr;
    bt_exit = nullptr;
    anima = nullptr;
}

void UIChatFriend::OnDestroy()
{
    SetNull();
}

void UIChatFriendMsg::Start()
{
}

void UIChatFriendMsg::Init(Ref<msg::Friend> shown)
{
    friend_ = shown;
    SetLabelText(lb_name, shown->get_Fname());
}

void UIChatFriendMsg::OnClick()
{
    // The delegate is null until somebody subscribes.
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(friend_);
}

void UIChatFriendMsg::SetNull()
{
    lb_name = nullptr;
    sp_icon = nullptr;
    friend_ = nullptr;
}

void UIChatFriendMsg::OnDestroy()
{
    SetNull();
}
}
