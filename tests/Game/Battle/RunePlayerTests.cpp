// The computer's rune players and the battle's rune share: the rune player's id lists and hands,
// its attempts on the battle clock (alternating hands, frozen outside the fight), its refills, how
// a placement reaches the board (at once, through the server, or not at all on a watching client),
// the failures that keep the hand; the refill countdown, the refill bursts, and the queue of placed
// rune effects; and the bad battle data that leaves a side without runes while the battle goes on.

#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/CRuneEnemyAI.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/RuneFixture.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CRuneEnemyAI;
using gamebattle::FuwenCell;
using gamebattle::FuwenSkill;
using gamebattle::WarFuwenBase;
using gamebattle::WarMainUI;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoRuneField;
using gamedata::ConfigsData;
using tavrec::vm::New;

// A rune for the caster's own team, one for the other team, and a rune whose AI row is broken.
constexpr uint32_t kOwnRune = 301;
constexpr uint32_t kOtherRune = 302;
constexpr uint32_t kOddRune = 303;
constexpr uint32_t kNoRowRune = 399;
constexpr uint32_t kFullRage = 6;

class RunePlayerTest : public RuneTest
{
protected:
    void SetUp() override
    {
        RuneTest::SetUp();
        Seed(7);
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_RuneAI->Clear();
        RuneSkillRow(kOwnRune, 1);
        RuneSkillRow(kOtherRune, 2);
        RuneSkillRow(kOddRune, 2);
        // Full-rage heroes are nominated and chosen.
        AIRow(kOwnRune, kFullRage, kFullRage);
        AIRow(kOtherRune, kFullRage, kFullRage);
        AIRow(kOddRune, 42, kFullRage);
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Battle->mainui = MakeScreen();
        m_Battle->mfuwen->Is_useFuwen = true;
        Ref<engine::GameObject> go = MakeObject("battle manager");
        m_Field = engine::ComponentAs<ZemmoRuneField>(go->AddComponent(engine::TypeObjectOf<ZemmoRuneField>()).Get());
        m_Battle->runefield = Ref<ZemmoRuneField>(m_Field);
        m_AI = engine::ComponentAs<CRuneEnemyAI>(go->AddComponent(engine::TypeObjectOf<CRuneEnemyAI>()).Get());
    }

    void TearDown() override
    {
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_RuneAI->Clear();
        m_AI = nullptr;
        m_Field = nullptr;
        m_Battle = nullptr;
        RuneTest::TearDown();
    }

    static void Seed(uint32_t seed) { GetScriptRandomState() = ScriptRandomStateFromSeed(seed); }

    // The headless chapter fight computed without presentation, its manager running with this
    // fixture's rune share, which has dealt each side its first two cards; the refill countdown is
    // 2. None when it cannot start.
    Ref<ZemmoManager> RuneFight(battletool::Fight& fight)
    {
        std::string error;
        if (!fight.SetUp(std::string(OVRIN_BATTLE_FOLDER) + "/battles/chapter1.json", error, battletool::Computing::Unshown))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        RuneSkillRow(kOwnRune, 1);
        RuneSkillRow(kOtherRune, 2);
        battle->mainui = MakeScreen();
        battle->mfuwen->Is_useFuwen = true;
        battle->mfuwen->N_luenghuigeshu = 2;
        battle->mfuwen->m_luenhuishu = 2;
        battle->runefield = Ref<ZemmoRuneField>(m_Field);
        m_Field->OninitFuwen(RuneList({kOwnRune, kOtherRune}));
        if (battle->mainui->listnewfuwen->Count() != 4)
        {
            ADD_FAILURE() << "the first hands are " << battle->mainui->listnewfuwen->Count() << " cards";
            return nullptr;
        }
        return battle;
    }

    static void AIRow(uint32_t id, uint32_t main, uint32_t secondary)
    {
        auto row = New<ConfigsData::TxtRuneAI>();
        row->ID = id;
        row->AIpriority = main;
        row->AIpri1 = secondary;
        ConfigsData::cfg_RuneAI->Set(id, row);
    }

    // A full-rage hero of the team on the cell, standing on its rune cell.
    Ref<ZemmoHero> Hero(int team, int cell) { return FullRageHero(team, cell)->hero; }

