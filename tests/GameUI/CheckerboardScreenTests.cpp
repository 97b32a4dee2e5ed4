// The dice board over a prefab-like set-up of 100 anchors: entering without a record, the labels
// and the cooldown, the token's start and the lit cells, the throw refused without throws left, a
// throw's answer through the dispatcher (the die lands, the token walks cell by cell, the prizes
// shown, the blocker gone), and a throw whose answer never comes timing out.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ChessBoard.tav.h"
#include "Game/Msg/Classes/ChessBoardItems.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UICheckerboard.tav.h"
#include "Game/UI/Event/UICheckerboardAmin.tav.h"
#include "Game/UI/Event/UICheckerboardMsg.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/IO.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UICheckerboard;
using gameui::UICheckerboardMsg;
using gameui::UIGlobal;

using BoardRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCheckerboard>>;
using AngleRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCheckerboardAngle>>;
using ActivityRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenActivities>>;

// The board clock in seconds, which SetUp puts into UITimer::second. Record times are written
// relative to it, and the furthest one used, kNow + 360000, still fits in 32 bits.
constexpr uint32_t kNow = 1'800'000'000;
// Also the last position on the board: cells count from 1 to 100, and position 0 means the token
// has not entered yet.
constexpr int kCells = 100;
// Cell k's anchor stands at (10 k, -k).
engine::Vector3 AnchorOf(int k)
{
    // No two cells share a position, so the token's coordinates alone tell which cell it stands
    // on. Cell 14 is at (140, -14), ten units from its neighbours, far more than the 0.01
    // tolerance used when comparing.
    return engine::Vector3{10.0f * float(k), -float(k), 0.0f};
}

