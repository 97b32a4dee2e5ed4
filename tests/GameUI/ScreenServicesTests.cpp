// The screens' shared services: reward lists grown by level from copies of the table's entries,
// merged refine lines, the dungeon's star sums and furthest sections, closing every screen at once,
// the chat filter's blocked words, and entering a duel from the server's fight data.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/HeadInfo.tav.h"
#include "Game/Msg/Classes/PkFightData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Refine.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Game/UI/UIWindowAnimation2.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/PlayersBattleDataCases.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UI;
using gameui::UIGlobal;
using gameui::UIManager;
using gameui::UIMethod;
using gameuitest::NavScreen;

// The shape of a config table in these tests: row id to row reference. A test builds a small one
// and assigns it whole to a ConfigsData static.
template <class Row>
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;
using RefineList = tavrec::vm::corlib::List<Ref<msg::Refine>>;

// The services under test read and write static state, so each test runs between a SetUp that
// saves the config tables and empties the screen registries and a TearDown that puts the tables
// back. A test may therefore assign its own table to one of the four saved statics without
// restoring it; another table needs its own save and restore, as EnterVSFightTest does for the
// heroes.
class ScreenServicesTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // Built here and not with the fixture object, so it starts after the base set-up. Nothing
        // resets it, so it lasts until the fixture is destroyed.
        m_Log.emplace();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The tables are saved before a test can assign its own; saving later would put a test's
        // table back in TearDown.
        m_Challeng = ConfigsData::cfg_challengReward;
        m_Reward = ConfigsData::cfg_Reward;
        m_Sections = ConfigsData::cfg_FB_Section;
        m_NoShow = ConfigsData::cfg_noShowString;
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
    }
    void TearDown() override
    {
        // The base tear-down runs first, so the statics still hold the test's tables while it
        // works. The originals stay reachable through the roots until they are assigned back
        // below.
        ScriptFrameTest::TearDown();
        ConfigsData::cfg_challengReward = m_Challeng.Get();
        ConfigsData::cfg_Reward = m_Reward.Get();
        ConfigsData::cfg_FB_Section = m_Sections.Get();
        ConfigsData::cfg_noShowString = m_NoShow.Get();
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
        // SetUp does not clear these two, so a screen left in them here would still be seen by the
        // next test.
        UIManager::curScript = nullptr;
        UIManager::recScript = nullptr;
        UIGlobal::Reset();
    }
    // Each pair is a section id and its stars. The call replaces the whole dungeon record, so a
    // second call in one test forgets the sections of the first.
    static void Cleared(std::initializer_list<std::pair<uint32_t, uint32_t>> sections)
    {
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Section>>>();
        for (auto [id, stars] : sections)
        {
            auto section = tavrec::vm::New<msg::Section>();
            section->set_SectionId(id);
            section->set_Score(stars);
            list->Add(section);
        }
        auto dungeon = tavrec::vm::New<msg::DungeonData>();
        dungeon->set_Sections(list);
        UIGlobal::dungeronData = dungeon;
    }
    // Each tuple is type, value, slot, count, in that order. Lines with the same type stay
    // separate here, since merging them is the work of AddRefine. Empty braces give an empty list,
    // which is a different input from the null list the merge test also passes.
    static Ref<RefineList> Refines(std::initializer_list<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> lines)
    {
        auto list = tavrec::vm::New<RefineList>();
        for (auto [type, value, slot, num] : lines)
        {
            auto line = tavrec::vm::New<msg::Refine>();
            line->set_Type(type);
            line->set_Value(value);
            line->set_Slot(slot);
            line->set_Num(num);
            list->Add(line);
        }
        return list;
    }

    // Once a static points at a test's table, the root is what keeps the original from being
    // collected before TearDown.
    tavrec::gc::Root<Rows<ConfigsData::TxtFB_Reward>> m_Challeng;
    tavrec::gc::Root<Rows<ConfigsData::TxtFB_Reward>> m_Reward;
    tavrec::gc::Root<Rows<ConfigsData::FB_Section>> m_Sections;
    tavrec::gc::Root<Rows<ConfigsData::TxtNoShowString>> m_NoShow;
    std::optional<GameLogOn> m_Log;
};

