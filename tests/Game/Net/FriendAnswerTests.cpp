// The friend, task, rank, activity-dungeon and hero-road answers: the moves between the three
// friend lists with and without their optional fields, the tasks replaced where they stand or
// appended or ended, the rank lists handed to their screens, the activity dungeon's battle and its
// refusals, the hero-road record, the ids without a handler, and each list answer before its list.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Friend/UIFriend.tav.h"
#include "Game/UI/Hero/UIHerosArms.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Rank/UIHallofFame.tav.h"
#include "Game/UI/Task/UITask.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <functional>

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;
using Tab = gameui::UIFriend::UIType;

namespace
{
// Sends just the id and a name derived from it, so PeerFriend(9) is named "p9". The tests tell
// friends apart by fid alone, which is what Lists() prints.
Msg::Friend PeerFriend(uint32_t fid)
{
    Msg::Friend one;
    one.set_fid(fid);
    one.set_fname("p" + std::to_string(fid));
    return one;
}

// Calls each of the four setters, zeros included. In these tests state 0 is a running task and
// state 1 a finished one. num serves as a marker: held tasks are built with 0, so a 5 in the
// result shows that the entry came from the answer.
Msg::Task PeerTask(uint32_t id, uint32_t pretask, uint32_t state, uint32_t num = 0)
{
    Msg::Task task;
    task.set_taskid(id);
    task.set_pretask(pretask);
    task.set_state(state);
    task.set_num(num);
    return task;
}

// Fixture for the friend answers. A case runs in a fixed order: Hold() fills the three lists,
// Showing() picks the open screens and the tab and empties the records, Answer() delivers the
// message under test, and then Lists(), Logged() and Calls() read the outcome.
class FriendAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        screen = Make<gameui::UIFriend>().Get();
        Make<gameui::UIMainMessage>();
        Make<gameui::UIBoxManager>();
    }

    // The held lists: friends, requests, blocked; each "fid fid ...".
    static std::vector<std::string> Lists()
    {
        // The record is dereferenced without a null check, so an answer must have created it
        // first. The test that sets UIGlobal::freinds to null relies on this: its Lists() call
        // works because the answer in between made a new record.
        Ref<msg::Friends> held = UIGlobal::freinds;
        auto text = [](ListOf<msg::Friend> list) {
            std::string ids;
            // A list that was never created reads as "", the same as one with no entries. The null
            // test has to come before Count().
            for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
                ids += (ids.empty() ? "" : " ") + std::to_string(list->Get(i)->get_Fid());
            return ids;
        };
        return {text(held->get_Myfriends()), text(held->get_Reqfriends()), text(held->get_Banfriends())};
    }
    // Sets the lists by sending answer 102 through the dispatcher, not by writing to UIGlobal. An
    // empty vector adds no entry to its field. The lists are replaced whole, which lets each case
    // in a loop start from the same state whatever the previous one did.
    void Hold(std::vector<uint32_t> friends, std::vector<uint32_t> requests, std::vector<uint32_t> blocked)
    {
        Msg::Friends lists;
        for (uint32_t fid : friends)
            *lists.add_myfriends() = PeerFriend(fid);
        for (uint32_t fid : requests)
            *lists.add_reqfriends() = PeerFriend(fid);
        for (uint32_t fid : blocked)
            *lists.add_banfriends() = PeerFriend(fid);
        Answer(102, lists);
    }
    // Call it after Hold() and before the answer under test. It replaces the set of open screens
    // and sets the tab, which together decide what gets rebuilt.
    void Showing(std::vector<UI> open, Tab tab)
    {
        Ref<corlib::List<UI>> list = UIGlobal::openUI;
        list->Clear();
        for (UI each : open)
            Open(each);
        screen->curType = tab;
        // Reading Calls() also empties the record, so the result is dropped here on purpose.
        // Without this and the log clear below, whatever Hold() and Open() caused would turn up in
        // the case's expected calls and lines.
        Calls();
        nettest::LogLines::Clear();
    }
    // The log lines after the dispatcher's own, in order.
    static std::vector<std::string> Logged()
    {
        std::vector<std::string> lines;
        // The dispatcher writes a "Recv Msg from server" line for the answer itself. Leaving it
        // out means the expected lines hold just what the handler logged.
        for (const std::string& line : nettest::LogLines::Lines())
            if (line.find("Recv Msg from server") == std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // Kept in a Root for the fixture's life, because Showing() writes curType on this very
    // instance before each answer.
    tavrec::gc::Root<gameui::UIFriend> screen;
};
}

