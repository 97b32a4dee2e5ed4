// A hero's battle values over its record, buffs and talents (each float term truncated on its own),
// rage kept within 0..100 and frozen by the rage-blocking buff, the absorb shield, lifesteal,
// reflection and reflected damage.

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <functional>
#include <string>

namespace battletest
{
namespace
{
using gamebattle::CBuffBase;
using gamebattle::CBuffManager;
using gamebattle::CGiftMessages;
using gamebattle::ZemmoHero;
using tavrec::vm::New;

// Checks the numbers a hero reports or changes in battle, with most tests running a table of cases
// and a fresh hero for each row. A row writes the hero's own fields, its GiftMessages or its buff
// manager, then reads a getter or calls the method under test. The tests play no turns: a result
// comes from the state just written. Buffs and talents stay on the hero they were put on, so a
// hero shared between rows would carry one row's values into the next.
class BattleValueTest : public BattleTest
{
protected:
    // A hero with buffs and talents, 1000 life of 1000.
    Ref<ZemmoHero> Hero()
    {
        // Both life fields are set, as the life case builds on Mam_lift: 1000 + 50 + 20 gives
        // 1070. ReflectedDamage overwrites Cur_lift to get a weak or dead hero.
        Ref<ZemmoHero> hero = MakeFighter(1, 1);
        hero->Mam_lift = 1000;
        hero->Cur_lift = 1000;
        return hero;
    }

    // Puts a buff straight on the hero, with no caster involved. Rounds default to 2 because a
    // buff with 0 rounds acts differently, as the shield's last case shows; harmratio is given
    // only for kind 19, where it is a percent.
    static void AddBuff(Ref<ZemmoHero> hero, int kind, int value, int bout = 2, int harmratio = 0)
    {
        auto buff = New<CBuffBase>();
        buff->type = kind;
        buff->buffdata = value;
        buff->bout = bout;
        buff->i_chufacishu = 3;
        buff->harmratio = harmratio;
        Ref<CBuffManager>(hero->c_buffmanager)->AddBuff(buff);
    }

