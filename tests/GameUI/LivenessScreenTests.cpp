// The liveness screen over a prefab-like set-up: the bar and marks by score, the chests by score
// and claim flags, the rows' texts, progress and done marks, a single row refilled by the
// dispatcher's entry answer, the chest's claim request, and the row taps that stay on the screen.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/GetLivenessPrize.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/LivenessData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UILiveness.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UILiveness;
using gameui::UILivenessMsg;
using gameui::UILivenessRewards;

using LivenessRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLiveness>>;
using ChestRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLivenessReward>>;

// Drives the liveness screen from activity rows like this one and five chest rows, both put into
// the static config tables. Store puts the player's score, claim flags and entries in
// UIGlobal::LivenessData, Enter has the screen draw them, and Chests, Marks and Segments turn the
// widgets into values that compare in one step. The dispatcher's answers are imitated in its own
// order: the stored record changes first, then the screen's update method is called. Taps are sent
// as click messages and judged by the recorded calls and the last message id.
struct ActivityRow
{
    uint32_t id;
    const char* title;
    // Decides what a tap on the row does: here 14 shows the purchase box, 6 starts the arena step
    // and 0 does nothing.
    uint32_t eventType;
    // How often the activity must be done, the right-hand number of the progress text.
    uint32_t num;
    uint32_t points;
};

