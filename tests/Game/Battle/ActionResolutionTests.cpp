// One action of the battle rules: normal attack or skill by rage and seals, base damage and the
// damage buffs, the dodge, block and critical chances, immunities, the forced states' order, heals
// and the boss damage total, and the record every target leaves; then the bout system walking the
// turn ring one action per call: turns and rounds, the round limit, the clearing of buffs, and a
// turn lost to a missing reference.

#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CALGSKILL;
using gamebattle::Cringnode;
using gamebattle::MainWarManager;
using gamebattle::ServerClinet;
using gamebattle::InitbossData;
using gamebattle::WarData;
using gamebattle::ZemmoAtSkill;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using tavrec::vm::New;

// Values of a skill's type2. They choose which immunity applies and whether the action hurts or
// heals; an action whose type2 lies outside 1 to 3 resolves nothing, as the immunity rows show.
constexpr uint32_t kPhysical = 1;
constexpr uint32_t kMagic = 2;
constexpr uint32_t kHeal = 3;

// One fighter on each side, both in cell 1, and a rules object to act with. With a single possible
// target an action leaves a single record, which Act relies on. The gc roots hold the managed
// objects between SetUp and the test body.
class ActionResolutionTest : public BattleTest
{
protected:
    void SetUp() override
    {
        // The base comes first, then the battle and its two sides, because the fighters are placed
        // into those sides.
        BattleTest::SetUp();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        // A fixed start for the random draws; a test that predicts a draw seeds again right before
        // it.
        Seed(11);
        m_Attacker = Fighter(1, 1);
        m_Target = Fighter(2, 1);
        m_Rules = New<CALGSKILL>();
    }

    // The roots let go of their objects before the base takes its own state down.
    void TearDown() override
    {
        m_Rules = nullptr;
        m_Attacker = nullptr;
        m_Target = nullptr;
        m_Battle = nullptr;
        BattleTest::TearDown();
    }

    static void Seed(uint32_t seed) { GetScriptRandomState() = ScriptRandomStateFromSeed(seed); }

    // A skill for one target on the other side: target 2 means the opponents and 1 the own side,
    // and harmratio is a percentage. Fighter gives type1 2 to the normal attack and 1 to the rage
    // skill.
    static Ref<ZemmoAtSkill> Skill(uint32_t output, uint32_t type1)
    {
        auto skill = New<ZemmoAtSkill>();
        skill->type1 = type1;
        skill->type2 = output;
        skill->pos = 1;
        skill->target = 2;
        skill->target_num = 1;
        skill->target_term = 1;
        skill->harmratio = 100;
        return skill;
    }

    // A fighter of base damage 0 (every hit 31) whose hits are never dodged, blocked or critical
    // unless a test says otherwise.
    Ref<ZemmoHero> Fighter(int team, int cell)
    {
        // Chances are differences in tenths of a percent. Hit 2000 against dodge 0 gives 100,
        // which no draw from 0 to 99 exceeds, so nothing is dodged. Block 0 less penetration 2000
        // and critical 0 less toughness 2000 both end at 0, which is above no draw.
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = 10000;
        hero->Cur_lift = 10000;
        hero->life = 10000.0f;
        hero->attack = 0.0f;
        hero->phydef = 0.0f;
        hero->magdef = 0.0f;
        hero->hit = 2000.0f;
        hero->rat = 0.0f;
        hero->blo = 0.0f;
        hero->pen = 2000.0f;
        hero->cri = 0.0f;
        hero->res = 2000.0f;
        hero->criadd = 0.0f;
        hero->zemmoatpugong = Skill(kPhysical, 2);
        hero->zemmoatskill = Skill(kPhysical, 1);
        return hero;
    }

    // The one target's record of an action of the attacker.
    Ref<WarData> Act()
    {
        // A count other than one fails the test and gives a null record, so callers assert on the
        // result before they read it.
        m_Rules->ALGoperation(Ref<ZemmoHero>(m_Attacker));
        EXPECT_EQ(m_Rules->warAlg->warData->Count(), 1);
        return m_Rules->warAlg->warData->Count() == 1 ? m_Rules->warAlg->warData->Get(0) : Ref<WarData>();
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
    tavrec::gc::Root<ZemmoHero> m_Attacker;
    tavrec::gc::Root<ZemmoHero> m_Target;
    tavrec::gc::Root<CALGSKILL> m_Rules;
};

// The rage columns differ in kind: actionFury and targetFury are what the records announce, while
// rageAfter is what the attacker really holds after the call.
struct ChoiceCase
{
    const char* name;
    int rage;
    bool sealed;
    bool attackerNoRage;
    bool targetNoRage;
    bool computed;
    int warType;
    int actionFury;
    int targetFury;
    int rageAfter;
};

TEST_F(ActionResolutionTest, RageAndSealsChooseTheSkillOrTheNormalAttack)
{
    // Rage 99 still attacks normally and gains 25 to reach 124, so the gain is not cut at 100. At
    // 100 the skill is cast and the rage falls to 0, unless a seal forces the normal attack, which
    // gives 125.
    const ChoiceCase cases[] = {
        // A computed attack gains its own rage after its hits, as the shown one does at its end.
        {"rage 99 attacks normally", 99, false, false, false, true, 1, 25, 25, 124},
        {"rage 100 sealed attacks normally", 100, true, false, false, true, 1, 25, 25, 125},
        {"an attack kept for the presentation gains its rage there", 40, false, false, false, false, 1, 25, 25, 40},
        {"rage 100 casts the skill, spent when computed", 100, false, false, false, true, 2, 0, 25, 0},
        {"rage 100 kept for the presentation", 100, false, false, false, false, 2, 0, 25, 100},
        {"no rage gain on either side", 50, false, true, true, true, 1, 0, 0, 50},
    };
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->AIData = c.computed;
        // The same two fighters and rules serve all rows, so rage and seals are set on or off in
        // each; otherwise a row would start from what the last one left.
        m_Attacker->m_fury = c.rage;
        m_Target->m_fury = 0;
        m_Attacker->c_buffmanager->Lfengyin->N_trigger = c.sealed ? 1 : 0;
        m_Attacker->c_buffmanager->Lfengyin->N_bout = c.sealed ? 1 : 0;
        m_Attacker->c_buffmanager->Ljinnu->N_bout = c.attackerNoRage ? 1 : 0;
        m_Target->c_buffmanager->Ljinnu->N_bout = c.targetNoRage ? 1 : 0;
        Ref<WarData> hit = Act();
        ASSERT_NE(hit.Get(), nullptr);
        EXPECT_EQ(m_Rules->warAlg->War_type, c.warType);
        EXPECT_EQ(m_Rules->warAlg->Fury, c.actionFury);
        EXPECT_EQ(hit->Fury, c.targetFury);
        EXPECT_EQ(m_Attacker->m_fury, c.rageAfter);
        EXPECT_EQ(m_Attacker->IsSkillAt, c.warType == 2);
        EXPECT_EQ(m_Rules->warAlg->Team, 1);
        EXPECT_EQ(m_Rules->warAlg->Pos_cell, 1);
        // The target's record announces the gain in both modes, but the hero receives it here only
        // when the action is computed.
        EXPECT_EQ(m_Target->m_fury, c.computed ? c.targetFury : 0);
    }
    EXPECT_EQ(m_Rules->warAlg->ID_war, 6) << "every action counts";
}

