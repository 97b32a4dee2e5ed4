// The consecutive-spending board over a prefab-like set-up: what is left to spend today, the won
// cells, the day items' states, and the marker's walk after a claim's answer, which ends on the
// prize the server chose (or on the first cell left for one it does not hold), then shows it and
// builds the page again.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SerialCon.tav.h"
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIOpenSerCtsConsume;
using gameui::UIOpenSerCtsConsumeMsg;

using GoalRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCtsConsume>>;
using PrizeRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCtsConsumeReward>>;

// Serves both as the server time and as the base of the registration time in Store, so the board's
// current day is exactly daysAgo + 1.
constexpr uint32_t kNow = 1700000000;
// Prize rows, board cells and won marks all use this count, which keeps prize id n at index n - 1
// in both page lists.
constexpr int kCells = 10;

// Fixture that wires a whole board by hand: ten cells with their won marks, three day items, the
// marker, the collider and the panel for the flying prize. Tests follow one order: Store writes
// the player's history into UIGlobal, Init builds the page from it, and GetItem or StepMove then
// moves the marker.
class SpendingBoardTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The tables in place are kept in roots before the statics receive empty ones, so TearDown
        // can hand them back.
        Ref<GoalRows> goalsWas = ConfigsData::cfg_open_ctsConsume;
        m_GoalsWas = goalsWas.Get();
        Ref<PrizeRows> prizesWas = ConfigsData::cfg_open_ctsConsumeReward;
        m_PrizesWas = prizesWas.Get();
        ConfigsData::cfg_open_ctsConsume = tavrec::vm::New<GoalRows>();
        ConfigsData::cfg_open_ctsConsumeReward = tavrec::vm::New<PrizeRows>();
        AddItem(1002, "Gold", "icon_stone");
        AddItem(4001, "Crown", "icon_gem");
        for (uint32_t day = 1; day <= 3; ++day)
        {
            auto goal = tavrec::vm::New<ConfigsData::TxtCtsConsume>();
            goal->day = day;
            // Goals of 100, 200 and 300 gold for days 1 to 3; the amounts expected by the tests
            // come from these.
            goal->num = day * 100;
            Ref<GoalRows> goals = ConfigsData::cfg_open_ctsConsume;
            goals->Set(day, goal);
        }
        for (uint32_t id = 1; id <= kCells; ++id)
        {
            auto prize = tavrec::vm::New<ConfigsData::TxtCtsConsumeReward>();
            prize->id = id;
            // Odd prizes give item 1002 and even ones 4001, with a count of ten times the id.
            // Prize 7 is therefore item 1002 ×70, and prize 4 is item 4001.
            prize->itemId = id % 2 == 0 ? 4001 : 1002;
            prize->itemNum = id * 10;
            Ref<PrizeRows> prizes = ConfigsData::cfg_open_ctsConsumeReward;
            prizes->Set(id, prize);
        }
        // The clock is set before the page exists, so the page never works with another time.
        gameui::UITimer::GetServerTime(kNow);

        Ref<engine::GameObject> go = MakeObject("Board");
        m_Page = Add<UIOpenSerCtsConsume>(go).Get();
        m_Page->lb_payNum = Add<uikit::UILabel>(MakeObject("Need", go));
        m_Page->go_move = MakeObject("Marker", go);
        m_Page->go_collider = MakeObject("Collider", go);
        m_Page->animPan = Add<uikit::UIPanel>(MakeObject("Flight", go));
        for (int i = 0; i < kCells; ++i)
        {
            Ref<engine::GameObject> cellGo = MakeObject(("Cell" + std::to_string(i + 1)).c_str(), go);
            // Cells stand 100 apart along x, so the marker's x alone tells which cell it is on.
            cellGo->get_transform()->set_localPosition(engine::Vector3{100.0f * float(i), 0.0f, 0.0f});
            Ref<gameui::UIItemBase> cell = Add<gameui::UIItemBase>(cellGo);
            cell->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", cellGo));
            cell->lb_num = Add<uikit::UILabel>(MakeObject("Num", cellGo));
            m_Page->items->Add(cell);
            // Added in step with the cells: the same index in items and go_select belongs to the
            // same prize.
            m_Page->go_select->Add(MakeObject(("Won" + std::to_string(i + 1)).c_str(), go));
        }
        for (int day = 1; day <= 3; ++day)
        {
            Ref<engine::GameObject> dayGo = MakeObject(("Day" + std::to_string(day)).c_str(), go);
            Ref<UIOpenSerCtsConsumeMsg> item = Add<UIOpenSerCtsConsumeMsg>(dayGo);
            // Ties the item to its goal row and to the stored entry with the same id.
            item->day = day;
            item->sp_needItem = Add<uikit::UISprite>(MakeObject("Need", dayGo));
            item->lb_needNum = Add<uikit::UILabel>(MakeObject("Goal", dayGo));
            item->sp_qi = Add<uikit::UISprite>(MakeObject("Badge", dayGo));
            item->sp_bg = Add<uikit::UISprite>(MakeObject("Back", dayGo));
            item->bt_get = Add<uikit::UIButton>(MakeObject("Get", dayGo));
            Ref<engine::GameObject> prizeGo = MakeObject("Prize", dayGo);
            item->item = Add<gameui::UILevelUpItem>(prizeGo);
            item->item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", prizeGo));
            item->item->sp_color = Add<uikit::UISprite>(MakeObject("Frame", prizeGo));
            item->item->lb_num = Add<uikit::UILabel>(MakeObject("Num", prizeGo));
            item->tw = Add<uikit::TweenPosition>(dayGo);
            // Starts disabled, so a tween found enabled later was switched on by the page.
            item->tw->set_enabled(false);
            item->pan = Add<uikit::UIPanel>(dayGo);
            // A known starting depth, against which the claimable day's raise is measured.
            item->pan->set_depth(10);
            m_Page->msgList->Add(item);
        }
        // Start runs once all fields are wired but before any history is stored; each test calls
        // Store and Init itself.
        Frame(); // Start
    }
    void TearDown() override
    {
        // The page's static instance is cleared along with the tables, since its object goes away
        // with this test's scene.
        UIOpenSerCtsConsume::instance = nullptr;
        ConfigsData::cfg_open_ctsConsume = m_GoalsWas.Get();
        ConfigsData::cfg_open_ctsConsumeReward = m_PrizesWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Registered `daysAgo` days before now; the days' (spent gold, prize won) in day order.
    static void Store(uint32_t daysAgo, std::vector<std::pair<uint32_t, uint32_t>> days)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        // Whole days are subtracted, 86400 seconds each: daysAgo 2 gives 1699827200 and makes
        // today day 3.
        player->set_RegTime(kNow - daysAgo * 86400);
        UIGlobal::playerdata = player;
        auto info = tavrec::vm::New<msg::ActivityInfo>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::SerialCon>>>();
        // Entries are numbered from 1 in the order given. The list may be shorter than the current
        // day, which stands for a day with no spending recorded yet.
        uint32_t day = 1;
        for (auto [gold, prize] : days)
        {
            auto entry = tavrec::vm::New<msg::SerialCon>();
            entry->set_Id(day++);
            entry->set_Gold(gold);
            entry->set_Prize(prize);
            list->Add(entry);
        }
        info->set_SerialPrize(list);
        UIGlobal::activityInfo = info;
    }
    // Prize ids count from 1 and the lists from 0, hence the id - 1 here and in the helpers below.
    bool CellShown(uint32_t id) const { return m_Page->items->Get(int(id - 1))->get_gameObject()->get_activeSelf(); }
    bool WonMark(uint32_t id) const { return m_Page->go_select->Get(int(id - 1))->get_activeSelf(); }
    float MarkerX() const { return m_Page->go_move->get_transform()->get_position().x; }
    float CellX(uint32_t id) const { return m_Page->items->Get(int(id - 1))->get_transform()->get_position().x; }
    // Frames until the won prize's copy flies (the walk's end), at most `limit`.
    int WalkFrames(int limit = 400)
    {
        // The walk has no flag to wait for, so its end is read from the first child under animPan.
        // A return equal to `limit` means it never ended. A copy left there by an earlier walk
        // would end the loop at once, so a flight has to finish before the next walk is started.
        int frames = 0;
        while (m_Page->animPan->get_transform()->get_childCount() == 0 && frames < limit)
        {
            Frame();
            ++frames;
        }
        return frames;
    }

    tavrec::gc::Root<UIOpenSerCtsConsume> m_Page;

