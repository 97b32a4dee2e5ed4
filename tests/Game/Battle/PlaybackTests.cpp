// The scripted battle's steps: the hit-list text of an attack step parsed into hits or refused
// whole, an attack step replayed on the running battle's heroes (the skill in use, the prepared
// hits, the strikes and what they do to life and rage), other steps ignored, and a cell the sides do
// not hold refused before anything changes.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::Cplayback;
using gamebattle::HurtHero;
using gamebattle::ZemmoAtSkill;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using tavrec::vm::New;
using Hits = tavrec::vm::ListOf<Cplayback::listhurt>;

// A plain copy of one listhurt. Parse and the case tables fill the members by position, so their
// order must stay, and the defaulted operator compares all five.
struct Hit
{
    int team, cell, hurt, kind, reflected;
    bool operator==(const Hit&) const = default;
};

// The hits, or the thrown exception's class name and message.
struct Parsed
{
    std::vector<Hit> hits;
    std::string error;
    std::string message;
};

// Turns a managed exception into plain strings, so a table row can state either outcome. The hits
// are copied only after GetlistH has returned, so a refused text leaves the list empty.
Parsed Parse(const char* text)
{
    Parsed parsed;
    try
    {
        Hits hits = Cplayback::GetlistH(text != nullptr ? Managed(text) : tavrec::vm::StringRef());
        for (int32_t i = 0; i < hits->Count(); ++i)
        {
            Ref<Cplayback::listhurt> h = hits->Get(i);
            parsed.hits.push_back({h->Team, h->Cell_pos, h->hurt, h->hurtstate, h->fanshang});
        }
    }
    catch (const TavrecExceptionWrapper& thrown)
    {
        parsed.error = reinterpret_cast<TavrecObjectHeader*>(thrown.GetException())->klass->name;
        parsed.message = tavrec::vm::String::ToUtf8(tavrec::vm::Exception::MessageOf(thrown.GetException()));
    }
    return parsed;
}

struct ParseCase
{
    const char* name;
    const char* text;
    std::vector<Hit> hits;
    // Part of the refusal's message; empty when the text parses.
    const char* refusal;
};

// The runtime the parser's strings and exceptions need, as every battle test starts it.
class PlaybackText : public BattleTest
{
};

TEST_F(PlaybackText, ParsesIntoHitsOrRefusesTheWholeText)
{
    // Entries are split at & and fields at a colon or a carriage return; the fifth field is
    // optional and comes out as 0 when absent. The line end after a last field does not count as
    // an empty fifth one. Refusals number the entries from 1. 2147483648 is one more than the
    // largest 32-bit int.
    const ParseCase cases[] = {
        {"two entries, the second with its reflected damage", "1:3:250:8&2:5:120:4:30", {{1, 3, 250, 8, 0}, {2, 5, 120, 4, 30}}, ""},
        {"a trailing & adds nothing", "1:3:250:8&", {{1, 3, 250, 8, 0}}, ""},
        {"a carriage return separates fields too", "2\r7\r90\r6&1:1:5:8\r3", {{2, 7, 90, 6, 0}, {1, 1, 5, 8, 3}}, ""},
        {"entries of one character or less are skipped", "&x&1:2:3:4& ", {{1, 2, 3, 4, 0}}, ""},
        {"a table's line end and blanks around fields", " 1 : 2 :-30:7\r\n", {{1, 2, -30, 7, 0}}, ""},
        {"an empty text", "", {}, ""},
        {"a null text", nullptr, {}, ""},
        {"fewer than four fields", "1:3:250:8&2:5:120", {}, "entry 2 \"2:5:120\" has fewer than four fields"},
        {"more than five fields", "1:3:250:8:1:2", {}, "more than five fields"},
        {"a field that is no number", "1:3:25o:8", {}, "no decimal integer"},
        {"an empty field", "1::250:8", {}, "no decimal integer"},
        {"a sign alone", "1:-:250:8", {}, "no decimal integer"},
        {"a number past an int", "1:3:2147483648:8", {}, "no decimal integer"},
        {"a control character is shown escaped", "1:\x01:2:3", {}, "\"1:\\x01:2:3\""},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.text);
        if (*c.refusal == 0)
        {
            EXPECT_EQ(parsed.error, "");
            EXPECT_EQ(parsed.hits, c.hits);
        }
        else
        {
            EXPECT_EQ(parsed.error, "FormatException");
            EXPECT_NE(parsed.message.find(c.refusal), std::string::npos) << parsed.message;
            // This also holds for the row whose first entry is good: nothing of it comes back when
            // the second is refused.
            EXPECT_TRUE(parsed.hits.empty());
        }
    }
}