TEST_F(ActionResolutionTest, AFrozenHeroDoesNothing)
{
    // The rules object is new in this test, so type 0 and an empty record list mean that the
    // action never began.
    m_Attacker->c_buffmanager->frozen->N_bout = 2;
    m_Rules->ALGoperation(Ref<ZemmoHero>(m_Attacker));
    EXPECT_EQ(m_Rules->warAlg->War_type, 0);
    EXPECT_EQ(m_Rules->warAlg->warData->Count(), 0);
}

struct DamageCase
{
    const char* name;
    int attack;
    int defence;
    uint32_t output;
    uint32_t harmratio;
    uint32_t harmNum;
    int dealtBuff;
    int takenBuff;
    int bonus;
    int hurt;
};

// The expected numbers fit base x harmratio% + harm_num, plus the normal attack's bonus, then the
// percentages dealt and taken, then at least 1, and 30 on top. Flat amount: 1 + 99 = 100, doubled
// to 200, gives 230. Damage taken: 1 + 199 = 200, halved to 100, gives 130. Bonus: 1 + 9 + 10 = 20
// gives 50.
TEST_F(ActionResolutionTest, DamageFollowsTheBaseAndTheBuffs)
{
    // Attack at or below defence leaves the random factor no part: the base is 1 or 0.
    const DamageCase cases[] = {
        {"attack below defence: base 1, dmg 31", 100, 150, kPhysical, 100, 0, 0, 0, 0, 31},
        {"attack equal to defence: base 0, dmg 31", 150, 150, kMagic, 100, 0, 0, 0, 0, 31},
        {"harmratio 0 and no flat amount: still 31", 100, 150, kPhysical, 0, 0, 0, 0, 0, 31},
        {"a flat amount adds before the buffs", 100, 150, kPhysical, 100, 99, 100, 0, 0, 230},
        {"damage taken halves", 100, 150, kMagic, 100, 199, 0, 50, 0, 130},
        {"the normal attack's bonus adds to raw", 100, 150, kPhysical, 100, 9, 0, 0, 10, 50},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Attacker->attack = float(c.attack);
        // Both defences get the same value, so a row can switch between physical and magic output
        // without other changes.
        m_Target->phydef = float(c.defence);
        m_Target->magdef = float(c.defence);
        m_Attacker->zemmoatpugong = Skill(c.output, 2);
        m_Attacker->zemmoatpugong->harmratio = c.harmratio;
        m_Attacker->zemmoatpugong->harm_num = c.harmNum;
        auto own = m_Attacker->c_buffmanager;
        // State and amount are written for all three buffs in each row, zeros included, so that no
        // buff carries over.
        own->Lshanghaigong->Is_State = c.dealtBuff != 0;
        own->Lshanghaigong->N_Data = c.dealtBuff;
        own->LpgAddshanghai->Is_State = c.bonus != 0;
        own->LpgAddshanghai->N_Data = c.bonus;
        own->LpgAddshanghai->N_bout = c.bonus != 0 ? 5 : 0;
        own->LpgAddshanghai->N_trigger = c.bonus != 0 ? 5 : 0;
        m_Target->c_buffmanager->Lshanghaimian->Is_State = c.takenBuff != 0;
        m_Target->c_buffmanager->Lshanghaimian->N_Data = c.takenBuff;
        Ref<WarData> hit = Act();
        ASSERT_NE(hit.Get(), nullptr);
        // Kind 8 is the plain hit: not dodged, blocked, critical or stopped by an immunity.
        EXPECT_EQ(hit->hurttype, 8);
        EXPECT_EQ(hit->hurt, c.hurt);
    }
}

TEST_F(ActionResolutionTest, TheBaseScalesByTheRandomFactor)
{
    // 1000 against 200: the base is 800 x R%, R the engine's draw from 90 to 109.
    m_Attacker->attack = 1000.0f;
    m_Target->phydef = 200.0f;
    // No ALGoperation runs here, so the acting hero and the target list, which the base damage
    // reads, are filled by hand.
    m_Rules->heroone = Ref<ZemmoHero>(m_Attacker);
    m_Rules->listhurt->Add(Ref<ZemmoHero>(m_Target));
    bool sawNinety = false;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        // Seeding twice with the same number makes the test's own draw equal to the one inside the
        // rules. It holds while the base damage draws this factor first and with the same range.
        Seed(seed);
        const int32_t factor = ovrinengine::Random::Range(90, 110);
        Seed(seed);
        const int32_t base = m_Rules->Oncommonphyattack(0);
        ASSERT_GE(factor, 90);
        ASSERT_LE(factor, 109);
        // Whole-number division: factor 90 gives 720, 109 gives 872, and the upper bound 110 is
        // not drawn.
        EXPECT_EQ(base, 800 * factor / 100) << "seed " << seed;
        if (factor == 90)
        {
            EXPECT_EQ(base, 720);
            sawNinety = true;
        }
    }
    // Without this the 200 seeds might miss the lowest factor and the test would still pass.
    EXPECT_TRUE(sawNinety);
    EXPECT_EQ(m_Rules->Oncommonphyattack(1), 0) << "past the targets";
}

