// Where a rune AI puts its card: each rule of the rune-AI table against small boards, the
// exclusions (a leaderless side has nothing to exclude), the scoring that lets only cells the main
// rule nominated and a secondary rule chose win, the coin among equal cells, and the evaluations
// that end part-way.

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/RuneAIPlacement.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CBuffBase;
using gamebattle::FuwenCell;
using gamebattle::RuneAIPlacement;
using gamebattle::ZemmoAtSkill;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamedata::ConfigsData;
using tavrec::vm::New;

// A hero of the target side (the right team's cells unless a case says otherwise).
struct Hero
{
    int cell;
    int life = 1000;
    int fury = 0;
    int attack = 0;
    int acting = 0;
    bool leader = false;
    int buff = 0;
    bool runeCell = true;
    bool buffManager = true;
};

struct Row
{
    uint32_t main, pri1 = 0, pri2 = 0, pri3 = 0;
    int32_t mutex = 0;
};

// Candidates in nomination order: cell and score.
using Candidates = std::vector<std::pair<int, int>>;

struct Outcome
{
    bool completed;
    int chosen;
    Candidates candidates;
};

constexpr uint32_t kCardRune = 501;
constexpr int kCardBuffRow = 61;
constexpr int kCardBuffKind = 5;

class RuneAIPlacementTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_AI = New<RuneAIPlacement>();
        m_AI->fuwenID = kCardRune;
        m_AI->LR = 2;
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_HeroBuff->Clear();
        auto rune = New<ConfigsData::TxtRuneSkill>();
        rune->runeId = kCardRune;
        rune->buff1 = kCardBuffRow;
        ConfigsData::cfg_runeSkill->Set(kCardRune, rune);
        auto buff = New<ConfigsData::HeroBuff>();
        buff->id = kCardBuffRow;
        buff->type = kCardBuffKind;
        ConfigsData::cfg_HeroBuff->Set(kCardBuffRow, buff);
    }

    void TearDown() override
    {
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_HeroBuff->Clear();
        m_AI = nullptr;
        m_Battle = nullptr;
        BattleTest::TearDown();
    }

    static void Seed(uint32_t seed) { GetScriptRandomState() = ScriptRandomStateFromSeed(seed); }

    Ref<ZemmoHero> Place(int team, const Hero& h)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, h.cell);
        hero->Mam_lift = 1000;
        hero->Cur_lift = h.life;
        hero->m_fury = h.fury;
        hero->showAttack = h.attack;
        hero->Num_AtID = h.acting;
        if (h.buff != 0)
        {
            auto buff = New<CBuffBase>();
            buff->type = h.buff;
            hero->c_buffmanager->Carrier->Add(buff);
        }
        if (!h.buffManager)
            hero->c_buffmanager = nullptr;
        Ref<gamebattle::ZemmoTeam> side = team == 1 ? m_Battle->ZemmoTeamLeft : m_Battle->ZemmoTeamRight;
        if (h.leader)
            side->Leader = hero;
        if (h.runeCell)
        {
            Ref<engine::GameObject> go = MakeObject("rune cell");
            Ref<FuwenCell> cell = engine::ComponentAs<FuwenCell>(go->AddComponent(engine::TypeObjectOf<FuwenCell>()).Get());
            cell->ID = h.cell;
            cell->TeamID = team;
            cell->SendHero2(hero);
        }
        return hero;
    }

    // A fresh board of the target side's heroes.
    void Board(const std::vector<Hero>& heroes)
    {
        OpenSides(Ref<ZemmoManager>(m_Battle));
        for (const Hero& hero : heroes)
            Place(2, hero);
    }

    Outcome Evaluate(const Row& r)
    {
        auto row = New<ConfigsData::TxtRuneAI>();
        row->ID = kCardRune;
        row->AIpriority = r.main;
        row->AIpri1 = r.pri1;
        row->AIpri2 = r.pri2;
        row->AIpri3 = r.pri3;
        row->AImutex = r.mutex;
        m_AI->RunAI = row;
        Outcome outcome{};
        outcome.completed = m_AI->FindCellPos();
        outcome.chosen = m_AI->m_cell != nullptr ? m_AI->m_cell->Cell->ID : 0;
        for (auto entry : *m_AI->runeHoer)
            outcome.candidates.emplace_back(entry.Key, Ref<RuneAIPlacement::AICell>(entry.Value)->priorityLv);
        return outcome;
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<RuneAIPlacement> m_AI;
};

