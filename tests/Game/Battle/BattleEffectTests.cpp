// The battle's effects: the effect object's placement, side mirroring, progress on the battle clock
// by movement type, and its hit and chain fired once past the row's moment; the hero's effect manager
// creating effects by creation kind and chained row, its preloading, and a missing prefab or a bad row
// still landing the hit (one log line); the rune effect manager likewise.

#include "Game/Battle/EffMessages.tav.h"
#include "Game/Battle/Eff_Fuwen.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoEff.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::EffMessages;
using gamebattle::GameTime;
using gamebattle::HurtHero;
using gamebattle::ZemmoAtSkill;
using gamebattle::ZemmoEff;
using gamebattle::ZemmoHero;
using gamedata::ConfigsData;
using engine::Vector3;
using tavrec::vm::New;

// Tests put fighters of 1000 life on two sides, enter effect rows and prefabs in static tables,
// hand a skill to EffMessages or a rune to Eff_Fuwen, and then count effects made and life lost.
// Time moves in two ways: Frame runs whole frames, while writing GameTime::mInst->mRealDelta and
// calling OnUpdate by hand advances one effect and leaves the rest alone. The tables outlive a
// test, so the fixture empties them in TearDown. The step is a sixteenth of a second, a power of
// two, so quarter-second progress adds up exactly and can be compared at 0.5 and 1.
constexpr float kStep = 0.0625f;

class BattleEffectTest : public BattleTest
{
protected:
    // The order matters: OpenSides needs the manager that StartBattle creates, and the clock is
    // spawned here because tests write to GameTime::mInst directly. The effect cache starts as an
    // empty list that Prefab and Missing fill.
    void SetUp() override
    {
        BattleTest::SetUp();
        StartBattle();
        OpenSides(ZemmoManager());
        GameTime::Spawn();
        gamedata::LocalData::get_instance()->Effhe = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
    }
    // Clears the static tables before the base fixture goes, so that rows and cached prefabs of
    // one test cannot be found by the next.
    void TearDown() override
    {
        ConfigsData::Statics()->cfg_TxtEff->Clear();
        ConfigsData::Statics()->cfg_HeroSkill->Clear();
        gamedata::LocalData::get_instance()->Effhe = nullptr;
        BattleTest::TearDown();
    }

    static Ref<gamebattle::ZemmoManager> ZemmoManager() { return gamebattle::ZemmoManager::_instance; }

    // An effect row in the table.
    static Ref<ConfigsData::TxtEff> Row(uint32_t id, const char* prefab, uint32_t movetype, uint32_t creattype,
                                        uint32_t isaattack = 1, float initEff = 0.5f, uint32_t nextid = 0, uint32_t num = 0)
    {
        auto row = New<ConfigsData::TxtEff>();
        row->id = id;
        row->name = Managed(prefab);
        row->movetype = movetype;
        row->creattype = creattype;
        row->isaattack = isaattack;
        row->initEff = initEff;
        row->nextid = nextid;
        row->num = num;
        // Setting an id again replaces its row, which the loops below use to change row 1 between
        // passes. A row handed out earlier stays a separate object.
        ConfigsData::Statics()->cfg_TxtEff->Set(id, row);
        return row;
    }

    // A prefab the effect cache knows to be missing (the test has no resources to load).
    static void Missing(const char* name)
    {
        // The entry has a name but no object. That is how the cache records a prefab as looked up
        // and not found, as opposed to one it has not met.
        auto entry = New<gamedata::GameHero>();
        entry->name = Managed(name);
        gamedata::LocalData::get_instance()->Effhe->Add(entry);
    }

    // An inactive effect prefab of the given scale x, kept in the effect cache under its name.
    Ref<engine::GameObject> Prefab(const char* name, float scaleX = 1)
    {
        Ref<engine::GameObject> go = MakeObject(name);
        go->AddComponent(engine::TypeObjectOf<ZemmoEff>());
        go->get_transform()->set_localScale(Vector3{scaleX, 1, 1});
        // The template is inactive so that it does not run as an effect itself while frames are
        // stepped.
        go->SetActive(false);
        auto entry = New<gamedata::GameHero>();
        entry->name = Managed(name);
        entry->obj = go;
        gamedata::LocalData::get_instance()->Effhe->Add(entry);
        return go;
    }

