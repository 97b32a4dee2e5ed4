// The hall of team battles over a prefab-like set-up: the page of rooms and its items, paging, the
// join rule with the password prompt, the room answers merged into the client's room (a partial
// answer keeps what it does not carry), the page kept up to date, the start of the fight; then the
// room view (owner and others, posts, seats, readiness and the start), seat changes, the chat mark
// and the hint line, and the create-room panel.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/CreateRoom.tav.h"
#include "Game/Msg/Classes/DelRoomPlayer.tav.h"
#include "Game/Msg/Classes/EnterRoom.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/HallRoom.tav.h"
#include "Game/Msg/Classes/HeadInfo.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/KickPlayer.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/NoticePVP.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RemoveHallRoom.tav.h"
#include "Game/Msg/Classes/Room.tav.h"
#include "Game/Msg/Classes/RoomPlayer.tav.h"
#include "Game/Msg/Classes/RoomReady.tav.h"
#include "Game/Msg/Classes/RoomSlot.tav.h"
#include "Game/Msg/Classes/RoomsData.tav.h"
#include "Game/Msg/Classes/SelectPost.tav.h"
#include "Game/Msg/Classes/TeamPkData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/Game/DoubleConnection.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIGlobal;
using gameui::UITeamPVP;
using gameui::UITeamPvpInRoom;
using gameui::UITeamPvpRoomMsg;
using gameui::UITeamPvpRoomPlayerMsg;
using tavrec::vm::New;

constexpr uint32_t kOwnId = 7;

template <class Item>
using Entries = tavrec::gc::ScannedVector<Ref<Item>>;

template <class Item>
Ref<tavrec::vm::corlib::List<Ref<Item>>> ListOf(const Entries<Item>& items)
{
    auto list = New<tavrec::vm::corlib::List<Ref<Item>>>();
    for (const Ref<Item>& item : items)
        list->Add(item);
    return list;
}

// A body that carries only the fields written (our encoder writes every number).
Ref<tavrec::vm::corlib::MemoryStream> RawBody(const std::vector<uint8_t>& bytes)
{
    auto array = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return New<tavrec::vm::corlib::MemoryStream>(array);
}

Ref<msg::HallRoom> Hall(uint32_t id, uint32_t type, uint32_t state, uint32_t curNum, const char* password = "")
{
    auto room = New<msg::HallRoom>();
    room->set_Id(id);
    room->set_Name(tavrec::vm::String::New(("Room" + std::to_string(id)).c_str()));
    room->set_Password(tavrec::vm::String::New(password));
    room->set_Type(type);
    room->set_State(state);
    room->set_CurNum(curNum);
    room->set_MaxNum(type == 1 ? 3 : 6);
    return room;
}

Ref<msg::RoomPlayer> Member(uint32_t id, uint32_t team, uint32_t slot, uint32_t ready = 0, uint32_t post = 0)
{
    auto player = New<msg::RoomPlayer>();
    player->set_PlayerId(id);
    player->set_Name(tavrec::vm::String::New(("P" + std::to_string(id)).c_str()));
    player->set_Lv(10 + id);
    player->set_FightScore(100 * id);
    player->set_Team(team);
    player->set_Slot(slot);
    player->set_Ready(ready);
    player->set_Post(post);
    return player;
}

Ref<msg::Room> RoomOf(uint32_t owner, uint32_t type, Entries<msg::RoomPlayer> players, uint32_t ftype = 1)
{
    auto room = New<msg::Room>();
    room->set_Id(31);
    room->set_Name(tavrec::vm::String::New("Hall room"));
    room->set_Owner(owner);
    room->set_Type(type);
    room->set_Ftype(ftype);
    room->set_CurNum(uint32_t(players.size()));
    room->set_MaxNum(6);
    room->set_Players(ListOf(players));
    return room;
}

class TeamPvpScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        BindKeepAcrossLoads(); // the room's fight answer switches to the battle level
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        auto player = New<msg::PlayerData>();
        player->set_PlayerId(kOwnId);
        player->set_Nickname(tavrec::vm::String::New("Ann"));
        UIGlobal::playerdata = player;
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager"));
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        UIGlobal::commonTips->Clear();
    }
    void TearDown() override
    {
        gameui::UIManager::mUIScript->Clear();
        gameui::UIBoxManager::instance = nullptr;
        UITeamPVP::instance = nullptr;
        uikit::UIButton::current = nullptr;
        gameui::UIBackMainScene::backUI = 0;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent)
    {
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject(name, parent));
        label->set_text(Text("prefab"));
        return label;
    }
    Ref<uikit::UIButton> Button(const char* name, engine::GameObject* parent)
    {
        return Add<uikit::UIButton>(MakeObject(name, parent));
    }
    Ref<UITeamPvpRoomPlayerMsg> Seat(engine::GameObject* parent, int team, int slot)
    {
        Ref<engine::GameObject> go = MakeObject("Seat", parent);
        Ref<UITeamPvpRoomPlayerMsg> seat = Add<UITeamPvpRoomPlayerMsg>(go);
        seat->lb_name = Label("Name", go);
        seat->lb_lv = Label("Lv", go);
        seat->lb_fight = Label("Fight", go);
        seat->lb_camp = Label("Camp", go);
        seat->go_master = MakeObject("Master", go);
        seat->bt_T = Button("Kick", go);
        seat->go_ready = MakeObject("Ready", go);
        seat->sp_headIcon = Add<uikit::UISprite>(MakeObject("Head", go));
        seat->go_emtyBg = MakeObject("Empty", go);
        seat->lb_emtyLabel = Label("EmptyText", go);
        seat->team = team;
        seat->slot = slot;
        return seat;
    }
    // The hall as its prefab holds it, active (Awake, then Start with the frame), with two seats a
    // team in its room view.
    Ref<UITeamPVP> Open()
    {
        Ref<engine::GameObject> go = MakeObject("TeamPVP");
        go->SetActive(false);
        Ref<UITeamPVP> hall = Add<UITeamPVP>(go);
        for (auto* toggle : {&hall->tg_all, &hall->tg_matching, &hall->tg_custom})
            *toggle = Add<uikit::UIToggle>(MakeObject("Type", go));
        hall->input_roomNum = Add<uikit::UIInput>(MakeObject("Number", go));
        hall->bt_creatRoom = Button("Create", go);
        hall->bt_quickJoin = Button("Quick", go);
        hall->bt_chat = Button("Chat", go);
        hall->bt_backPage = Button("Back", go);
        hall->bt_nextPage = Button("Next", go);
        hall->lb_roomNum = Label("RoomNum", go);
        hall->lb_page = Label("Page", go);
        hall->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs", go);
        prefabs->SetActive(false);
        Ref<engine::GameObject> item = MakeObject("RoomItem", prefabs);
        Ref<UITeamPvpRoomMsg> row = Add<UITeamPvpRoomMsg>(item);
        row->lb_name = Label("Name", item);
        row->lb_palyerNum = Label("Players", item);
        row->lb_type = Label("Type", item);
        row->lb_state = Label("State", item);
        row->go_password = MakeObject("Lock", item);
        row->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", item));
        hall->go_teamPvpMsg = item;
        hall->go_passwordBox = MakeObject("PasswordBox", go);
        hall->go_passwordBox->SetActive(false);
        hall->input_password = Add<uikit::UIInput>(MakeObject("Password", hall->go_passwordBox));
        hall->bt_passwordOk = Button("Ok", hall->go_passwordBox);
        // The create-room panel.
        Ref<engine::GameObject> create = MakeObject("CreateRoom", go);
        create->SetActive(false);
        Ref<gameui::UITeamPvpCreateRoom> panel = Add<gameui::UITeamPvpCreateRoom>(create);
        panel->input_name = Add<uikit::UIInput>(MakeObject("Name", create));
        panel->input_name->label = Label("NameText", create);
        panel->input_passWord = Add<uikit::UIInput>(MakeObject("Password", create));
        panel->tg_01 = Button("Matching", create);
        panel->tg_02 = Button("Custom", create);
        panel->bt_create = Button("Create", create);
        panel->bt_exit = Button("Exit", create);
        hall->ui_createRoom = panel;
        // The room view.
        Ref<engine::GameObject> roomGo = MakeObject("InRoom", go);
        roomGo->SetActive(false);
        Ref<UITeamPvpInRoom> room = Add<UITeamPvpInRoom>(roomGo);
        room->bt_ready = Button("Ready", roomGo);
        room->lb_ready = Label("ReadyText", roomGo);
        room->bt_01 = Button("Post1", roomGo);
        room->bt_02 = Button("Post2", roomGo);
        room->bt_03 = Button("Post3", roomGo);
        room->bt_01->get_transform()->set_localPosition(engine::Vector3{-100.0f, 0.0f, 0.0f});
        room->bt_02->get_transform()->set_localPosition(engine::Vector3{0.0f, 0.0f, 0.0f});
        room->bt_03->get_transform()->set_localPosition(engine::Vector3{100.0f, 0.0f, 0.0f});
        room->go_selectPos = MakeObject("SelectPos", roomGo);
        room->lb_roomName = Label("RoomName", roomGo);
        room->bt_exit = Button("Exit", roomGo);
        room->bt_cancel = Button("Cancel", roomGo);
        room->go_waitting = MakeObject("Waiting", roomGo);
        room->go_waitting->SetActive(false);
        room->bt_chat = Button("Chat", roomGo);
        room->go_chatSign = MakeObject("ChatSign", roomGo);
        room->go_chatSign->SetActive(false);
        room->lb_desc = Label("Desc", roomGo);
        room->bt_send = Button("Send", roomGo);
        for (int team = 1; team <= 2; ++team)
            for (int slot = 1; slot <= 2; ++slot)
                room->players->Add(Seat(roomGo, team, slot));
        hall->ui_inRoom = room;
        go->SetActive(true);
        Frame();
        UIGlobal::openUI->Add(gameui::UI::TEAMPVP);
        return hall;
    }
    static void Page(Ref<UITeamPVP> hall, uint32_t cpage, uint32_t tpage, Entries<msg::HallRoom> rooms, uint32_t type = 0)
    {
        auto data = New<msg::RoomsData>();
        data->set_Num(uint32_t(rooms.size()) + 10);
        data->set_Cpage(cpage);
        data->set_Tpage(tpage);
        data->set_Type(type);
        data->set_Rooms(ListOf(rooms));
        hall->AnsNetWork(175, AnswerBody(data));
    }
    static std::string Shown(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    static int Sent() { return int(gamenet::NetworkMgr::recMsgId); }
    static void Click(Ref<uikit::UIButton> button)
    {
        uikit::UIButton::current = button.Get();
        uikit::EventDelegate::Execute(button->onClick);
        uikit::UIButton::current = nullptr;
    }

    tavrec::gc::Root<gameui::UIManager> m_Manager;
};