TEST_F(ScreenServicesTest, RewardAmountsGrowByTheirLevelOnCopiesOfTheTablesEntries)
{
    struct Case
    {
        const char* name;
        uint32_t addType;
        uint32_t lv;
        uint32_t playerLv;
        uint32_t num;
    };
    // The expected amount is num + addFactor * (level - 1): at reward level 3, 100 + 20 * 2 = 140;
    // at player level 10, 100 + 20 * 9 = 280. Each growing case sets the other level to a value
    // that would give a different amount, so reading the wrong level fails.
    const Case cases[] = {
        {"by the reward level", 3, 3, 1, 140},
        {"by the reward level, at level 1", 3, 1, 50, 100},
        {"by the player's level", 1, 1, 10, 280},
        {"another kind does not grow", 2, 9, 9, 100},
    };
    auto table = tavrec::vm::New<Rows<ConfigsData::TxtFB_Reward>>();
    auto row = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
    auto entry = tavrec::vm::New<ConfigsData::TxtReward>();
    entry->itemId = 1001;
    entry->num = 100;
    entry->addFactor = 20;
    entry->desc = tavrec::vm::String::New("silver");
    row->rewards->Add(entry);
    auto second = tavrec::vm::New<ConfigsData::TxtReward>();
    second->itemId = 2002;
    second->num = 1;
    row->rewards->Add(second);
    table->Add(7u, row);
    ConfigsData::cfg_challengReward = table;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table holds a reference to this same entry, so changing it here changes what
        // GetReward reads without rebuilding the table. It also means that an amount grown in
        // place would carry into the next case, which would then start from 140 and not 100.
        entry->addType = c.addType;
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(c.playerLv);
        UIGlobal::playerdata = player;
        tavrec::vm::ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(7, c.lv, UIMethod::RewardType::CHALLENG);
        ASSERT_EQ(rewards->Count(), 2);
        EXPECT_EQ(rewards->Get(0)->num, c.num);
        EXPECT_EQ(rewards->Get(0)->itemId, 1001u);
        EXPECT_EQ(Utf8(rewards->Get(0)->desc), "silver");
        EXPECT_EQ(rewards->Get(1)->itemId, 2002u) << "in row order";
        EXPECT_NE(rewards->Get(0).Get(), entry.Get()) << "a copy";
        EXPECT_EQ(entry->num, 100u) << "the table's entry is unchanged";
    }
    // A lookup that finds nothing has to return an empty list and not null, because Count() is
    // called on the result directly.
    EXPECT_EQ(UIMethod::GetReward(0, 1, UIMethod::RewardType::CHALLENG)->Count(), 0);
    EXPECT_EQ(UIMethod::GetReward(8, 1, UIMethod::RewardType::CHALLENG)->Count(), 0) << "a list the table lacks";
    // The capture starts after the challenge lookups, so the count below covers the general
    // table's lookups alone.
    ovrintest::LogCapture log;
    // The general table's miss is logged; the row its lookup falls back to is another list's.
    auto general = tavrec::vm::New<Rows<ConfigsData::TxtFB_Reward>>();
    general->Add(5u, row);
    ConfigsData::cfg_Reward = general;
    // Id 5 is only in the general table and id 7 only in the challenge table, so finding two
    // entries here shows which table OTHER reads.
    EXPECT_EQ(UIMethod::GetReward(5, 1, UIMethod::RewardType::OTHER)->Count(), 2);
    EXPECT_EQ(UIMethod::GetReward(9, 1, UIMethod::RewardType::OTHER)->Count(), 0);
    EXPECT_EQ(log.CountMessagesContaining("找不到TxtFB_Reward ID=9"), 1u);
}

TEST_F(ScreenServicesTest, RefineLinesMergeByTypeKeepingTheFirstLinesSlotAndCount)
{
    // Type 5 is in the first two lists, so its values add up to 10 + 4 = 14, while slot 3 and
    // count 3 of the later line are dropped. Type 7 has no partner and keeps its value. The result
    // follows the order in which the types first appear.
    tavrec::vm::ListOf<msg::Refine> merged = UIMethod::AddRefine(Refines({{5, 10, 2, 1}, {7, 3, 2, 2}}), Refines({{5, 4, 3, 3}}), Refines({}));
    ASSERT_EQ(merged->Count(), 2);
    EXPECT_EQ(merged->Get(0)->get_Type(), 5u);
    EXPECT_EQ(merged->Get(0)->get_Value(), 14u);
    EXPECT_EQ(merged->Get(0)->get_Slot(), 2u);
    EXPECT_EQ(merged->Get(0)->get_Num(), 1u);
    EXPECT_EQ(merged->Get(1)->get_Type(), 7u);
    EXPECT_EQ(merged->Get(1)->get_Value(), 3u);
    // A null list counts as an empty one, and the result is still a list.
    EXPECT_EQ(UIMethod::AddRefine(nullptr, Refines({}), nullptr)->Count(), 0);
}

