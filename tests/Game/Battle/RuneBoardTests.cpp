// The rune board: runs of identical rune items on a bar cut into the highest levels of their kind
// the mana allows, chains (three or more on the left bar, exactly three on the right) marked when
// they form anew, unusable items splitting runs outside tutorial battles, and the merge run only
// when the battle asks for it and no rune is dragged.

#include "Game/Battle/CFuwenBase.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CFuwenBase;
using gamebattle::FuwenCell;
using gamebattle::FuwenManager;
using gamebattle::WarFuwenBase;
using gamebattle::WarFuwenMove;
using gamebattle::WarMainUI;
using gamebattle::ZemmoManager;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Kind 1 has levels 1 to 3 (runes 101 to 103, costing their level); kind 2 levels 1 to 4 (201 to
// 204), entered highest first so the table's sort shows.
constexpr uint32_t kKindOne = 1;
constexpr uint32_t kKindTwo = 2;

// A plain description of one bar item, which Fill turns into a live WarFuwenBase. The tests also
// use a kind of 0 and kinds without levels here, to see that such items are left unmerged.
struct Item
{
    uint32_t id;
    uint32_t kind;
    bool usable;
};

// What one item holds after the merge: its group's rune (0 unmerged) and the group's size.
struct Merged
{
    uint32_t rune;
    int32_t group;
    // EXPECT_EQ on two vectors of Merged compares them element by element through this operator,
    // so both the rune and the group size must agree.
    bool operator==(const Merged& other) const { return rune == other.rune && group == other.group; }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison, for
// instance {103, 3}, where it would otherwise dump the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Merged& merged)
{
    return out << "{" << merged.rune << ", " << merged.group << "}";
}

class RuneBoardTest : public BattleTest
{
protected:
    // The order matters: the rows go into the static rune-skill table before the board exists,
    // because the board builds its own level table from them in its first frame. The table is
    // cleared first since it is shared by the whole process and may hold another test's rows.
    void SetUp() override
    {
        BattleTest::SetUp();
        ConfigsData::cfg_runeSkill->Clear();
        // The counter is unsigned, so the loop must end on level >= 1: after level 1 it drops to 0
        // and stops, while a test for >= 0 would wrap round and never end.
        for (uint32_t level = 3; level >= 1; --level)
            Row(100 + level, kKindOne, level);
        for (uint32_t level = 4; level >= 1; --level)
            Row(200 + level, kKindTwo, level);
        m_Battle = StartBattle();
        m_Battle->mainui = MakeScreen();
        // Ten is more than the dearest level costs (4), so mana limits nothing unless a test
        // lowers it.
        m_Battle->m_mofazhi = 10;
        Ref<engine::GameObject> go = MakeObject("rune board");
        m_Board = engine::ComponentAs<FuwenManager>(go->AddComponent(engine::TypeObjectOf<FuwenManager>()).Get());
    }

    // The static drag reference, the roots and the shared table outlive a single test, so they are
    // emptied here before the base fixture tears the battle down. A drag left behind in _inst
    // would hold off the merges of the next test.
    void TearDown() override
    {
        WarFuwenMove::_inst = nullptr;
        m_Board = nullptr;
        m_Battle = nullptr;
        ConfigsData::cfg_runeSkill->Clear();
        BattleTest::TearDown();
    }

    // The cost equals the level, and a level also takes that many items. Rune 203 therefore needs
    // three items and 3 mana, which lets the expected results be read straight from the ids.
    static void Row(uint32_t id, uint32_t kind, uint32_t level)
    {
        auto row = New<ConfigsData::TxtRuneSkill>();
        row->runeId = id;
        row->type = kind;
        row->lv = level;
        row->consumeValue = int32_t(level);
        ConfigsData::cfg_runeSkill->Set(id, row);
    }

    // Looks the bar up on the battle's current screen at each call, so it stays right if a test
    // replaces the screen.
    tavrec::vm::ListOf<WarFuwenBase> Bar(bool right) { return right ? m_Battle->mainui->m_ObjectFuwenRight : m_Battle->mainui->m_ObjectFuwenLeft; }

    // Appends to what the bar already holds, so a test that wants a fresh bar clears it first. The
    // fields are set by hand because setData leaves an item unchanged when its id has no row, and
    // some tests need ids such as 999 that have none.
    void Fill(bool right, const std::vector<Item>& items)
    {
        for (const Item& item : items)
        {
            Ref<engine::GameObject> go = MakeObject("rune item");
            Ref<WarFuwenBase> rune = engine::ComponentAs<WarFuwenBase>(go->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get());
            rune->id = item.id;
            // The component carries the rune id twice, unsigned in id and signed in ID; setData
            // fills both as well.
            rune->ID = int32_t(item.id);
            rune->type = item.kind;
            rune->can_use = item.usable;
            Bar(right)->Add(rune);
        }
    }

    // Reads the bar in item order, one entry per item, so a group of three shows up as three equal
    // entries. An item that was never merged has Useid 0 and an empty group and gives {0, 0}.
    std::vector<Merged> Result(bool right)
    {
        std::vector<Merged> result;
        for (int32_t i = 0; i < Bar(right)->Count(); ++i)
        {
            Ref<WarFuwenBase> item = Bar(right)->Get(i);
            result.push_back({item->Useid, item->m_ObjectFuwen2->Count()});
        }
        return result;
    }

    // One frame after the battle asked for a merge.
    void Merge()
    {
        // The request is a flag that the board looks at during its frame, so nothing is merged
        // until Frame has run. On a new board that same frame also builds the level table.
        m_Battle->UPdataFuwen = true;
        Frame(0.02f);
    }

    // A cell of the side with a living hero and a sprite.
    Ref<FuwenCell> Cell(int team, int id)
    {
        Ref<engine::GameObject> go = MakeObject("rune cell");
        Ref<FuwenCell> cell = engine::ComponentAs<FuwenCell>(go->AddComponent(engine::TypeObjectOf<FuwenCell>()).Get());
        // ID and TeamID are set to match the fighter made below, so that cell and hero agree on
        // side and position.
        cell->ID = id;
        cell->TeamID = team;
        cell->sprite = engine::ComponentAs<uikit::UISprite>(MakeObject("cell sprite")->AddComponent(engine::TypeObjectOf<uikit::UISprite>()).Get());
        cell->SendHero2(MakeFighter(team, id));
        return cell;
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<FuwenManager> m_Board;
};

// Rows were entered as 3, 2, 1 and 4, 3, 2, 1, so finding them in rising order proves that the
// board sorted them.
TEST_F(RuneBoardTest, TheLevelTableHoldsEachKindsLevelsInOrder)
{
    // The table does not come with the component: one frame has to pass before b_no_init is set
    // and cfg_fudata can be read.
    Frame(0.02f);
    ASSERT_TRUE(m_Board->b_no_init);
    for (uint32_t kind : {kKindOne, kKindTwo})
    {
        tavrec::vm::ListOf<FuwenManager::FuData> levels = m_Board->cfg_fudata->Get(kind);
        ASSERT_EQ(levels->Count(), kind == kKindOne ? 3 : 4);
        for (int32_t i = 0; i < levels->Count(); ++i)
        {
            EXPECT_EQ(levels->Get(i)->dengji, uint32_t(i + 1));
            // The last entry of kind 2 is i = 3: level 4, rune 2 * 100 + 4 = 204, cost 4.
            EXPECT_EQ(levels->Get(i)->ID, kind * 100 + uint32_t(i + 1));
            EXPECT_EQ(levels->Get(i)->mofazhi, i + 1);
            EXPECT_EQ(levels->Get(i)->zhonglei, kind);
        }
    }
}

// A run is cut from its front, each time into the highest level that both the remaining items and
// the mana reach. Five items of kind 1 become a three and a two. The mana is a limit for each
// group and is not used up: with 2 mana, five items still give two level-2 groups and a single, 5
// in cost altogether.
TEST_F(RuneBoardTest, RunsMergeIntoTheHighestLevelsTheManaAllows)
{
    const Item one{101, kKindOne, true};
    const Item two{201, kKindTwo, true};
    const Item locked{101, kKindOne, false};
    struct Case
    {
        const char* name;
        bool right;
        std::vector<Item> items;
        int32_t mana;
        bool tutorial;
        std::vector<Merged> expected;
        // Whether the bar should count as a chain. It follows from the groups formed, not from the
        // length of the run: four of kind 2 on the right make one level-4 group and no chain,
        // while four of kind 1 on the left make a three and a single, and the three is a chain.
        bool chain;
    };
    const Case cases[] = {
        {"five of three levels", false, {one, one, one, one, one}, 10, false,
         {{103, 3}, {103, 3}, {103, 3}, {102, 2}, {102, 2}}, true},
        {"six on the left", false, {one, one, one, one, one, one}, 10, false,
         {{103, 3}, {103, 3}, {103, 3}, {103, 3}, {103, 3}, {103, 3}}, true},
        {"four on the right", true, {two, two, two, two}, 10, false, {{204, 4}, {204, 4}, {204, 4}, {204, 4}}, false},
        {"three on the right", true, {two, two, two}, 10, false, {{203, 3}, {203, 3}, {203, 3}}, true},
        {"four on the left", false, {one, one, one, one}, 10, false, {{103, 3}, {103, 3}, {103, 3}, {101, 1}}, true},
        {"no mana", false, {one, one, one}, 0, false, {{0, 0}, {0, 0}, {0, 0}}, false},
        {"mana for level two", false, {one, one, one, one, one}, 2, false,
         {{102, 2}, {102, 2}, {102, 2}, {102, 2}, {101, 1}}, false},
        {"different runes", false, {one, one, two}, 10, false, {{102, 2}, {102, 2}, {201, 1}}, false},
        {"an unusable item splits", false, {one, locked, one}, 10, false, {{101, 1}, {0, 0}, {101, 1}}, false},
        // The unusable item still counts towards the group in a tutorial, but is not told.
        {"no split in a tutorial", false, {one, locked, one}, 10, true, {{103, 3}, {0, 0}, {103, 3}}, true},
        {"a kindless item", false, {{101, 0, true}, {101, 0, true}}, 10, false, {{0, 0}, {0, 0}}, false},
        {"a kind without levels", false, {{101, 9, true}}, 10, false, {{0, 0}}, false},
        {"an empty bar", true, {}, 10, false, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One board serves the whole table of cases, so both bars are emptied each time. The chain
        // flags are not reset by hand: a case without a chain that follows one with a chain also
        // checks that the merge lowers them.
        Bar(false)->Clear();
        Bar(true)->Clear();
        m_Battle->m_mofazhi = c.mana;
        m_Battle->wartype = c.tutorial ? gamebattle::WarType::Guide : gamebattle::WarType::Chapter;
        Fill(c.right, c.items);
        Merge();
        EXPECT_EQ(Result(c.right), c.expected);
        // The chain state is kept twice, on the board and on the bar's chain display, and both
        // must tell the same after a merge.
        EXPECT_EQ(c.right ? m_Board->b_liangsuo_R : m_Board->b_liangsuo_L, c.chain);
        EXPECT_EQ(c.right ? m_Battle->mainui->c_fuwenliansuoR->Bm_fuwenliansuo : m_Battle->mainui->c_fuwenliansuoL->Bm_fuwenliansuo, c.chain);
    }
}

TEST_F(RuneBoardTest, ChainMarkersAppearOnlyWhenAChainFormsAnew)
{
    // The object the board uses for its chain markers. Without it there would be nothing to hang
    // on the items and count below.
    m_Board->FW02 = MakeObject("chain marker");
    Fill(false, {{101, kKindOne, true}, {101, kKindOne, true}, {101, kKindOne, true}});
    Fill(true, {{201, kKindTwo, true}, {201, kKindTwo, true}, {201, kKindTwo, true}, {201, kKindTwo, true}});
    Merge();
    // Items made by Fill start without children, so the child count of an item's transform is the
    // number of markers it has received.
    auto markers = [&](bool right) {
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < Bar(right)->Count(); ++i)
            counts.push_back(Bar(right)->Get(i)->get_transform()->get_childCount());
        return counts;
    };
    EXPECT_EQ(markers(false), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(markers(true), (std::vector<int32_t>{0, 0, 0, 0})) << "a level-4 group is no chain on the right";
    EXPECT_TRUE(engine::Object::op_Implicit(m_Board->p_Fw));
    EXPECT_EQ(m_Board->p_Fw->get_transform()->get_localScale().x, 1.0f);
    // The same chain is merged a second time. A marker added at every merge would raise the counts
    // to 2.
    Merge();
    EXPECT_EQ(markers(false), (std::vector<int32_t>{1, 1, 1})) << "the chain stood already";

    // A chain forming anew inside a longer run: its three items marked, the rest of the run and the
    // runs after it cut as before.
    Bar(false)->Clear();
    Bar(true)->Clear();
    // No merge ran while the bar was empty, so the flag still stands from the earlier chain. It is
    // lowered by hand so that the next chain counts as a new one.
    m_Battle->mainui->c_fuwenliansuoL->Bm_fuwenliansuo = false;
    const Item one{101, kKindOne, true};
    // Index 0 is a run of one, indexes 1 to 5 a run of five, and 6 and 7 a run of two. The five
    // are cut into a three (1 to 3, marked) and a two (4 and 5, unmarked), and the last two merge
    // into 202.
    Fill(false, {{201, kKindTwo, true}, one, one, one, one, one, {201, kKindTwo, true}, {201, kKindTwo, true}});
    Merge();
    EXPECT_EQ(markers(false), (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Result(false), (std::vector<Merged>{{201, 1}, {103, 3}, {103, 3}, {103, 3}, {102, 2}, {102, 2}, {202, 2}, {202, 2}}));
    // The last run was cut without a rest, so the working list ends empty.
    EXPECT_EQ(m_Board->F_list->Count(), 0);
}

// After a merge the run being merged holds what the last run of the last bar with items left
// uncut: nothing when all of it merged, else its items from the first uncut one on.
TEST_F(RuneBoardTest, TheRunBeingMergedEndsWithTheLastRunsUncutItems)
{
    // Items of one kind share their id, so these cases have to tell them apart by their place on
    // the bar.
    const Item one{101, kKindOne, true};
    const Item two{201, kKindTwo, true};
    const Item three{301, 3, true};
    struct Case
    {
        const char* name;
        std::vector<Item> left;
        std::vector<Item> right;
        int32_t mana;
        std::vector<int32_t> uncut; // indexes into the last bar with items
        // Tells which bar the uncut indexes refer to. An empty right bar does not count as the
        // last one, so its cases keep this false.
        bool rightLast;
    };
    const Case cases[] = {
        {"all merged", {one, one, two}, {}, 10, {}, false},
        {"the last run without mana", {two, one, one, one}, {}, 0, {1, 2, 3}, false},
        {"a kindless item last", {one, {999, 0, true}}, {}, 10, {1}, false},
        {"a level missing below", {one, three, three, three}, {}, 10, {3}, false},
        {"the right bar last", {two}, {one, one, one, one}, 10, {}, true},
        {"the left's uncut kept over an empty right bar", {one, three}, {}, 10, {1}, false},
    };
    // Kind 3 gets a level 2 and no level 1, so an odd item cannot be merged. Of three such items
    // the first two become 302 and the third, at bar index 3 in the case below, stays uncut.
    auto pairsOnly = New<tavrec::vm::corlib::List<Ref<FuwenManager::FuData>>>();
    auto pair = New<FuwenManager::FuData>();
    pair->zhonglei = 3;
    pair->dengji = 2;
    pair->ID = 302;
    pair->mofazhi = 2;
    pairsOnly->Add(pair);
    // The board has to build its own table first. Kind 3 has no rune-skill rows, so it is missing
    // there and can be added by hand afterwards.
    Frame(0.02f);
    m_Board->cfg_fudata->Add(3, pairsOnly);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bar(false)->Clear();
        Bar(true)->Clear();
        m_Battle->m_mofazhi = c.mana;
        Fill(false, c.left);
        Fill(true, c.right);
        Merge();
        // An assertion rather than an expectation, because the loop below indexes the list by the
        // expected count.
        ASSERT_EQ(m_Board->F_list->Count(), int32_t(c.uncut.size()));
        for (size_t i = 0; i < c.uncut.size(); ++i)
            EXPECT_TRUE(ReferenceEquals(m_Board->F_list->Get(int32_t(i)), Bar(c.rightLast)->Get(c.uncut[i]))) << i;
    }
}

TEST_F(RuneBoardTest, TheBarsMergeOnlyWhenAskedAndNoRuneIsDragged)
{
    Fill(false, {{101, kKindOne, true}, {101, kKindOne, true}});
    Frame(0.02f);
    // An unmerged item asks for the merge every frame; a drag holds it off.
    EXPECT_TRUE(m_Battle->UPdataFuwen);
    // Merge has not been called here: the unmerged items raised the request themselves in the
    // frame before, and it is served by the end of this one.
    Frame(0.02f);
    EXPECT_EQ(Result(false), (std::vector<Merged>{{102, 2}, {102, 2}})) << "the items asked";
    Frame(0.02f);
    EXPECT_FALSE(m_Battle->UPdataFuwen) << "merged items ask no more";
    Fill(false, {{201, kKindTwo, true}});
    // A live component in _inst is all the board needs to see a drag; the item being dragged does
    // not matter to it.
    WarFuwenMove::_inst = engine::ComponentAs<WarFuwenMove>(
        MakeObject("drag")->AddComponent(engine::TypeObjectOf<WarFuwenMove>()).Get());
    Merge();
    EXPECT_EQ(Result(false).back(), (Merged{0, 0})) << "no merge during a drag";
    EXPECT_TRUE(m_Battle->UPdataFuwen);
    // The request was kept during the drag, so ending the drag is enough: the next frame merges
    // the waiting item without a new call to Merge.
    WarFuwenMove::_inst = nullptr;
    Frame(0.02f);
    EXPECT_EQ(Result(false).back(), (Merged{201, 1}));
}

TEST_F(RuneBoardTest, AnItemTakesItsRowAndShowsItsUseState)
{
    auto row = New<ConfigsData::TxtRuneSkill>();
    row->runeId = 301;
    row->type = 3;
    row->target = 2;
    row->icon = Managed("rune_fire");
    row->consumeValue = 7;
    ConfigsData::cfg_runeSkill->Set(301, row);
    Ref<engine::GameObject> go = MakeObject("rune item");
    Ref<WarFuwenBase> item = engine::ComponentAs<WarFuwenBase>(go->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get());
    // The defaults of a new item, checked before setData so that the values after it are known to
    // come from the row.
    EXPECT_EQ(item->mofazhi, 1);
    EXPECT_EQ(item->mfx, 1);
    EXPECT_TRUE(item->can_use);
    item->setData(301);
    EXPECT_EQ(item->id, 301u);
    EXPECT_EQ(item->ID, 301);
    EXPECT_EQ(item->target, 2u);
    // The side is taken from the row's target, here 2 in place of the default 1.
    EXPECT_EQ(item->mfx, 2);
    EXPECT_EQ(item->type, 3u);
    EXPECT_EQ(item->mofazhi, 7);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(item->icon), "rune_fire");
    {
        ovrintest::LogCapture log;
        // An unknown id is reported in the log and the item is left as rune 301, as the check
        // after this block shows.
        item->setData(999);
        EXPECT_TRUE(log.HasMessageContaining("Rune item 999 has no rune-skill row"));
    }
    EXPECT_EQ(item->id, 301u) << "an id without a row leaves the item";
    item->SetCanUse(false);
    EXPECT_FALSE(item->can_use);
    item->SetCanUse(true);
    EXPECT_TRUE(item->can_use);
}

TEST_F(RuneBoardTest, ADropUnansweredForSixSecondsIsRolledBack)
{
    // A networked battle's drop waits for the server to hand its placed skill back.
    m_Battle->Servercline->internet = true;
    Fill(false, {{101, kKindOne, true}, {101, kKindOne, true}, {101, kKindOne, true}});
    Merge();
    Ref<FuwenCell> cell = Cell(1, 4);
    // The items of a merged group share one list, so the first item's list stands for the whole
    // group of three.
    tavrec::vm::ListOf<WarFuwenBase> group = Bar(false)->Get(0)->m_ObjectFuwen2;
    cell->OnCreatfuwen(103, Managed("rune_icon"), group);
    EXPECT_TRUE(cell->has_fuwen);
    EXPECT_TRUE(cell->CHECK);
    EXPECT_FALSE(cell->GetCell());
    EXPECT_EQ(cell->fuwenstate, FuwenCell::FuwenState::fangxia);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(cell->sprite->get_spriteName()), "rune_icon");
    // The whole group is locked while the drop waits, not just the item it was taken from.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Bar(false)->Get(i)->can_use);
    // The wait is summed from the battle clock's own steps, since a frame asked for as 0.1 s may
    // advance that clock by less. The limit of 10 s ends the loop if the drop is never rolled
    // back.
    float waited = 0.0f;
    while (cell->CHECK && waited < 10.0f)
    {
        Frame(0.1f);
        waited += gamebattle::GameTime::get_deltaTime();
    }
    // Six seconds of battle time, to within the frames the clock and the cell take to see a step.
    EXPECT_GT(waited, 6.0f);
    EXPECT_LE(waited, 6.25f);
    EXPECT_EQ(cell->fuwenstate, FuwenCell::FuwenState::none) << "the shrink took a quarter second";
    EXPECT_FALSE(cell->has_fuwen);
    EXPECT_TRUE(cell->GetCell());
    EXPECT_EQ(tavrec::vm::String::ToUtf8(cell->sprite->get_spriteName()), "ui_lktb_hong");
    // A rolled-back drop must hand its items back usable and alive; an answered drop destroys them
    // instead.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(Bar(false)->Get(i)->can_use);
        EXPECT_TRUE(engine::Object::op_Implicit(Bar(false)->Get(i)));
    }
    // The group was given up; the bar merges it again.
    Frame(0.1f);
    // Two frames are needed: in one the freed items ask for a merge, and in the next the board
    // carries it out.
    Frame(0.1f);
    EXPECT_EQ(Result(false), (std::vector<Merged>{{103, 3}, {103, 3}, {103, 3}}));
}

TEST_F(RuneBoardTest, AnsweredDropsSpendTheirItemsAndOnlyTheWarStateTakesDrops)
{
    Fill(false, {{101, kKindOne, true}, {101, kKindOne, true}});
    Merge();
    Ref<FuwenCell> cell = Cell(1, 2);
    cell->OnCreatfuwen(102, Managed("rune_icon"), Bar(false)->Get(0)->m_ObjectFuwen2);
    // A placed skill in this field is what the waiting cell takes for the answer, so setting it by
    // hand plays the server's part.
    cell->P_fuwenskillOne = New<gamebattle::FuwenSkill>();
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(cell->CHECK);
    // The bar's list can still be indexed after the drop. What has gone is the engine object
    // behind each entry, which op_Implicit reports as false.
    EXPECT_FALSE(engine::Object::op_Implicit(Bar(false)->Get(0)));
    EXPECT_FALSE(engine::Object::op_Implicit(Bar(false)->Get(1)));

    struct Case
    {
        int state;
        int side;
    };
    // Each case breaks one condition: the first has side 1 but a battle already won, the second is
    // at war but with side 3. In both the cell must stay free.
    for (const Case c : {Case{gamebattle::ZemmoManager::Win, 1}, Case{gamebattle::ZemmoManager::War, 3}})
    {
        m_Battle->warstate = c.state;
        m_Battle->M_Teamzhanghao = c.side;
        Ref<FuwenCell> idle = Cell(1, 5);
        idle->OnCreatfuwen(102, Managed("rune_icon"), tavrec::vm::ListOf<WarFuwenBase>());
        EXPECT_FALSE(idle->has_fuwen);
        EXPECT_TRUE(idle->GetCell());
    }
}

TEST_F(RuneBoardTest, ADragInProgressIsPutBackWhenATeamFalls)
{
    Fill(false, {{101, kKindOne, true}, {101, kKindOne, true}});
    Merge();
    tavrec::vm::ListOf<WarFuwenBase> group = Bar(false)->Get(0)->m_ObjectFuwen2;
    for (int32_t i = 0; i < group->Count(); ++i)
    {
        // Fill gives items no sprite, so each gets its own here. Black is a colour that the
        // put-back has to change, which makes the white found later a real result.
        group->Get(i)->sprite =
            engine::ComponentAs<uikit::UISprite>(MakeObject("item sprite")->AddComponent(engine::TypeObjectOf<uikit::UISprite>()).Get());
        group->Get(i)->sprite->set_color(engine::Color::get_black());
    }
    Ref<engine::GameObject> go = MakeObject("rune drag");
    Ref<WarFuwenMove> drag = engine::ComponentAs<WarFuwenMove>(go->AddComponent(engine::TypeObjectOf<WarFuwenMove>()).Get());
    drag->fuwenlist = group;
    WarFuwenMove::_inst = drag;
    m_Battle->OnDingWinfail();
    EXPECT_EQ(WarFuwenMove::_inst.Get(), nullptr);
    for (int32_t i = 0; i < group->Count(); ++i)
    {
        const engine::Color colour = group->Get(i)->sprite->get_color();
        // The four channels of white with full opacity are 1 each, so their sum is 4.
        EXPECT_EQ(colour.r + colour.g + colour.b + colour.a, 4.0f) << "item " << i << " white again";
    }
    // The drag reference is cleared within the call itself, but the dragged object is only
    // expected to be gone after a frame.
    Frame(0.1f);
    EXPECT_FALSE(engine::Object::op_Implicit(go)) << "the dragged copy is gone";
    EXPECT_TRUE(engine::Object::op_Implicit(group->Get(0))) << "the items stay on their bar";
    // Without a drag the fall changes nothing of the runes.
    m_Battle->OnDingWinfail();
}

TEST_F(RuneBoardTest, ADragLightsTheFreeCellsOfLivingHeroes)
{
    struct Case
    {
        const char* name;
        bool living;
        bool holding;
        bool tutorial;
        int tutorialCell;
        // The cell's alpha once a drag begins, from a start of 0.5: 0.8 is lit, 0.0 is hidden, and
        // 0.5 means the cell was left as it was.
        float alpha;
    };
    const Case cases[] = {
        {"a free cell", true, false, false, 0, 0.8f},
        {"a dead hero's cell", false, false, false, 0, 0.0f},
        {"a cell holding a rune", true, true, false, 0, 0.5f},
        {"the tutorial's cell", true, false, true, 3, 0.8f},
        {"another cell in a tutorial", true, false, true, 4, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->wartype = c.tutorial ? gamebattle::WarType::Guide : gamebattle::WarType::Chapter;
        gamebattle::GameTime::set_cell_pos(c.tutorialCell);
        // Cleared for each case, so that a guide cell found afterwards was set by this case and
        // not by the one before.
        m_Battle->m_GuidCell = nullptr;
        Ref<FuwenCell> cell = Cell(1, 3);
        cell->sprite->set_alpha(0.5f);
        cell->hero->Cur_lift = c.living ? 100 : 0;
        cell->has_fuwen = c.holding;
        cell->OnSetInitFuwenColor();
        EXPECT_FLOAT_EQ(cell->sprite->get_alpha(), c.alpha);
        // The battle notes the lit cell only in a tutorial, and only when it is the tutorial's
        // own: true for position 3 and false for position 4, where cell 3 keeps its 0.5.
        EXPECT_EQ(m_Battle->m_GuidCell.Get() == cell.Get(), c.tutorial && c.alpha == 0.8f);
        // The end of the drag hides the cells again, except one that holds a rune, which stays at
        // 0.5.
        cell->OnSetInitFuwenEnd();
        EXPECT_FLOAT_EQ(cell->sprite->get_alpha(), c.holding ? 0.5f : 0.0f);
    }
}

TEST_F(RuneBoardTest, ARuneSkillRecordTakesItsRow)
{
    auto row = New<ConfigsData::TxtRuneSkill>();
    row->runeId = 401;
    row->name = Managed("frost");
    row->target = 2;
    row->procedureEff = 77;
    row->consumeValue = 9;
    row->buff1 = 11;
    row->buff3 = 13;
    ConfigsData::cfg_runeSkill->Set(401, row);
    auto skill = New<CFuwenBase>();
    // Copies the row's values into the skill and keeps the row itself, so RuneSkill must be the
    // same object as the one in the table.
    skill->Init(401u);
    EXPECT_EQ(skill->RuneSkill.Get(), row.Get());
    EXPECT_EQ(skill->runeId, 401u);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(skill->in_name), "frost");
    EXPECT_EQ(skill->target, 2u);
    EXPECT_EQ(skill->procedureEff, 77u);
    EXPECT_EQ(skill->consumeValue, 9);
    EXPECT_EQ(skill->buff01, 11u);
    EXPECT_EQ(skill->buff03, 13u);
    ovrintest::LogCapture log;
    auto missing = New<CFuwenBase>();
    missing->Init(402u);
    // An id without a row leaves RuneSkill null, so code that uses it after Init has to allow for
    // that.
    EXPECT_EQ(missing->RuneSkill.Get(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Rune skill 402 has no rune-skill row"));
}

// A side's buff clear (the computed battle's after every action, and a wave's or the battle's end)
// drops every buff of its heroes and clears their rune cells, the runes waiting on them with them;
// a hero whose cell is gone is passed over, and the other side keeps its runes.
TEST_F(RuneBoardTest, ASidesBuffClearEmptiesItsHeroesRuneCells)
{
    // The sides must be open before ZemmoTeam::OfSide can be asked for the team whose buffs are
    // cleared.
    OpenSides(Ref<ZemmoManager>(m_Battle.Get()));
    Ref<FuwenCell> own = Cell(1, 2), other = Cell(2, 2), gone = Cell(1, 5);
    for (Ref<FuwenCell> cell : {own, other})
    {
        // Cell gives a cell just its first sprite, while the clear resets both, so the second is
        // added here.
        cell->sprite2 = engine::ComponentAs<uikit::UISprite>(MakeObject("cell sprite 2")->AddComponent(engine::TypeObjectOf<uikit::UISprite>()).Get());
        cell->has_fuwen = true;
        cell->P_fuwenskillOne = New<gamebattle::FuwenSkill>();
        cell->P_fuwenskillTwo = New<gamebattle::FuwenSkill>();
        cell->sprite->set_spriteName(Managed("rune_icon"));
        cell->sprite->set_alpha(1.0f);
        cell->sprite2->set_alpha(1.0f);
    }
    // The hero of this cell stays on side 1 without its cell, so the clear meets a hero whose cell
    // no longer exists.
    engine::Object::DestroyImmediate(gone->get_gameObject());
    Ref<gamebattle::CBuffManager> buffs = own->hero->c_buffmanager;
    auto rally = New<gamebattle::CBuffBase>();
    rally->ID = 602;
    rally->type = 7;
    rally->bout = 2;
    rally->buffdata = 20;
    rally->result = 1;
    rally->cbuffmanager = buffs;
    buffs->AddBuff(rally);
    // The buff must count first: an attack of 0 after the clear proves something only if it was 20
    // before.
    ASSERT_EQ(buffs->get_attack(), 20);

    gamebattle::ZemmoTeam::OfSide(1)->OncleatBuff();
    EXPECT_EQ(buffs->get_attack(), 0);
    EXPECT_EQ(buffs->Carrier->Count(), 0);
    EXPECT_FALSE(own->has_fuwen);
    EXPECT_EQ(own->P_fuwenskillOne.Get(), nullptr);
    EXPECT_EQ(own->P_fuwenskillTwo.Get(), nullptr);
    for (Ref<uikit::UISprite> sprite : {Ref<uikit::UISprite>(own->sprite), Ref<uikit::UISprite>(own->sprite2)})
    {
        EXPECT_EQ(sprite->get_alpha(), 0.0f);
        EXPECT_EQ(tavrec::vm::String::ToUtf8(sprite->get_spriteName()), "ui_lktb_hong");
    }
    EXPECT_TRUE(other->has_fuwen);
    EXPECT_NE(other->P_fuwenskillOne.Get(), nullptr);
    EXPECT_NE(other->P_fuwenskillTwo.Get(), nullptr);
}

// A bar is merged again whenever it changes: a run cut as before keeps the group its items hold
// (whatever else holds that group sees it unchanged), and a run cut otherwise gets a new group while
// the old one keeps its items.
TEST_F(RuneBoardTest, ARunCutAsBeforeKeepsItsGroupAndACutThatChangedGetsANewOne)
{
    const Item one{101, kKindOne, true};
    Fill(false, {one, one, one, {201, kKindTwo, true}});
    Merge();
    // Held from outside the bar, so that the test can later tell whether the items have the same
    // list object or an equal copy, and what became of the old one.
    tavrec::vm::ListOf<WarFuwenBase> chain = Bar(false)->Get(0)->m_ObjectFuwen2;
    tavrec::vm::ListOf<WarFuwenBase> single = Bar(false)->Get(3)->m_ObjectFuwen2;
    ASSERT_EQ(Result(false), (std::vector<Merged>{{103, 3}, {103, 3}, {103, 3}, {201, 1}}));
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{103, 3}, {103, 3}, {103, 3}, {201, 1}}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ReferenceEquals(Bar(false)->Get(i)->m_ObjectFuwen2, chain)) << i;
    EXPECT_TRUE(ReferenceEquals(Bar(false)->Get(3)->m_ObjectFuwen2, single));

    Ref<WarFuwenBase> third = Bar(false)->Get(2);
    // Changing the third item turns the bar from three and one into two and two, so both old
    // groups stop matching their runs.
    third->id = 201;
    third->type = kKindTwo;
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{102, 2}, {102, 2}, {202, 2}, {202, 2}}));
    EXPECT_FALSE(ReferenceEquals(Bar(false)->Get(0)->m_ObjectFuwen2, chain));
    EXPECT_FALSE(ReferenceEquals(Bar(false)->Get(3)->m_ObjectFuwen2, single));
    ASSERT_EQ(chain->Count(), 3) << "the old group keeps its items";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ReferenceEquals(chain->Get(i), Bar(false)->Get(i))) << i;
    EXPECT_EQ(single->Count(), 1);

    // Cut as two merges ago: the group still holding exactly those items serves again.
    third->id = 101;
    third->type = kKindOne;
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{103, 3}, {103, 3}, {103, 3}, {201, 1}}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ReferenceEquals(Bar(false)->Get(i)->m_ObjectFuwen2, chain)) << i;
    EXPECT_TRUE(ReferenceEquals(Bar(false)->Get(3)->m_ObjectFuwen2, single));

    // One that no longer holds them (a drop given back empties its group) is not handed out again.
    third->id = 201;
    third->type = kKindTwo;
    Merge();
    // The items hold the groups of the merge just done, so this changes a group that is out of
    // use. With two items left it no longer matches the run of three that comes back.
    chain->RemoveAt(2);
    third->id = 101;
    third->type = kKindOne;
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{103, 3}, {103, 3}, {103, 3}, {201, 1}}));
    EXPECT_FALSE(ReferenceEquals(Bar(false)->Get(0)->m_ObjectFuwen2, chain));
    EXPECT_EQ(chain->Count(), 2) << "a group that changed stays as it was changed";
}