    // The ids of a hand, in order.
    static std::vector<uint32_t> Ids(tavrec::vm::ListOf<CRuneEnemyAI::Enemfuwen> hand)
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < hand->Count(); ++i)
            ids.push_back(hand->Get(i)->m_fuwenID);
        return ids;
    }

    static std::vector<uint32_t> Ids(tavrec::vm::ListOf<uint32_t> list)
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < list->Count(); ++i)
            ids.push_back(list->Get(i));
        return ids;
    }

    int Cards() const { return m_AI->m_EnemfuwenL->Count() + m_AI->m_EnemfuwenR->Count(); }

    // Fills a hand with cards of the rune.
    void Hold(bool left, int count, uint32_t rune)
    {
        auto hand = left ? m_AI->m_EnemfuwenL : m_AI->m_EnemfuwenR;
        hand->Clear();
        for (int i = 0; i < count; ++i)
            m_AI->Addfuwen(rune, left ? 1 : 2);
    }

    // Items on a side's bar of the battle screen.
    void Bar(int side, int count)
    {
        auto bar = side == 1 ? m_Battle->mainui->m_ObjectFuwenLeft : m_Battle->mainui->m_ObjectFuwenRight;
        for (int i = 0; i < count; ++i)
        {
            Ref<engine::GameObject> go = MakeObject("rune item");
            bar->Add(engine::ComponentAs<WarFuwenBase>(go->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get()));
        }
    }

    // The cards drawn for a side and not yet on its bar.
    int Drawn(int side) const
    {
        int count = 0;
        for (int32_t i = 0; i < m_Battle->mainui->listnewfuwen->Count(); ++i)
            count += int(m_Battle->mainui->listnewfuwen->Get(i)->fanxing) == side ? 1 : 0;
        return count;
    }

    // Both decks dealt from the two runes.
    void Decks()
    {
        m_Battle->mfuwen->OnsetFuwen(RuneList({kOwnRune, kOtherRune}));
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<ZemmoRuneField> m_Field;
    tavrec::gc::Root<CRuneEnemyAI> m_AI;
};

TEST_F(RunePlayerTest, TheIdListsAndFirstHandsFollowTheSidePlayed)
{
    struct Case
    {
        int side;
        std::vector<uint32_t> left, right;
    };
    // A rune for the caster's own team goes on the cells of the team the AI plays.
    const Case cases[] = {
        {2, {kOtherRune}, {kOwnRune}},
        {1, {kOwnRune}, {kOtherRune}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.side);
        m_AI->InitEnemyAI(RuneList({kOwnRune, 0, kOtherRune}), c.side);
        EXPECT_TRUE(m_AI->IsAIing);
        EXPECT_EQ(m_AI->AI_LR, c.side);
        EXPECT_EQ(Ids(m_AI->m_fuwenIDlist), (std::vector<uint32_t>{kOtherRune, kOwnRune}));
        EXPECT_EQ(Ids(m_AI->m_fuwenIDlistLeft), c.left);
        EXPECT_EQ(Ids(m_AI->m_fuwenIDlistRight), c.right);
        EXPECT_EQ(Ids(m_AI->m_EnemfuwenL), (std::vector<uint32_t>{c.left[0], c.left[0]}));
        EXPECT_EQ(Ids(m_AI->m_EnemfuwenR), (std::vector<uint32_t>{c.right[0], c.right[0]}));
        EXPECT_EQ(m_AI->m_EnemfuwenL->Get(0)->target, 1u);
        EXPECT_EQ(m_AI->m_EnemfuwenR->Get(0)->target, 2u);
    }
}

TEST_F(RunePlayerTest, EachComputerPlayedSideGetsItsRunePlayer)
{
    struct Step
    {
        int side;
        bool computer;
        bool left, right;
    };
    const Step steps[] = {
        {2, true, false, true},
        {1, true, true, true},
        {2, true, true, true},
        {2, false, true, false},
        {1, false, false, false},
        {3, true, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.side << (s.computer ? " computer" : " person"));
        Ref<CRuneEnemyAI> before = s.side == 1 ? m_Field->cruneonselfAI : m_Field->cruneEnemyAI;
        m_Field->SetRunePlayer(s.side, s.computer, RuneList({kOwnRune, kOtherRune}));
        Frame(0.01f);
        EXPECT_EQ(engine::Object::op_Implicit(m_Field->cruneonselfAI), s.left);
        EXPECT_EQ(engine::Object::op_Implicit(m_Field->cruneEnemyAI), s.right);
        Ref<CRuneEnemyAI> player = s.side == 1 ? m_Field->cruneonselfAI : m_Field->cruneEnemyAI;
        if (s.computer && (s.side == 1 || s.side == 2))
        {
            // Started for its side; a side played again keeps its player, started anew.
            EXPECT_EQ(player->AI_LR, s.side);
            EXPECT_TRUE(player->IsAIing);
            EXPECT_EQ(player->m_EnemfuwenL->Count() + player->m_EnemfuwenR->Count(), 4);
            if (engine::Object::op_Implicit(before))
            {
                EXPECT_EQ(player.Get(), before.Get());
            }
        }
    }
}