TEST_F(ScreenServicesTest, StarSumsAndTheFurthestSectionsComeFromTheClearedSections)
{
    auto sections = tavrec::vm::New<Rows<ConfigsData::FB_Section>>();
    // The chapter is the id without its last two digits: 10106 / 100 = 101. Chapter 101 gets six
    // rows, which is where the maximum of 18 stars comes from.
    for (uint32_t id : {10101u, 10102u, 10103u, 10104u, 10105u, 10106u, 10201u, 10212u, 20003u})
    {
        auto row = tavrec::vm::New<ConfigsData::FB_Section>();
        row->id = id;
        row->id_Chapter = id / 100;
        sections->Add(id, row);
    }
    ConfigsData::cfg_FB_Section = sections;
    // Sections 10104 and 10106 are left out, so chapter 101 has 3 + 2 + 3 + 1 = 9 stars. The two
    // stars of 10212 belong to chapter 102 and must not be added.
    Cleared({{10101, 3}, {10102, 2}, {10103, 3}, {10105, 1}, {10212, 2}, {20003, 3}});
    EXPECT_EQ(UIMethod::ChapterAllScores(101), 18) << "six sections of three stars";
    EXPECT_EQ(UIMethod::CurChapterAllScore(101), 9);
    EXPECT_EQ(UIMethod::CurChapterAllScore(103), 0);
    // 20003 is the larger id and is cleared too, so a plain maximum over the cleared sections
    // would give the wrong answer here.
    EXPECT_EQ(UIMethod::CurSection(false), 10212u);
    EXPECT_EQ(UIMethod::CurSection(true), 20003u);
    Cleared({{10105, 3}});
    EXPECT_EQ(UIMethod::CurSection(true), 0u) << "no hard section cleared";
    // With no dungeon record at all the answer is 0, the same as when no section of the wanted
    // kind is cleared.
    UIGlobal::dungeronData = nullptr;
    EXPECT_EQ(UIMethod::CurSection(false), 0u);
}

