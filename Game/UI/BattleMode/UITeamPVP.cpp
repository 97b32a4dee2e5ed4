/*
 * Runs the hall for team fights: it lists rooms page by page, lets the player create or join one,
 * and starts the fight when its data arrives. Clicks on rooms and page buttons mostly send
 * requests, and the list changes once AnsNetWork receives the answer. roomsData holds the page on
 * show and curRoom the player's own room; the answers keep both current, and later requests are
 * built from them. The packet handler added in StartBody has to be removed in OnDestroy, or
 * answers would still be delivered to a destroyed screen. Each list row is a UITeamPvpRoomMsg,
 * which hands its room back to the hall when clicked.
 */
#include "Game/UI/BattleMode/UITeamPVP.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/PVPHeroData.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/DelRoomPlayer.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/HallRoom.tav.h"
#include "Game/Msg/Classes/HeadInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RemoveHallRoom.tav.h"
#include "Game/Msg/Classes/Room.tav.h"
#include "Game/Msg/Classes/RoomPlayer.tav.h"
#include "Game/Msg/Classes/RoomsData.tav.h"
#include "Game/Msg/Classes/TeamPkData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/TeamPvpRooms.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
using teampvp::kEnterHallRequest;
using teampvp::kMatchingRoom;
using teampvp::OwnPlayerId;
// Requests that consist of nothing but their id, sent through HallSend.
constexpr int32_t kExitHallRequest = 164, kQuickGameRequest = 166, kBackRoomRequest = 184;
// The ids AnsNetWork acts on; any other id falls to its default branch and is ignored.
constexpr int32_t kRoomAnswer = 174, kRoomsDataAnswer = 175, kRoomPlayerAnswer = 176, kHallRoomAnswer = 178,
                  kDelRoomPlayerAnswer = 179, kRemoveHallRoomAnswer = 180, kTeamPkDataAnswer = 182;
// A matching room seats three on the player's side, any other six.
constexpr uint32_t kMatchingRoomSeats = 3, kCustomRoomSeats = 6;
// A page of up to this many rooms is asked for again to show a new room.
constexpr int32_t kRoomsShownByReload = 8;
// The generated opponent's tier of slots (101 to 500).
constexpr uint32_t kNpcSlot = 400;

Ref<networksendhandler::SendHandler> HallSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// Without a sender the request is dropped quietly, so callers need no test of their own.
void HallSend(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = HallSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}

// Pages count from 1. Nothing is drawn here: the list is rebuilt when the kRoomsDataAnswer branch
// receives the page.
void AskForPage(uint32_t type, uint32_t page)
{
    if (Ref<networksendhandler::SendHandler> send = HallSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_ROOMS_DATA(type, page);
}

void HallTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text));
}

void WireHallClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

// Plain UTF-8 strings let the callers join texts and compare two of them by content rather than by
// reference.
std::string HallText(StringRef text)
{
    return Utf8Of(text);
}

// Null and zero length count alike. For a room's password either one means an open room.
bool IsEmptyText(StringRef text)
{
    return text.Get() == nullptr || tavrec::vm::String::GetLength(text.Get()) == 0;
}

// A missing list is created and stored on the room first, so adding to or removing from the result
// changes the room itself. The room must not be null.
ListOf<msg::RoomPlayer> RoomPlayers(Ref<msg::Room> room)
{
    if (room->get_Players().Get() == nullptr)
        room->set_Players(New<corlib::List<Ref<msg::RoomPlayer>>>());
    return room->get_Players();
}

