// Target selection: the primary rules with their ties, lane orders and fallbacks, the focus buff
// drawing normal attacks, rules that keep the previous target, the area rules over the grid and at
// its edges, the random rules drawn by the engine's generator, and a rune's centre in its own team.

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CBuffBase;
using gamebattle::CBuffManager;
using gamebattle::WarFindTarget;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using tavrec::vm::New;

// A fighter on a cell: its life (0 for a fallen one), its maximum and whether it leads.
struct Cell
{
    int cell;
    int life = 1000;
    // Only the share-of-life rule needs this to differ from 1000.
    int most = 1000;
    bool leader = false;
};

// Holds one battle and one finder for the whole test. The finder is an engine component, so it is
// added to a game object and not made with New. It remembers its last target between searches,
// which some tests rely on and others must avoid.
class TargetSelectionTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Battle = StartBattle();
        Reset();
        Ref<engine::GameObject> go = MakeObject("finder");
        m_Finder = engine::ComponentAs<WarFindTarget>(go->AddComponent(engine::TypeObjectOf<WarFindTarget>()).Get());
    }

    // Opens the sides anew so that the fighters of one case do not stand in the next. The finder
    // is not touched and keeps what it remembers.
    void Reset()
    {
        OpenSides(Ref<ZemmoManager>(m_Battle));
    }

    Ref<ZemmoHero> Hero(int team, const Cell& c)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, c.cell);
        hero->Cur_lift = c.life;
        hero->life = float(c.most);
        hero->Mam_lift = c.most;
        hero->Leader = c.leader ? 1 : 0;
        return hero;
    }

    void Team(int team, const std::vector<Cell>& cells)
    {
        for (const Cell& c : cells)
            Hero(team, c);
    }

    // The cells of the last selection, in order.
    static std::string Cells(tavrec::vm::ListOf<ZemmoHero> list)
    {
        // The order of the list is kept, because the primary target's place in it is part of what
        // is tested. An empty selection gives an empty text.
        std::string text;
        for (int i = 0; i < list->Count(); ++i)
            text += (text.empty() ? "" : " ") + std::to_string(Ref<ZemmoHero>(list->Get(i))->m_pos_ID);
        return text;
    }

    // The buff carries two separate limits, rounds and triggers. The rounds are fixed at 3, so a
    // test can use up the triggers while the rounds still run.
    static void Focus(Ref<ZemmoHero> hero, int triggers)
    {
        auto buff = New<CBuffBase>();
        buff->type = 14;
        buff->bout = 3;
        buff->i_chufacishu = triggers;
        Ref<CBuffManager>(hero->c_buffmanager)->AddBuff(buff);
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<WarFindTarget> m_Finder;
};