// A test stores a record with StoreBoard, calls Enter to draw it and runs one Frame so the first
// cooldown check frees or locks the button. Then Tap throws, Answer plays the server and Seconds
// lets the landing and the walk run. The tables, the clock and the singletons are process-wide
// statics, so SetUp saves or replaces them and TearDown puts them back.
class CheckerboardScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        gamenet::NetworkMgr::sock = tavrec::vm::New<pelloran::wexa::WexaSocket>().Get();
        m_SecondWas = gameui::UITimer::second;
        gameui::UITimer::second = kNow;
        // Derived from the same second, so that both clocks agree on the present.
        gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(kNow);
        // The tables in use are held in roots while the test's own rows stand in for them, so
        // TearDown can put the same objects back.
        m_BoardWas = ConfigsData::cfg_checkerboard.Get();
        m_AnglesWas = ConfigsData::cfg_checkerboardAngle.Get();
        m_ActivitiesWas = ConfigsData::cfg_OpenActivities.Get();
        AddItem(3001, "Gem", "icon_gem");
        auto board = tavrec::vm::New<BoardRows>();
        // Cells 12 and 14 hold prizes; the others none.
        for (uint32_t slot : {12u, 14u})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtCheckerboard>();
            row->slot = slot;
            row->itemId = 3001;
            // The count equals the cell number, so a prize shown on the wrong cell is noticed:
            // cell 14 must show 14.
            row->itemNum = slot;
            row->itemColor = 4;
            board->Set(slot, row);
        }
        ConfigsData::cfg_checkerboard = board;
        auto angles = tavrec::vm::New<AngleRows>();
        for (uint32_t id = 1; id <= 6; ++id)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtCheckerboardAngle>();
            row->id = id;
            // Each face owns 60 degrees of the circle: id 1 has 0 to 60, id 4 has 180 to 240.
            row->minAngle = (id - 1) * 60;
            row->maxAngle = id * 60;
            angles->Set(id, row);
        }
        ConfigsData::cfg_checkerboardAngle = angles;
        auto activities = tavrec::vm::New<ActivityRows>();
        auto row = tavrec::vm::New<ConfigsData::TxtOpenActivities>();
        row->id = 9;
        // Two and a half days ahead, 216,000 s, so the days label has a fraction to drop.
        row->endTime = kNow + 2 * 86400 + 43200;
        activities->Set(9u, row);
        ConfigsData::cfg_OpenActivities = activities;

        Ref<engine::GameObject> go = MakeObject("Checkerboard");
        // Kept inactive while its fields are filled, because Awake runs on activation and would
        // otherwise find them null.
        go->SetActive(false);
        m_Screen = Add<UICheckerboard>(go).Get();
        // Holds nothing but the anchors. The token, the die and the labels hang beside it under
        // the screen, so they are not counted as board positions.
        m_Screen->posParent = MakeObject("Track", go);
        for (int k = 1; k <= kCells; ++k)
            MakeObject(("Anchor" + std::to_string(k)).c_str(), m_Screen->posParent)
                ->get_transform()
                ->set_localPosition(AnchorOf(k));
        Ref<engine::GameObject> cell = MakeObject("Cell", go);
        // The pattern for the board's cells, itself hidden. The helpers below read the drawn cells
        // through the same light, number and prize fields, so each of them has to be set here.
        cell->SetActive(false);
        Ref<UICheckerboardMsg> msg = Add<UICheckerboardMsg>(cell);
        msg->lb_num = Add<uikit::UILabel>(MakeObject("Num", cell));
        msg->sp_light = Add<uikit::UISprite>(MakeObject("Light", cell));
        msg->sp_getItem = Add<uikit::UISprite>(MakeObject("Got", cell));
        Ref<engine::GameObject> prize = MakeObject("Prize", cell);
        msg->item = Add<gameui::UIItemBase>(prize);
        msg->item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", prize));
        msg->item->sp_color = Add<uikit::UISprite>(MakeObject("Frame", prize));
        msg->item->lb_num = Add<uikit::UILabel>(MakeObject("Count", prize));
        m_Screen->go_msg = cell;
        Ref<engine::GameObject> token = MakeObject("Token", go);
        m_Screen->tw_curPos = Add<uikit::TweenPosition>(token);
        // One step of the walk takes half a second, so a throw of four walks for about 2 s after
        // the landing.
        m_Screen->tw_curPos->duration = 0.5f;
        m_Screen->tw_curPos->set_enabled(false);
        Ref<engine::GameObject> die = MakeObject("Die", go);
        m_Screen->amin = Add<gameui::UICheckerboardAmin>(die).Get();
        m_Screen->amin->tw = Add<uikit::TweenRotation>(die);
        // Off at the start, so that an enabled tween later means the die is spinning.
        m_Screen->amin->tw->set_enabled(false);
        m_Screen->bt_random = Add<uikit::UIButton>(MakeObject("Throw", go));
        m_Screen->lb_num = Add<uikit::UILabel>(MakeObject("Throws", go));
        m_Screen->lb_endDat = Add<uikit::UILabel>(MakeObject("Days", go));
        m_Screen->lb_time = Add<uikit::UILabel>(MakeObject("Cooldown", go));
        m_Screen->go_collider = MakeObject("Blocker", go);
        m_Screen->go_collider->SetActive(false);
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        boxes->SetActive(false);
        // Its object stays inactive, so no Awake registers the manager and the instance is set by
        // hand.
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        go->SetActive(true); // Awake
        Frame();             // Start
        // Drops tips raised during start-up, since the tests compare the whole list of pending
        // tips.
        UIGlobal::commonTips->Clear();
    }
    void TearDown() override
    {
        // SetUp may have stopped before the screen existed, or the object may already be
        // destroyed, hence the check. Destroying at once removes the screen before the tables and
        // the clock it reads are put back.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        // A static would otherwise still point to the destroyed screen when the next test starts.
        UICheckerboard::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_checkerboard = m_BoardWas.Get();
        ConfigsData::cfg_checkerboardAngle = m_AnglesWas.Get();
        ConfigsData::cfg_OpenActivities = m_ActivitiesWas.Get();
        gameui::UITimer::second = m_SecondWas;
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The base goes last, as it was set up first and its item table serves everything above.
        ItemTableTest::TearDown();
    }

    // Replaces the whole record: the token's position, the throws left and the second at which the
    // cooldown ends. The tests call Enter afterwards to have it drawn.
    static void StoreBoard(uint32_t post, uint32_t num, uint32_t time)
    {
        auto board = tavrec::vm::New<msg::ChessBoard>();
        board->set_Post(post);
        board->set_Num(num);
        board->set_Time(time);
        UIGlobal::CheckerboardData = board;
    }
    void Enter()
    {
        m_Screen->OnEnter();
        // Clears the last message id and the tips after entering, so a test sees only what its own
        // taps and answers cause. A test about the tip of entering itself has to call OnEnter
        // directly.
        gamenet::NetworkMgr::recMsgId = 0;
        UIGlobal::commonTips->Clear();
    }
    // The throw's answer through the dispatcher, as the server sends it, with the screen open.
    void Answer(uint32_t post, const std::vector<uint32_t>& prizes)
    {
        UIGlobal::openUI->Add(gameui::UI::CHECKERBOARD);
        if (m_Dispatcher.Get() == nullptr)
            m_Dispatcher = tavrec::vm::New<gamenet::NetworkMgr>().Get();
        // The prizes go out before the board, so they are already stored when the board's answer
        // comes in. With an empty list no prize message is sent at all.
        if (!prizes.empty())
        {
            auto items = tavrec::vm::New<msg::ChessBoardItems>();
            items->set_Items(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ItemList>>>());
            for (uint32_t id : prizes)
            {
                auto item = tavrec::vm::New<msg::ItemList>();
                item->set_Id(id);
                item->set_Num(2);
                items->get_Items()->Add(item);
            }
            m_Dispatcher->AnsNetWork(217, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(
                                              msg::ChessBoardItems::SerializeToBytes(items)));
        }
        auto board = tavrec::vm::New<msg::ChessBoard>();
        board->set_Post(post);
        // These values show up after the landing: no throws left and a cooldown of one minute.
        board->set_Num(0);
        board->set_Time(kNow + 60);
        // The record is turned into bytes and read back by the dispatcher, so the decoding is
        // exercised as well.
        m_Dispatcher->AnsNetWork(209, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::ChessBoard::SerializeToBytes(board)));
    }
    void Tap() const { m_Screen->bt_random->SendMessage(Text("OnClick")); }
    static void Seconds(float seconds)
    {
        // Runs whole frames until the sum reaches the time, so it may overshoot by part of a
        // frame. Checks close to a limit therefore keep a frame or two of distance.
        for (float t = 0.0f; t < seconds; t += kFrame)
            Frame();
    }
    bool ThrowTakesTaps() const { return m_Screen->bt_random->get_isEnabled(); }
    bool Blocked() const { return m_Screen->go_collider->get_activeSelf(); }
    std::string Cooldown() const { return Utf8(m_Screen->lb_time->get_text()); }
    Ref<UICheckerboardMsg> Cell(int k) const
    {
        // Cells are numbered from 1 but the list starts at 0. It is filled only after entering
        // with a record, so this must not be called before that.
        return Ref<engine::GameObject>(m_Screen->all_msg->Get(k - 1))->GetComponent<UICheckerboardMsg>();
    }
    bool Lit(int k) const
    {
        Ref<UICheckerboardMsg> cell = Cell(k);
        // Both marks have to show; a cell with only one of them counts as not lit.
        return cell->sp_light->get_gameObject()->get_activeSelf() && cell->sp_getItem->get_gameObject()->get_activeSelf();
    }
    engine::Vector3 Token() const { return m_Screen->tw_curPos->get_transform()->get_localPosition(); }

    tavrec::gc::Root<UICheckerboard> m_Screen;
    tavrec::gc::Root<gamenet::NetworkMgr> m_Dispatcher;
    std::optional<GameLogOn> m_Log;