// The differences are in tenths of a percent and the chances in whole percent, limited to 0 and
// 100: 15 gives 1, 99 gives 9, 2000 would be 200 and becomes 100, and -5 gives 0.
struct RollCase
{
    const char* name;
    int hitMinusDodge;
    int blockMinusPenetration;
    int critMinusToughness;
    int chanceHit; // the hit chance: dodged when below the roll
    int chanceBlock;
    int chanceCrit;
};

TEST_F(ActionResolutionTest, TheRollsCompareTheirChanceWithTheEnginesDraw)
{
    const RollCase cases[] = {
        {"-5 is chance 0", -5, -5, -5, 0, 0, 0},
        {"-10 and below are 0", -10, -200, -11, 0, 0, 0},
        {"tenths truncate", 15, 99, 19, 1, 9, 1},
        {"2000 caps at 100", 2000, 2000, 2000, 100, 100, 100},
        {"a middle chance", 500, 500, 500, 50, 50, 50},
    };
    m_Rules->heroone = Ref<ZemmoHero>(m_Attacker);
    for (const RollCase& c : cases)
        for (uint32_t seed = 1; seed <= 40; ++seed)
        {
            SCOPED_TRACE(c.name);
            m_Attacker->hit = float(c.hitMinusDodge);
            // With block at 0, block less penetration is the negated penetration, hence the
            // changed sign. Dodge and toughness are 0 as well, so hit and critical hold their
            // differences directly.
            m_Attacker->pen = float(-c.blockMinusPenetration);
            m_Attacker->cri = float(c.critMinusToughness);
            m_Target->rat = 0.0f;
            m_Target->blo = 0.0f;
            m_Target->res = 0.0f;
            Seed(seed);
            // The expected draw is taken from the same seed that is then set again before each of
            // the three questions, so each one must use exactly this draw first.
            const int32_t r = ovrinengine::Random::Range(0, 100);
            Seed(seed);
            // The comparisons are strict and point opposite ways. At chance 50 and draw 50 the hit
            // is not dodged, and is neither blocked nor critical. At hit chance 0 a draw of 0
            // still lands.
            EXPECT_EQ(m_Rules->OncommonRat(Ref<ZemmoHero>(m_Attacker), Ref<ZemmoHero>(m_Target)), c.chanceHit < r);
            Seed(seed);
            EXPECT_EQ(m_Rules->OncommonBlo(Ref<ZemmoHero>(m_Attacker), Ref<ZemmoHero>(m_Target)), c.chanceBlock > r);
            Seed(seed);
            EXPECT_EQ(m_Rules->OncommonCri(Ref<ZemmoHero>(m_Attacker), Ref<ZemmoHero>(m_Target)), c.chanceCrit > r);
        }
}

struct OutcomeCase
{
    const char* name;
    int blockMinusPenetration;
    int criadd;
    float carxishu;
    int kind;
    int hurt;
};

// The block halves 31 to 15, dropping the fraction. The critical takes 31 x 200% = 62 and adds the
// struck hero's bonus of 7, which makes 69.
TEST_F(ActionResolutionTest, BlockAndCriticalChangeTheHurt)
{
    const OutcomeCase cases[] = {
        {"a block halves 31 to 15", 2000, 0, 150.0f, 5, 15},
        {"a critical by the struck hero's coefficient and bonus", -2000, 7, 200.0f, 6, 69},
    };
    for (const OutcomeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Attacker->attack = 0.0f;
        // The second row turns the difference into penetration 2000, so the block cannot come
        // first and hide the critical.
        m_Attacker->pen = float(-c.blockMinusPenetration);
        m_Attacker->cri = c.kind == 6 ? 2000.0f : 0.0f;
        m_Target->res = 0.0f;
        m_Target->criadd = float(c.criadd);
        m_Target->Carxishu = c.carxishu;
        m_Attacker->Carxishu = 1000.0f; // the attacker's own coefficient plays no part
        Ref<WarData> hit = Act();
        ASSERT_NE(hit.Get(), nullptr);
        EXPECT_EQ(hit->hurttype, c.kind);
        EXPECT_EQ(hit->hurt, c.hurt);
    }
}

// The last column is the kind left in the record: 1 for invincible, 2 for physical immunity, 3 for
// magic immunity, 8 for a plain hit and 0 for an action that resolved nothing.
struct ImmunityCase
{
    const char* name;
    uint32_t output;
    int wudi;
    int magicImmune;
    int physicalImmune;
    int code;
    int kind;
};

TEST_F(ActionResolutionTest, ImmunitiesStopTheHitBeforeAnyRoll)
{
    // The two counts need at least 2 to protect, while 1 is enough for wudi. The hero's own code
    // works without a count: 1 stops physical and 2 stops magic.
    const ImmunityCase cases[] = {
        {"invincible wins over magic immunity", kMagic, 1, 1, 0, 0, 1},
        {"a magic immunity count of 1 does not immunise", kMagic, 0, 1, 0, 0, 8},
        {"a magic immunity count of 2 does", kMagic, 0, 2, 0, 0, 3},
        {"the magic immunity code", kMagic, 0, 0, 0, 2, 3},
        {"the physical code leaves magic alone", kMagic, 0, 0, 0, 1, 8},
        {"invincible against physical", kPhysical, 1, 0, 0, 0, 1},
        {"a physical immunity count of 2", kPhysical, 0, 0, 2, 0, 2},
        {"a physical immunity count of 1 does not", kPhysical, 0, 0, 1, 0, 8},
        {"the physical immunity code", kPhysical, 0, 0, 0, 1, 2},
        {"an output outside 1 to 3 resolves nothing", 4, 0, 0, 0, 0, 0},
        {"output 0 as well", 0, 0, 0, 0, 0, 0},
    };
    // A computed battle puts life and rage on the heroes at once, which the checks below read.
    m_Battle->AIData = true;
    for (const ImmunityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Attacker->zemmoatpugong = Skill(c.output, 2);
        m_Target->c_buffmanager->wudi = c.wudi;
        m_Target->c_buffmanager->fashumianyi = c.magicImmune;
        m_Target->c_buffmanager->wulimianyi = c.physicalImmune;
        m_Target->immunity = c.code;
        // The target is not renewed between rows, so life and rage are compared with their values
        // just before the action.
        const int32_t lifeBefore = m_Target->Cur_lift;
        const int32_t furyBefore = m_Target->m_fury;
        // Below the skill's rage: each case is the normal attack's.
        m_Attacker->m_fury = 0;
        Ref<WarData> hit = Act();
        ASSERT_NE(hit.Get(), nullptr);
        EXPECT_EQ(hit->hurttype, c.kind);
        // The two rows with kind 0 count as immune here as well: the target loses no life and
        // gains no rage.
        const bool immune = c.kind != 8;
        EXPECT_EQ(hit->hurt, immune ? 0 : 31);
        EXPECT_EQ(m_Target->Cur_lift, immune ? lifeBefore : lifeBefore - 31);
        EXPECT_EQ(m_Target->m_fury, immune ? furyBefore : furyBefore + 25);
        EXPECT_EQ(hit->Team, 2);
        EXPECT_EQ(hit->Pos_cell, 1);
    }
}

