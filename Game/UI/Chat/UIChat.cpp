/*
 * Runs the chat window: it shows one channel as a column of rows, appends arriving lines, sends
 * what the player types and acts on a clicked row. curType is the state the rest follows:
 * SetButtonCur turns it into visible parts and the list in curData, and Init then rebuilds the
 * rows from that list, so a channel change needs both calls in that order. Init and AddChat share
 * AddLine and ScrollTo, and between calls mName equals the number of rows in go_chat, which makes
 * it the index of the next free place. A click on a row travels from UIChatMsg::OnClick to
 * UIChat::EventClick, which keeps the line in curChat for the popup's buttons. Copying a prefab
 * can run scripts that destroy the window, so it is tested again after each copy.
 */
#include "Game/UI/Chat/UIChat.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Chat/ChatItem.tav.h"
#include "Game/UI/Chat/UIChatFriend.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/SpringPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIScrollView.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector2;
using ovrinengine::Vector3;
using uikit::EventDelegate;

namespace
{
// The view never holds more lines than the channel lists keep.
constexpr int32_t kMaxLines = 50;
// How long a main chat line stays up before AutoDisappear clears it; a newer line starts the time
// again.
constexpr float kMainChatSeconds = 5.0f;
// The strength given to the spring of a newly added row.
constexpr float kLineSpring = 15.0f;
// The opening-level row of team PvP, whose rooms the invitations join.
constexpr uint32_t kTeamPvpFeature = 24;

Ref<networksendhandler::SendHandler> ChatSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// Gives 0 while there is no player data, so lines are then compared against id 0 when their side
// and clicks are decided.
uint32_t ChatOwnId()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_PlayerId() : 0;
}

// A missing or destroyed input reads as empty text, which lets OnSend handle it like an input
// nobody typed in.
StringRef ChatInputValue(Ref<uikit::UIInput> input)
{
    if (Object::op_Implicit(input))
        return input->get_value();
    return u""_managed;
}

// Null and zero length count as empty; a text of spaces does not, and would be sent.
bool ChatIsEmpty(StringRef text)
{
    return text.Get() == nullptr || text->length == 0;
}

void ChatClearInput(Ref<uikit::UIInput> input)
{
    if (Object::op_Implicit(input))
        input->set_value(u""_managed);
}

// The handler is added to the button's list rather than replacing it, so wiring the same button
// belongs in a step that runs once.
void ChatWire(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> handler)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, handler);
}

void ChatShowButton(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}

// Hands out the shared channel list itself, not a copy, so curData follows whatever is added to
// the channel later. A value outside the enum gives null, which Init shows as an empty column.
ListOf<msg::Chat> ChatChannelData(ChayType type)
{
    switch (type)
    {
    case ChayType::WORLD: return UIGlobal::worldData;
    case ChayType::PVP: return UIGlobal::pvpData;
    case ChayType::PRIVATE: return UIGlobal::privateData;
    case ChayType::SYSTEM: return UIGlobal::systemData;
    case ChayType::ROOM: return UIGlobal::roomData;
    }
    return nullptr;
}

Ref<UIChatMsg::ClickDelegate> ChatLineClick(Ref<UIChat> screen)
{
    return UIChatMsg::ClickDelegate::New<&UIChat::EventClick>(screen);
}

StringRef ChatDecimal(int64_t value)
{
    return tavrec::vm::String::New(std::to_string(value).c_str());
}

// Decides whether the room channel is offered: the team hall must be open, alive, and showing its
// room view.
bool ChatInRoomPanelShown()
{
    if (!UIGlobal::openUI->Contains(UI::TEAMPVP))
        return false;
    Ref<UITeamPVP> hall = UITeamPVP::instance;
    if (!Object::op_Implicit(hall))
        return false;
    // The hall's room view is shown while the player is in a room; the prefab always holds it.
    Ref<UITeamPvpInRoom> room = hall->ui_inRoom;
    // activeSelf is the view's own switch and can stay true while a parent is hidden, which is why
    // the open list is asked first.
    return Object::op_Implicit(room) && room->get_gameObject()->get_activeSelf();
}
}

void UIChat::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