// One side's line-up as the battle reads it; a computer entry's team is generated and marks the
// fight as one with a computer.
void FillSide(ListOf<msg::FightData> side, ListOf<gamebattle::FightData>& into)
{
    // A list that is already there is emptied and refilled in place; a new one is made only for
    // null, which is why the parameter is a reference.
    if (into.Get() == nullptr)
        into = New<corlib::List<gamebattle::FightData>>();
    into->Clear();
    for (int32_t i = 0; side.Get() != nullptr && i < side->Count(); ++i)
    {
        Ref<msg::FightData> data = side->Get(i);
        if (data.Get() == nullptr)
            continue;
        // Starts value-initialised for each entry, so a player without head info does not inherit
        // the name or id of the one before.
        gamebattle::FightData record{};
        if (Ref<msg::HeadInfo> info = data->get_Info(); info.Get() != nullptr)
        {
            record.Playername = info->get_Name();
            record.PlayerFighting = info->get_Score();
            record.PlayerAvatar = info->get_Head();
            record.PlayerID = info->get_Id();
        }
        if (data->get_Npc() == 1)
        {
            Ref<gamebattle::PVPHeroData> builder = New<gamebattle::PVPHeroData>();
            record.hero = builder->get_npc_hp_list(kNpcSlot);
            record.rune = builder->get_npc_rune(kNpcSlot);
            record.AI_play = true;
            UIGlobal::hasAI = true;
        }
        else
        {
            // A real player's heroes are built from the hero data and the team order together,
            // while the runes are taken over as sent.
            record.hero = gamebattle::CHeroData::GetFormatHeros(data->get_Hero(), data->get_Team());
            record.rune = data->get_Rune();
            record.AI_play = false;
        }
        // The battle reads both as lists.
        if (record.hero.Get() == nullptr)
            record.hero = New<corlib::List<Ref<gamebattle::HeroProperty>>>();
        if (record.rune.Get() == nullptr)
            record.rune = New<corlib::List<Ref<msg::Rune>>>();
        into->Add(record);
    }
}
}