// The last three columns are the forced uses still there after the action. A use that remains
// shows that the rules never asked for that state.
struct ForcedCase
{
    const char* name;
    bool noDodgeTalent;
    bool forcedDodge;
    bool noBlockTalent;
    bool forcedBlock;
    bool forcedCrit;
    int kind;
    int dodgeUsesLeft;
    int blockUsesLeft;
    int critUsesLeft;
};

TEST_F(ActionResolutionTest, ForcedStatesSpendAUseOnlyWhenAsked)
{
    // Forbidden first, then forced, then the roll: a forbidden roll never asks the forced state.
    const ForcedCase cases[] = {
        {"forced dodge", false, true, false, false, false, 4, 0, 0, 0},
        {"the no-dodge talent keeps the forced dodge", true, true, false, false, false, 8, 1, 0, 0},
        {"a dodge leaves the block unasked", false, true, false, true, true, 4, 0, 1, 1},
        {"forced block", false, false, false, true, true, 5, 0, 0, 1},
        {"the no-block talent keeps the forced block", false, false, true, true, true, 6, 0, 1, 0},
        {"forced critical", false, false, false, false, true, 6, 0, 0, 0},
    };
    for (const ForcedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto guards = m_Target->c_buffmanager;
        guards->Rat->chufa = c.forcedDodge ? 1 : 0;
        guards->Rat->Is_State = c.forcedDodge;
        guards->Blo->chufa = c.forcedBlock ? 1 : 0;
        guards->Blo->Is_State = c.forcedBlock;
        // The critical is forced on the attacker's side, while dodge and block belong to the
        // target.
        m_Attacker->c_buffmanager->Cri->chufa = c.forcedCrit ? 1 : 0;
        m_Attacker->c_buffmanager->Cri->Is_State = c.forcedCrit;
        // The talents that forbid a dodge or a block belong to the attacker as well.
        m_Attacker->GiftMessages->Is_NoRat = c.noDodgeTalent;
        m_Attacker->GiftMessages->IS_NOBlo = c.noBlockTalent;
        Ref<WarData> hit = Act();
        ASSERT_NE(hit.Get(), nullptr);
        EXPECT_EQ(hit->hurttype, c.kind);
        // Whether a use is left is what counts, so a counter that has gone below 0 is read as 0.
        EXPECT_EQ(std::max(guards->Rat->chufa, 0), c.dodgeUsesLeft);
        EXPECT_EQ(std::max(guards->Blo->chufa, 0), c.blockUsesLeft);
        EXPECT_EQ(std::max(m_Attacker->c_buffmanager->Cri->chufa, 0), c.critUsesLeft);
        EXPECT_EQ(hit->Fury, 25) << "a dodge gains rage too";
    }
}

TEST_F(ActionResolutionTest, AComputedDodgeRecordsItsHurtButTakesNoLife)
{
    m_Battle->AIData = true;
    // The dodge is forced because the fixture's hit value rules out one by chance.
    m_Target->c_buffmanager->Rat->chufa = 1;
    m_Target->c_buffmanager->Rat->Is_State = true;
    Ref<WarData> hit = Act();
    ASSERT_NE(hit.Get(), nullptr);
    EXPECT_EQ(hit->hurttype, 4);
    EXPECT_EQ(hit->hurt, 1) << "the record keeps at least 1";
    EXPECT_EQ(m_Target->Cur_lift, 10000);
    // Rage is gained although no life is lost, so the two must not hang on the same condition.
    EXPECT_EQ(m_Target->m_fury, 25);
}

TEST_F(ActionResolutionTest, HealsRaiseLifeAndLowerTheBossDamageWhoeverIsHealed)
{
    m_Battle->AIData = true;
    // Must exist before the action, because the heal changes its total.
    m_Battle->BossZemmoHero = New<InitbossData>();
    m_Battle->BossZemmoHero->bossdamage = 500;
    m_Attacker->attack = 40.0f;
    m_Attacker->zemmoatpugong = Skill(kHeal, 2);
    // Aimed at the own side, where the attacker stands alone, so it heals itself.
    m_Attacker->zemmoatpugong->target = 1;
    m_Attacker->zemmoatpugong->harmratio = 50;
    m_Attacker->zemmoatpugong->harm_num = 3;
    m_Attacker->Cur_lift = 100;
    m_Rules->ALGoperation(Ref<ZemmoHero>(m_Attacker));
    ASSERT_EQ(m_Rules->warAlg->warData->Count(), 1);
    Ref<WarData> heal = m_Rules->warAlg->warData->Get(0);
    EXPECT_EQ(heal->hurttype, 7);
    EXPECT_EQ(heal->Team, 1) << "the own side";
    // 40 x 50% = 20, and the flat 3 makes 23. The 30 that a hit carries on top is not part of a
    // heal.
    EXPECT_EQ(heal->hurt, 23);
    EXPECT_EQ(heal->Fury, 0);
    EXPECT_EQ(m_Attacker->Cur_lift, 123) << "not capped here";
    // 500 - 23 = 477, although the healed hero was not marked as the boss.
    EXPECT_EQ(m_Battle->BossZemmoHero->bossdamage, 477);
}

struct AimCase
{
    const char* name;
    uint32_t target;
    bool confused;
    int team;
};