TEST_F(TargetSelectionTest, PrimaryRules)
{
    struct Case
    {
        const char* what;
        std::vector<Cell> enemies;
        int actorCell;
        unsigned rule;
        const char* expected;
    };
    // Lanes are 1 4 7, 2 5 8 and 3 6 9; columns are 1 2 3, 4 5 6 and 7 8 9, the last being the
    // back. The default rule looks through the actor's own lane before the others, so from cell 4
    // it takes 7 although 2 stands further forward. The shares of life in the rule 5 case are 0.5,
    // 0.6 and 0.2, which picks cell 7.
    const Case cases[] = {
        {"lowest life, the lower cell on a tie", {{6, 300}, {2, 300}, {4, 800}}, 1, 1, "2"},
        {"lowest life passes the fallen", {{1, 0}, {5, 20}, {9, 10}}, 1, 1, "9"},
        {"highest life, the lower cell on a tie", {{3, 500}, {8, 900}, {7, 900}}, 1, 2, "7"},
        {"the leader", {{1}, {5, 1000, 1000, true}, {9}}, 2, 3, "5"},
        {"no living leader: the back column", {{1}, {5, 0, 1000, true}, {9}}, 2, 3, "9"},
        {"back column first from the middle lane", {{3}, {4}}, 8, 4, "4"},
        {"back column first from the following lane", {{1}, {2}, {5}}, 9, 4, "5"},
        {"lowest share of life", {{1, 500, 1000}, {4, 300, 500}, {7, 200, 1000}}, 1, 5, "7"},
        {"default from the middle lane: lane 0 before lane 2", {{3}, {4}}, 8, 0, "4"},
        {"default from the following lane: lane 1 before lane 0", {{1}, {5}}, 6, 0, "5"},
        {"default from lane 0", {{9}, {2}, {7}}, 4, 0, "7"},
        {"codes 6 and up are the default", {{9}, {2}, {7}}, 4, 6, "7"},
        {"codes 6 and up are the default (99)", {{9}, {2}, {7}}, 4, 99, "7"},
        {"an actor off the grid finds nobody", {{9}, {2}}, 0, 0, ""},
        {"an actor beyond the grid finds nobody", {{9}, {2}}, 10, 4, ""},
        {"nobody living", {{1, 0}, {2, 0}}, 1, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        Team(2, c.enemies);
        Ref<ZemmoHero> actor = Hero(1, {c.actorCell});
        // Each case gets a new finder: rules 0, 2, 4 and 6 answer with the previous target when
        // they find nobody, and the cases expecting an empty result would otherwise see the one
        // before.
        Ref<engine::GameObject> go = MakeObject("finder");
        Ref<WarFindTarget> finder = engine::ComponentAs<WarFindTarget>(go->AddComponent(engine::TypeObjectOf<WarFindTarget>()).Get());
        EXPECT_EQ(Cells(finder->Init(actor, 1, c.rule, 1, false)), c.expected);
    }
}

TEST_F(TargetSelectionTest, RulesThatFindNobodyKeepOrDropThePreviousTarget)
{
    struct Case
    {
        unsigned rule;
        bool keeps;
    };
    const Case cases[] = {{0, true}, {2, true}, {4, true}, {6, true}, {1, false}, {3, false}, {5, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Reset();
        Ref<ZemmoHero> enemy = Hero(2, {4});
        Ref<ZemmoHero> actor = Hero(1, {1});
        EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, false)), "4");
        // With its only enemy fallen, the second search finds nobody living. A rule that keeps its
        // target therefore answers with this same fallen hero on cell 4.
        enemy->Cur_lift = 0;
        EXPECT_EQ(Cells(m_Finder->Init(actor, 1, c.rule, 1, false)), c.keeps ? "4" : "");
    }
}

// One finder serves every action: each search sees the team as it is at that moment, whether its
// cells were filled, emptied or given another hero, or the side was opened anew.
TEST_F(TargetSelectionTest, EachSearchSeesTheTeamAsItIsNow)
{
    Ref<ZemmoHero> actor = Hero(1, {1});
    Hero(2, {4});
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, false)), "4");
    Hero(2, {1});
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, false)), "1");
    // The cells are edited here directly in the team's map, without the fixture, so the finder
    // gets no word of the change.
    auto cells = ZemmoTeam::OfSide(2)->heroteam;
    cells->Remove(1);
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, false)), "4");
    Ref<ZemmoHero> other = Hero(2, {7});
    cells->Set(4, other); // the same cell, another hero
    // The heroes themselves are compared, not their cells: the replacement was made for cell 7 and
    // still bears that number while it stands under 4.
    EXPECT_EQ(Ref<ZemmoHero>(m_Finder->Init(actor, 1, 0, 1, false)->Get(0)).Get(), other.Get());
    cells->Clear();
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 1, 1, false)), "") << "the lowest life keeps no previous target";
    Reset();
    Ref<ZemmoHero> again = Hero(1, {1});
    Hero(2, {9});
    EXPECT_EQ(Cells(m_Finder->Init(again, 1, 0, 1, false)), "9");
    // The centre joins side 2 as the argument is made, so its lane 3 6 9 then holds two heroes, 6
    // and 9.
    EXPECT_EQ(Cells(m_Finder->InitFuwen(Hero(2, {6}), 6, 1, 1)), "6 9");
}

