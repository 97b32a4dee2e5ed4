// The chat window over a prefab-like set-up: the channel chosen on entry, the tabs, the view's
// lines and scroll as lines arrive (the 51st replacing the oldest), the popup of a clicked line and
// its requests, sending by channel, the invitation's join button, the free-line price, the main
// city's chat bar, and the friend picker.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BanFriend.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/EnterRoom.tav.h"
#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/ReqFriend.tav.h"
#include "Game/UI/BattleMode/UITeamPVP.tav.h"
#include "Game/UI/BattleMode/UITeamPvpInRoom.tav.h"
#include "Game/UI/Chat/ChatItem.tav.h"
#include "Game/UI/Chat/UIChat.tav.h"
#include "Game/UI/Chat/UIChatFriend.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIScrollView.tav.h"
#include "Managed/UIKit/SpringPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::ChayType;
using gameui::UI;
using gameui::UIChat;
using gameui::UIGlobal;

constexpr uint32_t kSelf = 7;

class ChatScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        m_OpenLvWas = ConfigsData::cfg_openLv.Get();
        auto levels = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>>();
        auto row = tavrec::vm::New<ConfigsData::TxtOpenLv>();
        row->action = 24;
        row->lv = 10;
        levels->Add(24u, row);
        ConfigsData::cfg_openLv = levels;
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_PlayerId(kSelf);
        player->set_Lv(12);
        UIGlobal::playerdata = player;
        auto empty = [] { return tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Chat>>>(); };
        UIGlobal::worldData = empty();
        UIGlobal::pvpData = empty();
        UIGlobal::privateData = empty();
        UIGlobal::systemData = empty();
        UIGlobal::roomData = empty();
        gameui::UIState::chat_hasPM = false; // set by any suite whose private line arrived with the window closed

        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager")).Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(MakeObject("Boxes")).Get();
        // Prefabs sit under an inactive holder; their copies under the grids are active.
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        auto linePrefab = [&](const char* name) {
            Ref<engine::GameObject> go = MakeObject(name, prefabs);
            Ref<gameui::UIChatMsg> msg = Add<gameui::UIChatMsg>(go);
            msg->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
            msg->lb_content = Add<uikit::UILabel>(MakeObject("Content", go));
            msg->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
            msg->sp_campIcon = Add<uikit::UISprite>(MakeObject("Camp", go));
            msg->bt_button = Add<uikit::UIButton>(MakeObject("Join", go));
            return go;
        };
        Ref<engine::GameObject> friendItem = MakeObject("FriendItem", prefabs);
        Add<gameui::UIChatFriendMsg>(friendItem)->lb_name = Add<uikit::UILabel>(MakeObject("Name", friendItem));

        Ref<engine::GameObject> go = MakeObject("Chat");
        m_Screen = Add<UIChat>(go).Get();
        m_Screen->myPanel = MakePanel("Window", 0, go);
        m_Screen->ui_cur = MakeObject("Root", go);
        m_Screen->curUI = UI::CHAT;
        m_Screen->go_charMsg_left = linePrefab("Left");
        m_Screen->go_charMsg_right = linePrefab("Right");
        m_Screen->panel = MakePanel("View", 1, go);
        m_Screen->msgGrid = Add<uikit::UIGrid>(MakeObject("Grid", m_Screen->panel->get_gameObject()));
        auto button = [&](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        auto input = [&](const char* name) { return Add<uikit::UIInput>(MakeObject(name, go)); };
        m_Screen->bt_world = button("World");
        m_Screen->bt_pvp = button("Pvp");
        m_Screen->bt_private = button("Private");
        m_Screen->bt_system = button("System");
        m_Screen->bt_room = button("Room");
        m_Screen->go_world = MakeObject("WorldOn", go);
        m_Screen->go_pvp = MakeObject("PvpOn", go);
        m_Screen->go_private = MakeObject("PrivateOn", go);
        m_Screen->go_system = MakeObject("SystemOn", go);
        m_Screen->go_room = MakeObject("RoomOn", go);
        m_Screen->input_content = input("Content");
        m_Screen->go_content = m_Screen->input_content->get_gameObject();
        m_Screen->input_content_private = input("PrivateContent");
        m_Screen->go_content_private = m_Screen->input_content_private->get_gameObject();
        m_Screen->input_name = input("Target");
        m_Screen->go_name = m_Screen->input_name->get_gameObject();
        m_Screen->bt_send = button("Send");
        m_Screen->lb_freeNum = Add<uikit::UILabel>(MakeObject("Price", go));
        m_Screen->bt_friend = button("Friends");
        m_Screen->ui_popup = MakeObject("Popup", go);
        m_Screen->ui_popup->SetActive(false);
        m_Screen->bt_check = button("Check");
        m_Screen->bt_add = button("Add");
        m_Screen->bt_privateChat = button("Whisper");
        m_Screen->bt_ban = button("Ban");
        m_Screen->ui_mainChat = MakeObject("MainChat", go);
        m_Screen->lb_mainChat = Add<uikit::UILabel>(MakeObject("MainChatText", m_Screen->ui_mainChat));
        m_Screen->ui_mainChat->SetActive(false);
        Ref<engine::GameObject> picker = MakeObject("Picker", go);
        m_Screen->ui_friend = picker;
        m_Screen->cFriend = Add<gameui::UIChatFriend>(picker);
        m_Screen->cFriend->go_chatFriendMsg = friendItem;
        m_Screen->cFriend->grid = Add<uikit::UIGrid>(MakeObject("FriendGrid", picker));
        m_Screen->cFriend->bt_exit = Add<uikit::UIButton>(MakeObject("Close", picker));
        picker->SetActive(false);
        m_Manager->RegisterUI(m_Screen.Get());
        Frame(); // Start
        gamenet::NetworkMgr::recMsgId = 0;
    }
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIChat::instance = nullptr;
        gameui::UITeamPVP::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        gameui::UIManager::mUIScript->Clear();
        gameui::UIManager::openUIScript->Clear();
        gameui::UIState::chat_hasPM = false;
        ConfigsData::cfg_openLv = m_OpenLvWas.Get();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    static Ref<msg::Chat> Line(uint32_t type, uint32_t from, const std::string& content)
    {
        auto line = tavrec::vm::New<msg::Chat>();
        line->set_Type(type);
        line->set_Id(from);
        line->set_Name(Text(("P" + std::to_string(from)).c_str()));
        line->set_Content(Text(content.c_str()));
        line->set_Lv(3);
        return line;
    }
    // The dispatcher's steps for an arriving line: stored in its channel (oldest out past 50), shown.
    void Arrive(Ref<msg::Chat> line)
    {
        Ref<tavrec::vm::corlib::List<Ref<msg::Chat>>> list =
            line->get_Type() == 1 ? UIGlobal::worldData : line->get_Type() == 2 ? UIGlobal::pvpData
            : line->get_Type() == 3 ? UIGlobal::privateData : line->get_Type() == 4 ? UIGlobal::systemData
                                                                                    : UIGlobal::roomData;
        if (list->Count() >= 50)
            list->RemoveAt(0);
        list->Add(line);
        m_Screen->AddChat(line);
    }
    void Enter()
    {
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        UIGlobal::commonTips->Clear();
    }
    static void Press(Ref<uikit::UIButton> button) { button->SendMessage(Text("OnClick")); }
    // The lines shown, as "object name:content@y".
    std::vector<std::string> View() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_Screen->go_chat->Count(); ++i)
        {
            Ref<engine::GameObject> go = m_Screen->go_chat->Get(i);
            Ref<gameui::UIChatMsg> msg = go->GetComponent<gameui::UIChatMsg>();
            rows.push_back(Utf8(go->get_name()) + ":" + Utf8(msg->lb_content->get_text()) + "@" +
                           std::to_string(int(go->get_transform()->get_localPosition().y)));
        }
        return rows;
    }
    std::string Scroll() const
    {
        return std::to_string(int(m_Screen->panel->get_transform()->get_localPosition().y)) + "/" +
               std::to_string(int(m_Screen->panel->get_clipOffset().y));
    }
    // "id:field" of the request sent since the last call, "" when none.
    static std::string Sent()
    {
        const int id = gamenet::NetworkMgr::recMsgId;
        gamenet::NetworkMgr::recMsgId = 0;
        switch (id)
        {
        case 0: return "";
        case 82:
        {
            Ref<msg::Chat> chat = msg::Chat::Deserialize(SentBody());
            return "82:" + std::to_string(chat->get_Type()) + "," + Utf8(chat->get_Content()) + "," + Utf8(chat->get_Tname());
        }
        case 104: return "104:" + std::to_string(msg::ReqFriend::Deserialize(SentBody())->get_Fid());
        case 106:
        {
            Ref<msg::BanFriend> ban = msg::BanFriend::Deserialize(SentBody());
            return "106:" + std::to_string(ban->get_Fid()) + "," + std::to_string(ban->get_Flag());
        }
        case 107: return "107:" + std::to_string(msg::LookUpInfo::Deserialize(SentBody())->get_Id());
        case 168: return "168:" + std::to_string(msg::EnterRoom::Deserialize(SentBody())->get_Id());
        default: return std::to_string(id);
        }
    }
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    static bool Shown(Ref<uikit::UIButton> button) { return button->get_gameObject()->get_activeSelf(); }

    tavrec::gc::Root<UIChat> m_Screen;
    tavrec::gc::Root<gameui::UIManager> m_Manager;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>> m_OpenLvWas;
    std::optional<GameLogOn> m_Log;
};