// Confusion swaps the sides whichever one the skill aims at. In the second row the attacker is
// alone on its own side and so strikes itself.
TEST_F(ActionResolutionTest, TheSkillInUseAndConfusionPickTheSide)
{
    const AimCase cases[] = {
        {"target 2 aims at the other side", 2, false, 2},
        {"confused, at the own side", 2, true, 1},
        {"target 1 aims at the own side", 1, false, 1},
        {"confused, at the other side", 1, true, 2},
    };
    for (const AimCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Attacker->zemmoatpugong->target = c.target;
        m_Attacker->Is_chaos = c.confused;
        Ref<WarData> hit = Act();
        ASSERT_NE(hit.Get(), nullptr);
        EXPECT_EQ(hit->Team, c.team);
        // The skill used is the very object of the normal attack, not a copy.
        EXPECT_EQ(m_Attacker->useSkill.Get(), m_Attacker->zemmoatpugong.Get());
    }
}

TEST_F(ActionResolutionTest, HitsOnTheBossAddToItsDamageAndLifestealAndThornsReachTheAttacker)
{
    m_Battle->AIData = true;
    m_Battle->BossZemmoHero = New<InitbossData>();
    // The mark on the target is what makes its hurt count toward the boss total.
    m_Target->Boss = true;
    m_Target->c_buffmanager->LThorns->N_bout = 3; // thorns: half of the hurt back
    m_Target->c_buffmanager->LThorns->N_Data = 50;
    m_Attacker->Cur_lift = 1000;
    Ref<WarData> hit = Act();
    ASSERT_NE(hit.Get(), nullptr);
    EXPECT_EQ(hit->hurt, 31);
    // Half of 31, with the fraction dropped.
    EXPECT_EQ(hit->hurtrebound, 15);
    EXPECT_EQ(m_Battle->BossZemmoHero->bossdamage, 31);
    EXPECT_EQ(m_Target->Cur_lift, 10000 - 31);
    // The attacker gets back what the record names as drained and loses the 15 of the thorns. Both
    // come from one action, so the life is checked as a single sum.
    EXPECT_EQ(m_Attacker->Cur_lift, 1000 + hit->Drains - 15);
}

// Adds a turn ring and a bout system to the one-on-one battle. The ring starts empty, so a test
// decides who takes turns, and in what order, by calling Ring.
class BoutSystemTest : public ActionResolutionTest
{
protected:
    void SetUp() override
    {
        ActionResolutionTest::SetUp();
        GiveRing();
    }

    // The running battle's ring, empty, and a bout system over it.
    void GiveRing()
    {
        // The ring goes into the battle before InitCringnode runs. Heroes added to the battle's
        // ring later still get turns, as the bout system works on the same ring object.
        m_Battle->Heroring = New<Cringnode>();
        m_Bouts = New<MainWarManager>();
        m_Bouts->InitCringnode();
    }

    // A new battle with two empty sides.
    void NewBattle()
    {
        // The fighters of the earlier battle stay in m_Attacker and m_Target; a test that goes on
        // with A and T has to make new ones first.
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        GiveRing();
    }

    void TearDown() override
    {
        // Released first, as the battle it works on is given up by the base.
        m_Bouts = nullptr;
        ActionResolutionTest::TearDown();
    }

    void Ring(std::initializer_list<Ref<ZemmoHero>> heroes)
    {
        // The order of the arguments is the order of the turns.
        for (Ref<ZemmoHero> hero : heroes)
            m_Battle->Heroring->Add(hero);
    }

    Ref<ZemmoHero> A() { return Ref<ZemmoHero>(m_Attacker); }
    Ref<ZemmoHero> T() { return Ref<ZemmoHero>(m_Target); }

    tavrec::gc::Root<MainWarManager> m_Bouts;
};

TEST_F(BoutSystemTest, ADecidedBattleMovesNothing)
{
    Ring({A(), T()});
    EXPECT_EQ(m_Bouts->GetAtID(), 0) << "before the first turn";
    // The only fighter of the right side is dead before the first call, so the battle is decided
    // while the ring still waits at its start.
    m_Target->Cur_lift = 0;
    m_Bouts->Boutsystem();
    EXPECT_EQ(m_Bouts->At_Node.Get(), nullptr);
    EXPECT_EQ(m_Bouts->H_luenhui, 0);
    // Neither turn nor round may move, since the counters would otherwise name an action that
    // never took place.
    EXPECT_EQ(m_Bouts->m_bout, 0);
    EXPECT_EQ(m_Bouts->GetAtID(), 0);
    EXPECT_EQ(m_Bouts->actionsApplied, 0);
    // The manager's decision: the right side fell with no wave left, the fight pauses for the result.
    EXPECT_EQ(m_Battle->warstate, ZemmoManager::Haswar);
    EXPECT_EQ(m_Battle->FXServer, 5);
}

struct TurnCase
{
    int turn;
    int round;
    bool attackerActs;
};

// The turn starts again at 1 and the round goes up when the ring comes back to its first hero.
// With two heroes the four calls are turns 1, 2, 1, 2 in rounds 1, 1, 2, 2.
TEST_F(BoutSystemTest, TurnsCountWithinRoundsOverTheRing)
{
    Ring({A(), T()});
    const TurnCase cases[] = {{1, 1, true}, {2, 1, false}, {1, 2, true}, {2, 2, false}};
    int calls = 0;
    for (const TurnCase& c : cases)
    {
        SCOPED_TRACE(++calls);
        m_Bouts->Boutsystem();
        Ref<ZemmoHero> acting = c.attackerActs ? A() : T();
        EXPECT_EQ(m_Bouts->H_luenhui, c.turn);
        EXPECT_EQ(m_Bouts->GetWarId(), c.turn);
        EXPECT_EQ(m_Bouts->m_bout, c.round);
        EXPECT_EQ(m_Bouts->m_at_Zemmo.Get(), acting.Get());
        EXPECT_EQ(m_Bouts->GetAtID(), acting->Num_AtID);
        EXPECT_EQ(m_Bouts->waralg->Rounds, c.round);
        EXPECT_EQ(m_Bouts->waralg->Team, acting->TeamID);
        // The action's number runs on through the rounds, from 1 to 4, while the number of the end
        // snapshot is the turn and starts over with the round.
        EXPECT_EQ(m_Bouts->waralg->ID_war, calls);
        EXPECT_EQ(m_Bouts->actionsApplied, calls);
        EXPECT_EQ(m_Bouts->warEndData->Team, 1);
        EXPECT_EQ(m_Bouts->warEndData->ID_war, c.turn);
        ASSERT_EQ(m_Bouts->warEndData->Hero->Count(), 2);
        // Side 1 comes first in the snapshot, so row 1 is the right side's fighter.
        EXPECT_EQ(m_Bouts->warEndData->Hero->Get(1)->Team, 2);
        EXPECT_EQ(m_Bouts->warEndData->Hero->Get(1)->Hp, m_Target->Cur_lift);
    }
    // A local battle applies its actions itself and sends none.
    EXPECT_EQ(m_Bouts->actionsSent, 0);
}

