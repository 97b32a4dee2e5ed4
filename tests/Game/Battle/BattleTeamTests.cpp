// A side's team: the ring hand-out, who counts as fallen or dead, the totals; the manager's turn
// ring from both teams, and its decision when teams fall.

#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::WarType;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using tavrec::vm::New;

// Keeps one battle with both sides opened for the length of a test. Tests that loop over cases
// call OpenSides again before placing fighters, because their expected counts and ring orders
// assume nobody is left from the previous case.
class BattleTeamTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
    }

    void TearDown() override
    {
        // Let go before the base tear-down, the reverse of the order in SetUp.
        m_Battle = nullptr;
        BattleTest::TearDown();
    }

    Ref<ZemmoManager> Battle() { return Ref<ZemmoManager>(m_Battle); }

    // Fighters of the side on the cells, with the lives given (100 where none is).
    void Side(int side, std::vector<int> cells, std::vector<int> lives = {})
    {
        // Cells and lives pair up by index, so {9, 2, 5, 7} with {100, 100, 100, 0} puts the 0 on
        // cell 7. The default of 100 applies to a missing entry, not to a life of 0.
        for (size_t i = 0; i < cells.size(); ++i)
            MakeFighter(side, cells[i])->Cur_lift = i < lives.size() ? lives[i] : 100;
    }

    // The ring's heroes as "side:cell", in acting order.
    std::vector<std::string> RingOrder()
    {
        std::vector<std::string> order;
        // Reads the ring as it stands and does not build it. OnrankingAttack or a team replacement
        // has to run first, or the order seen is an old one.
        Ref<gamebattle::Cringnode> ring = Battle()->Heroring;
        for (int32_t i = 0; i < ring->Nodelist->Count(); ++i)
        {
            Ref<ZemmoHero> hero = ring->Nodelist->Get(i)->hero;
            order.push_back(std::to_string(hero->TeamID) + ":" + std::to_string(hero->m_pos_ID));
        }
        return order;
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
};

TEST_F(BattleTeamTest, TheTeamHandsOutItsLivingFightersInCellOrderThenNone)
{
    // The cells are given out of order on purpose: a hand-out by order of entry would start with 9
    // and fail.
    Side(2, {9, 2, 5, 7}, {100, 100, 100, 0});
    Ref<ZemmoTeam> team = Battle()->ZemmoTeamRight;
    std::vector<int> cells;
    // Five calls for three living fighters, so the last two show that the answer stays none and
    // does not start over at cell 2.
    for (int call = 0; call < 5; ++call)
    {
        Ref<ZemmoHero> hero = team->OnrankingAttack();
        // None is written down as 0, which cannot be mistaken for a fighter here because the cells
        // used start at 2.
        cells.push_back(hero.Get() != nullptr ? int(hero->m_pos_ID) : 0);
    }
    EXPECT_EQ(cells, (std::vector<int>{2, 5, 9, 0, 0})) << "the dead one on cell 7 is passed";
    EXPECT_EQ(team->m_rank, 9u) << "a call with none left keeps the last cell";
}

