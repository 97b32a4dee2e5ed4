// The open-rune, activity, liveness and event-prize answers: runes opened once, the wanted lists
// replaced by difficulty and the wanted battle, the liveness record merged field by field, the
// online prize, the dice board's moves, the opening-period record with its pages, the cornucopia's
// tip, the ids of the range without a handler, and each answer before the record it needs.

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/ChessBoard.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/LivenessData.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UIWanted.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UICheckerboard.tav.h"
#include "Game/UI/Event/UILiveness.tav.h"
#include "Game/UI/Event/UIOnlineRewards.tav.h"
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"
#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"
#include "Game/UI/Event/UIOpenSerDayPay.tav.h"
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"
#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"
#include "Game/UI/Event/UIOpenserCheckIn.tav.h"
#include "Game/UI/Main/UIActivityInfo.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "tests/Game/Login/FrameDriver.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <functional>

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
// The wanted screen's mission panel without an engine: one object whose shown state the fakes keep.
Ref<ovrinengine::GameObject> WantedPanel()
{
    BindTestObjectsShown();
    return New<ovrinengine::GameObject>(String::New("main"));
}

// Writes the list of open screens directly instead of calling Open, so nothing else changes with
// it, and the front screen in currentUI stays as it was. An empty list closes everything.
void Only(std::initializer_list<UI> screens)
{
    Ref<corlib::List<UI>> open = UIGlobal::openUI;
    open->Clear();
    for (UI screen : screens)
        open->Add(screen);
}

// Needs a held rune record, but its list may still be null, which reads as no open runes.
std::vector<uint32_t> OpenRunes()
{
    std::vector<uint32_t> ids;
    Ref<msg::Runes> runes = UIGlobal::runesData;
    Ref<corlib::List<uint32_t>> open = runes->get_Openrune();
    for (int32_t i = 0; open.Get() != nullptr && i < open->Count(); ++i)
        ids.push_back(open->Get(i));
    return ids;
}
}

TEST_F(Answers, ARuneOpensOnceAndOnlyTheFirstTimeBecomesTheNewRune)
{
    struct Case
    {
        bool runesHeld;
        std::vector<uint32_t> runes;
    };
    // The first case starts with rune 2, given by answer 69, and ends with 2 and 7. The second has
    // no record at all, so answer 181 has to make one before it can add 7. Both send the same rune
    // twice, and the list must hold it once.
    for (const Case& c : {Case{true, {2, 7}}, Case{false, {7}}})
    {
        SCOPED_TRACE(c.runesHeld);
        UIGlobal::Reset();
        if (c.runesHeld)
        {
            Msg::Runes runes;
            runes.add_openrune(2);
            Answer(69, runes);
        }
        else
            UIGlobal::runesData = nullptr;
        Msg::OpenRune opened;
        opened.set_id(7);
        Answer(181, opened);
        EXPECT_EQ(UIGlobal::newRune, 7u);
        // Set back to 0 so that the second answer can be told from the first: if it marked the
        // rune as new again, this would read 7.
        UIGlobal::newRune = 0;
        Answer(181, opened);
        EXPECT_EQ(OpenRunes(), c.runes);
        EXPECT_EQ(UIGlobal::newRune, 0u) << "set only the first time";
    }
}

namespace
{
Msg::ActivityMon PeerWanted(uint32_t type, uint32_t num)
{
    Msg::ActivityMon wanted;
    wanted.set_type(type);
    wanted.set_num(num);
    return wanted;
}

// "type/num" of each held wanted list.
std::vector<std::string> WantedLists()
{
    std::vector<std::string> lists;
    Ref<msg::ActivityMonData> held = UIGlobal::wantedData;
    // The list is null in a record that was made but never filled, and that reads the same as an
    // empty one.
    ListOf<msg::ActivityMon> data = held->get_Data();
    for (int32_t i = 0; data.Get() != nullptr && i < data->Count(); ++i)
        lists.push_back(std::to_string(data->Get(i)->get_Type()) + "/" + std::to_string(data->Get(i)->get_Num()));
    return lists;
}
}