struct DriverCase
{
    const char* name;
    int rounds;
    int turn;
    // After one OnNewBout.
    int expectedTurn;
    int expectedRound;
    int state;
    int actions;
};

// A new bout system has no place in the ring yet, so its first call enters at the first hero and
// opens a round. The turn set before is dropped then: round 5 with turn 7 goes on as round 6, turn
// 1.
TEST_F(BoutSystemTest, TheStandAloneDriverCountsOnFromTheRoundAndTurnSet)
{
    const DriverCase cases[] = {
        {"a new battle", 0, 0, 1, 1, ZemmoManager::War, 1},
        {"a battle resumed in round 5", 5, 7, 1, 6, ZemmoManager::War, 1},
        {"the last round set: the next passes the limit", 20, 2, 1, 21, ZemmoManager::Fail, 0},
    };
    for (const DriverCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewBattle();
        m_Attacker = Fighter(1, 1);
        m_Target = Fighter(2, 1);
        Ring({A(), T()});
        // NewBattle made a new bout system, so these values apply to the coming call and nothing
        // is left from the last row.
        m_Bouts->SetRounds(c.rounds);
        m_Bouts->SetWat(c.turn);
        EXPECT_EQ(m_Bouts->m_bout, c.rounds);
        EXPECT_EQ(m_Bouts->GetWarId(), c.turn);
        m_Bouts->OnNewBout();
        EXPECT_EQ(m_Bouts->H_luenhui, c.expectedTurn);
        EXPECT_EQ(m_Bouts->m_bout, c.expectedRound);
        EXPECT_EQ(m_Battle->warstate, c.state);
        EXPECT_EQ(m_Bouts->actionsApplied, c.actions);
    }
    // Within a round the turn counts on from the one set.
    m_Battle->warstate = ZemmoManager::War;
    m_Bouts->SetRounds(3);
    m_Bouts->SetWat(4);
    m_Bouts->OnNewBout();
    // The ring now stands at its first hero and moves to the second, which opens no round: turn 4
    // becomes 5 and round 3 stays.
    EXPECT_EQ(m_Bouts->H_luenhui, 5);
    EXPECT_EQ(m_Bouts->m_bout, 3);
}

TEST_F(BoutSystemTest, ANetworkedBattleSendsWithItsOwnSnapshot)
{
    m_Battle->Servercline = New<ServerClinet>();
    // Set before the first turn, since the flag decides whether an action is sent or applied.
    m_Battle->Servercline->internet = true;
    Ring({A(), T()});
    m_Bouts->Boutsystem();
    EXPECT_EQ(m_Bouts->actionsSent, 1);
    EXPECT_EQ(m_Bouts->actionsApplied, 0);
    // A networked end snapshot carries side 0, where the local one carries side 1.
    EXPECT_EQ(m_Bouts->warEndData->Team, 0);
    EXPECT_EQ(m_Bouts->warEndData->ID_war, 1);
}

TEST_F(BoutSystemTest, TheEndSnapshotIsSideOneLocallyAndSideZeroNetworkedWithTheSameHeroes)
{
    NewBattle(); // two empty sides
    // Both forms are asked for the same number over the same empty battle, so the side is the one
    // difference.
    for (auto [networked, team] : {std::pair{false, 1}, std::pair{true, 0}})
    {
        SCOPED_TRACE(networked);
        Ref<gamebattle::WarEndData> end = networked ? m_Bouts->SetInternetEndData(4) : m_Bouts->SetEndData(4);
        EXPECT_EQ(end->Team, team);
        EXPECT_EQ(end->Finish, 0);
        EXPECT_EQ(end->ID_war, 4);
        EXPECT_EQ(end->Hero->Count(), 0);
        EXPECT_EQ(m_Bouts->warEndData.Get(), end.Get()) << "kept as the last snapshot";
    }
}

// The four numbers are life and rage set between two snapshots; 10000 and 0 are the values the
// fighters start with.
struct SnapshotChange
{
    const char* name;
    int attackerLife, attackerRage, targetLife, targetRage;
    bool attackerLeaves;
    // Whether each row of the new snapshot is the last one's, in cell order (side 1 first).
    std::vector<bool> kept;
};