// The page's counts and items, each item by type, state and lock; a new page replaces the items
// and an empty one clears them.
TEST_F(TeamPvpScreenTest, ARoomsPageShowsItsCountsAndOneItemPerRoom)
{
    Ref<UITeamPVP> hall = Open();
    EXPECT_EQ(UITeamPVP::instance.Get(), hall.Get());
    Page(hall, 2, 5, {Hall(1, 1, 0, 2), Hall(2, 2, 1, 6, "pw"), Hall(3, 7, 0, 1)});
    EXPECT_EQ(Shown(hall->lb_roomNum), "房间总数：13");
    EXPECT_EQ(Shown(hall->lb_page), "2/5");
    ASSERT_EQ(hall->msgs->Count(), 3);
    EXPECT_EQ(hall->go_rooms->Count(), 3);
    EXPECT_TRUE(hall->grid->repositionNow);
    struct Case
    {
        const char *name, *players, *type, *state, *bg;
        bool locked;
    };
    const Case cases[] = {
        {"名称：Room1", "人数：2/3", "类型：匹配", "准备中", "ui_jjc_yxdt_fjdb_zbz", false},
        {"名称：Room2", "人数：6/6", "类型：自定义", "战斗中", "ui_jjc_yxdt_fjdb_zzzd", true},
        {"名称：Room3", "人数：1/6", "类型：自定义", "准备中", "ui_jjc_yxdt_fjdb_zbz", false},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<UITeamPvpRoomMsg> item = hall->msgs->Get(i);
        EXPECT_EQ(Shown(item->lb_name), cases[i].name);
        EXPECT_EQ(Shown(item->lb_palyerNum), cases[i].players);
        EXPECT_EQ(Shown(item->lb_type), cases[i].type);
        EXPECT_EQ(Shown(item->lb_state), cases[i].state);
        EXPECT_EQ(Utf8(item->sp_bg->get_spriteName()), cases[i].bg);
        EXPECT_EQ(item->go_password->get_activeSelf(), cases[i].locked);
    }
    Page(hall, 1, 1, {Hall(9, 1, 0, 1)});
    Frame();
    ASSERT_EQ(hall->msgs->Count(), 1);
    EXPECT_EQ(hall->grid->get_transform()->get_childCount(), 1) << "the old items are gone";
    hall->grid->repositionNow = false;
    Page(hall, 0, 0, {});
    Frame();
    EXPECT_EQ(hall->msgs->Count(), 0);
    EXPECT_EQ(hall->grid->get_transform()->get_childCount(), 0);
    EXPECT_FALSE(hall->grid->repositionNow) << "nothing to lay out";
    // Leaving removes the items and tells the server.
    Page(hall, 1, 1, {Hall(9, 1, 0, 1)});
    hall->OnExit();
    Frame();
    EXPECT_EQ(hall->grid->get_transform()->get_childCount(), 0);
    EXPECT_EQ(Sent(), 164);
}

// Back and next ask for the neighbouring page of the type last received, or say why not; the
// page shown changes only with the server's answer.
TEST_F(TeamPvpScreenTest, PagingAsksForTheNeighbouringPageOrSaysThereIsNone)
{
    Ref<UITeamPVP> hall = Open();
    struct Case
    {
        uint32_t cpage, tpage;
        bool next;
        uint32_t asked; // 0: none, a tip instead
        const char* tip;
    };
    const Case cases[] = {
        {1, 3, false, 0, "这已经是第一页了！"}, {0, 0, false, 0, "这已经是第一页了！"}, {2, 3, false, 1, nullptr},
        {3, 3, true, 0, "这已经是最后一页了！"}, {0, 0, true, 0, "这已经是最后一页了！"}, {1, 1, true, 0, "这已经是最后一页了！"},
        {2, 3, true, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cpage) + "/" + std::to_string(c.tpage) + (c.next ? " next" : " back"));
        Page(hall, c.cpage, c.tpage, {}, 2);
        UIGlobal::commonTips->Clear();
        gamenet::NetworkMgr::recMsgId = 0;
        Click(c.next ? hall->bt_nextPage : hall->bt_backPage);
        if (c.asked == 0)
        {
            EXPECT_EQ(Sent(), 0);
            EXPECT_EQ(PendingTips(), std::vector<std::string>{c.tip});
            continue;
        }
        ASSERT_EQ(Sent(), 175);
        Ref<msg::RoomsData> asked = msg::RoomsData::Deserialize(SentBody());
        EXPECT_EQ(asked->get_Cpage(), c.asked);
        EXPECT_EQ(asked->get_Type(), 2u);
        EXPECT_EQ(Shown(hall->lb_page), std::to_string(c.cpage) + "/" + std::to_string(c.tpage));
    }
}

// A click on an item joins only a preparing room with a free seat; a locked room asks for its
// password and joins only with the right one.
TEST_F(TeamPvpScreenTest, AClickJoinsAPreparingRoomWithRoomAndItsPassword)
{
    Ref<UITeamPVP> hall = Open();
    struct Case
    {
        const char* name;
        uint32_t type, state, curNum;
        bool joins;
    };
    const Case cases[] = {
        {"fighting", 2, 1, 1, false},       {"matching with 2", 1, 0, 2, true}, {"matching with 3", 1, 0, 3, false},
        {"custom with 5", 2, 0, 5, true},   {"custom with 6", 2, 0, 6, false},  {"type 9 with 5", 9, 0, 5, true},
    };
    uint32_t id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gamenet::NetworkMgr::recMsgId = 0;
        Page(hall, 1, 1, {Hall(++id, c.type, c.state, c.curNum)});
        hall->msgs->Get(0)->get_gameObject()->SendMessage(tavrec::vm::String::New("OnClick"));
        if (!c.joins)
        {
            EXPECT_EQ(Sent(), 0);
            continue;
        }
        ASSERT_EQ(Sent(), 168);
        EXPECT_EQ(msg::EnterRoom::Deserialize(SentBody())->get_Id(), id);
    }
    // The locked room.
    Page(hall, 1, 1, {Hall(8, 2, 0, 1, "secret")});
    for (const char* typed : {"wrong", "", "secret"})
    {
        SCOPED_TRACE(typed);
        gamenet::NetworkMgr::recMsgId = 0;
        hall->msgs->Get(0)->get_gameObject()->SendMessage(tavrec::vm::String::New("OnClick"));
        EXPECT_EQ(Sent(), 0) << "asked first";
        EXPECT_TRUE(hall->go_passwordBox->get_activeSelf());
        hall->input_password->set_value(tavrec::vm::String::New(typed));
        Click(hall->bt_passwordOk);
        EXPECT_FALSE(hall->go_passwordBox->get_activeSelf());
        if (std::string(typed) != "secret")
        {
            EXPECT_EQ(Sent(), 0);
            continue;
        }
        ASSERT_EQ(Sent(), 168);
        EXPECT_EQ(msg::EnterRoom::Deserialize(SentBody())->get_Id(), 8u);
        EXPECT_EQ(SentBody()->Length(), 2) << "the id only";
    }
    gamenet::NetworkMgr::recMsgId = 0;
    Click(hall->bt_passwordOk);
    EXPECT_EQ(Sent(), 0) << "no room asked for";
    // Leaving while asked drops the question.
    hall->msgs->Get(0)->get_gameObject()->SendMessage(tavrec::vm::String::New("OnClick"));
    hall->OnExit();
    EXPECT_FALSE(hall->go_passwordBox->get_activeSelf());
    hall->input_password->set_value(tavrec::vm::String::New("secret"));
    Click(hall->bt_passwordOk);
    EXPECT_EQ(Sent(), 164) << "nothing after the hall's leave";
    // The hall's other buttons.
    Click(hall->bt_quickJoin);
    EXPECT_EQ(Sent(), 166);
    Click(hall->bt_creatRoom);
    EXPECT_TRUE(hall->ui_createRoom->get_gameObject()->get_activeSelf());
}

