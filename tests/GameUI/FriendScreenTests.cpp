// The friends screen over a prefab-like set-up: the four tabs with their pages, lists and buttons,
// the count against 50 on every tab, the picked entry and the requests of each action (none without
// a pick, none for an empty search), the search page filled only by a search answer, and a redraw
// that follows the dispatcher's lists.

#include "Game/Msg/Classes/AddFriend.tav.h"
#include "Game/Msg/Classes/BanFriend.tav.h"
#include "Game/Msg/Classes/DelFriend.tav.h"
#include "Game/Msg/Classes/Friend.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/ReqFriend.tav.h"
#include "Game/Msg/Classes/SearchFriend.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Friend/UIFriend.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIFriend;
using gameui::UIFriendMsg;
using gameui::UIGlobal;
using Tab = UIFriend::UIType;
using FriendList = tavrec::vm::corlib::List<Ref<msg::Friend>>;

Ref<msg::Friend> MakeFriend(uint32_t fid, uint32_t state = 1)
{
    auto entry = tavrec::vm::New<msg::Friend>();
    entry->set_Fid(fid);
    entry->set_Fname(tavrec::vm::String::New(("P" + std::to_string(fid)).c_str()));
    entry->set_State(state);
    return entry;
}

Ref<FriendList> MakeList(std::initializer_list<uint32_t> fids)
{
    auto list = tavrec::vm::New<FriendList>();
    for (uint32_t fid : fids)
        list->Add(MakeFriend(fid, fid % 2));
    return list;
}

class FriendScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Hold(MakeList({1, 2, 3}), MakeList({21, 22}), MakeList({31}));

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> entry = MakeObject("Entry", prefabs);
        Ref<UIFriendMsg> msg = Add<UIFriendMsg>(entry);
        msg->lb_name = Add<uikit::UILabel>(MakeObject("Name", entry));
        msg->lb_state = Add<uikit::UILabel>(MakeObject("State", entry));
        msg->bt_add = Add<uikit::UIButton>(MakeObject("Add", entry));

        Ref<engine::GameObject> go = MakeObject("Friend");
        m_Screen = Add<UIFriend>(go).Get();
        auto button = [&](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        m_Screen->bt_friendList = button("FriendsTab");
        m_Screen->go_friendList = MakeObject("FriendsPage", go);
        m_Screen->bt_banList = button("BlockedTab");
        m_Screen->go_banList = MakeObject("BlockedPage", go);
        m_Screen->bt_reqList = button("RequestsTab");
        m_Screen->go_reqList = MakeObject("RequestsPage", go);
        m_Screen->bt_add = button("SearchTab");
        m_Screen->go_add = MakeObject("SearchPage", go);
        m_Screen->go_friendMsg = entry;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Screen->bt_ban = button("Ban");
        m_Screen->bt_delete = button("Delete");
        m_Screen->bt_chat = button("Chat");
        m_Screen->bt_check = button("Check");
        m_Screen->bt_refuse = button("Refuse");
        m_Screen->bt_agree = button("Agree");
        m_Screen->bt_search = button("Search");
        m_Screen->bt_deleBan = button("Unblock");
        m_Screen->input_name = Add<uikit::UIInput>(MakeObject("Name", go));
        m_Screen->lb_num = Add<uikit::UILabel>(MakeObject("Count", go));
        Frame(); // Start
        m_Screen->OnEnter();
        Frame(); // the entries' Start
        Sent();
        gameui::ClearRecordedCalls();
    }
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIFriend::instance = nullptr;
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }

    static void Hold(Ref<FriendList> friends, Ref<FriendList> requests, Ref<FriendList> blocked)
    {
        auto lists = tavrec::vm::New<msg::Friends>();
        lists->set_Myfriends(friends);
        lists->set_Reqfriends(requests);
        lists->set_Banfriends(blocked);
        UIGlobal::freinds = lists;
    }
    static ListOf<msg::Friend> Held(ListOf<msg::Friend> (msg::Friends::*get)())
    {
        Ref<msg::Friends> lists = UIGlobal::freinds;
        return (lists.Get()->*get)();
    }
    static void Press(Ref<uikit::UIButton> button) { button->SendMessage(Text("OnClick")); }
    // The id of the request sent since the last call, 0 for none.
    static int Sent()
    {
        const int id = gamenet::NetworkMgr::recMsgId;
        gamenet::NetworkMgr::recMsgId = 0;
        return id;
    }
    Ref<engine::GameObject> Entry(int32_t at) const { return m_Screen->go_msg->Get(at); }
    // The entries listed: "name state" each, "+" after an entry whose request button shows.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < m_Screen->go_msg->Count(); ++i)
        {
            Ref<UIFriendMsg> msg = Entry(i)->GetComponent<UIFriendMsg>();
            rows.push_back(Utf8(msg->lb_name->get_text()) + " " + Utf8(msg->lb_state->get_text()) +
                           (msg->bt_add->get_gameObject()->get_activeSelf() ? " +" : ""));
        }
        return rows;
    }
    // The shown parts, in field order, as one letter each ('-' hidden).
    std::string Shown() const
    {
        std::string marks;
        auto mark = [&](Ref<engine::GameObject> go, char letter) { marks += go->get_activeSelf() ? letter : '-'; };
        mark(m_Screen->go_friendList, 'F');
        mark(m_Screen->go_banList, 'B');
        mark(m_Screen->go_reqList, 'R');
        mark(m_Screen->go_add, 'A');
        marks += ' ';
        mark(m_Screen->bt_ban->get_gameObject(), 'b');
        mark(m_Screen->bt_delete->get_gameObject(), 'd');
        mark(m_Screen->bt_chat->get_gameObject(), 'c');
        mark(m_Screen->bt_refuse->get_gameObject(), 'r');
        mark(m_Screen->bt_agree->get_gameObject(), 'a');
        mark(m_Screen->bt_search->get_gameObject(), 's');
        mark(m_Screen->bt_deleBan->get_gameObject(), 'u');
        mark(m_Screen->input_name->get_gameObject(), 'i');
        mark(m_Screen->bt_check->get_gameObject(), 'k');
        return marks;
    }
    std::string Count() const { return Utf8(m_Screen->lb_num->get_text()); }

    tavrec::gc::Root<UIFriend> m_Screen;
};