// Each snapshot tells every hero as it is now; the rows of heroes left alone may be the last
// snapshot's, and the last snapshot keeps what it told.
TEST_F(BoutSystemTest, EachSnapshotTellsTheHeroesAsTheyAreNowAndTheLastKeepsItsOwn)
{
    const SnapshotChange cases[] = {
        {"nothing changed", 10000, 0, 10000, 0, false, {true, true}},
        {"the attacker's life", 9990, 0, 10000, 0, false, {false, true}},
        {"the attacker's rage", 10000, 25, 10000, 0, false, {false, true}},
        {"the target's life", 10000, 0, 9000, 0, false, {true, false}},
        {"the target's rage", 10000, 0, 10000, 50, false, {true, false}},
        {"the attacker left its side", 10000, 0, 10000, 0, true, {false}},
    };
    for (const SnapshotChange& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewBattle();
        m_Attacker = Fighter(1, 1);
        // Cell 4 differs from the attacker's cell, so a mix-up of rows would show in Poscell.
        m_Target = Fighter(2, 4);
        // The first snapshot is taken with both heroes untouched and is the one the second may
        // share rows with.
        Ref<gamebattle::WarEndData> last = m_Bouts->SetEndData(1);
        ASSERT_EQ(last->Hero->Count(), 2);
        m_Attacker->Cur_lift = c.attackerLife;
        m_Attacker->m_fury = c.attackerRage;
        m_Target->Cur_lift = c.targetLife;
        m_Target->m_fury = c.targetRage;
        if (c.attackerLeaves)
            m_Battle->ZemmoTeamLeft->heroteam->Remove(1);
        Ref<gamebattle::WarEndData> end = m_Bouts->SetEndData(2);
        // The heroes expected in the new snapshot, in its row order: side 1 first, when it still
        // has its fighter.
        tavrec::gc::ScannedVector<Ref<ZemmoHero>> heroes;
        if (!c.attackerLeaves)
            heroes.push_back(A());
        heroes.push_back(T());
        ASSERT_EQ(end->Hero->Count(), int32_t(heroes.size()));
        for (int32_t i = 0; i < end->Hero->Count(); ++i)
        {
            SCOPED_TRACE(i);
            Ref<gamebattle::WarHeroData> row = end->Hero->Get(i);
            EXPECT_EQ(row->Team, heroes[size_t(i)]->TeamID);
            EXPECT_EQ(row->Poscell, int32_t(heroes[size_t(i)]->m_pos_ID));
            EXPECT_EQ(row->Hp, heroes[size_t(i)]->Cur_lift);
            EXPECT_EQ(row->FuFury, heroes[size_t(i)]->m_fury);
            // Compares the row objects, not their contents. An unchanged hero's row may be shared,
            // but a changed hero needs a new one, or the last snapshot would change with it. When
            // the attacker has left, row 0 is the target's and is set against the attacker's old
            // row, hence false.
            EXPECT_EQ(row.Get() == Ref<gamebattle::WarHeroData>(last->Hero->Get(i)).Get(), c.kept[size_t(i)]);
        }
        // The last snapshot as it was taken.
        EXPECT_EQ(last->Hero->Get(0)->Team, 1);
        EXPECT_EQ(last->Hero->Get(0)->Hp, 10000);
        EXPECT_EQ(last->Hero->Get(0)->FuFury, 0);
        EXPECT_EQ(last->Hero->Get(1)->Poscell, 4);
        EXPECT_EQ(last->Hero->Get(1)->Hp, 10000);
        EXPECT_EQ(last->Hero->Get(1)->FuFury, 0);
    }
}

// Running out of rounds counts against side 1: the result is Fail when the player holds that side
// and Win when the player holds side 2.
struct LimitCase
{
    int playerSide;
    bool computed;
    int state;
};

TEST_F(BoutSystemTest, OneLivingHeroEndsOnTheRoundLimitAfterTwentyActions)
{
    // The right side's fighter stays out of the ring: every call starts a new round.
    const LimitCase cases[] = {
        {1, false, ZemmoManager::Fail},
        {2, false, ZemmoManager::Win},
        {1, true, ZemmoManager::Fail},
    };
    for (const LimitCase& c : cases)
    {
        // Shows the row as a number: 10, 20 and 11 for the three cases.
        SCOPED_TRACE(c.playerSide * 10 + (c.computed ? 1 : 0));
        NewBattle();
        m_Attacker = Fighter(1, 1);
        m_Target = Fighter(2, 1);
        m_Battle->M_Teamzhanghao = c.playerSide;
        m_Battle->AIData = c.computed;
        Ring({A()});
        // A ring of one hero comes round at each call, so the call number is the round. Calls 1 to
        // 20 act, and call 21 opens round 21, which is past the limit.
        for (int call = 1; call <= 21; ++call)
        {
            // Buffs on both sides: a computed battle clears them after every call, the last included.
            m_Attacker->c_buffmanager->wudi = 1;
            m_Target->c_buffmanager->wudi = 1;
            m_Bouts->Boutsystem();
            EXPECT_EQ(m_Bouts->H_luenhui, 1);
            EXPECT_EQ(m_Bouts->m_bout, call);
            // Set again before each call, so a 0 here shows the clearing of this very call. In a
            // battle that is not computed the buff has to stay.
            EXPECT_EQ(m_Attacker->c_buffmanager->wudi, c.computed ? 0 : 1);
            EXPECT_EQ(m_Target->c_buffmanager->wudi, c.computed ? 0 : 1);
            if (call <= 20)
                EXPECT_EQ(m_Battle->warstate, ZemmoManager::War) << call;
        }
        EXPECT_EQ(m_Battle->warstate, c.state);
        // The 21st call raises the round and decides the battle but adds no action, so the count
        // and the last record stay at 20.
        EXPECT_EQ(m_Bouts->actionsApplied, 20) << "no send on the limit";
        EXPECT_EQ(m_Bouts->waralg->Rounds, 20) << "no record on the limit";
        EXPECT_EQ(m_Bouts->AlgSkill->warAlg->ID_war, 20);
    }
}

TEST_F(BoutSystemTest, AComputedSkillLaysNoneOfItsOwnBuffs)
{
    // A skill's own buffs reach heroes only through its hand-out lists, which a computed action
    // leaves empty; what a computed call leaves on a hero is cleared after it anyway.
    m_Battle->AIData = true;
    auto row = New<gamedata::ConfigsData::HeroBuff>();
    row->id = 21;
    row->type = 1;
    row->bout = 3;
    Ref<ZemmoAtSkill> skill = m_Attacker->zemmoatskill;
    // The buff is given in full, as id, table row and buff object, so empty lists later cannot
    // come from a half-made skill.
    skill->buff01 = 21;
    skill->buff1 = row;
    skill->zemmobuff01 = New<gamebattle::ZemmoBuff>(row);
    // Enough rage for the skill; a normal attack would leave the lists empty too and prove
    // nothing, which is why the type is asserted below.
    m_Attacker->m_fury = 100;
    Ring({A(), T()});
    m_Bouts->Boutsystem();
    ASSERT_EQ(m_Bouts->waralg->War_type, 2);
    ASSERT_EQ(m_Bouts->waralg->warData->Count(), 1);
    EXPECT_EQ(Ref<WarData>(m_Bouts->waralg->warData->Get(0))->buffData->Count(), 0);
    EXPECT_EQ(skill->Buffhurt1->Count(), 0);
    for (Ref<ZemmoHero> hero : {A(), T()})
    {
        EXPECT_EQ(hero->c_buffmanager->Carrier->Count(), 0);
        EXPECT_EQ(hero->c_buffmanager->Spellcaster->Count(), 0);
    }
}