void UITeamPVP::Awake()
{
    instance = this;
    // Only a value set after Awake can make OnEnterBody ask for the way back to a room.
    isBack = false;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UITeamPVP::StartBody()
{
    UIBase::StartBody();
    // Kept in a member because OnDestroy must hand the same delegate back to remove it.
    m_answers = pelloran::wexa::PacketProc::New<&UITeamPVP::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    for (Ref<uikit::UIToggle> toggle : {tg_all.Get(), tg_matching.Get(), tg_custom.Get()})
        if (Object::op_Implicit(toggle))
            EventDelegate::Add(toggle->onChange, EventDelegate::Callback::New<&UITeamPVP::OnChange>(this));
    // Both page buttons share OnPage, which tells them apart through UIButton::current.
    WireHallClick(bt_backPage, EventDelegate::Callback::New<&UITeamPVP::OnPage>(this));
    WireHallClick(bt_nextPage, EventDelegate::Callback::New<&UITeamPVP::OnPage>(this));
    WireHallClick(bt_creatRoom, EventDelegate::Callback::New<&UITeamPVP::OnCreatRoom>(this));
    WireHallClick(bt_quickJoin, EventDelegate::Callback::New<&UITeamPVP::OnQuickJoin>(this));
    WireHallClick(bt_chat, EventDelegate::Callback::New<&UITeamPVP::OnChat>(this));
    WireHallClick(bt_passwordOk, EventDelegate::Callback::New<&UITeamPVP::OnPasswordOk>(this));
}

// There are three ways in. With sendMsg on and isBack off it asks to enter the hall and waits for
// the list. With both on it asks for the room again and also reloads the page. With sendMsg off it
// sends no hall request and only reloads the page.
void UITeamPVP::OnEnterBody()
{
    // The hall's answer brings the first page; any other opening asks for the page shown, since
    // the page's news that came while no hall existed were lost with its handler.
    const bool asksHall = sendMsg && !isBack;
    if (sendMsg)
    {
        // The flag counts for one opening: it is read, cleared, and then decides the request.
        const bool back = isBack;
        isBack = false;
        HallSend(back ? kBackRoomRequest : kEnterHallRequest);
    }
    if (!asksHall)
    {
        Ref<msg::RoomsData> page = roomsData;
        // A page number of 0 is raised to 1, the first page there is.
        AskForPage(page->get_Type(), std::max(page->get_Cpage(), 1u));
    }
    // Switching sendMsg off holds for a single opening; the next one talks to the hall again.
    sendMsg = true;
}

void UITeamPVP::OnExitBody()
{
    // A null list draws nothing, so this call only removes the rows on show.
    CreatPvpMsg(nullptr);
    // A password asked for is not answered after leaving.
    lockedRoom = nullptr;
    ShowPart(go_passwordBox, false);
    HallSend(kExitHallRequest);
    sendMsg = true;
}

void UITeamPVP::SetNull()
{
}

void UITeamPVP::OnDestroy()
{
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    // A copy that is not the current instance stops here with its packet handler gone, leaving
    // instance and the registry entry to the other hall.
    if (instance.Get() != this)
        return;
    instance = nullptr;
    // Only its own entry: a second hall refused on registration leaves the first one's.
    Ref<UIBase> registered;
    if (UIManager::mUIScript->TryGetValue(ScreenName(), &registered) && registered.Get() == this)
        UIManager::mUIScript->Remove(ScreenName());
}

// Turns each answer into a change of the stored data first and of the views second. Calls into
// views run other scripts, which may destroy a view or this screen, so both are tested again
// before further use.
void UITeamPVP::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    switch (id)
    {
    case kRoomAnswer:
    {
        LogLine("ID_Room");
        Ref<msg::Room> answer = msg::Room::Deserialize(body);
        Ref<msg::Room> room = curRoom;
        // The answer is laid over curRoom field by field, and only where its has flag is set. One
        // that carries just a new state leaves the players, name and password as they were.
        if (answer->hasPlayers)
        {
            // selfPlayer is pointed at the entry of the new list; otherwise it would keep
            // referring to an object from the list being replaced.
            ListOf<msg::RoomPlayer> players = RoomPlayers(answer);
            for (int32_t i = 0; i < players->Count(); ++i)
                if (Ref<msg::RoomPlayer> player = players->Get(i); player.Get() != nullptr && player->get_PlayerId() == OwnPlayerId())
                    selfPlayer = player;
            room->set_Players(players);
        }
        if (answer->hasCurNum)
            room->set_CurNum(answer->get_CurNum());
        if (answer->hasState)
            room->set_State(answer->get_State());
        if (answer->hasOwner)
            room->set_Owner(answer->get_Owner());
        if (answer->hasName)
            room->set_Name(answer->get_Name());
        if (answer->hasFtype)
            room->set_Ftype(answer->get_Ftype());
        if (answer->hasId)
            room->set_Id(answer->get_Id());
        if (answer->hasMaxNum)
            room->set_MaxNum(answer->get_MaxNum());
        if (answer->hasPassword)
            room->set_Password(answer->get_Password());
        if (answer->hasPid)
            room->set_Pid(answer->get_Pid());
        if (answer->hasType)
            room->set_Type(answer->get_Type());
        if (Ref<UITeamPvpInRoom> view = ui_inRoom; Object::op_Implicit(view))
        {
            // Activation runs the view's scripts, so the view is tested once more before Init.
            view->get_gameObject()->SetActive(true);
            if (Object::op_Implicit(view))
                view->Init();
        }
        break;
    }
    case kRoomsDataAnswer:
        LogLine("ID_RoomsData");
        roomsData = msg::RoomsData::Deserialize(body);
        // The new page is stored before it is drawn, so the paging and room news that follow refer
        // to what is on show.
        Init(roomsData);
        break;
    case kRoomPlayerAnswer:
    {
        LogLine("ID_RoomPlayer");
        Ref<msg::RoomPlayer> answer = msg::RoomPlayer::Deserialize(body);
        ListOf<msg::RoomPlayer> players = RoomPlayers(curRoom);
        int32_t at = 0;
        // Ends on the entry with the same id, or at Count for a newcomer; null entries are stepped
        // over. A known player is replaced in place and keeps the position, a new one goes to the
        // end.
        while (at < players->Count() && (players->Get(at).Get() == nullptr || players->Get(at)->get_PlayerId() != answer->get_PlayerId()))
            ++at;
        if (at < players->Count())
            players->Set(at, answer);
        else
            players->Add(answer);
        // Keeps selfPlayer and the list's entry the same object after the replacement.
        if (answer->get_PlayerId() == OwnPlayerId())
            selfPlayer = answer;
        if (Ref<UITeamPvpInRoom> view = ui_inRoom; Object::op_Implicit(view))
        {
            view->Init();
            if (Object::op_Implicit(view))
                view->SetWaitting();
        }
        break;
    }
    case kHallRoomAnswer:
    {
        LogLine("ID_HallRoom");
        Ref<msg::HallRoom> answer = msg::HallRoom::Deserialize(body);
        Ref<msg::RoomsData> page = roomsData;
        ListOf<msg::HallRoom> rooms = page->get_Rooms();
        bool found = false;
        for (int32_t i = 0; rooms.Get() != nullptr && i < rooms->Count(); ++i)
            if (Ref<msg::HallRoom> shown = rooms->Get(i); shown.Get() != nullptr && shown->get_Id() == answer->get_Id())
            {
                // The page data and the visible row are changed together, so a later click on the
                // row is judged by the new state.
                rooms->Set(i, answer);
                found = true;
                UpdateHallRoom(answer);
                if (!Object::op_Implicit(this))
                    return;
            }
        // A room not on this page can only appear through a reload. With 8 rooms listed the page
        // is asked for again; with 9 the news is passed over.
        if (!found && (rooms.Get() == nullptr || rooms->Count() <= kRoomsShownByReload))
            AskForPage(page->get_Type(), page->get_Cpage());
        break;
    }
    case kDelRoomPlayerAnswer:
    {
        LogLine("ID_DelRoomPlayer");
        const uint32_t removed = msg::DelRoomPlayer::Deserialize(body)->get_Id();
        ListOf<msg::RoomPlayer> players = RoomPlayers(curRoom);
        for (int32_t i = 0; i < players->Count(); ++i)
            if (Ref<msg::RoomPlayer> player = players->Get(i); player.Get() != nullptr && player->get_PlayerId() == removed)
            {
                // Only the first match is removed. RemoveAt moves the later entries down by one,
                // so carrying on with the same index would skip an entry.
                players->RemoveAt(i);
                break;
            }
        // The player's own id means being out of the room: the room view is closed, and since that
        // may take this screen with it, the hall is tested before it reads its members again.
        if (removed == OwnPlayerId())
        {
            LogLine("被踢");
            if (Ref<UITeamPvpInRoom> view = ui_inRoom; Object::op_Implicit(view))
                view->CloseRoom();
            if (!Object::op_Implicit(this))
                return;
        }
        LogLine(std::to_string(RoomPlayers(curRoom)->Count()));
        if (Ref<UITeamPvpInRoom> view = ui_inRoom; Object::op_Implicit(view))
            view->Init();
        break;
    }
    case kRemoveHallRoomAnswer:
    {
        LogLine("ID_RemoveHallRoom");
        const uint32_t removed = msg::RemoveHallRoom::Deserialize(body)->get_Id();
        Ref<msg::RoomsData> page = roomsData;
        ListOf<msg::HallRoom> rooms = page->get_Rooms();
        for (int32_t i = 0; rooms.Get() != nullptr && i < rooms->Count(); ++i)
            if (Ref<msg::HallRoom> shown = rooms->Get(i); shown.Get() != nullptr && shown->get_Id() == removed)
            {
                LogLine(std::to_string(page->get_Cpage()));
                // The row is not cut out locally; the answer with the fresh page redraws the whole
                // list. A removed room that is not on this page causes no request.
                AskForPage(page->get_Type(), page->get_Cpage());
                break;
            }
        break;
    }
    case kTeamPkDataAnswer:
        LogLine("ID_TeamPkData");
        StartPVP(msg::TeamPkData::Deserialize(body));
        break;
    default:
        break;
    }
}