// Answer 194 replaces the list of the same type and never appends one. The screen is then entered
// again, except when its main panel is hidden and the last request was 80, where only Init runs.
// Either condition alone is not enough: the first row has request 80 with the panel shown, the
// fourth has the panel hidden after 81.
TEST_F(Answers, AWantedListIsReplacedByDifficultyAndTheScreenEnteredAgainUnlessAfterBuyingAttempts)
{
    auto screen = Make<gameui::UIWanted>();
    screen->ui_main = WantedPanel();
    struct Case
    {
        const char* name;
        uint32_t type;
        bool mainPanel;
        int32_t lastRequest;
        bool open;
        std::vector<std::string> lists;
        std::vector<std::string> calls;
        bool logged;
    };
    const std::vector<std::string> entered = {"UIWanted.OnEnterType", "UIWanted.Init"};
    const Case cases[] = {
        {"listed", 2, true, 80, true, {"1/0", "2/9"}, entered, true},
        {"not listed", 5, true, 0, true, {"1/0", "2/0"}, entered, true},
        {"main panel hidden after buying attempts", 1, false, 80, true, {"1/9", "2/0"}, {"UIWanted.Init"}, false},
        {"main panel hidden after another request", 1, false, 81, true, {"1/9", "2/0"}, entered, true},
        {"screen closed", 1, true, 0, false, {"1/9", "2/0"}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Msg::ActivityMonData all;
        *all.add_data() = PeerWanted(1, 0);
        *all.add_data() = PeerWanted(2, 0);
        // Both lists are laid down again with a count of 0 before each row, so a 9 found
        // afterwards can only come from the row's own answer.
        Answer(204, all);
        // Both arms name the type, since a bare braced list cannot be an operand of the
        // conditional operator.
        Only(c.open ? std::initializer_list<UI>{UI::WANTED} : std::initializer_list<UI>{});
        TestObjectShown() = c.mainPanel;
        gamenet::NetworkMgr::msgId = c.lastRequest;
        // The whole record is compared below, so anything answer 204 has recorded is dropped
        // first. The log is cleared for a like reason: a line from an earlier row would satisfy
        // Contains.
        Calls();
        nettest::LogLines::Clear();
        Answer(194, PeerWanted(c.type, 9));
        EXPECT_EQ(WantedLists(), c.lists);
        EXPECT_EQ(Calls(), c.calls);
        // The line is logged just when OnEnterType runs, so it tells the two ways through the
        // handler apart.
        EXPECT_EQ(nettest::LogLines::Contains("购买通缉次数"), c.logged);
    }
    // With no record held, the handler must make one, since WantedLists reads through it. The type
    // sent is not in the new record, so it stays empty.
    UIGlobal::wantedData = nullptr;
    Answer(194, PeerWanted(1, 3));
    EXPECT_TRUE(WantedLists().empty()) << "made empty, nothing appended";
}

TEST_F(Answers, AWantedBattleStartsWithTheMonstersStrengthAtTheChosenDifficulty)
{
    Make<gameui::UIQuickEnter>();
    using Row = gamedata::ConfigsData::TxtWanted;
    // The table found at the start is held here while the static points to the test's own. It sits
    // in a Root because the static no longer keeps it reachable for the collector.
    tavrec::gc::Root<corlib::List<Ref<corlib::Dictionary<uint32_t, Ref<Row>>>>> kept;
    kept = gamedata::ConfigsData::cfg_wanted.Get();
    auto table = New<corlib::List<Ref<corlib::Dictionary<uint32_t, Ref<Row>>>>>();
    // The list holds one table for each difficulty, counted from 1. Monster 31 is in both with
    // different strengths, 100 in the first and 250 in the second, so the result shows which table
    // was read.
    for (uint32_t strength : {100u, 250u})
    {
        auto rows = New<corlib::Dictionary<uint32_t, Ref<Row>>>();
        auto row = New<Row>();
        row->id = 31;
        row->intensity = strength;
        rows->Add(31, row);
        table->Add(rows);
    }
    gamedata::ConfigsData::cfg_wanted = table;
    struct Case
    {
        uint32_t difficulty;
        uint32_t monster;
        bool started;
        uint32_t intensity;
    };
    // Difficulty 2 reads the second table and gives 250, and difficulty 1 gives 100. Monster 32
    // has no row, 3 lies past the last table and 0 lies before the first, so these three must be
    // skipped and not read out of range.
    const Case cases[] = {{2, 31, true, 250}, {1, 31, true, 100}, {1, 32, false, 0}, {3, 31, false, 0}, {0, 31, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.difficulty) + "/" + std::to_string(c.monster));
        // Reset comes before the difficulty is set. It clears the section and the strength a
        // started battle leaves behind, which the skipped rows would otherwise find.
        UIGlobal::Reset();
        nettest::LogLines::Clear();
        UIGlobal::wantedType = c.difficulty;
        Msg::StartActivityMon start;
        start.set_id(c.monster);
        start.set_fb(6001);
        Answer(196, start);
        Ref<msg::Section> section = UIGlobal::curSection;
        EXPECT_EQ(section.Get() != nullptr, c.started);
        EXPECT_EQ(UIGlobal::Wantedintensity, c.intensity);
        if (c.started)
        {
            // The answer's fb becomes the id of the section, while its id names the monster.
            EXPECT_EQ(section->get_SectionId(), 6001u);
            EXPECT_EQ(UIGlobal::WantedMonster, c.monster);
            EXPECT_EQ(UIGlobal::warType, int(gamebattle::WarType::Wanted));
            EXPECT_EQ(Calls(), (std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"}));
            EXPECT_EQ(gameui::UIBackMainScene::backUI, 11) << "the wanted screen is reopened after the battle";
        }
        else
        {
            EXPECT_TRUE(Calls().empty());
            EXPECT_TRUE(nettest::LogLines::Contains("ID_StartActivityMon before its data set: skipped"));
        }
    }
    // The table is shared by the whole process, so it has to be put back. The checks above are
    // EXPECT and not ASSERT, so a failed one does not leave the function before this line. The
    // return screen is a static of another class and is set back by hand as well.
    gamedata::ConfigsData::cfg_wanted = kept.Get();
    gameui::UIBackMainScene::backUI = 0;
}

namespace
{
Msg::LivenessData PeerTask(uint32_t id, uint32_t num)
{
    Msg::LivenessData task;
    task.set_id(id);
    task.set_num(num);
    return task;
}

// "Score Prize PlayerId | id/num ..." of the held record.
std::string HeldLiveness()
{
    // The record itself must not be null. A record without tasks ends at the bar, as in "0 0 0 |",
    // whether its list is null or empty.
    Ref<msg::Liveness> held = UIGlobal::LivenessData;
    std::string text = std::to_string(held->get_Score()) + " " + std::to_string(held->get_Prize()) + " " +
                       std::to_string(held->get_PlayerId()) + " |";
    ListOf<msg::LivenessData> tasks = held->get_Data();
    for (int32_t i = 0; tasks.Get() != nullptr && i < tasks->Count(); ++i)
        text += " " + std::to_string(tasks->Get(i)->get_Id()) + "/" + std::to_string(tasks->Get(i)->get_Num());
    return text;
}

// Creates the four screens the liveness and online prize answers can reach, without opening them.
// Each test picks the open ones with Only, so a missing call means that the screen was closed or
// the field absent, not that the screen did not exist.
class LivenessAnswers : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        Make<gameui::UILiveness>();
        Make<gameui::UIActivityInfo>();
        Make<gameui::UIMainMessage>();
        Make<gameui::UIOnlineRewards>();
    }
    // Lays down the starting record "10 1 5 | 1/0 2/0" through answer 202 itself. That answer
    // merges into what is held, so each field the tests change has to be set here, or a value from
    // the row before would stay. The calls this causes are dropped at the end.
    void Hold()
    {
        Msg::Liveness start;
        start.set_score(10);
        start.set_prize(1);
        start.set_playerid(5);
        *start.add_data() = PeerTask(1, 0);
        *start.add_data() = PeerTask(2, 0);
        Answer(202, start);
        Calls();
    }
};
}