// The five tabs share OnChange, which finds the pressed one through UIButton::current; each other
// button has its own handler.
void UIChat::StartBody()
{
    UIBase::StartBody();
    for (Ref<uikit::UIButton> tab : {bt_world, bt_pvp, bt_private, bt_system, bt_room})
        ChatWire(tab, EventDelegate::Callback::New<&UIChat::OnChange>(this));
    ChatWire(bt_send, EventDelegate::Callback::New<&UIChat::OnSend>(this));
    ChatWire(bt_check, EventDelegate::Callback::New<&UIChat::OnCheck>(this));
    ChatWire(bt_add, EventDelegate::Callback::New<&UIChat::OnAdd>(this));
    ChatWire(bt_privateChat, EventDelegate::Callback::New<&UIChat::OnPrivateChat>(this));
    ChatWire(bt_ban, EventDelegate::Callback::New<&UIChat::OnBan>(this));
    ChatWire(bt_friend, EventDelegate::Callback::New<&UIChat::OnFriend>(this));
}

// Picks the starting channel: a waiting private message wins over the room, and the room wins over
// the world. The room tab is still shown when the private channel opens first, so the player can
// switch to it.
void UIChat::OnEnterBody()
{
    const bool inRoom = ChatInRoomPanelShown();
    curType = inRoom ? ChayType::ROOM : ChayType::WORLD;
    ChatShowButton(bt_room, inRoom);
    if (UIState::chat_hasPM)
        curType = ChayType::PRIVATE;
    SetButtonCur();
    Init();
    // Cleared once the private lines are on show, so the next entry goes by the room or world rule
    // again.
    UIState::chat_hasPM = false;
}

// Forgetting the pressed tab lets the first press after the next entry through OnChange, even on
// the tab pressed last time.
void UIChat::OnExitBody()
{
    curButton = nullptr;
}

// The exit goes through the entry registered under this screen's name; with none registered, only
// the closing animation runs.
void UIChat::OnClose()
{
    Ref<UIBase> registered;
    if (UIManager::mUIScript->TryGetValue(ScreenName(), &registered) && Object::op_Implicit(registered))
        registered->ExitCurUI();
    if (Object::op_Implicit(winAnim))
        winAnim->OnClose();
}

void UIChat::SetNull()
{
    curChat = nullptr;
    curData = nullptr;
    go_chat = nullptr;
    cFriend = nullptr;
    curButton = nullptr;
    go_charMsg_left = go_charMsg_right = nullptr;
    panel = nullptr;
    msgGrid = nullptr;
    bt_world = bt_pvp = bt_private = bt_system = bt_room = nullptr;
    go_world = go_pvp = go_private = go_system = go_room = nullptr;
    input_content = input_content_private = input_name = nullptr;
    go_content = go_content_private = go_name = nullptr;
    bt_send = nullptr;
    lb_freeNum = nullptr;
    bt_friend = nullptr;
    ui_friend = nullptr;
    ui_popup = nullptr;
    bt_check = bt_add = bt_privateChat = bt_ban = nullptr;
    winAnim = nullptr;
    ui_mainChat = nullptr;
    lb_mainChat = nullptr;
}

