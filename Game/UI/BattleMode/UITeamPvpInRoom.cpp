/*
 * Runs the team room screen: the room view with its post and ready buttons, the seat panels inside
 * it, and the panel that creates a room. The room shown is the hall's current one, read afresh
 * through ShownRoom, and UITeamPvpInRoom::Init passes it down to each seat. Clicks are wired in
 * the Start methods and mostly end in a request through the network sender, leaving the room
 * message as it is. What the player sees therefore follows the room data only when Init runs
 * again. Calls that may tear the screen down are followed by a check that the object still lives.
 */
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"

#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Room.tav.h"
#include "Game/Msg/Classes/RoomPlayer.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/TeamPvpRooms.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/PlayerHeads.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
using teampvp::kCustomRoom;
using teampvp::kEnterHallRequest;
using teampvp::kMatchingRoom;
// Requests that consist of an id alone, sent through RoomSend; those with arguments have their own
// methods on the sender.
constexpr int32_t kExitRoomRequest = 170, kCancelReadyRequest = 185;
// The two chat types that SetChatSign reacts to; a line of another type neither sounds nor lights
// the sign.
constexpr uint32_t kPrivateChannel = 3, kRoomChannel = 5;
// The tutorial step during which rooms are made and started as its guide wants.
constexpr uint32_t kRoomGuideStep = 3020;
// The timer calls its method by name, so this text must stay equal to the name of
// UITeamPvpInRoom::SetDesc.
constexpr const char* kDescTimer = "SetDesc";
constexpr float kDescPeriod = 10.0f;

// Fetched again for each request instead of being kept, and possibly null, so callers test it
// before sending.
Ref<networksendhandler::SendHandler> RoomSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

void RoomSend(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}

void RoomTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text));
}

// The hall's room, or an empty one without a hall.
Ref<msg::Room> ShownRoom()
{
    // Callers read fields from the result without a null test, so a missing hall and a hall
    // without a room both end in a fresh message. The player list inside may still be null, which
    // is why the loops over it test for that.
    Ref<UITeamPVP> hall = UITeamPVP::instance;
    if (hall.Get() != nullptr && hall->curRoom.Get() != nullptr)
        return hall->curRoom;
    return New<msg::Room>();
}

Ref<msg::RoomPlayer> HallSelf()
{
    // The same fallback as for the room: Init can read the ready state even when the hall holds no
    // own player.
    Ref<UITeamPVP> hall = UITeamPVP::instance;
    if (hall.Get() != nullptr && hall->selfPlayer.Get() != nullptr)
        return hall->selfPlayer;
    return New<msg::RoomPlayer>();
}

Ref<msg::RoomPlayer> PlayerIn(Ref<msg::Room> room, uint32_t playerId)
{
    // Null when nobody matches, unlike the two helpers above, so callers must test the result.
    // Null entries in the list are stepped over.
    ListOf<msg::RoomPlayer> players = room->get_Players();
    for (int32_t i = 0; players.Get() != nullptr && i < players->Count(); ++i)
        if (Ref<msg::RoomPlayer> player = players->Get(i); player.Get() != nullptr && player->get_PlayerId() == playerId)
            return player;
    return nullptr;
}

uint32_t GuideFlag()
{
    // Yields 1 only while the guide's list contains the step, and 0 when the list is null. OnReady
    // and OnCreate send it along with their requests.
    Ref<corlib::List<uint32_t>> steps = UIGlobal::UIGuideId;
    return steps.Get() != nullptr && steps->Contains(kRoomGuideStep) ? 1 : 0;
}

void WireRoomClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void EnableRoomButton(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

void ShowRoomButton(Ref<uikit::UIButton> button, bool shown)
{
    if (Object::op_Implicit(button))
        button->get_gameObject()->SetActive(shown);
}

StringRef InputValue(Ref<uikit::UIInput> input)
{
    // Never returns null: a missing field or a null value becomes an empty string. OnCreate can
    // thus take the length of the name directly and send a blank password as an empty string.
    StringRef value;
    if (Object::op_Implicit(input))
        value = input->get_value();
    if (value.Get() == nullptr)
        value = String::New("");
    return value;
}

}