    // A fighter of 1000 life at x on the side, with an effect manager on the left side's first.
    Ref<ZemmoHero> Fighter(int team, int cell, float x)
    {
        Ref<ZemmoHero> hero = MakeFighter(team, cell);
        hero->life = 1000;
        hero->Mam_lift = 1000;
        // Lost measures from this 1000, so tests that hit the same fighter again set Cur_lift back
        // to it first.
        hero->Cur_lift = 1000;
        hero->get_transform()->set_position(Vector3{x, 0, 0});
        return hero;
    }

    // Links manager and fighter in both directions: the manager finds its attacker through
    // herogame, and the fighter its manager through ZemmoEffMessages.
    Ref<EffMessages> ManagerOf(Ref<ZemmoHero> hero)
    {
        Ref<EffMessages> effects =
            engine::ComponentAs<EffMessages>(hero->get_gameObject()->AddComponent(engine::TypeObjectOf<EffMessages>()).Get());
        effects->herogame = hero;
        hero->ZemmoEffMessages = effects;
        return effects;
    }

    // The attacker's skill of the effect row on the targets, a hit of 100 each in one strike.
    static Ref<ZemmoAtSkill> Skill(Ref<ZemmoHero> attacker, uint32_t effId, std::initializer_list<Ref<ZemmoHero>> targets)
    {
        auto skill = New<ZemmoAtSkill>();
        skill->heroone = attacker;
        skill->eff_id = effId;
        for (const Ref<ZemmoHero>& target : targets)
        {
            auto hit = New<HurtHero>();
            hit->Hero = target;
            hit->hurt = 100;
            hit->hurttype = 8;
            // The two lists run in parallel: the hit at an index in listhurtH belongs to the hero
            // at the same index in listhurt.
            skill->listhurtH->Add(hit);
            skill->listhurt->Add(target);
        }
        skill->Setfenliu();
        return skill;
    }

    // The effect objects the manager made that are still there.
    static tavrec::gc::ScannedVector<Ref<ZemmoEff>> Alive(Ref<EffMessages> effects)
    {
        tavrec::gc::ScannedVector<Ref<ZemmoEff>> alive;
        // Destroyed effects keep their slot in list_eff. Its Count is therefore the number made
        // since the last Clear, while this list holds those still existing; the chain test relies
        // on the difference.
        for (int32_t i = 0; i < effects->list_eff->Count(); ++i)
            if (Ref<engine::GameObject> go = effects->list_eff->Get(i); engine::Object::op_Implicit(go))
                alive.push_back(engine::ComponentAs<ZemmoEff>(go->GetComponent(engine::TypeObjectOf<ZemmoEff>()).Get()));
        return alive;
    }

    // A lone effect object of the row, placed by Init3VN, updated by hand on a battle frame of kStep.
    Ref<ZemmoEff> Lone(Ref<ConfigsData::TxtEff> row, Vector3 one, Vector3 tar, Vector3 offset)
    {
        Ref<ZemmoEff> effect = engine::ComponentAs<ZemmoEff>(MakeObject("lone")->AddComponent(engine::TypeObjectOf<ZemmoEff>()).Get());
        // The row has to be in place before Init3VN, which takes the movement type and the
        // duration from it. No manager is passed, so a lone effect has nobody to deal hits
        // through.
        effect->txteff = row;
        effect->Init3VN(one, tar, offset, 0, nullptr);
        // The value stays until a Frame overwrites it, so tests that mix Frame with hand updates
        // set it again.
        GameTime::mInst->mRealDelta = kStep;
        return effect;
    }

    static int Lost(Ref<ZemmoHero> hero) { return 1000 - hero->Cur_lift; }
};