// The top screen first: the refining screen at once, without animation; then the hero screen
// with its close animation; the main city stays. In battle nothing closes.
TEST_F(ScreenServicesTest, ClosingEveryScreenClosesFromTheTopAndKeepsTheMainCity)
{
    Add<UIManager>(MakeObject("UIManager"));
    // The kind picks the screen's class, and an exit is recorded under the class name, so the
    // three screens can be told apart in RecordedCalls: refine as NavScreenB, hero as NavScreen.
    // Without recordExit the list of calls could not show the closing order.
    auto makeScreen = [&](const char* name, UI identity, int kind) {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<NavScreen> screen = kind == 1   ? Ref<NavScreen>(Add<gameuitest::NavScreenB>(go).Get())
                                : kind == 2 ? Ref<NavScreen>(Add<gameuitest::NavScreenC>(go).Get())
                                            : Add<NavScreen>(go);
        screen->myPanel = MakePanel("Panel", 0, go);
        screen->ui_cur = MakeObject("Root", go);
        screen->curUI = identity;
        screen->recordExit = true;
        return screen;
    };
    // HERO only marks the city pass and is not assigned to currentUI; FIGHTING is, just before the
    // close.
    for (UI current : {UI::FIGHTING, UI::HERO})
    {
        SCOPED_TRACE(current == UI::FIGHTING ? "in battle" : "in the main city");
        // The battle pass leaves its three screens open, so the lists and the depth are reset
        // before the second pass enters its own. Otherwise the old screens would be closed and
        // counted as well.
        UIManager::mUIScript->Clear();
        UIManager::openUIScript->Clear();
        UIGlobal::openUI->Clear();
        UIGlobal::curDepth = 10;
        Ref<NavScreen> main = makeScreen("Main", UI::MAIN, 2);
        Ref<NavScreen> hero = makeScreen("Hero", UI::HERO, 0);
        Ref<NavScreen> refine = makeScreen("Refine", UI::EQREFINE, 1);
        hero->ui_moreHeroInfomation = MakeObject("MoreInfo", hero->get_gameObject().Get());
        AddRiseAnimation(hero->ui_cur.Get(), "Open");
        Add<gameui::UIWindowAnimation2>(hero->ui_cur.Get());
        main->EnterCurUI();
        hero->EnterCurUI();
        refine->EnterCurUI();
        for (int i = 0; i < 20; ++i)
            Frame(); // the hero screen's opening is over
        // Dropped after the screens are entered, so the comparison below sees only what CloseAllUI
        // causes.
        gameui::ClearRecordedCalls();
        if (current == UI::FIGHTING)
            UIGlobal::currentUI = UI::FIGHTING;
        UIMethod::CloseAllUI();
        const bool closes = current != UI::FIGHTING;
        // Compared before another frame runs: both exits are recorded within CloseAllUI itself,
        // from the top screen down, although the hero screen's root is still shown at that moment.
        EXPECT_EQ(gameui::RecordedCalls(),
                  closes ? (std::vector<std::string>{"NavScreenB.OnExit()", "NavScreen.OnExit()"}) : std::vector<std::string>{});
        EXPECT_EQ(refine->ui_cur->get_activeSelf(), !closes) << "the refining screen goes at once";
        EXPECT_EQ(hero->ui_moreHeroInfomation->get_activeSelf(), !closes);
        EXPECT_TRUE(hero->ui_cur->get_activeSelf()) << "the hero screen plays its close first";
        for (int i = 0; i < 20; ++i)
            Frame();
        EXPECT_EQ(hero->ui_cur->get_activeSelf(), !closes);
        EXPECT_TRUE(main->ui_cur->get_activeSelf());
        // The one left is the main city; in battle the main, hero and refining screens all stay
        // listed.
        EXPECT_EQ(UIGlobal::openUI->Count(), closes ? 1 : 3);
        // Puts the battle state away, so that the second pass does not begin with FIGHTING as the
        // current screen.
        UIGlobal::currentUI = UI::MAIN;
    }
}

TEST_F(ScreenServicesTest, BlockedWordsAreReplacedRowByRowInTableOrder)
{
    struct Case
    {
        const char* name;
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"every occurrence", "坏蛋说坏话", "**蛋说**话"},
        {"a later row sees the earlier rows' output", "坏人", "好人"},
        {"nothing to replace", "你好", "你好"},
        {"an empty line", "", ""},
    };
    auto rows = tavrec::vm::New<Rows<ConfigsData::TxtNoShowString>>();
    auto addRow = [&](uint32_t id, const char* bef, const char* aft) {
        auto row = tavrec::vm::New<ConfigsData::TxtNoShowString>();
        row->id = id;
        row->bef = tavrec::vm::String::New(bef);
        row->aft = tavrec::vm::String::New(aft);
        rows->Add(id, row);
    };
    // The ids are out of order on purpose to the check: rows apply in the order they were added,
    // 3, 1, 2. "坏人" becomes "**人" by row 3 and then "好人" by row 1. In id order row 1 would run
    // first, find nothing, and leave "**人".
    addRow(3, "坏", "**");
    addRow(1, "**人", "好人");
    addRow(2, "", "!"); // an empty word replaces nothing
    ConfigsData::cfg_noShowString = rows;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(UIMethod::TalkString(tavrec::vm::String::New(c.line))), c.shown);
    }
    // A null line comes back as null, not as an empty string.
    EXPECT_EQ(UIMethod::TalkString(nullptr).Get(), nullptr);
}

