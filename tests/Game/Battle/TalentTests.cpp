// Talents: loading by grade, filing by kind, the chance rolled by the engine's generator, each action
// of attack and when-attacked talents, a dodged hit, the once-only condition, flat values, the pass
// of when-attacked talents ending at the first failure, halos, heal-received, death and rune talents.

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/HitTalentBuffs.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CBuffManager;
using gamebattle::CGiftbase;
using gamebattle::CGiftMessages;
using gamebattle::WarData;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Rows are written as positional brace lists, so the field order is part of the cases below: {3,
// 5, 30} sets kind, action and value and leaves the rest at these defaults. A field moved or
// inserted in the middle would silently shift the numbers in the tables.
struct GiftRow
{
    int kind = 3;
    int action = 3;   // propertyADD
    int value = 50;   // I_baifangshishu
    // 2 takes the value as it stands, 1 as a percentage of what the base names. With base 12 and a
    // hit of 100, a value of 25 adds 25; with base 2 and an attack of 200, a value of 10 adds 20.
    int flat = 2;     // IS_percentage
    int index = 2;    // I_ADDType
    // A talent fires when a roll of 0 to 99 is not above this number. So 99 and 100 are both sure,
    // 0 still fires on a roll of 0, and -1 is how the cases write a talent that cannot fire.
    int chance = 100; // I_gailv
    int condition = 0;
    // Counted from the talent's owner: 1 is its own side, 2 the other one, which for a
    // when-attacked talent is the attacker. Kinds 9 and 10 carry the number of a rune here
    // instead.
    int target = 2;   // the first Target
    int base = 2;     // I_propertycorrcoef
    int oneAll = 1;
};

// Gives each test a running battle with both sides opened. A test stands heroes on cells, files
// made-up rows with Init, and sends a hit through the attacker's OnHurtZemmo, which runs the
// struck hero's when-attacked talents as well.
class TalentTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        m_Battle = StartBattle();
        OpenSides(Ref<ZemmoManager>(m_Battle));
        GetScriptRandomState() = ScriptRandomStateFromSeed(11);
    }

    // The expected numbers are worked from these stats: 1000 life, 200 attack, 50 rage. Looped
    // cases call this again for the same cells, so that bonuses and spent conditions of one case
    // do not reach the next.
    Ref<ZemmoHero> Hero(int team, int cell)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = 1000;
        hero->Cur_lift = 1000;
        hero->attack = 200.0f;
        hero->life = 1000.0f;
        hero->m_fury = 50;
        return hero;
    }

    static Ref<ConfigsData::TxtGift> Row(const GiftRow& g, int id = 9901)
    {
        auto row = New<ConfigsData::TxtGift>();
        row->ID = id;
        row->I_GiftType = g.kind;
        row->propertyADD = g.action;
        row->I_baifangshishu = g.value;
        row->IS_percentage = g.flat;
        row->I_ADDType = g.index;
        row->I_gailv = g.chance;
        row->I_teshu = g.condition;
        row->Target->Add(g.target);
        row->I_propertycorrcoef = g.base;
        row->One_All = g.oneAll;
        return row;
    }

    static Ref<CGiftMessages> Talents(Ref<ZemmoHero> hero) { return hero->GiftMessages; }

    // A hit of the attacker on the right side's cell 1.
    static Ref<WarData> Hit(int hurt, int kind = 1)
    {
        // The struck hero is named by side and cell only, so one must be standing on cell 1 of
        // side 2 before the hit is passed on. The attacker is not in the hit: it is the owner of
        // the talents object called.
        auto hit = New<WarData>();
        hit->Team = 2;
        hit->Pos_cell = 1;
        hit->hurt = hurt;
        hit->hurttype = kind;
        return hit;
    }

    tavrec::gc::Root<ZemmoManager> m_Battle;
};

