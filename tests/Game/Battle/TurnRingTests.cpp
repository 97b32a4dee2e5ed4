// The turn ring: the acting orders a fight is built in, rounds reopening behind a fallen first hero,
// renumbering after removals, the searches, the refused node, the walk ending once nobody lives,
// and random teams with deaths between steps.

#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::Cringnode;
using gamebattle::WarType;
using gamebattle::ZemmoHero;
using Node = Cringnode::Node;
using tavrec::vm::New;
using HeroList = tavrec::vm::corlib::List<Ref<ZemmoHero>>;

// Each test builds a fresh ring through the fixture's helpers, steps it with NextNode and compares
// the heroes' short labels with a written order. The ring keeps its place between calls, so what a
// step returns depends on the steps before it. Tests kill heroes by setting Cur_lift to 0 or
// destroying their objects, without telling the ring, which has to notice at its next step or
// search. ExpectNumbered then checks that the list, the links and the numbers still agree.
class TurnRingTest : public BattleTest
{
protected:
    // A hero of the team on the cell, alive.
    Ref<ZemmoHero> Hero(int team, int cell)
    {
        // Cur_lift is not set here: the tests count on a new hero starting with a life of at least
        // 1.
        Ref<engine::GameObject> go = MakeObject("hero");
        Ref<ZemmoHero> hero = engine::ComponentAs<ZemmoHero>(go->AddComponent(engine::TypeObjectOf<ZemmoHero>()).Get());
        hero->TeamID = team;
        hero->ID = cell;
        return hero;
    }

    // The heroes keep the order of the cells given, and the ring's acting order follows that list
    // order.
    Ref<HeroList> Team(int team, const std::vector<int>& cells)
    {
        auto heroes = New<HeroList>();
        for (int cell : cells)
            heroes->Add(Hero(team, cell));
        return heroes;
    }

    // Team 1 gives L and another team R, followed by the cell: team 2 on cell 3 is R3. A null hero
    // gives a dash, so a search that finds nobody can be compared as text too.
    static std::string Label(Ref<ZemmoHero> hero)
    {
        return hero == nullptr ? "-" : (hero->TeamID == 1 ? "L" : "R") + std::to_string(hero->ID);
    }

    // The labels of n steps of the walk.
    static std::string Walk(Ref<Cringnode> ring, int steps)
    {
        // The ring is moved on for real: a second Walk starts behind the node where the first one
        // stopped. A step that returns no node is written as null, so it shows up in the
        // comparison.
        std::string order;
        for (int i = 0; i < steps; ++i)
        {
            Ref<Node> node = ring->NextNode();
            order += (order.empty() ? "" : " ") + (node.Get() != nullptr ? Label(node->hero) : std::string("null"));
        }
        return order;
    }

    // The nodes' ids and their heroes' acting numbers, each pair equal to its index.
    static void ExpectNumbered(Ref<Cringnode> ring)
    {
        // This holds only for a ring numbered from 0; one rebuilt after an earlier fight starts
        // higher until its first removal. A failed count leaves this helper but not the test that
        // called it.
        ASSERT_EQ(ring->Nodelist->Count(), ring->count);
        for (int i = 0; i < ring->Nodelist->Count(); ++i)
        {
            Ref<Node> node = ring->Nodelist->Get(i);
            EXPECT_EQ(node->id, i);
            EXPECT_EQ(Ref<ZemmoHero>(node->hero)->Num_AtID, i);
            // Both cycles pass through every node in list order.
            EXPECT_TRUE(ReferenceEquals(node->nextNode, ring->Nodelist->Get((i + 1) % ring->count)));
            // With five nodes, index 4 links on to index 0 and index 0 links back to index 4. An
            // empty ring never enters the loop, so the remainder is not taken by zero.
            EXPECT_TRUE(ReferenceEquals(Ref<Node>(node->nextNode)->preNode, node));
        }
    }

    // The teams are uneven on purpose: with three heroes against two, L5 has no opponent of its
    // rank and shows what happens once the shorter side runs out.
    Ref<Cringnode> Ring(WarType mode, int playerLR)
    {
        auto ring = New<Cringnode>();
        ring->Build(Team(1, {1, 2, 5}), Team(2, {3, 4}), mode, playerLR);
        return ring;
    }
};

