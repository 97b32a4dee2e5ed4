// Buffs and battle states: which of two buffs of a kind stays, every kind's state, effect and end
// (one by one and all at once), the ticks of the activation passes, durations counted in the
// caster's turns, sleep broken by damage, seal triggers, poison, may-act, the sacrifice's side and
// a failing buff that does not stop the pass.

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CBuffBase;
using gamebattle::CBuffManager;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using tavrec::vm::New;

// Follows buffs from being added to a manager, through the passes that make them act, to their
// end. Adding a buff fills the state of its kind; the passes OnSetTopAttack, OnSeWeiAttack,
// OnSeTakeARap and OnSeTakeALast then act on the buffs whose result field names their moment.
// OnUsedelete followed by Onsubtract brackets one action of the caster, and rounds are counted
// there. A buff made by Cast is one object in two lists, the target's Carrier and the caster's
// Spellcaster, so its end has to show in both.
struct BuffRow
{
    // The case tables fill this struct by position, so inserting or reordering a field would
    // change their meaning without a compile error. {7, 2, 40, 1, 3, 3} reads as kind 7, 2 rounds,
    // value 40, point 1, level 3, 3 triggers.
    int type;
    int bout = 2;
    int buffdata = 40;
    // The activation point. In these tests 1 acts at the start of an action, 2 at the end of an
    // attack, 3 when struck, 4 on damage taken and 7 at death. Point 5 acts both at the start and
    // on damage, point 6 both at the start and at the end of an attack.
    int result = 1;
    int lv = 1;
    int triggers = 3;
    // Set to 1, a heal or rage buff acts as soon as it is added, without waiting for a pass.
    int addres = 0;
    int harmratio = 0;
    // 0 means no id was given; Buff then uses 900 plus the kind, such as 907 for kind 7.
    int id = 0;
};

class BuffTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
    }

    // A living hero with its buff manager, placed on its side's cell.
    Ref<ZemmoHero> Hero(int team, int cell, int life = 1000)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = life;
        hero->Cur_lift = life;
        // Half rage leaves room both ways, so the changes of 20 and 30 used below stay clear of
        // the limits 0 and 100.
        hero->m_fury = 50;
        return hero;
    }

    static Ref<CBuffBase> Buff(const BuffRow& row)
    {
        auto buff = New<CBuffBase>();
        buff->type = row.type;
        buff->bout = row.bout;
        buff->buffdata = row.buffdata;
        buff->result = row.result;
        buff->LV = row.lv;
        buff->i_chufacishu = row.triggers;
        buff->addres = row.addres;
        buff->harmratio = row.harmratio;
        buff->ID = row.id != 0 ? row.id : 900 + row.type;
        return buff;
    }

    // Cast by the caster on the target, as a skill does.
    static Ref<CBuffBase> Cast(Ref<ZemmoHero> caster, Ref<ZemmoHero> target, const BuffRow& row)
    {
        Ref<CBuffBase> buff = Buff(row);
        Ref<CBuffManager> on = target->c_buffmanager;
        // The buff is told which manager it lies on, because its rounds are counted from the
        // caster's side while its effect has to end on the target. A buff given by AddBuff alone
        // is in no Spellcaster list, so no caster's turn counts it down.
        buff->cbuffmanager = on;
        on->AddBuff(buff);
        Ref<CBuffManager>(caster->c_buffmanager)->AddOneSelfBuff(buff);
        return buff;
    }

    static Ref<CBuffManager> Buffs(Ref<ZemmoHero> hero) { return hero->c_buffmanager; }

    tavrec::gc::Root<ZemmoManager> m_Battle;
};