private:
    // What SetUp found in the statics, kept only for TearDown.
    uint32_t m_SecondWas = 0;
    tavrec::gc::Root<BoardRows> m_BoardWas;
    tavrec::gc::Root<AngleRows> m_AnglesWas;
    tavrec::gc::Root<ActivityRows> m_ActivitiesWas;
};

void ExpectAt(engine::Vector3 at, engine::Vector3 expected)
{
    // Compared within a tolerance, because tweened positions are sums of floats.
    EXPECT_NEAR(at.x, expected.x, 0.01f);
    EXPECT_NEAR(at.y, expected.y, 0.01f);
    EXPECT_NEAR(at.z, expected.z, 0.01f);
}

engine::Vector3 RaisedAnchorOf(int k)
{
    engine::Vector3 at = AnchorOf(k);
    // The token stands 25 units above its cell's anchor: on cell 14 at (140, 11) instead of (140,
    // -14).
    at.y += 25.0f;
    return at;
}

TEST_F(CheckerboardScreenTest, WithoutARecordTheScreenStaysEmptyWithTheTip)
{
    Enter();
    // A second entry, because Enter has wiped the tip of the first one.
    m_Screen->OnEnter();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"活动末开启"}));
    EXPECT_EQ(m_Screen->all_msg->Count(), 0);
    // The anchors are collected even without a record; only the cells are missing.
    EXPECT_EQ(m_Screen->pos->Count(), kCells) << "the token is no anchor";
}