// Each tab shows its own page, list and buttons (the look-up button is never switched), the
// search page with no entries until a search answers; the count is the friends list's on all.
TEST_F(FriendScreenTest, EachTabShowsItsPageListAndButtonsAndTheFriendCountOnEvery)
{
    EXPECT_EQ(m_Screen->curType, Tab::FRIEND);
    const struct
    {
        Ref<uikit::UIButton> UIFriend::*button;
        Tab tab;
        const char* shown;
        std::vector<std::string> listed;
    } tabs[] = {
        {&UIFriend::bt_banList, Tab::BAN, "-B-- ------u-k", {"P31 [00ff66]在线"}},
        {&UIFriend::bt_reqList, Tab::REQ, "--R- b--ra---k", {"P21 [00ff66]在线", "P22 [808080]离线"}},
        {&UIFriend::bt_add, Tab::ADD, "---A -----s-ik", {}},
        {&UIFriend::bt_friendList, Tab::FRIEND, "F--- bdc-----k",
         {"P1 [00ff66]在线", "P2 [808080]离线", "P3 [00ff66]在线"}},
    };
    for (const auto& t : tabs)
    {
        SCOPED_TRACE(int(t.tab));
        Press(m_Screen.Get()->*t.button);
        Frame();
        EXPECT_EQ(m_Screen->curType, t.tab);
        EXPECT_EQ(Shown(), t.shown);
        EXPECT_EQ(Listed(), t.listed);
        EXPECT_EQ(Count(), "好友上限3/50");
    }
    // Fifty friends read 50/50; no friends answer yet reads 0/50 and lists nothing.
    Ref<FriendList> fifty = tavrec::vm::New<FriendList>();
    for (uint32_t fid = 100; fid < 150; ++fid)
        fifty->Add(MakeFriend(fid));
    Hold(fifty, MakeList({}), MakeList({}));
    Press(m_Screen->bt_banList);
    EXPECT_EQ(Count(), "好友上限50/50");
    UIGlobal::freinds = nullptr;
    m_Screen->Init();
    EXPECT_EQ(Count(), "好友上限0/50");
    EXPECT_TRUE(Listed().empty());
}

