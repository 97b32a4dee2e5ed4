// The player's rune player in auto battle: switched on and off (a move abandoned over no cell), its
// attempts on the battle clock, the drag of an item to the chosen cell over half the distance in
// seconds, the drop that puts the rune down (and deals more cards after a high-level rune), the
// shorter retry after an empty bar, and the failures that abandon the attempt with one log line.

#include "Game/Battle/CRunebaseAI.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/RuneFixture.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CRunebaseAI;
using gamebattle::FuwenCell;
using gamebattle::WarFuwenBase;
using gamebattle::WarFuwenMove;
using gamebattle::WarMainUI;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoRuneField;
using gamedata::ConfigsData;
using gamedata::LocalData;
using tavrec::vm::New;

// Runes for the left team's cells (levels 1 and 3) and for the right team's, and one without AI row.
constexpr uint32_t kLeftRune = 401;
constexpr uint32_t kHighLeftRune = 403;
constexpr uint32_t kRightRune = 411;
constexpr uint32_t kNoAIRune = 499;

class RuneAutoPlayTest : public RuneTest
{
protected:
    void SetUp() override
    {
        RuneTest::SetUp();
        GetScriptRandomState() = ScriptRandomStateFromSeed(3);
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_RuneAI->Clear();
        RuneSkillRow(kLeftRune, 1, 1);
        RuneSkillRow(kHighLeftRune, 1, 3);
        RuneSkillRow(kRightRune, 2, 1);
        RuneSkillRow(kNoAIRune, 1, 1);
        for (uint32_t id : {kLeftRune, kHighLeftRune, kRightRune})
        {
            // Full-rage heroes are nominated and chosen.
            auto row = New<ConfigsData::TxtRuneAI>();
            row->ID = id;
            row->AIpriority = 6;
            row->AIpri1 = 6;
            ConfigsData::cfg_RuneAI->Set(id, row);
        }
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Battle->mainui = MakeScreen();
        m_Battle->mfuwen->Is_useFuwen = true;
        m_Battle->mfuwen->OnsetFuwen(RuneList({kLeftRune, kRightRune}));
        Ref<engine::GameObject> manager = MakeObject("battle manager");
        m_Battle->runefield =
            engine::ComponentAs<ZemmoRuneField>(manager->AddComponent(engine::TypeObjectOf<ZemmoRuneField>()).Get());
        Ref<engine::GameObject> go = MakeObject("auto play");
        m_AI = engine::ComponentAs<CRunebaseAI>(go->AddComponent(engine::TypeObjectOf<CRunebaseAI>()).Get());
        // The clock's first frames stand still or step short.
        for (int i = 0; i < 5 && gamebattle::GameTime::get_deltaTime() < 0.19f; ++i)
            Frame(0.2f);
    }

    void TearDown() override
    {
        if (engine::Object::op_Implicit(WarFuwenMove::_inst.Get()))
            engine::Object::DestroyImmediate(WarFuwenMove::_inst->get_gameObject());
        WarFuwenMove::_inst = nullptr;
        LocalData::get_instance()->m_IaAIplay = false;
        ConfigsData::cfg_runeSkill->Clear();
        ConfigsData::cfg_RuneAI->Clear();
        m_AI = nullptr;
        m_Battle = nullptr;
        RuneTest::TearDown();
    }

    // A merged item of the rune on the bar of its side, at the origin.
    Ref<WarFuwenBase> Item(uint32_t id)
    {
        Ref<engine::GameObject> go = MakeObject("rune item");
        Ref<WarFuwenBase> item = engine::ComponentAs<WarFuwenBase>(go->AddComponent(engine::TypeObjectOf<WarFuwenBase>()).Get());
        item->setData(id);
        item->Useid = id;
        item->m_ObjectFuwen2->Add(item);
        (item->mfx == 1 ? m_Battle->mainui->m_ObjectFuwenLeft : m_Battle->mainui->m_ObjectFuwenRight)->Add(item);
        return item;
    }

    static bool Dragging() { return engine::Object::op_Implicit(WarFuwenMove::_inst.Get()); }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<CRunebaseAI> m_AI;
};