void UITeamPVP::OnCreatRoom()
{
    if (Ref<UITeamPvpCreateRoom> create = ui_createRoom; Object::op_Implicit(create))
        create->get_gameObject()->SetActive(true);
}

void UITeamPVP::OnQuickJoin()
{
    HallSend(kQuickGameRequest);
}

void UITeamPVP::OnChat()
{
    teampvp::OpenChatScreen();
}

void UITeamPVP::OnChange()
{
}

void UITeamPVP::OnPage()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    Ref<msg::RoomsData> page = roomsData;
    if (pressed.Get() != nullptr && pressed.Get() == bt_backPage.Get())
    {
        // Pages 0 and 1 both count as the first, which also keeps the unsigned subtraction below
        // from wrapping round.
        if (page->get_Cpage() < 2)
            HallTip("这已经是第一页了！");
        else
            AskForPage(page->get_Type(), page->get_Cpage() - 1);
    }
    else if (pressed.Get() != nullptr && pressed.Get() == bt_nextPage.Get())
    {
        // On page 3 of 3 the tip appears, on page 2 of 3 page 3 is asked for. An empty hall with 0
        // pages gives the tip as well.
        if (page->get_Cpage() >= page->get_Tpage())
            HallTip("这已经是最后一页了！");
        else
            AskForPage(page->get_Type(), page->get_Cpage() + 1);
    }
}