// Holds the screen with its parts wired by hand, and the table rows it reads. The tables, the
// record and the instances are static, so the real tables are kept aside in SetUp and everything
// static is restored or cleared in TearDown.
class LivenessScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Ref<LivenessRows> activitiesWas = ConfigsData::cfg_liveness;
        m_ActivitiesWas = activitiesWas.Get();
        Ref<ChestRows> chestsWas = ConfigsData::cfg_livenessRewards;
        m_ChestsWas = chestsWas.Get();
        ConfigsData::cfg_liveness = tavrec::vm::New<LivenessRows>();
        ConfigsData::cfg_livenessRewards = tavrec::vm::New<ChestRows>();
        AddItem(1001, "Silver", "icon_stone");
        AddItem(2001, "Chest", "icon_gem");
        // Five chests at 20, 40, 60, 80 and 100 points, each holding ten times its score in items.
        // Only the last has item 2001, so a chest that reads the wrong row is noticed.
        for (uint32_t score = 20; score <= 100; score += 20)
        {
            auto chest = tavrec::vm::New<ConfigsData::TxtLivenessReward>();
            chest->score = score;
            chest->itemId = score == 100 ? 2001 : 1001;
            chest->itemNum = score * 10;
            Ref<ChestRows> chests = ConfigsData::cfg_livenessRewards;
            chests->Set(score, chest);
        }
        // Not in id order: rows follow the table's order.
        for (const ActivityRow& row :
             {ActivityRow{7, "Arena", 6, 3, 10}, ActivityRow{2, "Quiz", 3, 1, 20},
              ActivityRow{5, "Stamina", 14, 2, 5}, ActivityRow{9, "Nothing", 0, 1, 15}})
            AddActivity(row);

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> row = MakeObject("Row", prefabs);
        Ref<UILivenessMsg> msg = Add<UILivenessMsg>(row);
        msg->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", row));
        msg->sp_icon->set_atlas(itemAtlas.Get());
        msg->lb_name = Add<uikit::UILabel>(MakeObject("Name", row));
        msg->lb_num = Add<uikit::UILabel>(MakeObject("Num", row));
        // A marker text: a row that finds no entry in the player's record leaves its label alone,
        // and this is then still there to see.
        msg->lb_num->set_text(Text("prefab"));
        msg->go_finish = MakeObject("Finish", row);

        Ref<engine::GameObject> go = MakeObject("Liveness");
        m_Screen = Add<UILiveness>(go).Get();
        m_Screen->go_livenessMsg = row;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        // Segment, mark and chest with the same index belong together and stand for the same
        // twenty points, so the three lists must be filled in step and in rising order.
        for (int k = 0; k < 5; ++k)
        {
            const std::string n = std::to_string(k);
            m_Screen->sl_all->Add(Add<uikit::UISlider>(MakeObject(("Segment" + n).c_str(), go)));
            m_Screen->go_sl->Add(MakeObject(("Mark" + n).c_str(), go));
            Ref<engine::GameObject> chestGo = MakeObject(("Chest" + n).c_str(), go);
            Ref<UILivenessRewards> chest = Add<UILivenessRewards>(chestGo);
            chest->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", chestGo));
            chest->lb_num = Add<uikit::UILabel>(MakeObject("Num", chestGo));
            chest->bt_get = Add<uikit::UIButton>(MakeObject("Get", chestGo));
            chest->go_hasGet = MakeObject("HasGet", chestGo);
            m_Screen->rewards->Add(chest);
        }
        // Comes after the wiring, so that Start finds the parts and the five chests in place.
        Frame(); // Start
    }
    void TearDown() override
    {
        // These statics outlive the fixture and would otherwise still refer to this test's objects
        // in the next one.
        UILiveness::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_liveness = m_ActivitiesWas.Get();
        ConfigsData::cfg_livenessRewards = m_ChestsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Keyed by the activity's id, though the rows on screen follow the order of insertion and not
    // the id.
    static void AddActivity(const ActivityRow& fixture)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtLiveness>();
        row->id = fixture.id;
        row->title = Text(fixture.title);
        row->eventType = fixture.eventType;
        row->icon = Text("icon_sword");
        row->num = fixture.num;
        row->livenessNum = fixture.points;
        Ref<LivenessRows> rows = ConfigsData::cfg_liveness;
        rows->Set(fixture.id, row);
    }
    static Ref<msg::LivenessData> Entry(uint32_t id, uint32_t num)
    {
        auto entry = tavrec::vm::New<msg::LivenessData>();
        entry->set_Id(id);
        entry->set_Num(num);
        return entry;
    }
    // The player's record: the score, the claim flags and the entries (id, times done).
    static void Store(uint32_t score, uint32_t prize,
                      std::initializer_list<std::pair<uint32_t, uint32_t>> done = {})
    {
        auto record = tavrec::vm::New<msg::Liveness>();
        record->set_Score(score);
        record->set_Prize(prize);
        auto entries = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::LivenessData>>>();
        for (auto [id, num] : done)
            entries->Add(Entry(id, num));
        record->set_Data(entries);
        // The whole record is replaced, so flags and entries of an earlier case cannot carry over.
        UIGlobal::LivenessData = record;
    }
    // No frame is needed here: OnEnter fills the rows, bar and chests itself, and the tests read
    // them straight away. Messages and calls made while entering are dropped so that later checks
    // see only the test's own.
    void Enter()
    {
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // The index is the place in the table: 0 is activity 7, 1 is 2, 2 is 5 and 3 is 9.
    Ref<UILivenessMsg> Row(int32_t at) const { return m_Screen->msgs->Get(at); }
    Ref<UILivenessRewards> Chest(int32_t at) const { return m_Screen->rewards->Get(at); }
    // Each chest as "-" (no button), "get" (claimable) or "got" (claimed mark).
    std::string Chests() const
    {
        std::string states;
        for (int32_t i = 0; i < m_Screen->rewards->Count(); ++i)
        {
            const bool button = Chest(i)->bt_get->get_gameObject()->get_activeSelf();
            const bool got = Chest(i)->go_hasGet->get_activeSelf();
            // A chest with both its button and its claimed mark reads "both", which no case
            // expects, so a half-updated chest fails the comparison.
            states +=
                std::string(i > 0 ? " " : "") + (got ? (button ? "both" : "got") : (button ? "get" : "-"));
        }
        return states;
    }
    // One digit per mark from the lowest threshold up, so "11000" means that 20 and 40 points are
    // reached.
    std::string Marks() const
    {
        std::string lit;
        for (int32_t i = 0; i < m_Screen->go_sl->Count(); ++i)
            lit += m_Screen->go_sl->Get(i)->get_activeSelf() ? '1' : '0';
        return lit;
    }
    // The fill of each segment from 0 to 1, lowest first.
    std::vector<float> Segments() const
    {
        std::vector<float> values;
        for (int32_t i = 0; i < m_Screen->sl_all->Count(); ++i)
            values.push_back(m_Screen->sl_all->Get(i)->get_value());
        return values;
    }

    tavrec::gc::Root<UILiveness> m_Screen;

private:
    tavrec::gc::Root<LivenessRows> m_ActivitiesWas;
    tavrec::gc::Root<ChestRows> m_ChestsWas;
};