void UITeamPvpInRoom::Start()
{
    WireRoomClick(bt_ready, EventDelegate::Callback::New<&UITeamPvpInRoom::OnReady>(this));
    // The three post buttons share one handler, which tells them apart by the button currently
    // being clicked.
    for (Ref<uikit::UIButton> post : {bt_01.Get(), bt_02.Get(), bt_03.Get()})
        WireRoomClick(post, EventDelegate::Callback::New<&UITeamPvpInRoom::OnSelectSlot>(this));
    WireRoomClick(bt_exit, EventDelegate::Callback::New<&UITeamPvpInRoom::OnExit>(this));
    WireRoomClick(bt_chat, EventDelegate::Callback::New<&UITeamPvpInRoom::OnChat>(this));
    WireRoomClick(bt_cancel, EventDelegate::Callback::New<&UITeamPvpInRoom::OnCancel>(this));
    WireRoomClick(bt_send, EventDelegate::Callback::New<&UITeamPvpInRoom::OnSend>(this));
}

void UITeamPvpInRoom::OnEnable()
{
    // Cancelling first keeps a single schedule however often the view is enabled; a second one
    // would flip the text twice per period. The zero delay asks for the first text without waiting
    // out a period.
    CancelInvoke(String::New(kDescTimer));
    InvokeRepeating(String::New(kDescTimer), 0.0f, kDescPeriod);
}

void UITeamPvpInRoom::OnDestroy()
{
    bt_ready = bt_01 = bt_02 = bt_03 = bt_exit = bt_cancel = bt_chat = bt_send = nullptr;
    lb_ready = lb_roomName = lb_desc = nullptr;
    go_selectPos = go_waitting = go_chatSign = nullptr;
    players = nullptr;
}

void UITeamPvpInRoom::Init()
{
    // Redraws the whole view from the hall's room: the ready button by role, then the seats, then
    // the posts of the own team. It may be run again at will, since each part is reset before it
    // is filled.
    Ref<msg::Room> room = ShownRoom();
    const uint32_t me = teampvp::OwnPlayerId();
    // The owner's button reads as start and the cancel button is shown. For the others the same
    // button toggles between ready and cancel-ready, following the own player's state.
    if (room->get_Owner() == me)
    {
        SetLabelText(lb_ready, "开始");
        ShowRoomButton(bt_cancel, true);
    }
    else
    {
        SetLabelText(lb_ready, HallSelf()->get_Ready() != 0 ? "取消准备" : "准备");
        ShowRoomButton(bt_cancel, false);
    }
    for (int32_t i = 0; players.Get() != nullptr && i < players->Count(); ++i)
    {
        if (Ref<UITeamPvpRoomPlayerMsg> seat = players->Get(i); Object::op_Implicit(seat))
            seat->Init(room);
        // Filling a seat may bring this view down, so the loop stops before it touches members of
        // a destroyed object.
        if (!Object::op_Implicit(this))
            return;
    }
    const Ref<uikit::UIButton> posts[] = {bt_01, bt_02, bt_03};
    // All three are enabled before the taken ones are disabled, otherwise a post left since the
    // last drawing would stay locked. With teammates on posts 1 and 3, only bt_02 remains
    // clickable.
    for (const Ref<uikit::UIButton>& post : posts)
        EnableRoomButton(post, true);
    ShowPart(go_selectPos, false);
    Ref<msg::RoomPlayer> own = PlayerIn(room, me);
    // A player who is not in the list is treated as being on team 1.
    const uint32_t myTeam = own.Get() != nullptr ? own->get_Team() : 1;
    ListOf<msg::RoomPlayer> listed = room->get_Players();
    for (int32_t i = 0; listed.Get() != nullptr && i < listed->Count(); ++i)
    {
        Ref<msg::RoomPlayer> player = listed->Get(i);
        // The range test protects the array index below: post 2 becomes posts[1], while a player
        // with post 0 has chosen none and is skipped. Players of the other team do not block a
        // post.
        if (player.Get() == nullptr || player->get_Team() != myTeam || player->get_Post() < 1 || player->get_Post() > 3)
            continue;
        Ref<uikit::UIButton> post = posts[player->get_Post() - 1];
        EnableRoomButton(post, false);
        // The marker goes onto the own post only. Local positions are copied, so marker and
        // buttons need the same parent space for it to land on the button.
        if (player->get_PlayerId() == me && Object::op_Implicit(post) && Object::op_Implicit(go_selectPos))
        {
            go_selectPos->get_transform()->set_localPosition(post->get_transform()->get_localPosition());
            go_selectPos->SetActive(true);
        }
    }
    SetLabelText(lb_roomName, Utf8Of(room->get_Name()));
}