struct RuleCase
{
    const char* name;
    std::vector<Hero> heroes;
    Row row;
    Candidates candidates;
    // The chosen cell; -1 when a coin picks among the candidates of the highest score.
    int chosen;
};

TEST_F(RuneAIPlacementTest, EachRuleNominatesItsCells)
{
    const RuleCase cases[] = {
        {"6 alone chooses nothing", {{1, 1000, 100}, {2, 1000, 100}}, {6}, {{1, 0}, {2, 0}}, 0},
        {"6 then 1: the wounded full-rage hero", {{1, 600, 100}, {2, 1000, 100}}, {6, 1}, {{1, 1}, {2, 0}}, 1},
        {"7: every hero of the highest rage", {{1, 1000, 120}, {2, 1000, 120}, {3, 1000, 80}}, {7}, {{1, 0}, {2, 0}}, 0},
        {"1: below 70 percent", {{1, 699}, {2, 700}}, {1}, {{1, 0}}, 0},
        {"2: more than 50 below the most", {{1, 960}, {2, 940}}, {2}, {{2, 0}}, 0},
        {"8: rage 51 to 99", {{1, 1000, 50}, {2, 1000, 51}, {3, 1000, 99}, {4, 1000, 100}}, {8}, {{2, 0}, {3, 0}}, 0},
        {"5: the front column", {{1}, {4}, {7}}, {5}, {{1, 0}}, 0},
        {"5: the middle column when the front is empty", {{4}, {5}, {7}}, {5}, {{4, 0}, {5, 0}}, 0},
        {"5: never the back column", {{7}, {8}}, {5}, {}, 0},
        {"5: a dead front hero counts as none", {{1, 0}, {4}}, {5}, {{4, 0}}, 0},
        {"12: the middle column on a tie", {{1}, {2}, {4}, {5}}, {12}, {{4, 0}, {5, 0}}, 0},
        {"12: the front column when it holds more", {{1}, {2}, {4}}, {12}, {{1, 0}, {2, 0}}, 0},
        {"11: the fullest lanes, lane by lane", {{1}, {4}, {2}, {5}, {3}}, {11}, {{1, 0}, {4, 0}, {2, 0}, {5, 0}}, 0},
        {"9: the first of the highest attack", {{1, 1000, 0, 50}, {2, 1000, 0, 80}, {3, 1000, 0, 80}}, {9}, {{2, 0}}, 0},
        {"10: nothing", {{1}, {2}}, {10}, {}, 0},
        {"15: the lowest life", {{1, 500}, {2, 300}, {3, 300}}, {15}, {{2, 0}}, 0},
        {"13: the leader", {{1}, {2, 1000, 0, 0, 0, true}}, {13}, {{2, 0}}, 0},
        {"14: heroes without the card's buff kind", {{1, 1000, 0, 0, 0, false, kCardBuffKind}, {2}}, {14}, {{2, 0}}, 0},
        {"a code outside the table: nothing", {{1}, {2}}, {16}, {}, 0},
        {"a hero without rune cell is no candidate", {{1, 1000, 100, 0, 0, false, 0, false}, {2, 1000, 100}}, {6, 6}, {{2, 1}}, 2},
        {"1 then 15: the weakest of the wounded", {{1, 300}, {2, 500}, {3, 900}}, {1, 15}, {{1, 1}, {2, 0}}, 1},
        {"secondary rules add up", {{1, 300, 100}, {2, 1000, 100}, {3, 600, 100}}, {6, 1, 15, 2}, {{1, 3}, {2, 0}, {3, 2}}, 1},
        {"a secondary rule's cell the main rule left out scores nothing", {{1, 300, 0}, {2, 1000, 100}}, {6, 1}, {{2, 0}}, 0},
        {"equal scores: a coin", {{1, 1000, 100}, {2, 1000, 100}}, {6, 6}, {{1, 1}, {2, 1}}, -1},
    };
    for (const RuleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Board(c.heroes);
        const Outcome outcome = Evaluate(c.row);
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.candidates, c.candidates);
        if (c.chosen >= 0)
            EXPECT_EQ(outcome.chosen, c.chosen);
        else
            EXPECT_NE(std::find_if(c.candidates.begin(), c.candidates.end(), [&](auto& k) { return k.first == outcome.chosen; }),
                      c.candidates.end());
    }
}

