// The battle unit record: a fresh record's defaults, monsters filled from their row by level and
// strength kind, heroes from their prepared attributes, the buff record from its row, a skill use
// showing one hit per target that has one, a skill loaded from its row with its buff records, and
// the buffs of a use handed out at the action's end.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace battletest
{
namespace
{
using namespace gamebattle;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Keeps a null string apart from an empty one in the checks: null reads as "null", empty as "".
// Some fields start as one and some as the other.
std::string Text(tavrec::vm::StringRef text)
{
    return text.Get() == nullptr ? "null" : tavrec::vm::String::ToUtf8(text);
}

class BattleUnitTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // The monster rows come from a table file, not from the test. If it cannot be opened the
        // text is empty, rows 9001 and 9002 are absent and the checks on their values fail.
        std::ifstream file(std::string(OVRIN_BATTLE_TABLES) + "/Monster.csv", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // The table is static and shared between tests, so rows left by an earlier one go before
        // the file is read.
        ConfigsData::cfg_Monster->Clear();
        ConfigsData::ReadConfigText(tavrec::vm::String::New("Monster"), tavrec::vm::String::New(text.str().c_str()));
    }

    Ref<ZemmoHero> Unit()
    {
        // A unit on an object of its own, put in no team. That is enough for tests that only fill
        // and read the record.
        Ref<engine::GameObject> go = MakeObject("unit");
        return engine::ComponentAs<ZemmoHero>(go->AddComponent(engine::TypeObjectOf<ZemmoHero>()).Get());
    }
};

TEST_F(BattleUnitTest, AFreshRecordHoldsItsDefaults)
{
    Ref<ZemmoHero> unit = Unit();
    struct Case
    {
        const char* field;
        double value;
        double expected;
    };
    // Enums, integers and floats are all turned into double so that one table can hold them. The
    // defaults are small whole numbers, which a double holds exactly, so plain equality is enough.
    const Case cases[] = {
        {"TeamID", double(unit->TeamID), 1}, {"Cur_lift", double(unit->Cur_lift), 100}, {"m_furyxishu", double(unit->m_furyxishu), 1},
        {"zemmotype heros", double(unit->zemmotype), 2}, {"zemmoproperty none", double(unit->zemmoproperty), 0},
        {"zemmoAt_property phyattack", double(unit->zemmoAt_property), 1}, {"zemmoAttack shortrange", double(unit->zemmoAttack), 1},
        {"lv", double(unit->lv), 1}, {"coef", double(unit->coef), 1}, {"str", double(unit->str), 1}, {"stype", double(unit->stype), 1}, {"life", double(unit->life), 100},
        {"attack", double(unit->attack), 10}, {"pen", double(unit->pen), 10}, {"Carxishu", double(unit->Carxishu), 150}, {"Endlift", double(unit->Endlift), 100},
        {"ID_pugong", double(unit->ID_pugong), 3001}, {"ID_skill", double(unit->ID_skill), 0}, {"m_fury", double(unit->m_fury), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    // The hit sound starts as an empty string while hero_name starts as null. Code that reads
    // these fields has to expect both.
    EXPECT_EQ(Text(unit->shouji_soundname.Get()), "");
    EXPECT_EQ(unit->hero_name.Get(), nullptr);
    // The properties read and write their fields.
    unit->set_IDSkill(77);
    EXPECT_EQ(unit->ID_skill, 77u);
    unit->set_Lv(3);
    EXPECT_EQ(unit->get_Lv(), 3.0f);
}

TEST_F(BattleUnitTest, MonstersByLevelAndStrengthKind)
{
    struct Case
    {
        const char* what;
        int id;
        float level;
        // Picks the factor put on life and attack: 1 for kinds 0 and 11, 1.5 for kind 1, 2.5 for
        // kind 3 and 6 for kind 10.
        int kind;
        float life, attack, hit, pen;
    };
    // Growth counts the levels above 1, so level 11 adds ten steps. For row 9001 life goes from
    // 1000 to 1100 and attack from 100 to 150, and the factor 2.5 then gives 2750 and 375. The
    // factor comes after the growth. Hit goes from 90 to 100 and pen from 6 to 9 without it.
    const Case cases[] = {
        {"kind 0: factor 1, level 1: the base columns", 9001, 1, 0, 1000, 100, 90, 6},
        {"kind 11: factor 1", 9001, 1, 11, 1000, 100, 90, 6},
        {"kind 1: puminboss on life and attack only", 9001, 1, 1, 1500, 150, 90, 6},
        {"kind 10: tsboss5", 9001, 1, 10, 6000, 600, 90, 6},
        {"level 11: ten steps, the ratings without the factor", 9001, 11, 3, (1000 + 100) * 2.5f, (100 + 50) * 2.5f, 100, 9},
        {"another row", 9002, 2, 0, 808, 126, 85.5f, 8.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new unit for each case, so that a field Initmon failed to write would show its default
        // and not the value of the case before.
        Ref<ZemmoHero> unit = Unit();
        unit->Initmon(c.id, c.level, c.kind);
        EXPECT_FLOAT_EQ(unit->life, c.life);
        EXPECT_FLOAT_EQ(unit->attack, c.attack);
        EXPECT_FLOAT_EQ(unit->hit, c.hit);
        EXPECT_FLOAT_EQ(unit->pen, c.pen);
        EXPECT_EQ(unit->ID, c.id);
        EXPECT_EQ(unit->zemmotype, ZemmoType::mmonster);
        EXPECT_EQ(unit->lv, c.level);
        // The level is stored twice, in lv and in MonlV, and the two must agree after loading.
        EXPECT_EQ(unit->MonlV, c.level);
        EXPECT_EQ(unit->Carxishu, 150.0f);
    }
    // The columns that do not depend on level or strength kind are checked once, at level 1 and
    // kind 0.
    Ref<ZemmoHero> wolf = Unit();
    wolf->Initmon(9001, 1, 0);
    EXPECT_EQ(Text(wolf->hero_name.Get()), "mon_wolf");
    EXPECT_EQ(Text(wolf->In_name.Get()), "Wolf");
    EXPECT_EQ(Text(wolf->shouji_soundname.Get()), "wolf_hit");
    EXPECT_EQ(Text(wolf->Dead_sound.Get()), "wolf_dead");
    EXPECT_EQ(wolf->ID_skill, 5001u);
    EXPECT_EQ(wolf->ID_pugong, 3002u);
    EXPECT_EQ(wolf->immunity, 1);
    EXPECT_EQ(wolf->aspect, 1u);
    EXPECT_EQ(wolf->GiftID, 301u);
    EXPECT_EQ(wolf->stype, 2u);
    EXPECT_EQ(wolf->zemmoproperty, ZemmopropertyType::dex);
    EXPECT_EQ(wolf->zemmoAt_property, ZemmoAt_property::phyattack);
    // The second row has the other attack kind. With the wolf alone, a load that gave every
    // monster a physical attack would pass.
    Ref<ZemmoHero> shade = Unit();
    shade->Initmon(9002, 1, 0);
    EXPECT_EQ(shade->zemmoproperty, ZemmopropertyType::inte);
    EXPECT_EQ(shade->zemmoAt_property, ZemmoAt_property::magattcak);
}

TEST_F(BattleUnitTest, AMonsterWithoutARowStopsAndIsLoggedOncePerBattle)
{
    // Takes out the rows that SetUp loaded, so that 9001 is looked up and not found.
    ConfigsData::cfg_Monster->Clear();
    ovrintest::LogCapture log;
    for (int battle = 0; battle < 2; ++battle)
    {
        // A new battle starts the count of logged rows afresh. Four failed loads in two battles
        // therefore give two messages, not four and not one.
        StartBattle();
        for (int twice = 0; twice < 2; ++twice)
        {
            Ref<ZemmoHero> unit = Unit();
            unit->Initmon(9001, 5, 1);
            EXPECT_EQ(unit->ID, 9001) << "set before the row is looked up";
            // 100 is the default of a fresh record. The load stops at the missing row, so name and
            // property keep their defaults as well.
            EXPECT_EQ(unit->life, 100.0f) << "nothing copied";
            EXPECT_EQ(unit->hero_name.Get(), nullptr);
            EXPECT_EQ(unit->zemmoproperty, ZemmopropertyType::none);
        }
    }
    EXPECT_EQ(log.CountMessagesContaining("cfg_Monster has no row 9001"), 2u);
}

TEST_F(BattleUnitTest, HeroesFromTheirPreparedAttributes)
{
    struct Case
    {
        const char* what;
        // Types 1 to 3 choose the property, and only 3 also makes the attack magical. Any other
        // number tested leaves both fields as a fresh record has them.
        uint32_t stype;
        ZemmopropertyType property;
        ZemmoAt_property attack;
    };
    const Case cases[] = {
        {"strength", 1, ZemmopropertyType::str, ZemmoAt_property::phyattack},
        {"agility", 2, ZemmopropertyType::dex, ZemmoAt_property::phyattack},
        {"intelligence", 3, ZemmopropertyType::inte, ZemmoAt_property::magattcak},
        {"type 4 keeps the defaults", 4, ZemmopropertyType::none, ZemmoAt_property::phyattack},
        {"type 0 keeps the defaults", 0, ZemmopropertyType::none, ZemmoAt_property::phyattack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto property = New<HeroProperty>();
        property->stype = c.stype;
        // Life is taken from con: 1234 here becomes a life of 1234.
        property->con = 1234;
        property->attack = 321;
        property->pen = 7;
        property->id_Skill = 5003;
        property->id_Pugong = 3005;
        property->cardName = tavrec::vm::String::New("card_x");
        property->color = 4;
        // The level is not in the prepared attributes themselves but in the hero message they
        // point to, so that object is needed as well.
        auto hero = New<msg::Hero>();
        hero->set_Lv(37);
        property->hero = hero;
        Ref<ZemmoHero> unit = Unit();
        // Set before SetData to show that it leaves these three alone. Whoever fills a hero has to
        // supply them separately.
        unit->ID = 55;
        unit->In_name = tavrec::vm::String::New("kept");
        unit->quality = 3;
        unit->SetData(property);
        EXPECT_EQ(unit->zemmoproperty, c.property);
        EXPECT_EQ(unit->zemmoAt_property, c.attack);
        EXPECT_EQ(unit->life, 1234.0f);
        EXPECT_EQ(unit->attack, 321.0f);
        EXPECT_EQ(unit->pen, 7.0f);
        EXPECT_EQ(unit->ID_skill, 5003u);
        EXPECT_EQ(unit->ID_pugong, 3005u);
        EXPECT_EQ(unit->color, 4u);
        EXPECT_EQ(unit->lv, 37.0f);
        EXPECT_EQ(Text(unit->hero_name.Get()), "card_x");
        EXPECT_EQ(unit->ID, 55);
        EXPECT_EQ(Text(unit->In_name.Get()), "kept");
        EXPECT_EQ(unit->quality, 3u);
    }
    Ref<ZemmoHero> untouched = Unit();
    // Null attributes are accepted and change nothing, so the life is still the default.
    untouched->SetData(Ref<HeroProperty>());
    EXPECT_EQ(untouched->life, 100.0f);
}

TEST_F(BattleUnitTest, ABuffRecordFromItsRow)
{
    auto row = New<ConfigsData::HeroBuff>();
    row->id = 12;
    row->name = tavrec::vm::String::New("burn");
    row->buffeff = tavrec::vm::String::New("fx_burn");
    row->type = 1;
    row->bout = 3;
    row->chufacishu = 2;
    row->gongshi = 4;
    row->lv = 5;
    auto buff = New<ZemmoBuff>(row);
    EXPECT_EQ(buff->id, 12);
    EXPECT_EQ(Text(buff->name.Get()), "burn");
    // The row's effect name goes into two fields of the record, card and buffeff.
    EXPECT_EQ(Text(buff->card.Get()), "fx_burn");
    EXPECT_EQ(Text(buff->buffeff.Get()), "fx_burn");
    EXPECT_EQ(buff->bout, 3);
    EXPECT_EQ(buff->i_chufacishu, 2);
    EXPECT_EQ(buff->gongshi, 4);
    EXPECT_EQ(buff->LV, 5);
    EXPECT_EQ(buff->Bufftype, 1);
    // These values do not come from the row. They start at 0 and are filled in during play, as
    // buffdata is before a buff is handed out.
    EXPECT_EQ(buff->Data + buff->IDN + buff->buffdata, 0);
    EXPECT_EQ(buff->Zemmoupdata.Get(), nullptr);
    // The record keeps the row itself, not a copy, so it can be compared by reference.
    EXPECT_TRUE(ReferenceEquals(buff->buff, row));
    // A null row still gives a usable record, with the type at 0.
    auto empty = New<ZemmoBuff>(Ref<ConfigsData::HeroBuff>());
    EXPECT_EQ(empty->Bufftype, 0);
}

TEST_F(BattleUnitTest, ASkillUseShowsOneHitPerTargetThatHasOne)
{
    // The battle counts the shakes that OnAttack asks for, so it has to be running before the
    // skill is used.
    Ref<ZemmoManager> battle = StartBattle();
    auto use = New<ZemmoAtSkill>();
    EXPECT_EQ(use->open->Count(), 1);
    EXPECT_FLOAT_EQ(use->open->Get(0), 0.6f);
    EXPECT_EQ(use->Sum_Skill, 1);
    EXPECT_EQ(use->N_cuthurts, 1);
    EXPECT_FLOAT_EQ(use->Creat_Efftime, 0.5f);
    use->heroone = Unit();
    use->isshake = 1;
    Ref<ZemmoHero> targets[] = {Unit(), Unit(), Unit(), Unit()};
    // Two hits each for the first two, none for the third, one for a fighter destroyed.
    const int counts[] = {2, 2, 0, 1};
    for (int t = 0; t < 4; ++t)
    {
        auto hits = New<tavrec::vm::corlib::List<Ref<HurtHero>>>();
        for (int h = 0; h < counts[t]; ++h)
        {
            auto hit = New<HurtHero>();
            hit->Hero = targets[t];
            // The damage names its target and its place in the list: 10 and 11 for the first
            // target, 20 and 21 for the second, 40 for the last. A hit shown on the wrong fighter
            // or in the wrong order gives a different number.
            hit->hurt = 10 * (t + 1) + h;
            hits->Add(hit);
        }
        // There is one list per target, and the third target's empty list goes in too, so that an
        // entry with no hits is met in the middle of the walk.
        use->newHurt->Add(hits);
    }
    // Destroyed after its hit was recorded, so the list still refers to a fighter that no longer
    // exists in the engine.
    engine::Object::DestroyImmediate(targets[3]->get_gameObject());
    // The first round shows 10 and 20. The third target has no hit, and the last one cannot show
    // its own but still counts for the shake, which makes three.
    use->OnAttack();
    EXPECT_EQ(targets[0]->shown->Count(), 1);
    EXPECT_EQ(targets[1]->shown->Count(), 1);
    EXPECT_EQ(targets[2]->shown->Count(), 0);
    EXPECT_EQ(Ref<HurtHero>(targets[0]->shown->Get(0))->hurt, 10) << "the oldest first";
    EXPECT_EQ(battle->shakes, 3) << "one shake per target with a strike left, gone or not";
    EXPECT_FLOAT_EQ(battle->shakeStrength, 1.0f);
    // The second round runs without shaking, so the count must stay at 3 even though two more hits
    // are shown.
    use->isshake = 0;
    use->OnAttack();
    EXPECT_EQ(Ref<HurtHero>(targets[1]->shown->Get(1))->hurt, 21);
    // A hit leaves its list when it is shown: the first target had two, and two rounds have used
    // them up.
    EXPECT_EQ(Ref<tavrec::vm::corlib::List<Ref<HurtHero>>>(use->newHurt->Get(0))->Count(), 0);
    EXPECT_EQ(Ref<tavrec::vm::corlib::List<Ref<HurtHero>>>(use->newHurt->Get(3))->Count(), 1) << "a destroyed fighter's hit stays";
    EXPECT_EQ(battle->shakes, 3);
    // A further call on empty lists is harmless and shows nothing more.
    use->OnAttack();
    EXPECT_EQ(targets[0]->shown->Count(), 2);
}

TEST_F(BattleUnitTest, TheEffectIdOfTheCurrentHit)
{
    auto use = New<ZemmoAtSkill>();
    // A value unlike those of the two listed effects, so that the result tells which source it
    // came from.
    use->m_listeffID = 700;
    for (uint32_t id : {801u, 802u})
    {
        auto effect = New<ConfigsData::TxtEff>();
        effect->id = id;
        use->L_skillEFF->Add(effect);
    }
    struct Case
    {
        EFFState state;
        int current;
        uint32_t expected;
    };
    // In the listdata state the skill's own id is used, 700, and the list is ignored. In the
    // herodata state N_Cur is an index into the list: 0 gives 801 and 1 gives 802. An index past
    // the end, 5 of 2, falls back to the first entry.
    for (const Case& c : {Case{EFFState::listdata, 1, 700}, Case{EFFState::herodata, 1, 802}, Case{EFFState::herodata, 0, 801},
                          Case{EFFState::herodata, 5, 801}})
    {
        use->EFF_state = c.state;
        use->N_Cur = c.current;
        use->GetEFF();
        EXPECT_EQ(use->eff_id, c.expected) << int(c.state) << " " << c.current;
    }
}

// Loads two skills and two buffs from text in the table format. Skill 7001 names buffs 11 and 12
// and leaves the third at 0; skill 7002 names buff 11, then 0, then 99, which has no row.
class SkillUseTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // Both tables are static, so they are emptied first and hold only the rows below.
        ConfigsData::cfg_HeroSkill->Clear();
        ConfigsData::cfg_HeroBuff->Clear();
        // Columns as the table lays them: consume_type before consume_num, eff_id after the sounds.
        ConfigsData::ReadConfigText(Managed("HeroSkill"), Managed("7001,Cleave,Hits a row,1,2,2,3,4,5,150,20,3,1,6,7,snd_a,snd_b,900,11,12,0,0.75,1,0\n"
                                                                  "7002,Lost,Names a buff with no row,1,1,2,0,1,0,100,0,1,0,0,0,s,e,0,11,0,99,0.5,0,0\n"));
        // No effect prefabs: headless, a buff with one would load it.
        ConfigsData::ReadConfigText(Managed("HeroBuff"), Managed("11,guard,,1,1,0,1,0,100,0,0,5,2,,0,1,0,0,0,0,3,2\n"
                                                                 "12,haste,,3,1,0,1,0,100,0,0,7,1,,1,2,0,0,0,0,1,1\n"));
    }
};

TEST_F(SkillUseTest, ASkillLoadsFromItsRow)
{
    StartBattle();
    Ref<ZemmoHero> hero = MakeFighter(1, 2);
    auto use = New<ZemmoAtSkill>();
    use->Init(7001, hero);
    ASSERT_NE(use->skill.Get(), nullptr);
    EXPECT_EQ(use->id, 7001u);
    EXPECT_EQ(use->m_ID, 7001);
    EXPECT_EQ(Text(use->name), "Cleave");
    struct Column
    {
        const char* name;
        uint32_t value;
        uint32_t expected;
    };
    // Nearly every number in the row differs from its neighbours, so a column read one place off
    // shows up under its name. The effect id 900 must arrive in both eff_id and m_listeffID.
    for (const Column& c : {Column{"type1", use->type1, 1}, Column{"type2", use->type2, 2}, Column{"target", use->target, 2},
                            Column{"pos", use->pos, 3}, Column{"target_num", use->target_num, 4},
                            Column{"target_term", use->target_term, 5}, Column{"harmratio", use->harmratio, 150},
                            Column{"harm_num", use->harm_num, 20}, Column{"AttackType", use->AttackType, 3},
                            Column{"doublehit", use->doublehit, 1}, Column{"consume_type", use->consume_type, 6},
                            Column{"consume_num", use->consume_num, 7}, Column{"eff_id", use->eff_id, 900},
                            Column{"m_listeffID", use->m_listeffID, 900}, Column{"buff01", use->buff01, 11},
                            Column{"buff02", use->buff02, 12}, Column{"buff03", use->buff03, 0}, Column{"isshake", use->isshake, 1}})
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(Text(use->skill_Sound), "snd_a");
    EXPECT_EQ(Text(use->clip), "snd_a") << "the clip played on reaching the target is the skill's sound";
    EXPECT_EQ(Text(use->skill_end), "snd_b");
    EXPECT_FLOAT_EQ(use->Creat_Efftime, 0.75f);
    EXPECT_TRUE(ReferenceEquals(use->heroone, hero));
    // buff01 and buff02 kept, buff03 0: its row and record null.
    ASSERT_NE(use->zemmobuff01.Get(), nullptr);
    ASSERT_NE(use->zemmobuff02.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff01->id, 11);
    EXPECT_EQ(use->zemmobuff02->id, 12);
    // buff1 is the table row and zemmobuff01 the record made from it. The record points back to
    // that same row, so the two must match by reference.
    EXPECT_TRUE(ReferenceEquals(use->buff1, use->zemmobuff01->buff));
    EXPECT_EQ(use->buff3.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff03.Get(), nullptr);
}

TEST_F(SkillUseTest, AMissingRowStopsTheLoadAndIsLoggedOncePerBattle)
{
    ovrintest::LogCapture log;
    StartBattle();
    Ref<ZemmoHero> hero = MakeFighter(1, 2);
    // Two loads of the same missing id in one battle give a single message.
    for (int twice = 0; twice < 2; ++twice)
    {
        auto use = New<ZemmoAtSkill>();
        use->Init(7999, hero);
        EXPECT_EQ(use->skill.Get(), nullptr) << "no unrelated row in its place";
        EXPECT_EQ(use->name.Get(), nullptr);
        EXPECT_EQ(use->heroone.Get(), nullptr);
        // Still the default of a fresh use. The load stops before it copies anything, so the
        // attacker is not set either.
        EXPECT_FLOAT_EQ(use->Creat_Efftime, 0.5f);
    }
    EXPECT_EQ(log.CountMessagesContaining("cfg_HeroSkill has no row 7999"), 1u);

    // A buff id without a row leaves that pair empty; the others load.
    auto use = New<ZemmoAtSkill>();
    // The second and third buffs both stay empty, for different reasons: id 0 means no buff, while
    // 99 is looked up and not found. Neither stops the skill from loading.
    use->Init(7002, hero);
    ASSERT_NE(use->skill.Get(), nullptr);
    EXPECT_NE(use->zemmobuff01.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff02.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff03.Get(), nullptr);
    EXPECT_EQ(use->buff3.Get(), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("cfg_HeroBuff has no row 99"), 1u);
}

TEST_F(SkillUseTest, TheBuffsOfAUseGoToTheirListedFightersAtTheEnd)
{
    StartBattle();
    Ref<ZemmoHero> attacker = MakeFighter(1, 2);
    Ref<ZemmoHero> first = MakeFighter(2, 1);
    Ref<ZemmoHero> second = MakeFighter(2, 4);
    Ref<ZemmoHero> gone = MakeFighter(2, 7);
    auto use = New<ZemmoAtSkill>();
    use->Init(7001, attacker);
    // Set on the skill's record, not on a fighter, to show that the hand-out carries it over to
    // each live buff.
    use->zemmobuff01->buffdata = 40;
    // The fighter to be destroyed stands between the other two, so a hand-out that stopped at it
    // would leave one of them without the buff.
    use->Buffhurt1->Add(first);
    use->Buffhurt1->Add(gone);
    use->Buffhurt1->Add(second);
    // Buff 2 has a record but nobody listed; buff 3 has a list but no record.
    use->Buffhurt3->Add(first);
    engine::Object::DestroyImmediate(gone->get_gameObject());
    use->OnFreeBuff();

    for (Ref<ZemmoHero> target : {first, second})
    {
        // Exactly one buff each. Buff 12 also has a record, but its list is empty, so it must not
        // appear here.
        ASSERT_EQ(target->c_buffmanager->Carrier->Count(), 1);
        Ref<CBuffBase> live = target->c_buffmanager->Carrier->Get(0);
        // These values come from row 11 by way of the skill's record, except buffdata, which is
        // the 40 set above.
        EXPECT_EQ(live->ID, 11);
        EXPECT_EQ(Text(live->Buff_name), "guard");
        EXPECT_EQ(Text(live->card), "");
        EXPECT_EQ(live->type, 1);
        EXPECT_EQ(live->bout, 2);
        EXPECT_EQ(live->harm_num, 5);
        EXPECT_EQ(live->result, 1);
        EXPECT_EQ(live->i_chufacishu, 3);
        EXPECT_EQ(live->LV, 2);
        EXPECT_EQ(live->buffdata, 40);
        EXPECT_TRUE(ReferenceEquals(live->cbuffmanager, target->c_buffmanager));
    }
    // A shared object would let a change to one fighter's buff show up on the other.
    EXPECT_FALSE(ReferenceEquals(first->c_buffmanager->Carrier->Get(0), second->c_buffmanager->Carrier->Get(0)))
        << "each fighter its own copy";
    // Registered with the attacker as cast by it, the list's last fighter first.
    ASSERT_EQ(attacker->c_buffmanager->Spellcaster->Count(), 2);
    EXPECT_TRUE(ReferenceEquals(attacker->c_buffmanager->Spellcaster->Get(0), second->c_buffmanager->Carrier->Get(0)));
    EXPECT_TRUE(ReferenceEquals(attacker->c_buffmanager->Spellcaster->Get(1), first->c_buffmanager->Carrier->Get(0)));
    // Casting is not carrying: the attacker holds its buffs in Spellcaster and has none on itself.
    EXPECT_EQ(attacker->c_buffmanager->Carrier->Count(), 0);
    // The third list is emptied too, although it had no record to hand out. Left filled, it would
    // carry over into the next hand-out of this use.
    for (auto list : {use->Buffhurt1, use->Buffhurt2, use->Buffhurt3})
        EXPECT_EQ(list->Count(), 0);

    // Nothing listed: nothing handed out again.
    use->OnFreeBuff();
    EXPECT_EQ(attacker->c_buffmanager->Spellcaster->Count(), 2);
}
}
}