// Closing every screen closes screens whatever their window: one of the tweened kind plays its
// tweener back and then hides, even when it closes in the frame it opened (before its Start took
// the tweener); one with no animation at all hides at once. None stays drawn off the open list.
TEST_F(ScreenServicesTest, ClosingEveryScreenHidesTweenedWindowsAndWindowsWithoutAnimation)
{
    Add<UIManager>(MakeObject("UIManager"));
    UIManager::mUIScript->Clear();
    UIManager::openUIScript->Clear();
    UIGlobal::openUI->Clear();
    UIGlobal::curDepth = 10;
    auto makeScreen = [&](const char* name, UI identity) {
        Ref<engine::GameObject> go = MakeObject(name);
        Ref<NavScreen> screen = Add<NavScreen>(go);
        screen->myPanel = MakePanel("Panel", 0, go);
        screen->ui_cur = MakeObject("Root", go);
        screen->curUI = identity;
        return screen;
    };
    Ref<NavScreen> main = makeScreen("Main", UI::MAIN);
    Ref<NavScreen> plain = makeScreen("Dungeon", UI::DUNGEON);
    Ref<NavScreen> tweened = makeScreen("Section", UI::DUNGEONSECTION);
    // The close takes 0.25 seconds, well within the 20 frames run below. This tween sits on the
    // same object as the window animation that has to find it.
    Ref<uikit::TweenScale> scale = Add<uikit::TweenScale>(tweened->ui_cur.Get());
    scale->from = engine::Vector3{0.5f, 0.5f, 0.5f};
    scale->duration = 0.25f;
    Add<gameui::UIWindowAnimation>(tweened->ui_cur.Get());
    main->EnterCurUI();
    plain->EnterCurUI();
    tweened->EnterCurUI();
    // No Frame() may come between entering the screens and this call. A frame would let the window
    // animation's Start run, and the close before Start would no longer be covered.
    UIMethod::CloseAllUI();
    EXPECT_FALSE(plain->ui_cur->get_activeSelf()) << "without animation: at once";
    EXPECT_TRUE(tweened->ui_cur->get_activeSelf()) << "the tweened window plays its close first";
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FALSE(tweened->ui_cur->get_activeSelf());
    EXPECT_TRUE(main->ui_cur->get_activeSelf());
    EXPECT_EQ(UIGlobal::openUI->Count(), 1);
}