TEST_F(RuneAutoPlayTest, ItRegistersWhileItLivesAndSwitchesWithTheButton)
{
    Ref<LocalData> local = LocalData::get_instance();
    EXPECT_EQ(local->cRunebaseAI.Get(), m_AI.Get());
    Item(kLeftRune);
    m_AI->SetAIplay(true);
    EXPECT_TRUE(m_AI->GetAIPlay());
    EXPECT_TRUE(local->m_IaAIplay);
    EXPECT_EQ(m_AI->m_ObjectFuwenLeft.Get(), m_Battle->mainui->m_ObjectFuwenLeft.Get());
    EXPECT_EQ(m_AI->m_ObjectFuwenRight.Get(), m_Battle->mainui->m_ObjectFuwenRight.Get());
    m_AI->SetAIplay(false);
    EXPECT_FALSE(m_AI->GetAIPlay());
    EXPECT_FALSE(local->m_IaAIplay);
    engine::Object::DestroyImmediate(m_AI->get_gameObject());
    EXPECT_EQ(local->cRunebaseAI.Get(), nullptr);
}

TEST_F(RuneAutoPlayTest, AnItemIsDraggedToItsCellOverHalfTheDistanceInSeconds)
{
    Ref<FuwenCell> cell = FullRageHero(1, 4, engine::Vector3{1.2f, 0.0f, 0.0f});
    Ref<WarFuwenBase> item = Item(kLeftRune);
    m_Battle->Servercline->internet = true;
    m_AI->SetAIplay(true);
    m_AI->RandomLR = true;
    // 0.1 s frames: nothing before 3 s of fighting, the press soon after.
    for (int i = 0; i < 28; ++i)
        Frame(0.1f);
    EXPECT_FALSE(Dragging());
    int frames = 0;
    for (; frames < 5 && !Dragging(); ++frames)
        Frame(0.1f);
    ASSERT_TRUE(Dragging());
    const engine::Vector3 start = WarFuwenMove::_inst->get_transform()->get_position();
    EXPECT_FLOAT_EQ(start.x, 0.0f);
    // The move of 1.2 units takes 0.6 s (one frame either way for the clock's rounding), the proxy
    // half-way at 0.3 s.
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    ASSERT_TRUE(Dragging());
    EXPECT_NEAR(WarFuwenMove::_inst->get_transform()->get_position().x, 0.6f, 0.21f);
    EXPECT_FALSE(cell->has_fuwen);
    frames = 3;
    for (; frames < 10 && Dragging(); ++frames)
        Frame(0.1f);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    EXPECT_TRUE(cell->has_fuwen);
    EXPECT_NEAR(m_AI->m_movetimexs, 0.6f, 1e-4f);
    // The drop puts the rune down as a finger's does: in a networked battle the item waits unusable
    // for the skill the server hands back.
    EXPECT_EQ(m_Battle->mainui->sentRunes->Count(), 1);
    EXPECT_FALSE(item->can_use);
    EXPECT_TRUE(cell->CHECK);
    EXPECT_EQ(cell->m_ObjectFuwenD->Count(), 1);
    EXPECT_LT(m_AI->F_time, 0.15f);
}

TEST_F(RuneAutoPlayTest, TheDropDealsMoreCardsOnlyAfterAHighLevelRune)
{
    struct Case
    {
        uint32_t rune;
        bool guide;
        int dealt;
    };
    const Case cases[] = {{kLeftRune, false, 0}, {kHighLeftRune, false, 3}, {kHighLeftRune, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rune << (c.guide ? " in the tutorial" : ""));
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Battle->mainui = MakeScreen();
        m_Battle->wartype = c.guide ? gamebattle::WarType::Guide : gamebattle::WarType::None;
        Ref<FuwenCell> cell = FullRageHero(1, 2, engine::Vector3{0.4f, 0.0f, 0.0f});
        // A tutorial lights only its own cell.
        gamebattle::GameTime::set_cell_pos(2);
        Item(c.rune);
        m_AI->SetAIplay(true);
        m_AI->RandomLR = true;
        m_AI->F_time = 3.1f;
        for (int i = 0; i < 10; ++i)
            Frame(0.2f);
        EXPECT_TRUE(cell->has_fuwen);
        int dealt = 0;
        for (int32_t i = 0; i < m_Battle->mainui->listnewfuwen->Count(); ++i)
            dealt += m_Battle->mainui->listnewfuwen->Get(i)->fanxing == 1 ? 1 : 0;
        EXPECT_EQ(dealt, c.dealt);
        m_AI->SetAIplay(false);
    }
}