// Sets up a running battle with an attacker on side 1, cell 3, and two targets on side 2, in cells
// 5 and 4. The tests address them by these numbers in the step and in the hit text.
class PlaybackTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        m_Attacker = Fighter(1, 3);
        m_Struck = Fighter(2, 5);
        m_Dodger = Fighter(2, 4);
    }

    void TearDown() override
    {
        // The roots let go of their objects before the base class takes the rest of the test's
        // setting down.
        m_Attacker = m_Struck = m_Dodger = nullptr;
        m_Battle = nullptr;
        BattleTest::TearDown();
    }

    // Gives the hero 1000 of 1000 life and two separate skill instances, each pointing back to it.
    // It starts with the normal attack in use, so a test can tell from useSkill whether a replay
    // chose the skill.
    Ref<ZemmoHero> Fighter(int team, int cell)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = hero->Cur_lift = 1000;
        hero->life = 1000.0f;
        hero->zemmoatpugong = New<ZemmoAtSkill>();
        hero->zemmoatskill = New<ZemmoAtSkill>();
        hero->zemmoatpugong->heroone = hero;
        hero->zemmoatskill->heroone = hero;
        hero->useSkill = hero->zemmoatpugong;
        return hero;
    }

    static Ref<Cplayback> Step(Cplayback::PlayType type, int team, int cell, int attacktype, const char* hits)
    {
        auto step = New<Cplayback>();
        step->data->playtype = type;
        step->data->attack->Team = team;
        step->data->attack->Cell_pos = cell;
        step->data->attack->attacktype = attacktype;
        // The hits go through the parser, so a malformed text would throw here and not in Replay.
        step->data->attack->listhurtH = Cplayback::GetlistH(Managed(hits));
        return step;
    }

    // What the effects do headless: every strike delivered.
    static void DeliverStrikes(Ref<ZemmoHero> attacker)
    {
        // Each OnAttack call is one strike on every prepared target, so Sum_Skill calls apply the
        // hits in full.
        for (int32_t strike = 0; strike < attacker->useSkill->Sum_Skill; ++strike)
            attacker->useSkill->OnAttack();
    }

    // The replay's exception class name; empty when none was thrown.
    static std::string Replay(Ref<Cplayback> step)
    {
        try
        {
            Cplayback::OnplayAttack(step);
        }
        catch (const TavrecExceptionWrapper& thrown)
        {
            return reinterpret_cast<TavrecObjectHeader*>(thrown.GetException())->klass->name;
        }
        return "";
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<ZemmoHero> m_Attacker;
    tavrec::gc::Root<ZemmoHero> m_Struck;
    tavrec::gc::Root<ZemmoHero> m_Dodger;
};

TEST_F(PlaybackTest, AStepConstructsAllItsParts)
{
    auto step = New<Cplayback>();
    EXPECT_EQ(step->ID, 0);
    ASSERT_NE(step->data.Get(), nullptr);
    EXPECT_NE(step->data->attack.Get(), nullptr);
    EXPECT_NE(step->data->attack->listhurtH.Get(), nullptr);
    EXPECT_NE(step->data->buff.Get(), nullptr);
    EXPECT_NE(step->data->endgame.Get(), nullptr);
}

struct AttackCase
{
    const char* name;
    int attacktype;
    // Which instance the attacker uses afterwards: 1 the normal attack, 2 the skill.
    int uses;
    bool skillFlag;
};