TEST_F(BattleTeamTest, FallenDeadAndTotalsAsTheBattleCountsThem)
{
    struct Case
    {
        const char* what;
        std::vector<int> lives;
        int leaderCell; // 0: no leader
        // A leader decides alone: with lives {0, 100} and the leader on cell 1 the team has
        // fallen, with {100, 0} it has not. Without a leader it falls once nobody has life above
        // 0.
        bool fallen;
        // The value expected from OnDeadHero. Despite the name it counts fighters with life of 0
        // or more, the living included: {100, 50} gives 2 and {0, -5} gives 1.
        int countedDead;
        // Stricter than the count above: a life of exactly 0 is out, so {0, 100} gives 2 there and
        // 1 here.
        int livingCount;
    };
    const Case cases[] = {
        {"all living", {100, 50}, 0, false, 2, 2},
        {"one at exactly 0 counts, one at -5 does not", {0, -5}, 0, true, 1, 0},
        {"the leader fell while another lives", {0, 100}, 1, true, 2, 1},
        {"the leader lives while the other fell", {100, 0}, 1, false, 2, 1},
        {"an empty team has lost", {}, 0, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenSides(Battle());
        std::vector<int> cells;
        for (size_t i = 0; i < c.lives.size(); ++i)
            cells.push_back(int(i) + 1);
        Side(1, cells, c.lives);
        Ref<ZemmoTeam> team = Battle()->ZemmoTeamLeft;
        if (c.leaderCell != 0)
        {
            // The flag and the reference are set together, and after Side, because Find can return
            // only a fighter already placed.
            team->Is_hasLeader = true;
            team->Leader = team->Find(c.leaderCell);
        }
        EXPECT_EQ(team->OnIsFail(), c.fallen);
        EXPECT_EQ(team->OnDeadHero(), c.countedDead);
        // Must come before the two checks below, which read the totals it leaves in num_hero and
        // leve.
        team->GetAllATK();
        EXPECT_EQ(team->num_hero, c.livingCount);
        // With nobody living there is nothing to total, and leve must be a plain 0. A NaN would
        // fail this comparison too.
        if (c.livingCount == 0)
            EXPECT_EQ(team->leve, 0.0f);
    }
}

TEST_F(BattleTeamTest, TheTurnRingAlternatesFromTheSharedBattlesLeftOrTakesTheBossLast)
{
    struct Case
    {
        const char* what;
        WarType mode;
        // In a Chapter battle this picks the side that opens the ring: 2 puts 2:1 first, 1 puts
        // 1:1 first. Sides then take turns in cell order, and when the three fighters of side 1
        // run out, 2:4 and 2:5 follow one another.
        int playerLR;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"the local player on the right, 3 against 5", WarType::Chapter, 2,
         {"2:1", "1:1", "2:2", "1:2", "2:3", "1:3", "2:4", "2:5"}},
        {"the local player on the left", WarType::Chapter, 1, {"1:1", "2:1", "1:2", "2:2", "1:3", "2:3", "2:4", "2:5"}},
        {"the boss battle: all the player's heroes first", WarType::BossMode, 1,
         {"1:1", "1:2", "1:3", "2:1", "2:2", "2:3", "2:4", "2:5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenSides(Battle());
        Side(1, {1, 2, 3});
        Side(2, {1, 2, 3, 4, 5});
        // Mode and player side go in before OnrankingAttack, since the order of the ring it builds
        // depends on both.
        Battle()->wartype = c.mode;
        Battle()->GameData->PlayerLR = c.playerLR;
        Battle()->OnrankingAttack();
        EXPECT_EQ(RingOrder(), c.order);
        // The current hero starts on the ring's last entry, 2:5 in these cases, so that moving on
        // by one wraps round to the front. Starting on the first entry would cost that hero its
        // turn.
        ASSERT_NE(Battle()->m_at_Zemmo.Get(), nullptr);
        const std::string before = std::to_string(Battle()->m_at_Zemmo->TeamID) + ":" + std::to_string(Battle()->m_at_Zemmo->m_pos_ID);
        EXPECT_EQ(before, c.order.back()) << "the first step reaches the first hero";
    }
}

TEST_F(BattleTeamTest, AFallenTeamDecidesTheFightOrBringsTheNextTeam)
{
    struct Case
    {
        const char* what;
        bool leftFalls;
        bool rightFalls;
        int leftTeams;
        int rightWaves;
        // The code expected in FXServer: 0 nobody fell, 1 the left brings its next team, 2 the
        // right does, 3 both do, 4 lost, 5 won.
        int outcome;
        int state;
    };
    const Case cases[] = {
        {"nobody fell", false, false, 1, 1, 0, ZemmoManager::War},
        {"the last wave fell: won", false, true, 1, 1, 5, ZemmoManager::Haswar},
        {"a wave fell, more to come", false, true, 1, 3, 2, ZemmoManager::Haswar},
        {"the left's only team fell: lost", true, false, 1, 1, 4, ZemmoManager::Haswar},
        {"the left fell with a team to come", true, false, 2, 1, 1, ZemmoManager::Haswar},
        {"both fell, no wave left, a left team to come: won", true, true, 2, 1, 5, ZemmoManager::Haswar},
        {"both fell, nothing left on either side: lost", true, true, 1, 1, 4, ZemmoManager::Haswar},
        {"both fell, both bring their next", true, true, 2, 2, 3, ZemmoManager::Haswar},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenSides(Battle());
        // OnWinfail changes both the state and FXServer, so they are put back for each case.
        // Otherwise the result of the case before could pass for this one.
        Battle()->warstate = ZemmoManager::War;
        Battle()->FXServer = 0;
        Battle()->m_Oneself_num = c.leftTeams;
        Battle()->m_monwar_num = c.rightWaves;
        // Both sides are on their first team, so a total of 1 means none to come, and 2 or 3 means
        // there is another.
        Battle()->m_OneselfCurwar_num = Battle()->m_Curwar_num = 1;
        // The fallen left side has one life at exactly 0 and one below it, so both forms of a
        // fallen fighter are covered.
        Side(1, {1, 2}, {c.leftFalls ? 0 : 100, c.leftFalls ? -3 : 100});
        Side(2, {4}, {c.rightFalls ? 0 : 100});
        // The return value says whether anything was decided. It is false only in the first case,
        // where the state also stays War.
        EXPECT_EQ(Battle()->OnWinfail(), c.outcome != 0);
        EXPECT_EQ(Battle()->FXServer, c.outcome);
        EXPECT_EQ(Battle()->warstate, c.state);
    }
}
}
}