TEST_F(BattleEffectTest, TheSpawnPointAndTheStartFollowTheMovementType)
{
    Ref<ZemmoHero> attacker = Fighter(1, 1, 0);
    Ref<EffMessages> effects = ManagerOf(attacker);
    // Three different x values show which point was chosen: 1 is the start, 2 the target and 3 the
    // offset. Type 0 thus begins on the target, type 3 at the offset, and types 1, 2, 4 and 5 at
    // the start.
    const Vector3 one{1, 0, 0}, tar{2, 0, 0}, offset{3, 0, 0};
    const float expected[] = {2, 1, 1, 3, 1, 1, 0, 0};
    for (uint32_t movetype = 0; movetype < 8; ++movetype)
    {
        SCOPED_TRACE(movetype);
        EXPECT_FLOAT_EQ(effects->GetPosEFF(one, tar, offset, 0, Row(1, "x", movetype, 1)).x, expected[movetype]);
        // Types 6 and 7 are checked for the manager's spawn point alone, not for the effect's own
        // placement.
        if (movetype <= 5)
            EXPECT_FLOAT_EQ(Lone(Row(1, "x", movetype, 1), one, tar, offset)->get_transform()->get_position().x, expected[movetype]);
    }
}

TEST_F(BattleEffectTest, AnEffectRunsItsProgressOnTheBattleClockAndEndsPastOne)
{
    // Type 4 flies 500 units at 2000 a second: a quarter second, four frames of a sixteenth.
    Ref<ZemmoEff> flying = Lone(Row(1, "x", 4, 1), Vector3{100, 0, 0}, Vector3{600, 0, 0}, Vector3{600, -50, 0});
    EXPECT_FLOAT_EQ(flying->m_Movetime, 0.25f);
    // Each update adds 0.0625 / 0.25 = 0.25 to run_time, so four give exactly 1, the last value at
    // which the effect still exists.
    for (int i = 0; i < 4; ++i)
        flying->OnUpdate();
    EXPECT_FLOAT_EQ(flying->run_time, 1.0f);
    EXPECT_FLOAT_EQ(flying->get_transform()->get_position().x, 600.0f) << "on its target";
    Frame(0) /* a paused frame's destructions */;
    ASSERT_TRUE(engine::Object::op_Implicit(flying)) << "exactly 1 still exists";
    GameTime::mInst->mRealDelta = 0;
    flying->OnUpdate();
    EXPECT_FLOAT_EQ(flying->run_time, 1.0f) << "a paused frame neither moves nor advances it";
    // Restored after the zero above. The next update takes run_time to 1.25, past the end, and the
    // Frame(0) after it carries out the destruction.
    GameTime::mInst->mRealDelta = kStep;
    flying->OnUpdate();
    EXPECT_FLOAT_EQ(flying->run_time, 1.25f);
    Frame(0);
    EXPECT_FALSE(engine::Object::op_Implicit(flying));

    // The arc over the same distance runs five times as long.
    Ref<ZemmoEff> arc = Lone(Row(2, "x", 5, 1), Vector3{100, 0, 0}, Vector3{600, 0, 0}, Vector3{600, 0, 0});
    int updates = 0;
    // At 1.25 s and 0.0625 s a step, 20 updates bring the progress to about 1. Rounding decides
    // whether a 21st is needed, hence the tolerance of one step; the limit of 100 stops a stuck
    // effect from hanging the test.
    for (; arc->run_time <= 1 && updates < 100; ++updates)
        arc->OnUpdate();
    EXPECT_NEAR(updates * kStep, 1.25f, kStep + 1e-4f);

    // Without a duration the first moving frame ends it.
    Ref<ZemmoEff> instant = Lone(Row(3, "x", 4, 1), Vector3{100, 0, 0}, Vector3{100, 0, 0}, Vector3{100, 0, 0});
    EXPECT_FLOAT_EQ(instant->m_Movetime, 0.0f);
    instant->OnUpdate();
    // With no distance the duration is zero and the progress jumps past 1. A NaN would fail this
    // comparison, so the check covers that as well.
    EXPECT_GT(instant->run_time, 1.0f);
}

