/*
 * Runs the friends screen, where the friends, blocked, request and search tabs share one grid and
 * curType decides which list is drawn and which buttons show. The three list tabs draw the lists
 * held in UIGlobal.freinds, while the search tab draws what ShowSearchFriend hands in. A tab press
 * goes through OnChange to SetButtonCur, which picks the data, and then to Init, which rebuilds
 * the rows. A row click reaches EventClick and sets curFriend, the friend the action buttons send
 * requests for. Those buttons change no list themselves, so a row stays until the list behind it
 * changes and Init runs again.
 */
#include "Game/UI/Friend/UIFriend.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Chat/UIChat.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
// The friends list's limit, shown beside its size on every tab.
constexpr const char* kFriendLimit = "/50";
// One request both blocks and unblocks, so this value alone tells OnBan's message from
// OnDeleBan's.
constexpr uint32_t kBlock = 1, kUnblock = 2;
// The answer to a friend request, likewise carried by one message for both outcomes.
constexpr uint32_t kAgree = 1, kRefuse = 2;

// Read afresh at each press rather than kept. It may be null, and the handlers then send nothing.
Ref<networksendhandler::SendHandler> Sender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// One of the three held lists, made (and kept in UIGlobal.freinds) where the friends answer has not
// come yet: the screen shows the lists the dispatcher changes, not copies.
ListOf<msg::Friend> HeldFriendList(ListOf<msg::Friend> (msg::Friends::*get)(), void (msg::Friends::*set)(ListOf<msg::Friend>))
{
    Ref<msg::Friends> friends = UIGlobal::freinds;
    if (friends.Get() == nullptr)
    {
        friends = tavrec::vm::New<msg::Friends>();
        UIGlobal::freinds = friends;
    }
    // The getter and setter passed in must belong to the same list. Otherwise a new list would be
    // stored where the next get does not look, and one would be made on every call.
    ListOf<msg::Friend> list = (friends.Get()->*get)();
    if (list.Get() == nullptr)
    {
        list = tavrec::vm::New<corlib::List<Ref<msg::Friend>>>();
        (friends.Get()->*set)(list);
    }
    return list;
}

// The held list a tab shows; the search page has none of its own.
ListOf<msg::Friend> TabList(UIFriend::UIType tab)
{
    switch (tab)
    {
    case UIFriend::UIType::FRIEND: return HeldFriendList(&msg::Friends::get_Myfriends, &msg::Friends::set_Myfriends);
    case UIFriend::UIType::BAN: return HeldFriendList(&msg::Friends::get_Banfriends, &msg::Friends::set_Banfriends);
    case UIFriend::UIType::REQ: return HeldFriendList(&msg::Friends::get_Reqfriends, &msg::Friends::set_Reqfriends);
    // Callers test for ADD before they come here, so this null does not reach curData.
    default: return nullptr;
    }
}

// A button that is not set is skipped, and the others still get their handlers.
void OnClickOf(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

// Only reads: unlike HeldFriendList it makes nothing, and a missing record or list counts as 0.
int32_t FriendCount()
{
    Ref<msg::Friends> friends = UIGlobal::freinds;
    ListOf<msg::Friend> mine = friends.Get() != nullptr ? friends->get_Myfriends() : nullptr;
    return mine.Get() != nullptr ? mine->Count() : 0;
}
}

void UIFriend::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

// The four tab buttons share OnChange, which tells them apart by the button being pressed. The
// other buttons have a handler each.
void UIFriend::StartBody()
{
    UIBase::StartBody();
    using Callback = EventDelegate::Callback;
    for (Ref<uikit::UIButton> tab : {bt_add, bt_banList, bt_friendList, bt_reqList})
        OnClickOf(tab, Callback::New<&UIFriend::OnChange>(this));
    OnClickOf(bt_ban, Callback::New<&UIFriend::OnBan>(this));
    OnClickOf(bt_delete, Callback::New<&UIFriend::OnDelete>(this));
    OnClickOf(bt_chat, Callback::New<&UIFriend::OnChat>(this));
    OnClickOf(bt_check, Callback::New<&UIFriend::OnCheck>(this));
    OnClickOf(bt_refuse, Callback::New<&UIFriend::OnRefuse>(this));
    OnClickOf(bt_agree, Callback::New<&UIFriend::OnAgree>(this));
    OnClickOf(bt_search, Callback::New<&UIFriend::OnSearch>(this));
    OnClickOf(bt_deleBan, Callback::New<&UIFriend::OnDeleBan>(this));
}

// curType is not reset here, so the screen opens on the tab it already holds.
void UIFriend::OnEnterBody()
{
    SetButtonCur();
    Init();
}

void UIFriend::OnExitBody()
{
}