TEST_F(TalentTest, TheChanceIsTheEnginesRollOfZeroToNinetyNine)
{
    for (int chance : {100, 0, 37})
        for (uint32_t seed = 1; seed <= 30; ++seed)
        {
            SCOPED_TRACE("chance " + std::to_string(chance) + " seed " + std::to_string(seed));
            GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
            const int roll = engine::Random::Range(0, 100);
            // Seeding again makes the talent's own roll repeat the number just drawn. This holds
            // only as long as making the heroes and filing the talent draw nothing from the
            // generator.
            GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
            Ref<ZemmoHero> attacker = Hero(1, 1);
            Hero(2, 1);
            Talents(attacker)->Init(Row({3, 3, 50, 2, 2, chance}));
            // The bound is inclusive: with a chance of 37 a roll of 37 fires and gives 150, while
            // 38 leaves the hit at 100.
            EXPECT_EQ(Talents(attacker)->OnHurtZemmo(Hit(100)), roll <= chance ? 150 : 100);
        }
}

TEST_F(TalentTest, EachActionOfAnAttackTalent)
{
    struct Case
    {
        const char* what;
        GiftRow gift;
        int hurt, drains, fury;
        int attackerAttack, targetAttack; // the talent bonuses after the hit
    };
    // In the plain rows 30 is flat, so action 3 makes 130 of 100 and action 4 makes 70. Taking off
    // 300 would give -200, and the result is held at 1. Drains and rage are gathered in their own
    // fields of the hit and leave its hurt alone.
    const Case cases[] = {
        {"1 on the owner", {3, 1, 30, 2, 2, 100, 0, 1}, 100, 0, 0, 30, 0},
        {"1 on the target", {3, 1, 30, 2, 2, 100, 0, 2}, 100, 0, 0, 0, 30},
        {"2 takes off the target", {3, 2, 30, 2, 2, 100, 0, 2}, 100, 0, 0, 0, -30},
        {"3 adds to the hurt", {3, 3, 30}, 130, 0, 0, 0, 0},
        {"4 takes off the hurt", {3, 4, 30}, 70, 0, 0, 0, 0},
        {"4 below 1 leaves 1", {3, 4, 300}, 1, 0, 0, 0, 0},
        {"5 drains", {3, 5, 30}, 100, 30, 0, 0, 0},
        {"6 adds rage", {3, 6, 30}, 100, 0, 30, 0, 0},
        {"7 takes rage", {3, 7, 30}, 100, 0, -30, 0, 0},
        {"a percentage of the hit", {3, 3, 25, 1, 2, 100, 0, 2, 12}, 125, 0, 0, 0, 0},
        {"a percentage of the owner's attack", {3, 3, 10, 1, 2, 100, 0, 2, 2}, 120, 0, 0, 0, 0},
        {"flat 50 whatever the base", {3, 3, 50, 2, 2, 100, 0, 2, 13}, 150, 0, 0, 0, 0},
        {"when attacked, 5 drains too", {4, 5, 30}, 100, 30, 0, 0, 0},
        {"when attacked, 3 adds to the hurt", {4, 3, 30}, 130, 0, 0, 0, 0},
        {"when attacked, 1 on the attacker", {4, 1, 30, 2, 2, 100, 0, 2}, 100, 0, 0, 30, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> attacker = Hero(1, 1);
        Ref<ZemmoHero> target = Hero(2, 1);
        (c.gift.kind == 4 ? Talents(target) : Talents(attacker))->Init(Row(c.gift));
        Ref<WarData> hit = Hit(100);
        EXPECT_EQ(Talents(attacker)->OnHurtZemmo(hit), c.hurt);
        // The total is both returned and written back into the hit, and the two must agree.
        EXPECT_EQ(hit->hurt, c.hurt);
        EXPECT_EQ(hit->Drains, c.drains);
        EXPECT_EQ(hit->Fury, c.fury);
        EXPECT_EQ(int(Talents(attacker)->attack), c.attackerAttack);
        EXPECT_EQ(int(Talents(target)->attack), c.targetAttack);
    }
}

TEST_F(TalentTest, ABuffActionRecordsTheBuffOnTheHit)
{
    Ref<ZemmoHero> attacker = Hero(1, 1);
    Hero(2, 1);
    // For action 8 the index is the buff's ID, the value goes into buffdata and the last number
    // into Buff_num. Side and cell come from the struck hero, since the target is 2.
    Talents(attacker)->Init(Row({3, 8, 40, 2, 10045, 100, 0, 2, 2, 3}));
    Ref<WarData> hit = Hit(100);
    Talents(attacker)->OnHurtZemmo(hit);
    ASSERT_EQ(hit->buffData->Count(), 1);
    Ref<gamebattle::BuffData> buff = hit->buffData->Get(0);
    EXPECT_EQ(buff->ID, 10045);
    EXPECT_EQ(buff->Buff_num, 3);
    EXPECT_EQ(buff->buffdata, 40);
    EXPECT_EQ(buff->pos_cell, 1);
    EXPECT_EQ(buff->Team, 2);
}

TEST_F(TalentTest, ADodgedHitPassesTheTalentsAndLeavesOne)
{
    Ref<ZemmoHero> attacker = Hero(1, 1);
    Ref<ZemmoHero> target = Hero(2, 1);
    Talents(attacker)->Init(Row({3, 3, 50}));
    Talents(attacker)->Init(Row({3, 5, 50}));
    Talents(target)->Init(Row({4, 5, 50}));
    // Kind 4 marks the dodge. Had the first talent run, the result would be 50, and the other two
    // would have left drains; instead 0 is only raised to the minimum of 1.
    Ref<WarData> hit = Hit(0, 4);
    EXPECT_EQ(Talents(attacker)->OnHurtZemmo(hit), 1);
    EXPECT_EQ(hit->Drains, 0);
}

TEST_F(TalentTest, TheOnceOnlyConditionHoldsOncePerHero)
{
    Ref<ZemmoHero> attacker = Hero(1, 1);
    Hero(2, 1);
    // Both talents carry condition 17 and share one use of it. On the first hit the +7 spends it,
    // so the +50 fails and the sum is 107; on the second hit neither passes.
    Talents(attacker)->Init(Row({3, 3, 50, 2, 2, 100, 17}));
    Talents(attacker)->Init(Row({3, 3, 7, 2, 2, 100, 17}));
    // The later talent is tried first and takes the condition.
    EXPECT_EQ(Talents(attacker)->OnHurtZemmo(Hit(100)), 107);
    EXPECT_EQ(Talents(attacker)->OnHurtZemmo(Hit(100)), 100);
    Ref<ZemmoHero> other = Hero(1, 2);
    Talents(other)->Init(Row({3, 3, 50, 2, 2, 100, 17}));
    // The use is counted for each hero apart, so a second attacker still has its own.
    EXPECT_EQ(Talents(other)->OnHurtZemmo(Hit(100)), 150);
}

TEST_F(TalentTest, AFailedWhenAttackedTalentEndsThePass)
{
    struct Case
    {
        const char* what;
        GiftRow earlier, later;
        int hurt;
    };
    // The later talent is tried first. If it fails, the earlier +30 is never reached and 100
    // stays. If only the earlier fails, the +7 is already in and is kept: 107. When both fire, 100
    // + 7 + 30 = 137.
    const Case cases[] = {
        {"the later fails its roll", {4, 3, 30}, {4, 3, 7, 2, 2, -1}, 100},
        {"the later fails its condition", {4, 3, 30}, {4, 3, 7, 2, 2, 100, 16}, 100},
        {"both fire", {4, 3, 30}, {4, 3, 7}, 137},
        {"the earlier fails alone", {4, 3, 30, 2, 2, -1}, {4, 3, 7}, 107},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> attacker = Hero(1, 1);
        Ref<ZemmoHero> target = Hero(2, 1);
        Talents(target)->Init(Row(c.earlier));
        Talents(target)->Init(Row(c.later));
        EXPECT_EQ(Talents(attacker)->OnHurtZemmo(Hit(100)), c.hurt);
    }
}

TEST_F(TalentTest, Conditions)
{
    struct Case
    {
        int condition;
        bool skill;
        int kind;
        bool holds;
    };
    // The target has less life, lower quality, sex 2, camp 1, type 2 and a lower level.
    const Case cases[] = {
        {1, false, 1, true}, {1, true, 1, false}, {2, true, 1, true}, {3, false, 1, false}, {4, false, 1, true},
        {6, false, 1, true}, {5, false, 1, false}, {8, false, 1, false}, {9, false, 1, true}, {10, false, 1, true},
        {11, false, 1, false}, {14, false, 1, false}, {15, false, 1, true}, {16, false, 1, false}, {18, false, 1, true},
        {19, false, 1, false}, {22, false, 6, true}, {22, false, 1, false}, {24, false, 5, true}, {25, false, 1, false},
        {99, false, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("condition " + std::to_string(c.condition));
        Ref<ZemmoHero> attacker = Hero(1, 1);
        Ref<ZemmoHero> target = Hero(2, 1);
        // Conditions 1 and 2 read this flag of the attacker, not the hit, while 22 and 24 go by
        // the kind of the hit, 6 and 5.
        attacker->IsSkillAt = c.skill;
        attacker->quality = 3;
        attacker->lv = 10.0f;
        target->Cur_lift = 500;
        target->sex = 2;
        target->camp = 1;
        target->stype = 2;
        target->lv = 5.0f;
        // A sure +50 makes the condition the one thing that decides: 150 means it held, 100 that
        // it did not. A code with no rule behind it, such as 99, counts as not held.
        Talents(attacker)->Init(Row({3, 3, 50, 2, 2, 100, c.condition}));
        EXPECT_EQ(Talents(attacker)->OnHurtZemmo(Hit(100, c.kind)), c.holds ? 150 : 100);
    }
}

TEST_F(TalentTest, LoadingByGradeAndKind)
{
    const int ids[] = {9901, 9902, 9903, 9904, 9905};
    // These tables are static and outlive the test, which is why the rows are taken out again at
    // the end.
    ConfigsData::cfg_Gift->Set(9901, Row({1, 0, 40, 2, 2}, 9901));  // attack +40
    ConfigsData::cfg_Gift->Set(9902, Row({1, 0, 10, 1, 1, 100, 0, 2, 1}, 9902)); // life +10% of 1000
    ConfigsData::cfg_Gift->Set(9903, Row({7}, 9903));
    ConfigsData::cfg_Gift->Set(9904, Row({8}, 9904));
    ConfigsData::cfg_Gift->Set(9905, Row({3, 3, 5}, 9905));
    auto list = New<ConfigsData::TxtGiftlist>();
    list->ID = 9900;
    // Each pair is a talent and the grade it needs; the hero is loaded at grade 3. A grade equal
    // to the hero's is enough, so 9903 loads, while 9904 at 4 does not. 9999 has no row here and 0
    // names no talent, and both are passed over without stopping the list.
    const int grades[][2] = {{9901, 0}, {9902, 2}, {9903, 3}, {9904, 4}, {9905, 1}, {9999, 0}, {0, 0}};
    for (const auto& g : grades)
    {
        auto entry = New<ConfigsData::GiftTeam>();
        entry->Gift_id = g[0];
        entry->Juexing_LV = g[1];
        list->Giftteam->Add(entry);
    }
    ConfigsData::cfg_Giftlist->Set(9900u, list);
    Ref<ZemmoHero> hero = Hero(1, 1);
    Talents(hero)->InitHero(9900, 3, hero);
    EXPECT_EQ(int(Talents(hero)->attack), 40);
    EXPECT_EQ(int(Talents(hero)->life), 100);
    // The life talent raises the current life together with the maximum: 10% of 1000 lifts both to
    // 1100.
    EXPECT_EQ(hero->Cur_lift, 1100);
    EXPECT_EQ(hero->get_getMamlift(), 1100);
    EXPECT_TRUE(Talents(hero)->get_GetBob());
    EXPECT_FALSE(Talents(hero)->get_GetRat()); // grade 3 below 4
    EXPECT_EQ(Talents(hero)->GiftAttack->Count(), 1);
    Ref<ZemmoHero> none = Hero(1, 2);
    Talents(none)->InitHero(0, 9, none);
    Talents(none)->InitHero(9898, 9, none);
    EXPECT_EQ(int(Talents(none)->attack), 0);
    for (int id : ids)
        ConfigsData::cfg_Gift->Remove(id);
    ConfigsData::cfg_Giftlist->Remove(9900u);
}

TEST_F(TalentTest, HalosSpreadOverTheSideTheyName)
{
    Ref<ZemmoHero> giver = Hero(1, 1);
    Ref<ZemmoHero> mate = Hero(1, 2);
    Ref<ZemmoHero> foe = Hero(2, 1);
    mate->attack = 100.0f;
    Talents(giver)->Init(Row({2, 0, 10, 1, 2, 100, 0, 1, 2}));  // 10% attack to the own side
    Talents(giver)->Init(Row({2, 0, 5, 2, 14, 100, 0, 2}));     // 5 rage to the other side
    Talents(giver)->Setqidong();
    for (Ref<ZemmoHero> hero : {giver, mate, foe})
        Talents(hero)->GetguanghuanData();
    // A percentage halo is worked from the attack of the hero receiving it, not the giver's: 10%
    // of 200 for the giver, which is in its own halo, and 10% of 100 for its mate.
    EXPECT_EQ(Talents(giver)->ALLattack, 20.0f);
    EXPECT_EQ(Talents(mate)->ALLattack, 10.0f);
    EXPECT_EQ(mate->get_getAttacak(), 110);
    EXPECT_EQ(Talents(foe)->ALLattack, 0.0f);
    EXPECT_EQ(Talents(foe)->ALLm_fury, 5.0f);
    Talents(mate)->OncleatGift();
    Talents(mate)->GetguanghuanData();
    EXPECT_EQ(Talents(mate)->ALLattack, 0.0f);
}

TEST_F(TalentTest, HealDeathAndRuneTalents)
{
    Ref<ZemmoHero> owner = Hero(1, 1);
    Ref<ZemmoHero> mate = Hero(1, 2);
    Ref<ZemmoHero> killer = Hero(2, 1);
    Ref<ZemmoHero> foe = Hero(2, 2);
    Talents(owner)->Init(Row({6, 0, 20, 1, 0, 100, 0, 0, 12}));
    // The percentage is taken from the heal itself: 20% of 55 is 11, which makes 66.
    EXPECT_EQ(Talents(owner)->Onzhangshou(55), 66);
    // A death talent on the other side's team: 30 of damage each.
    Talents(owner)->Init(Row({5, 3, 30, 2, 0, 100, 0, 2, 0, 2}));
    Talents(owner)->OnDeadGift(killer);
    EXPECT_EQ(killer->Cur_lift, 970);
    EXPECT_EQ(foe->Cur_lift, 970);
    EXPECT_EQ(mate->Cur_lift, 1000);
    // On the killer alone.
    Talents(owner)->Init(Row({5, 3, 40, 2, 0, 100, 0, 2, 0, 1}));
    Talents(owner)->OnDeadGift(killer);
    // Only the death talent filed last acts: 970 - 40 = 930. If the earlier 30 ran as well, the
    // killer would be left with 900.
    EXPECT_EQ(killer->Cur_lift, 930);
    Talents(owner)->OnDeadGift(nullptr);
    // Rune talents.
    Talents(owner)->Init(Row({9, 0, 25, 2, 0, 100, 0, 7001, 0, 3}));
    // A rune talent is found by the number in its target field; its last number becomes Type, its
    // value data, and its flat mark is_baifen. An unknown number gives an object with data 0, not
    // null.
    Ref<gamebattle::GiftRune> rune = Talents(owner)->GetFuwen(7001);
    EXPECT_EQ(rune->Type, 3);
    EXPECT_EQ(rune->data, 25);
    EXPECT_EQ(rune->is_baifen, 2);
    EXPECT_EQ(Ref<gamebattle::GiftRune>(Talents(owner)->GetFuwen(7002))->data, 0);
    owner->Cur_lift = 500;
    Talents(owner)->Init(Row({10, 0, 10, 1, 1, 100, 0, 7001}));
    Talents(owner)->Init(Row({10, 0, 15, 2, 14, 100, 0, 7001}));
    Talents(owner)->GetFuwenall(7001);
    // The 10% is of the 1000 maximum and not of the 500 left, so 100 is added. The second talent
    // adds a flat 15 to the 50 rage.
    EXPECT_EQ(owner->Cur_lift, 600);
    EXPECT_EQ(owner->m_fury, 65);
}
}
}