void UITeamPvpInRoom::SetWaitting()
{
    ListOf<msg::RoomPlayer> listed = ShownRoom()->get_Players();
    // One listed player with ready state 0, the owner included, is enough to hide the waiting
    // part. An empty or null list leaves the flag true and shows it.
    bool allReady = true;
    for (int32_t i = 0; listed.Get() != nullptr && i < listed->Count(); ++i)
        if (Ref<msg::RoomPlayer> player = listed->Get(i); player.Get() != nullptr && player->get_Ready() == 0)
            allReady = false;
    ShowPart(go_waitting, allReady);
}

void UITeamPvpInRoom::CloseRoom()
{
    get_transform()->set_localPosition(ovrinengine::Vector3{0.5f, 0.5f, 0.5f});
    get_gameObject()->SetActive(false);
    ShowPart(go_selectPos, false);
    // Closing from code sends the same requests as the exit button, after the view has been
    // hidden.
    OnExit();
}

void UITeamPvpInRoom::OnExit()
{
    // The room is left first and the hall entered second; the order of the two requests matters to
    // whoever handles them in turn. The hint timer ends here and starts again in OnEnable.
    RoomSend(kExitRoomRequest);
    RoomSend(kEnterHallRequest);
    CancelInvoke(String::New(kDescTimer));
}

void UITeamPvpInRoom::OnSelectSlot()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    // A press that matches neither bt_02 nor bt_03 counts as post 1. The choice is only requested
    // here; the buttons and the marker change when Init next draws the room.
    uint32_t post = 1;
    if (pressed.Get() != nullptr && pressed.Get() == bt_02.Get())
        post = 2;
    else if (pressed.Get() != nullptr && pressed.Get() == bt_03.Get())
        post = 3;
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_SELECT_POST(post);
}

void UITeamPvpInRoom::OnReady()
{
    Ref<msg::Room> room = ShownRoom();
    const uint32_t me = teampvp::OwnPlayerId();
    uint32_t guide = 0;
    // Owner and members send the same request, but the owner's press is held back while another
    // player is unready. For example, an owner with one ready and one unready guest gets the tip
    // and nothing is sent. The owner's own state is left out of the test, and only the owner's
    // request can carry a guide flag of 1.
    if (room->get_Owner() == me)
    {
        ListOf<msg::RoomPlayer> listed = room->get_Players();
        for (int32_t i = 0; listed.Get() != nullptr && i < listed->Count(); ++i)
            if (Ref<msg::RoomPlayer> player = listed->Get(i);
                player.Get() != nullptr && player->get_PlayerId() != room->get_Owner() && player->get_Ready() == 0)
            {
                RoomTip("还有玩家没准备！");
                return;
            }
        guide = GuideFlag();
    }
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_ROOM_READY(guide);
}

void UITeamPvpInRoom::OnCancel()
{
    RoomSend(kCancelReadyRequest);
    CancelInvoke(String::New(kDescTimer));
}

void UITeamPvpInRoom::OnSend()
{
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_NOTICE_PVP(ShownRoom()->get_Id());
}

void UITeamPvpInRoom::OnChat()
{
    teampvp::OpenChatScreen();
    // Opening the chat may close this view, so the sign is touched only if the view still exists.
    if (Object::op_Implicit(this))
        ShowPart(go_chatSign, false);
}

void UITeamPvpInRoom::SetChatSign(Ref<msg::Chat> line)
{
    if (line.Get() == nullptr || (line->get_Type() != kPrivateChannel && line->get_Type() != kRoomChannel))
        return;
    // The sound plays for each private or room line, even with the chat open. The sign lights only
    // while the chat is closed, and OnChat puts it out.
    uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_Chat(), 1.0f);
    ListOf<UI> open = UIGlobal::openUI;
    const bool chatOpen = open.Get() != nullptr && open->Contains(UI::CHAT);
    if (!chatOpen && Object::op_Implicit(go_chatSign) && !go_chatSign->get_activeSelf())
        go_chatSign->SetActive(true);
}