TEST_F(BattleEffectTest, EffectsAreMirroredBySide)
{
    struct Case
    {
        int team;
        float prefabScale;
        float scale;
    };
    // Both signs of the prefab's scale give the same result for a side: the size comes from the
    // prefab, the sign from the team alone, negative for team 1 and positive for team 2.
    for (const Case& c : {Case{1, 2, -2}, Case{1, -2, -2}, Case{2, 2, 2}, Case{2, -2, 2}})
    {
        SCOPED_TRACE(std::to_string(c.team) + " " + std::to_string(c.prefabScale));
        Ref<EffMessages> effects = ManagerOf(Fighter(c.team, 1, 0));
        Ref<engine::GameObject> go = MakeObject("mirrored");
        go->get_transform()->set_localScale(Vector3{c.prefabScale, 1, 1});
        Ref<ZemmoEff> effect = engine::ComponentAs<ZemmoEff>(go->AddComponent(engine::TypeObjectOf<ZemmoEff>()).Get());
        // The effect gets no team of its own; it can learn its side only through the manager and
        // the fighter behind it.
        effect->InitAnim(effects, Row(1, "x", 1, 1));
        EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().x, c.scale);
    }
}

TEST_F(BattleEffectTest, TheHitLandsOncePerTargetOnArrivalAndNeverWithoutItsSwitch)
{
    Prefab("bolt");
    Ref<ZemmoHero> attacker = Fighter(1, 1, 100);
    Ref<ZemmoHero> a = Fighter(2, 1, 600);
    Ref<ZemmoHero> b = Fighter(2, 2, 600);
    Ref<EffMessages> effects = ManagerOf(attacker);
    for (uint32_t isaattack : {1u, 0u})
    {
        SCOPED_TRACE(isaattack);
        // Restores both lives so that the pass with the hit switched off starts from the same
        // state as the one with it on.
        a->Cur_lift = b->Cur_lift = 1000;
        // Kind 2: one bolt per hit hero, the hit by hero; type 4 arrives after a quarter second.
        Row(1, "bolt", 4, 2, isaattack, 0.5f);
        effects->OnInitSkilleff(Skill(attacker, 1, {a, b}));
        tavrec::gc::ScannedVector<Ref<ZemmoEff>> bolts = Alive(effects);
        ASSERT_EQ(bolts.size(), 1u) << "hero 0's at once";
        Ref<ZemmoEff> first = bolts[0];
        // Updating the first bolt by hand keeps battle frames from passing, so hero 1's delayed
        // bolt is not made yet and cannot blur the counts.
        GameTime::mInst->mRealDelta = kStep;
        first->OnUpdate();
        first->OnUpdate();
        // Two updates give a progress of 0.5, equal to the row's initEff. The hit needs more than
        // that, so it comes with the third update at 0.75.
        EXPECT_EQ(Lost(a), 0) << "at 0.5 not yet past the moment";
        first->OnUpdate();
        EXPECT_EQ(Lost(a), isaattack == 1 ? 100 : 0) << "past the moment";
        first->OnUpdate();
        EXPECT_EQ(Lost(a), isaattack == 1 ? 100 : 0) << "once";
        EXPECT_EQ(Lost(b), 0) << "hero 1's bolt has its own hit";
        // Real frames now let the second bolt appear, fly and end. The limit is 40 x 0.0625 = 2.5
        // s, well above the delay and the flight together.
        for (int i = 0; i < 40 && effects->OnIshasEff(); ++i)
            Frame(kStep);
        EXPECT_FALSE(effects->OnIshasEff());
        EXPECT_EQ(Lost(a), isaattack == 1 ? 100 : 0);
        EXPECT_EQ(Lost(b), isaattack == 1 ? 100 : 0);
    }
}