TEST_F(LivenessAnswers, TheLivenessRecordTakesThePresentFieldsWithTheirScreens)
{
    // These two signs follow every answer 202 while their screens are open, even one that carries
    // no field at all.
    const std::vector<std::string> signs = {"UIActivityInfo.SetLivenessSign", "UIMainMessage.SetActivitySign"};
    struct Case
    {
        const char* name;
        std::function<void(Msg::Liveness&)> fill;
        std::string held;
        std::vector<std::string> calls;
    };
    // A field counts when it is present, not when it is nonzero: the third row sets both score and
    // prize to 0, and both are stored and refreshed. It sets the score first, yet the rewards come
    // before the slider, so the order is the handler's own. The tasks are replaced as a whole, so
    // 8/2 stands alone afterwards.
    const Case cases[] = {
        {"only the score", [](Msg::Liveness& l) { l.set_score(40); }, "40 1 5 | 1/0 2/0",
         {"UILiveness.UpdateSlider", signs[0], signs[1]}},
        {"only the prize", [](Msg::Liveness& l) { l.set_prize(3); }, "10 3 5 | 1/0 2/0",
         {"UILiveness.UpdateRewards", signs[0], signs[1]}},
        {"prize then score", [](Msg::Liveness& l) { l.set_score(0); l.set_prize(0); }, "0 0 5 | 1/0 2/0",
         {"UILiveness.UpdateRewards", "UILiveness.UpdateSlider", signs[0], signs[1]}},
        {"the tasks and the player", [](Msg::Liveness& l) { *l.add_data() = PeerTask(8, 2); l.set_playerid(6); },
         "10 1 6 | 8/2", signs},
        {"nothing", [](Msg::Liveness&) {}, "10 1 5 | 1/0 2/0", signs},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hold();
        Only({UI::MAIN, UI::LIVENESS});
        Msg::Liveness answer;
        c.fill(answer);
        Answer(202, answer);
        EXPECT_EQ(HeldLiveness(), c.held);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(LivenessAnswers, ALivenessTaskIsReplacedOnlyWhenListed)
{
    struct Case
    {
        uint32_t id;
        std::string held;
        std::vector<std::string> calls;
    };
    // Task 2 is in the record, so its count becomes 4 and the screens follow. Task 9 is not, so it
    // is neither added nor shown, and not even the signs are refreshed.
    const Case cases[] = {
        {2, "10 1 5 | 1/0 2/4",
         {"UIActivityInfo.SetLivenessSign", "UIMainMessage.SetActivitySign", "UILiveness.UpdateMsg(2)"}},
        {9, "10 1 5 | 1/0 2/0", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Hold();
        Only({UI::MAIN, UI::LIVENESS});
        Answer(201, PeerTask(c.id, 4));
        EXPECT_EQ(HeldLiveness(), c.held);
        EXPECT_EQ(Calls(), c.calls);
    }
    // The screens are still open from the last row. HeldLiveness reads through the record, so the
    // handler has to have made one.
    UIGlobal::LivenessData = nullptr;
    Answer(201, PeerTask(2, 4));
    EXPECT_EQ(HeldLiveness(), "0 0 0 |") << "before the record: made empty, nothing replaced";
}

TEST_F(LivenessAnswers, TheOnlinePrizeIsStoredWholeWithItsScreens)
{
    struct Case
    {
        // An initializer_list does not own its elements. Here their array lives as long as the
        // cases, because the list is set up by the braces of a local aggregate. A Case copied to
        // somewhere that outlives the table would be left with a dangling list.
        std::initializer_list<UI> open;
        std::vector<std::string> calls;
    };
    // With both screens open the rewards screen is updated before the two signs. With none open
    // the prize is still stored and no screen is called.
    const Case cases[] = {
        {{UI::ONLINEREWARDS, UI::MAIN},
         {"UIOnlineRewards.UpdateState", "UIMainMessage.SetActivitySign", "UIActivityInfo.SetOnlineSign"}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        Only(c.open);
        Calls();
        Msg::OnLinePrize prize;
        prize.set_id(3);
        prize.set_time(600);
        Answer(203, prize);
        Ref<msg::OnLinePrize> held = UIGlobal::onlineData;
        EXPECT_EQ(held->get_Id(), 3u);
        EXPECT_EQ(held->get_Time(), 600u);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(Answers, TheDiceBoardMovesByTheDifferenceOfItsPositions)
{
    Make<gameui::UICheckerboard>();
    struct Case
    {
        const char* name;
        bool held;
        std::function<void(Msg::ChessBoard&)> fill;
        uint32_t post;
        uint32_t moves;
    };
    // A held board stands at 3.
    const Case cases[] = {
        {"7 after 3", true, [](Msg::ChessBoard& b) { b.set_post(7); }, 7, 4},
        {"a first board at 5", false, [](Msg::ChessBoard& b) { b.set_post(5); }, 5, 5},
        {"no position", true, [](Msg::ChessBoard& b) { b.set_num(2); }, 3, 3},
        {"back to 1 after 3, unsigned", true, [](Msg::ChessBoard& b) { b.set_post(1); }, 1, 0xfffffffeu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts without a board, or the position the last row left would become the one
        // it counts from.
        UIGlobal::CheckerboardData = nullptr;
        if (c.held)
        {
            Msg::ChessBoard start;
            start.set_post(3);
            Answer(209, start);
        }
        Only({UI::CHECKERBOARD});
        Calls();
        Msg::ChessBoard answer;
        c.fill(answer);
        // The starting board goes through the same answer and leaves its own log lines and engine
        // calls, so both records are cleared just before the answer under test.
        nettest::LogLines::Clear();
        nettest::EngineCalls::Clear();
        Answer(209, answer);
        Ref<msg::ChessBoard> board = UIGlobal::CheckerboardData;
        // An ASSERT, because the next lines read through the board and a null one has to end the
        // test here.
        ASSERT_NE(board.Get(), nullptr);
        EXPECT_EQ(board->get_Post(), c.post);
        EXPECT_EQ(gameui::UICheckerboard::instance->get_RecCnt(), c.moves);
        EXPECT_TRUE(nettest::LogLines::Contains(std::to_string(c.moves)));
        // The answer is in: the throw's time-out goes, the die's landing is due in 2 s.
        EXPECT_EQ(nettest::EngineCalls::Calls(),
                  (std::vector<std::string>{"CancelInvoke OnThrowTimeout", "Invoke OnEnd 2"}));
    }
    Only({});
    Msg::ChessBoard closed;
    closed.set_post(9);
    closed.set_time(50);
    Answer(209, closed);
    Ref<msg::ChessBoard> board = UIGlobal::CheckerboardData;
    EXPECT_EQ(board->get_Post(), 9u);
    EXPECT_EQ(board->get_Time(), 50u);
    // The calls were last read before the final row's answer, so this covers that one too: with
    // the board open, the answer showed up in the engine's calls and not in this record.
    EXPECT_TRUE(Calls().empty()) << "the board closed, nothing shown";
}

TEST_F(Answers, TheBoardsItemsGoToItsScreen)
{
    Msg::ChessBoardItems items;
    items.add_items()->set_id(1);
    items.add_items()->set_id(2);
    // There is no screen yet to take the items, and they are not kept for later: once the screen
    // exists they have to be sent again, and it then holds 2 and not 4.
    Answer(217, items);
    EXPECT_TRUE(nettest::LogLines::Contains("ID_ChessBoardItems before its screen: skipped"));
    Make<gameui::UICheckerboard>();
    Answer(217, items);
    Ref<tavrec::vm::corlib::List<Ref<msg::ItemList>>> held = gameui::UICheckerboard::instance->recGetItem;
    ASSERT_EQ(held->Count(), 2);
    EXPECT_EQ(held->Get(1)->get_Id(), 2u);
}

namespace
{
// Creates the hub's pages, the main screen and the tip box for the opening-period tests, none of
// them open yet. The tests choose the open screens with Only. The sign-in and rank pages are not
// made here but attached to the hub by the tests that need them.
class OpeningActivities : public Answers
{
protected:
    void SetUp() override
    {
        Answers::SetUp();
        // The cornucopia's effect schedules its pile; headless, nothing runs it (the frame loop's
        // binding, which every suite shares, keeps it until the next suite's start drops it).
        tavrec::vm::InternalCalls::Add("OvrinEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                                       reinterpret_cast<const void*>(&framedriver::InvokeCall));
        hub = Make<gameui::UIOpenServiceActivity>().Get();
        Make<gameui::UIOpenSerAddPay>();
        Make<gameui::UIOpenSerCornucopia>();
        Make<gameui::UIOpenSerDayPay>();
        Make<gameui::UIOpenSerLoopPay>();
        Make<gameui::UIOpenSerLuckyRoller>();
        Make<gameui::UIOpenServiceLimitedLvUp>();
        Make<gameui::UIOpenSerCtsConsume>();
        Make<gameui::UIMainMessage>();
        Make<gameui::UIBoxManager>();
    }
    // Held in a Root so that the hub stays reachable from set-up through the test body, where the
    // tests set its page type and attach pages to it.
    tavrec::gc::Root<gameui::UIOpenServiceActivity> hub;
};

// "Addprize CollectGold CollectNum DatePrize DateRmb CycleNum Lv" of the held record.
std::string HeldActivities()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    std::string text;
    // The float DateRmb is cut to a whole number, so 18.0 reads as 18. The prize lists are not
    // part of the text, so the rows that add to them are judged by their calls alone.
    for (uint32_t value : {info->get_Addprize(), info->get_CollectGold(), info->get_CollectNum(), info->get_DatePrize(),
                           uint32_t(info->get_DateRmb()), info->get_CycleNum(), info->get_Lv()})
        text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
}
}

TEST_F(OpeningActivities, EachFieldPresentIsCopiedAndItsPageAndSignsRefreshedInTheRecordsOrder)
{
    const std::string sign = "UIMainMessage.SetOpenServicesSing";
    struct Case
    {
        const char* name;
        std::function<void(Msg::ActivityInfo&)> fill;
        bool loopPage;
        std::string held;
        std::vector<std::string> calls;
    };
    // The calls come in the handler's order and not in the order the fields were set: the
    // cornucopia's count is set first, but its gold is refreshed first. Each field refreshes on
    // its own, so the two daily fields give the same three calls twice. Lv is stored and refreshes
    // nothing, even with the loop page showing.
    const Case cases[] = {
        {"only Lv", [](Msg::ActivityInfo& a) { a.set_lv(30); }, true, "0 0 0 0 0 0 30", {}},
        {"added top-up", [](Msg::ActivityInfo& a) { a.set_addprize(2); }, false, "2 0 0 0 0 0 0",
         {"UIOpenSerAddPay.UpdateMsg", "UIOpenServiceActivity.UpdateAddSign", sign}},
        {"the cornucopia", [](Msg::ActivityInfo& a) { a.set_collectnum(4); a.set_collectgold(300); }, false,
         "0 300 4 0 0 0 0", {"UIOpenSerCornucopia.UpdateAddGold", "UIOpenSerCornucopia.UpdateNum"}},
        {"daily top-up, both fields", [](Msg::ActivityInfo& a) { a.set_dateprize(1); a.set_datermb(18.0f); }, false,
         "0 0 0 1 18 0 0",
         {"UIOpenSerDayPay.UpdateMsg", "UIOpenServiceActivity.UpdateDaySign", sign, "UIOpenSerDayPay.UpdateMsg",
          "UIOpenServiceActivity.UpdateDaySign", sign}},
        {"looped top-up, its page showing", [](Msg::ActivityInfo& a) { a.add_loopprize(); }, true, "0 0 0 0 0 0 0",
         {"UIOpenSerLoopPay.UpdateMsg", "UIOpenServiceActivity.UpdateLoopSign", sign}},
        {"looped top-up, its page hidden", [](Msg::ActivityInfo& a) { a.add_loopprize(); }, false, "0 0 0 0 0 0 0",
         {"UIOpenServiceActivity.UpdateLoopSign", sign}},
        {"roller, level race, spending",
         [](Msg::ActivityInfo& a) {
             a.add_serialprize();
             a.add_lvprize();
             a.set_cyclenum(3);
         },
         false, "0 0 0 0 0 3 0",
         {"UIOpenSerLuckyRoller.UpdateItem", "UIOpenServiceActivity.UpdateRollerSign", sign,
          "UIOpenServiceLimitedLvUp.UpdateMsg", "UIOpenServiceActivity.UpdateLvUpSign", sign,
          "UIOpenServiceActivity.UpdateCtsConsumeSign", sign}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new record for each row, since the answer leaves absent fields alone and an earlier
        // row's values would otherwise show up in the text.
        UIGlobal::activityInfo = New<msg::ActivityInfo>().Get();
        Only({UI::MAIN, UI::OPENSERVICEACTIVITY});
        // Of the pages in these rows, only the loop page depends on being the one shown. The
        // others are refreshed with DayPay chosen, whatever page they belong to.
        hub->aType = c.loopPage ? gameui::UIOpenServiceActivity::ActivityType::LoopPay
                                : gameui::UIOpenServiceActivity::ActivityType::DayPay;
        Calls();
        Msg::ActivityInfo answer;
        c.fill(answer);
        Answer(211, answer);
        EXPECT_EQ(HeldActivities(), c.held);
        EXPECT_EQ(Calls(), c.calls);
    }
    // The hub closed: only the main screen's sign follows; a record not made yet is made.
    UIGlobal::activityInfo = nullptr;
    // Two fields are sent but one sign is expected: the added top-up refreshes the main city's
    // sign, and the cornucopia's gold has none, as its row above shows.
    Only({UI::MAIN});
    Msg::ActivityInfo answer;
    answer.set_addprize(5);
    answer.set_collectgold(1);
    Answer(211, answer);
    EXPECT_EQ(HeldActivities(), "5 1 0 0 0 0 0");
    EXPECT_EQ(Calls(), (std::vector<std::string>{sign}));
    EXPECT_TRUE(nettest::LogLines::Contains("===========1=============1"));
}

// A change of the seven-day sign-in's flags is kept; with the hub open its sign-in page is drawn
// again and the hub's sign follows, with the main city's; with it closed only the main city's.
TEST_F(OpeningActivities, ASignChangeRedrawsTheSignInPageWhileTheHubIsOpen)
{
    hub->ui_checkIn = New<gameui::UIOpenserCheckIn>().Get();
    // A player change is skipped when no player data is held, so an empty record is enough to let
    // it through.
    UIGlobal::playerdata = New<msg::PlayerData>().Get();
    const std::string sign = "UIMainMessage.SetOpenServicesSing";
    Only({UI::MAIN, UI::OPENSERVICEACTIVITY});
    Calls();
    Msg::PlayerChange change;
    change.set_sign(0x81);
    Answer(33, change);
    EXPECT_EQ(Ref<msg::PlayerData>(UIGlobal::playerdata.Get())->get_Sign(), 0x81u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIOpenserCheckIn.Init", "UIOpenServiceActivity.UpdateCheckInSign", sign}));
    Only({UI::MAIN});
    // The value differs from the first, so the check below proves that it was stored with the hub
    // closed and is not left from before.
    change.set_sign(0x83);
    Answer(33, change);
    EXPECT_EQ(Ref<msg::PlayerData>(UIGlobal::playerdata.Get())->get_Sign(), 0x83u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{sign}));
}

TEST_F(OpeningActivities, TheCornucopiasTipNamesTheMultipliersPlace)
{
    using Row = gamedata::ConfigsData::TxtCornucopia;
    // Keeps the table found at the start while the test's own one is in use, and gives it back at
    // the end.
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<Row>>> kept;
    kept = gamedata::ConfigsData::cfg_open_cornucopia.Get();
    auto table = New<corlib::Dictionary<uint32_t, Ref<Row>>>();
    auto row = New<Row>();
    row->num = 2;
    row->gold = 100;
    row->magnification = New<corlib::List<uint32_t>>();
    // The place in this list matters, not the size of the number: the first three places each have
    // their own word in the tip, and the fourth has none.
    for (uint32_t value : {120u, 150u, 200u, 300u})
        row->magnification->Add(value);
    table->Add(2, row);
    gamedata::ConfigsData::cfg_open_cornucopia = table;
    // The use count is the key of the row the handler reads. It has to match the 2 under which the
    // row was added.
    gameui::UIOpenSerCornucopia::instance->recCornucopiaNum = 2;
    struct Case
    {
        uint32_t value;
        std::string tip;
    };
    // The text is the row's gold times the value sent, so 150 in second place gives its word and
    // 100×150%. The value 300 is in the list but has no word. The value 175 is not in the list, so
    // only the colour mark is left and the tip is still shown.
    const Case cases[] = {
        {120, "[00ff66]成功 100×120%"},
        {150, "[00ff66]大成功 100×150%"},
        {200, "[00ff66]完美 100×200%"},
        {300, "[00ff66]100×300%"},
        {175, "[00ff66]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Msg::CollectGold result;
        result.set_value(c.value);
        Answer(213, result);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"UIOpenSerCornucopia.PlayEff", "UIBoxManager.CommonTips(" + c.tip + ")"}));
    }
    // A use count the table does not hold: the effect plays, no tip.
    gameui::UIOpenSerCornucopia::instance->recCornucopiaNum = 9;
    Msg::CollectGold result;
    result.set_value(150);
    // The effect is started before the row is looked up, so it is recorded even though the answer
    // is then logged as skipped.
    Answer(213, result);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UIOpenSerCornucopia.PlayEff"}));
    EXPECT_TRUE(nettest::LogLines::Contains("ID_CollectGold before its data set: skipped"));
    gamedata::ConfigsData::cfg_open_cornucopia = kept.Get();
}

TEST_F(OpeningActivities, PrizesAndRanksGoToTheirPagesWhileTheHubIsOpen)
{
    hub->ui_conRank = New<gameui::UIOpenServiceConsumeRank>().Get();
    struct Case
    {
        std::initializer_list<UI> open;
        std::vector<std::string> calls;
    };
    // Closing the hub drops the two calls to its pages, while the main city's sign and the
    // purchase tip still come. GetItem gets the prize's id, 4, and Init the number of rank
    // entries, 2.
    const Case cases[] = {
        {{UI::MAIN, UI::OPENSERVICEACTIVITY},
         {"UIOpenSerCtsConsume.GetItem(4)", "UIMainMessage.SetOpenServicesSing", "UIOpenServiceConsumeRank.Init(2)",
          "UIBoxManager.CommonTips(购买成功)"}},
        {{UI::MAIN}, {"UIMainMessage.SetOpenServicesSing", "UIBoxManager.CommonTips(购买成功)"}},
    };
    for (const Case& c : cases)
    {
        Only(c.open);
        // The calls are read only once, after all three answers, so the expected lists run through
        // answers 220, 212 and 218 in the order they are sent.
        Calls();
        Msg::GetSerialPrize prize;
        prize.set_id(4);
        Answer(220, prize);
        Msg::ActConRank rank;
        rank.add_data();
        rank.add_data();
        Answer(212, rank);
        // Its body is not read: any bytes do.
        auto junk = ArrayOf<uint8_t>::New(3);
        junk->Data()[0] = 0xff;
        Answer(218, junk);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(Answers, TheIdsOfTheActivityRangeWithoutAHandlerEndTheDispatch)
{
    // This list and the one at the end of the test together name each id from 181 to 220 once. An
    // id that gains a handler has to move from this one to that one.
    std::vector<int> ids;
    for (int id = 182; id <= 193; ++id)
        ids.push_back(id);
    for (int id : {195, 197, 198, 199, 200, 205, 206, 207, 208, 210, 214, 215, 216, 219})
        ids.push_back(id);
    // The main city is open, so an id that wrongly reached a handler with a refresh there would
    // leave a call behind.
    Make<gameui::UIMainMessage>();
    Open(UI::MAIN);
    for (int id : ids)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(gamenet::answers::FindAnswer(id), nullptr);
        // Sent without a body: an id with no handler must end quietly, without an exception and
        // without a call to a screen.
        Answer(id);
        EXPECT_TRUE(Calls().empty());
    }
    for (int id : {181, 194, 196, 201, 202, 203, 204, 209, 211, 212, 213, 217, 218, 220})
        EXPECT_NE(gamenet::answers::FindAnswer(id), nullptr) << id;
}