TEST_F(RuneAutoPlayTest, SwitchingOffMidMoveReleasesOverNoCell)
{
    Ref<FuwenCell> cell = FullRageHero(1, 4, engine::Vector3{4.0f, 0.0f, 0.0f});
    Ref<WarFuwenBase> item = Item(kLeftRune);
    m_AI->SetAIplay(true);
    m_AI->RandomLR = true;
    m_AI->F_time = 3.1f;
    Frame(0.2f);
    Frame(0.2f);
    ASSERT_TRUE(Dragging());
    m_AI->SetAIplay(false);
    EXPECT_FALSE(Dragging());
    EXPECT_FLOAT_EQ(m_AI->Movetime, 0.0f);
    for (int i = 0; i < 20; ++i)
        Frame(0.2f);
    EXPECT_FALSE(cell->has_fuwen);
    EXPECT_TRUE(item->can_use);
}

TEST_F(RuneAutoPlayTest, AttemptsWaitForAutoPlayAndTheFight)
{
    struct Case
    {
        const char* name;
        bool on;
        int warstate;
        bool shown;
        float timeAfter;
    };
    const Case cases[] = {
        {"off", false, ZemmoManager::War, true, 3.1f},
        {"not fighting", true, 0, true, 3.1f},
        // An attempt without an item retries after one second more.
        {"an empty bar", true, ZemmoManager::War, true, 2.0f},
        {"the bars hidden", true, ZemmoManager::War, false, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LocalData::get_instance()->m_IaAIplay = c.on;
        m_Battle->warstate = c.warstate;
        m_Battle->mainui->Is_showFuwen = c.shown;
        m_AI->F_time = 3.1f;
        Frame(0.0001f);
        EXPECT_NEAR(m_AI->F_time, c.timeAfter, 1e-3f);
        EXPECT_FALSE(Dragging());
    }
}

TEST_F(RuneAutoPlayTest, AFailedAttemptIsAbandonedWithItsLine)
{
    FullRageHero(1, 4, engine::Vector3{1.0f, 0.0f, 0.0f});
    struct Case
    {
        const char* name;
        uint32_t rune;
        bool fails;
    };
    // The left bar needs the rune's own AI row; the right bar takes the table's first.
    const Case cases[] = {
        {"a left item without AI row", kNoAIRune, true},
        {"a right item without AI row", kRightRune, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->mainui = MakeScreen();
        Ref<WarFuwenBase> item = Item(c.rune);
        if (!c.fails)
            ConfigsData::cfg_RuneAI->Remove(kRightRune);
        m_AI->SetAIplay(true);
        m_AI->RandomLR = item->mfx == 1;
        m_AI->F_time = 3.1f;
        ovrintest::LogCapture log;
        Frame(0.0001f);
        EXPECT_EQ(log.CountMessagesContaining("CRunebaseAI报错"), c.fails ? 1u : 0u);
        if (c.fails)
        {
            EXPECT_NEAR(m_AI->F_time, 0.0f, 1e-3f);
            EXPECT_EQ(m_AI->placement->m_cell, nullptr);
        }
        EXPECT_FALSE(Dragging());
        EXPECT_TRUE(item->can_use);
    }
    // Every failure restarts the wait; the line is written once per battle.
    struct Repeat
    {
        bool newBattle;
        size_t lines;
    };
    for (const Repeat r : {Repeat{false, 0}, Repeat{true, 1}})
    {
        SCOPED_TRACE(r.newBattle);
        if (r.newBattle)
        {
            Ref<WarMainUI> screen = m_Battle->mainui;
            m_Battle = StartBattle();
            m_Battle->mainui = screen;
        }
        m_Battle->mainui->m_ObjectFuwenLeft->Clear();
        Item(kNoAIRune);
        m_AI->GetFuwen();
        m_AI->RandomLR = true;
        m_AI->F_time = 3.1f;
        ovrintest::LogCapture log;
        Frame(0.0001f);
        EXPECT_NEAR(m_AI->F_time, 0.0f, 1e-3f);
        EXPECT_EQ(log.CountMessagesContaining("CRunebaseAI报错"), r.lines);
    }
}
}
}