// The tab showing pressed again changes nothing: no redraw, the pick kept (also before any tab
// was pressed); another tab drops the pick. A redraw keeps it.
TEST_F(FriendScreenTest, TheCurrentTabPressedAgainKeepsTheListAndThePick)
{
    Press(m_Screen->bt_friendList);
    EXPECT_TRUE(gameui::RecordedCalls().empty()) << "the tab showing, before any was pressed";
    Entry(1)->SendMessage(Text("OnClick"));
    ASSERT_NE(m_Screen->curFriend.Get(), nullptr);
    EXPECT_EQ(m_Screen->curFriend->get_Fid(), 2u);
    gameui::ClearRecordedCalls();
    Ref<engine::GameObject> first = Entry(0);
    Press(m_Screen->bt_friendList);
    EXPECT_TRUE(gameui::RecordedCalls().empty()) << "no redraw";
    EXPECT_EQ(Entry(0).Get(), first.Get());
    EXPECT_EQ(m_Screen->curFriend->get_Fid(), 2u);
    m_Screen->Init();
    EXPECT_EQ(m_Screen->curFriend->get_Fid(), 2u) << "a redraw keeps the pick";
    Press(m_Screen->bt_reqList);
    EXPECT_EQ(m_Screen->curFriend.Get(), nullptr);
    Press(m_Screen->bt_reqList);
    EXPECT_EQ(m_Screen->curType, Tab::REQ);
}

// Every action sends its request with the picked entry's id and flag, and nothing without a pick.
TEST_F(FriendScreenTest, ActionsSendThePickedEntrysRequestAndNothingWithoutAPick)
{
    const struct
    {
        Ref<uikit::UIButton> UIFriend::*tab;
        Ref<uikit::UIButton> UIFriend::*action;
        int id;
        uint32_t fid, flag;
    } actions[] = {
        {&UIFriend::bt_friendList, &UIFriend::bt_ban, 106, 2, 1},
        {&UIFriend::bt_friendList, &UIFriend::bt_delete, 108, 2, 0},
        {&UIFriend::bt_friendList, &UIFriend::bt_check, 107, 2, 0},
        {&UIFriend::bt_reqList, &UIFriend::bt_agree, 105, 22, 1},
        {&UIFriend::bt_reqList, &UIFriend::bt_refuse, 105, 22, 2},
        {&UIFriend::bt_reqList, &UIFriend::bt_ban, 106, 22, 1},
        {&UIFriend::bt_banList, &UIFriend::bt_deleBan, 106, 31, 2},
    };
    for (const auto& a : actions)
    {
        SCOPED_TRACE(a.id);
        // Switching tabs away and back drops any pick.
        Press(m_Screen->bt_add);
        Press(m_Screen.Get()->*a.tab);
        Press(m_Screen.Get()->*a.action);
        EXPECT_EQ(Sent(), 0) << "nothing picked";
        Entry(m_Screen->go_msg->Count() - 1 == 0 ? 0 : 1)->SendMessage(Text("OnClick"));
        Press(m_Screen.Get()->*a.action);
        ASSERT_EQ(Sent(), a.id);
        switch (a.id)
        {
        case 105:
        {
            Ref<msg::AddFriend> sent = msg::AddFriend::Deserialize(SentBody());
            EXPECT_EQ(sent->get_Fid(), a.fid);
            EXPECT_EQ(sent->get_Flag(), a.flag);
            break;
        }
        case 106:
        {
            Ref<msg::BanFriend> sent = msg::BanFriend::Deserialize(SentBody());
            EXPECT_EQ(sent->get_Fid(), a.fid);
            EXPECT_EQ(sent->get_Flag(), a.flag);
            break;
        }
        case 107: EXPECT_EQ(msg::LookUpInfo::Deserialize(SentBody())->get_Id(), a.fid); break;
        case 108: EXPECT_EQ(msg::DelFriend::Deserialize(SentBody())->get_Id(), a.fid); break;
        default: break;
        }
    }
    // The lists wait for the answers: nothing changed locally.
    EXPECT_EQ(Held(&msg::Friends::get_Myfriends)->Count(), 3);
    EXPECT_EQ(Held(&msg::Friends::get_Reqfriends)->Count(), 2);
    EXPECT_EQ(Held(&msg::Friends::get_Banfriends)->Count(), 1);
}