namespace battletest
{
namespace
{
// Replacing a side's team on the scene's cells.
class TeamReplacementTest : public BattleTeamTest
{
protected:
    void SetUp() override
    {
        BattleTeamTest::SetUp();
        Ref<engine::GameObject> sceneObject = MakeObject("scene");
        m_Scene = engine::ComponentAs<gamebattle::WarScene>(sceneObject->AddComponent(engine::TypeObjectOf<gamebattle::WarScene>()).Get());
        // Markers go in from cell 1 to 9, so a cell's place in the list is its number less one:
        // cell 6 is at index 5.
        for (int side : {1, 2})
            for (int cell = 1; cell <= 9; ++cell)
            {
                Ref<engine::GameObject> marker = MakeObject("cell");
                // The height equals the cell number and the sign of x tells the side, so a
                // fighter's position shows which marker it was put on.
                marker->get_transform()->set_position(engine::Vector3{side == 1 ? -30.0f : 30.0f, float(cell), 0.0f});
                (side == 1 ? Scene()->CellLeft : Scene()->CellRight)->Add(marker);
            }
        Battle()->warscene = Scene();
    }

    void TearDown() override
    {
        // The scene is let go before the base class lets go of the battle that refers to it.
        m_Scene = nullptr;
        BattleTeamTest::TearDown();
    }

    Ref<gamebattle::WarScene> Scene() { return Ref<gamebattle::WarScene>(m_Scene); }

    // A new left team of fighters on the cells (not the right team's), made off the field.
    Ref<ZemmoTeam> NewLeftTeam(std::vector<int> cells)
    {
        Ref<ZemmoTeam> team = New<ZemmoTeam>();
        for (int cell : cells)
        {
            // Made as a fighter of side 2, then moved by hand into the new team. A TeamID of 1
            // later on therefore shows that the replacement itself brought the fighter over to the
            // left. A cell in use on the right would cost that team its own fighter.
            Ref<ZemmoHero> hero = MakeFighter(2, cell);
            Battle()->ZemmoTeamRight->heroteam->Remove(cell); // not on the field yet
            team->heroteam->Set(cell, hero);
        }
        return team;
    }