TEST_F(CheckerboardScreenTest, TheLabelsTheTokensPlaceAndTheLitCellsFollowTheRecord)
{
    struct Case
    {
        uint32_t post;
        engine::Vector3 token;
    };
    // Position 0 has no anchor, so the token takes its fixed starting place and no cell is lit.
    // The other two cases are the middle of the board and its last cell.
    for (const Case& c : {Case{0, engine::Vector3{-304.0f, 239.0f, 0.0f}}, Case{14, RaisedAnchorOf(14)},
                          Case{100, RaisedAnchorOf(100)}})
    {
        SCOPED_TRACE(c.post);
        StoreBoard(c.post, 3, kNow + 60);
        Enter();
        // The screen is entered three times without leaving, and the count must stay at 100
        // instead of growing with each entry.
        ASSERT_EQ(m_Screen->all_msg->Count(), kCells);
        // Every cell up to the position is lit and none beyond: for 14, cells 1 to 14 are on and
        // 15 to 100 off.
        for (int k = 1; k <= kCells; ++k)
            ASSERT_EQ(Lit(k), uint32_t(k) <= c.post) << k;
        ExpectAt(Token(), c.token);
        EXPECT_EQ(Utf8(m_Screen->lb_num->get_text()), "今日剩余次数\n3");
        EXPECT_EQ(Utf8(m_Screen->lb_endDat->get_text()), "结束前 [00ff66]2天") << "two and a half days, truncated";
        EXPECT_EQ(Utf8(Cell(7)->lb_num->get_text()), "7");
    }
}

TEST_F(CheckerboardScreenTest, ACellShowsItsRowsPrizeAndACellWithoutRowNone)
{
    StoreBoard(0, 3, 0);
    Enter();
    Ref<gameui::UIItemBase> prize = Cell(14)->item;
    EXPECT_TRUE(prize->get_gameObject()->get_activeSelf());
    EXPECT_EQ(prize->itemId, 3001u);
    EXPECT_EQ(prize->itemNum, 14u);
    EXPECT_EQ(Utf8(prize->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetItemColorIcon(4)));
    // Cell 13 lies between the two cells with rows, so an offset of one in the lookup would show a
    // prize here.
    EXPECT_FALSE(Cell(13)->item->get_gameObject()->get_activeSelf());
}