// The chat button opens the private channel on the picked friend only: without a pick nothing
// happens; with one, the chat window is asked for (not loaded here, which it logs).
TEST_F(FriendScreenTest, TheChatButtonAsksForThePrivateChannelOnlyWithAPick)
{
    ovrintest::LogCapture log;
    GameLogOn logOn;
    Press(m_Screen->bt_chat);
    EXPECT_FALSE(log.HasMessageContaining("the chat window is not loaded"));
    Entry(0)->SendMessage(Text("OnClick"));
    Press(m_Screen->bt_chat);
    EXPECT_EQ(log.CountMessagesContaining("the chat window is not loaded"), 1u);
    EXPECT_EQ(Sent(), 0) << "no request";
}

// The search sends the typed name only when there is one; only its answer fills the page, whose
// entries carry the request button that asks that player.
TEST_F(FriendScreenTest, ASearchSendsTheTypedNameAndOnlyItsAnswerFillsTheSearchPage)
{
    Press(m_Screen->bt_add);
    EXPECT_TRUE(Listed().empty());
    Press(m_Screen->bt_search);
    EXPECT_EQ(Sent(), 0) << "an empty name";
    m_Screen->input_name->set_value(Text("ish"));
    Press(m_Screen->bt_search);
    ASSERT_EQ(Sent(), 103);
    EXPECT_EQ(Utf8(msg::SearchFriend::Deserialize(SentBody())->get_Sname()), "ish");
    EXPECT_TRUE(Listed().empty()) << "until the answer";

    Ref<FriendList> found = tavrec::vm::New<FriendList>();
    found->Add(MakeFriend(41, 1));
    found->Add(MakeFriend(42, 0));
    m_Screen->ShowSearchFriend(found);
    Frame(); // the entries' Start
    EXPECT_EQ(Listed(), (std::vector<std::string>{"P41 [00ff66]在线 +", "P42 [808080]离线 +"}));
    EXPECT_EQ(Count(), "好友上限3/50");
    Press(Entry(1)->GetComponent<UIFriendMsg>()->bt_add);
    ASSERT_EQ(Sent(), 104);
    EXPECT_EQ(msg::ReqFriend::Deserialize(SentBody())->get_Fid(), 42u);

    // An empty answer empties the page; one that comes after the player left it is not shown there.
    m_Screen->ShowSearchFriend(nullptr);
    EXPECT_TRUE(Listed().empty());
    Press(m_Screen->bt_friendList);
    m_Screen->ShowSearchFriend(found);
    EXPECT_EQ(Listed().size(), 3u);
    EXPECT_EQ(m_Screen->curType, Tab::FRIEND);
    Press(m_Screen->bt_add);
    EXPECT_TRUE(Listed().empty()) << "the page starts empty again";
}

// The dispatcher changes the held lists (or replaces them whole) and calls Init: the redraw shows
// what it holds now, destroying the old entries.
TEST_F(FriendScreenTest, ARedrawShowsTheListsTheDispatcherHoldsNow)
{
    ovrintest::LogCapture log;
    GameLogOn logOn;
    Held(&msg::Friends::get_Myfriends)->RemoveAt(0);
    m_Screen->Init();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"P2 [808080]离线", "P3 [00ff66]在线"}));
    EXPECT_EQ(log.CountMessagesContaining("Clear:"), 3u);
    EXPECT_EQ(Count(), "好友上限2/50");
    Hold(MakeList({7}), MakeList({}), MakeList({}));
    m_Screen->Init();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"P7 [00ff66]在线"}));
    EXPECT_EQ(Count(), "好友上限1/50");
    // A list entry without its friend record is left out.
    Held(&msg::Friends::get_Myfriends)->Add(nullptr);
    m_Screen->Init();
    EXPECT_EQ(Listed().size(), 1u);
}