// The board's level table is read as it is at each merge: a kind's levels replaced, a kind added,
// a kind taken out, and a level changed in its list.
TEST_F(RuneBoardTest, EachMergeCutsByTheLevelTableAsItIsThen)
{
    const Item one{101, kKindOne, true};
    const Item three{301, 3, true};
    Fill(false, {one, one, one, three, three});
    Merge();
    // Kind 3 has no rune-skill rows and so no levels yet, which leaves its two items unmerged.
    ASSERT_EQ(Result(false), (std::vector<Merged>{{103, 3}, {103, 3}, {103, 3}, {0, 0}, {0, 0}}));

    auto level = [](uint32_t kind, uint32_t n, uint32_t rune, int32_t cost) {
        auto made = New<FuwenManager::FuData>();
        made->zhonglei = kind;
        made->dengji = n;
        made->ID = rune;
        made->mofazhi = cost;
        return made;
    };
    auto onlyPairs = New<tavrec::vm::corlib::List<Ref<FuwenManager::FuData>>>();
    onlyPairs->Add(level(kKindOne, 1, 101, 1));
    onlyPairs->Add(level(kKindOne, 2, 102, 2));
    // Kind 1 loses its level 3, so its three items are now cut into a pair and a single.
    m_Board->cfg_fudata->Set(kKindOne, onlyPairs);
    auto threes = New<tavrec::vm::corlib::List<Ref<FuwenManager::FuData>>>();
    threes->Add(level(3, 2, 302, 2));
    m_Board->cfg_fudata->Add(3, threes);
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{102, 2}, {102, 2}, {101, 1}, {302, 2}, {302, 2}}));

    // Changed inside the list the table already holds, without setting it again, so a board
    // working from a copy made earlier would still give 102.
    onlyPairs->Get(1)->ID = 109;
    m_Board->cfg_fudata->Remove(3);
    // Set to 0 by hand on one of the two, to show that the merge writes nothing to them: this item
    // keeps the 0 and its group of two, and its neighbour keeps 302.
    Bar(false)->Get(3)->Useid = 0;
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{109, 2}, {109, 2}, {101, 1}, {0, 2}, {302, 2}}))
        << "a kind without levels leaves its items as they were";

    // Another table altogether.
    auto table = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<tavrec::vm::corlib::List<Ref<FuwenManager::FuData>>>>>();
    auto singles = New<tavrec::vm::corlib::List<Ref<FuwenManager::FuData>>>();
    // A table with a single level for kind 1 cuts the three items into three groups of one, each
    // with rune 111.
    singles->Add(level(kKindOne, 1, 111, 1));
    table->Add(kKindOne, singles);
    m_Board->cfg_fudata = table;
    Merge();
    EXPECT_EQ(Result(false), (std::vector<Merged>{{111, 1}, {111, 1}, {111, 1}, {0, 2}, {302, 2}}));
}
}
}