// The room answers: a full one sets the own entry and opens the view, a partial one keeps what it
// does not carry; a player's answer appends or replaces; a removal of another player or of the
// player himself (back to the hall).
TEST_F(TeamPvpScreenTest, TheRoomAnswersMergeIntoTheClientsRoom)
{
    Ref<UITeamPVP> hall = Open();
    Ref<UITeamPvpInRoom> view = hall->ui_inRoom;
    hall->AnsNetWork(174, AnswerBody(RoomOf(kOwnId, 2, {Member(kOwnId, 1, 1), Member(9, 2, 1)})));
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    EXPECT_EQ(hall->selfPlayer->get_PlayerId(), kOwnId);
    EXPECT_EQ(hall->curRoom->get_Players()->Count(), 2);
    EXPECT_EQ(Shown(view->lb_roomName), "Hall room");
    // Only the name (field 4) and the owner (field 11): the players and the type stay.
    hall->AnsNetWork(174, RawBody({0x22, 3, 'N', 'e', 'w', 0x58, 9}));
    EXPECT_EQ(Utf8(hall->curRoom->get_Name()), "New");
    EXPECT_EQ(hall->curRoom->get_Owner(), 9u);
    EXPECT_EQ(hall->curRoom->get_Type(), 2u);
    EXPECT_EQ(hall->curRoom->get_Id(), 31u);
    EXPECT_EQ(hall->curRoom->get_Players()->Count(), 2);
    EXPECT_EQ(hall->selfPlayer->get_PlayerId(), kOwnId);
    EXPECT_EQ(Shown(view->lb_ready), "准备") << "no longer the owner";
    // A player's answer: a new one appended, a listed one replaced in place.
    hall->AnsNetWork(176, AnswerBody(Member(12, 2, 2)));
    ASSERT_EQ(hall->curRoom->get_Players()->Count(), 3);
    EXPECT_EQ(hall->curRoom->get_Players()->Get(2)->get_PlayerId(), 12u);
    EXPECT_FALSE(view->go_waitting->get_activeSelf());
    hall->AnsNetWork(176, AnswerBody(Member(kOwnId, 1, 2, 1)));
    ASSERT_EQ(hall->curRoom->get_Players()->Count(), 3);
    EXPECT_EQ(hall->curRoom->get_Players()->Get(0)->get_Slot(), 2u);
    EXPECT_EQ(hall->selfPlayer->get_Ready(), 1u);
    EXPECT_EQ(Shown(view->lb_ready), "取消准备");
    hall->AnsNetWork(176, AnswerBody(Member(9, 2, 1, 1)));
    hall->AnsNetWork(176, AnswerBody(Member(12, 2, 2, 1)));
    EXPECT_TRUE(view->go_waitting->get_activeSelf()) << "all ready";
    // Another player leaves; then the player himself is removed.
    auto removal = New<msg::DelRoomPlayer>();
    removal->set_Id(12);
    hall->AnsNetWork(179, AnswerBody(removal));
    EXPECT_EQ(hall->curRoom->get_Players()->Count(), 2);
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    GameLogOn logOn;
    ovrintest::LogCapture log;
    removal->set_Id(kOwnId);
    hall->AnsNetWork(179, AnswerBody(removal));
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
    EXPECT_EQ(hall->curRoom->get_Players()->Count(), 1);
    EXPECT_EQ(Sent(), 163) << "back in the hall";
    EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_ExitRoom"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("被踢"), 1u);
}

// A room changing on the page refreshes its item; one not on it reloads a page of up to 8 rooms;
// a room removed from the page reloads it.
TEST_F(TeamPvpScreenTest, ThePageFollowsTheHallsRooms)
{
    Ref<UITeamPVP> hall = Open();
    Page(hall, 2, 4, {Hall(1, 1, 0, 1), Hall(2, 2, 0, 1)}, 1);
    gamenet::NetworkMgr::recMsgId = 0;
    hall->AnsNetWork(178, AnswerBody(Hall(2, 2, 1, 4)));
    EXPECT_EQ(Sent(), 0);
    EXPECT_EQ(Shown(hall->msgs->Get(1)->lb_state), "战斗中");
    EXPECT_EQ(hall->roomsData->get_Rooms()->Get(1)->get_CurNum(), 4u);
    struct Case
    {
        int rooms;
        bool reloads;
    };
    for (const Case c : {Case{2, true}, Case{8, true}, Case{9, false}})
    {
        SCOPED_TRACE(c.rooms);
        Entries<msg::HallRoom> rooms;
        for (int i = 1; i <= c.rooms; ++i)
            rooms.push_back(Hall(uint32_t(i), 1, 0, 1));
        Page(hall, 2, 4, rooms, 1);
        gamenet::NetworkMgr::recMsgId = 0;
        hall->AnsNetWork(178, AnswerBody(Hall(50, 1, 0, 1)));
        if (!c.reloads)
        {
            EXPECT_EQ(Sent(), 0);
            continue;
        }
        ASSERT_EQ(Sent(), 175);
        EXPECT_EQ(msg::RoomsData::Deserialize(SentBody())->get_Cpage(), 2u);
    }
    auto removed = New<msg::RemoveHallRoom>();
    removed->set_Id(40);
    gamenet::NetworkMgr::recMsgId = 0;
    hall->AnsNetWork(180, AnswerBody(removed));
    EXPECT_EQ(Sent(), 0) << "not on the page";
    removed->set_Id(3);
    hall->AnsNetWork(180, AnswerBody(removed));
    ASSERT_EQ(Sent(), 175);
    EXPECT_EQ(msg::RoomsData::Deserialize(SentBody())->get_Cpage(), 2u);
}