TEST_F(BuffTest, TwoBuffsOfAKindByLevelAndRounds)
{
    struct Case
    {
        const char* what;
        BuffRow first, second;
        bool secondInList;       // the second took the first's place
        int firstBout, firstTriggers;
    };
    // The first buff stays only when its level is higher. If it has no rounds left by then, it
    // gets one round and the second's triggers: 0 and 3 become 1 and 5. An equal or higher level
    // replaces it, and the replaced object keeps its own 2 rounds and 3 triggers.
    const Case cases[] = {
        {"level 3 then 2, the first with rounds", {7, 2, 40, 1, 3, 3}, {7, 4, 15, 1, 2, 5}, false, 2, 3},
        {"level 2 after level 2 replaces", {7, 2, 40, 1, 2, 3}, {7, 4, 15, 1, 2, 5}, true, 2, 3},
        {"level 2 after level 3 without rounds: one more round, the new triggers", {7, 0, 40, 1, 3, 3}, {7, 4, 15, 1, 2, 5}, false, 1, 5},
        {"a higher level replaces", {7, 2, 40, 1, 1, 3}, {7, 4, 15, 1, 9, 5}, true, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<CBuffManager> buffs = Buffs(Hero(1, 1));
        Ref<CBuffBase> first = Buff(c.first), second = Buff(c.second);
        buffs->AddBuff(first);
        buffs->AddBuff(second);
        ASSERT_EQ(buffs->Carrier->Count(), 1);
        // Compared by identity, since the question is which of the two objects is in the list, not
        // which values it holds.
        EXPECT_TRUE(ReferenceEquals(buffs->Carrier->Get(0), c.secondInList ? second : first));
        EXPECT_EQ(first->bout, c.firstBout);
        EXPECT_EQ(first->i_chufacishu, c.firstTriggers);
        // In every case the state takes the second's values.
        EXPECT_EQ(buffs->Laddattck->N_Data, 15);
        EXPECT_EQ(buffs->Laddattck->N_bout, 4);
        EXPECT_EQ(buffs->Laddattck->N_trigger, 5);
        // 15 and not 55: two buffs of one kind do not add up, even where the first object, with
        // its value of 40, stays in the list.
        EXPECT_EQ(buffs->get_attack(), 15);
    }
}

// Each kind added with value 40 (rounds 2, triggers 3), what it changed, then ended.
TEST_F(BuffTest, EveryKindAddedReadAndEnded)
{
    using Probe = std::function<int(CBuffManager*)>;
    struct Case
    {
        int kind;
        Probe probe; // 40 (or the noted value) once added, 0 once ended
        int added = 40;
    };
    // Builds a probe from a pointer to a state member, for the kinds whose whole effect can be
    // read from that state's N_Data.
    auto state = [](auto member) { return Probe([member](CBuffManager* m) { return Ref<CBuffManager::CL_Gamebuff>(m->*member)->N_Data; }); };
    // Some probes pack two readings into one number so that a single comparison checks both. For
    // kind 9, 11 means counter and flag are both set, where 10 or 1 would mean that one is
    // missing. For kind 19, 4025 is the flat 40 and the percent 25; for kind 25, 31 is 3 triggers
    // and a set state; for kind 31, 40 * 1000 - 40 is 40 up and 40 down.
    const std::vector<Case> cases = {
        {1, state(&CBuffManager::poison)},
        {2, state(&CBuffManager::faint)},
        {3, state(&CBuffManager::LSleep)},
        {4, state(&CBuffManager::LThorns)},
        {5, state(&CBuffManager::Lxishoush)},
        {6, state(&CBuffManager::Lhpsheng)},
        {7, [](CBuffManager* m) { return m->get_attack(); }},
        {8, [](CBuffManager* m) { return m->get_attack(); }, -40},
        {9, [](CBuffManager* m) { return m->fashumianyi * 10 + m->buff_state->S_fashumianyi; }, 11},
        {10, [](CBuffManager* m) { return m->wulimianyi * 10 + m->buff_state->S_wulimianyi; }, 11},
        {11, [](CBuffManager* m) { return m->wudi * 10 + m->buff_state->S_wudi; }, 11},
        {12, state(&CBuffManager::Lfengyin)},
        {13, state(&CBuffManager::Lxixue)},
        {14, state(&CBuffManager::Ljihuo)},
        {15, [](CBuffManager* m) { return m->buff_state->S_xisheng; }, 1},
        {16, state(&CBuffManager::Lnuqi)},
        {17, state(&CBuffManager::LCleatnuqi)},
        {18, [](CBuffManager* m) { return m->cri + m->buff_state->S_jiabaoji; }, 41},
        {19, [](CBuffManager* m) { return m->criadd * 100 + m->cribeifenshu; }, 4025},
        {20, [](CBuffManager* m) { return m->rat + m->buff_state->S_jiasanbi; }, 41},
        {21, [](CBuffManager* m) { return m->blo + m->buff_state->S_jiagedan; }, 41},
        {22, state(&CBuffManager::Lshanghaigong)},
        {23, state(&CBuffManager::Lshanghaimian)},
        {24, [](CBuffManager* m) { return int(m->HasFindBuff(24)); }, 1},
        {25, [](CBuffManager* m) { return m->Blo->chufa * 10 + int(m->Blo->Is_State); }, 31},
        {26, [](CBuffManager* m) { return m->Rat->chufa * 10 + int(m->Rat->Is_State); }, 31},
        {27, [](CBuffManager* m) { return m->Cri->chufa * 10 + int(m->Cri->Is_State); }, 31},
        {28, [](CBuffManager* m) { return int(Ref<ZemmoHero>(m->hero)->get_Is_nofury()); }, 1},
        {29, state(&CBuffManager::LpgAddshanghai)},
        {30, state(&CBuffManager::LjnAddshanghai)},
        {31, [](CBuffManager* m) { return m->get_Getphydef() * 1000 + m->get_Getmagdef(); }, 40 * 1000 - 40},
        {32, [](CBuffManager* m) { return m->get_Getmagdef() * 1000 + m->get_Getphydef(); }, 40 * 1000 - 40},
        {33, [](CBuffManager* m) { return m->get_hit(); }},
        {34, [](CBuffManager* m) { return m->get_Getmagdef(); }, -40},
        {35, [](CBuffManager* m) { return m->get_Getphydef(); }, -40},
        {36, [](CBuffManager* m) { return m->get_hit(); }, -40},
        {37, state(&CBuffManager::Lchain)},
    };
    // Keeps the table complete: a row removed by mistake stops the test here instead of leaving a
    // kind unchecked.
    ASSERT_EQ(cases.size(), 37u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        Ref<ZemmoHero> caster = Hero(2, 5);
        Ref<ZemmoHero> target = Hero(1, 1);
        Ref<CBuffManager> buffs = Buffs(target);
        // Two rounds, value 40, 3 triggers and a harmratio of 25; the expected numbers in the
        // table are built from these.
        Ref<CBuffBase> buff = Cast(caster, target, {c.kind, 2, 40, 1, 1, 3, 0, 25});
        EXPECT_TRUE(buffs->HasFindBuff(c.kind));
        EXPECT_EQ(c.probe(buffs.Get()), c.added);
        // Ended as its rounds run out on the caster's side.
        for (int action = 0; action < 2; ++action)
        {
            Buffs(caster)->OnUsedelete();
            Buffs(caster)->Onsubtract();
        }
        EXPECT_FALSE(buffs->HasFindBuff(c.kind));
        EXPECT_EQ(Buffs(caster)->Spellcaster->Count(), 0);
        // Sleep is the one kind whose state its end leaves alone.
        EXPECT_EQ(c.probe(buffs.Get()), c.kind == 3 ? 40 : 0);
        // No pass has run, so adding and ending a buff must not cost life by itself, not even for
        // poison or the wound.
        EXPECT_EQ(target->Cur_lift, 1000);
    }
}

TEST_F(BuffTest, TheFullClearEndsEveryKindAtOnce)
{
    Ref<ZemmoHero> caster = Hero(2, 5);
    Ref<ZemmoHero> target = Hero(1, 1);
    Ref<CBuffManager> buffs = Buffs(target);
    for (int kind = 1; kind <= 38; ++kind)
        Cast(caster, target, {kind});
    EXPECT_EQ(buffs->Carrier->Count(), 38); // a kind outside 1 to 37 is carried without effect
    buffs->OnCleat();
    EXPECT_EQ(buffs->Carrier->Count(), 0);
    EXPECT_EQ(buffs->Spellcaster->Count(), 0);
    // Values are joined with | rather than +, because an OR is 0 only when each part is 0, while a
    // sum of 40 and -40 would hide both.
    EXPECT_EQ(buffs->get_attack() | buffs->get_hit() | buffs->get_Getphydef() | buffs->get_Getmagdef(), 0);
    EXPECT_EQ(buffs->rat | buffs->cri | buffs->criadd | buffs->cribeifenshu | buffs->blo, 0);
    EXPECT_EQ(buffs->fashumianyi | buffs->wulimianyi | buffs->wudi | buffs->buff_state->S_xisheng, 0);
    EXPECT_FALSE(buffs->Blo->Is_State || buffs->Rat->Is_State || buffs->Cri->Is_State);
    EXPECT_EQ(buffs->poison->N_Data | buffs->Lfengyin->N_Data | buffs->Ljinnu->N_Data, 0);
    // The chain's state is the one the clear keeps.
    EXPECT_EQ(buffs->Lchain->N_Data, 40);

    // Every other timed state ends whole, whatever was written into it and in whichever field.
    using Timed = Ref<CBuffManager::CL_Gamebuff> CBuffManager::*;
    // Kinds that raise and lower the same value cancel in the getters, as attack does with 40 -
    // 40. Here each state is filled and checked on its own, down to its list of heroes. A new
    // timed state that the clear should end belongs in this array.
    const Timed cleared[] = {&CBuffManager::poison,         &CBuffManager::faint,          &CBuffManager::LSleep,
                             &CBuffManager::LThorns,        &CBuffManager::Lxishoush,      &CBuffManager::Lhpsheng,
                             &CBuffManager::Laddattck,      &CBuffManager::Ljianattack,    &CBuffManager::Lfengyin,
                             &CBuffManager::Lxixue,         &CBuffManager::Ljihuo,         &CBuffManager::Lnuqi,
                             &CBuffManager::LCleatnuqi,     &CBuffManager::Lshanghaigong,  &CBuffManager::Lshanghaimian,
                             &CBuffManager::Ljinnu,         &CBuffManager::LpgAddshanghai, &CBuffManager::LjnAddshanghai,
                             &CBuffManager::fossilize,      &CBuffManager::frozen,         &CBuffManager::LAddhit,
                             &CBuffManager::Ljianmagdef,    &CBuffManager::Ljianphydef,    &CBuffManager::Ljianghit};
    for (Timed member : cleared)
    {
        Ref<CBuffManager::CL_Gamebuff> state = buffs.Get()->*member;
        state->N_bout = 2;
        state->N_trigger = 3;
        state->N_Data = 40;
        state->Is_State = true;
        state->listhero->Add(caster);
    }
    // The chain gets a hero too, so the last check shows that the clear keeps its list as well as
    // its value.
    buffs->Lchain->listhero->Add(caster);
    buffs->OnCleat();
    for (size_t i = 0; i < std::size(cleared); ++i)
    {
        SCOPED_TRACE("timed state " + std::to_string(i));
        Ref<CBuffManager::CL_Gamebuff> state = buffs.Get()->*cleared[i];
        EXPECT_EQ(state->N_bout | state->N_trigger | state->N_Data, 0);
        EXPECT_FALSE(state->Is_State);
        EXPECT_EQ(state->listhero->Count(), 0);
    }
    EXPECT_EQ(buffs->Lchain->N_Data, 40);
    EXPECT_EQ(buffs->Lchain->listhero->Count(), 1);
}

// The start-of-action pass for each kind that ticks, on a hero of 1000 life and 50 rage.
TEST_F(BuffTest, TheStartOfActionTicks)
{
    struct Case
    {
        const char* what;
        BuffRow row;
        int life, fury, stunned, asleep, sealed;
    };
    // Poison of 40 costs 80 because it strikes twice, leaving 920. The heal has no room on a full
    // hero, so life stays at the maximum of 1000. The last three rows cover what keeps a buff
    // still: no rounds, another point, or a kind with nothing to do at this moment.
    const Case cases[] = {
        {"poison hurts twice its value", {1, 2, 40}, 920, 50, 0, 0, 0},
        {"stun", {2}, 1000, 50, 1, 0, 0},
        {"sleep", {3}, 1000, 50, 0, 1, 0},
        {"heal over time on a full hero", {6}, 1000, 50, 0, 0, 0},
        {"seal", {12}, 1000, 50, 0, 0, 1},
        {"rage up", {16, 2, 20}, 1000, 70, 0, 0, 0},
        {"rage down", {17, 2, 20}, 1000, 30, 0, 0, 0},
        {"wound", {24, 2, 70}, 930, 50, 0, 0, 0},
        {"no rounds: nothing", {12, 0}, 1000, 50, 0, 0, 0},
        {"another activation point: nothing", {2, 2, 40, 4}, 1000, 50, 0, 0, 0},
        {"attack up: nothing ticks", {7}, 1000, 50, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(1, 1);
        Ref<CBuffManager> buffs = Buffs(hero);
        buffs->AddBuff(Buff(c.row));
        buffs->OnSetTopAttack();
        EXPECT_EQ(hero->Cur_lift, c.life);
        EXPECT_EQ(hero->m_fury, c.fury);
        EXPECT_EQ(buffs->Touyun, c.stunned);
        EXPECT_EQ(buffs->Is_Sleep, c.asleep);
        EXPECT_EQ(buffs->fengyin, c.sealed);
        // Stun and sleep each stop the hero from acting; a seal does not, as it only concerns
        // skills.
        EXPECT_EQ(buffs->OnIsAttack(), c.stunned + c.asleep == 0);
    }
}

// The other activation passes, on a sleeping hero of 900 life (of 1000) and 50 rage: the end of its
// attack, its being struck and its taking damage, each for the points and kinds it acts on.
TEST_F(BuffTest, TheLaterPassesActOnTheirPointsAndKinds)
{
    enum class Pass
    {
        EndOfAttack,
        Struck,
        DamageTaken
    };
    struct Case
    {
        const char* what;
        Pass pass;
        BuffRow row;
        int life, fury, stunned, asleep, sealed;
        int triggersLeft; // of the kind's state
    };
    // Triggers start at 3 unless the row says otherwise, so 2 left means the pass spent one. A
    // seal keeps its 3, as its triggers go on skill attempts. Rage up on damage keeps them too,
    // while rage down on damage spends one. A row that only waits must leave both the hero and its
    // triggers alone.
    const Case cases[] = {
        {"end of attack: heal", Pass::EndOfAttack, {6, 2, 30, 2}, 930, 50, 0, 1, 0, 2},
        {"end of attack: rage up at point 6", Pass::EndOfAttack, {16, 2, 20, 6}, 900, 70, 0, 1, 0, 2},
        {"end of attack: rage down", Pass::EndOfAttack, {17, 2, 20, 2}, 900, 30, 0, 1, 0, 2},
        {"end of attack: seal", Pass::EndOfAttack, {12, 2, 0, 2}, 900, 50, 0, 1, 1, 3},
        {"end of attack: a stun is not its kind", Pass::EndOfAttack, {2, 2, 0, 2}, 900, 50, 0, 1, 0, 3},
        {"end of attack: a start-of-action heal waits", Pass::EndOfAttack, {6, 2, 30, 1}, 900, 50, 0, 1, 0, 3},
        {"end of attack: no rounds", Pass::EndOfAttack, {16, 0, 20, 2}, 900, 50, 0, 1, 0, 3},
        {"struck: heal", Pass::Struck, {6, 2, 30, 3}, 930, 50, 0, 1, 0, 2},
        {"struck: rage up", Pass::Struck, {16, 2, 20, 3}, 900, 70, 0, 1, 0, 2},
        {"damage taken: stun", Pass::DamageTaken, {2, 2, 0, 4}, 900, 50, 1, 1, 0, 3},
        {"damage taken: rage up by its value, no trigger spent", Pass::DamageTaken, {16, 2, 20, 4}, 900, 70, 0, 1, 0, 3},
        {"damage taken: rage up without triggers ends", Pass::DamageTaken, {16, 2, 20, 4, 1, 0}, 900, 50, 0, 1, 0, 0},
        {"damage taken: rage down at point 5", Pass::DamageTaken, {17, 2, 20, 5}, 900, 30, 0, 1, 0, 2},
        {"damage taken: heal", Pass::DamageTaken, {6, 2, 30, 4}, 930, 50, 0, 1, 0, 2},
        {"damage taken: sleep wakes", Pass::DamageTaken, {3, 2, 0, 4}, 900, 50, 0, 0, 0, 0},
        {"damage taken: no rounds", Pass::DamageTaken, {2, 0, 0, 4}, 900, 50, 0, 1, 0, 3},
        {"damage taken: an end-of-attack seal waits", Pass::DamageTaken, {12, 2, 0, 2}, 900, 50, 0, 1, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(1, 1);
        // Below the maximum, so that a heal of 30 shows as 930.
        hero->Cur_lift = 900;
        Ref<CBuffManager> buffs = Buffs(hero);
        Ref<CBuffBase> buff = Buff(c.row);
        buffs->AddBuff(buff);
        // Set by hand so that waking can be seen. It stays 1 in every row except the one whose
        // buff is itself a sleep, so damage wakes the hero through that buff.
        buffs->Is_Sleep = 1;
        switch (c.pass)
        {
        case Pass::EndOfAttack: buffs->OnSeWeiAttack(); break;
        case Pass::Struck: buffs->OnSeTakeARap(); break;
        case Pass::DamageTaken: buffs->OnSeTakeALast(); break;
        }
        EXPECT_EQ(hero->Cur_lift, c.life);
        EXPECT_EQ(hero->m_fury, c.fury);
        EXPECT_EQ(buffs->Touyun, c.stunned);
        EXPECT_EQ(buffs->Is_Sleep, c.asleep);
        EXPECT_EQ(buffs->fengyin, c.sealed);
        const Ref<CBuffManager::CL_Gamebuff> states[] = {buffs->faint, buffs->LSleep, buffs->Lhpsheng, buffs->Lfengyin, buffs->Lnuqi,
                                                         buffs->LCleatnuqi};
        // Runs parallel to the states array above: entry k is the kind whose state is at k. A row
        // of a kind missing here would go without a trigger check.
        const int kinds[] = {2, 3, 6, 12, 16, 17};
        for (size_t k = 0; k < std::size(kinds); ++k)
            if (kinds[k] == c.row.type)
                EXPECT_EQ(states[k]->N_trigger, c.triggersLeft);
        if (c.row.type == 3)
            EXPECT_EQ(buff->bout, c.asleep == 0 ? 0 : c.row.bout);
        // Holds for each row, including those where the pass had nothing to do.
        EXPECT_TRUE(buffs->IsTopAttack);
    }
}

TEST_F(BuffTest, HealAndRageAddedAtOnceSpendATrigger)
{
    struct Case
    {
        const char* what;
        BuffRow row;
        int life, fury, buffTriggers;
    };
    // The 1 in seventh place is addres. Adding the buff applies it at once and takes one of its 3
    // triggers, leaving 2. With 0 triggers the count still drops, to -1, but nothing is healed.
    const Case cases[] = {
        {"heal", {6, 2, 30, 1, 1, 3, 1}, 930, 50, 2},
        {"rage up", {16, 2, 30, 1, 1, 3, 1}, 900, 80, 2},
        {"rage down", {17, 2, 30, 1, 1, 3, 1}, 900, 20, 2},
        {"heal without triggers heals nothing", {6, 2, 30, 1, 1, 0, 1}, 900, 50, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero(1, 1);
        hero->Cur_lift = 900;
        Ref<CBuffBase> buff = Buff(c.row);
        Buffs(hero)->AddBuff(buff);
        EXPECT_EQ(hero->Cur_lift, c.life);
        EXPECT_EQ(hero->m_fury, c.fury);
        EXPECT_EQ(buff->i_chufacishu, c.buffTriggers);
    }
}

TEST_F(BuffTest, AOneRoundBuffCastDuringAnActionEndsAfterTheCastersNextAttack)
{
    Ref<ZemmoHero> caster = Hero(2, 5);
    Ref<ZemmoHero> target = Hero(1, 1);
    Buffs(caster)->OnUsedelete(); // the caster's action starts
    // Cast between the two calls, so the Onsubtract that closes this action does not count the
    // round. The buff was not there when OnUsedelete ran; the next full action is the one that
    // uses it up.
    Cast(caster, target, {7, 1});
    Buffs(caster)->Onsubtract(); // ... and ends
    EXPECT_TRUE(Buffs(target)->HasFindBuff(7));
    Buffs(caster)->OnUsedelete();
    EXPECT_TRUE(Buffs(target)->HasFindBuff(7));
    Buffs(caster)->Onsubtract();
    EXPECT_FALSE(Buffs(target)->HasFindBuff(7));
    EXPECT_EQ(Buffs(target)->get_attack(), 0);
}

TEST_F(BuffTest, DamageWakesASleepingHeroForGood)
{
    Ref<ZemmoHero> hero = Hero(1, 1);
    Ref<CBuffManager> buffs = Buffs(hero);
    // Point 5 is needed here: the same buff puts the hero to sleep in the start pass and answers
    // the damage.
    buffs->AddBuff(Buff({3, 3, 0, 5}));
    buffs->OnSetTopAttack();
    EXPECT_EQ(buffs->Is_Sleep, 1);
    EXPECT_FALSE(buffs->OnIsAttack());
    // Losing life runs the damage pass from inside OnHurtHp, so the test does not call it itself.
    hero->OnHurtHp(-10);
    EXPECT_TRUE(buffs->IsTopAttack);
    EXPECT_EQ(buffs->Is_Sleep, 0);
    // The buff is still carried but has no rounds left. That is why the second start pass passes
    // over it and the hero stays awake.
    EXPECT_EQ(Ref<CBuffBase>(buffs->Carrier->Get(0))->bout, 0);
    buffs->OnSetTopAttack();
    EXPECT_EQ(buffs->Is_Sleep, 0);
    EXPECT_TRUE(buffs->OnIsAttack());
}

TEST_F(BuffTest, ASealOfTwoTriggersBlocksTwoSkillAttempts)
{
    Ref<CBuffManager> buffs = Buffs(Hero(1, 1));
    EXPECT_TRUE(buffs->GetUseSkill());
    // Five rounds but only 2 triggers. Each refused attempt spends one, so the third succeeds
    // although rounds remain, and no pass is needed for the seal to hold.
    buffs->AddBuff(Buff({12, 5, 1, 1, 1, 2}));
    EXPECT_FALSE(buffs->GetUseSkill());
    EXPECT_FALSE(buffs->GetUseSkill());
    EXPECT_TRUE(buffs->GetUseSkill());
    EXPECT_TRUE(buffs->GetUseSkill());
}

TEST_F(BuffTest, PoisonHitsTwiceAndADeathStartsTheDeathPass)
{
    struct Case
    {
        int life, left;
        bool deathPass;
    };
    // Two hits of 50 take 200 to 100. From 40 the first hit gives -10 and the second is left out,
    // otherwise -60 would remain. A hero already at 0 is not hit and does not die again.
    const Case cases[] = {{200, 100, false}, {40, -10, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.life);
        Ref<ZemmoHero> hero = Hero(1, 1, 1000);
        Ref<ZemmoHero> enemy = Hero(2, 3, 1000);
        hero->Cur_lift = c.life;
        // A sacrifice of 7 at the death point makes the death pass visible on the enemy: 1000 - 7
        // = 993, so it ran exactly once.
        Buffs(hero)->AddBuff(Buff({15, 2, 7, 7}));
        hero->OnHurtPoision(-50);
        EXPECT_EQ(hero->Cur_lift, c.left);
        EXPECT_EQ(enemy->Cur_lift, c.deathPass ? 993 : 1000);
    }
}

// The holder's opposing side takes the sacrifice, for a holder on either side.
TEST_F(BuffTest, TheSacrificeHurtsTheHoldersOpponents)
{
    for (int side : {1, 2})
    {
        SCOPED_TRACE(side);
        OpenSides(Ref<ZemmoManager>(m_Battle));
        Ref<ZemmoHero> holder = Hero(side, 1, 100);
        Ref<ZemmoHero> friendOf = Hero(side, 2, 100);
        // 3 - side turns 1 into 2 and 2 into 1, so both directions share one body.
        Ref<ZemmoHero> foe1 = Hero(3 - side, 1, 100);
        Ref<ZemmoHero> foe2 = Hero(3 - side, 4, 100);
        Ref<ZemmoHero> fallenFoe = Hero(3 - side, 7, 100);
        // A fallen opponent must be passed over; otherwise its life would go to -30.
        fallenFoe->Cur_lift = 0;
        Buffs(holder)->AddBuff(Buff({15, 2, 30, 7}));
        // Exactly the holder's whole life: reaching 0 is enough to count as a death.
        holder->OnHurtHp(-100);
        EXPECT_EQ(holder->Cur_lift, 0);
        EXPECT_EQ(friendOf->Cur_lift, 100);
        EXPECT_EQ(foe1->Cur_lift, 70);
        EXPECT_EQ(foe2->Cur_lift, 70);
        EXPECT_EQ(fallenFoe->Cur_lift, 0);
    }
}

TEST_F(BuffTest, APetrifiedAndStunnedHeroActsOnceBothEnd)
{
    Ref<ZemmoHero> caster = Hero(2, 5);
    Ref<ZemmoHero> hero = Hero(1, 1);
    Ref<CBuffManager> buffs = Buffs(hero);
    buffs->Object_fossilize = MakeObject("petrify effect");
    buffs->Object_yun = MakeObject("stun effect");
    // Petrify lasts one action and stun two, so they end one after the other and the check in
    // between sees the stun alone.
    Cast(caster, hero, {31, 1});
    Cast(caster, hero, {2, 2});
    buffs->OnSetTopAttack();
    EXPECT_FALSE(buffs->OnIsAttack());
    Buffs(caster)->OnUsedelete();
    Buffs(caster)->Onsubtract(); // the petrify ends
    // The start pass is repeated before each check because it is what applies the stun to the
    // hero.
    buffs->OnSetTopAttack();
    EXPECT_FALSE(buffs->OnIsAttack()); // still stunned
    Buffs(caster)->OnUsedelete();
    Buffs(caster)->Onsubtract(); // the stun ends
    buffs->OnSetTopAttack();
    EXPECT_TRUE(buffs->OnIsAttack());
    // The frame lets a pending destruction finish before the two effects are tested; a destroyed
    // object converts to false.
    Frame(0.1f);
    EXPECT_FALSE(engine::Object::op_Implicit(buffs->Object_fossilize));
    EXPECT_FALSE(engine::Object::op_Implicit(buffs->Object_yun));
}

TEST_F(BuffTest, AChainHoldsTheHoldersTeamMatesOfItsCells)
{
    struct Case
    {
        const char* cells;
        std::vector<int> chained;
    };
    // Cells are separated by F. The holder's own cell 1, the x and the empty cell 9 are skipped,
    // and a last number without F counts, but text with no F at all gives nothing. 4294967298 is
    // 2^32 + 2 and would wrap to cell 2 in 32 bits; it must be dropped, leaving only 3.
    const Case cases[] = {
        {"2F3F", {2, 3}}, {"1F2F", {2}}, {"2FxF9F3", {2, 3}}, {"", {}}, {"2", {}}, {"F", {}}, {"4294967298F3F", {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cells);
        OpenSides(Ref<ZemmoManager>(m_Battle));
        Ref<ZemmoHero> holder = Hero(1, 1);
        Hero(1, 2);
        Hero(1, 3);
        // An opponent on cell 2, the same number as a chained cell, to show that only the holder's
        // side is searched.
        Hero(2, 2);
        Ref<CBuffBase> chain = Buff({37});
        chain->stru_data = Managed(c.cells);
        Buffs(holder)->AddBuff(chain);
        Ref<CBuffManager::CL_Gamebuff> state = Buffs(holder)->Lchain;
        ASSERT_EQ(state->listhero->Count(), int(c.chained.size()));
        for (size_t i = 0; i < c.chained.size(); ++i)
        {
            Ref<ZemmoHero> chained = state->listhero->Get(int(i));
            EXPECT_EQ(int(chained->m_pos_ID), c.chained[i]);
            EXPECT_EQ(chained->TeamID, 1);
        }
        // Passing 25 on through the chain costs each chained hero 25 of its 1000 life.
        state->Gethrat(25, 1);
        for (int i = 0; i < state->listhero->Count(); ++i)
            EXPECT_EQ(Ref<ZemmoHero>(state->listhero->Get(i))->Cur_lift, 975);
    }
}

// A buff that fails is logged once with its id; the pass goes on with the next and closes.
TEST_F(BuffTest, AFailingBuffIsLoggedOnceAndThePassGoesOn)
{
    // Only the manager is added to this object, so the effects that need a hero have nothing to
    // work on.
    Ref<engine::GameObject> go = MakeObject("no hero");
    Ref<CBuffManager> buffs = engine::ComponentAs<CBuffManager>(go->AddComponent(engine::TypeObjectOf<CBuffManager>()).Get());
    // Added before the wound. If the pass took the oldest buff first, the seal would be set before
    // the failure and would not show that the pass went on.
    buffs->AddBuff(Buff({12, 2, 0, 6}));
    // Without a hero the wound cannot hurt anyone: it fails at every pass.
    buffs->AddBuff(Buff({24, 2, 10, 1, 1, 3, 0, 0, 4711}));
    buffs->AddBuff(Buff({16, 2, 10, 6, 1, 3, 0, 0, 4712}));
    // Capture starts after the buffs are added, so the counts cover only the passes.
    ovrintest::LogCapture log;
    buffs->OnSetTopAttack();
    EXPECT_EQ(buffs->fengyin, 1); // the seal comes after the failing wound
    buffs->OnSetTopAttack();
    buffs->OnSeWeiAttack();
    EXPECT_TRUE(buffs->IsTopAttack);
    EXPECT_EQ(log.CountMessagesContaining("the buff 4711 of kind 24 failed"), 1u);
    // The rage buff at point 6 is due in both start passes and in the end-of-attack pass, yet it
    // is logged a single time.
    EXPECT_EQ(log.CountMessagesContaining("the buff 4712 of kind 16 failed"), 1u);
}
}
}
