// The hero road over a prefab-like set-up and fixture floors: the tiles the player may see (the
// top floor shown as the one below), the group tips, the floor rows, the return from a battle,
// the sweep checks and countdown, the daily reset, the rank rows' medals, and the battle's start
// and reward answers.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/CleanHeroLoadPrize.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Msg/Classes/StartHeroLoad.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Hero/UIHerosArms.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIHerosArms;
using gameui::UIHerosArmsLevel;
using gameui::UIHerosArmsSectionMsg;
using gameui::UIHeroRoadRankMsg;
using tavrec::vm::New;
using FloorRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHerosRoad>>;

// The cases fill these by position, so the order matters. As the cases use them, state is 0
// without a sweep, 1 while one runs and 2 when its reward waits; reset is 1 while the day's reset
// is left; cleanTime is the second at which the sweep ends.
struct Progress
{
    uint32_t maxFloor, curFloor, cleanStart, cleanTime, state, reset;
};

// Builds the screen with its ten group tiles, ten floor rows and a rank row template over a table
// of 100 floors. A test sets the player's progress with Set, then calls the screen's own handlers
// and reads widgets, tips and the last message number.
class HeroRoadTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        BindKeepAcrossLoads(); // the battle start switches to the battle level
        m_FloorsWas = ConfigsData::cfg_herosRoad.Get();
        ConfigsData::cfg_herosRoad = New<FloorRows>();
        for (uint32_t floor = 1; floor <= 100; ++floor)
        {
            auto row = New<ConfigsData::TxtHerosRoad>();
            row->id = floor;
            // Integer division rounds up to groups of ten: floor 10 gives 19 / 10 = 1, floor 11
            // gives 20 / 10 = 2 and floor 100 gives 109 / 10 = 10.
            row->group = (floor + 9) / 10;
            row->name = Text(("Group" + std::to_string(row->group)).c_str());
            row->sectionName = Text(("Floor" + std::to_string(floor)).c_str());
            ConfigsData::cfg_herosRoad->Set(floor, row);
        }
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // Switched off before the component is added, so the message box does not start by itself
        // in a test.
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> go = MakeObject("HeroRoad");
        // The screen stays inactive until every widget is wired. Switched on earlier, it could
        // start with empty fields.
        go->SetActive(false);
        m_Road = Add<UIHerosArms>(go).Get();
        for (int32_t g = 1; g <= 10; ++g)
        {
            Ref<engine::GameObject> tileGo = MakeObject("Tile", go);
            Ref<UIHerosArmsLevel> tile = Add<UIHerosArmsLevel>(tileGo);
            // The tile's own number must agree with its place in the list, because Tile(group)
            // finds it at index group - 1.
            tile->level = g;
            tile->lb_name = Add<uikit::UILabel>(MakeObject("Name", tileGo));
            tile->lb_state = Add<uikit::UILabel>(MakeObject("State", tileGo));
            tile->sp_color = Add<uikit::UISprite>(MakeObject("Colour", tileGo));
            tile->go_icon = MakeObject("Reward", tileGo);
            tile->go_pass = MakeObject("Pass", tileGo);
            m_Road->levels->Add(tile);
        }
        m_Road->ui_section = MakeObject("Section", go);
        m_Road->ui_section->SetActive(false);
        // One row for each floor of a group. Row i of group g shows floor (g - 1) * 10 + i + 1, so
        // row 4 of group 3 is floor 25.
        for (int32_t i = 0; i < 10; ++i)
        {
            Ref<engine::GameObject> rowGo = MakeObject("Floor", m_Road->ui_section);
            Ref<UIHerosArmsSectionMsg> row = Add<UIHerosArmsSectionMsg>(rowGo);
            row->lb_name = Add<uikit::UILabel>(MakeObject("Name", rowGo));
            row->bt_button = Add<uikit::UIButton>(rowGo);
            row->go_pass = MakeObject("Pass", rowGo);
            row->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", rowGo));
            row->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", rowGo));
            m_Road->sectionMsgs->Add(row);
        }
        m_Road->bt_mop_up = Add<uikit::UIButton>(MakeObject("Sweep", go));
        m_Road->bt_get = Add<uikit::UIButton>(MakeObject("Get", go));
        m_Road->bt_reset = Add<uikit::UIButton>(MakeObject("Reset", go));
        m_Road->go_getIcon = MakeObject("GetIcon", go);
        m_Road->lb_time = Add<uikit::UILabel>(MakeObject("Time", go));
        m_Road->ui_rank = MakeObject("Rank", go);
        m_Road->ui_rank->SetActive(false);
        m_Road->grid = Add<uikit::UIGrid>(MakeObject("RankGrid", m_Road->ui_rank));
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // Keeps the rank row template out of the scene; the rows that ShowRank fills are counted
        // separately in rankMsg.
        prefabs->SetActive(false);
        Ref<engine::GameObject> rankRow = MakeObject("RankRow", prefabs);
        Ref<UIHeroRoadRankMsg> rank = Add<UIHeroRoadRankMsg>(rankRow);
        rank->lb_slot = Add<uikit::UILabel>(MakeObject("Slot", rankRow));
        rank->lb_name = Add<uikit::UILabel>(MakeObject("Name", rankRow));
        rank->lb_camp = Add<uikit::UILabel>(MakeObject("Camp", rankRow));
        rank->lb_level = Add<uikit::UILabel>(MakeObject("Level", rankRow));
        rank->sp_slot = Add<uikit::UISprite>(MakeObject("Medal", rankRow));
        m_Road->go_rank = rankRow;
        go->SetActive(true);
        Frame(); // Start
    }
    // The screen's instance and the return marker are statics too. A marker left at 7 would make
    // the next screen act as if it came back from a battle.
    void TearDown() override
    {
        UIHerosArms::instance = nullptr;
        gameui::UIBackMainScene::backUI = 0;
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_herosRoad = m_FloorsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Replaces the whole record, so nothing of an earlier case remains. It does not refresh the
    // screen: call Init or the handler under test afterwards.
    void Set(const Progress& p)
    {
        auto road = New<msg::HeroLoad>();
        road->set_MaxFloor(p.maxFloor);
        road->set_CurFloor(p.curFloor);
        road->set_CleanStart(p.cleanStart);
        road->set_CleanTime(p.cleanTime);
        road->set_State(p.state);
        road->set_Reset(p.reset);
        UIGlobal::herosRoad = road;
    }
    // Counts the tiles' own active flags, so the result does not depend on whether a parent is
    // shown.
    int32_t VisibleTiles() const
    {
        int32_t shown = 0;
        for (int32_t i = 0; i < m_Road->levels->Count(); ++i)
            shown += Ref<UIHerosArmsLevel>(m_Road->levels->Get(i))->get_gameObject()->get_activeSelf() ? 1 : 0;
        return shown;
    }
    Ref<UIHerosArmsLevel> Tile(int32_t group) const { return m_Road->levels->Get(group - 1); }
    static std::string Label(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }

    tavrec::gc::Root<UIHerosArms> m_Road;

private:
    tavrec::gc::Root<FloorRows> m_FloorsWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

// The last tile shown is the group of the floor after the highest one cleared: 0 leads to floor 1
// and one tile, 10 to floor 11 and two. Cleared floor 100 would lead to a floor 101 in an eleventh
// group, so Init stores 99 and ten tiles remain.
TEST_F(HeroRoadTest, TheTilesShowTheGroupsThePlayerMaySee)
{
    struct Case
    {
        const char* name;
        Progress progress;
        uint32_t storedMax;
        int32_t tiles;
    };
    const Case cases[] = {
        {"a fresh player", {0, 1, 0, 0, 0, 1}, 0, 1},
        {"ten floors cleared", {10, 11, 0, 0, 0, 1}, 10, 2},
        {"the top floor cleared counts as 99", {100, 100, 0, 0, 0, 1}, 99, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Set(c.progress);
        m_Road->Init();
        EXPECT_EQ(UIGlobal::herosRoad->get_MaxFloor(), c.storedMax);
        EXPECT_EQ(VisibleTiles(), c.tiles);
    }
    // Floors 1 to 39 cleared, the run at 25 with a finished sweep from floor 12.
    Set({39, 25, 12, 0, 2, 1});
    // The run at 25 makes group 3 the current one, the sweep start at 12 marks group 2, and the
    // highest floor 39 keeps group 4 in view though the run has not reached it.
    m_Road->Init();
    EXPECT_TRUE(Tile(1)->go_pass->get_activeSelf()) << "a cleared group";
    EXPECT_FALSE(Tile(2)->go_pass->get_activeSelf()) << "the sweeping group shows white";
    EXPECT_TRUE(Tile(2)->go_icon->get_activeSelf()) << "its reward waits";
    EXPECT_FALSE(Tile(3)->go_pass->get_activeSelf()) << "the current group";
    EXPECT_FALSE(Tile(4)->go_pass->get_activeSelf()) << "a locked group";
    EXPECT_FALSE(m_Road->bt_reset->get_isEnabled()) << "no reset while a reward waits";
    // Now the sweep starts at 21, so the current group and the sweeping group are the same one,
    // and the sweep's caption must win.
    Set({39, 25, 21, 0, 1, 1});
    m_Road->Init();
    EXPECT_EQ(Label(Tile(3)->lb_state), "扫荡中...");
}

// Whether a group is open depends on the current floor and not on the highest: with the run at 25,
// group 4 is refused although floor 30 was cleared before. A sweep that starts in a cleared group
// opens it again, as with floor 12 and group 2.
TEST_F(HeroRoadTest, ATileOpensItsGroupOrTipsWhyItCannot)
{
    struct Case
    {
        const char* name;
        Progress progress;
        int32_t group;
        const char* tip; // null: the panel opens
    };
    const Case cases[] = {
        {"the current group", {30, 25, 0, 0, 0, 1}, 3, nullptr},
        {"a locked group", {30, 25, 0, 0, 0, 1}, 4, "请先通关前面的关卡先"},
        {"a cleared group", {30, 25, 0, 0, 0, 1}, 1, "此关卡已全部通关"},
        {"a cleared group that holds the sweep", {30, 25, 12, 0, 1, 1}, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Set(c.progress);
        // The panel and the tips both last from case to case, so a refused click would otherwise
        // see the panel an earlier case opened.
        m_Road->ui_section->SetActive(false);
        UIGlobal::commonTips->Clear();
        Tile(c.group)->Click();
        EXPECT_EQ(PendingTips(), c.tip != nullptr ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        EXPECT_EQ(m_Road->ui_section->get_activeSelf(), c.tip == nullptr);
    }
    // The current group's rows: cleared, the one to fight, locked.
    Set({30, 25, 0, 0, 0, 1});
    m_Road->OnChallenge(3);
    // Indexes 3, 4 and 5 are floors 24, 25 and 26. Floor 26 is locked although the highest floor
    // is 30, because the rows follow the current run.
    Ref<UIHerosArmsSectionMsg> cleared = m_Road->sectionMsgs->Get(3), next = m_Road->sectionMsgs->Get(4),
                               locked = m_Road->sectionMsgs->Get(5);
    EXPECT_EQ(Label(next->lb_name), "Floor25");
    EXPECT_TRUE(cleared->go_pass->get_activeSelf());
    EXPECT_EQ(Utf8(cleared->sp_bg->get_spriteName()), "ui_yxzl_fb_ytg");
    EXPECT_FALSE(cleared->bt_button->get_isEnabled());
    EXPECT_TRUE(next->bt_button->get_isEnabled());
    EXPECT_EQ(Utf8(locked->sp_bg->get_spriteName()), "ui_yxzl_fb_xkq");
    EXPECT_FALSE(locked->bt_button->get_isEnabled());
    // No sweep runs and the run is below the highest floor, so a sweep is on offer and there is no
    // reward to fetch.
    EXPECT_TRUE(m_Road->bt_mop_up->get_isEnabled());
    EXPECT_FALSE(m_Road->bt_get->get_gameObject()->get_activeSelf());
}

// Floors and monster teams the content lacks show empty and are logged once each however often the
// screen is filled; a floor's group then comes from its number: the next floor's row missing hides no group,
// the current floor's locks the player out of none.
TEST_F(HeroRoadTest, FloorsTheTableLacksShowEmptyAndAreLoggedOnce)
{
    // Has to exist before the first fill, or the single line logged for each missing entry would
    // be lost.
    ovrintest::LogCapture log;
    // These are the current floor, another floor of its group and the floor after the highest one
    // cleared. By number 31 still falls in group 4, as (31 + 9) / 10 = 4, so four tiles are
    // expected below.
    for (uint32_t floor : {25u, 27u, 31u})
        ConfigsData::cfg_herosRoad->Remove(floor);
    // A floor whose monster team the content lacks shows no leader's head.
    Ref<ConfigsData::TxtHerosRoad> unmanned;
    ASSERT_TRUE(ConfigsData::cfg_herosRoad->TryGetValue(28u, &unmanned));
    // The row is the table's own object, so the change is seen by the screen. The floor keeps its
    // name and loses only the leader's head.
    unmanned->monsterId = 900;
    Set({30, 25, 0, 0, 0, 1});
    // The second fill meets the same gaps again. It must show the same screen, and the counts
    // after the loop must still be one for each line.
    for (int fill = 0; fill < 2; ++fill)
    {
        SCOPED_TRACE(fill);
        m_Road->Init();
        EXPECT_EQ(VisibleTiles(), 4);
        EXPECT_TRUE(Tile(2)->go_pass->get_activeSelf()) << "a cleared group";
        EXPECT_FALSE(Tile(3)->go_pass->get_activeSelf()) << "the current group";
        UIGlobal::commonTips->Clear();
        Tile(3)->Click();
        EXPECT_EQ(PendingTips(), std::vector<std::string>{});
        ASSERT_TRUE(m_Road->ui_section->get_activeSelf());
        EXPECT_EQ(Label(m_Road->sectionMsgs->Get(4)->lb_name), "");
        // The missing row empties the label but does not disable the button, so a gap in the table
        // cannot stop the player's run at this floor.
        EXPECT_TRUE(m_Road->sectionMsgs->Get(4)->bt_button->get_isEnabled()) << "the floor to fight";
        EXPECT_EQ(Label(m_Road->sectionMsgs->Get(6)->lb_name), "");
        EXPECT_EQ(Label(m_Road->sectionMsgs->Get(7)->lb_name), "Floor28");
    }
    for (const char* line : {"cfg_herosRoad has no entry 25", "cfg_herosRoad has no entry 27", "cfg_herosRoad has no entry 31",
                             "cfg_MonsterTeam has no entry 900"})
        EXPECT_EQ(log.CountMessagesContaining(line), 1u) << line;
}

// Floor 11 is the first of group 2, so the player has just finished group 1 and stays on the
// overview. Floor 15 is inside its group, which opens again for the next fight.
TEST_F(HeroRoadTest, BackFromABattleOpensTheCurrentGroupUnlessItStartsOne)
{
    for (uint32_t floor : {11u, 15u})
    {
        SCOPED_TRACE(floor);
        Set({20, floor, 0, 0, 0, 1});
        m_Road->ui_section->SetActive(false);
        // The value the battle start leaves behind, as the last test checks. Init uses it up and
        // sets it to 0, so a later refresh does not open the panel again.
        gameui::UIBackMainScene::backUI = 7;
        m_Road->Init();
        EXPECT_EQ(m_Road->ui_section->get_activeSelf(), floor == 15);
        EXPECT_EQ(gameui::UIBackMainScene::backUI, 0);
    }
}

// A request goes out only when no check refuses it; a refusal sends nothing and gives exactly one
// tip. The running sweep and the waiting reward block both buttons, each with its own text. A run
// at 41 with a highest floor of 40 has nothing left to sweep.
TEST_F(HeroRoadTest, SweepingAndResettingCheckTheProgressFirst)
{
    struct Case
    {
        const char* name;
        Progress progress;
        bool reset; // else the sweep button
        int32_t sent;
        const char* tip;
    };
    const Case cases[] = {
        {"a fresh run below the highest floor", {40, 1, 0, 0, 0, 1}, false, 123, nullptr},
        {"the run past the highest floor", {40, 41, 0, 0, 0, 1}, false, 0, "没有可扫荡的关卡！"},
        {"a sweep running", {40, 1, 1, 0, 1, 1}, false, 0, "请先完成前面的扫荡！"},
        {"a sweep's reward waiting", {40, 1, 1, 0, 2, 1}, false, 0, "请先领取前面的扫荡奖励！"},
        {"the day's reset", {40, 30, 0, 0, 0, 1}, true, 206, nullptr},
        {"the day's reset used", {40, 30, 0, 0, 0, 0}, true, 0, "每天只可以重置一次!"},
        {"a reset while sweeping", {40, 30, 1, 0, 1, 1}, true, 0, "扫荡中...扫荡完成后再重置！"},
        {"a reset with the reward waiting", {40, 30, 1, 0, 2, 1}, true, 0, "请先领取扫荡奖励后再重置！"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Set(c.progress);
        UIGlobal::commonTips->Clear();
        // The number of the last message stays until the next one is sent, so without this a
        // refused case would read the one before it.
        gamenet::NetworkMgr::recMsgId = 0;
        if (c.reset)
            m_Road->OnReset();
        else
            m_Road->OnMop_Up();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, c.sent);
        EXPECT_EQ(PendingTips(), c.tip != nullptr ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
    }
}

// The time left is the sweep's end minus the clock: 3661 seconds are one hour, one minute and one
// second. Hours are neither turned into days nor cut to two digits, so 100 * 3600 + 5 gives
// 100:00:05.
TEST_F(HeroRoadTest, TheCountdownShowsHoursMinutesAndSecondsBeyondNinetyNineHours)
{
    const uint32_t now = 1000000;
    gameui::UITimer::second = now;
    struct Case
    {
        uint32_t cleanTime;
        const char* text;
    };
    // The last case ends before the clock. The values are unsigned, so a plain subtraction would
    // wrap to 4294967291 seconds; an end that is reached or past must give an empty text.
    for (const Case& c : {Case{now + 3661, "01:01:01"}, Case{now + 100 * 3600 + 5, "100:00:05"}, Case{now, ""}, Case{now - 5, ""}})
    {
        Set({40, 25, 21, c.cleanTime, 1, 1});
        m_Road->UpdateTime();
        EXPECT_EQ(Label(m_Road->lb_time), c.text);
    }
}

TEST_F(HeroRoadTest, RankRowsGetMedalsForTheFirstThree)
{
    auto ranks = New<tavrec::vm::corlib::List<Ref<msg::RankData>>>();
    for (uint32_t slot = 1; slot <= 4; ++slot)
    {
        auto r = New<msg::RankData>();
        r->set_Slot(slot);
        r->set_Name(Text("P"));
        // The first row gets the other camp, so both camp names are covered by one list.
        r->set_Camp(slot == 1 ? 1 : 2);
        r->set_Value(30 + slot);
        ranks->Add(r);
    }
    m_Road->ShowRank(ranks);
    // Stops the test here when rows are missing, as the reads below would go past the end of the
    // list.
    ASSERT_EQ(m_Road->rankMsg->Count(), 4);
    EXPECT_TRUE(m_Road->ui_rank->get_activeSelf());
    // The label's text is compared raw, with its colour codes. The fourth place has none and hides
    // its medal sprite.
    const char* slots[] = {"[FFFF00]1", "[808080]2", "[CC9933]3", "4"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Label(Ref<UIHeroRoadRankMsg>(m_Road->rankMsg->Get(i))->lb_slot), slots[i]);
    Ref<UIHeroRoadRankMsg> first = m_Road->rankMsg->Get(0), fourth = m_Road->rankMsg->Get(3);
    EXPECT_EQ(Utf8(first->sp_slot->get_spriteName()), "ui_hdjm_shpm_dy");
    EXPECT_EQ(Label(first->lb_camp), "秩序");
    EXPECT_EQ(Label(fourth->lb_camp), "混沌");
    // The value of the first row is 30 + 1, shown as the floor reached.
    EXPECT_EQ(Label(first->lb_level), "第[ff9000]31[-]关");
    EXPECT_FALSE(fourth->sp_slot->get_gameObject()->get_activeSelf());
    // Leaving the ranking must drop the row objects, or the next opening would add its rows to the
    // old ones.
    m_Road->OnExitRank();
    EXPECT_EQ(m_Road->rankGoList->Count(), 0);
}

TEST_F(HeroRoadTest, TheBattleStartAnswerLoadsTheBattleOrTipsADataError)
{
    // Encodes a real answer into a stream, the form AnsNetWork takes it in, so the decoding is
    // tested too. Only the result differs between the two calls.
    auto encode = [](uint32_t result) {
        auto start = New<msg::StartHeroLoad>();
        start->set_Id(3);
        start->set_Result(result);
        return New<tavrec::vm::corlib::MemoryStream>(msg::StartHeroLoad::SerializeToBytes(start));
    };
    UIGlobal::commonTips->Clear();
    // The refused answer comes first, while no battle has been prepared. Any result other than 0
    // used here stands for a refusal and must end in a tip.
    m_Road->AnsNetWork(121, encode(5));
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"数据异常"});
    m_Road->AnsNetWork(121, encode(0));
    // On success the answer sets the kind of battle, the marker for the way back to this screen
    // and the level to load.
    EXPECT_EQ(UIGlobal::warType, 11);
    EXPECT_EQ(gameui::UIBackMainScene::backUI, 7);
    EXPECT_EQ(Utf8(UIGlobal::LoadMap), "MainGame");
}
}
}