// The two line-ups: a player's entry keeps its runes, a computer's is generated and marks the
// fight; the battle kind follows the room; the hall is the screen to come back to.
TEST_F(TeamPvpScreenTest, TheLineUpsStartTheFight)
{
    Ref<UITeamPVP> hall = Open();
    // The pool of the computer side's tier (the 03 grade of ranks 101 to 500).
    using Heroes = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::Hero>>;
    tavrec::gc::Root<Heroes> heroesWere(gamedata::ConfigsData::cfg_hero.Get());
    auto heroes = New<Heroes>();
    for (uint32_t base : {2004u, 2005u, 2007u, 2011u, 2012u, 2016u, 2019u, 2020u, 2021u, 2023u, 2024u, 2027u, 2030u, 2033u, 2036u,
                          2037u, 2040u, 2041u, 2043u, 2044u, 2045u, 2009u, 2014u, 2015u})
    {
        auto row = New<gamedata::ConfigsData::Hero>();
        row->id = base * 100 + 3;
        heroes->Add(row->id, row);
    }
    gamedata::ConfigsData::cfg_hero = heroes;
    auto side = [](uint32_t id, uint32_t npc) {
        auto data = New<msg::FightData>();
        auto info = New<msg::HeadInfo>();
        info->set_Name(tavrec::vm::String::New(("F" + std::to_string(id)).c_str()));
        info->set_Id(id);
        info->set_Score(10 * id);
        info->set_Head(id);
        data->set_Info(info);
        data->set_Npc(npc);
        return data;
    };
    struct Case
    {
        uint32_t ftype, rightNpc;
        int warType;
        bool hasAI;
    };
    for (const Case c : {Case{1, 0, 14, false}, Case{2, 1, 15, true}, Case{0, 0, 15, false}})
    {
        SCOPED_TRACE(c.ftype);
        hall->curRoom->set_Ftype(c.ftype);
        auto data = New<msg::TeamPkData>();
        data->set_Lplayers(ListOf<msg::FightData>({side(1, 0), side(2, 0)}));
        data->set_Rplayers(ListOf<msg::FightData>({side(3, c.rightNpc)}));
        gameui::ClearRecordedCalls();
        hall->AnsNetWork(182, AnswerBody(data));
        EXPECT_EQ(UIGlobal::warType, c.warType);
        EXPECT_EQ(UIGlobal::hasAI, c.hasAI);
        ASSERT_EQ(UIGlobal::OneselfData->Count(), 2);
        ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
        gamebattle::FightData enemy = UIGlobal::enemyData->Get(0);
        EXPECT_EQ(Utf8(enemy.Playername), "F3");
        EXPECT_EQ(enemy.PlayerID, 3u);
        EXPECT_EQ(enemy.PlayerFighting, 30u);
        EXPECT_EQ(enemy.AI_play, c.hasAI);
        ASSERT_NE(enemy.hero.Get(), nullptr);
        ASSERT_NE(enemy.rune.Get(), nullptr);
        if (c.hasAI)
        {
            // Generated as for rank 400: five level-20 heroes of the 03 pool and the six runes.
            ASSERT_EQ(enemy.hero->Count(), 5);
            for (int32_t i = 0; i < enemy.hero->Count(); ++i)
            {
                Ref<msg::Hero> hero = Ref<gamebattle::HeroProperty>(enemy.hero->Get(i))->hero;
                EXPECT_EQ(hero->get_Lv(), 20u);
                EXPECT_EQ(hero->get_ActorId() % 100, 3u);
            }
            EXPECT_EQ(enemy.rune->Count(), 6);
        }
        EXPECT_FALSE(UIGlobal::OneselfData->Get(1).AI_play);
        EXPECT_EQ(gameui::UIBackMainScene::backUI, 10);
        EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});
    }
    gamedata::ConfigsData::cfg_hero = heroesWere.Get();
}