TEST_F(PlaybackTest, AnAttackStepPreparesTheHitsAndItsStrikesApplyThem)
{
    // Order matters: the third row's type leaves useSkill as it is, so that row expects the
    // instance the second one chose.
    const AttackCase cases[] = {
        {"a normal attack", 1, 1, false},
        {"a skill", 2, 2, true},
        {"another kind keeps the skill in use", 3, 2, true},
    };
    for (const AttackCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The last case starts from the skill the previous one chose.
        m_Attacker->m_rungat = true;
        m_Attacker->zemmoatpugong->Fury = 0;
        // The heroes are shared by all rows, so life and rage are put back by hand; otherwise the
        // second row would start with the struck hero at 880.
        for (Ref<ZemmoHero> hero : {Ref<ZemmoHero>(m_Attacker), Ref<ZemmoHero>(m_Struck), Ref<ZemmoHero>(m_Dodger)})
        {
            hero->Cur_lift = 1000;
            hero->m_fury = 0;
        }
        // Reads as 120 damage of kind 8 for side 2, cell 5, and no damage of kind 4 with 30
        // reflected for cell 4.
        Ref<Cplayback> step = Step(Cplayback::PlayType::Attack, 1, 3, c.attacktype, "2:5:120:8&2:4:0:4:30");
        EXPECT_EQ(Replay(step), "");

        Ref<ZemmoAtSkill> used = m_Attacker->useSkill;
        EXPECT_EQ(used.Get(), (c.uses == 1 ? m_Attacker->zemmoatpugong : m_Attacker->zemmoatskill).Get());
        EXPECT_EQ(m_Attacker->IsSkillAt, c.skillFlag);
        // It was set to true above, so only an attack of type 2 clears it.
        EXPECT_EQ(m_Attacker->m_rungat, c.attacktype != 2);
        EXPECT_EQ(m_Attacker->zemmoatpugong->Fury, c.attacktype == 1 ? 25 : 0);
        // Rows two and three fill the same skill instance, so a count of 2 also shows that the
        // hits of the row before were dropped first.
        ASSERT_EQ(used->listhurtH->Count(), 2);
        ASSERT_EQ(used->listhurt->Count(), 2);
        Ref<HurtHero> first = used->listhurtH->Get(0);
        EXPECT_EQ(first->Hero.Get(), m_Struck.Get());
        EXPECT_EQ(used->listhurt->Get(1).Get(), m_Dodger.Get());
        EXPECT_EQ(first->hurt, 120);
        EXPECT_EQ(first->hurttype, 8);
        EXPECT_EQ(first->Fury, 25);
        EXPECT_EQ(Ref<HurtHero>(used->listhurtH->Get(1))->hurtrebound, 30);
        EXPECT_EQ(used->newHurt->Count(), 2) << "the strikes are prepared";
        EXPECT_EQ(used->N_Cur, 0);

        DeliverStrikes(Ref<ZemmoHero>(m_Attacker));
        EXPECT_EQ(m_Struck->Cur_lift, 880);
        EXPECT_EQ(m_Dodger->Cur_lift, 1000) << "dodged";
        EXPECT_TRUE(m_Dodger->IsRat);
        EXPECT_FALSE(m_Struck->IsRat);
        EXPECT_EQ(m_Attacker->Cur_lift, 970) << "the reflected damage";
        EXPECT_EQ(m_Struck->m_fury, 25);
        // A target gains its 25 rage even when it dodged.
        EXPECT_EQ(m_Dodger->m_fury, 25);
    }
}

TEST_F(PlaybackTest, StepsOfOtherKindsAndAGoneAttackerChangeNothing)
{
    // An empty hit as a marker: a replay that cleared the list or added to it would change the
    // count from 1.
    m_Attacker->useSkill->listhurtH->Add(New<HurtHero>());
    for (Cplayback::PlayType type : {Cplayback::PlayType::Buff, Cplayback::PlayType::Dialouge, Cplayback::PlayType::End})
    {
        SCOPED_TRACE(int(type));
        // The attack data is complete and asks for the skill, so only the kind of the step keeps
        // it from being carried out.
        EXPECT_EQ(Replay(Step(type, 1, 3, 2, "2:5:120:8")), "");
        EXPECT_EQ(m_Attacker->useSkill.Get(), m_Attacker->zemmoatpugong.Get());
        EXPECT_EQ(m_Attacker->useSkill->listhurtH->Count(), 1);
    }
    EXPECT_EQ(Replay(Ref<Cplayback>()), "");

    // The attacker's cell still names it, but its object is gone.
    engine::Object::DestroyImmediate(m_Attacker->get_gameObject());
    EXPECT_EQ(Replay(Step(Cplayback::PlayType::Attack, 1, 3, 2, "2:5:120:8")), "");
    EXPECT_EQ(m_Struck->Cur_lift, 1000);
}