// A duel the server starts: the opponent's record and the battle kind taken from the fight data,
// the screen to return to recorded while the city's screens are still open, then the battle scene.
class EnterVSFightTest : public ScreenServicesTest
{
protected:
    void SetUp() override
    {
        ScreenServicesTest::SetUp();
        BindKeepAcrossLoads(); // the battle scene's clock is kept across the load
        m_Heroes = ConfigsData::cfg_hero.Get();
        auto heroes = tavrec::vm::New<Rows<ConfigsData::Hero>>();
        // These ids are the actors that Fight gives its two heroes; an actor without a row here
        // could not be looked up in the hero table.
        for (uint32_t actor : {301u, 302u})
        {
            auto row = tavrec::vm::New<ConfigsData::Hero>();
            row->id = actor;
            row->quality = 2;
            heroes->Add(actor, row);
        }
        ConfigsData::cfg_hero = heroes;
        // Made after the hero table is swapped, and released in TearDown before the original table
        // returns, so its lifetime lies inside that of the test's table.
        m_RecordTables.emplace();
        TheCityBeforeTheDuel();
    }
    void TearDown() override
    {
        m_RecordTables.reset();
        ConfigsData::cfg_hero = m_Heroes.Get();
        // These statics belong to UIBackMainScene and not to UIGlobal, so they are put back here,
        // to the state of having no screen to return to.
        gameui::UIBackMainScene::backUI = gameui::UIBackMainScene::NULL_UI;
        gameui::UIBackMainScene::hasTask = false;
        ScreenServicesTest::TearDown();
    }
    // The camp battle hall open over the task screen, an earlier opponent's record and battle
    // kind, and a screen to return to from an earlier battle.
    static void TheCityBeforeTheDuel()
    {
        UIGlobal::openUI->Clear();
        for (UI open : {UI::MAIN, UI::TASK, UI::VS})
            UIGlobal::openUI->Add(open);
        UIGlobal::currentUI = UI::VS;
        UIGlobal::curDepth = 16;
        // The starting values differ from what a battle leaves: kind 9 against 12, 13 or 17, slot
        // 0 against 1 or 2, depth 16 against 10. A field that was skipped, or written when it
        // should not be, therefore shows.
        UIGlobal::warType = 9;
        UIGlobal::VS_Slot = 0;
        gamebattle::FightData earlier{};
        earlier.Playername = tavrec::vm::String::New("Earlier");
        earlier.PlayerID = 77;
        earlier.AI_play = true;
        UIGlobal::VSHero = earlier;
        gameui::UIBackMainScene::backUI = gameui::UIBackMainScene::HEROSROAD;
        gameui::UIBackMainScene::hasTask = false;
        // Zeroed so that ExpectTheBattle can tell from a nonzero value that a message went out.
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // Wren's fight data: heroes 11 and 12 on cells 5 and 2, two runes.
    static Ref<msg::PkFightData> Fight(uint32_t type, uint32_t slot)
    {
        // The pairs are cell and hero id, followed by the team's ids. The lambda turns the index
        // into an actor: 301 for index 0 and 302 for index 1, the two rows SetUp puts in the hero
        // table.
        Ref<msg::FightData> data = PlayersBattleData({{5, 11}, {2, 12}}, {11, 12}, [](size_t i, uint32_t) { return uint32_t(301 + i); });
        // The head info reaches the opponent's record under other names: Head is expected as
        // PlayerAvatar and Score as PlayerFighting.
        auto info = tavrec::vm::New<msg::HeadInfo>();
        info->set_Name(tavrec::vm::String::New("Wren"));
        info->set_Head(36);
        info->set_Score(4200);
        data->set_Info(info);
        auto runes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
        for (uint32_t id : {8u, 9u})
        {
            auto rune = tavrec::vm::New<msg::Rune>();
            rune->set_Id(id);
            runes->Add(rune);
        }
        data->set_Rune(runes);
        auto fight = tavrec::vm::New<msg::PkFightData>();
        fight->set_Data(data);
        fight->set_Slot(slot);
        fight->set_Type(type);
        return fight;
    }
    // The battle scene entered as every battle enters it, and nothing sent.
    static void ExpectTheBattle()
    {
        EXPECT_EQ(UIGlobal::currentUI, UI::FIGHTING);
        // The three city screens are off the open list, and the depth has gone from 16 to 10.
        EXPECT_EQ(UIGlobal::openUI->Count(), 0);
        EXPECT_EQ(UIGlobal::curDepth, 10);
        // The whole list is compared, so a second scene load or any other recorded call fails as
        // well.
        EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});
        EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 0);
    }
    // The city left as it was: no battle, the earlier opponent and battle kind kept.
    static void ExpectNoBattle()
    {
        EXPECT_EQ(UIGlobal::currentUI, UI::VS);
        EXPECT_EQ(UIGlobal::openUI->Count(), 3);
        EXPECT_EQ(UIGlobal::curDepth, 16);
        // No scene load was recorded, so the call has to give up before it reaches the load and
        // not merely leave the fields alone.
        EXPECT_TRUE(gameui::RecordedCalls().empty());
        EXPECT_EQ(int32_t(UIGlobal::warType), 9);
        EXPECT_EQ(UIGlobal::VS_Slot, 0);
        const gamebattle::FightData vs = UIGlobal::VSHero;
        EXPECT_EQ(Utf8(vs.Playername), "Earlier");
        EXPECT_EQ(gameui::UIBackMainScene::backUI, gameui::UIBackMainScene::HEROSROAD);
    }

    // Held apart from the base fixture's four tables, because only the duel tests replace the hero
    // table.
    tavrec::gc::Root<Rows<ConfigsData::Hero>> m_Heroes;
    std::optional<HeroRecordTables> m_RecordTables;
};