private:
    tavrec::gc::Root<GoalRows> m_GoalsWas;
    tavrec::gc::Root<PrizeRows> m_PrizesWas;
};

// The number is today's goal less today's gold, never below zero. On day 2 the goal is 200, so 50
// spent leaves 150 and 250 spent leaves 0. Gold from earlier days does not count, and a day
// without an entry counts as nothing spent.
TEST_F(SpendingBoardTest, TheLineTellsWhatTodayStillNeedsAndWonCellsAreMarked)
{
    // Registered days ago, the days' spending and prizes, the line's number.
    const std::vector<std::tuple<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>, int>> cases = {
        {0, {{40, 0}}, 60},                          // day 1: 100 to spend
        {1, {{100, 3}, {50, 0}}, 150},               // day 2: 200
        {1, {{100, 3}, {250, 0}}, 0},                // met
        {2, {{100, 3}, {200, 5}}, 300}};             // day 3 has no entry yet
    for (const auto& [ago, days, need] : cases)
    {
        SCOPED_TRACE(std::to_string(ago) + " days, need " + std::to_string(need));
        Store(ago, days);
        // The same page is built again for each case, so Init has to replace what the previous
        // case left. The checks after the loop look at the last case's board.
        m_Page->Init();
        EXPECT_EQ(Utf8(m_Page->lb_payNum->get_text()),
                  "您还需要消费[00ff66]" + std::to_string(need) + "金币[-]可领取今日奖励");
    }
    // Prizes 3 and 5 won: marked and their items hidden; the rest shown, ten cells less two left.
    EXPECT_FALSE(CellShown(3));
    EXPECT_TRUE(WonMark(3));
    EXPECT_FALSE(CellShown(5));
    EXPECT_TRUE(CellShown(4));
    EXPECT_FALSE(WonMark(4));
    // ids holds the prizes still to be won, here 8.
    EXPECT_EQ(m_Page->ids->Count(), kCells - 2);
    // Index 3 is prize 4, an even id, hence item 4001.
    EXPECT_EQ(m_Page->items->Get(3)->itemId, 4001u);
    EXPECT_FALSE(m_Page->go_collider->get_activeSelf());
    // The idle marker is parked far to the right of the cells, which span x from 0 to 900.
    EXPECT_FLOAT_EQ(m_Page->go_move->get_transform()->get_localPosition().x, 4000.0f);
}