TEST_F(BattleEffectTest, EachCreationKindMakesItsEffectsWhenItSays)
{
    Prefab("spark");
    Ref<ZemmoHero> attacker = Fighter(1, 1, 0);
    tavrec::gc::ScannedVector<Ref<ZemmoHero>> targets;
    for (int cell = 1; cell <= 4; ++cell)
        targets.push_back(Fighter(2, cell, 500));
    Ref<EffMessages> effects = ManagerOf(attacker);

    // No effect: the whole hit lands at once, nothing is made.
    effects->OnInitSkilleff(Skill(attacker, 0, {targets[0], targets[1]}));
    EXPECT_EQ(Lost(targets[0]), 100);
    EXPECT_EQ(Lost(targets[1]), 100);
    EXPECT_EQ(effects->list_eff->Count(), 0);

    // Kind 2: at 0, 0.05 and 0.1 s.
    Row(2, "spark", 1, 2);
    effects->OnInitSkilleff(Skill(attacker, 2, {targets[0], targets[1], targets[2]}));
    std::vector<int> made{effects->list_eff->Count()};
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.05f);
        made.push_back(effects->list_eff->Count());
    }
    // The first is made in the call itself and the next two on the following frames; the repeated
    // 3 shows that the series stops at the number of hit heroes.
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_TRUE(effects->Isfanhua);
    // n_list is the effect's index in the series, by which it finds the hero and the hit that
    // belong to it.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Ref<ZemmoEff>(engine::ComponentAs<ZemmoEff>(
                      Ref<engine::GameObject>(effects->list_eff->Get(i))->GetComponent(engine::TypeObjectOf<ZemmoEff>()).Get()))
                      ->n_list,
                  i);
    // Emptying the list makes the counts below start from zero again.
    effects->list_eff->Clear();

    // Kind 3 with a count of 2 and four hit heroes: the shared row keeps the raised count.
    Ref<ConfigsData::TxtEff> scatter = Row(3, "spark", 1, 3, 1, 0.5f, 0, 2);
    effects->OnInitSkilleff(Skill(attacker, 3, {targets[0], targets[1], targets[2], targets[3]}));
    EXPECT_EQ(scatter->num, 4u);
    EXPECT_EQ(effects->list_eff->Count(), 0) << "the first after 0.02 s";
    // Eight frames last 0.16 s. The count ends at four, one per hit hero, although the row asked
    // for two.
    for (int i = 0; i < 8; ++i)
        Frame(0.02f);
    EXPECT_EQ(effects->list_eff->Count(), 4);
    // A later skill with a single target does not lower the count again: the raised number sits in
    // the table's row and holds for later users of that row.
    effects->OnInitSkilleff(Skill(attacker, 3, {targets[0]}));
    EXPECT_EQ(scatter->num, 4u);
}

TEST_F(BattleEffectTest, AChainedRowPlaysByItsKind)
{
    Prefab("burst");
    Ref<ZemmoHero> attacker = Fighter(1, 1, 0);
    Ref<ZemmoHero> a = Fighter(2, 1, 500);
    Ref<ZemmoHero> b = Fighter(2, 2, 500);
    Ref<ZemmoHero> c = Fighter(2, 3, 500);
    Ref<EffMessages> effects = ManagerOf(attacker);
    const Vector3 at{0, 0, 0};

    // Kind 3 of count 5 on two hit heroes: all five in the frame, the first two on their heroes.
    effects->OnNewSkill(Skill(attacker, 1, {a, b}));
    effects->Init3VN(at, at, at, 0, Row(1, "burst", 0, 3, 1, 0.5f, 0, 5));
    ASSERT_EQ(effects->list_eff->Count(), 5);
    tavrec::gc::ScannedVector<Ref<ZemmoEff>> bursts = Alive(effects);
    // The target passed in was at 0, so the 500 comes from the hit hero's position. The fifth
    // effect has index 4, beyond the two heroes, and is made nevertheless.
    EXPECT_FLOAT_EQ(bursts[0]->target.x, 500.0f);
    EXPECT_EQ(bursts[4]->n_list, 4);
    effects->list_eff->Clear();

    // Kind 1 for index 3 of three hit heroes: none.
    effects->OnNewSkill(Skill(attacker, 1, {a, b, c}));
    // Three heroes have the indexes 0 to 2. Index 3 finds nobody and makes nothing, while index 2
    // below is the last that does.
    effects->Init3VN(at, at, at, 3, Row(2, "burst", 0, 1));
    EXPECT_EQ(effects->list_eff->Count(), 0);
    effects->Init3VN(at, at, at, 2, Row(2, "burst", 0, 1));
    EXPECT_EQ(effects->list_eff->Count(), 1);

    // A flying effect hands on to its row's next one past the moment.
    Row(3, "burst", 1, 1, 0, 0.5f, 2);
    effects->list_eff->Clear();
    effects->Isfanhua = false;
    effects->Init3VN(at, at, at, 0, ConfigsData::Getcfg_TxtEff(3));
    ASSERT_EQ(effects->list_eff->Count(), 1);
    Ref<ZemmoEff> first = Alive(effects)[0];
    GameTime::mInst->mRealDelta = kStep;
    // In_eff is set when the moment has fired, and it also keeps the following update from
    // starting the chain again.
    while (!first->In_eff)
        first->OnUpdate();
    EXPECT_GT(first->run_time, 0.5f);
    EXPECT_EQ(effects->list_eff->Count(), 2) << "the chained row's effect";
    first->OnUpdate();
    EXPECT_EQ(effects->list_eff->Count(), 2) << "once";
}