// Called by a row with its room. A room that is fighting or full is passed over without a message,
// an open one is asked for at once, and a locked one goes through the prompt to OnPasswordOk.
void UITeamPVP::EventClick(Ref<msg::HallRoom> room)
{
    if (room.Get() == nullptr || room->get_State() != 0)
        return;
    // The limit follows the room's type, not its MaxNum: with 3 players a matching room is full,
    // while any other type still takes 3 more.
    const uint32_t seats = room->get_Type() == kMatchingRoom ? kMatchingRoomSeats : kCustomRoomSeats;
    if (room->get_CurNum() >= seats)
        return;
    if (IsEmptyText(room->get_Password()))
    {
        if (Ref<networksendhandler::SendHandler> send = HallSender(); send.Get() != nullptr)
            send->SEND_CG_REQ_REQ_ANS_ENTER_ROOM(room->get_Id());
        return;
    }
    // A locked room: the prompt asks first, and without a prompt there is no way in.
    if (!Object::op_Implicit(go_passwordBox) || !Object::op_Implicit(input_password))
    {
        gamelogin::Debuger::LogError(String::New("UITeamPVP: no password prompt for a locked room"));
        return;
    }
    // Remembers which room the prompt is for, as the OK button brings no room of its own.
    lockedRoom = room;
    input_password->set_value(String::New(""));
    go_passwordBox->SetActive(true);
}

// The remembered room is taken and cleared before anything is checked, and the prompt closes
// whatever the outcome. A second press therefore finds no room, and another try begins with a new
// click on the row.
void UITeamPVP::OnPasswordOk()
{
    Ref<msg::HallRoom> room = lockedRoom;
    lockedRoom = nullptr;
    ShowPart(go_passwordBox, false);
    if (room.Get() == nullptr || !Object::op_Implicit(input_password))
        return;
    if (HallText(input_password->get_value()) != HallText(room->get_Password()))
        return;
    if (Ref<networksendhandler::SendHandler> send = HallSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_ENTER_ROOM(room->get_Id());
}

void UITeamPVP::Init(Ref<msg::RoomsData> data)
{
    SetLabelText(lb_roomNum, "房间总数：" + std::to_string(data->get_Num()));
    SetLabelText(lb_page, std::to_string(data->get_Cpage()) + "/" + std::to_string(data->get_Tpage()));
    CreatPvpMsg(data->get_Rooms());
}

// Rebuilds the rows from nothing. go_rooms holds the objects and msgs their components; both are
// cleared together, so UpdateHallRoom never searches rows of a previous page.
void UITeamPVP::CreatPvpMsg(ListOf<msg::HallRoom> rooms)
{
    ListOf<GameObject> shown = go_rooms;
    for (int32_t i = 0; i < shown->Count(); ++i)
        if (Ref<GameObject> item = shown->Get(i); Object::op_Implicit(item))
            Object::Destroy(item);
    shown->Clear();
    msgs->Clear();
    for (int32_t i = 0; rooms.Get() != nullptr && i < rooms->Count(); ++i)
    {
        AddPvpMsg(rooms->Get(i));
        // Building a row runs its scripts, so the screen is tested before the next row uses its
        // members.
        if (!Object::op_Implicit(this))
            return;
    }
}

void UITeamPVP::AddPvpMsg(Ref<msg::HallRoom> room)
{
    if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_teamPvpMsg) || room.Get() == nullptr)
        return;
    Ref<GameObject> item = uikit::NGUITools::AddChild(grid->get_gameObject(), go_teamPvpMsg);
    if (Ref<UITeamPvpRoomMsg> msg = item->GetComponent<UITeamPvpRoomMsg>(); Object::op_Implicit(msg))
    {
        msg->Init(room);
        if (!Object::op_Implicit(this))
            return;
        // The subscription is made here and not in the row's Init, which UpdateHallRoom calls
        // again on the same row; made there, one click would reach EventClick several times.
        msg->add_eventClick(UITeamPvpRoomMsg::ClickDelegate::New<&UITeamPVP::EventClick>(this));
        msgs->Add(msg);
    }
    // Recorded even when the object lacks the row component, so that the next rebuild still
    // destroys it.
    go_rooms->Add(item);
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Redraws the matching row where it stands, keeping its place and its click handler. A room
// without a row changes nothing.
void UITeamPVP::UpdateHallRoom(Ref<msg::HallRoom> room)
{
    ListOf<UITeamPvpRoomMsg> items = msgs;
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Ref<UITeamPvpRoomMsg> item = items->Get(i); Object::op_Implicit(item) && item->mRoom.Get() != nullptr &&
                                                        item->mRoom->get_Id() == room->get_Id())
        {
            item->Init(room);
            return;
        }
}