// The screen against the game-server double (sample.json), as a player would use it: signed in as
// Rook with Knight's request waiting, the lists the server sends, Knight agreed to from the
// requests tab (the dispatcher's redraw shows one friend of 50), Bishop searched and asked; the
// double's log holds the requests in order and its world the new friendship and request.
TEST_F(FriendScreenTest, AgainstTheDoubleARequestIsAgreedToAndASearchedPlayerAsked)
{
    UIGlobal::freinds = nullptr;
    Ref<tavrec::vm::corlib::List<gameui::UI>> open = UIGlobal::openUI;
    open->Add(gameui::UI::FRIEND);
    gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(MakeObject("Boxes")).Get();
    // A fresh socket: no answer handler of an earlier test on it.
    gamenet::NetworkMgr::sock = tavrec::vm::New<pelloran::wexa::WexaSocket>().Get();
    DoubleSession session(OVRIN_GAME_WORLDS "/sample.json", "", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10001; })) << "not signed in";
    EXPECT_EQ(session.Server().Command(R"({"cmd": "push", "server": "GAME", "id": 102, "accid": 10001})"), R"({"ok": true})");
    ASSERT_TRUE(session.Until([] { return UIGlobal::freinds.Get() != nullptr; })) << "no friend lists";

    Press(m_Screen->bt_reqList);
    Frame();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Knight [00ff66]在线"}));
    EXPECT_EQ(Count(), "好友上限0/50");
    Entry(0)->SendMessage(Text("OnClick"));
    Press(m_Screen->bt_agree);
    ASSERT_TRUE(session.Until([&] { return Count() == "好友上限1/50"; })) << "no agreement answer";
    EXPECT_TRUE(Listed().empty()) << "the request left its tab";
    Press(m_Screen->bt_friendList);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Knight [00ff66]在线"}));

    Press(m_Screen->bt_add);
    m_Screen->input_name->set_value(Text("ish"));
    Press(m_Screen->bt_search);
    ASSERT_TRUE(session.Until([&] { return !Listed().empty(); })) << "no search answer";
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Bishop [00ff66]在线 +"}));
    // The box manager takes the tip off its queue at once; without a tip prefab it logs it.
    ovrintest::LogCapture shown;
    Press(Entry(0)->GetComponent<UIFriendMsg>()->bt_add);
    ASSERT_TRUE(session.Until([&] { return shown.HasMessageContaining("成功申请"); })) << "no request answer";

    EXPECT_EQ(session.RequestNames(), (std::vector<std::string>{"ID_Login", "ID_PlayerData", "ID_AddFriend", "ID_SearchFriend", "ID_ReqFriend"}));
    const std::string world = session.Server().Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("Reqfriends": [{"Fid": 10001, "Fname": "Rook")"), std::string::npos) << world;
    gameui::UIBoxManager::instance = nullptr;
}

// The answer that redraws a tab lands in the frame the rows were drawn in: the new rows start at
// the grid's top, and a removed entry leaves no gap.
TEST_F(FriendScreenTest, ARedrawInOneFrameLaysTheNewRowsOutFromTheTop)
{
    m_Screen->grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
    m_Screen->grid->cellHeight = 40.0f;
    m_Screen->Init();
    EXPECT_EQ(m_Screen->grid->get_transform()->get_childCount(), 3);
    m_Screen->grid->Reposition();
    EXPECT_EQ(RowHeights(m_Screen->go_msg.Get()), (std::vector<float>{0.0f, -40.0f, -80.0f}));
    Held(&msg::Friends::get_Myfriends)->RemoveAt(0);
    m_Screen->Init();
    EXPECT_EQ(m_Screen->grid->get_transform()->get_childCount(), 2);
    m_Screen->grid->Reposition();
    EXPECT_EQ(RowHeights(m_Screen->go_msg.Get()), (std::vector<float>{0.0f, -40.0f}));
    Frame();
    EXPECT_EQ(Listed().size(), 2u);
}
}
}