void UITeamPvpInRoom::SetDesc()
{
    // Two hints take turns, one per timer call, so each stays up for ten seconds. The state names
    // the text to show next: 1 leads to the publish hint, any other value to the hint about posts.
    if (descState == 1)
    {
        SetLabelText(lb_desc, "点击<发布>在pvp频道发布招集信息");
        descState = 0;
    }
    else
    {
        SetLabelText(lb_desc, "点击下方数字球选择出场顺序");
        descState = 1;
    }
}

void UITeamPvpRoomPlayerMsg::Start()
{
    WireRoomClick(bt_T, EventDelegate::Callback::New<&UITeamPvpRoomPlayerMsg::OnT>(this));
}

void UITeamPvpRoomPlayerMsg::OnDestroy()
{
    go_emtyBg = nullptr;
    lb_emtyLabel = nullptr;
}

void UITeamPvpRoomPlayerMsg::Init(Ref<msg::Room> room)
{
    // Starting from a blank player makes an abandoned seat empty again: when nobody matches, the
    // id stays 0, and both the test below and OnClick read that as a free seat.
    curRp = New<msg::RoomPlayer>();
    ListOf<msg::RoomPlayer> listed = room->get_Players();
    for (int32_t i = 0; listed.Get() != nullptr && i < listed->Count(); ++i)
        if (Ref<msg::RoomPlayer> player = listed->Get(i);
            player.Get() != nullptr && player->get_Slot() == uint32_t(slot) && player->get_Team() == uint32_t(team))
        {
            curRp = player;
            break;
        }
    Ref<msg::RoomPlayer> seat = curRp;
    if (seat->get_PlayerId() == 0)
    {
        NotPlayer(room);
        return;
    }
    SetLabelText(lb_name, Utf8Of(seat->get_Name()));
    SetLabelText(lb_lv, ":" + std::to_string(seat->get_Lv()));
    SetLabelText(lb_fight, ":" + std::to_string(seat->get_FightScore()));
    SetLabelText(lb_camp, UIMethod::SetCampName(seat->get_Camp()));
    // A head the icon table does not know is logged; the seat keeps its sprite.
    if (Object::op_Implicit(sp_headIcon))
        SetPlayerHeadIconOrLog(seat->get_Head(), sp_headIcon);
    // Setting the icon may end this object, so the parts below are touched only after another
    // check.
    if (!Object::op_Implicit(this))
        return;
    const uint32_t owner = room->get_Owner(), me = teampvp::OwnPlayerId(), on = seat->get_PlayerId();
    const bool ownerSeat = on == owner;
    // The owner's seat carries the master mark and never the ready mark, whatever its ready state.
    // The kick button appears only on the owner's screen, and there only on seats held by others.
    ShowPart(go_master, ownerSeat);
    ShowPart(go_ready, !ownerSeat && seat->get_Ready() == 1);
    if (Object::op_Implicit(bt_T))
        bt_T->get_gameObject()->SetActive(me == owner && !ownerSeat);
    ShowPart(go_emtyBg, false);
    if (Object::op_Implicit(sp_headIcon))
        sp_headIcon->get_gameObject()->SetActive(true);
}

void UITeamPvpRoomPlayerMsg::NotPlayer(Ref<msg::Room> room)
{
    // Undoes everything a player's drawing may have switched on, since the same panel serves both
    // cases as people come and go.
    ShowPart(go_master, false);
    ShowPart(go_ready, false);
    if (Object::op_Implicit(bt_T))
        bt_T->get_gameObject()->SetActive(false);
    for (Ref<uikit::UILabel> label : {lb_camp.Get(), lb_fight.Get(), lb_lv.Get(), lb_name.Get()})
        SetLabelText(label, std::string());
    if (Object::op_Implicit(sp_headIcon))
    {
        sp_headIcon->set_spriteName(String::New(""));
        sp_headIcon->get_gameObject()->SetActive(false);
    }
    ShowPart(go_emtyBg, true);
    // Only team 2 seats of a matching room announce an opponent search; the same seats in a custom
    // room wait for a player, as team 1 seats do.
    SetLabelText(lb_emtyLabel, room->get_Type() == kMatchingRoom && team == 2 ? "匹配对手" : "等待玩家");
}