TEST_F(TurnRingTest, ActingOrderByModeAndSide)
{
    struct Case
    {
        const char* what;
        WarType mode;
        int playerLR;
        const char* expected;
    };
    // Outside boss mode the sides alternate by place in their lists, not by cell number, and the
    // player's side opens. In boss mode playerLR changes nothing.
    const Case cases[] = {
        {"the player on the left", WarType::Chapter, 1, "L1 R3 L2 R4 L5 L1"},
        {"the player on the right", WarType::Arena, 2, "R3 L1 R4 L2 L5 R3"},
        {"boss mode: the left team first", WarType::BossMode, 1, "L1 L2 L5 R3 R4 L1"},
        {"boss mode with the player on the right", WarType::BossMode, 2, "L1 L2 L5 R3 R4 L1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Cringnode> ring = Ring(c.mode, c.playerLR);
        EXPECT_EQ(ring->get_Count(), 5);
        // Cells have one digit here, so the first two characters of the expected order are the
        // first hero's label.
        EXPECT_EQ(Label(Ref<Node>(ring->FirstNode())->hero), std::string(c.expected).substr(0, 2));
        // Six steps for five heroes: the sixth shows the wrap to the first node.
        EXPECT_EQ(Walk(ring, 6), c.expected);
        ExpectNumbered(ring);
    }
}

TEST_F(TurnRingTest, DeadHeroesLeaveTheWalkAndTheFirstOnesOpensTheRoundBehindIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> dead; // killed after one full round
        const char* expected;          // the next round
        const char* firstAfter;
    };
    const Case cases[] = {
        {"the first hero", {"L1"}, "R3 L2 R4 L5 R3", "R3"},
        {"a hero inside the round", {"L2"}, "L1 R3 R4 L5 L1", "L1"},
        {"the first two", {"L1", "R3"}, "L2 R4 L5 L2", "L2"},
        {"the last one", {"L5"}, "L1 R3 L2 R4 L1", "L1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Cringnode> ring = Ring(WarType::Chapter, 1);
        // Five steps leave the walk on L5, so the next step opens a round. In the last case the
        // walk therefore stands on the very hero that dies.
        Walk(ring, 5);
        for (int i = 0; i < ring->Nodelist->Count(); ++i)
        {
            Ref<ZemmoHero> hero = Ref<Node>(ring->Nodelist->Get(i))->hero;
            if (std::find(c.dead.begin(), c.dead.end(), Label(hero)) != c.dead.end())
                hero->Cur_lift = 0;
        }
        // The round system opens a round when the walk returns the first node.
        Ref<Node> opening = ring->NextNode();
        // FirstNode is read after the step, because the step itself moves it past dead heroes:
        // with L1 and R3 down it becomes L2.
        EXPECT_TRUE(ReferenceEquals(opening, ring->FirstNode()));
        EXPECT_EQ(Label(Ref<Node>(ring->FirstNode())->hero), c.firstAfter);
        // The opening node was already taken by the step above; setting it as the next one makes
        // the walk below begin with it again.
        ring->SetNextNode(opening);
        // The living heroes plus one step for the wrap: two dead of five give four steps, L2 R4 L5
        // L2. By then the walk has passed the dead nodes inside the round, so the count below has
        // dropped too.
        EXPECT_EQ(Walk(ring, int(5 - c.dead.size() + 1)), c.expected);
        EXPECT_EQ(ring->count, int(5 - c.dead.size()));
        ExpectNumbered(ring);
    }
}

TEST_F(TurnRingTest, NoLivingHeroEndsTheWalkAfterOneTurn)
{
    struct Case
    {
        const char* what;
        int stepsFirst; // the walk's steps before everyone falls
        bool destroy;   // destroyed objects instead of zero life
    };
    const Case cases[] = {
        {"before the first step", 0, false},
        {"in the middle of a round", 2, false},
        {"at a round's end", 5, false},
        {"their objects destroyed", 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Cringnode> ring = Ring(WarType::Chapter, 1);
        Walk(ring, c.stepsFirst);
        auto heroes = New<HeroList>();
        for (int i = 0; i < ring->Nodelist->Count(); ++i)
            heroes->Add(Ref<Node>(ring->Nodelist->Get(i))->hero);
        for (int i = 0; i < heroes->Count(); ++i)
        {
            Ref<ZemmoHero> hero = heroes->Get(i);
            if (c.destroy)
                engine::Object::DestroyImmediate(hero->get_gameObject());
            else
                hero->Cur_lift = 0;
        }
        // This one call has to get past all five dead nodes and still return. The second call
        // checks that a ring already emptied stays ended.
        EXPECT_EQ(ring->NextNode().Get(), nullptr);
        EXPECT_EQ(ring->NextNode().Get(), nullptr);
        EXPECT_EQ(ring->count, 0);
        EXPECT_EQ(ring->FirstNode().Get(), nullptr);
        EXPECT_EQ(ring->Nodelist->Count(), 0);
    }
}

TEST_F(TurnRingTest, ANodeWithoutAHeroOrAlreadyInTheRingIsRefused)
{
    Ref<Cringnode> ring = Ring(WarType::Chapter, 1);
    Ref<Node> first = ring->FirstNode();
    // The capture starts after the ring is built, so just the four additions below can add to the
    // count.
    ovrintest::LogCapture log;
    ring->Add(New<Node>());
    ring->Add(Ref<Node>());
    ring->Add(Ref<ZemmoHero>());
    ring->Add(Ref<Node>(ring->Nodelist->Get(2)));
    EXPECT_EQ(log.CountMessagesContaining("refused"), 4u);
    EXPECT_EQ(ring->count, 5);
    // A refused addition must not use up an acting position either, or later nodes would be
    // numbered with a gap.
    EXPECT_EQ(ring->id, 5);
    EXPECT_TRUE(ReferenceEquals(ring->FirstNode(), first));
    ExpectNumbered(ring);
    EXPECT_EQ(Walk(ring, 6), "L1 R3 L2 R4 L5 L1");
}

TEST_F(TurnRingTest, ARemovalAfterARebuildNumbersEveryNodeByItsIndex)
{
    // The next fight's ring goes on from the last fight's acting positions (5 to 9 here): the first
    // removal brings every node and hero back to its index, the nodes before the removed one too.
    Ref<Cringnode> ring = Ring(WarType::Chapter, 1);
    ring->Oncleat();
    ring->Build(Team(1, {1, 2, 5}), Team(2, {3, 4}), WarType::Chapter, 1);
    EXPECT_EQ(Ref<Node>(ring->Nodelist->Get(0))->id, 5);
    // Index 3 is R4. Its removal must turn the ids 5, 6 and 7 before it into 0, 1 and 2, and L5's
    // 9 into 3.
    Ref<ZemmoHero>(Ref<Node>(ring->Nodelist->Get(3))->hero)->Cur_lift = 0;
    EXPECT_EQ(Walk(ring, 5), "L1 R3 L2 L5 L1");
    EXPECT_EQ(ring->count, 4);
    ExpectNumbered(ring);
    EXPECT_EQ(Label(Ref<Node>(ring->FindCurnode(1))->hero), "R3");
    // Two builds of five heroes took ten positions; renumbering the nodes does not wind this
    // counter back.
    EXPECT_EQ(ring->id, 10);
}

TEST_F(TurnRingTest, Searches)
{
    Ref<Cringnode> ring = Ring(WarType::Chapter, 1);
    auto hero = [&](int index) { return Ref<ZemmoHero>(Ref<Node>(ring->Nodelist->Get(index))->hero); };
    // The heroes are fetched before anyone dies, since removals shift the indices: L5 moves from 4
    // to 3 and then to 2.
    Ref<ZemmoHero> l1 = hero(0), r3 = hero(1), l2 = hero(2), l5 = hero(4);
    EXPECT_EQ(Label(ring->FindNext(l1)), "R3");
    EXPECT_EQ(Label(ring->FindNext(l5)), "L1") << "the last hero wraps to the first node's";
    EXPECT_EQ(Label(ring->FindNext(Hero(1, 9))), "-") << "a hero outside the ring";
    // A dead successor is dropped and the next living one answers.
    l2->Cur_lift = 0;
    EXPECT_EQ(Label(ring->FindNext(r3)), "R4");
    EXPECT_EQ(ring->count, 4);
    ExpectNumbered(ring);
    // A dead first node after the last hero: the first node moves on.
    l1->Cur_lift = 0;
    EXPECT_EQ(Label(ring->FindNext(l5)), "R3");
    EXPECT_TRUE(ReferenceEquals(Ref<Node>(ring->FirstNode())->hero, r3));

    struct Find
    {
        int id;
        const char* expected;
    };
    // The ring is now R3, R4, L5 with ids 0 to 2. An id that no node has, such as 7 or -1, gives
    // the first node.
    for (const Find& f : {Find{0, "R3"}, Find{2, "L5"}, Find{7, "R3"}, Find{-1, "R3"}})
        EXPECT_EQ(Label(Ref<Node>(ring->FindCurnode(f.id))->hero), f.expected) << f.id;
    // Resuming behind a node the server named.
    ring->CURNode(ring->FindCurnode(1));
    // Id 1 is R4, which counts as having acted, so the walk goes on with L5.
    EXPECT_EQ(Walk(ring, 3), "L5 R3 R4");
    ring->Oncleat();
    EXPECT_EQ(ring->FindCurnode(0).Get(), nullptr);
    EXPECT_EQ(ring->NextNode().Get(), nullptr);
    EXPECT_EQ(ring->id, 5) << "the acting position is not reset";
}

TEST_F(TurnRingTest, RandomTeamsAndDeathsNeverActDeadAndEveryLivingHeroOncePerRound)
{
    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto cells = [&] {
            std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9}, chosen;
            std::shuffle(all.begin(), all.end(), random);
            // Each team gets 1 to 9 heroes on different cells.
            all.resize(1 + random() % 9);
            std::sort(all.begin(), all.end());
            return all;
        };
        const WarType mode = random() % 4 == 0 ? WarType::BossMode : WarType::Chapter;
        Ref<HeroList> left = Team(1, cells());
        Ref<HeroList> right = Team(2, cells());
        auto ring = New<Cringnode>();
        ring->Build(left, right, mode, 1 + int(random() % 2));
        auto all = New<HeroList>();
        for (int i = 0; i < left->Count(); ++i)
            all->Add(left->Get(i));
        for (int i = 0; i < right->Count(); ++i)
            all->Add(right->Get(i));
        // Heroes by team and cell, which name each once.
        auto key = [](Ref<ZemmoHero> hero) { return hero.Get()->TeamID * 100 + hero.Get()->ID; };
        // Life is read from the teams' own lists, not from the ring, so the ring is checked
        // against an independent count. The null test has to drop destroyed heroes, whose life was
        // never set to 0.
        auto living = [&] {
            std::set<int> alive;
            for (int i = 0; i < all->Count(); ++i)
                if (Ref<ZemmoHero> hero = all->Get(i); hero != nullptr && hero->Cur_lift >= 1)
                    alive.insert(key(hero));
            return alive;
        };
        std::set<int> aliveAtStart, visited;
        bool started = false;
        for (int step = 0; step < 200; ++step)
        {
            Ref<Node> node = ring->NextNode();
            if (node.Get() == nullptr)
            {
                // The walk may end only when nobody is left; ending with a hero alive is a
                // failure.
                EXPECT_TRUE(living().empty());
                break;
            }
            Ref<ZemmoHero> hero = node->hero;
            ASSERT_TRUE(hero != nullptr && hero->Cur_lift >= 1) << "a dead hero acts";
            if (ReferenceEquals(node, ring->FirstNode()))
            {
                // A round ended: every hero alive all through it acted once.
                if (started)
                {
                    // A hero who died during the round may or may not have had a turn, so only
                    // those alive at both its start and its end are checked.
                    std::set<int> survivors = living();
                    for (int each : aliveAtStart)
                        if (survivors.count(each) != 0)
                        {
                            EXPECT_EQ(visited.count(each), 1u) << "a living hero skipped";
                        }
                }
                started = true;
                aliveAtStart = living();
                // Cleared before the current hero is entered below, so the opening turn counts
                // towards the new round.
                visited.clear();
            }
            EXPECT_TRUE(visited.insert(key(hero)).second) << "a hero acted twice in a round";
            ExpectNumbered(ring);
            // Deaths between steps: zero life, now and then a destroyed object.
            if (random() % 3 == 0)
            {
                // The victim may be the hero who just acted, or one already dead, where zero life
                // changes nothing.
                Ref<ZemmoHero> victim = all->Get(int(random() % uint32_t(all->Count())));
                // A destroyed victim is skipped before the second draw, so each seed's sequence of
                // draws also depends on who is already gone.
                if (victim != nullptr && random() % 4 == 0)
                    engine::Object::DestroyImmediate(victim->get_gameObject());
                else if (victim != nullptr)
                    victim->Cur_lift = 0;
            }
        }
    }
}
}
}