void UITeamPVP::StartPVP(Ref<msg::TeamPkData> data)
{
    // Cleared before both sides are filled, because FillSide only ever sets it: a single computer
    // entry on either side is enough to mark the fight.
    UIGlobal::hasAI = false;
    ListOf<gamebattle::FightData> enemies = UIGlobal::enemyData;
    FillSide(data->get_Rplayers(), enemies);
    // Written back because FillSide creates the list when the global one was null, and then only
    // the local reference knows of it.
    UIGlobal::enemyData = enemies;
    ListOf<gamebattle::FightData> own = UIGlobal::OneselfData;
    FillSide(data->get_Lplayers(), own);
    UIGlobal::OneselfData = own;
    // Taken from curRoom, not from the fight data, so the room's answer must have come first.
    // Ftype 1 gives the Seq kind, any other value the Check kind.
    UIGlobal::warType = int32_t(curRoom->get_Ftype() == 1 ? gamebattle::WarType::VS_TeamPVPSeq : gamebattle::WarType::VS_TeamPVPCheck);
    UIBackMainScene::RecUI(UIBackMainScene::TEAMPVP);
    // Loading comes last, when both line-ups and the war type are already in UIGlobal.
    UIQuickEnter::LoadMainGame();
}

// Runs again on the same row whenever news of its room arrives, so every part is set for both
// outcomes; a lock mark shown earlier also disappears again.
void UITeamPvpRoomMsg::Init(Ref<msg::HallRoom> room)
{
    // OnClick hands this on, and UpdateHallRoom finds the row by its id.
    mRoom = room;
    SetLabelText(lb_name, "名称：" + HallText(room->get_Name()));
    SetLabelText(lb_palyerNum, "人数：" + std::to_string(room->get_CurNum()) + "/" + std::to_string(room->get_MaxNum()));
    SetLabelText(lb_type, std::string("类型：") + (room->get_Type() == kMatchingRoom ? "匹配" : "自定义"));
    // The same test as in EventClick, so a row labelled as fighting is also one whose click is
    // passed over.
    const bool fighting = room->get_State() != 0;
    SetLabelText(lb_state, fighting ? "战斗中" : "准备中");
    ShowPart(go_password, !IsEmptyText(room->get_Password()));
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(String::New(fighting ? "ui_jjc_yxdt_fjdb_zzzd" : "ui_jjc_yxdt_fjdb_zbz"));
}

// Passes the room held at the moment of the click, so the hall judges by the latest news; a row
// nobody listens to does nothing.
void UITeamPvpRoomMsg::OnClick()
{
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(mRoom);
}

void UITeamPvpRoomMsg::OnDestroy()
{
    go_password = nullptr;
    sp_bg = nullptr;
}
}