// The rules over the whole team read it as it is at each search too: a fallen-out hero is never
// picked again, a new or replacing one is, whether the team grows or shrinks.
TEST_F(TargetSelectionTest, TheWholeTeamRulesSeeTheTeamAsItIsNow)
{
    struct Case
    {
        const char* what;
        unsigned rule;
        std::vector<std::string> expected; // after each step below
    };
    // The steps build on each other. Lowest life goes from 300 on cell 2 to 500 on cell 6, then to
    // the new 100 on cell 9, and back to 6 once cell 9 is refilled with 990. Highest life runs
    // 900, 900, 500, 950, 990.
    const Case cases[] = {
        {"lowest life", 1, {"2", "6", "6", "9", "6"}},
        {"highest life", 2, {"8", "8", "6", "3", "9"}},
        {"lowest share of life", 5, {"2", "6", "6", "9", "6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        Ref<ZemmoHero> actor = Hero(1, {1});
        Team(2, {{2, 300}, {6, 500}, {8, 900}});
        // Taken after Reset, so that the steps edit the map of the side just opened.
        auto cells = ZemmoTeam::OfSide(2)->heroteam;
        const std::vector<std::function<void()>> steps = {
            [] {},
            [&] { cells->Remove(2); },
            [&] { cells->Remove(8); },
            [&] { Team(2, {{9, 100}, {3, 950}}); },
            [&] { cells->Set(9, Hero(2, {9, 990})); }, // the same cell, another hero
        };
        for (size_t step = 0; step < steps.size(); ++step)
        {
            steps[step]();
            EXPECT_EQ(Cells(m_Finder->Init(actor, 1, c.rule, 1, false)), c.expected[step]) << "after step " << step;
        }
    }
}

TEST_F(TargetSelectionTest, TheFocusBuffDrawsNormalAttacksWhileItHasTriggers)
{
    Team(2, {{4}, {7}});
    Ref<ZemmoHero> focused = Hero(2, {9});
    Focus(focused, 2);
    Ref<ZemmoHero> actor = Hero(1, {1});
    // Without the buff the actor in lane 0 would take cell 4. Each normal attack under the default
    // rule spends one of the two triggers, so the third one below falls back to 4.
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, true)), "9");
    // A skill is not drawn and spends nothing.
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, false)), "4");
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, true)), "9");
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 0, 1, true)), "4");
    // The back-column rule asks the rounds only.
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 4, 1, true)), "9");
    // Both triggers are gone by now, yet the focused hero is still drawn, and drawn twice: this
    // rule neither checks nor spends them.
    EXPECT_EQ(Cells(m_Finder->Init(actor, 1, 4, 1, true)), "9");
}