// Answer 104 handles two optional fields independently. A result from 0 to 6 picks a tip, and an
// rfriend record is appended to the requests. After that the friend screen is rebuilt if the
// requests tab is showing, and the main screen's sign is set in every case, even when the message
// carries neither field.
TEST_F(FriendAnswers, ARequestShowsItsResultTipAndAnIncomingOneJoinsTheRequests)
{
    struct Case
    {
        const char* name;
        // A function rather than a finished message, so that a case sets just the fields it is
        // about and leaves the others absent.
        std::function<void(Msg::ReqFriend&)> fill;
        Tab tab;
        std::string requests;
        std::vector<std::string> calls;
    };
    // The inner lambda must capture value by copy: it is stored in the case table and runs long
    // after this call's parameter is gone.
    const auto result = [](uint32_t value) { return [value](Msg::ReqFriend& r) { r.set_result(value); }; };
    const Case cases[] = {
        {"0", result(0), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(成功申请)", "UIMainMessage.SetFriendSign"}},
        {"1", result(1), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(已经申请)", "UIMainMessage.SetFriendSign"}},
        {"2", result(2), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(已经是好友)", "UIMainMessage.SetFriendSign"}},
        {"3", result(3), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(对方屏蔽)", "UIMainMessage.SetFriendSign"}},
        {"4", result(4), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(异常)", "UIMainMessage.SetFriendSign"}},
        {"5", result(5), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(申请列表满了)", "UIMainMessage.SetFriendSign"}},
        {"6", result(6), Tab::FRIEND, "1", {"UIBoxManager.CommonTips(好友已满了)", "UIMainMessage.SetFriendSign"}},
        {"no result on the requests tab", [](Msg::ReqFriend&) {}, Tab::REQ, "1",
         {"UIFriend.Init", "UIMainMessage.SetFriendSign"}},
        {"result and an incoming request",
         [](Msg::ReqFriend& r) {
             // Both fields in one message: the tip for result 0 comes first, then friend 9 joins
             // behind the held request, so "1" becomes "1 9", and the requests tab is rebuilt. The
             // next case sends 9 with the blocked tab showing, where the list grows but no
             // UIFriend.Init follows.
             r.set_result(0);
             *r.mutable_rfriend() = PeerFriend(9);
         },
         Tab::REQ, "1 9",
         {"UIBoxManager.CommonTips(成功申请)", "UIFriend.Init",
          "UIMainMessage.SetFriendSign"}},
        {"an incoming request on another tab", [](Msg::ReqFriend& r) { *r.mutable_rfriend() = PeerFriend(9); },
         Tab::BAN, "1 9", {"UIMainMessage.SetFriendSign"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hold({}, {1}, {});
        Showing({UI::MAIN, UI::FRIEND}, c.tab);
        Msg::ReqFriend request;
        c.fill(request);
        Answer(104, request);
        EXPECT_EQ(Lists()[1], c.requests);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Answer 105 with flag 1 moves the request named by fid to the end of the friends and also appends
// an rfriend record if one came. Flag 2 takes the request out without adding a friend. An fid that
// is not among the requests changes nothing under either flag.
TEST_F(FriendAnswers, AnAcceptanceMovesTheRequestAndARefusalRemovesIt)
{
    struct Case
    {
        const char* name;
        std::function<void(Msg::AddFriend&)> fill;
        std::vector<std::string> lists;
    };
    // Held before each: friends 1, requests 2 3.
    const Case cases[] = {
        {"accepted by id", [](Msg::AddFriend& a) { a.set_flag(1); a.set_fid(3); }, {"1 3", "2", ""}},
        {"accepted by id and a record",
         [](Msg::AddFriend& a) {
             // With both fields present both take effect, the id first. Request 2 moves over,
             // giving friends "1 2" and requests "3", then record 7 is appended, giving "1 2 7".
             a.set_flag(1);
             a.set_fid(2);
             *a.mutable_rfriend() = PeerFriend(7);
         },
         {"1 2 7", "3", ""}},
        {"accepted, a record only", [](Msg::AddFriend& a) { a.set_flag(1); *a.mutable_rfriend() = PeerFriend(7); },
         {"1 7", "2 3", ""}},
        {"accepted, an id asked by nobody", [](Msg::AddFriend& a) { a.set_flag(1); a.set_fid(8); }, {"1", "2 3", ""}},
        {"accepted, neither field", [](Msg::AddFriend& a) { a.set_flag(1); }, {"1", "2 3", ""}},
        {"refused", [](Msg::AddFriend& a) { a.set_flag(2); a.set_fid(2); }, {"1", "3", ""}},
        {"refused, an id in no list", [](Msg::AddFriend& a) { a.set_flag(2); a.set_fid(9); }, {"1", "2 3", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hold({1}, {2, 3}, {});
        // The tab is ADD throughout, yet UIFriend.Init is expected each time, including the cases
        // where no list changed. This differs from answers 104 and 108, where the tab decides.
        Showing({UI::MAIN, UI::FRIEND}, Tab::ADD);
        Msg::AddFriend answer;
        c.fill(answer);
        Answer(105, answer);
        EXPECT_EQ(Lists(), c.lists);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"UIFriend.Init", "UIMainMessage.SetFriendSign"})) << "whatever the tab";
    }
}

// Answer 106 with flag 1 searches the friends for the fid, logging one "held:asked" line per
// comparison and "Ban" on a match. For fid 6 against 4 5 6 that gives "4:6", "5:6", "6:6", "Ban",
// and 6 moves behind 8 in the blocked list. An rfriend record goes straight to the blocked list
// and logs "rfriend". Flag 0 removes the fid from the blocked list without adding it back to the
// friends.
TEST_F(FriendAnswers, ABlockMovesTheFriendLoggingEachLookAndAnUnblockRemovesIt)
{
    struct Case
    {
        const char* name;
        std::function<void(Msg::BanFriend&)> fill;
        Tab tab;
        std::vector<std::string> lists;
        // Compared line by line and in order, so adding, dropping or rewording a log line in the
        // handler fails the case even if the lists come out right.
        std::vector<std::string> logged;
        std::vector<std::string> calls;
    };
    // Here the sign is set before the friend screen is rebuilt, the reverse of answers 104 and
    // 105. Calls are compared in order, so the two cannot be swapped.
    const std::vector<std::string> signAndRebuild = {"UIMainMessage.SetFriendSign", "UIFriend.Init"};
    // Held before each: friends 4 5 6, blocked 8.
    const Case cases[] = {
        {"the third friend", [](Msg::BanFriend& b) { b.set_flag(1); b.set_fid(6); }, Tab::FRIEND, {"4 5", "", "8 6"},
         {"BanFriend", "4:6", "5:6", "6:6", "Ban"}, signAndRebuild},
        {"a record", [](Msg::BanFriend& b) { b.set_flag(1); *b.mutable_rfriend() = PeerFriend(9); }, Tab::BAN,
         {"4 5 6", "", "8 9"}, {"BanFriend", "rfriend"}, signAndRebuild},
        {"an id of no friend", [](Msg::BanFriend& b) { b.set_flag(1); b.set_fid(2); }, Tab::REQ, {"4 5 6", "", "8"},
         {"BanFriend", "4:2", "5:2", "6:2"}, {"UIMainMessage.SetFriendSign"}},
        {"unblocked", [](Msg::BanFriend& b) { b.set_flag(0); b.set_fid(8); }, Tab::BAN, {"4 5 6", "", ""},
         {"BanFriend"}, signAndRebuild},
        {"neither field", [](Msg::BanFriend& b) { b.set_flag(1); }, Tab::ADD, {"4 5 6", "", "8"}, {"BanFriend"},
         {"UIMainMessage.SetFriendSign"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No requests are held, so the middle list stays "" throughout. A blocked or unblocked
        // friend turning up there would be caught.
        Hold({4, 5, 6}, {}, {8});
        Showing({UI::MAIN, UI::FRIEND}, c.tab);
        Msg::BanFriend answer;
        c.fill(answer);
        Answer(106, answer);
        EXPECT_EQ(Lists(), c.lists);
        EXPECT_EQ(Logged(), c.logged);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Answer 108 rebuilds the screen according to the tab, not according to whether anything was
// removed: id 9 is no friend and the list stays "4 5 6", yet UIFriend.Init is still expected on
// the friends tab. On the blocked tab friend 5 goes without a rebuild.
TEST_F(FriendAnswers, ARemovedFriendRebuildsTheScreenOnlyOnTheFriendsTab)
{
    struct Case
    {
        Tab tab;
        uint32_t id;
        std::string friends;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {Tab::FRIEND, 5, "4 6", {"UIFriend.Init"}},
        {Tab::BAN, 5, "4 6", {}},
        {Tab::FRIEND, 9, "4 5 6", {"UIFriend.Init"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Hold({4, 5, 6}, {}, {});
        Showing({UI::FRIEND}, c.tab);
        Msg::DelFriend answer;
        answer.set_id(c.id);
        Answer(108, answer);
        EXPECT_EQ(Lists()[0], c.friends);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Three answers that are only passed on, plus one with no visible effect. Each Calls() empties the
// record, so every expectation covers just the answer sent right before it.
TEST_F(FriendAnswers, SearchResultsAndProfilesGoToTheirScreens)
{
    Msg::SearchFriend search;
    *search.add_sfriend() = PeerFriend(3);
    *search.add_sfriend() = PeerFriend(4);
    Answer(103, search);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIFriend.ShowSearchFriend(3 4)"}));
    Answer(103, Msg::SearchFriend());
    EXPECT_TRUE(Calls().empty()) << "no results field, nothing shown";
    Msg::LookUpInfo info;
    info.set_id(77);
    Answer(107, info);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIPopupManager.PlayerInfo(77)"}));
    // Answer 101 carries a single friend and reaches none of the recorded screens.
    Answer(101, PeerFriend(5));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FriendAnswers, FriendAnswersBeforeTheFriendListsStartThemEmpty)
{
    // Stands for an answer that arrives before 102 has delivered any lists. The handler has to
    // create the record itself.
    UIGlobal::freinds = nullptr;
    Msg::AddFriend added;
    added.set_flag(1);
    added.set_fid(3);
    *added.mutable_rfriend() = PeerFriend(4);
    // Id 3 matches no request, since there are none, so only the record joins and the friends read
    // "4". Moving an unknown id would have given "3 4".
    Answer(105, added);
    EXPECT_EQ(Lists(), (std::vector<std::string>{"4", "", ""}));
    // Cleared again because the answer above has just made a record. The removal must meet the
    // same missing state and leave three empty lists behind.
    UIGlobal::freinds = nullptr;
    Msg::DelFriend removed;
    removed.set_id(1);
    Answer(108, removed);
    EXPECT_EQ(Lists(), (std::vector<std::string>{"", "", ""}));
}

namespace
{
// Fixture for the task answers. It swaps in a two-row task table and a level 10 player, so that a
// new task can be one the player has reached (31, level 5), one still out of reach (30, level 20)
// or one with no row at all (99).
class TaskAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        Make<gameui::UITask>();
        Make<gameui::UIMainMessage>();
        Make<gameui::UIDungeonSection>();
        // The table is a static shared by the whole process, so the original is kept here and put
        // back in TearDown(). Until then the Root is what holds on to it.
        m_Table = gamedata::ConfigsData::cfg_task;
        using Row = gamedata::ConfigsData::TxtTask;
        auto table = New<corlib::Dictionary<uint32_t, Ref<Row>>>();
        for (auto [id, lv] : {std::pair{30u, 20u}, std::pair{31u, 5u}})
        {
            auto row = New<Row>();
            row->id = id;
            row->lv = lv;
            table->Add(id, row);
        }
        gamedata::ConfigsData::cfg_task = table;
        Msg::PlayerData player;
        player.set_lv(10);
        // Answer 8 supplies the player's level, which is compared with the row's lv when a new
        // task arrives.
        Answer(8, player);
    }
    void TearDown() override
    {
        // Put back before the base class tears down, so that later tests in the process see the
        // table they started with.
        gamedata::ConfigsData::cfg_task = m_Table.Get();
        Answers::TearDown();
    }
    // "id/num" of each held task.
    static std::vector<std::string> Tasks()
    {
        std::vector<std::string> tasks;
        // Like Lists(), this needs an existing record. A null task list inside it reads as no
        // tasks.
        Ref<msg::TaskData> held = UIGlobal::taskData;
        ListOf<msg::Task> list = held->get_Tasks();
        for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
            tasks.push_back(std::to_string(list->Get(i)->get_TaskId()) + "/" + std::to_string(list->Get(i)->get_Num()));
        return tasks;
    }

    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtTask>>> m_Table;
};
}

// Answer 109 walks the held tasks in order and stops at the first entry whose id equals the new
// task's id or its pretask. That entry is overwritten in place. With no match the task is
// appended, and a task with state 1 is removed instead.
TEST_F(TaskAnswers, ATaskIsReplacedWhereItOrItsPredecessorStandsElseAppendedOrEnded)
{
    struct Case
    {
        const char* name;
        Msg::Task task;
        std::vector<std::string> tasks;
        std::vector<std::string> calls;
    };
    // Both signs are refreshed in every case, after any UITask calls, even for a finished task
    // that was not listed.
    const std::vector<std::string> signs = {"UIDungeonSection.SetTaskSign", "UIMainMessage.SetTaskSign"};
    // Takes its argument by value and appends the signs to that copy, so a case names only the
    // UITask calls that come first.
    auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), signs.begin(), signs.end());
        return first;
    };
    // Held before each: 10, 11, 12.
    const Case cases[] = {
        {"its own id", PeerTask(11, 0, 0, 5), {"10/0", "11/5", "12/0"},
         with({"UITask.UpdateTask(11)", "UITask.ChangeTask(11)"})},
        {"following a listed task", PeerTask(20, 12, 0, 5), {"10/0", "11/0", "20/5"},
         with({"UITask.UpdateTask(20)", "UITask.ChangeTask(20)"})},
        {"an id match earlier wins over a predecessor later", PeerTask(10, 12, 0, 5), {"10/5", "11/0", "12/0"},
         with({"UITask.UpdateTask(10)", "UITask.ChangeTask(10)"})},
        {"a predecessor earlier wins over an id later", PeerTask(12, 10, 0, 5), {"12/5", "11/0", "12/0"},
         with({"UITask.UpdateTask(12)", "UITask.ChangeTask(12)"})},
        {"new, the player's level reached", PeerTask(31, 0, 0), {"10/0", "11/0", "12/0", "31/0"},
         with({"UITask.SetButtonCur"})},
        {"new, below the task's level", PeerTask(30, 0, 0), {"10/0", "11/0", "12/0", "30/0"}, signs},
        {"new, not in the table", PeerTask(99, 0, 0), {"10/0", "11/0", "12/0", "99/0"}, signs},
        {"finished", PeerTask(11, 0, 1), {"10/0", "12/0"}, with({"UITask.FinishTask(11)"})},
        {"finished, not listed", PeerTask(40, 0, 1), {"10/0", "11/0", "12/0"}, with({"UITask.FinishTask(40)"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Msg::TaskData held;
        for (uint32_t id : {10u, 11u, 12u})
            *held.add_tasks() = PeerTask(id, 0, 0);
        // Replaces the whole list, so each case begins with 10, 11 and 12 at num 0. It must
        // precede the Calls() below, which drops what this answer and the Open() calls recorded.
        Answer(110, held);
        Ref<corlib::List<UI>> open = UIGlobal::openUI;
        open->Clear();
        Open(UI::TASK);
        Open(UI::DUNGEONSECTION);
        Open(UI::MAIN);
        Calls();
        Answer(109, c.task);
        EXPECT_EQ(Tasks(), c.tasks);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Answer 110 stores its list whole and refreshes the open screens. The second half checks that
// answer 109 copes when no record exists yet.
TEST_F(TaskAnswers, TheTaskListIsReplacedWholeAndATaskBeforeItStartsItEmpty)
{
    Open(UI::MAIN);
    Open(UI::TASK);
    Calls();
    Msg::TaskData held;
    *held.add_tasks() = PeerTask(1, 0, 0);
    Answer(110, held);
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"1/0"}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIMainMessage.SetTaskSign", "UITask.SetButtonCur"}));
    UIGlobal::taskData = nullptr;
    // A finished task with nothing held: the record is created but stays empty. Tasks() would
    // dereference null if it had not been.
    Answer(109, PeerTask(11, 0, 1));
    EXPECT_TRUE(Tasks().empty());
    // The same answer with state 0 is appended to the record made just above.
    Answer(109, PeerTask(31, 0, 0));
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"31/0"}));
}

// Answer 113 picks the receiver by rank type. Types 1 and 3 leave their rows in the hall, even
// with no screen open. Type 4 goes to the hero road screen, provided it is open, and type 7 is
// stored in neither. The hall is rebuilt whenever it is open, whatever the type.
TEST_F(Answers, RankListsGoToTheHallOfFameOrTheHeroRoad)
{
    auto hall = Make<gameui::UIHallofFame>();
    Make<gameui::UIHerosArms>();
    struct Case
    {
        uint32_t type;
        std::vector<UI> open;
        // -1 means the hall still has no list at all, as opposed to an empty one, which would
        // count 0.
        int32_t hallRows;
        std::vector<std::string> calls;
    };
    // The hall holds no list before each.
    const Case cases[] = {
        {1, {UI::HOF}, 2, {"UIHallofFame.Init"}},
        {3, {}, 2, {}},
        {4, {UI::HEROARMS, UI::HOF}, -1, {"UIHerosArms.ShowRank(2)", "UIHallofFame.Init"}},
        {4, {UI::HOF}, -1, {"UIHallofFame.Init"}},
        {4, {}, -1, {}},
        {7, {UI::HOF, UI::HEROARMS}, -1, {"UIHallofFame.Init"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Types 4 and 7 do not touch this field, so without the reset they would still show the
        // two rows of an earlier case.
        hall->curRankDatas = nullptr;
        Ref<corlib::List<UI>> open = UIGlobal::openUI;
        open->Clear();
        for (UI screen : c.open)
            Open(screen);
        Msg::RankDatas ranks;
        ranks.set_type(c.type);
        ranks.add_rank()->set_playerid(1);
        ranks.add_rank()->set_playerid(2);
        Answer(113, ranks);
        ListOf<msg::RankData> rows = hall->curRankDatas;
        EXPECT_EQ(rows.Get() != nullptr ? rows->Count() : -1, c.hallRows);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Answer 114 starts the battle on result 0 alone. Results 2 and 3 show a tip, result 1 only writes
// a log line, and result 4 does nothing that is recorded.
TEST_F(Answers, AnActivityDungeonStartsItsBattleOnlyOnResultZero)
{
    Make<gameui::UIBoxManager>();
    Make<gameui::UIQuickEnter>();
    struct Case
    {
        uint32_t result;
        std::vector<std::string> calls;
        bool started;
    };
    const Case cases[] = {
        {0, {"UIGlobal.OnLoade(MainGame)"}, true},
        {1, {}, false},
        {2, {"UIBoxManager.CommonTips(等级不够)"}, false},
        {3, {"UIBoxManager.CommonTips(数据异常)"}, false},
        {4, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // Case 0 sets curSection and warType. Without the reset the refusals after it would look
        // as if they had started a battle.
        UIGlobal::Reset();
        nettest::LogLines::Clear();
        Msg::StartActivityFB start;
        start.set_id(4012);
        start.set_result(c.result);
        // Lives on UIBackMainScene rather than UIGlobal, so it is set back by hand. A start is
        // expected to change it to 5 and a refusal to leave it at 0.
        gameui::UIBackMainScene::backUI = 0;
        Answer(114, start);
        EXPECT_EQ(Calls(), c.calls);
        Ref<msg::Section> section = UIGlobal::curSection;
        EXPECT_EQ(section.Get() != nullptr, c.started);
        EXPECT_EQ(gameui::UIBackMainScene::backUI, c.started ? 5 : 0);
        if (c.started)
        {
            EXPECT_EQ(section->get_SectionId(), 4012u);
            EXPECT_EQ(UIGlobal::warType, int(gamebattle::WarType::ChapterMode));
        }
        else
            EXPECT_NE(UIGlobal::warType, int(gamebattle::WarType::ChapterMode));
        // Checked in both directions: the line must appear for result 1 and must be absent for
        // every other result.
        EXPECT_EQ(nettest::LogLines::Contains("挑战次数不足"), c.result == 1);
    }
}

TEST_F(Answers, TheHeroRoadRecordIsStoredWithItsScreens)
{
    Make<gameui::UIHerosArms>();
    Make<gameui::UIMainMessage>();
    Open(UI::HEROARMS);
    Open(UI::MAIN);
    Msg::HeroLoad road;
    road.set_maxfloor(12);
    road.set_curfloor(3);
    Answer(119, road);
    Ref<msg::HeroLoad> held = UIGlobal::herosRoad;
    // An ASSERT, because the lines below dereference the record.
    ASSERT_NE(held.Get(), nullptr);
    EXPECT_EQ(held->get_MaxFloor(), 12u);
    EXPECT_EQ(held->get_CurFloor(), 3u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIHerosArms.Init", "UIMainMessage.SetHerosRoadSign"}));
}

// For these ids FindAnswer() returns null and the dispatch ends without touching a screen or the
// lists. The friend and main screens are open so that a refresh would be recorded.
TEST_F(Answers, TheIdsWithoutAFriendHandlerEndTheDispatch)
{
    Make<gameui::UIFriend>();
    Make<gameui::UIMainMessage>();
    Open(UI::FRIEND);
    Open(UI::MAIN);
    Msg::Friends lists;
    *lists.add_myfriends() = PeerFriend(1);
    for (int id : {111, 112, 115, 118})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(gamenet::answers::FindAnswer(id), nullptr);
        // The payload is a valid friend list with one entry, so an id wrongly routed to the
        // handler of 102 would show up as a count of 1.
        Answer(id, lists);
        EXPECT_TRUE(Calls().empty());
        Ref<msg::Friends> held = UIGlobal::freinds;
        // A list never created and an empty one both count as 0 here.
        EXPECT_EQ(held->get_Myfriends().Get() == nullptr ? 0 : held->get_Myfriends()->Count(), 0);
    }
}