TEST_F(CheckerboardScreenTest, TheCooldownCountsDownAndThenFreesTheThrowUnlessAtTheLastCell)
{
    struct Case
    {
        const char* name;
        uint32_t post;
        // Signed and 64 bits wide, so that a time in the past can be written as a negative
        // distance.
        int64_t left;
        const char* label;
        bool takesTaps;
    };
    // The label is hours, minutes and seconds: 3,725 s is 3600 + 2 * 60 + 5, so 01:02:05. Hours do
    // not roll over into days, so 360,000 s reads 100:00:00. At cell 100 the button stays off even
    // when the cooldown has passed.
    const Case cases[] = {
        {"in the past", 50, -30, "", true},
        {"now", 50, 0, "", true},
        {"in the past at the last cell", 100, -30, "", false},
        {"3,725 s", 50, 3725, "01:02:05", false},
        {"one second", 50, 1, "00:00:01", false},
        {"100 hours", 50, 360000, "100:00:00", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gameui::UITimer::second = kNow;
        StoreBoard(c.post, 3, uint32_t(int64_t(kNow) + c.left));
        Enter();
        Frame(); // the first check runs at once
        EXPECT_EQ(Cooldown(), c.label);
        EXPECT_EQ(ThrowTakesTaps(), c.takesTaps);
    }
    // The clock reaching the time frees the button and clears the label.
    gameui::UITimer::second = kNow + 360000;
    // The last case, 100 hours at cell 50, is still on screen. Its end has just been reached, and
    // a second of frames gives the repeating check time to notice.
    Seconds(1.0f);
    EXPECT_EQ(Cooldown(), "");
    EXPECT_TRUE(ThrowTakesTaps());
}

TEST_F(CheckerboardScreenTest, WithoutThrowsLeftTheThrowOnlyTips)
{
    // The cooldown ended long ago, so the button works and only the missing throws can stop the
    // request.
    StoreBoard(10, 0, 0);
    Enter();
    Frame();
    Tap();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"您今天的次数已用完，明天再来吧！"}));
    // Still the zero written by Enter, so nothing was sent.
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 0);
    EXPECT_FALSE(Blocked());
}

TEST_F(CheckerboardScreenTest, AThrowOfFourFromTenWalksCellsElevenToFourteenAndShowsThePrizes)
{
    StoreBoard(10, 2, 0);
    Enter();
    Frame();
    ASSERT_TRUE(ThrowTakesTaps());
    Tap();
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 209);
    // The button and the blocker lock at the tap itself, before any answer, so a second throw
    // cannot start meanwhile.
    EXPECT_FALSE(ThrowTakesTaps());
    EXPECT_TRUE(Blocked());
    Seconds(1.0f);
    EXPECT_TRUE(m_Screen->amin->tw->get_enabled()) << "the die spins while the answer is awaited";
    Answer(14, {3001, 3002});
    // The length of the move, not the position: 14 - 10 = 4.
    EXPECT_EQ(m_Screen->get_RecCnt(), 4u);
    EXPECT_EQ(m_Screen->recGetItem->Count(), 2);
    EXPECT_FALSE(Lit(11)) << "the cells light as the token reaches them";
    // 2 s to the landing, which turns 2 s; the walk starts 2 s after the landing starts.
    Seconds(2.0f + kFrame);
    EXPECT_FALSE(m_Screen->amin->tw->get_enabled()) << "landing";
    const float landed = m_Screen->amin->get_transform()->get_localEulerAngles().z;
    Seconds(2.0f);
    const float z = m_Screen->amin->get_transform()->get_localEulerAngles().z;
    // Row 4 reaches from 3 * 60 = 180 to 4 * 60 = 240 degrees, and any angle in between is
    // accepted.
    EXPECT_GE(z, 180.0f - 0.01f) << "row 4's angles";
    EXPECT_LE(z, 240.0f + 0.01f) << landed;
    // Each step moves the token a tween's duration to the next anchor.
    std::vector<int> visited;
    // The limit of 40 frames keeps a walk that never ends from hanging the test; the check on the
    // blocker below then fails.
    for (int i = 0; i < 40 && Blocked(); ++i)
    {
        Frame();
        for (int k = 11; k <= 14; ++k)
        {
            const engine::Vector3 at = Token();
            // The token can rest on an anchor for several frames, so a cell is noted only when it
            // differs from the last one noted. The list then shows the order of the walk and any
            // skipped cell.
            const engine::Vector3 target = RaisedAnchorOf(k);
            if (std::fabs(at.x - target.x) < 0.01f && std::fabs(at.y - target.y) < 0.01f &&
                (visited.empty() || visited.back() != k))
                visited.push_back(k);
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{11, 12, 13, 14}));
    EXPECT_FALSE(Blocked()) << "the walk is over";
    for (int k = 1; k <= 14; ++k)
        EXPECT_TRUE(Lit(k)) << k;
    EXPECT_FALSE(Lit(15));
    const std::vector<std::string> calls = gameui::RecordedCalls();
    // Each prize is listed with its id and the count of 2 that Answer gives it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UIPopupManager.ShowGetItems([0/3001/2 0/3002/2])"), calls.end())
        << ::testing::PrintToString(calls);
    EXPECT_EQ(Utf8(m_Screen->lb_num->get_text()), "今日剩余次数\n0") << "the landing refreshed the labels";
    // Still the full minute although several seconds of frames have run: frames do not move
    // UITimer::second, the tests set it themselves.
    EXPECT_EQ(Cooldown(), "00:01:00");
}