TEST_F(TargetSelectionTest, AreaRulesAroundACentre)
{
    const std::vector<Cell> all = {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};
    struct Case
    {
        const char* what;
        std::vector<Cell> team;
        int centre;
        unsigned rule;
        const char* expected;
    };
    // A cross is the centre with its direct neighbours, the column's part first and then the
    // lane's: around 1 it takes 2 and 4 but not 3 or 7, and it does not run over the edge. Fallen
    // neighbours are left out. In a group the primary changes places with the first hero, so 1 3 7
    // around 7 becomes 7 3 1.
    const Case cases[] = {
        {"single", all, 5, 1, "5"},
        {"codes outside the rules are single", all, 5, 42, "5"},
        {"group: the primary first, the first takes its place", {{1}, {3}, {7}}, 7, 2, "7 3 1"},
        {"group with the primary first already", {{1}, {3}, {7}}, 1, 2, "1 3 7"},
        {"cross around 5", all, 5, 4, "4 5 6 2 8"},
        {"cross around 1", all, 1, 4, "1 2 4"},
        {"cross around 9", all, 9, 4, "8 9 6"},
        {"cross around 9 without 8", {{6}, {9}, {8, 0}}, 9, 4, "9 6"},
        {"crosswise: the column", all, 5, 5, "4 5 6"},
        {"crosswise at the back", {{7}, {9}}, 8, 5, "7 8 9"},
        {"tandem: the lane", all, 5, 6, "2 5 8"},
        {"tandem at the edge", {{3}, {6}}, 9, 6, "3 6 9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        std::vector<Cell> team = c.team;
        Ref<ZemmoHero> centre;
        for (const Cell& cell : team)
            if (cell.cell == c.centre)
                centre = Hero(2, cell);
            else
                Hero(2, cell);
        // A centre missing from the listed team is added last, yet the column and the lane still
        // come out in the order of their cells.
        if (centre.Get() == nullptr)
            centre = Hero(2, {c.centre});
        // A rune's centre searches its own team, cast by either side.
        EXPECT_EQ(Cells(m_Finder->InitFuwen(centre, c.rule, 1, 1)), c.expected);
        EXPECT_EQ(Cells(m_Finder->InitFuwenBuff(centre, c.rule, 1, 2)), c.expected);
    }
}

TEST_F(TargetSelectionTest, AnAreaWithoutACentreIsEmpty)
{
    Team(2, {{1}, {2}});
    for (unsigned rule : {1u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(rule);
        EXPECT_EQ(Cells(m_Finder->InitFuwen(Ref<ZemmoHero>(), rule, 1, 1)), "");
        Ref<ZemmoHero> offGrid = Hero(2, {0});
        // Rule 1 needs no neighbours and returns the centre itself, even from cell 0. The others
        // reckon from a place on the grid, and find nothing for a centre outside it.
        EXPECT_EQ(Cells(m_Finder->InitFuwen(offGrid, rule, 1, 1)), rule == 1 ? "0" : "");
    }
}

TEST_F(TargetSelectionTest, RandomRules)
{
    struct Case
    {
        const char* what;
        std::vector<Cell> team;
        unsigned rule, number;
        std::set<std::string> outcomes; // every outcome seen over the seeds
    };
    // Nobody is drawn twice: asking three of two heroes gives both, in either order. Under rule 7
    // the number counts the others only, and the primary always stands first.
    const Case cases[] = {
        {"one of two", {{2}, {5}}, 3, 1, {"2", "5"}},
        {"one of one", {{5}}, 3, 1, {"5"}},
        {"none asked", {{2}, {5}}, 3, 0, {""}},
        {"more asked than there are", {{2}, {5}}, 3, 3, {"2 5", "5 2"}},
        {"the primary and two of the others", {{2}, {5}, {8}}, 7, 2, {"5 2 8", "5 8 2"}},
        {"the primary and one other", {{2}, {5}}, 7, 3, {"5 2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        Team(2, c.team);
        Ref<ZemmoHero> centre = ZemmoTeam::OfSide(2)->Find(5);
        if (centre.Get() == nullptr)
            centre = ZemmoTeam::OfSide(2)->Find(2);
        std::map<std::string, int> seen;
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            // The team stays the same through all the seeds, so different outcomes can come from
            // the generator alone. Fixed seeds also make the counts the same on every run.
            GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
            ++seen[Cells(m_Finder->InitFuwen(centre, c.rule, c.number, 1))];
        }
        std::set<std::string> outcomes;
        // With two possible outcomes each must come more than 200 / 2 / 2 = 50 times out of 200;
        // with a single one the bound is 100.
        for (const auto& [text, count] : seen)
        {
            outcomes.insert(text);
            // Each possible outcome comes out often: the draws are even.
            EXPECT_GT(count, 200 / int(c.outcomes.size()) / 2) << text;
        }
        EXPECT_EQ(outcomes, c.outcomes);
        // The scope follows from the rule and not from the number found: it is multiple even when
        // one hero or none was drawn.
        EXPECT_EQ(m_Finder->Scope, gamebattle::attackscope::multiple);
    }
}

TEST_F(TargetSelectionTest, TheSideSearched)
{
    Team(1, {{1}, {4}});
    Team(2, {{2}, {5}});
    struct Case
    {
        int team, side;
        const char* expected;
    };
    // Side 1: its own team; any other: the opposing one.
    const Case cases[] = {{1, 0, "2 5"}, {1, 1, "1 4"}, {2, 0, "1 4"}, {2, 1, "2 5"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.team) + " on side " + std::to_string(c.side));
        Ref<ZemmoHero> actor = Hero(c.team, {9});
        // The actor is taken out of its team again but keeps its cell, so the own side holds only
        // the two heroes listed.
        ZemmoTeam::OfSide(c.team)->heroteam->Remove(9);
        actor->m_Usbobject = c.side;
        // Equal lives give the lower cell as the primary, and area rule 6 then adds the rest of
        // its lane: cell 2 brings 5, cell 1 brings 4.
        EXPECT_EQ(Cells(m_Finder->Init(actor, 2, 1, 6, false)), c.expected);
    }
    // The one-argument search answers the default rule's primary target: lane 2 takes 3 6 9, then 2.
    Ref<ZemmoHero> actor = Hero(1, {3});
    EXPECT_EQ(Ref<ZemmoHero>(m_Finder->Init(actor))->m_pos_ID, 2u);
}
}
}