// Segment k, counted from 0, shows (score - 20k) / 20 held between 0 and 1. At 45 points the third
// gets (45 - 40) / 20 = 0.25, and at 79 the fourth gets 0.95 while its mark stays dark and its
// chest closed. Bit k of the prize marks chest k as claimed, so 0b101 covers the first and third.
// At 130 points the bar simply stays full.
TEST_F(LivenessScreenTest, TheBarMarksAndChestsFollowTheScoreAndTheClaimFlags)
{
    const std::vector<std::tuple<uint32_t, uint32_t, const char*, std::vector<float>, const char*>> cases = {
        {0, 0, "00000", {0, 0, 0, 0, 0}, "- - - - -"},
        {45, 0, "11000", {1, 1, 0.25f, 0, 0}, "get get - - -"},
        {79, 0, "11100", {1, 1, 1, 0.95f, 0}, "get get get - -"},
        {79, 0b101, "11100", {1, 1, 1, 0.95f, 0}, "got get got - -"},
        {80, 0, "11110", {1, 1, 1, 1, 0}, "get get get get -"},
        {100, 0b11111, "11111", {1, 1, 1, 1, 1}, "got got got got got"},
        {130, 0b01111, "11111", {1, 1, 1, 1, 1}, "got got got got get"},
    };
    for (const auto& [score, prize, marks, segments, chests] : cases)
    {
        SCOPED_TRACE(std::to_string(score) + " points, prize " + std::to_string(prize));
        Store(score, prize);
        // The same screen is entered for each case, so a value left from the case before would
        // show, for example when 130 points follow five claimed chests.
        Enter();
        EXPECT_EQ(Marks(), marks);
        const std::vector<float> values = Segments();
        // An ASSERT because the loop below indexes both lists by the same count.
        ASSERT_EQ(values.size(), segments.size());
        for (size_t k = 0; k < values.size(); ++k)
            EXPECT_FLOAT_EQ(values[k], segments[k]) << "segment " << k;
        EXPECT_EQ(Chests(), chests);
    }
}

TEST_F(LivenessScreenTest, ChestsShowTheirTableItemAndClaimTheirThresholdOnce)
{
    Store(79, 0);
    Enter();
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The slot is counted from 1 while the list index starts at 0.
        EXPECT_EQ(Chest(i)->slot, uint32_t(i + 1));
        EXPECT_EQ(Chest(i)->itemId, i == 4 ? 2001u : 1001u);
        // Ten times the chest's threshold of 20 * (i + 1) points.
        EXPECT_EQ(Chest(i)->itemNum, uint32_t(200 * (i + 1)));
    }
    // The claim button's click sends the chest's threshold; nothing changes until the answer.
    Chest(2)->bt_get->SendMessage(Text("OnClick"));
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 200);
    // The request names the chest by its score and not by its slot: index 2 is 60 points.
    EXPECT_EQ(msg::GetLivenessPrize::Deserialize(SentBody())->get_Score(), 60u);
    EXPECT_EQ(Chests(), "get get get - -");
    // The dispatcher's answer stores the new flags first, then redraws the chests.
    Ref<msg::Liveness> held = UIGlobal::LivenessData;
    // Bit 2 belongs to the chest at index 2, and the chests are redrawn from this record only when
    // UpdateRewards runs.
    held->set_Prize(0b100);
    m_Screen->UpdateRewards();
    EXPECT_EQ(Chests(), "get get got - -");
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UILiveness.UpdateRewards"}));
    // A tap on the chest's item opens no information box.
    gameui::ClearRecordedCalls();
    Chest(0)->SendMessage(Text("OnClick"));
    // Checks that the tap made no recorded call at all, not just no call to one particular box.
    EXPECT_TRUE(gameui::RecordedCalls().empty());
}

TEST_F(LivenessScreenTest, RowsShowTitlePointsAndProgressInTableOrder)
{
    // Activity 9 has no entry on purpose, and the score of 30 plays no part in the rows.
    Store(30, 0, {{7, 3}, {2, 0}, {5, 1}});
    Enter();
    ASSERT_EQ(m_Screen->msgs->Count(), 4);
    EXPECT_EQ(m_Screen->go_msgs->Count(), 4);
    // The sum of the points of the table's rows, 10 + 20 + 5 + 15, which also counts the activity
    // the player has no entry for.
    EXPECT_FLOAT_EQ(m_Screen->all, 50.0f);
    // The done mark needs the count to reach the required number: 3 of 3 has it, 1 of 2 does not.
    const std::vector<std::tuple<uint32_t, const char*, const char*, bool>> rows = {
        {7, "[ff9000]Arena\n[00ff66] + 10[-][FFFFFF]活跃值[-]", "3/3", true},
        {2, "[ff9000]Quiz\n[00ff66] + 20[-][FFFFFF]活跃值[-]", "0/1", false},
        {5, "[ff9000]Stamina\n[00ff66] + 5[-][FFFFFF]活跃值[-]", "1/2", false},
        // Not in the player's record: no progress, no done mark.
        {9, "[ff9000]Nothing\n[00ff66] + 15[-][FFFFFF]活跃值[-]", "prefab", false},
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const auto& [id, name, num, done] = rows[size_t(i)];
        EXPECT_EQ(Row(i)->localId, id);
        EXPECT_EQ(Utf8(Row(i)->lb_name->get_text()), name);
        EXPECT_EQ(Utf8(Row(i)->lb_num->get_text()), num);
        EXPECT_EQ(Row(i)->go_finish->get_activeSelf(), done);
        EXPECT_EQ(Utf8(Row(i)->sp_icon->get_spriteName()), "icon_sword");
    }
    // A second entry builds the rows afresh.
    Enter();
    // Four again and not eight, so entering clears the old rows before it builds new ones.
    EXPECT_EQ(m_Screen->msgs->Count(), 4);
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->msgs->Count(), 0);
    // The row components and their objects are kept in two lists, and leaving has to empty both.
    EXPECT_EQ(m_Screen->go_msgs->Count(), 0);
}