TEST_F(CheckerboardScreenTest, AThrowWhoseAnswerNeverComesGivesTheScreenBackAfterTheTimeOut)
{
    ovrintest::LogCapture log;
    StoreBoard(10, 2, 0);
    Enter();
    Frame();
    m_Screen->throwTimeout = 3.0f;
    Tap();
    // Two frames before the limit the screen must still be waiting; the three frames run below
    // carry it just past the limit.
    Seconds(3.0f - 2 * kFrame);
    EXPECT_TRUE(Blocked());
    EXPECT_FALSE(ThrowTakesTaps());
    EXPECT_TRUE(PendingTips().empty());
    Seconds(3 * kFrame);
    EXPECT_FALSE(Blocked());
    // The record's cooldown lies in the past, so nothing else keeps the button locked.
    EXPECT_TRUE(ThrowTakesTaps());
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"操作失败，请稍后再试"}));
    EXPECT_FALSE(m_Screen->amin->tw->get_enabled()) << "the die stops spinning";
    EXPECT_EQ(log.CountMessagesContaining("UICheckerboard: no answer to the throw"), 1u);

    // The default is 10 s; an answer in time cancels the time-out.
    UIGlobal::commonTips->Clear();
    m_Screen->throwTimeout = 10.0f;
    Tap();
    Seconds(9.0f);
    // Comes at 9 s, one second before the limit. The 8 s that follow pass the limit and also cover
    // the landing and the single step from 10 to 11, so a time-out left running would show its
    // tip.
    Answer(11, {});
    Seconds(8.0f);
    EXPECT_TRUE(PendingTips().empty());
    EXPECT_FALSE(Blocked());
    EXPECT_TRUE(Lit(11));
}

TEST_F(CheckerboardScreenTest, AMoveBackWalksOnToTheBoardsEndAndStopsThere)
{
    ovrintest::LogCapture log;
    StoreBoard(99, 2, 0);
    Enter();
    Frame();
    Tap();
    // 98 after 99: a move of 2^32 - 1, as unsigned arithmetic makes it.
    Answer(98, {});
    // 98 - 99 wraps around to 4,294,967,295, far more steps than there are anchors, so the walk
    // has to end at the board's edge and not by its count.
    ASSERT_EQ(m_Screen->get_RecCnt(), 0xffffffffu);
    Seconds(8.0f);
    EXPECT_FALSE(Blocked());
    ExpectAt(Token(), RaisedAnchorOf(100));
    EXPECT_EQ(log.CountMessagesContaining("UICheckerboard: a walk past the last cell from position 98"), 1u);
}