void UITeamPvpRoomPlayerMsg::OnT()
{
    Ref<msg::RoomPlayer> seat = curRp;
    LogLine(Utf8Of(seat->get_Name()));
    // The id comes from the player stored by the last Init, so the kick aims at whoever the seat
    // was showing then.
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_KICK_PLAEYR(seat->get_PlayerId());
}

void UITeamPvpRoomPlayerMsg::OnClick()
{
    // A click on an occupied seat does nothing. For a free one the tests run from seat to player:
    // the seat must be open, the own player must be in the room, and he must not be ready.
    if (curRp->get_PlayerId() != 0)
        return;
    Ref<msg::Room> room = ShownRoom();
    // Team 1 seats can be taken in either kind of room, team 2 seats only in a custom room. In a
    // matching room, a click on a team 2 seat just brings up the tip.
    const bool open = team == 1 || (team == 2 && room->get_Type() == kCustomRoom);
    if (!open)
    {
        RoomTip("不能换此位置");
        return;
    }
    Ref<msg::RoomPlayer> own = PlayerIn(room, teampvp::OwnPlayerId());
    if (own.Get() == nullptr)
        return;
    if (own->get_Ready() != 0)
    {
        RoomTip("请先取消准备再换位置");
        return;
    }
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_CHANGE_SLOT(uint32_t(team), uint32_t(slot));
}

void UITeamPvpCreateRoom::Awake()
{
}

void UITeamPvpCreateRoom::Start()
{
    WireRoomClick(bt_create, EventDelegate::Callback::New<&UITeamPvpCreateRoom::OnCreate>(this));
    WireRoomClick(tg_02, EventDelegate::Callback::New<&UITeamPvpCreateRoom::OnSelect>(this));
    WireRoomClick(tg_01, EventDelegate::Callback::New<&UITeamPvpCreateRoom::OnSelect>(this));
    WireRoomClick(bt_exit, EventDelegate::Callback::New<&UITeamPvpCreateRoom::OnExit>(this));
    // The buttons are wired before this return, so the panel still works without a name field.
    if (!Object::op_Implicit(input_name))
        return;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Suggests a room name from the nickname: "Abc" gives "Abc的房间", and without player data only
    // the suffix remains. Label and value are both set, so the text shown and the text OnCreate
    // reads agree.
    const std::string name = (player.Get() != nullptr ? Utf8Of(player->get_Nickname()) : std::string()) + "的房间";
    SetLabelText(input_name->label, name);
    input_name->set_value(String::New(name.c_str()));
}

void UITeamPvpCreateRoom::OnSelect()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    if (pressed.Get() == nullptr)
        return;
    // Either choice also sets the subtype to 1. A press from elsewhere returns early and leaves
    // the earlier choice whole.
    if (pressed.Get() == tg_01.Get())
        type = kMatchingRoom;
    else if (pressed.Get() == tg_02.Get())
        type = kCustomRoom;
    else
        return;
    stype = 1;
}

void UITeamPvpCreateRoom::OnCreate()
{
    StringRef name = InputValue(input_name);
    // Only the name is required; an empty password goes out as it is. On refusal the panel stays
    // open for another try.
    if (tavrec::vm::String::GetLength(name.Get()) == 0)
    {
        RoomTip("请输入房间名称！");
        return;
    }
    LogLine(std::to_string(type) + ":" + std::to_string(stype));
    if (Ref<networksendhandler::SendHandler> send = RoomSender(); send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_ANS_CREATE_ROOM(name, InputValue(input_passWord), type, stype, GuideFlag());
    // The server's room answer opens the room view; the panel has done its part.
    if (Object::op_Implicit(this))
        get_gameObject()->SetActive(false);
}

void UITeamPvpCreateRoom::OnExit()
{
    get_gameObject()->SetActive(false);
}
}