TEST_F(EnterVSFightTest, TheFightsTypeChoosesTheBattleKindAndTheScreenToReturnTo)
{
    using gameui::UIBackMainScene;
    struct Case
    {
        const char* name;
        uint32_t type;
        int32_t warType;
        int32_t backUI;
        bool hasTask; // the task screen, open when the return was recorded, reopens first
    };
    // Type 0 expects kind 9 and HEROSROAD, the values set by TheCityBeforeTheDuel. The friend's
    // duel differs from it: it overwrites the earlier return screen with NULL_UI.
    const Case cases[] = {
        {"the arena's real-time battle", 1, 13, UIBackMainScene::ARENA, true},
        {"a friend's duel returns nowhere", 2, 17, UIBackMainScene::NULL_UI, false},
        {"the camp battle", 3, 12, UIBackMainScene::VS, true},
        {"no type leaves both", 0, 9, UIBackMainScene::HEROSROAD, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass ends in battle with the open list emptied, so the city is rebuilt every time.
        // Without this the task screen would be missing from the second pass on, and type 0 would
        // find the previous case's kind and return screen.
        TheCityBeforeTheDuel();
        UIMethod::EnterVSFight(Fight(c.type, 2));
        EXPECT_EQ(int32_t(UIGlobal::warType), c.warType);
        EXPECT_EQ(UIBackMainScene::backUI, c.backUI);
        // ExpectTheBattle finds the open list empty afterwards, so a true value here depends on
        // the return being recorded before the screens are cleared.
        EXPECT_EQ(UIBackMainScene::hasTask, c.hasTask);
        EXPECT_EQ(UIGlobal::VS_Slot, 2);
        const gamebattle::FightData vs = UIGlobal::VSHero;
        EXPECT_EQ(Utf8(vs.Playername), "Wren");
        EXPECT_EQ(vs.PlayerAvatar, 36u);
        EXPECT_EQ(vs.PlayerFighting, 4200u);
        // The 77 was put there by TheCityBeforeTheDuel and Fight supplies no such id, so it has to
        // survive the update of the record.
        EXPECT_EQ(vs.PlayerID, 77u) << "the owner's id is not the fight data's";
        EXPECT_TRUE(vs.AI_play);
        ASSERT_NE(vs.rune.Get(), nullptr);
        ASSERT_EQ(vs.rune->Count(), 2);
        EXPECT_EQ(Ref<msg::Rune>(vs.rune->Get(1))->get_Id(), 9u);
        ASSERT_NE(vs.hero.Get(), nullptr);
        ASSERT_EQ(vs.hero->Count(), 2) << "the heroes placed by the formation";
        // Cell 5 comes before cell 2: the heroes keep the order in which the formation lists them
        // and are not sorted by cell.
        EXPECT_EQ(Ref<gamebattle::HeroProperty>(vs.hero->Get(0))->formatSlot, 5u);
        EXPECT_EQ(Ref<gamebattle::HeroProperty>(vs.hero->Get(1))->formatSlot, 2u);
        ExpectTheBattle();
    }
}

// No fight data is no battle, said once; an opponent without its head info or its lists is still
// fought, with none of the earlier opponent's name left on it.
TEST_F(EnterVSFightTest, MissingFightDataStartsNoBattleAndAMissingHeadOrListIsEmpty)
{
    {
        SCOPED_TRACE("no message");
        // Each block has its own capture, so the expected count of one is for that block's call
        // alone.
        ovrintest::LogCapture log;
        UIMethod::EnterVSFight(nullptr);
        ExpectNoBattle();
        EXPECT_EQ(log.CountMessagesContaining("UIMethod.EnterVSFight: the fight data has no opponent"), 1u);
    }
    {
        SCOPED_TRACE("no opponent");
        ovrintest::LogCapture log;
        Ref<msg::PkFightData> fight = Fight(1, 1);
        // Type 1 and slot 1 are still set on the message. If they were applied before the opponent
        // is checked, the battle kind would be 13 and the slot 1, and ExpectNoBattle would fail.
        fight->set_Data(nullptr);
        UIMethod::EnterVSFight(fight);
        ExpectNoBattle();
        EXPECT_EQ(log.CountMessagesContaining("UIMethod.EnterVSFight: the fight data has no opponent"), 1u);
    }
    {
        SCOPED_TRACE("an opponent without head info, heroes, team or runes");
        auto fight = tavrec::vm::New<msg::PkFightData>();
        fight->set_Data(tavrec::vm::New<msg::FightData>());
        fight->set_Slot(1);
        fight->set_Type(3);
        UIMethod::EnterVSFight(fight);
        const gamebattle::FightData vs = UIGlobal::VSHero;
        // The record still held "Earlier" before the call, so the name has to be cleared even when
        // there is no head info to copy from.
        EXPECT_EQ(Utf8(vs.Playername), "");
        EXPECT_EQ(vs.PlayerAvatar, 0u);
        EXPECT_EQ(vs.PlayerFighting, 0u);
        // The hero list must exist though nothing was placed; a null list would not do.
        ASSERT_NE(vs.hero.Get(), nullptr);
        EXPECT_EQ(vs.hero->Count(), 0);
        // The type and slot come from the outer message, so an empty opponent does not affect
        // them: type 3 still gives kind 12.
        EXPECT_EQ(int32_t(UIGlobal::warType), 12);
        EXPECT_EQ(UIGlobal::VS_Slot, 1);
        ExpectTheBattle();
    }
}
}
}