TEST_F(SpendingBoardTest, ADayItemShowsItsGoalItsPrizeOrItsClaim)
{
    // On day 3 this gives one item in each state: day 1 has its prize, day 2 has spent exactly its
    // goal of 200 without a prize, and day 3 has 10 of 300. Meeting the goal exactly is enough to
    // claim.
    Store(2, {{100, 7}, {200, 0}, {10, 0}});
    m_Page->Init();
    Ref<UIOpenSerCtsConsumeMsg> claimed = m_Page->msgList->Get(0);
    Ref<UIOpenSerCtsConsumeMsg> claimable = m_Page->msgList->Get(1);
    Ref<UIOpenSerCtsConsumeMsg> waiting = m_Page->msgList->Get(2);
    // The prize won shows with its count, no button.
    EXPECT_FALSE(claimed->bt_get->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(claimed->item->get_gameObject()->get_activeSelf());
    // Prize 7 is odd and so item 1002, with a count of 7 * 10.
    EXPECT_EQ(claimed->item->itemId, 1002u);
    EXPECT_EQ(Utf8(claimed->item->lb_num->get_text()), "×70");
    EXPECT_EQ(Utf8(claimed->sp_qi->get_spriteName()), "ui_jtjm_zb");
    EXPECT_EQ(Utf8(claimed->sp_bg->get_spriteName()), "ui_dljl_qddb");
    EXPECT_FALSE(claimed->tw->get_enabled());
    // Reached without a prize: the button, the tween playing, the panel two depths up.
    EXPECT_TRUE(claimable->bt_get->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(claimable->item->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(claimable->lb_needNum->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(claimable->sp_qi->get_spriteName()), "ui_jtjm_hb");
    EXPECT_TRUE(claimable->tw->get_enabled());
    // 10 from the set-up plus 2.
    EXPECT_EQ(claimable->pan->get_depth(), 12);
    // Not reached: the goal, nothing else.
    EXPECT_FALSE(waiting->bt_get->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(waiting->item->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(waiting->lb_needNum->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(waiting->lb_needNum->get_text()), "300");
    EXPECT_EQ(Utf8(waiting->sp_qi->get_spriteName()), "ui_jtjm_lb");
    EXPECT_EQ(Utf8(waiting->sp_bg->get_spriteName()), "ui_dljl_qddb_ygq");
    // The claim sends the day.
    claimable->OnGet();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 220);
}

TEST_F(SpendingBoardTest, TheWalkEndsOnTheWonCellThenShowsItAndBuildsThePageAgain)
{
    // Prizes won before (leaving the cells of the walk), the prize the answer names, where the
    // marker must end.
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> days;
        uint32_t won;
        uint32_t endsOn;
    };
    // The earlier entries only serve to take cells off the board: eight won prizes leave cells 9
    // and 10, nine leave only 10. In the last case prize 2 is already won, so the cells left start
    // at 3 and the walk ends there.
    const std::vector<Case> cases = {
        {"ten cells", {{0, 0}}, 7, 7},
        {"ten cells, the first", {{0, 0}}, 1, 1},
        {"two cells", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}}, 10, 10},
        {"one cell", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}}, 10, 10},
        // A prize not among the cells left ends on the first of them.
        {"a prize the board lacks", {{1, 1}, {1, 2}}, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One day fewer than the number of entries, which makes the last entry today's.
        Store(uint32_t(c.days.size() - 1), c.days);
        m_Page->Init();
        Frame();
        // Cleared after Init, so the count checked below contains only the rebuild that follows
        // the walk.
        gameui::ClearRecordedCalls();
        // Plays the part of the server's answer, naming the prize won; the walk starts from here.
        m_Page->GetItem(c.won);
        EXPECT_TRUE(m_Page->go_collider->get_activeSelf());
        // A walk that never ends stops the whole test, as the marker's position would mean
        // nothing.
        ASSERT_LT(WalkFrames(), 400);
        // Read as soon as the flying copy appears, before the rebuilt page can move the marker.
        EXPECT_FLOAT_EQ(MarkerX(), CellX(c.endsOn));
        EXPECT_FALSE(CellShown(c.won));
        // The collider stays on through the walk and the flight, and goes off only with the
        // rebuilt page.
        EXPECT_TRUE(m_Page->go_collider->get_activeSelf());
        // The prize flies for `speed` seconds, then the popup and the page built again.
        for (int i = 0; i < 20; ++i)
            Frame();
        const std::vector<std::string> calls = gameui::RecordedCalls();
        // rfind with position 0 is a test for the start of the text, so whatever follows the
        // method's name in the recorded call is ignored.
        EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                               [](const std::string& call) { return call.rfind("UIPopupManager.ShowGetItems", 0) == 0; }),
                  calls.end());
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIOpenSerCtsConsume.Init"), 1);
        EXPECT_FALSE(m_Page->go_collider->get_activeSelf());
        // Both are back at their starting values, so the next claim begins a fresh walk.
        EXPECT_EQ(m_Page->moveIdex, 0);
        EXPECT_FALSE(m_Page->trun);
    }
}