TEST_F(RunePlayerTest, BadRuneDataLeavesThePlayerInactiveWithOneLine)
{
    struct Case
    {
        const char* name;
        bool list;
        std::vector<uint32_t> ids;
        const char* line;
    };
    const Case cases[] = {
        {"no rune list", false, {}, nullptr},
        {"a rune without rune-skill row", true, {kOwnRune, kNoRowRune, kNoRowRune}, "rune 399 has no rune-skill row"},
        {"no rune at all", true, {0, 0}, "has no rune to play"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        m_AI->InitEnemyAI(c.list ? RuneList(c.ids) : tavrec::vm::ListOf<msg::Rune>(), 2);
        EXPECT_FALSE(m_AI->IsAIing);
        EXPECT_EQ(Cards(), 0);
        EXPECT_EQ(log.EntryCount(), c.line != nullptr ? 1u : 0u);
        if (c.line != nullptr)
        {
            EXPECT_TRUE(log.HasMessageContaining(c.line));
        }
        // The inactive player does nothing on the clock or on a refill.
        m_AI->Initwar();
        for (int i = 0; i < 20; ++i)
            Frame(0.2f);
        EXPECT_EQ(Cards(), 0);
    }
}

TEST_F(RunePlayerTest, AttemptsComeEveryThreeSecondsOfFightingAlternatingHands)
{
    for (int cell = 1; cell <= 3; ++cell)
    {
        Hero(1, cell);
        Hero(2, cell);
    }
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    ASSERT_EQ(Cards(), 4);
    // The battle clock's first frames after its start stand still or step short.
    for (int i = 0; i < 5 && gamebattle::GameTime::get_deltaTime() < 0.19f; ++i)
        Frame(0.2f);
    m_AI->F_time = 0.0f;
    struct Step
    {
        const char* name;
        int warstate;
        int frames;
        // Cards left in the left and the right hand after the frames.
        int left, right;
    };
    // 0.2 s frames: the first attempt once more than 3 s have passed, the right hand first. Fifteen
    // 0.2 s steps sum to a little more than 3 in floats, so each attempt comes on the fifteenth
    // frame of its wait (each check a frame or more away from one).
    const Step steps[] = {
        {"2.6 s", ZemmoManager::War, 13, 2, 2},
        {"3.4 s", ZemmoManager::War, 4, 2, 1},
        {"not fighting for 4 s", 0, 20, 2, 1},
        {"2.8 s since the attempt", ZemmoManager::War, 12, 2, 1},
        {"3.6 s since it: the left hand", ZemmoManager::War, 4, 1, 1},
        {"3.4 s more: the right hand", ZemmoManager::War, 17, 1, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        m_Battle->warstate = s.warstate;
        for (int i = 0; i < s.frames; ++i)
            Frame(0.2f);
        EXPECT_EQ(m_AI->m_EnemfuwenL->Count(), s.left);
        EXPECT_EQ(m_AI->m_EnemfuwenR->Count(), s.right);
    }
    // Each card went to a living hero of its side: right-hand cards on the right team's cells, each
    // resolved by the round system into a placed skill held on the hero's cell and queued.
    ASSERT_EQ(m_Field->m_placed->Count(), 3);
    ASSERT_EQ(m_Battle->m_fuwenlist->Count(), 3);
    const int teams[] = {2, 1, 2};
    for (int i = 0; i < 3; ++i)
    {
        Ref<ZemmoRuneField::PlacedRune> placed = m_Field->m_placed->Get(i);
        EXPECT_EQ(placed->hero->TeamID, teams[i]);
        EXPECT_EQ(placed->id, teams[i] == 2 ? kOwnRune : kOtherRune);
        EXPECT_EQ(placed->account, 2);
        Ref<FuwenSkill> skill = m_Battle->m_fuwenlist->Get(i);
        EXPECT_EQ(skill->runeId, placed->id);
        EXPECT_EQ(Ref<FuwenCell>(skill->fuwencell).Get(), Ref<FuwenCell>(placed->hero->m_fuwenCell).Get());
        EXPECT_EQ(skill->heroone.Get(), placed->hero.Get());
    }
}

TEST_F(RunePlayerTest, AnAttemptWithoutACardRetriesSooner)
{
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    m_AI->m_EnemfuwenL->Clear();
    m_AI->m_EnemfuwenR->Clear();
    m_AI->F_time = 3.1f;
    Frame(0.01f);
    EXPECT_FLOAT_EQ(m_AI->F_time, m_AI->WatiTimeNull);
}

TEST_F(RunePlayerTest, ARefillDealsOneCardToAHandWithRoom)
{
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    struct Case
    {
        int left, right;
        // Cards after the refill; -1 for a coin's choice (one more card in either hand).
        int leftAfter, rightAfter;
    };
    const Case cases[] = {
        {4, 3, 4, 4},
        {3, 4, 4, 4},
        {4, 4, 4, 4},
        {2, 2, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << " and " << c.right);
        Hold(true, c.left, kOtherRune);
        Hold(false, c.right, kOwnRune);
        m_AI->Initwar();
        if (c.leftAfter >= 0)
        {
            EXPECT_EQ(m_AI->m_EnemfuwenL->Count(), c.leftAfter);
            EXPECT_EQ(m_AI->m_EnemfuwenR->Count(), c.rightAfter);
        }
        else
            EXPECT_EQ(Cards(), c.left + c.right + 1);
    }
    // The coin deals both hands over a few refills.
    int left = 0, right = 0;
    for (int i = 0; i < 40; ++i)
    {
        Hold(true, 0, kOtherRune);
        Hold(false, 0, kOwnRune);
        m_AI->Initwar();
        left += m_AI->m_EnemfuwenL->Count();
        right += m_AI->m_EnemfuwenR->Count();
    }
    EXPECT_EQ(left + right, 40);
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST_F(RunePlayerTest, APlacementReachesTheBoardAsTheBattleIsPlayed)
{
    struct Case
    {
        const char* name;
        bool networked, drives;
        int placed, sent;
    };
    const Case cases[] = {
        {"local: applied at once", false, true, 1, 0},
        {"networked, the driving client: sent", true, true, 0, 1},
        {"networked, the watching client: the card spent, nothing placed", true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Field->m_placed->Clear();
        m_Battle->mainui->sentRunes->Clear();
        Ref<ZemmoHero> left = Hero(1, 4);
        m_Battle->Servercline = New<gamebattle::ServerClinet>();
        m_Battle->Servercline->internet = c.networked;
        m_Battle->Servercline->IS_Server = c.drives;
        m_Battle->GameData->PlayerLR = 2;
        m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
        m_AI->m_EnemfuwenR->Clear();
        m_AI->RandomLR = true;
        m_AI->F_time = 3.1f;
        Frame(0.01f);
        EXPECT_EQ(m_AI->m_EnemfuwenL->Count(), 1);
        ASSERT_EQ(m_Field->m_placed->Count(), c.placed);
        ASSERT_EQ(m_Battle->mainui->sentRunes->Count(), c.sent);
        if (c.placed == 1)
        {
            EXPECT_EQ(Ref<ZemmoRuneField::PlacedRune>(m_Field->m_placed->Get(0))->hero.Get(), left.Get());
        }
        if (c.sent == 1)
        {
            Ref<msg::FRuneData> sent = m_Battle->mainui->sentRunes->Get(0);
            EXPECT_EQ(sent->get_Team(), 1);
            EXPECT_EQ(sent->get_Lplayer(), 2);
            EXPECT_EQ(sent->get_PosCell(), 4);
            EXPECT_EQ(sent->get_Id(), int32_t(kOtherRune));
        }
    }
}

TEST_F(RunePlayerTest, ALocalPlacementNamesTheTeamAsTheOtherSideNumbersIt)
{
    Ref<ZemmoHero> left = Hero(1, 2);
    Ref<ZemmoHero> right = Hero(2, 2);
    for (Ref<ZemmoHero> hero : {left, right})
    {
        m_Field->m_placed->Clear();
        m_AI->Releasetherune(hero->m_fuwenCell, kOwnRune, Managed(""));
        ASSERT_EQ(m_Field->m_placed->Count(), 1);
        // Found again from the mirrored team number: the same hero.
        EXPECT_EQ(Ref<ZemmoRuneField::PlacedRune>(m_Field->m_placed->Get(0))->hero.Get(), hero.Get());
    }
}

// The player's own drop: a local battle's left player plays it at once through the manager's round
// system, which hands the placed skill back to the cell (the dropped items then spent); a local
// battle's right player and a networked battle's players send it; a watching client does nothing.
TEST_F(RunePlayerTest, APlayersDropIsPlayedAtOnceOrSentAsThePlayersNumberSays)
{
    struct Case
    {
        const char* name;
        bool networked;
        int player;
        bool runs;
        int sent, lplayer;
    };
    const Case cases[] = {
        {"local, the left player: played at once", false, 1, true, 0, 0},
        {"local, the right player: sent without its side", false, 2, false, 1, 0},
        {"networked, a player: sent with its side", true, 1, false, 1, 2},
        {"networked, a watching client: nothing", true, 3, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenSides(Ref<ZemmoManager>(m_Battle));
        Ref<ZemmoHero> hero = Hero(2, 5);
        m_Battle->m_fuwenlist->Clear();
        m_Battle->mainui->sentRunes->Clear();
        m_Battle->mainwar = nullptr;
        m_Battle->Servercline = New<gamebattle::ServerClinet>();
        m_Battle->Servercline->internet = c.networked;
        m_Battle->GameData->PlayerLR = 2;
        m_Battle->M_Teamzhanghao = c.player;
        m_Battle->SetMianFuwen(kOtherRune, hero);
        ASSERT_EQ(m_Battle->m_fuwenlist->Count(), c.runs ? 1 : 0);
        if (c.runs)
        {
            Ref<FuwenSkill> placed = m_Battle->m_fuwenlist->Get(0);
            EXPECT_EQ(placed->runeId, kOtherRune);
            EXPECT_EQ(hero->m_fuwenCell->P_fuwenskillOne.Get(), placed.Get()) << "the own side's slot";
            ASSERT_NE(m_Battle->mainwar.Get(), nullptr) << "the round system is made on first use";
            EXPECT_EQ(m_Battle->mainwar->rune->account, 1);
        }
        ASSERT_EQ(m_Battle->mainui->sentRunes->Count(), c.sent);
        if (c.sent == 1)
        {
            Ref<msg::FRuneData> sent = m_Battle->mainui->sentRunes->Get(0);
            EXPECT_EQ(sent->get_Team(), 2);
            EXPECT_EQ(sent->get_PosCell(), 5);
            EXPECT_EQ(sent->get_Id(), int32_t(kOtherRune));
            EXPECT_EQ(sent->get_Lplayer(), c.lplayer);
        }
    }

    // A drop on the cell in a local battle: played, confirmed on the cell's next frame, its items spent.
    m_Battle->Servercline->internet = false;
    m_Battle->M_Teamzhanghao = 1;
    m_Battle->m_fuwenlist->Clear();
    Ref<FuwenCell> cell = Hero(2, 4)->m_fuwenCell;
    Ref<engine::GameObject> go = MakeObject("rune item");
    Ref<WarFuwenBase> item = engine::ComponentAs<WarFuwenBase>(go->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get());
    item->setData(kOtherRune);
    auto dropped = New<tavrec::vm::corlib::List<Ref<WarFuwenBase>>>();
    dropped->Add(item);
    cell->OnCreatfuwen(kOtherRune, Managed("rune_icon"), dropped);
    ASSERT_EQ(m_Battle->m_fuwenlist->Count(), 1);
    EXPECT_EQ(cell->P_fuwenskillOne.Get(), m_Battle->m_fuwenlist->Get(0).Get());
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(cell->CHECK);
    EXPECT_FALSE(engine::Object::op_Implicit(item)) << "the confirmed drop spends its items";
}

TEST_F(RunePlayerTest, AFailedAttemptKeepsTheHandAndLogsOnce)
{
    Hero(2, 1);
    struct Case
    {
        const char* name;
        uint32_t rune;
        const char* line;
    };
    const Case cases[] = {
        {"a rune without rune-AI row", kNoRowRune, "has no rune-AI row"},
        {"a rune-AI row naming a rule outside the table", kOddRune, "names a rule outside the table"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
        m_AI->failureLogged = false;
        m_AI->m_EnemfuwenR->Clear();
        auto card = New<CRuneEnemyAI::Enemfuwen>();
        card->m_fuwenID = c.rune;
        card->target = 2;
        m_AI->m_EnemfuwenR->Add(card);
        ovrintest::LogCapture log;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            m_AI->RandomLR = false;
            m_AI->F_time = 3.1f;
            Frame(0.01f);
            EXPECT_LT(m_AI->F_time, 0.1f);
        }
        EXPECT_EQ(m_AI->m_EnemfuwenR->Count(), 1);
        EXPECT_EQ(log.CountMessagesContaining(c.line), 1u);
        EXPECT_EQ(m_Field->m_placed->Count(), 0);
    }
}

TEST_F(RunePlayerTest, APlacementOnATakenCellSpendsTheCardAndSaysSo)
{
    Ref<ZemmoHero> hero = Hero(2, 5);
    hero->m_fuwenCell->has_fuwen = true;
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    ovrintest::LogCapture log;
    m_AI->RandomLR = false;
    m_AI->F_time = 3.1f;
    Frame(0.01f);
    EXPECT_EQ(m_AI->m_EnemfuwenR->Count(), 1);
    EXPECT_EQ(m_Field->m_placed->Count(), 0);
    EXPECT_TRUE(log.HasMessageContaining("skipped: cell 5 is taken or its hero is dead"));
}

// The countdown of a refill period of 3 while the hands have room: shown 2, 1, then the refill.
TEST_F(RunePlayerTest, TheCountdownRefillsAtItsEnd)
{
    Decks();
    m_Battle->mfuwen->N_luenghuigeshu = 3;
    m_Battle->mfuwen->m_luenhuishu = 3;
    m_Field->cruneEnemyAI = Ref<CRuneEnemyAI>(m_AI);
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    struct Step
    {
        int shown, drawn, aiCards;
    };
    const Step steps[] = {{2, 0, 4}, {1, 0, 4}, {0, 1, 5}, {2, 1, 5}, {1, 1, 5}, {0, 2, 6}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.shown);
        m_Field->OnSetm_luenhuishu();
        EXPECT_EQ(m_Battle->mainui->shownCountdown, s.shown);
        EXPECT_EQ(m_Battle->mainui->listnewfuwen->Count(), s.drawn);
        EXPECT_EQ(Cards(), s.aiCards);
    }
    EXPECT_EQ(m_Battle->mfuwen->m_luenhuishu, 3);
}

TEST_F(RunePlayerTest, TheCountdownStandsStillWhenItHasNothingToDo)
{
    Decks();
    struct Case
    {
        const char* name;
        int player;
        int leftBar, rightBar;
        bool withAI;
        bool counts;
    };
    const Case cases[] = {
        {"both hands full", 1, 4, 4, false, false},
        {"one hand with room", 1, 4, 3, false, true},
        {"a watching client without rune players", 0, 0, 0, false, false},
        {"a watching client with a rune player", 0, 4, 4, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->mainui = MakeScreen();
        m_Battle->M_Teamzhanghao = c.player;
        Bar(1, c.leftBar);
        Bar(2, c.rightBar);
        m_Field->cruneEnemyAI = c.withAI ? Ref<CRuneEnemyAI>(m_AI) : Ref<CRuneEnemyAI>();
        m_Battle->mfuwen->m_luenhuishu = 4;
        m_Field->OnSetm_luenhuishu();
        EXPECT_EQ(m_Battle->mfuwen->m_luenhuishu, c.counts ? 3 : 4);
    }
    // A watching client refills only its rune players.
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    m_Battle->mfuwen->m_luenhuishu = 1;
    m_Field->OnSetm_luenhuishu();
    EXPECT_EQ(Cards(), 5);
    EXPECT_EQ(m_Battle->mainui->listnewfuwen->Count(), 0);
    EXPECT_EQ(m_Battle->mfuwen->m_luenhuishu, m_Battle->mfuwen->N_luenghuigeshu);
}

TEST_F(RunePlayerTest, TheFirstHandsAreTwoCardsASideExceptInABattleWithoutRunes)
{
    for (bool runes : {true, false})
    {
        SCOPED_TRACE(runes);
        m_Battle->mainui = MakeScreen();
        m_Battle->mfuwen->Is_useFuwen = runes;
        m_Battle->mfuwen->m_luenhuishu = 1;
        m_Field->OninitFuwen(RuneList({kOwnRune, kOtherRune}));
        EXPECT_EQ(Drawn(1), runes ? 2 : 0);
        EXPECT_EQ(Drawn(2), runes ? 2 : 0);
        m_Field->OnSetm_luenhuishu();
        EXPECT_EQ(m_Battle->mfuwen->m_luenhuishu, runes ? m_Battle->mfuwen->N_luenghuigeshu : 1);
    }
}

TEST_F(RunePlayerTest, ARefillBurstDealsWhileTheHandHasRoom)
{
    Decks();
    struct Case
    {
        const char* name;
        int side, handSize, held;
        // Cards drawn for the side after 0.2, 0.4 and 0.6 s.
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"side 1 one short of full", 1, 4, 3, {1, 1, 1}},
        {"side 2 empty", 2, 5, 0, {1, 2, 3}},
        {"side 3", 3, 4, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->mainui = MakeScreen();
        m_Battle->mfuwen->m_Nfuwen = c.handSize;
        Bar(c.side, c.held);
        m_Field->Onliangji(c.side);
        for (int step = 0; step < 3; ++step)
        {
            m_Battle->UPdataFuwen = false;
            Frame(0.1f);
            Frame(0.11f);
            EXPECT_EQ(Drawn(c.side), c.drawn[size_t(step)]);
            EXPECT_TRUE(m_Battle->UPdataFuwen);
        }
        // The burst is over.
        for (int i = 0; i < 5; ++i)
            Frame(0.2f);
        EXPECT_EQ(Drawn(c.side), c.drawn.back());
    }
}

TEST_F(RunePlayerTest, ANegativeHandSizeDealsNothingWithOneLine)
{
    Decks();
    m_Battle->mfuwen->m_Nfuwen = -2;
    m_Field->cruneEnemyAI = Ref<CRuneEnemyAI>(m_AI);
    ovrintest::LogCapture log;
    m_AI->InitEnemyAI(RuneList({kOwnRune, kOtherRune}), 2);
    const int first = Cards();
    m_Field->OninitFuwen(RuneList({kOwnRune, kOtherRune}));
    m_Battle->mfuwen->m_luenhuishu = 1;
    m_Field->OnSetm_luenhuishu();
    m_Field->Onliangji2(1);
    m_AI->Initwar();
    EXPECT_EQ(m_Battle->mainui->listnewfuwen->Count(), 0);
    EXPECT_EQ(Cards(), first);
    EXPECT_EQ(log.CountMessagesContaining("is negative"), 1u);
}

class RuneQueueTest : public RunePlayerTest
{
protected:
    // A placed rune skill without a cell: it ends as it fires.
    Ref<FuwenSkill> Queue(int war, Ref<ZemmoHero> hero)
    {
        auto skill = New<FuwenSkill>();
        skill->heroone = hero;
        skill->ID_war = war;
        m_Battle->m_fuwenlist->Add(skill);
        return skill;
    }
};

TEST_F(RuneQueueTest, AQueuedEffectWaitsForItsActionAndADeadHerosIsDropped)
{
    Ref<ZemmoHero> living = Hero(2, 1);
    Ref<ZemmoHero> dead = Hero(2, 2);
    dead->Cur_lift = 0;
    Ref<FuwenSkill> due = Queue(5, living);
    Queue(3, dead);
    // Before its action the first effect lets the turn run; the dead hero's one is dropped unfired.
    EXPECT_TRUE(m_Field->GetG_Fuwen(4));
    EXPECT_TRUE(m_Field->Gethasfuwen(4));
    EXPECT_EQ(m_Battle->m_fuwenlist->Count(), 1);
    EXPECT_EQ(m_Field->m_fired->Count(), 0);
    // At its action it fires, holds the turn and leaves the queue once ended.
    EXPECT_FALSE(m_Field->GetG_Fuwen(5));
    ASSERT_EQ(m_Field->m_fired->Count(), 1);
    EXPECT_EQ(m_Field->m_fired->Get(0).Get(), due.Get());
    EXPECT_EQ(m_Battle->m_fuwenlist->Count(), 0);
    EXPECT_TRUE(m_Field->GetG_Fuwen(5));
    EXPECT_TRUE(m_Field->Gethasfuwen(5));
}

TEST_F(RuneQueueTest, TheAfterCheckFiresTheLastDueEffectAndSkipsTheRest)
{
    Ref<ZemmoHero> hero = Hero(2, 1);
    Queue(2, hero);
    Ref<FuwenSkill> later = Queue(4, hero);
    Ref<FuwenSkill> last = Queue(3, hero);
    Queue(1, hero)->Is_usbEnd = true;
    m_Battle->m_fuwenlist->Add(Ref<FuwenSkill>());
    EXPECT_FALSE(m_Field->Gethasfuwen(3));
    ASSERT_EQ(m_Field->m_fired->Count(), 1);
    EXPECT_EQ(m_Field->m_fired->Get(0).Get(), last.Get());
    // The ended and the null entries are gone; the not-yet-due one waits.
    EXPECT_EQ(m_Battle->m_fuwenlist->Count(), 3);
    EXPECT_EQ(m_Battle->m_fuwenlist->Get(1).Get(), later.Get());
}

TEST_F(RuneQueueTest, ADueSkillFiresThroughItsCellsTrigger)
{
    struct Case
    {
        const char* name;
        // The cell still holds the skill (in its own side's slot) when it fires.
        bool held;
        // The first firing ended it, the turn running again at the next check.
        bool endedAtOnce;
    };
    const Case cases[] = {
        // The own side's rune first grows on its cell: the turn waits for it.
        {"held by its cell", true, false},
        // A cell that no longer holds the skill ends it and clears itself.
        {"no longer held", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->m_fuwenlist->Clear();
        m_Field->m_fired->Clear();
        Ref<FuwenCell> cell = FullRageHero(1, 3);
        Ref<FuwenSkill> skill = Queue(2, cell->hero);
        skill->fuwencell = cell;
        cell->P_fuwenskillOne = c.held ? skill : Ref<FuwenSkill>();
        cell->has_fuwen = true;
        EXPECT_FALSE(m_Field->GetG_Fuwen(2));
        ASSERT_EQ(m_Field->m_fired->Count(), 1);
        EXPECT_EQ(skill->Is_usbEnd, c.endedAtOnce);
        EXPECT_EQ(m_Battle->m_fuwenlist->Count(), c.endedAtOnce ? 0 : 1);
        EXPECT_EQ(cell->has_fuwen, !c.endedAtOnce);
        EXPECT_EQ(m_Field->GetG_Fuwen(2), c.endedAtOnce);
    }
}

// The battle manager's own fight waits for the rune share before a turn: a due queued effect fires
// and holds the turn for that frame; without a rune share or with an effect not due yet the turn
// runs at once.
TEST_F(RuneQueueTest, TheManagersTurnWaitsWhileADueEffectFires)
{
    struct Case
    {
        const char* name;
        bool field;
        int effectWar; // -1: nothing queued
        int framesToTurn;
        int fired;
    };
    const Case cases[] = {
        {"no rune share", false, -1, 1, 0},
        {"an empty queue", true, -1, 1, 0},
        {"an effect due now", true, 0, 2, 1},
        {"an effect due after the next action", true, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->m_fuwenlist->Clear();
        m_Field->m_fired->Clear();
        m_Battle->runefield = c.field ? Ref<ZemmoRuneField>(m_Field) : Ref<ZemmoRuneField>();
        m_Battle->warstate = ZemmoManager::War;
        m_Battle->m_at_Zemmo = Hero(1, 1);
        // A turn that runs sets the wait before the next one.
        m_Battle->G_WaitTime = 0;
        if (c.effectWar >= 0)
            Queue(c.effectWar, Hero(2, 1));
        int frames = 0;
        while (m_Battle->G_WaitTime == 0 && frames < 4)
        {
            m_Battle->OnWar(0.1f);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToTurn);
        EXPECT_EQ(m_Field->m_fired->Count(), c.fired);
    }
}

// Each action the manager's turn computes (no hero acts it out yet) moves the rune share's refill
// countdown, and its end refills a hand; a turn without an action leaves the countdown.
TEST_F(RunePlayerTest, TheManagersTurnsMoveTheRefillCountdown)
{
    battletool::Fight fight;
    Ref<ZemmoManager> battle = RuneFight(fight);
    ASSERT_NE(battle.Get(), nullptr);
    battle->OnBout();
    EXPECT_EQ(battle->mfuwen->m_luenhuishu, 1);
    EXPECT_EQ(battle->mainui->listnewfuwen->Count(), 4);
    battle->OnBout();
    EXPECT_EQ(battle->mfuwen->m_luenhuishu, 2) << "the countdown starts again after its refill";
    EXPECT_EQ(battle->mainui->listnewfuwen->Count(), 5);
    // A decided battle computes no action.
    battle->warstate = ZemmoManager::Win;
    for (int cell = 1; cell <= 9; ++cell)
        if (Ref<ZemmoHero> hero = gamebattle::ZemmoTeam::OfSide(2)->Find(cell); hero.Get() != nullptr)
            hero->Cur_lift = 0;
    battle->OnBout();
    EXPECT_EQ(battle->mfuwen->m_luenhuishu, 2);
}

// The headless battle calls the battle's rune share from its turn hooks: the countdown after each
// action fills both hands, and a queued effect fires once its action has been applied.
TEST_F(RunePlayerTest, TheHeadlessBattleDrivesTheRuneShareFromItsTurns)
{
    battletool::Fight fight;
    Ref<ZemmoManager> battle = RuneFight(fight);
    ASSERT_NE(battle.Get(), nullptr);
    Ref<ZemmoHero> owner;
    for (int cell = 1; cell <= 9 && owner.Get() == nullptr; ++cell)
        owner = gamebattle::ZemmoTeam::OfSide(1)->Find(cell);
    ASSERT_NE(owner.Get(), nullptr);
    auto effect = New<FuwenSkill>();
    effect->heroone = owner;
    effect->ID_war = 3;
    battle->m_fuwenlist->Add(effect);
    fight.Run();
    ASSERT_GT(fight.Actions().size(), 8u);
    int drawn[3] = {};
    for (int32_t i = 0; i < battle->mainui->listnewfuwen->Count(); ++i)
        ++drawn[battle->mainui->listnewfuwen->Get(i)->fanxing];
    EXPECT_EQ(drawn[1], battle->mfuwen->m_Nfuwen);
    EXPECT_EQ(drawn[2], battle->mfuwen->m_Nfuwen);
    ASSERT_EQ(m_Field->m_fired->Count(), 1);
    EXPECT_EQ(m_Field->m_fired->Get(0).Get(), effect.Get());
    EXPECT_EQ(battle->m_fuwenlist->Count(), 0);
    EXPECT_EQ(fight.Lines().back().rfind("end ", 0), 0u);
}
}
}