void UIFriend::OnDestroy()
{
    UnRegisterSelf();
    // Cleared only while it still points here: another screen whose Awake has already taken the
    // holder keeps it.
    if (Ref<UIFriend> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIFriend::SetNull()
{
    bt_friendList = bt_banList = bt_reqList = bt_add = nullptr;
    go_friendList = go_banList = go_reqList = go_add = nullptr;
    go_friendMsg = panel = nullptr;
    grid = nullptr;
    bt_ban = bt_delete = bt_chat = bt_check = bt_refuse = bt_agree = bt_search = bt_deleBan = nullptr;
    input_name = nullptr;
    lb_num = nullptr;
    curFriend = nullptr;
    curButton = nullptr;
    // Emptied rather than dropped: a late dispatcher call after the screen is gone finds nothing.
    if (ListOf<GameObject> rows = go_msg; rows.Get() != nullptr)
        rows->Clear();
    // Replaced, not cleared: curData may be the very list held in UIGlobal.freinds, and clearing
    // it would empty the shared data.
    curData = tavrec::vm::New<corlib::List<Ref<msg::Friend>>>();
}

// Redraws the whole tab from curData: it fetches the held list again, destroys the old rows and
// makes one row for each entry that is not null. On the search tab curData is left alone, because
// no held list could give the results back.
void UIFriend::Init()
{
    RecordCall("UIFriend.Init");
    // A held list may have been replaced whole by a friends answer since the tab was chosen.
    if (curType != UIType::ADD)
        curData = TabList(curType);
    // The number is the size of the friends list whichever tab shows, so with 12 friends the
    // blocked tab also ends in 12/50.
    SetLabelText(lb_num, String::New(("好友上限" + std::to_string(FriendCount()) + kFriendLimit).c_str()));
    for (int32_t i = 0; i < go_msg->Count(); ++i)
        if (Ref<GameObject> row = go_msg->Get(i); Object::op_Implicit(row))
        {
            gamelogin::Debuger::Log(corlib::Concat({u"Clear:"_managed.Get(), row->get_name().Get()}));
            // Off the grid at once: the new rows are laid out in this frame.
            uikit::NGUITools::Destroy(row);
        }
    go_msg->Clear();
    ListOf<msg::Friend> shown = curData;
    const bool add = curType == UIType::ADD;
    for (int32_t i = 0; shown.Get() != nullptr && i < shown->Count(); ++i)
    {
        Ref<msg::Friend> entry = shown->Get(i);
        if (entry.Get() == nullptr)
            continue;
        bool alive = true;
        Ref<UIFriendMsg> item = AddGridRow<UIFriendMsg>(this, grid, go_friendMsg, go_msg, alive);
        if (!alive)
            return;
        // Still alive but without a row means the grid or prefab is missing, or the copy has no
        // UIFriendMsg. This entry is passed over and the loop goes on.
        if (item.Get() == nullptr)
            continue;
        item->Init(entry, add);
        // Showing the entry's button may run handlers that close the screen.
        if (!Object::op_Implicit(this))
            return;
        // Rows are made anew on every rebuild, so the handler is added once per row and a click
        // reports one pick.
        item->add_eventClick(UIFriendMsg::ClickDelegate::New<&UIFriend::EventClick>(this));
    }
    // One layout request after the loop serves all the new rows.
    if (Ref<uikit::UIGrid> rows = grid; Object::op_Implicit(rows))
        rows->repositionNow = true;
}

// Takes the search results and redraws. The ids are joined with spaces for the call record, so 5
// and 9 give "5 9", and null entries are left out.
void UIFriend::ShowSearchFriend(ListOf<msg::Friend> found)
{
    std::string fids;
    for (int32_t i = 0; found.Get() != nullptr && i < found->Count(); ++i)
        if (Ref<msg::Friend> entry = found->Get(i); entry.Get() != nullptr)
            fids += (fids.empty() ? "" : " ") + ArgText(entry->get_Fid());
    RecordCall(CallText("UIFriend.ShowSearchFriend", {fids}));
    // A search answered after the player left the search page would list strangers on a list tab,
    // where its buttons would act on them as friends.
    if (curType != UIType::ADD)
    {
        gamelogin::Debuger::Log(u"UIFriend: a search answer off the search page is not shown"_managed);
        return;
    }
    // A null result becomes an empty list, so the rows of an earlier search still go away.
    curData = found.Get() != nullptr ? found : tavrec::vm::New<corlib::List<Ref<msg::Friend>>>();
    Init();
}

// Shows the tab's part and picks its data, but draws no rows: Init has to follow. Coming to the
// search tab starts with an empty list, so earlier results do not return.
void UIFriend::SetButtonCur()
{
    ShowPart(go_friendList, curType == UIType::FRIEND);
    ShowPart(go_banList, curType == UIType::BAN);
    ShowPart(go_reqList, curType == UIType::REQ);
    ShowPart(go_add, curType == UIType::ADD);
    curData = curType == UIType::ADD ? tavrec::vm::New<corlib::List<Ref<msg::Friend>>>() : TabList(curType);
    SetButton();
}

// Blocking is offered for friends and for requests, so a requester can be blocked without being
// accepted first. bt_check is not switched here and stays as it is on every tab.
void UIFriend::SetButton()
{
    const bool friends = curType == UIType::FRIEND, requests = curType == UIType::REQ;
    const bool blocked = curType == UIType::BAN, adding = curType == UIType::ADD;
    ShowPart(bt_delete, friends);
    ShowPart(bt_chat, friends);
    ShowPart(bt_ban, friends || requests);
    ShowPart(bt_refuse, requests);
    ShowPart(bt_agree, requests);
    ShowPart(bt_deleBan, blocked);
    ShowPart(bt_search, adding);
    ShowPart(input_name, adding);
}

// The pick lasts until another row is clicked, the tab changes or the screen is destroyed. A
// rebuild by Init does not drop it.
void UIFriend::EventClick(Ref<msg::Friend> picked)
{
    curFriend = picked;
}

void UIFriend::OnChange()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    // The showing tab's own button counts as pressed last, also before any tab was pressed.
    Ref<uikit::UIButton> showing = curType == UIType::ADD ? bt_add : curType == UIType::BAN ? bt_banList
                                 : curType == UIType::FRIEND ? bt_friendList : bt_reqList;
    // On a first opening with FRIEND showing, curButton is still null. A press on bt_friendList
    // then matches showing and returns, while bt_add goes on and switches the tab.
    if (pressed.Get() == curButton.Get() || (pressed.Get() != nullptr && pressed.Get() == showing.Get()))
        return;
    curButton = pressed;
    // A friend picked on the old tab must not be acted on by the new tab's buttons.
    curFriend = nullptr;
    // REQ is the fallback and is not tested for. A further tab button hooked to OnChange needs its
    // own case here and in showing above.
    curType = pressed.Get() == bt_add.Get() ? UIType::ADD
            : pressed.Get() == bt_banList.Get() ? UIType::BAN
            : pressed.Get() == bt_friendList.Get() ? UIType::FRIEND : UIType::REQ;
    // Must run before Init. On a change to the search tab, Init would otherwise draw the previous
    // tab's list as if it were search results.
    SetButtonCur();
    Init();
}

void UIFriend::OnBan()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_BAN_FRIEND(picked->get_Fid(), kBlock);
}

