// A skill or normal attack loaded from its row with its buff records, and the buffs of a use handed
// out at the action's end: each listed fighter its own live copy, registered with the attacker.

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <string>

namespace battletest
{
namespace
{
using namespace gamebattle;
using gamedata::ConfigsData;
using tavrec::vm::New;

// Gives null a text of its own, so that a null string can be compared without being converted and
// is not mistaken for an empty one.
std::string SkillUseText(tavrec::vm::StringRef text)
{
    return text.Get() == nullptr ? "null" : tavrec::vm::String::ToUtf8(text);
}

// Runs every test against the same small tables: skills 7001 and 7002, buffs 11 and 12. Any other
// id is a missing row.
class SkillUseTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // The tables are static and outlive a test, so both are emptied before the rows below are
        // read; otherwise a row from elsewhere could answer for an id the tests take as missing.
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
    // One call copies the row's columns, keeps the hero and builds the buff records, so everything
    // checked below comes from it.
    use->Init(7001, hero);
    ASSERT_NE(use->skill.Get(), nullptr);
    EXPECT_EQ(use->id, 7001u);
    EXPECT_EQ(use->m_ID, 7001);
    EXPECT_EQ(SkillUseText(use->name), "Cleave");
    // One entry per numeric column: a mismatch is reported under the column's name and the rest
    // are still compared.
    struct Column
    {
        const char* name;
        uint32_t value;
        uint32_t expected;
    };
    // The expected numbers follow the row for 7001 from left to right. Neighbours such as
    // target_num 4, target_term 5, consume_type 6 and consume_num 7 differ, so a column read one
    // place off shows up.
    for (const Column& c : {Column{"type1", use->type1, 1}, Column{"type2", use->type2, 2}, Column{"target", use->target, 2},
                            Column{"pos", use->pos, 3}, Column{"target_num", use->target_num, 4},
                            Column{"target_term", use->target_term, 5}, Column{"harmratio", use->harmratio, 150},
                            Column{"harm_num", use->harm_num, 20}, Column{"AttackType", use->AttackType, 3},
                            Column{"doublehit", use->doublehit, 1}, Column{"consume_type", use->consume_type, 6},
                            Column{"consume_num", use->consume_num, 7}, Column{"eff_id", use->eff_id, 900},
                            Column{"m_listeffID", use->m_listeffID, 900}, Column{"buff01", use->buff01, 11},
                            Column{"buff02", use->buff02, 12}, Column{"buff03", use->buff03, 0}, Column{"isshake", use->isshake, 1}})
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(SkillUseText(use->skill_Sound), "snd_a");
    EXPECT_EQ(SkillUseText(use->clip), "snd_a") << "the clip played on reaching the target is the skill's sound";
    EXPECT_EQ(SkillUseText(use->skill_end), "snd_b");
    EXPECT_FLOAT_EQ(use->Creat_Efftime, 0.75f);
    EXPECT_TRUE(ReferenceEquals(use->heroone, hero));
    // buff01 and buff02 kept, buff03 0: its row and record null.
    ASSERT_NE(use->zemmobuff01.Get(), nullptr);
    ASSERT_NE(use->zemmobuff02.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff01->id, 11);
    EXPECT_EQ(use->zemmobuff02->id, 12);
    // The use holds both the row (buff1) and the record built on it (zemmobuff01); the record must
    // point to that very row, not to a copy.
    EXPECT_TRUE(ReferenceEquals(use->buff1, use->zemmobuff01->buff));
    EXPECT_EQ(use->buff3.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff03.Get(), nullptr);
}

TEST_F(SkillUseTest, AMissingRowStopsTheLoadAndIsLoggedOncePerBattle)
{
    // Captures from before the battle starts, so the count further down covers the whole battle.
    ovrintest::LogCapture log;
    StartBattle();
    Ref<ZemmoHero> hero = MakeFighter(1, 2);
    // Each round makes a new use, so the single message cannot come from something the use itself
    // remembers.
    for (int twice = 0; twice < 2; ++twice)
    {
        auto use = New<ZemmoAtSkill>();
        use->Init(7999, hero);
        EXPECT_EQ(use->skill.Get(), nullptr) << "no unrelated row in its place";
        EXPECT_EQ(use->name.Get(), nullptr);
        // Null although a hero was passed in: without a row the load stops before it keeps the
        // hero.
        EXPECT_EQ(use->heroone.Get(), nullptr);
        // With no row to read, the time is 0.5; a loaded 7001 would have 0.75.
        EXPECT_FLOAT_EQ(use->Creat_Efftime, 0.5f);
    }
    EXPECT_EQ(log.CountMessagesContaining("cfg_HeroSkill has no row 7999"), 1u);

    // A buff id without a row leaves that pair empty; the others load.
    auto use = New<ZemmoAtSkill>();
    // The row names buffs 11, 0 and 99: the first has a row, the second means none, and the third
    // is looked up and missing.
    use->Init(7002, hero);
    ASSERT_NE(use->skill.Get(), nullptr);
    EXPECT_NE(use->zemmobuff01.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff02.Get(), nullptr);
    EXPECT_EQ(use->zemmobuff03.Get(), nullptr);
    EXPECT_EQ(use->buff3.Get(), nullptr);
    // The missing buff is reported under its own table and id, apart from the skill message
    // counted above.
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
    // Set on the record after loading, as no column supplies this 40. Finding it on the live buffs
    // shows that they are copied from the record, not built afresh from the row.
    use->zemmobuff01->buffdata = 40;
    // The fighter to be destroyed sits in the middle, so the walk has to pass over it and still
    // reach those on both sides.
    use->Buffhurt1->Add(first);
    use->Buffhurt1->Add(gone);
    use->Buffhurt1->Add(second);
    // Buff 2 has a record but nobody listed; buff 3 has a list but no record.
    use->Buffhurt3->Add(first);
    // Destroyed only after being listed, so the list still refers to it when the buffs are handed
    // out.
    engine::Object::DestroyImmediate(gone->get_gameObject());
    use->OnFreeBuff();

    for (Ref<ZemmoHero> target : {first, second})
    {
        // first is listed for buff 1 and for buff 3, so a count of one also shows that the list
        // without a record gave it nothing.
        ASSERT_EQ(target->c_buffmanager->Carrier->Count(), 1);
        Ref<CBuffBase> live = target->c_buffmanager->Carrier->Get(0);
        EXPECT_EQ(live->ID, 11);
        EXPECT_EQ(SkillUseText(live->Buff_name), "guard");
        // An empty text, not a null one, which would read "null" here.
        EXPECT_EQ(SkillUseText(live->card), "");
        EXPECT_EQ(live->type, 1);
        EXPECT_EQ(live->bout, 2);
        EXPECT_EQ(live->harm_num, 5);
        EXPECT_EQ(live->result, 1);
        EXPECT_EQ(live->i_chufacishu, 3);
        EXPECT_EQ(live->LV, 2);
        EXPECT_EQ(live->buffdata, 40);
        // The live buff belongs to the manager of the fighter carrying it, not to that of the
        // attacker who cast it.
        EXPECT_TRUE(ReferenceEquals(live->cbuffmanager, target->c_buffmanager));
    }
    // The two buffs have equal values throughout, so only their references can tell a copy from a
    // shared object.
    EXPECT_FALSE(ReferenceEquals(first->c_buffmanager->Carrier->Get(0), second->c_buffmanager->Carrier->Get(0)))
        << "each fighter its own copy";
    // Registered with the attacker as cast by it, the list's last fighter first.
    ASSERT_EQ(attacker->c_buffmanager->Spellcaster->Count(), 2);
    // The list is first, gone, second. Walked from its end, index 2 registers second's buff, index
    // 1 is skipped and index 0 registers first's. The attacker's list refers to the same objects
    // the targets carry.
    EXPECT_TRUE(ReferenceEquals(attacker->c_buffmanager->Spellcaster->Get(0), second->c_buffmanager->Carrier->Get(0)));
    EXPECT_TRUE(ReferenceEquals(attacker->c_buffmanager->Spellcaster->Get(1), first->c_buffmanager->Carrier->Get(0)));
    EXPECT_EQ(attacker->c_buffmanager->Carrier->Count(), 0);
    // All three lists are emptied, including Buffhurt3, whose entry had no record to hand out.
    for (auto list : {use->Buffhurt1, use->Buffhurt2, use->Buffhurt3})
        EXPECT_EQ(list->Count(), 0);

    // Nothing listed: nothing handed out again.
    use->OnFreeBuff();
    // Still the two from the first call; had the lists kept their fighters, the second call would
    // have added two more.
    EXPECT_EQ(attacker->c_buffmanager->Spellcaster->Count(), 2);
}
}
}