// The room view for the owner and for another player: the start or ready label, the cancel
// button, the posts taken on the own team, the own post's mark, and the seats' marks.
TEST_F(TeamPvpScreenTest, TheRoomViewShowsTheSeatsPostsAndMarksByOwner)
{
    Ref<UITeamPVP> hall = Open();
    Ref<UITeamPvpInRoom> view = hall->ui_inRoom;
    // Me on team 1 post 3, 9 on team 1 post 1, 11 on team 2 post 2 (another team's post stays free).
    hall->AnsNetWork(174, AnswerBody(RoomOf(kOwnId, 2, {Member(kOwnId, 1, 1, 0, 3), Member(9, 1, 2, 1, 1), Member(11, 2, 1, 0, 2)})));
    EXPECT_EQ(Shown(view->lb_ready), "开始");
    EXPECT_TRUE(view->bt_cancel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(view->bt_01->get_isEnabled());
    EXPECT_TRUE(view->bt_02->get_isEnabled());
    EXPECT_FALSE(view->bt_03->get_isEnabled());
    EXPECT_TRUE(view->go_selectPos->get_activeSelf());
    EXPECT_FLOAT_EQ(view->go_selectPos->get_transform()->get_localPosition().x, 100.0f);
    struct SeatCase
    {
        const char* name;
        bool master, ready, kick, empty;
        const char* emptyText;
    };
    const SeatCase owner[] = {{"P7", true, false, false, false, "prefab"},
                              {"P9", false, true, true, false, "prefab"},
                              {"P11", false, false, true, false, "prefab"},
                              {"", false, false, false, true, "等待玩家"}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        Ref<UITeamPvpRoomPlayerMsg> seat = view->players->Get(i);
        EXPECT_EQ(Shown(seat->lb_name), owner[i].name);
        EXPECT_EQ(seat->go_master->get_activeSelf(), owner[i].master);
        EXPECT_EQ(seat->go_ready->get_activeSelf(), owner[i].ready);
        EXPECT_EQ(seat->bt_T->get_gameObject()->get_activeSelf(), owner[i].kick);
        EXPECT_EQ(seat->go_emtyBg->get_activeSelf(), owner[i].empty);
        EXPECT_EQ(seat->sp_headIcon->get_gameObject()->get_activeSelf(), !owner[i].empty);
        EXPECT_EQ(Shown(seat->lb_emtyLabel), owner[i].emptyText);
    }
    EXPECT_EQ(Shown(view->players->Get(1)->lb_lv), ":19");
    EXPECT_EQ(Shown(view->players->Get(1)->lb_fight), ":900");
    // Another's matching room that does not list me: team 1's posts, and team 2's seats are matched.
    hall->selfPlayer = Member(kOwnId, 1, 1, 1);
    hall->AnsNetWork(174, AnswerBody(RoomOf(9, 1, {Member(9, 1, 1, 0, 2), Member(11, 2, 1, 1, 1)})));
    EXPECT_EQ(Shown(view->lb_ready), "取消准备");
    EXPECT_FALSE(view->bt_cancel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(view->bt_01->get_isEnabled());
    EXPECT_FALSE(view->bt_02->get_isEnabled());
    EXPECT_FALSE(view->go_selectPos->get_activeSelf());
    Ref<UITeamPvpRoomPlayerMsg> ownerSeat = view->players->Get(0), matched = view->players->Get(2), empty = view->players->Get(3);
    EXPECT_TRUE(ownerSeat->go_master->get_activeSelf());
    EXPECT_FALSE(ownerSeat->bt_T->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(matched->go_ready->get_activeSelf());
    EXPECT_FALSE(matched->bt_T->get_gameObject()->get_activeSelf()) << "only the owner kicks";
    EXPECT_EQ(Shown(empty->lb_emtyLabel), "匹配对手");
    EXPECT_EQ(Shown(view->players->Get(1)->lb_emtyLabel), "等待玩家");
    // The kick button of a seat.
    ownerSeat->OnT();
    ASSERT_EQ(Sent(), 169);
    EXPECT_EQ(msg::KickPlayer::Deserialize(SentBody())->get_Id(), 9u);
}

// The owner starts only when every other player is ready (his own readiness does not count),
// with the guide's flag during its step; the others toggle readiness with one request.
TEST_F(TeamPvpScreenTest, TheOwnerStartsOnceTheOthersAreReady)
{
    Ref<UITeamPVP> hall = Open();
    Ref<UITeamPvpInRoom> view = hall->ui_inRoom;
    struct Case
    {
        const char* name;
        uint32_t owner;
        Entries<msg::RoomPlayer> players;
        bool guide;
        int guild; // -1: refused with the tip
    };
    const Case cases[] = {
        {"the owner alone", kOwnId, {Member(kOwnId, 1, 1)}, false, 0},
        {"another not ready", kOwnId, {Member(kOwnId, 1, 1, 1), Member(9, 1, 2, 0)}, false, -1},
        {"the others ready", kOwnId, {Member(kOwnId, 1, 1, 0), Member(9, 2, 1, 1)}, false, 0},
        {"during the guide", kOwnId, {Member(kOwnId, 1, 1, 0)}, true, 1},
        {"not the owner, not ready", 9, {Member(kOwnId, 1, 1, 0), Member(9, 1, 2, 0)}, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hall->AnsNetWork(174, AnswerBody(RoomOf(c.owner, 2, c.players)));
        Frame(); // the view's Start, once it shows
        UIGlobal::UIGuideId->Clear();
        if (c.guide)
            UIGlobal::UIGuideId->Add(3020);
        UIGlobal::commonTips->Clear();
        gamenet::NetworkMgr::recMsgId = 0;
        Click(view->bt_ready);
        if (c.guild < 0)
        {
            EXPECT_EQ(Sent(), 0);
            EXPECT_EQ(PendingTips(), std::vector<std::string>{"还有玩家没准备！"});
            continue;
        }
        ASSERT_EQ(Sent(), 173);
        EXPECT_EQ(msg::RoomReady::Deserialize(SentBody())->get_Guild(), uint32_t(c.guild));
    }
    // The posts, the cancel and the notice.
    for (auto [button, post] : {std::pair{view->bt_01, 1u}, std::pair{view->bt_02, 2u}, std::pair{view->bt_03, 3u}})
    {
        Click(button);
        ASSERT_EQ(Sent(), 172);
        EXPECT_EQ(msg::SelectPost::Deserialize(SentBody())->get_Post(), post);
    }
    view->OnSelectSlot();
    EXPECT_EQ(msg::SelectPost::Deserialize(SentBody())->get_Post(), 1u) << "no pressed post";
    Click(view->bt_cancel);
    EXPECT_EQ(Sent(), 185);
    Click(view->bt_send);
    ASSERT_EQ(Sent(), 222);
    EXPECT_EQ(msg::NoticePVP::Deserialize(SentBody())->get_Id(), 31u);
    GameLogOn logOn;
    ovrintest::LogCapture log;
    Click(view->bt_exit);
    EXPECT_EQ(Sent(), 163);
    EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_ExitRoom"), 1u);
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf()) << "until the server removes the player";
}

// An empty seat may be taken on team 1, on team 2 only in a custom room, never while ready; an
// occupied seat does nothing, nor does a player the room does not list.
TEST_F(TeamPvpScreenTest, AnEmptySeatIsTakenOnlyWhereAndWhenAllowed)
{
    Ref<UITeamPVP> hall = Open();
    Ref<UITeamPvpInRoom> view = hall->ui_inRoom;
    struct Case
    {
        const char* name;
        uint32_t type, ready;
        int seat; // index in the view: 0, 1 team 1; 2, 3 team 2
        bool listed;
        const char* tip;
        bool sends;
    };
    const Case cases[] = {
        {"team 1, custom", 2, 0, 1, true, nullptr, true},   {"team 2, custom", 2, 0, 3, true, nullptr, true},
        {"team 1, matching", 1, 0, 1, true, nullptr, true}, {"team 2, matching", 1, 0, 3, true, "不能换此位置", false},
        {"ready", 2, 1, 1, true, "请先取消准备再换位置", false},
        {"occupied", 2, 0, 0, true, nullptr, false},        {"not listed", 2, 0, 1, false, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Entries<msg::RoomPlayer> players;
        players.push_back(c.listed ? Member(kOwnId, 1, 1, c.ready) : Member(9, 1, 1, c.ready));
        hall->AnsNetWork(174, AnswerBody(RoomOf(9, c.type, players)));
        UIGlobal::commonTips->Clear();
        gamenet::NetworkMgr::recMsgId = 0;
        view->players->Get(c.seat)->get_gameObject()->SendMessage(tavrec::vm::String::New("OnClick"));
        EXPECT_EQ(PendingTips(), c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        if (!c.sends)
        {
            EXPECT_EQ(Sent(), 0);
            continue;
        }
        ASSERT_EQ(Sent(), 177);
        Ref<msg::RoomSlot> slot = msg::RoomSlot::Deserialize(SentBody());
        EXPECT_EQ(slot->get_Team(), uint32_t(view->players->Get(c.seat)->team));
        EXPECT_EQ(slot->get_Slot(), 2u);
    }
}

// The chat mark of a private or room line while the hall is open (through the dispatcher), not
// with the chat screen open; the hint line alternates from its first period.
TEST_F(TeamPvpScreenTest, TheChatMarkAndTheHintLine)
{
    Ref<UITeamPVP> hall = Open();
    Ref<UITeamPvpInRoom> view = hall->ui_inRoom;
    Ref<gamenet::NetworkMgr> network = Add<gamenet::NetworkMgr>(MakeObject("Network"));
    struct Case
    {
        uint32_t channel;
        bool hallOpen, chatOpen, marked;
    };
    const Case cases[] = {{3, true, false, true}, {5, true, false, true}, {1, true, false, false}, {2, true, false, false},
                          {6, true, false, false}, {5, true, true, false}, {5, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channel) + (c.chatOpen ? " chat open" : "") + (c.hallOpen ? "" : " hall closed"));
        view->go_chatSign->SetActive(false);
        UIGlobal::openUI->Clear();
        if (c.hallOpen)
            UIGlobal::openUI->Add(gameui::UI::TEAMPVP);
        if (c.chatOpen)
            UIGlobal::openUI->Add(gameui::UI::CHAT);
        auto line = New<msg::Chat>();
        line->set_Type(c.channel);
        line->set_Content(tavrec::vm::String::New("hi"));
        line->set_Name(tavrec::vm::String::New("Bo"));
        network->AnsNetWork(82, AnswerBody(line));
        EXPECT_EQ(view->go_chatSign->get_activeSelf(), c.marked);
    }
    Click(view->bt_chat);
    EXPECT_FALSE(view->go_chatSign->get_activeSelf());
    // The hint line: shown at once on enabling, then every 10 s.
    view->get_gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(Shown(view->lb_desc), "点击<发布>在pvp频道发布招集信息");
    view->SetDesc();
    EXPECT_EQ(Shown(view->lb_desc), "点击下方数字球选择出场顺序");
    view->SetDesc();
    EXPECT_EQ(view->descState, 0);
}

// The create-room panel: the player's room name by default, the type chosen, an empty name refused
// and an empty password sent as empty.
TEST_F(TeamPvpScreenTest, TheCreatePanelSendsTheRoomAsChosen)
{
    Ref<UITeamPVP> hall = Open();
    Ref<gameui::UITeamPvpCreateRoom> panel = hall->ui_createRoom;
    Click(hall->bt_creatRoom);
    Frame();
    EXPECT_EQ(Utf8(panel->input_name->get_value()), "Ann的房间");
    EXPECT_EQ(Shown(panel->input_name->label), "Ann的房间");
    Click(panel->tg_02);
    EXPECT_EQ(panel->type, 2u);
    UIGlobal::UIGuideId->Add(3020);
    Click(panel->bt_create);
    ASSERT_EQ(Sent(), 165);
    Ref<msg::CreateRoom> sent = msg::CreateRoom::Deserialize(SentBody());
    EXPECT_EQ(Utf8(sent->get_Name()), "Ann的房间");
    EXPECT_EQ(Utf8(sent->get_Password()), "");
    EXPECT_EQ(sent->get_Type(), 2u);
    EXPECT_EQ(sent->get_Ftype(), 1u);
    EXPECT_EQ(sent->get_Guild(), 1u);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf()) << "closed once sent";
    Click(hall->bt_creatRoom);
    Click(panel->tg_01);
    EXPECT_EQ(panel->type, 1u);
    panel->input_name->set_value(tavrec::vm::String::New(""));
    gamenet::NetworkMgr::recMsgId = 0;
    Click(panel->bt_create);
    EXPECT_EQ(Sent(), 0);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"请输入房间名称！"});
    Click(panel->bt_exit);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
}

// The bytes of a request body as the game's encoder writes it.
template <class Message>
std::string RequestBytes(Ref<Message> message)
{
    auto bytes = Message::SerializeToBytes(message);
    return std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->Length()));
}