void UIFriend::OnDeleBan()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_BAN_FRIEND(picked->get_Fid(), kUnblock);
}

void UIFriend::OnDelete()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_DEL_FRIEND(picked->get_Fid());
}

void UIFriend::OnCheck()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_LOOKUP_INFO(picked->get_Fid());
}

// This answers a request that came in. Asking someone to become a friend is another message, sent
// by the row's OnAdd.
void UIFriend::OnAgree()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_ADD_FRIEND(picked->get_Fid(), kAgree);
}

void UIFriend::OnRefuse()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_ADD_FRIEND(picked->get_Fid(), kRefuse);
}

// Only the length is tested, so a name of spaces is sent as well. Results are shown through
// ShowSearchFriend, and only if the search tab is still open.
void UIFriend::OnSearch()
{
    if (!Object::op_Implicit(input_name))
        return;
    StringRef name = input_name->get_value();
    if (name.Get() == nullptr || name->length == 0)
        return;
    if (auto send = Sender(); send.Get() != nullptr)
        send->SEND_CG_REQ_SEARCH_FRIEND(name);
}

// The chat is opened by name, not by Fid as in the requests.
void UIFriend::OnChat()
{
    if (Ref<msg::Friend> picked = curFriend; picked.Get() != nullptr)
        UIChat::EnterPrivateChat(picked->get_Fname());
}

void UIFriendMsg::Start()
{
    if (Object::op_Implicit(bt_add))
        EventDelegate::Add(bt_add->onClick, EventDelegate::Callback::New<&UIFriendMsg::OnAdd>(this));
}

// The friend is stored before the null test, so a null entry makes the row's add button do nothing
// while its labels keep their old text.
void UIFriendMsg::Init(Ref<msg::Friend> f, bool add)
{
    friend_ = f;
    if (f.Get() == nullptr)
        return;
    SetLabelText(lb_name, f->get_Fname());
    // A state other than 0 counts as online. The bracketed hex codes are the UI kit's colour tags
    // and are not drawn as text.
    SetLabelText(lb_state, f->get_State() != 0 ? u"[00ff66]在线"_managed : u"[808080]离线"_managed);
    ShowPart(bt_add, add);
}

void UIFriendMsg::OnClick()
{
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(friend_);
}

// Uses the row's own friend rather than the screen's curFriend, so a result can be added without
// being picked first.
void UIFriendMsg::OnAdd()
{
    if (Ref<msg::Friend> shown = friend_; shown.Get() != nullptr)
        if (auto send = Sender(); send.Get() != nullptr)
            send->SEND_CG_REQ_REQ_FRIEND(shown->get_Fid());
}

void UIFriendMsg::OnDestroy()
{
    sp_icon = nullptr;
    lb_name = nullptr;
    lb_state = nullptr;
    bt_add = nullptr;
}
}