// The channel on entry: the room's from inside a team PvP room (its tab shown), else the world's
// (its tab hidden); a private line waiting chooses the private channel either way and is cleared.
TEST_F(ChatScreenTest, EnteringChoosesTheRoomTheWorldOrAWaitingPrivateLine)
{
    Ref<engine::GameObject> hallGo = MakeObject("Hall");
    hallGo->SetActive(false); // no Awake: the hall is not wired up here
    tavrec::gc::Root<gameui::UITeamPVP> hall;
    hall = Add<gameui::UITeamPVP>(hallGo).Get();
    // The room view is the hall's child, as in the prefab, shown only while in a room.
    Ref<engine::GameObject> roomGo = MakeObject("Room", hallGo);
    hall->ui_inRoom = Add<gameui::UITeamPvpInRoom>(roomGo).Get();
    struct Case
    {
        const char* name;
        bool inHall;
        bool inRoom;
        bool pendingPrivate;
        ChayType channel;
        bool roomTab;
    };
    const Case cases[] = {
        {"from elsewhere", false, false, false, ChayType::WORLD, false},
        {"from the hall, outside a room", true, false, false, ChayType::WORLD, false},
        {"from a room", true, true, false, ChayType::ROOM, true},
        {"from elsewhere with a private line waiting", false, false, true, ChayType::PRIVATE, false},
        {"from a room with a private line waiting", true, true, true, ChayType::PRIVATE, true},
    };
    UIGlobal::worldData->Add(Line(1, 2, "w"));
    UIGlobal::roomData->Add(Line(5, 2, "r"));
    UIGlobal::privateData->Add(Line(3, 2, "p"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::openUI->Clear();
        gameui::UITeamPVP::instance = nullptr;
        if (c.inHall)
        {
            UIGlobal::openUI->Add(UI::TEAMPVP);
            gameui::UITeamPVP::instance = hall.Get();
        }
        roomGo->SetActive(c.inRoom);
        gameui::UIState::chat_hasPM = c.pendingPrivate;
        Enter();
        EXPECT_EQ(m_Screen->curType, c.channel);
        EXPECT_EQ(Shown(m_Screen->bt_room), c.roomTab);
        EXPECT_FALSE(gameui::UIState::chat_hasPM);
        const char* content = c.channel == ChayType::WORLD ? "w" : c.channel == ChayType::ROOM ? "r" : "p";
        EXPECT_EQ(View(), (std::vector<std::string>{std::string("0:") + content + "@0"}));
    }
    gameui::UITeamPVP::instance = nullptr;
}

// Each tab shows its highlight, its input area and its list; the tab already selected does nothing.
TEST_F(ChatScreenTest, ATabShowsItsChannelAndTheSelectedOneDoesNothing)
{
    UIGlobal::systemData->Add(Line(4, 0, "s"));
    UIGlobal::worldData->Add(Line(1, 2, "w"));
    Enter();
    m_Screen->bt_room->get_gameObject()->SetActive(true);
    struct Case
    {
        Ref<uikit::UIButton> UIChat::*tab;
        ChayType channel;
        bool send, content, privateInputs, price;
        const char* shown;
    };
    const Case cases[] = {
        {&UIChat::bt_system, ChayType::SYSTEM, false, false, false, false, "0:s@0"},
        {&UIChat::bt_pvp, ChayType::PVP, false, false, false, false, nullptr},
        {&UIChat::bt_private, ChayType::PRIVATE, true, false, true, false, nullptr},
        {&UIChat::bt_room, ChayType::ROOM, true, true, false, false, nullptr}, // shown in a room
        {&UIChat::bt_world, ChayType::WORLD, true, true, false, true, "0:w@0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.channel));
        Press(m_Screen.Get()->*c.tab);
        EXPECT_EQ(m_Screen->curType, c.channel);
        EXPECT_EQ(Shown(m_Screen->bt_send), c.send);
        EXPECT_EQ(Shown(m_Screen->go_content), c.content);
        EXPECT_EQ(Shown(m_Screen->go_content_private), c.privateInputs);
        EXPECT_EQ(Shown(m_Screen->go_name), c.privateInputs);
        EXPECT_EQ(Shown(m_Screen->lb_freeNum->get_gameObject()), c.price);
        EXPECT_EQ(Shown(m_Screen->go_world), c.channel == ChayType::WORLD);
        EXPECT_EQ(Shown(m_Screen->go_system), c.channel == ChayType::SYSTEM);
        EXPECT_EQ(View(), c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    Ref<engine::GameObject> line = m_Screen->go_chat->Get(0);
    m_Screen->curType = ChayType::SYSTEM; // pressing the selected tab again must not rebuild or switch
    Press(m_Screen->bt_world);
    EXPECT_EQ(m_Screen->curType, ChayType::SYSTEM);
    EXPECT_EQ(m_Screen->go_chat->Get(0).Get(), line.Get());
}

// The view: fewer than 4 lines sit at the top; from 4 on, the newest is the lowest one visible; a
// line of another channel is stored but not shown; the 51st line takes the oldest one's object and
// the others move up a place and take its name, so every line keeps a place and a name of its own.
TEST_F(ChatScreenTest, LinesArriveScrollAndStayAtFifty)
{
    for (int i = 0; i < 2; ++i)
        UIGlobal::worldData->Add(Line(1, 2, "w" + std::to_string(i)));
    Enter();
    EXPECT_EQ(View(), (std::vector<std::string>{"0:w0@0", "1:w1@-110"}));
    EXPECT_EQ(Scroll(), "0/0");
    Arrive(Line(3, 2, "private"));
    EXPECT_EQ(m_Screen->mName, 2) << "another channel's line is not shown";
    Arrive(Line(1, 2, "w2"));
    Arrive(Line(1, 2, "w3"));
    EXPECT_EQ(Scroll(), "0/0") << "four lines fit";
    Arrive(Line(1, 2, "w4"));
    EXPECT_EQ(Scroll(), "110/-110");
    for (int i = 5; i < 50; ++i)
        Arrive(Line(1, 2, "w" + std::to_string(i)));
    EXPECT_EQ(m_Screen->go_chat->Count(), 50);
    EXPECT_EQ(Scroll(), "5060/-5060");
    Arrive(Line(1, 2, "w50"));
    Frame(); // the oldest object goes at the frame's end
    const std::vector<std::string> view = View();
    ASSERT_EQ(view.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(view[size_t(i)], std::to_string(i) + ":w" + std::to_string(i + 1) + "@" + std::to_string(-110 * i));
    EXPECT_EQ(Scroll(), "5060/-5060");
    EXPECT_EQ(m_Screen->msgGrid->get_transform()->get_childCount(), 50);
    // A channel switch rebuilds from the stored list (the dispatcher's 50 newest).
    Press(m_Screen->bt_private);
    EXPECT_EQ(View(), (std::vector<std::string>{"0:private@0"}));
    Press(m_Screen->bt_world);
    EXPECT_EQ(View().back(), "49:w50@-5390");
}

// A drag of the list leaves it coasting, or springing back inside the view; a line arriving then
// puts the view on the newest line, and neither the momentum nor the spring moves it off again.
TEST_F(ChatScreenTest, AnArrivingLineStopsTheListsCoastingAndSpring)
{
    for (int i = 0; i < 6; ++i)
        UIGlobal::worldData->Add(Line(1, 2, "w" + std::to_string(i)));
    Enter();
    Ref<uikit::UIScrollView> view = Add<uikit::UIScrollView>(m_Screen->panel->get_gameObject());
    view->movement = uikit::UIScrollView::Movement::Vertical;
    view->set_currentMomentum(engine::Vector3{0.0f, -40.0f, 0.0f});
    uikit::SpringPanel::Begin(m_Screen->panel->get_gameObject(), engine::Vector3{0.0f, -300.0f, 0.0f}, 8.0f);
    Arrive(Line(1, 2, "w6"));
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(Scroll(), "330/-330") << "three lines past the four the view holds";
}

// A click on another player's line opens the popup on it; one's own, a PvP invitation and a system
// line open none. The popup's actions ask about, befriend, block or write to that player.
TEST_F(ChatScreenTest, AClickedLinesPopupActsOnItsSender)
{
    UIGlobal::worldData->Add(Line(1, kSelf, "mine"));
    UIGlobal::worldData->Add(Line(1, 42, "theirs"));
    UIGlobal::systemData->Add(Line(4, 42, "notice"));
    UIGlobal::pvpData->Add(Line(2, 42, "invite"));
    Enter();
    auto click = [this](int at) { m_Screen->go_chat->Get(at)->SendMessage(Text("OnClick")); };
    click(0);
    EXPECT_FALSE(Shown(m_Screen->ui_popup)) << "one's own line";
    for (Ref<uikit::UIButton> UIChat::*tab : {&UIChat::bt_system, &UIChat::bt_pvp})
    {
        Press(m_Screen.Get()->*tab);
        click(0);
        EXPECT_FALSE(Shown(m_Screen->ui_popup));
    }
    Press(m_Screen->bt_world);
    click(1);
    ASSERT_TRUE(Shown(m_Screen->ui_popup));
    EXPECT_EQ(m_Screen->curChat->get_Id(), 42u);
    Press(m_Screen->bt_check);
    EXPECT_EQ(Sent(), "107:42");
    Press(m_Screen->bt_add);
    EXPECT_EQ(Sent(), "104:42");
    Press(m_Screen->bt_ban);
    EXPECT_EQ(Sent(), "106:42,1");
    Press(m_Screen->bt_privateChat);
    EXPECT_EQ(m_Screen->curType, ChayType::PRIVATE);
    EXPECT_EQ(Utf8(m_Screen->input_name->get_value()), "P42");
}

// Sending by channel; empty texts are not sent, a private line needs a target ("对象不能为空"),
// and nothing sent is shown before the server's answer.
TEST_F(ChatScreenTest, SendingByChannel)
{
    Enter();
    struct Case
    {
        const char* name;
        ChayType channel;
        const char* target;
        const char* text;
        std::string sent;
        std::vector<std::string> tips;
        const char* textLeft;
    };
    const Case cases[] = {
        {"a world line", ChayType::WORLD, "", "hello", "82:1,hello,", {}, ""},
        {"an empty world line", ChayType::WORLD, "", "", "", {}, ""},
        {"a private line", ChayType::PRIVATE, "Bea", "psst", "82:3,psst,Bea", {}, ""},
        {"a private line without target", ChayType::PRIVATE, "", "psst", "", {"对象不能为空"}, "psst"},
        {"a private target without text", ChayType::PRIVATE, "Bea", "", "", {}, ""},
        {"a room line", ChayType::ROOM, "", "go", "82:5,go,", {}, ""},
        {"an empty room line", ChayType::ROOM, "", "", "", {}, ""},
        {"the system channel", ChayType::SYSTEM, "", "x", "", {}, "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Screen->curType = c.channel;
        m_Screen->SetButtonCur();
        m_Screen->input_name->set_value(Text(c.target));
        Ref<uikit::UIInput> content = c.channel == ChayType::PRIVATE ? m_Screen->input_content_private : m_Screen->input_content;
        content->set_value(Text(c.text));
        UIGlobal::commonTips->Clear();
        m_Screen->OnSend();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(PendingTips(), c.tips);
        EXPECT_EQ(Utf8(content->get_value()), c.textLeft);
        EXPECT_EQ(Utf8(m_Screen->input_name->get_value()), c.target) << "the target stays";
        EXPECT_EQ(m_Screen->go_chat->Count(), 0);
    }
}

// An invitation's join button: below the opening level the tip and nothing sent; at it, the room
// asked for and the window closed; an invitation without a room number joins nothing.
TEST_F(ChatScreenTest, AnInvitationJoinsItsRoomFromTheOpeningLevel)
{
    auto invite = [](const char* room) {
        Ref<msg::Chat> line = Line(2, 42, "come");
        auto values = tavrec::vm::New<tavrec::vm::corlib::List<tavrec::vm::StringRef>>();
        values->Add(Text(room));
        line->set_BtnValue(values);
        return line;
    };
    UIGlobal::pvpData->Add(invite("31"));
    UIGlobal::pvpData->Add(invite("x31"));
    m_Screen->EnterCurUI();
    Press(m_Screen->bt_pvp);
    Ref<gameui::UIChatMsg> first = m_Screen->go_chat->Get(0)->GetComponent<gameui::UIChatMsg>();
    EXPECT_EQ(Utf8(first->lb_name->get_text()), "PVP邀请");
    EXPECT_TRUE(Shown(first->bt_button));
    UIGlobal::playerdata->set_Lv(9);
    Press(first->bt_button);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"多人pvp功能10级开放"}));
    EXPECT_EQ(Sent(), "");
    UIGlobal::playerdata->set_Lv(10);
    UIGlobal::openUI->Add(UI::TEAMPVP); // in the hall already: it is not opened again
    ASSERT_TRUE(UIGlobal::openUI->Contains(UI::CHAT));
    Press(m_Screen->go_chat->Get(1)->GetComponent<gameui::UIChatMsg>()->bt_button);
    EXPECT_EQ(Sent(), "") << "no room number";
    Press(m_Screen->go_chat->Get(0)->GetComponent<gameui::UIChatMsg>()->bt_button);
    EXPECT_EQ(Sent(), "168:31");
    EXPECT_FALSE(UIGlobal::openUI->Contains(UI::CHAT)) << "the window closed";
}

// The price of the next world line, and the main city's bar: the newest world line for 5 s, a
// newer line replacing it and starting the 5 s again.
TEST_F(ChatScreenTest, ThePriceAndTheMainCitysChatBar)
{
    UIGlobal::playerdata->set_TalkNum(3);
    m_Screen->UpdateFreeNum();
    EXPECT_EQ(Utf8(m_Screen->lb_freeNum->get_text()), "免费 3");
    UIGlobal::playerdata->set_TalkNum(0);
    m_Screen->UpdateFreeNum();
    EXPECT_EQ(Utf8(m_Screen->lb_freeNum->get_text()), "20金币");

    auto seconds = [](float s) {
        for (float t = 0.0f; t < s; t += kFrame)
            Frame();
    };
    UIChat::MainChat(Text("Aster"), Text("hi"));
    EXPECT_TRUE(Shown(m_Screen->ui_mainChat));
    EXPECT_EQ(Utf8(m_Screen->lb_mainChat->get_text()), "[00ff66]Aster:[-]hi");
    seconds(3.0f);
    UIChat::MainChat(Text("Bea"), Text("yo"));
    seconds(3.0f);
    EXPECT_TRUE(Shown(m_Screen->ui_mainChat)) << "the newer line's 5 s";
    EXPECT_EQ(Utf8(m_Screen->lb_mainChat->get_text()), "[00ff66]Bea:[-]yo");
    seconds(2.5f);
    EXPECT_FALSE(Shown(m_Screen->ui_mainChat));
    EXPECT_EQ(Utf8(m_Screen->lb_mainChat->get_text()), "");
}

// The friend picker lists every friend whatever its state (none for an empty list); a pick
// replaces the typed target and closes the picker, the channel unchanged. The friends screen's
// private chat opens the window on the private channel addressed to the friend.
TEST_F(ChatScreenTest, TheFriendPickerAddressesAPrivateLine)
{
    Enter();
    m_Screen->OnFriend();
    EXPECT_TRUE(Shown(m_Screen->ui_friend));
    EXPECT_EQ(m_Screen->cFriend->go_msg->Count(), 0) << "no friends";
    auto friends = tavrec::vm::New<msg::Friends>();
    auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Friend>>>();
    for (uint32_t state : {0u, 1u, 2u, 9u})
    {
        auto f = tavrec::vm::New<msg::Friend>();
        f->set_Fid(100 + state);
        f->set_Fname(Text(("F" + std::to_string(state)).c_str()));
        f->set_State(state);
        list->Add(f);
    }
    friends->set_Myfriends(list);
    UIGlobal::freinds = friends;
    m_Screen->OnFriend();
    std::vector<std::string> names;
    for (int i = 0; i < m_Screen->cFriend->go_msg->Count(); ++i)
        names.push_back(Utf8(m_Screen->cFriend->go_msg->Get(i)->GetComponent<gameui::UIChatFriendMsg>()->lb_name->get_text()));
    EXPECT_EQ(names, (std::vector<std::string>{"F0", "F1", "F2", "F9"}));
    m_Screen->input_name->set_value(Text("typed"));
    m_Screen->cFriend->go_msg->Get(2)->SendMessage(Text("OnClick"));
    EXPECT_EQ(Utf8(m_Screen->input_name->get_value()), "F2");
    EXPECT_EQ(m_Screen->cFriend->go_msg->Count(), 0) << "closed";
    EXPECT_EQ(m_Screen->curType, ChayType::WORLD);

    UIChat::EnterPrivateChat(Text("F9"));
    EXPECT_EQ(m_Screen->curType, ChayType::PRIVATE);
    EXPECT_TRUE(Shown(m_Screen->go_name));
    EXPECT_EQ(Utf8(m_Screen->input_name->get_value()), "F9");
}

// The word filter runs on every line; a content label that carries a chat line shows the filtered
// content through it, its emoticons as inline faces, the label itself left empty.
TEST_F(ChatScreenTest, ALinesContentGoesThroughTheFilterAndItsEmoticonsInline)
{
    Ref<engine::GameObject> content = m_Screen->go_charMsg_left->GetComponent<gameui::UIChatMsg>()->lb_content->get_gameObject();
    Ref<gameui::ChatItem> faces = Add<gameui::ChatItem>(content);
    Ref<engine::GameObject> pieces = MakeObject("Pieces");
    pieces->SetActive(false);
    Add<uikit::UILabel>(MakeObject("Piece", pieces));
    faces->Label = pieces->get_transform()->GetChild(0)->get_gameObject();
    Ref<engine::GameObject> facePrefab = MakeObject("Face", pieces);
    Add<uikit::UISprite>(facePrefab);
    faces->FacePrefab = facePrefab;
    faces->infoColor = Text("");
    faces->Prefabs = tavrec::vm::New<tavrec::vm::corlib::List<tavrec::vm::StringRef>>();
    faces->Prefabs->Add(Text("{1}"));
    auto words = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtNoShowString>>>();
    auto word = tavrec::vm::New<ConfigsData::TxtNoShowString>();
    word->id = 1;
    word->bef = Text("darn");
    word->aft = Text("**");
    words->Add(1u, word);
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtNoShowString>>> wordsWas;
    wordsWas = ConfigsData::cfg_noShowString.Get();
    ConfigsData::cfg_noShowString = words;
    UIGlobal::worldData->Add(Line(1, 2, "oh darn {1}!"));
    Enter();
    Ref<gameui::UIChatMsg> line = m_Screen->go_chat->Get(0)->GetComponent<gameui::UIChatMsg>();
    EXPECT_EQ(Utf8(line->lb_content->get_text()), "");
    Ref<gameui::ChatItem> shown = line->lb_content->get_gameObject()->GetComponent<gameui::ChatItem>();
    EXPECT_EQ(Utf8(shown->get_text()), "oh ** {1}!");
    EXPECT_EQ(shown->prefabCur->Count(), 1) << "the face inline";
    EXPECT_EQ(shown->labelCur->Count(), 2);
    ConfigsData::cfg_noShowString = wordsWas.Get();
}
}
}