TEST_F(RuneAIPlacementTest, TheCardsSideChoosesTheTeamAndRuleFourTheOther)
{
    // The left side's heroes are the target of a card for the left team's cells.
    Place(1, {1, 500});
    Place(2, {1, 400});
    m_AI->LR = 1;
    EXPECT_EQ(Evaluate({1}).candidates, (Candidates{{1, 0}}));
    EXPECT_EQ(m_AI->runeHoer->Get(1)->Cell->TeamID, 1);
    m_AI->LR = 2;
    EXPECT_EQ(Evaluate({1}).candidates, (Candidates{{1, 0}}));
    EXPECT_EQ(m_AI->runeHoer->Get(1)->Cell->TeamID, 2);

    // Rule 4: the next actor of the other side, and the heroes its skill would hit now.
    OpenSides(Ref<ZemmoManager>(m_Battle));
    // The acting hero stands on the card's side, so the other side's next actor is its ally.
    m_Battle->m_at_Zemmo = Place(2, {5, 1000, 0, 0, 5});
    m_Battle->ZemmoTeamRight->heroteam->Remove(5);
    Ref<ZemmoHero> next = Place(1, {2, 1000, 0, 0, 6});
    auto skill = New<ZemmoAtSkill>();
    skill->heroone = next;
    skill->pos = 2; // the whole opposing team
    skill->target_num = 6;
    next->zemmoatskill = skill;
    Place(2, {1});
    Place(2, {3});
    Place(2, {8, 0});
    Outcome outcome = Evaluate({4});
    EXPECT_TRUE(outcome.completed);
    std::sort(outcome.candidates.begin(), outcome.candidates.end());
    EXPECT_EQ(outcome.candidates, (Candidates{{1, 0}, {3, 0}}));
}

TEST_F(RuneAIPlacementTest, TheActingOrderPickIsTheNextToAct)
{
    struct Case
    {
        std::vector<int> acting;
        int picked;
    };
    const Case cases[] = {{{6, 3, 7}, 7}, {{7, 3, 6}, 6}, {{3, 1}, 1}, {{6, 8}, 6}, {{5}, 5}};
    for (const Case& c : cases)
    {
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Battle->m_at_Zemmo = Place(1, {9, 1000, 0, 0, 5});
        for (size_t i = 0; i < c.acting.size(); ++i)
            Place(2, {int(i) + 1, 1000, 0, 0, c.acting[i]});
        const Outcome outcome = Evaluate({3});
        ASSERT_EQ(outcome.candidates.size(), 1u);
        const int cell = outcome.candidates[0].first;
        EXPECT_EQ(c.acting[size_t(cell - 1)], c.picked);
    }
}