void UIChat::OnDestroy()
{
    UnRegisterSelf();
    // A newer window may have put itself in instance already; clearing it without this test would
    // lose that one.
    if (Ref<UIChat> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

// Makes a row at place `index` under the grid, from the right-hand prefab for the player's own
// lines and the left-hand one for others. It neither names the row nor puts it in go_chat; the
// callers do so after checking the result, and null means there is no row to use.
Ref<GameObject> UIChat::AddLine(Ref<msg::Chat> line, int32_t index)
{
    Ref<GameObject> prefab = line->get_Id() == ChatOwnId() ? go_charMsg_right : go_charMsg_left;
    if (!Object::op_Implicit(prefab) || !Object::op_Implicit(msgGrid))
    {
        gamelogin::Debuger::LogError(u"UIChat: no line prefab or grid"_managed);
        return nullptr;
    }
    Ref<UIChat> self(this);
    Ref<GameObject> go = uikit::NGUITools::AddChild(msgGrid->get_gameObject(), prefab);
    // The copy's scripts may have destroyed it or this window.
    if (!Object::op_Implicit(self) || !Object::op_Implicit(go))
        return nullptr;
    // Rows hang downwards from the top: with a row height of 60, index 3 sits at y -180.
    go->get_transform()->set_localPosition(Vector3{0.0f, -float(chatMsgHight) * float(index), 0.0f});
    return go;
}

// Moves the view so that the last of `lines` rows is at its bottom. With maxNum 5, a row height of
// 60 and 8 lines, three rows are past the view, so `past` is 180.
void UIChat::ScrollTo(int32_t lines)
{
    if (!Object::op_Implicit(panel))
        return;
    // Fewer lines than the view holds stay at its top.
    const float past = float(chatMsgHight) * float(std::max(lines - maxNum, 0));
    // What a drag of the list left coasting or springing back would move the view off the newest
    // line again: the window's place wins.
    if (Ref<uikit::UIScrollView> view = panel->GetComponent<uikit::UIScrollView>(); Object::op_Implicit(view))
    {
        view->set_currentMomentum(Vector3{0.0f, 0.0f, 0.0f});
        view->DisableSpring();
    }
    // The panel goes up by `past` while its clip region goes down by the same amount, so the
    // visible window stays where it is on screen and only the rows shift. Changing one without the
    // other would move the window itself.
    panel->get_transform()->set_localPosition(Vector3{0.0f, past, 0.0f});
    panel->set_clipOffset(Vector2{0.0f, -past});
}

// Rebuilds the whole column from curData, so SetButtonCur must have chosen the list first. A null
// list leaves the column empty, and the view still returns to its top.
void UIChat::Init()
{
    Ref<UIChat> self(this);
    mName = 0;
    for (int32_t i = 0; i < go_chat->Count(); ++i)
        if (Ref<GameObject> go = go_chat->Get(i); Object::op_Implicit(go))
            Object::Destroy(go);
    go_chat->Clear();
    for (int32_t i = 0; curData.Get() != nullptr && i < curData->Count(); ++i)
    {
        Ref<msg::Chat> line = curData->Get(i);
        if (line.Get() == nullptr)
            continue;
        Ref<GameObject> go = AddLine(line, i);
        // This test comes before any use of a member, since AddLine also gives null when the
        // window has gone.
        if (!Object::op_Implicit(self))
            return;
        // Stops the rebuild at the first row that could not be made, keeping the rows made so far;
        // a missing prefab or grid would otherwise be logged again for line after line.
        if (go.Get() == nullptr)
            break;
        go->set_name(ChatDecimal(mName));
        if (Ref<UIChatMsg> msg = go->GetComponent<UIChatMsg>(); Object::op_Implicit(msg))
        {
            msg->Init(line);
            msg->add_eventClick(ChatLineClick(this));
        }
        go_chat->Add(go);
        ++mName;
    }
    ScrollTo(mName);
    UpdateFreeNum();
}

// Adds one arriving line at the bottom without a rebuild. A line of another channel is ignored
// here; rows for that channel come from its list when Init next runs for it.
void UIChat::AddChat(Ref<msg::Chat> line)
{
    RecordCall(CallText("UIChat.AddChat", {ArgText(line->get_Type()), ArgText(line->get_Content())}));
    if (!Object::op_Implicit(Ref<UIChat>(this)) || line->get_Type() != uint32_t(curType))
        return;
    // At 50 rows the oldest makes room: the remaining 49 take places 0 to 48, mName drops from 50
    // to 49, and the new line gets place and name 49.
    if (go_chat->Count() >= kMaxLines)
    {
        if (Ref<GameObject> oldest = go_chat->Get(0); Object::op_Implicit(oldest))
            Object::Destroy(oldest);
        go_chat->RemoveAt(0);
        // Kept in step with the removal, or the new row would leave a gap above it.
        --mName;
        // The others move up a place, and take its name as a rebuild would give it, so the new
        // line takes a free place and name at the bottom.
        for (int32_t i = 0; i < go_chat->Count(); ++i)
            if (Ref<GameObject> go = go_chat->Get(i); Object::op_Implicit(go))
            {
                const Vector3 place{0.0f, -float(chatMsgHight) * float(i), 0.0f};
                go->get_transform()->set_localPosition(place);
                go->set_name(ChatDecimal(i));
                // A row may still be springing to its former place; without the new target the
                // spring would pull it back down.
                if (Ref<uikit::SpringPosition> spring = go->GetComponent<uikit::SpringPosition>(); Object::op_Implicit(spring))
                    spring->target = place;
            }
    }
    Ref<UIChat> self(this);
    Ref<GameObject> go = AddLine(line, mName);
    if (!Object::op_Implicit(self) || go.Get() == nullptr)
        return;
    // mName is still the count before this line. With maxNum 5 and five rows shown, the sixth
    // scrolls the view by one row; with four shown, the fifth fits and the view stays put.
    if (mName >= maxNum)
        ScrollTo(mName + 1);
    const Vector3 place{0.0f, -float(chatMsgHight) * float(mName), 0.0f};
    if (Ref<uikit::SpringPosition> spring = uikit::SpringPosition::Begin(go, place, kLineSpring); Object::op_Implicit(spring))
        spring->updateScrollView = true;
    go->set_name(ChatDecimal(mName));
    if (Ref<UIChatMsg> msg = go->GetComponent<UIChatMsg>(); Object::op_Implicit(msg))
    {
        msg->Init(line);
        msg->add_eventClick(ChatLineClick(this));
    }
    go_chat->Add(go);
    ++mName;
}

// Shows the free messages left, or the price when there are none: 3 left gives "免费 3", while 0 or
// no player data gives "20金币". Init calls it, so each completed rebuild refreshes the label.
void UIChat::UpdateFreeNum()
{
    RecordCall("UIChat.UpdateFreeNum");
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    const uint32_t free = player.Get() != nullptr ? player->get_TalkNum() : 0;
    const std::string price = free != 0 ? "免费 " + std::to_string(free) : std::string("20金币");
    SetLabelText(lb_freeNum, tavrec::vm::String::New(price.c_str()));
}

void UIChat::MainChatBody(StringRef name, StringRef content)
{
    RecordCall(CallText("UIChat.MainChat", {ArgText(name), ArgText(content)}));
    if (Ref<UIChat> chat = instance; Object::op_Implicit(chat))
        chat->ShowMainChat(name, content);
}

// Shows one line outside the channel list for a limited time.
void UIChat::ShowMainChat(StringRef name, StringRef content)
{
    // Drops the pending hide of the line before. With one line at second 0 and another at second
    // 3, the second stays until second 8 instead of vanishing at second 5.
    CancelInvoke(u"AutoDisappear"_managed);
    ShowPart(ui_mainChat, true);
    // The "[-]" after the colon ends the colour opened before the name, so the content keeps the
    // label's own colour.
    SetLabelText(lb_mainChat, tavrec::vm::corlib::Concat({UIConstValue::get_Greed().Get(), name.Get(), u":[-]"_managed, content.Get()}));
    Invoke(u"AutoDisappear"_managed, kMainChatSeconds);
}

// Invoked by its name as text from ShowMainChat; a rename has to change the strings there too.
void UIChat::AutoDisappear()
{
    SetLabelText(lb_mainChat, u""_managed);
    ShowPart(ui_mainChat, false);
}

// Opens the window on the private channel with the name filled in, whichever channel entering
// would choose. It needs the window registered, and otherwise only logs.
void UIChat::EnterPrivateChatBody(StringRef name)
{
    Ref<UIChat> chat = instance;
    Ref<UIBase> registered;
    if (!UIManager::mUIScript->TryGetValue(u"UIChat"_managed, &registered) || !Object::op_Implicit(registered))
    {
        gamelogin::Debuger::LogError(u"UIChat: the chat window is not loaded"_managed);
        return;
    }
    if (Object::op_Implicit(chat))
        chat->curType = ChayType::PRIVATE;
    registered->EnterCurUI();
    // Read again because entering runs the window's own code, after which the earlier reference
    // may no longer be the current one.
    chat = instance;
    if (!Object::op_Implicit(chat))
        return;
    // Entering chose the room or world channel again: the private one is what was asked for.
    if (chat->curType != ChayType::PRIVATE)
    {
        chat->curType = ChayType::PRIVATE;
        chat->SetButtonCur();
        chat->Init();
    }
    if (Object::op_Implicit(chat) && Object::op_Implicit(chat->input_name))
        chat->input_name->set_value(name);
}

// Pressing the tab already held in curButton does nothing, which spares a rebuild of every row. A
// button that is none of the four compared is taken as the room tab.
void UIChat::OnChange()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    if (ReferenceEquals(pressed, curButton))
        return;
    curButton = pressed;
    if (ReferenceEquals(pressed, bt_private))
        curType = ChayType::PRIVATE;
    else if (ReferenceEquals(pressed, bt_pvp))
        curType = ChayType::PVP;
    else if (ReferenceEquals(pressed, bt_system))
        curType = ChayType::SYSTEM;
    else if (ReferenceEquals(pressed, bt_world))
        curType = ChayType::WORLD;
    else
        curType = ChayType::ROOM;
    SetButtonCur();
    Init();
}

// Shows the parts that belong to curType and points curData at its list. The rows stay those of
// the former channel until Init runs.
void UIChat::SetButtonCur()
{
    ShowPart(go_world, curType == ChayType::WORLD);
    ShowPart(go_pvp, curType == ChayType::PVP);
    ShowPart(go_private, curType == ChayType::PRIVATE);
    ShowPart(go_system, curType == ChayType::SYSTEM);
    ShowPart(go_room, curType == ChayType::ROOM);
    // The PvP and system channels are read-only: no send button and no input is shown for them.
    const bool writes = curType == ChayType::WORLD || curType == ChayType::PRIVATE || curType == ChayType::ROOM;
    ChatShowButton(bt_send, writes);
    ShowPart(go_content, curType == ChayType::WORLD || curType == ChayType::ROOM);
    ShowPart(go_content_private, curType == ChayType::PRIVATE);
    ShowPart(go_name, curType == ChayType::PRIVATE);
    if (Object::op_Implicit(lb_freeNum))
        lb_freeNum->get_gameObject()->SetActive(curType == ChayType::WORLD);
    curData = ChatChannelData(curType);
}

// World and room share one input, and the type sent tells them apart. The private channel has its
// own text input and also needs a name; the other channels send nothing.
void UIChat::OnSend()
{
    Ref<networksendhandler::SendHandler> send = ChatSender();
    switch (curType)
    {
    case ChayType::WORLD:
    case ChayType::ROOM:
    {
        StringRef text = ChatInputValue(input_content);
        if (!ChatIsEmpty(text) && send.Get() != nullptr)
            send->SEND_CG_REQ_CHAT(uint32_t(curType), text);
        // The world's input is cleared even when nothing was sent.
        if (curType == ChayType::WORLD || !ChatIsEmpty(text))
            ChatClearInput(input_content);
        break;
    }
    case ChayType::PRIVATE:
    {
        StringRef name = ChatInputValue(input_name);
        // The name is checked before the text, so the tip about the missing recipient appears even
        // when the text is empty too.
        if (ChatIsEmpty(name))
        {
            ShowCommonTip(u"对象不能为空"_managed);
            break;
        }
        gamelogin::Debuger::Log(tavrec::vm::corlib::Concat({ChatDecimal(int64_t(curType)).Get(), u" "_managed, name.Get()}));
        StringRef text = ChatInputValue(input_content_private);
        if (ChatIsEmpty(text))
            break;
        if (send.Get() != nullptr)
            send->SEND_CG_REQ_CHAT(uint32_t(ChayType::PRIVATE), text, name);
        // Only the text is cleared; the name stays for the next message to the same player.
        ChatClearInput(input_content_private);
        break;
    }
    default: break;
    }
}

// The player's own lines open no popup. For another's line, curChat is set before the popup shows,
// as its check, add, ban and private chat buttons read it.
void UIChat::EventClick(Ref<msg::Chat> line)
{
    if (line.Get() == nullptr || line->get_Id() == ChatOwnId())
        return;
    curChat = line;
    ShowPart(ui_popup, true);
}

void UIChat::OnCheck()
{
    if (Ref<networksendhandler::SendHandler> send = ChatSender(); send.Get() != nullptr && curChat.Get() != nullptr)
        send->SEND_CG_REQ_LOOKUP_INFO(curChat->get_Id());
}

void UIChat::OnAdd()
{
    if (Ref<networksendhandler::SendHandler> send = ChatSender(); send.Get() != nullptr && curChat.Get() != nullptr)
        send->SEND_CG_REQ_REQ_FRIEND(curChat->get_Id());
}

void UIChat::OnBan()
{
    if (Ref<networksendhandler::SendHandler> send = ChatSender(); send.Get() != nullptr && curChat.Get() != nullptr)
        send->SEND_CG_REQ_BAN_FRIEND(curChat->get_Id(), 1);
}

// Switches the channel first and fills the name in after the rebuild. The name is that of the line
// clicked last; with none, the input keeps what it had.
void UIChat::OnPrivateChat()
{
    curType = ChayType::PRIVATE;
    SetButtonCur();
    Init();
    if (Object::op_Implicit(input_name) && curChat.Get() != nullptr)
        input_name->set_value(curChat->get_Name());
}

void UIChat::OnFriend()
{
    ShowPart(ui_friend, true);
    if (Ref<UIChatFriend> picker = cFriend; Object::op_Implicit(picker))
        picker->Init();
}

// Fills a row from its line and keeps the line for later clicks. The row is made before this runs,
// so each label or sprite the prefab lacks is simply passed over.
void UIChatMsg::Init(Ref<msg::Chat> line)
{
    chat = line;
    SetLabelText(lb_name, line->get_Name());
    StringRef content = UIMethod::TalkString(line->get_Content());
    SetLabelText(lb_content, content);
    // A content label that carries a chat line shows the emoticons inline.
    if (Object::op_Implicit(lb_content))
        if (Ref<ChatItem> faces = lb_content->get_gameObject()->GetComponent<ChatItem>(); Object::op_Implicit(faces))
        {
            // The label's own text is emptied because the chat item builds labels and faces of its
            // own; leaving it would draw the content twice.
            lb_content->set_text(u""_managed);
            faces->set_text(content);
        }
    if (Ref<msg::PlayerData> player = UIGlobal::playerdata; player.Get() != nullptr && Object::op_Implicit(sp_icon))
        UIMethod::SetPlayerHeadIcon(player->get_HeadIcon(), sp_icon);
    if (Object::op_Implicit(sp_campIcon))
        sp_campIcon->set_spriteName(UIMethod::SetCampSpName(line->get_Camp()));
    SetLabelText(lb_lv, ChatDecimal(line->get_Lv()));
    // Only an invitation shows the button and gets its handler; other rows keep it hidden.
    const bool invitation = line->get_Type() == uint32_t(ChayType::PVP);
    if (Object::op_Implicit(bt_button))
    {
        bt_button->get_gameObject()->SetActive(invitation);
        if (invitation)
            EventDelegate::Add(bt_button->onClick, EventDelegate::Callback::New<&UIChatMsg::OnButton>(this));
    }
    // Has to follow the sender's name set above, which it replaces with the invitation's title.
    if (invitation)
        SetLabelText(lb_name, u"PVP邀请"_managed);
}

// Invitations and system lines stop here, so no popup opens for them; an invitation is answered
// through its button instead.
void UIChatMsg::OnClick()
{
    Ref<msg::Chat> line = chat;
    if (line.Get() == nullptr || line->get_Type() == uint32_t(ChayType::PVP) || line->get_Type() == uint32_t(ChayType::SYSTEM))
        return;
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(line);
}

// Joins the room an invitation names. The level and the room id are both checked before any window
// opens or request goes out, so a refused invitation leaves the chat window open.
void UIChatMsg::OnButton()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<gamedata::ConfigsData::TxtOpenLv> row = OpenLevelRow(kTeamPvpFeature, "UIChatMsg");
    if (player.Get() == nullptr || row.Get() == nullptr)
        return;
    if (player->get_Lv() < row->lv)
    {
        ShowCommonTip(tavrec::vm::String::New(("多人pvp功能" + std::to_string(row->lv) + "级开放").c_str()));
        return;
    }
    // The room id is the invitation's first button value; a line without one joins nothing.
    Ref<msg::Chat> line = chat;
    Ref<tavrec::vm::corlib::List<StringRef>> values = line.Get() != nullptr ? line->get_BtnValue() : nullptr;
    // A missing line, list or first value all become an empty string, which the check below
    // refuses.
    const std::string text = values.Get() != nullptr && values->Count() > 0 && values->Get(0).Get() != nullptr
                                 ? tavrec::vm::String::ToUtf8(values->Get(0).Get())
                                 : std::string();
    uint32_t room = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), room);
    // The whole text must be one unsigned 32-bit number: "12" gives room 12, "12a" stops at the
    // letter and is refused, as are "-1" and 4294967296, which is one past the range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
    {
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("UIChatMsg: the invitation names no room \"" + text + "\"").c_str()));
        return;
    }
    // The hall is opened before the join request is sent, and is left as it is when already open.
    if (!UIGlobal::openUI->Contains(UI::TEAMPVP))
        UIQuickEnter::EnterTeamPvpNoSend();
    if (Ref<networksendhandler::SendHandler> send = ChatSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_ENTER_ROOM(room);
    if (Ref<UIChat> window = UIChat::instance; Object::op_Implicit(window))
        window->OnClose();
}

void UIChatMsg::SetNull()
{
    sp_icon = nullptr;
    lb_name = nullptr;
    lb_content = nullptr;
    lb_lv = nullptr;
    sp_line = nullptr;
    sp_campIcon = nullptr;
    bt_button = nullptr;
    lb_title = nullptr;
    chat = nullptr;
}

void UIChatMsg::OnDestroy()
{
    SetNull();
}
}