TEST_F(LivenessScreenTest, AnEntryAnswerRefillsOnlyItsRow)
{
    Store(30, 0, {{7, 2}, {2, 0}});
    Enter();
    ASSERT_EQ(Utf8(Row(0)->lb_num->get_text()), "2/3");
    Ref<msg::Liveness> held = UIGlobal::LivenessData;
    held->get_Data()->Set(0, Entry(7, 3));
    // Changed in the record as well but not announced. If the update filled every row again, row 1
    // would change from "0/1" to "1/1".
    held->get_Data()->Set(1, Entry(2, 1));
    // The row is found by the entry's id, so only activity 7 moves from 2 to 3 of 3 and gains its
    // done mark.
    m_Screen->UpdateMsg(Entry(7, 3));
    EXPECT_EQ(Utf8(Row(0)->lb_num->get_text()), "3/3");
    EXPECT_TRUE(Row(0)->go_finish->get_activeSelf());
    EXPECT_EQ(Utf8(Row(1)->lb_num->get_text()), "0/1") << "only the answer's row is filled again";
    // An activity no row shows changes nothing.
    m_Screen->UpdateMsg(Entry(42, 1));
    EXPECT_EQ(Utf8(Row(1)->lb_num->get_text()), "0/1");
    // The call for 42 is recorded too, so the answer did arrive and was dropped for want of a row.
    EXPECT_EQ(gameui::RecordedCalls(),
              (std::vector<std::string>{"UILiveness.UpdateMsg(7)", "UILiveness.UpdateMsg(42)"}));
}

TEST_F(LivenessScreenTest, TheStaminaRowShowsThePurchaseBoxAndAnUnknownKindDoesNothing)
{
    Ref<engine::GameObject> boxes = MakeObject("Boxes");
    // The purchase box is reached through this static instance, which has to be set before the
    // tap.
    gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    Store(0, 0);
    Enter();
    Row(2)->SendMessage(Text("OnClick"));
    // Row 3 has event type 0, so the single recorded call below must come from the stamina row
    // alone.
    Row(3)->SendMessage(Text("OnClick"));
    Frame();
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIBoxManager.CommonBuy(1)"}));
    // The arena row starts its navigation step on the row, the liveness screen left open below.
    Row(0)->SendMessage(Text("OnClick"));
    // Several frames, so that a step spread over more than one of them has time to run before the
    // check.
    for (int i = 0; i < 4; ++i)
        Frame();
    // Still only the earlier purchase call: the arena tap opened no box and recorded nothing of
    // its own.
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIBoxManager.CommonBuy(1)"}));
    EXPECT_EQ(UILiveness::instance.Get(), m_Screen.Get()) << "the screen stays open";
}

TEST_F(LivenessScreenTest, TheDispatchersCallsOnAScreenWithoutItsPartsDoNothingElse)
{
    // The answer tests' screen: no prefab parts, no rows.
    Ref<UILiveness> bare = tavrec::vm::New<UILiveness>();
    // A valid record is stored, so that the missing parts are the only thing each call has to cope
    // with.
    Store(55, 0b1);
    bare->UpdateSlider();
    bare->UpdateRewards();
    bare->UpdateMsg(Entry(7, 1));
    // Each call is recorded even though there is nothing to draw, and in the order they were made.
    EXPECT_EQ(gameui::RecordedCalls(),
              (std::vector<std::string>{"UILiveness.UpdateSlider", "UILiveness.UpdateRewards",
                                        "UILiveness.UpdateMsg(7)"}));
}
}
}