TEST_F(BoutSystemTest, ATurnLostToAMissingReferenceIsCountedAndLoggedOncePerBattle)
{
    ovrintest::LogCapture log;
    // Rage is 0, so the attacker needs its normal attack on its turns and does not find it.
    m_Attacker->zemmoatpugong = nullptr;
    m_Attacker->hero_name = Managed("Rhen");
    m_Attacker->ID = 7;
    Ring({A(), T()});
    const TurnCase cases[] = {{1, 1, true}, {2, 1, false}, {1, 2, true}, {2, 2, false}};
    for (const TurnCase& c : cases)
    {
        m_Bouts->Boutsystem();
        // The lost turns still move the ring and raise the counters, otherwise the battle would
        // stand still on this hero.
        EXPECT_EQ(m_Bouts->H_luenhui, c.turn);
        EXPECT_EQ(m_Bouts->m_bout, c.round);
        EXPECT_EQ(m_Bouts->GetAtID(), (c.attackerActs ? A() : T())->Num_AtID);
    }
    EXPECT_EQ(m_Bouts->actionsApplied, 2) << "the other hero's turns act";
    // The attacker loses two turns in the four calls, yet one message is written.
    EXPECT_EQ(log.CountMessagesContaining("was taken without an action"), 1u);
    EXPECT_TRUE(log.HasMessageContaining("hero 7 \"Rhen\" (team 1, cell 1)"));
    EXPECT_TRUE(log.HasMessageContaining("the hero's normal attack is missing"));

    // A new battle logs again; a reference the rules find missing only while acting is caught too.
    m_Bouts = New<MainWarManager>();
    m_Bouts->InitCringnode();
    m_Attacker->zemmoatpugong = Skill(kPhysical, 2);
    // The attacker is whole again and the missing part is the target's, so the gap shows up only
    // once the action has begun. The turn counts and no action is applied.
    m_Target->c_buffmanager = nullptr;
    m_Target->Cur_lift = 10000;
    m_Bouts->Boutsystem();
    EXPECT_EQ(m_Bouts->H_luenhui, 1);
    EXPECT_EQ(m_Bouts->m_bout, 1);
    EXPECT_EQ(m_Bouts->actionsApplied, 0);
    EXPECT_EQ(log.CountMessagesContaining("was taken without an action"), 2u);
    EXPECT_TRUE(log.HasMessageContaining("a reference ("));
}

TEST_F(BoutSystemTest, AMissingRingOrManagerIsLoggedWithoutAThrow)
{
    ovrintest::LogCapture log;
    m_Bouts->Heroring = nullptr;
    m_Bouts->Boutsystem();
    // With no ring there is no next hero, so not even the turn is counted.
    EXPECT_EQ(m_Bouts->H_luenhui, 0);
    EXPECT_TRUE(log.HasMessageContaining("the turn ring is missing"));

    auto bouts = New<MainWarManager>();
    // The ring is handed over directly, without InitCringnode.
    bouts->Heroring = m_Battle->Heroring;
    Ring({A()});
    ZemmoManager::_instance = nullptr;
    bouts->Boutsystem();
    // The instance is shared by the whole program, so it is put back at once, before the checks
    // and the tear-down.
    ZemmoManager::_instance = Ref<ZemmoManager>(m_Battle);
    EXPECT_EQ(bouts->H_luenhui, 1) << "the turn is counted";
    EXPECT_EQ(bouts->m_bout, 1);
    EXPECT_TRUE(log.HasMessageContaining("the battle manager is missing"));
}

struct BattleCase
{
    const char* name;
    int left;
    int right;
    uint32_t harmratio;
};

// Plays each battle twice and compares the final lives, which must agree hero by hero, because the
// draws are the one source of chance.
TEST_F(BoutSystemTest, AComputedBattleEndsWithAResultAndRepeatsUnderItsSeed)
{
    const BattleCase cases[] = {
        {"three against three", 3, 3, 100},
        {"an empty team is decided at once", 0, 3, 100},
        {"nine against nine", 9, 9, 100},
        {"harmratio 0 still hurts", 2, 2, 0},
    };
    for (const BattleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> first;
        for (int run = 0; run < 2; ++run)
        {
            NewBattle();
            m_Battle->AIData = true;
            // Seeded after the battle is set up, so that both runs enter their first action with
            // the same random state.
            Seed(29);
            tavrec::gc::ScannedVector<ZemmoHero*> heroes;
            // Cells on the outside and teams on the inside let the sides alternate in the ring:
            // left 1, right 1, left 2, and so on while both have fighters.
            for (int cell = 1; cell <= 9; ++cell)
                for (int team = 1; team <= 2; ++team)
                    if (cell <= (team == 1 ? c.left : c.right))
                    {
                        Ref<ZemmoHero> hero = Fighter(team, cell);
                        hero->Mam_lift = hero->Cur_lift = 400;
                        hero->life = 400.0f;
                        hero->attack = 150.0f;
                        // In tenths of a percent, 60 - 10 gives a hit chance of 5, 20 - 0 a block
                        // chance of 2 and 30 - 0 a critical chance of 3, so the outcome hangs on
                        // many draws.
                        hero->hit = 60.0f;
                        hero->rat = 10.0f;
                        hero->blo = 20.0f;
                        hero->pen = 0.0f;
                        hero->cri = 30.0f;
                        hero->res = 0.0f;
                        hero->zemmoatpugong->harmratio = c.harmratio;
                        hero->zemmoatskill->harmratio = c.harmratio;
                        m_Battle->Heroring->Add(hero);
                        heroes.push_back(hero.Get());
                    }
            // 21 rounds of 18 heroes are 378 turns, and one more makes 379. A battle that reaches
            // this number has missed its round limit.
            const int most = 21 * 18 + 1;
            int calls = 0;
            // The decision is asked before each call, so an empty left team ends the loop without
            // a single turn, as the check for 0 calls expects.
            while (calls < most && m_Battle->warstate == ZemmoManager::War && !m_Battle->OnWinfail())
            {
                m_Bouts->Boutsystem();
                ++calls;
            }
            EXPECT_LT(calls, most);
            EXPECT_TRUE(m_Battle->OnWinfail() || m_Battle->warstate != ZemmoManager::War);
            if (c.left == 0)
                EXPECT_EQ(calls, 0);
            std::vector<int32_t> lives;
            // Collected in the order the fighters were made, which is the same in both runs, so
            // equal positions mean the same hero.
            for (ZemmoHero* hero : heroes)
                lives.push_back(hero->Cur_lift);
            if (run == 0)
                first = lives;
            else
                EXPECT_EQ(lives, first) << "the same seed gives the same battle";
        }
    }
}
}
}