// StepMove is called directly with no frames between, so the order of places is checked apart from
// any timing.
TEST_F(SpendingBoardTest, TheWalksStepsFollowTheSettingsAndTheCellsLeft)
{
    // Ten cells, startStep 5, endStep 5: 5 slow steps, 50 fast, the positioning steps, then 6
    // slowing shows; the positions run back and forth over the ten cells.
    Store(0, {{0, 0}});
    m_Page->Init();
    std::vector<int> places;
    for (int k = 0; k < 20; ++k)
    {
        // Recorded before the step, so the first entry is the place Init leaves, and the effect of
        // the last step is not recorded.
        places.push_back(m_Page->moveIdex);
        m_Page->StepMove();
    }
    // The walk turns at each end without showing it twice: 9 is followed by 8, and 0 by 1, so the
    // pattern repeats every 18 steps.
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1}));
    // Two cells alternate; one stays.
    Store(0, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}});
    // After 20 steps the marker's place is 2, and Init sets it back to 0. The places index the
    // cells left, not prize ids: 0 is prize 9 here and 1 is prize 10. All eight entries take their
    // cell away although the player registered today.
    m_Page->Init();
    places.clear();
    for (int k = 0; k < 5; ++k)
    {
        places.push_back(m_Page->moveIdex);
        m_Page->StepMove();
    }
    EXPECT_EQ(places, (std::vector<int>{0, 1, 0, 1, 0}));
}
}
}