TEST_F(CheckerboardScreenTest, ARefusedThrowAnsweredWithTheBoardUnchangedGivesTheScreenBack)
{
    ovrintest::LogCapture log;
    StoreBoard(10, 2, 0);
    Enter();
    Frame();
    Tap();
    Answer(10, {});
    // 10 - 10 = 0, a move without steps. The angle rows start at id 1, so looking up a face for 0
    // would log a missing row, which the check below rules out.
    ASSERT_EQ(m_Screen->get_RecCnt(), 0u);
    Seconds(5.0f);
    EXPECT_FALSE(Blocked());
    ExpectAt(Token(), RaisedAnchorOf(10));
    EXPECT_EQ(log.CountMessagesContaining("UICheckerboard: no die angle row"), 0u) << "no data error";
    EXPECT_TRUE(gameui::RecordedCalls().empty()) << "no prizes";
    // Together with the 5 s above this passes the default limit of 10 s, so the time-out must have
    // been cancelled by the answer.
    Seconds(10.0f);
    EXPECT_TRUE(PendingTips().empty()) << "no time-out either";
}

TEST_F(CheckerboardScreenTest, LeavingMidThrowCancelsItsTimersAndRemovesTheCells)
{
    StoreBoard(10, 2, 0);
    Enter();
    Frame();
    Tap();
    Answer(14, {});
    // Leaves right after the answer, while the landing and the walk are still to come.
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->all_msg->Count(), 0);
    EXPECT_FALSE(Blocked()) << "the screen comes back unlocked";
    // Longer than the 2 s to the landing and the 10 s time-out, so any timer left over would have
    // fired by now.
    Seconds(12.0f);
    EXPECT_TRUE(PendingTips().empty()) << "no time-out after leaving";
    EXPECT_EQ(m_Screen->step, 0u) << "no walk after leaving";
}

// A throw against the double of daily.json (the board at cell 90 pushed at login, a seed whose
// first die is 3): the request, the answer's walk to cell 93 and the two prizes of the cells
// passed, the screen's state the double's.
TEST_F(CheckerboardScreenTest, AThrowAgainstTheDoubleWalksToItsSeededCellWithThePassedCellsPrizes)
{
    DoubleSession session(OVRIN_GAME_WORLDS "/daily.json", "daily-ace", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    // Both the player and the pushed board have to be there first, as entering without a record
    // draws no cells.
    ASSERT_TRUE(session.Until([] {
        return UIGlobal::playerdata->get_PlayerId() == 10001 && UIGlobal::CheckerboardData.Get() != nullptr;
    })) << "not signed in";
    // The cooldown ends by the double's time. Against kNow, which is 1,209,600 s later, the ten
    // minutes after the throw would already be over and the label empty. TearDown restores the
    // clock.
    gameui::UITimer::second = 1798790400; // the double's clock
    UIGlobal::openUI->Add(gameui::UI::CHECKERBOARD);
    Enter();
    session.Frame();
    ASSERT_TRUE(ThrowTakesTaps());
    EXPECT_TRUE(Lit(90));
    EXPECT_FALSE(Lit(91));
    Tap();
    // Waits for the move, 93 - 90 = 3, and for both prizes, since they are separate pieces of the
    // answer.
    ASSERT_TRUE(session.AnsweredWhen([this] { return m_Screen->get_RecCnt() == 3 && m_Screen->recGetItem->Count() == 2; }))
        << "no answer";
    ASSERT_TRUE(session.Until([this] { return !Blocked(); })) << "the walk did not end";
    EXPECT_TRUE(Lit(93));
    EXPECT_FALSE(Lit(94));
    ExpectAt(Token(), RaisedAnchorOf(93));
    const std::vector<std::string> calls = gameui::RecordedCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UIPopupManager.ShowGetItems([0/3001/1 0/6001/500])"), calls.end())
        << ::testing::PrintToString(calls);
    EXPECT_EQ(Utf8(m_Screen->lb_num->get_text()), "今日剩余次数\n2");
    // 600 s on the double's clock, given by its answer and not by the test.
    EXPECT_EQ(Cooldown(), "00:10:00");
    EXPECT_NE(session.Log().find("\"name\": \"ID_ChessBoard\""), std::string::npos) << session.Log();
    // Asks the double for its own state, so the position and the throws left are checked on both
    // sides.
    const std::string world = session.Server().Command(R"({"cmd": "world", "op": "get"})");
    EXPECT_NE(world.find(R"("Post": 93, "Num": 2)"), std::string::npos) << world;
}
}
}