// A player of the room beside the client under test, signed in on a connection of its own.
struct OtherPlayer
{
    gametest::Connection connection;
    OtherPlayer(int port, const char* uid) : connection(port)
    {
        auto login = New<msg::Login>();
        login->set_Pf(1);
        login->set_Uid(tavrec::vm::String::New(uid));
        login->set_Tokenkey(tavrec::vm::String::New("t-test"));
        connection.Request(2, RequestBytes(login));
        EXPECT_EQ(connection.Answer().first, 2) << uid;
    }
};

// Each member's (player, team, seat) of the double's room, from its world.
using Seats = std::set<std::tuple<uint32_t, uint32_t, uint32_t>>;
Seats DoublesSeats(DoubleSession& session)
{
    const std::string world = session.Server().Command(R"({"cmd": "world", "op": "get"})");
    const std::string rooms = world.substr(world.find("\"team_rooms\""));
    static const std::regex member(R"re("PlayerId": (\d+), "Name": "[^"]*", "Lv": \d+, "Head": \d+, "Camp": \d+, "Team": (\d+), "Slot": (\d+))re");
    Seats seats;
    for (std::sregex_iterator at(rooms.begin(), rooms.end(), member), end; at != end; ++at)
        seats.emplace(uint32_t(std::stoul((*at)[1])), uint32_t(std::stoul((*at)[2])), uint32_t(std::stoul((*at)[3])));
    return seats;
}

Seats ClientsSeats(Ref<UITeamPVP> hall)
{
    Seats seats;
    for (int32_t i = 0; i < hall->curRoom->get_Players()->Count(); ++i)
    {
        Ref<msg::RoomPlayer> player = hall->curRoom->get_Players()->Get(i);
        seats.emplace(player->get_PlayerId(), player->get_Team(), player->get_Slot());
    }
    return seats;
}

// Room changes from two players in the same frame against the double (arena.json): the client
// under test is Birch's, in Ash's custom room with Cedar (the two others speak on connections of
// their own). Birch's click and Cedar's request for the same empty seat go out together: the
// double gives it to one, and Birch's room ends as the double's, every member on one seat of its
// own. Then Birch readies while Ash kicks him, at once: whichever the double takes first, Birch's
// client ends back in the hall with the double's room of Ash and Cedar. Nothing is logged as an
// exception on the way.
TEST_F(TeamPvpScreenTest, RoomChangesFromTwoPlayersAtOnceLeaveTheClientWithTheDoublesRoom)
{
    ovrintest::LogCapture log;
    DoubleSession session(OVRIN_GAME_WORLDS "/arena.json", "arena-b", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10002; })) << "not signed in";
    Ref<UITeamPVP> hall = Open();
    Ref<UITeamPvpInRoom> view = hall->ui_inRoom;
    OtherPlayer ash(session.Server().GamePort(), "arena-a"), cedar(session.Server().GamePort(), "arena-c");
    auto create = New<msg::CreateRoom>();
    create->set_Name(tavrec::vm::String::New("Ash room"));
    create->set_Password(tavrec::vm::String::New(""));
    create->set_Type(2);
    create->set_Ftype(1);
    ash.connection.Request(165, RequestBytes(create));
    ASSERT_EQ(ash.connection.Answer().first, 174);
    hall->OnQuickJoin();
    ASSERT_TRUE(session.Until([&] { return view->get_gameObject()->get_activeSelf(); })) << "Birch not in the room";
    cedar.connection.Request(166, "");
    ASSERT_TRUE(session.Until([&] { return hall->curRoom->get_Players()->Count() == 3; })) << "Cedar not heard of";
    for (int heard : {176, 176})
        ASSERT_EQ(ash.connection.Answer().first, heard);
    ASSERT_EQ(cedar.connection.Answer().first, 174);
    ASSERT_EQ(ClientsSeats(hall), (Seats{{10001, 1, 1}, {10002, 1, 2}, {10003, 1, 3}}));

    // The same empty seat, team 2's second, asked for by both at once.
    auto seat = New<msg::RoomSlot>();
    seat->set_Team(2);
    seat->set_Slot(2);
    view->players->Get(3)->get_gameObject()->SendMessage(tavrec::vm::String::New("OnClick"));
    cedar.connection.Request(177, RequestBytes(seat));
    ASSERT_TRUE(session.Until([&] {
        const std::vector<std::string> names = session.RequestNames();
        const Seats seats = ClientsSeats(hall);
        return std::count(names.begin(), names.end(), "ID_RoomSlot") == 2 &&
               std::any_of(seats.begin(), seats.end(), [](const auto& held) { return std::get<1>(held) == 2; });
    })) << "the seat's change never reached Birch";
    // Cedar's connection hears the one change too, whoever took the seat.
    ASSERT_EQ(cedar.connection.Answer().first, 176);
    Seats held = DoublesSeats(session);
    EXPECT_EQ(ClientsSeats(hall), held);
    EXPECT_EQ(held.size(), 3u) << "no seat lost";
    EXPECT_TRUE(held.count({10002, 2, 2}) + held.count({10003, 2, 2}) == 1) << "the seat went to one of the two";

    // Birch readies while Ash kicks him.
    auto kick = New<msg::KickPlayer>();
    kick->set_Id(10002);
    hall->ui_inRoom->OnReady();
    ash.connection.Request(169, RequestBytes(kick));
    ASSERT_TRUE(session.Until([&] { return !view->get_gameObject()->get_activeSelf(); })) << "Birch was not put out";
    ASSERT_TRUE(session.Until([&] {
        const std::vector<std::string> names = session.RequestNames();
        return std::count(names.begin(), names.end(), "ID_EnterHall") >= 1;
    })) << "Birch did not go back to the hall";
    held = DoublesSeats(session);
    EXPECT_EQ(held.size(), 2u);
    EXPECT_EQ(held.count({10001, 1, 1}), 1u);
    EXPECT_EQ(ClientsSeats(hall), held);
    EXPECT_FALSE(log.HasMessageContaining("Exception")) << log.ConsoleText();
}
}
}