struct UnknownCellCase
{
    const char* name;
    int team;
    int cell;
    const char* hits;
};

TEST_F(PlaybackTest, ACellTheSideDoesNotHoldStopsTheReplayBeforeAnythingChanges)
{
    // The second row names cell 3, which side 1 holds and side 2 does not, so the lookup needs
    // both numbers. In the third row the first hit is found and the second is not: all cells have
    // to be looked up before anything is written.
    const UnknownCellCase cases[] = {
        {"the attacker's", 1, 7, "2:5:120:8"},
        {"the attacker's on the other side", 2, 3, "2:5:120:8"},
        {"a struck hero's after a good one", 1, 3, "2:5:120:8&1:9:40:8"},
    };
    m_Attacker->useSkill->listhurtH->Add(New<HurtHero>());
    for (const UnknownCellCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Replay(Step(Cplayback::PlayType::Attack, c.team, c.cell, 2, c.hits)), "KeyNotFoundException");
        EXPECT_EQ(m_Attacker->useSkill.Get(), m_Attacker->zemmoatpugong.Get());
        EXPECT_EQ(m_Attacker->useSkill->listhurtH->Count(), 1);
        EXPECT_EQ(m_Struck->Cur_lift, 1000);
    }
}

TEST_F(PlaybackTest, AHitSplitsIntoStrikesThatAddUpToIt)
{
    GetScriptRandomState() = ScriptRandomStateFromSeed(5);
    Ref<ZemmoAtSkill> skill = m_Attacker->useSkill;
    skill->Sum_Skill = 3;
    auto hit = New<HurtHero>();
    hit->Hero = Ref<ZemmoHero>(m_Struck);
    hit->hurt = 100;
    hit->hurttype = 6;
    hit->Drains = 10;
    hit->hurtrebound = 7;
    hit->Fury = 25;
    // The two lists run in parallel, hit by hit, so the hit and its hero are added together.
    skill->listhurtH->Add(hit);
    skill->listhurt->Add(hit->Hero);
    // Below the maximum of 1000, so that lifesteal has room to raise it.
    m_Attacker->Cur_lift = 500;
    m_Attacker->OnplayAttack();
    ASSERT_EQ(skill->newHurt->Count(), 1);
    tavrec::vm::ListOf<HurtHero> strikes = skill->newHurt->Get(0);
    ASSERT_EQ(strikes->Count(), 3);
    int32_t total = 0;
    for (int32_t k = 0; k < 3; ++k)
    {
        Ref<HurtHero> strike = strikes->Get(k);
        SCOPED_TRACE(k);
        // 100 div 3 is 33: the drawn parts lie in 27..36 (26 excluded, the larger bound drawn first).
        if (k < 2)
        {
            // The third strike takes what is left and may leave this range: after 36 and 36 it is
            // 28, after 27 and 27 it is 46.
            EXPECT_GE(strike->hurt, 27);
            EXPECT_LE(strike->hurt, 36);
        }
        EXPECT_EQ(strike->hurttype, 6);
        // Integer division drops the remainder: 10 / 3 gives 3 and, for the reflection, 7 / 3
        // gives 2 for each strike.
        EXPECT_EQ(strike->Drains, 3);
        EXPECT_EQ(strike->hurtrebound, 2);
        EXPECT_EQ(strike->Fury, k == 0 ? 25 : 0);
        EXPECT_EQ(strike->Hero.Get(), m_Struck.Get());
        total += strike->hurt;
    }
    EXPECT_EQ(total, 100);
    // The rage moves from the hit to its first strike, so the target gains 25 once, not three
    // times.
    EXPECT_EQ(hit->Fury, 0);
    DeliverStrikes(Ref<ZemmoHero>(m_Attacker));
    EXPECT_EQ(m_Struck->Cur_lift, 900);
    EXPECT_EQ(m_Struck->m_fury, 25);
    // That is 500 + 9 - 6 = 503; the rounded-down shares add up to 9 of 10 and 6 of 7.
    EXPECT_EQ(m_Attacker->Cur_lift, 500 + 3 * 3 - 3 * 2) << "three strikes' lifesteal and reflection";
}
}
}