namespace battletest
{
namespace
{
// The buffs a hit's talents laid, laid again from the field by a party playing the records (the
// record leaves them out): a talent sure to fire lays its buff as the fight did, its condition
// weighed and spent; one whose roll may fail is passed over, and in the when-attacked pass every
// talent after it too; a dodged hit lays none. Talents are tried from the last added.
TEST_F(TalentTest, TheBuffsOfTheTalentsSureToFireAreLaidAgainOnAPlayedHit)
{
    struct Talent
    {
        bool struck; // the struck hero's (when attacked), else the attacker's
        int buff;
        int chance = 100;
        int condition = 0;
    };
    struct Case
    {
        const char* what;
        std::vector<Talent> talents;
        int kind;
        std::vector<int> laid;
    };
    // With 99 as the highest roll, a chance of 99 is sure and 98 is not. An attack talent that
    // fails is merely skipped, so 701 is still laid beside a doubtful 702. In the when-attacked
    // cases 704 was added last and is tried first; its failure also costs 703, which was sure.
    // Condition 24 fails there because the hit is of kind 8, not 5.
    const Case cases[] = {
        {"an attack talent sure to fire", {{false, 701}}, 8, {701}},
        {"a chance of 99 cannot fail", {{false, 701, 99}}, 8, {701}},
        {"a chance of 98 may fail", {{false, 701, 98}}, 8, {}},
        {"a dodged hit", {{false, 701}, {true, 702}}, 4, {}},
        {"a skill's talent on a normal attack", {{false, 701, 100, 2}, {false, 702, 100, 1}}, 8, {702}},
        {"one that may fail, another laid", {{false, 701}, {false, 702, 50}}, 8, {701}},
        {"the attacker's, then the struck hero's", {{true, 703}, {false, 701}}, 6, {701, 703}},
        {"a when-attacked talent that may fail ends the pass", {{true, 703}, {true, 704, 50}}, 8, {}},
        {"a when-attacked talent whose condition fails ends it", {{true, 703}, {true, 704, 100, 24}}, 8, {}},
        {"the once-only condition taken by the last added", {{false, 701, 100, 17}, {false, 702, 100, 17}}, 8, {702}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> attacker = Hero(1, 1);
        Ref<ZemmoHero> target = Hero(2, 1);
        attacker->IsSkillAt = false;
        // The talents are filed in the order listed, and the order of trying is the reverse, so
        // the place in the list matters to the cases.
        for (const Talent& t : c.talents)
            Talents(t.struck ? target : attacker)->Init(Row({t.struck ? 4 : 3, 8, 25, 2, t.buff, t.chance, t.condition, 2, 0, 101}));
        Ref<WarData> hit = Hit(80, c.kind);
        gamebattle::LayHitTalentBuffs(Talents(attacker), hit);
        std::vector<int> laid;
        for (int32_t i = 0; i < hit->buffData->Count(); ++i)
        {
            Ref<gamebattle::BuffData> buff = hit->buffData->Get(i);
            EXPECT_EQ(std::vector<int>({buff->Buff_num, buff->buffdata, buff->Team, buff->pos_cell}), std::vector<int>({101, 25, 2, 1}));
            laid.push_back(buff->ID);
        }
        // The order of laying is compared too: the attacker's buffs come before the struck hero's,
        // even where the latter's talent was filed first.
        EXPECT_EQ(laid, c.laid);
    }
}
}
}