TEST_F(BattleEffectTest, APlayingChainStopsWhereItsPreloadingWould)
{
    Prefab("link");
    Ref<ZemmoHero> attacker = Fighter(1, 1, 0);
    Ref<ZemmoHero> a = Fighter(2, 1, 500);
    Ref<EffMessages> effects = ManagerOf(attacker);
    struct Case
    {
        const char* what;
        uint32_t first;
        uint32_t rows;
        // The last row's next id.
        uint32_t end;
        int made;
        bool logged;
    };
    // The second case runs 200, 201 and then 200 again, so two effects are made before it stops.
    // The third runs 300, 301 and then finds no row 999. In the last, 30 rows exist but the
    // twentieth effect is the final one.
    const Case cases[] = {
        {"a chain that ends", 100, 3, 0, 3, false},
        {"back to a row visited", 200, 2, 200, 2, true},
        {"to a missing row", 300, 2, 999, 2, true},
        {"longer than twenty rows", 400, 30, 0, 20, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Links the rows by consecutive ids: first 100 with three rows gives 100, 101, 102, and
        // the last row gets the case's end, where 0 means no next row.
        for (uint32_t i = 0; i < c.rows; ++i)
            Row(c.first + i, "link", 0, 1, 0, 0.5f, i + 1 < c.rows ? c.first + i + 1 : c.end);
        // One capture spans both uses below, so a count of 1 proves that the second play of the
        // same broken chain adds no line.
        ovrintest::LogCapture log;
        for (int use = 0; use < 2; ++use)
        {
            effects->list_eff->Clear();
            effects->OnNewSkill(Skill(attacker, c.first, {a}));
            effects->Isfanhua = true;
            effects->Init3VN(Vector3{}, Vector3{}, Vector3{}, 0, ConfigsData::Getcfg_TxtEff(c.first));
            // A link makes its successor at half its run, before it ends itself, so an empty list
            // means the chain is over. The limit is 400 x 0.0625 = 25 s.
            for (int i = 0; i < 400 && !Alive(effects).empty(); ++i)
                Frame(kStep);
            EXPECT_TRUE(Alive(effects).empty()) << "the chain ends";
            EXPECT_EQ(effects->list_eff->Count(), c.made);
        }
        const std::string line = "the effect chain of effect " + std::to_string(c.first) + " does not end";
        EXPECT_EQ(log.CountMessagesContaining(line.c_str()), c.logged ? 1u : 0u) << "once a battle";
    }

    SCOPED_TRACE("a rune's chain back to its first row");
    Ref<gamebattle::Eff_Fuwen> runes = engine::ComponentAs<gamebattle::Eff_Fuwen>(
        ZemmoManager()->get_gameObject()->AddComponent(engine::TypeObjectOf<gamebattle::Eff_Fuwen>()).Get());
    // The rune manager belongs to the battle and not to a fighter, so it is registered on the
    // battle manager in place of ManagerOf's links.
    ZemmoManager()->C_effmessages = runes;
    auto skill = New<gamebattle::FuwenSkill>();
    skill->heroone = attacker;
    auto entry = New<gamebattle::FuwenSkill::Hurtlist>();
    entry->hero = a;
    skill->listhurt->Add(entry);
    skill->fuwencell = engine::ComponentAs<gamebattle::FuwenCell>(
        MakeObject("cell")->AddComponent(engine::TypeObjectOf<gamebattle::FuwenCell>()).Get());
    skill->procedureEff = 500;
    Row(500, "link", 0, 1, 0, 0.5f, 501);
    Row(501, "link", 0, 1, 0, 0.5f, 500);
    ovrintest::LogCapture log;
    runes->InitTxt(1, attacker, nullptr, skill);
    int made = runes->Eff_Object->Count();
    for (int i = 0; i < 400 && !runes->OnUpdate(0); ++i)
    {
        const int before = runes->Eff_Object->Count();
        Frame(kStep);
        // Unlike list_eff, this list can shrink when effects end, so the total made is summed from
        // its growth in each frame and not read at the end.
        made += std::max(0, runes->Eff_Object->Count() - before);
    }
    EXPECT_TRUE(runes->OnUpdate(0)) << "the chain ends";
    EXPECT_EQ(made, 2);
    EXPECT_EQ(log.CountMessagesContaining("the effect chain of effect 500 does not end at 500"), 1u);
}

TEST_F(BattleEffectTest, PreloadingFollowsTwentyChainLinksOverTheHerosLife)
{
    auto skill = New<ConfigsData::HeroSkill>();
    skill->id = 7;
    skill->eff_id = 1;
    ConfigsData::Statics()->cfg_HeroSkill->Set(7, skill);
    // The row names itself as its next one, the shortest chain that never ends by itself.
    Row(1, "loop", 1, 1, 1, 0.5f, 1);
    Prefab("loop");
    Ref<EffMessages> effects = ManagerOf(Fighter(1, 1, 0));
    ovrintest::LogCapture quiet;
    effects->InitEffObject(7, 7, effects->herogame);
    // Both skill ids passed lead to the looping row, and still the counter stops at 20 in total,
    // not at 20 for each.
    EXPECT_EQ(effects->num_dea, 20);
    effects->InitEffObject(7, 7, effects->herogame);
    // The limit belongs to the manager and not to a call, so once it is used up, a later preload
    // on the same manager follows no further links.
    EXPECT_EQ(effects->num_dea, 20) << "never reset";
}

TEST_F(BattleEffectTest, ABadRowStillLandsItsHitWithOneLogLine)
{
    Prefab("bare");
    for (const char* name : {"gone", "gone too", "gone three", "no rune"})
        Missing(name);
    Ref<ZemmoHero> attacker = Fighter(1, 1, 0);
    Ref<ZemmoHero> a = Fighter(2, 1, 500);
    Ref<ZemmoHero> b = Fighter(2, 2, 500);
    Ref<EffMessages> effects = ManagerOf(attacker);
    struct Case
    {
        const char* what;
        const char* prefab;
        uint32_t movetype;
        uint32_t creattype;
        uint32_t num;
        const char* logged;
    };
    // Type 9 lies beyond the types 0 to 7 used above. The count of -3 is stored in an unsigned
    // field as 4294967293 and has to be recognised as negative, not taken as a huge number of
    // effects.
    const Case cases[] = {
        {"a missing prefab", "gone", 4, 2, 0, "no effect prefab \"gone\""},
        {"a movement type outside the table", "bare", 9, 2, 0, "movement type 9"},
        {"a negative count", "bare", 1, 3, uint32_t(-3), "negative count"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ovrintest::LogCapture log;
        for (int use = 0; use < 2; ++use)
        {
            a->Cur_lift = b->Cur_lift = 1000;
            // A fresh row object is entered for each use, so the single log line cannot depend on
            // a mark kept in the row.
            Row(1, c.prefab, c.movetype, c.creattype, 1, 0.5f, 0, c.num);
            effects->OnInitSkilleff(Skill(attacker, 1, {a, b}));
            // Waiting for the effects alone could stop too early: without a prefab there may be
            // none, while the second hero's hit is still due after its delay. The limit is 40 x
            // 0.05 = 2 s.
            for (int i = 0; i < 40 && (effects->OnIshasEff() || Lost(b) == 0); ++i)
                Frame(0.05f);
            // Exactly 100 means that the fallback landed the hit once and did not add a second one
            // on top.
            EXPECT_EQ(Lost(a), 100);
            EXPECT_EQ(Lost(b), 100);
            EXPECT_FALSE(effects->OnIshasEff()) << "the effects end";
        }
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
    }

    // A chained row whose prefab is missing lands the hit its chain would have fired.
    ovrintest::LogCapture log;
    a->Cur_lift = 1000;
    effects->OnNewSkill(Skill(attacker, 1, {a}));
    effects->Isfanhua = true;
    effects->Init3VN(Vector3{}, Vector3{}, Vector3{}, 0, Row(2, "gone too", 0, 1, 0, 0.5f, 0));
    EXPECT_EQ(Lost(a), 0) << "no hit in its chain";
    Row(3, "gone three", 0, 1, 1);
    // Row 4 leads to row 3 and neither has a prefab. No frame is stepped before the check, so the
    // walk along the chain and the hit both happen inside this call.
    effects->Init3VN(Vector3{}, Vector3{}, Vector3{}, 0, Row(4, "gone too", 0, 1, 0, 0.5f, 3));
    EXPECT_EQ(Lost(a), 100) << "its next row hits";
}

TEST_F(BattleEffectTest, TheRuneEffectsDealTheRunesHits)
{
    Ref<gamebattle::Eff_Fuwen> runes = engine::ComponentAs<gamebattle::Eff_Fuwen>(
        ZemmoManager()->get_gameObject()->AddComponent(engine::TypeObjectOf<gamebattle::Eff_Fuwen>()).Get());
    ZemmoManager()->C_effmessages = runes;
    Ref<ZemmoHero> owner = Fighter(1, 1, 0);
    Ref<ZemmoHero> a = Fighter(2, 1, 500);
    Ref<ZemmoHero> b = Fighter(2, 2, 500);
    auto skill = New<gamebattle::FuwenSkill>();
    skill->heroone = owner;
    for (const Ref<ZemmoHero>& hero : {a, b})
    {
        auto entry = New<gamebattle::FuwenSkill::Hurtlist>();
        entry->hero = hero;
        entry->hurt = 100;
        skill->listhurt->Add(entry);
    }
    skill->procedureEff = 1;

    // A prefab: one effect per entry for kind 2, each dealing its own hit on arrival.
    Prefab("rune");
    Row(1, "rune", 1, 2);
    // Both effects are there right after the call. The rune manager does not space kind 2 out by
    // 0.05 s as the hero's manager does.
    runes->InitTxt(1, owner, nullptr, skill);
    EXPECT_EQ(runes->Eff_Object->Count(), 2);
    // OnUpdate returns false while effects are running and true when none are left; the loops use
    // it as their end condition.
    EXPECT_FALSE(runes->OnUpdate(0));
    for (int i = 0; i < 20 && !runes->OnUpdate(0); ++i)
        Frame(kStep);
    EXPECT_TRUE(runes->OnUpdate(0));
    EXPECT_EQ(Lost(a), 100);
    EXPECT_EQ(Lost(b), 100);

    // No prefab: the hits are dealt at once.
    Missing("no rune");
    a->Cur_lift = b->Cur_lift = 1000;
    Row(1, "no rune", 1, 2);
    ovrintest::LogCapture log;
    // Called directly, with no frame before the checks, so the hits must be dealt within the call
    // and not on an effect's arrival.
    runes->OnCreatEff(skill);
    EXPECT_EQ(Lost(a), 100);
    EXPECT_EQ(Lost(b), 100);
    EXPECT_EQ(log.CountMessagesContaining("no effect prefab \"no rune\""), 1u);

    // Kind 1 with an empty hit list makes nothing.
    skill->listhurt->Clear();
    Row(1, "rune", 1, 1);
    // Kind 1 picks a hero from the hit list. With the list empty there is none to pick, and the
    // manager has to report itself finished at once, since otherwise a battle waiting on it would
    // not go on.
    runes->OnCreatEff(skill);
    EXPECT_TRUE(runes->OnUpdate(0));
}
}
}