TEST_F(RuneAIPlacementTest, ExclusionsStrikeOutCellsBeforeTheSecondaryRules)
{
    struct Case
    {
        const char* name;
        std::vector<Hero> heroes;
        Row row;
        Candidates candidates;
    };
    const Case cases[] = {
        {"the leader's cell", {{1, 1000, 100, 0, 0, true}, {2, 1000, 100}}, {6, 6, 0, 0, -1}, {{2, 1}}},
        {"rule 13 then the leader's exclusion leaves nothing", {{1, 1000, 0, 0, 0, true}, {2}}, {13, 13, 0, 0, -1}, {}},
        // A side without a leader (a monster wave) has nothing to exclude: the evaluation goes on.
        {"a leaderless side", {{1, 1000, 100}, {2, 1000, 100}}, {6, 6, 0, 0, -1}, {{1, 1}, {2, 1}}},
        {"a buff kind", {{1, 1000, 100, 0, 0, false, 7}, {2, 1000, 100}}, {6, 6, 0, 0, 7}, {{2, 1}}},
        {"no exclusion for 0 or -2", {{1, 1000, 100, 0, 0, true, 7}}, {6, 6, 0, 0, -2}, {{1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Board(c.heroes);
        const Outcome outcome = Evaluate(c.row);
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.candidates, c.candidates);
        EXPECT_NE(outcome.chosen == 0, !c.candidates.empty());
    }
}

TEST_F(RuneAIPlacementTest, AnEvaluationThatCannotGoOnChoosesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<Hero> heroes;
        Row row;
        bool acting;
    };
    const Case cases[] = {
        {"rule 3 without an acting hero", {{1, 1000, 100}}, {6, 3}, false},
        {"rule 4 without an acting hero", {{1, 1000, 100}}, {4}, false},
        {"rule 14 over a hero without buffs", {{1, 1000, 100, 0, 0, false, 0, true, false}}, {6, 14}, true},
        {"a buff exclusion over a hero without buffs", {{1, 1000, 100, 0, 0, false, 0, true, false}}, {6, 6, 0, 0, 3}, true},
        {"rule 15 over a side with no living hero", {{1, 0}}, {15}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Board(c.heroes);
        m_Battle->m_at_Zemmo = c.acting ? Place(1, {9}) : Ref<ZemmoHero>();
        const Outcome outcome = Evaluate(c.row);
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.chosen, 0);
    }
}

TEST_F(RuneAIPlacementTest, TiesFallHalfToTheLastAndAQuarterToEachBefore)
{
    for (int cell : {1, 2, 3})
        Place(2, {cell, 1000, 100});
    int chosen[4] = {};
    constexpr int kSeeds = 10000;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    {
        Seed(seed);
        ++chosen[Evaluate({6, 6}).chosen];
    }
    EXPECT_EQ(chosen[0], 0);
    EXPECT_NEAR(chosen[1] / double(kSeeds), 0.25, 0.02);
    EXPECT_NEAR(chosen[2] / double(kSeeds), 0.25, 0.02);
    EXPECT_NEAR(chosen[3] / double(kSeeds), 0.5, 0.02);
}

TEST_F(RuneAIPlacementTest, WithoutARowTheLastTableIsRankedAgain)
{
    Place(2, {1, 600, 100});
    Place(2, {2, 1000, 100});
    EXPECT_EQ(Evaluate({6, 1}).chosen, 1);
    m_AI->RunAI = nullptr;
    EXPECT_TRUE(m_AI->FindCellPos());
    EXPECT_EQ(m_AI->m_cell->Cell->ID, 1);
}

// An evaluation reuses the candidate entries of the one before: each starts unscored for its new
// cell, and the cell chosen before is no longer chosen.
TEST_F(RuneAIPlacementTest, ANewEvaluationStartsFromUnscoredCandidates)
{
    Board({{1, 300, 100}, {2, 1000, 100}, {3, 600, 100}});
    const Outcome scored = Evaluate({6, 1, 15, 2});
    ASSERT_EQ(scored.candidates, (Candidates{{1, 3}, {2, 0}, {3, 2}}));
    ASSERT_EQ(scored.chosen, 1);
    Board({{4, 1000, 100}, {5, 1000, 100}, {6, 1000, 40}});
    const Outcome unscored = Evaluate({6});
    EXPECT_EQ(unscored.candidates, (Candidates{{4, 0}, {5, 0}}));
    EXPECT_EQ(unscored.chosen, 0);
    EXPECT_EQ(m_AI->m_cell, nullptr);
    Board({{7, 400, 100}});
    const Outcome again = Evaluate({6, 1});
    EXPECT_EQ(again.candidates, (Candidates{{7, 1}}));
    EXPECT_EQ(again.chosen, 7);
}

// The same team's heroes read anew by each card and by each rule called on its own: a hero that
// died, was healed or was wounded since counts as it is now.
TEST_F(RuneAIPlacementTest, EachCardSeesTheHeroesLivesAsTheyAreNow)
{
    Ref<ZemmoHero> first = Place(2, {1, 600, 100});
    Ref<ZemmoHero> second = Place(2, {2, 1000, 100});
    ASSERT_EQ(Evaluate({6, 1, 2}).candidates, (Candidates{{1, 2}, {2, 0}}));
    first->Cur_lift = 0;
    second->Cur_lift = 500;
    EXPECT_EQ(Evaluate({6, 1, 2}).candidates, (Candidates{{2, 2}}));
    first->Cur_lift = 1000;
    EXPECT_EQ(Evaluate({6, 1, 15}).candidates, (Candidates{{1, 0}, {2, 2}}));
    second->Cur_lift = 1000;
    first->Cur_lift = 0;
    ASSERT_TRUE(m_AI->onFindcell(2, 1, false));
    EXPECT_EQ(m_AI->runeHoer->Get(1)->priorityLv, 0);
    EXPECT_EQ(m_AI->runeHoer->Get(2)->priorityLv, 2);
}

// The rules see the team and the candidates as they are now: heroes taken out of, put in or
// replaced in the same team between cards, and candidates changed from outside between scores.
TEST_F(RuneAIPlacementTest, EachCardSeesTheTeamAndTheCandidatesAsTheyAreNow)
{
    auto sorted = [](Candidates candidates) {
        std::sort(candidates.begin(), candidates.end());
        return candidates;
    };
    Place(2, {1, 600, 100});
    Place(2, {2, 1000, 100});
    ASSERT_EQ(sorted(Evaluate({6, 1}).candidates), (Candidates{{1, 1}, {2, 0}}));
    m_Battle->ZemmoTeamRight->heroteam->Remove(1);
    Ref<ZemmoHero> third = Place(2, {3, 400, 100});
    EXPECT_EQ(sorted(Evaluate({6, 1}).candidates), (Candidates{{2, 0}, {3, 1}}));
    Ref<ZemmoHero> wounded = Place(2, {2, 300, 100});
    EXPECT_EQ(sorted(Evaluate({6, 1}).candidates), (Candidates{{2, 1}, {3, 1}}));

    m_AI->runeHoer->Remove(3);
    m_AI->Addscore(third->m_fuwenCell, 5);
    EXPECT_FALSE(m_AI->runeHoer->ContainsKey(3));
    m_AI->AddList(third->m_fuwenCell, 0);
    m_AI->Addscore(third->m_fuwenCell, 2);
    EXPECT_EQ(m_AI->runeHoer->Get(3)->priorityLv, 2);

    Ref<tavrec::vm::corlib::Dictionary<int32_t, Ref<RuneAIPlacement::AICell>>> before = m_AI->runeHoer;
    auto entry = New<RuneAIPlacement::AICell>();
    entry->priorityLv = 7;
    entry->Cell = wounded->m_fuwenCell;
    m_AI->runeHoer = New<tavrec::vm::corlib::Dictionary<int32_t, Ref<RuneAIPlacement::AICell>>>();
    m_AI->runeHoer->Add(2, entry);
    m_AI->Addscore(wounded->m_fuwenCell, 1);
    m_AI->Addscore(third->m_fuwenCell, 1);
    EXPECT_EQ(entry->priorityLv, 8);
    EXPECT_FALSE(m_AI->runeHoer->ContainsKey(3));
    EXPECT_EQ(before->Get(2)->priorityLv, 1);

    // Rules called one by one outside an evaluation see each hero's cell as it is then: a hero
    // moved onto another's rune cell scores that cell.
    Board({{1, 300, 100}, {2, 300, 100}});
    ASSERT_EQ(sorted(Evaluate({6}).candidates), (Candidates{{1, 0}, {2, 0}}));
    ASSERT_TRUE(m_AI->onFindcell(1, 1, false));
    Ref<ZemmoHero> first = m_Battle->ZemmoTeamRight->heroteam->Get(1);
    first->m_fuwenCell = m_Battle->ZemmoTeamRight->heroteam->Get(2)->m_fuwenCell;
    ASSERT_TRUE(m_AI->onFindcell(2, 1, false));
    EXPECT_EQ(sorted(Candidates{{1, m_AI->runeHoer->Get(1)->priorityLv}, {2, m_AI->runeHoer->Get(2)->priorityLv}}),
              (Candidates{{1, 1}, {2, 3}}));
}
}
}