    static Ref<CGiftMessages> Talents(Ref<ZemmoHero> hero) { return hero->GiftMessages; }
};

// Kind 31 adds to one defence what it takes from the other, with no floor at 0: 20 + 1 + 30 = 51
// physical, 20 + 1 - 30 = -9 magic. Of two kind 18 buffs only the second counts, 3 + 6 = 9. For
// the critical bonus, 150 raised by 20 percent is 180, and the flat 7 makes 187.
TEST_F(BattleValueTest, EachTermIsTruncatedBeforeTheSum)
{
    struct Case
    {
        const char* what;
        std::function<void(Ref<ZemmoHero>)> set;
        std::function<int(Ref<ZemmoHero>)> value;
        int expected;
    };
    // The fractions are chosen so that truncating once after the sum would show. Attack 10.9 with
    // a talent of 0.9 gives 10 + 0 = 10, where the sum 11.8 would give 11. With 10.9, 1.7, 7 up
    // and 3 down it is 10 + 1 + 7 - 3 = 15, where the sum 16.6 would give 16.
    const Case cases[] = {
        {"attack 10.9 with a talent 0.9", [](Ref<ZemmoHero> h) { h->attack = 10.9f; Talents(h)->attack = 0.9f; },
         [](Ref<ZemmoHero> h) { return h->get_getAttacak(); }, 10},
        {"attack with the team's 1.7 and buffs 7 up, 3 down",
         [](Ref<ZemmoHero> h) { h->attack = 10.9f; Talents(h)->ALLattack = 1.7f; AddBuff(h, 7, 7); AddBuff(h, 8, 3); },
         [](Ref<ZemmoHero> h) { return h->get_getAttacak(); }, 15},
        {"life: talent 50.7 and team 20.2 over 1000", [](Ref<ZemmoHero> h) { Talents(h)->life = 50.7f; Talents(h)->ALLlife = 20.2f; },
         [](Ref<ZemmoHero> h) { return h->get_getMamlift(); }, 1070},
        {"physical defence petrified", [](Ref<ZemmoHero> h) { h->phydef = 20.5f; Talents(h)->phydef = 1.5f; AddBuff(h, 31, 30); },
         [](Ref<ZemmoHero> h) { return h->get_getPhydef(); }, 51},
        {"magic defence petrified", [](Ref<ZemmoHero> h) { h->magdef = 20.5f; Talents(h)->ALLmagdef = 1.5f; AddBuff(h, 31, 30); },
         [](Ref<ZemmoHero> h) { return h->get_getMagdef(); }, -9},
        {"hit", [](Ref<ZemmoHero> h) { h->hit = 9.99f; Talents(h)->hit = 0.99f; AddBuff(h, 33, 5); AddBuff(h, 36, 2); },
         [](Ref<ZemmoHero> h) { return h->get_getHit(); }, 12},
        {"dodge", [](Ref<ZemmoHero> h) { h->rat = 9.5f; Talents(h)->rat = 0.5f; Talents(h)->ALLrat = 0.5f; AddBuff(h, 20, 4); },
         [](Ref<ZemmoHero> h) { return h->get_getRat(); }, 13},
        {"critical: a buff replaces, not adds", [](Ref<ZemmoHero> h) { h->cri = 3.9f; AddBuff(h, 18, 4); AddBuff(h, 18, 6); },
         [](Ref<ZemmoHero> h) { return h->get_getCri(); }, 9},
        {"toughness", [](Ref<ZemmoHero> h) { h->res = 3.9f; Talents(h)->res = -0.5f; },
         [](Ref<ZemmoHero> h) { return h->get_getRes(); }, 3},
        {"block", [](Ref<ZemmoHero> h) { h->blo = 3.9f; Talents(h)->ALLblo = 2.9f; AddBuff(h, 21, 10); },
         [](Ref<ZemmoHero> h) { return h->get_getBlo(); }, 15},
        {"penetration", [](Ref<ZemmoHero> h) { h->pen = 3.9f; Talents(h)->pen = 2.9f; },
         [](Ref<ZemmoHero> h) { return h->get_getPen(); }, 5},
        {"critical bonus: the percent scales the record's, the flat comes after",
         [](Ref<ZemmoHero> h) { h->criadd = 150.0f; AddBuff(h, 19, 7, 2, 20); },
         [](Ref<ZemmoHero> h) { return h->get_getCriadd(); }, 187},
        {"critical bonus without buffs", [](Ref<ZemmoHero> h) { h->criadd = 10.9f; },
         [](Ref<ZemmoHero> h) { return h->get_getCriadd(); }, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero();
        c.set(hero);
        EXPECT_EQ(c.value(hero), c.expected);
    }
    Ref<ZemmoHero> hero = Hero();
    // Reading the attack also stores the truncated figure in showAttack, so the getter is called
    // here for that side effect: 41.5 leaves 41.
    hero->attack = 41.5f;
    hero->get_getAttacak();
    EXPECT_EQ(hero->showAttack, 41);
}

TEST_F(BattleValueTest, RageStaysWithinZeroAndAHundredAndTheBlockFreezesIt)
{
    struct Case
    {
        int fury, add;
        bool blocked;
        int expected;
    };
    // The sums 120 and -10 are cut to 100 and 0, while 75 passes through. Under a kind 28 buff the
    // same two changes leave 90 and 20, so neither a gain nor a loss gets in.
    const Case cases[] = {{90, 30, false, 100}, {20, -30, false, 0}, {50, 25, false, 75}, {90, 30, true, 90}, {20, -30, true, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fury) + " + " + std::to_string(c.add) + (c.blocked ? " blocked" : ""));
        Ref<ZemmoHero> hero = Hero();
        hero->m_fury = c.fury;
        if (c.blocked)
            AddBuff(hero, 28, 1);
        hero->OnAddFury(c.add);
        EXPECT_EQ(hero->m_fury, c.expected);
        // The starting rage is put back so that OnShowFury gets the same input as OnAddFury and
        // must reach the same result.
        hero->m_fury = c.fury;
        hero->OnShowFury(c.add);
        EXPECT_EQ(hero->m_fury, c.expected);
        // Counted after both calls: together they leave one shown entry, and none when the rage is
        // blocked.
        EXPECT_EQ(hero->barShown->Count(), c.blocked ? 0 : 1);
    }
}

TEST_F(BattleValueTest, TheShieldAbsorbs)
{
    struct Case
    {
        int shield, bout, damage, left, remaining;
        bool ended;
    };
    // A shield with rounds lets 1 point through even when it could take the whole blow: 500
    // against 120 passes 1 and keeps 380. At 100 against 100 it drops to 0 but keeps its rounds;
    // at 99 it is overrun and its rounds go to 0. With 0 rounds the 500 counts for nothing and the
    // full 120 passes.
    const Case cases[] = {
        {100, 2, 100, 1, 0, false}, {99, 2, 100, 1, 0, true}, {500, 2, 120, 1, 380, false}, {500, 0, 120, 120, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.shield) + " against " + std::to_string(c.damage));
        Ref<ZemmoHero> hero = Hero();
        AddBuff(hero, 5, c.shield, c.bout);
        EXPECT_EQ(hero->OnALGDrainhurt(c.damage), c.left);
        Ref<CBuffManager::CL_Gamebuff> shield = Ref<CBuffManager>(hero->c_buffmanager)->Lxishoush;
        EXPECT_EQ(shield->N_Data, c.remaining);
        EXPECT_EQ(shield->N_bout == 0, c.ended);
    }
}

TEST_F(BattleValueTest, LifestealAndReflection)
{
    struct Case
    {
        const char* what;
        int damage, buffPercent;
        float talent, team, perAttack;
        int drains;
    };
    // For 100 damage the percents 10 + 5 + 2.5 give 17.5, returned as 17; 0.15 of an attack of 100
    // adds 15, giving 32. In the first case the attack share alone would be 10, yet zero damage
    // returns 0.
    const Case cases[] = {
        {"no damage steals nothing, whatever the talents", 0, 10, 5.0f, 2.5f, 0.1f, 0},
        {"buff, talent and team percents over 100", 100, 10, 5.0f, 2.5f, 0.0f, 17},
        {"with the multiple of attack", 100, 10, 5.0f, 2.5f, 0.15f, 32},
        {"nothing granted", 100, 0, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoHero> hero = Hero();
        hero->attack = 100.0f;
        if (c.buffPercent != 0)
            AddBuff(hero, 13, c.buffPercent);
        Talents(hero)->bloodsucking = c.talent;
        Talents(hero)->ALLbloodsucking = c.team;
        Talents(hero)->bloodsucking2 = c.perAttack;
        EXPECT_EQ(hero->OnDrains(c.damage), c.drains);
    }
    Ref<ZemmoHero> hero = Hero();
    // Without a kind 4 buff nothing is reflected. With 30 percent, 55 gives 16.5 and returns 16.
    EXPECT_EQ(hero->OnKP_UPARROW(55), 0);
    AddBuff(hero, 4, 30);
    EXPECT_EQ(hero->OnKP_UPARROW(55), 16);
    EXPECT_EQ(hero->OnKP_UPARROW(0), 0);
}

TEST_F(BattleValueTest, ReflectedDamage)
{
    struct Case
    {
        int life, change, left;
        const char* shown;
    };
    // A hero at 0 or below is left as it is and shows nothing. A living one takes the whole change
    // with no stop at 0: 20 - 30 leaves -10, and the bar shows the full -30, not the 20 that were
    // left.
    const Case cases[] = {{0, -50, 0, nullptr}, {-5, -50, -5, nullptr}, {100, -30, 70, "hp -30"}, {20, -30, -10, "hp -30"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.life);
        Ref<ZemmoHero> hero = Hero();
        hero->Cur_lift = c.life;
        hero->Onfangtan(c.change);
        EXPECT_EQ(hero->Cur_lift, c.left);
        // ASSERT ends the test when the count differs, so Get(0) below is not tried on an empty
        // list.
        ASSERT_EQ(hero->barShown->Count(), c.shown != nullptr ? 1 : 0);
        if (c.shown != nullptr)
            EXPECT_EQ(tavrec::vm::String::ToUtf8(hero->barShown->Get(0)), c.shown);
    }
}
}
}