    tavrec::gc::Root<gamebattle::WarScene> m_Scene;
};

TEST_F(TeamReplacementTest, ANewLeftTeamTakesTheCellsAndTheRingWhileTheRightStays)
{
    Side(1, {1, 2});
    Side(2, {4, 5});
    Battle()->Oneselfhero->Add(Battle()->ZemmoTeamLeft);
    Battle()->Oneselfhero->Add(NewLeftTeam({3, 6}));
    Ref<ZemmoTeam> old = Battle()->ZemmoTeamLeft;
    Ref<ZemmoTeam> right = Battle()->ZemmoTeamRight;
    // Team numbers count from 1 while the list counts from 0, so team 2 is the entry at index 1.
    ASSERT_TRUE(Battle()->OnVSWaringL(2));
    EXPECT_TRUE(ReferenceEquals(Battle()->ZemmoTeamLeft, Battle()->Oneselfhero->Get(1)));
    EXPECT_TRUE(ReferenceEquals(Battle()->ZemmoTeamRight, right)) << "the right team stands";
    // The old team is hidden but keeps its fighters, which is why Find(1) still works on it.
    EXPECT_FALSE(old->Find(1)->get_gameObject()->get_activeSelf()) << "the old left team is hidden";
    Ref<ZemmoHero> entered = Battle()->ZemmoTeamLeft->Find(6);
    EXPECT_EQ(entered->TeamID, 1);
    EXPECT_EQ(entered->get_transform()->get_position().y, 6.0f) << "on its cell";
    EXPECT_EQ(entered->get_transform()->get_localScale().x, -1.0f) << "facing right";
    // OnrankingAttack is not called here: the replacement has to rebuild the ring itself. Left
    // cells 3 and 6 alternate with right cells 4 and 5.
    EXPECT_EQ(RingOrder(), (std::vector<std::string>{"1:3", "2:4", "1:6", "2:5"}));
}

TEST_F(TeamReplacementTest, AReplacementThatCannotBeDoneChangesNothing)
{
    struct Case
    {
        const char* what;
        int team;
        bool cellMissing;
        const char* logged;
    };
    const Case cases[] = {
        {"a number past the side's teams", 3, false, "no team 3 of 2 on side 1"},
        {"number 0", 0, false, "no team 0 of 2 on side 1"},
        {"a hero's cell without an object", 2, true, "cell 6 of side 1 has no object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenSides(Battle());
        // Emptied by hand so that the side has exactly two teams in each case, the "of 2" in the
        // expected messages.
        Battle()->Oneselfhero->Clear();
        Side(1, {1, 2});
        Side(2, {4});
        Battle()->Oneselfhero->Add(Battle()->ZemmoTeamLeft);
        Battle()->Oneselfhero->Add(NewLeftTeam({3, 6}));
        // Index 5 is cell 6, which the new team needs. The marker is not put back, so this case
        // has to stay last.
        if (c.cellMissing)
            Scene()->CellLeft->Set(5, nullptr);
        // Builds a ring from the old teams first, so that there is an order to compare with after
        // the refused call.
        Battle()->OnrankingAttack();
        const std::vector<std::string> ring = RingOrder();
        Ref<ZemmoTeam> left = Battle()->ZemmoTeamLeft;
        ovrintest::LogCapture log;
        EXPECT_FALSE(Battle()->OnVSWaringL(c.team));
        EXPECT_TRUE(log.HasMessageContaining(c.logged));
        EXPECT_TRUE(ReferenceEquals(Battle()->ZemmoTeamLeft, left));
        EXPECT_TRUE(left->Find(1)->get_gameObject()->get_activeSelf());
        // Fails only if the fighter is both shown and on side 1. In the last case cell 3 has its
        // marker and cell 6 does not, so a replacement that moved fighters before checking the
        // cells would be caught here.
        EXPECT_FALSE(Battle()->Oneselfhero->Get(1)->Find(3)->get_gameObject()->get_activeSelf() &&
                     Battle()->Oneselfhero->Get(1)->Find(3)->TeamID == 1)
            << "the new team did not come in";
        EXPECT_EQ(RingOrder(), ring);
    }
}

TEST_F(TeamReplacementTest, ReplacingASideMarksTheFallAndWhichSideMovesOn)
{
    struct Case
    {
        const char* what;
        int side; // 0 both
        int outcome;
        // Both numbers start at 1. Replacing both sides moves each on to 2, while replacing one
        // side sets it to the number passed and leaves the other at 1.
        int leftNumber;
        int rightNumber;
    };
    const Case cases[] = {
        {"both", 0, 3, 2, 2},
        {"the left to team 1 again", 1, 1, 1, 1},
        {"the right to team 2", 2, 2, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // FXServer is not reset here, but the three cases expect 3, 1 and 2, so a value left from
        // the case before cannot pass.
        Battle()->m_OneselfCurwar_num = Battle()->m_Curwar_num = 1;
        Battle()->warstate = ZemmoManager::War;
        if (c.side == 0)
            Battle()->ReplaceTeamLR();
        else if (c.side == 1)
            Battle()->ReplaceTeamL(1);
        else
            Battle()->ReplaceTeamR(2);
        EXPECT_EQ(Battle()->warstate, ZemmoManager::Haswar);
        EXPECT_EQ(Battle()->FXServer, c.outcome);
        EXPECT_EQ(Battle()->m_OneselfCurwar_num, c.leftNumber);
        EXPECT_EQ(Battle()->m_Curwar_num, c.rightNumber);
    }
}
}
}

namespace battletest
{
namespace
{
TEST_F(BattleTeamTest, SkippingWinsOnceAndADialogueStepWithoutLinesEndsAtOnce)
{
    Battle()->warstate = ZemmoManager::War;
    Battle()->OnJumpOver();
    // The second skip must change nothing: the battle stays won and over.
    Battle()->OnJumpOver();
    EXPECT_EQ(Battle()->warstate, ZemmoManager::Win);
    EXPECT_TRUE(Battle()->Is_GameOver);

    struct Case
    {
        const char* what;
        // Dia_QH tells where the dialogue stands, and so which state follows it: 1 leads into War,
        // 2 into Haswar.
        int step;
        int state;
    };
    for (const Case c : {Case{"before a fight: it starts", 1, ZemmoManager::War}, Case{"after a fall", 2, ZemmoManager::Haswar}})
    {
        SCOPED_TRACE(c.what);
        Battle()->warstate = ZemmoManager::Dialogue;
        Battle()->cfgdialogue = nullptr;
        Battle()->Dia_QH = c.step;
        EXPECT_EQ(Battle()->GetDialogue().Get(), nullptr) << "no line";
        // With no line to show, one call is enough to leave the Dialogue state. It also clears the
        // step and the line counter, so the next dialogue starts from its first line.
        Battle()->InWarruning();
        EXPECT_EQ(Battle()->warstate, c.state);
        EXPECT_EQ(Battle()->Dia_QH, 0);
        EXPECT_EQ(Battle()->Ncfgdialogue, 0);
    }
    // GetDialogue turns the ids in cfgdialogue into table rows, so both rows must exist before it
    // is called.
    for (uint32_t id : {90001u, 90002u})
    {
        auto row = New<gamedata::ConfigsData::TxtDialogue>();
        row->ID = id;
        gamedata::ConfigsData::Statics()->cfg_dialogue->Set(id, row);
    }
    Battle()->cfgdialogue = New<tavrec::vm::corlib::List<uint32_t>>();
    Battle()->cfgdialogue->Add(90001);
    Battle()->cfgdialogue->Add(90002);
    // Each line returned moves Ncfgdialogue on by one, from 0 to 2. The third call finds no id
    // left, returns null and leaves the counter at 2.
    EXPECT_EQ(Battle()->GetDialogue()->ID, 90001u);
    EXPECT_EQ(Battle()->GetDialogue()->ID, 90002u);
    EXPECT_EQ(Battle()->GetDialogue().Get(), nullptr) << "the lines are done";
    EXPECT_EQ(Battle()->Ncfgdialogue, 2);
    // The table is static and outlives the test, so the made-up rows are taken out again.
    gamedata::ConfigsData::Statics()->cfg_dialogue->Clear();
}
}
}
