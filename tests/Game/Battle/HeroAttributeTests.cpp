// The heroes' attribute records over the fixture tables: the level formulas and talents, the team
// slot bonuses and slot talents, the combined records and the formation's lists, missing rows that
// leave the previous records whole, and the whole table printed by GameBattleTool against
// hero_attributes.py's independent computation.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Game/Battle/Tool/PlayerJson.h"
#include "tests/Game/Battle/Tool/ToolText.h"
#include "tests/Support/LogCapture.h"

#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamebattle::SlotProperty;
using gamedata::ConfigsData;
using tavrec::vm::ListOf;
using tavrec::vm::New;
using HeroCache = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;
using SlotCache = tavrec::vm::corlib::Dictionary<uint32_t, Ref<SlotProperty>>;

// Each name serves twice, as the table name passed to ReadConfigText and as the stem of its CSV
// file. The six names stand against the six tables that SetUp clears.
constexpr const char* kTables[] = {"Hero", "HeroPto", "HeroSkill", "Gift", "Giftlist", "Equipt"};

std::string FileText(const std::string& path)
{
    // Binary mode keeps line endings as they are in the file. A file that cannot be opened gives
    // an empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Text(tavrec::vm::StringRef text)
{
    return text.Get() == nullptr ? "null" : tavrec::vm::String::ToUtf8(text);
}

// The tables, the three record caches and the player's team are static, so they outlive a test.
// This fixture resets them around each test, and its helpers build records through the same calls
// that the tests examine.
class HeroAttributeTest : public BattleTest
{
protected:
    // Also called by hand from the missing row test, once per case, so it must be able to run
    // again on a fixture that is already set up.
    void SetUp() override
    {
        BattleTest::SetUp();
        // The fixture tables afresh: a test may have dropped a row.
        ConfigsData::cfg_hero->Clear();
        ConfigsData::cfg_properties->Clear();
        ConfigsData::cfg_HeroSkill->Clear();
        ConfigsData::cfg_Gift->Clear();
        ConfigsData::cfg_Giftlist->Clear();
        ConfigsData::cfg_ItemData->Clear();
        // Reading after the clear brings back rows that a test removed and leaves no stale ones
        // behind.
        for (const char* table : kTables)
            ConfigsData::ReadConfigText(tavrec::vm::String::New(table),
                                        tavrec::vm::String::New(FileText(std::string(OVRIN_BATTLE_TABLES) + "/" + table + ".csv").c_str()));
        // Empty caches make sure that a record found later was built by the test that looks for
        // it.
        CHeroData::heros->Clear();
        CHeroData::slotProperty->Clear();
        CHeroData::slotGiftProperty->Clear();
        gameui::UIGlobal::heroTeam = nullptr;
    }

    void TearDown() override
    {
        // The static reference is dropped before the base fixture tears down, so the team message
        // is not kept reachable through it.
        gameui::UIGlobal::heroTeam = nullptr;
        BattleTest::TearDown();
    }

    // Sets the three fields that the tests here vary: the player's own id for the hero, its table
    // row and its level.
    static Ref<msg::Hero> Hero(uint32_t cid, uint32_t actor, uint32_t level)
    {
        auto hero = New<msg::Hero>();
        hero->set_Cid(cid);
        hero->set_ActorId(actor);
        hero->set_Lv(level);
        return hero;
    }

    static Ref<msg::HeroTeam> Read(const std::string& json, ListOf<msg::Hero>& heroes)
    {
        // A failed parse is reported with the reader's error text but does not end the test, since
        // a function that returns a value cannot use ASSERT. The hero list comes back through the
        // reference parameter.
        std::string error;
        Ref<msg::HeroTeam> team = battletool::ReadPlayer(json, heroes, error);
        EXPECT_NE(team.Get(), nullptr) << error;
        return team;
    }

    // The player's records as the answers build them.
    static void Load(ListOf<msg::Hero> heroes, Ref<msg::HeroTeam> team)
    {
        // The heroes come first because InitSlotGift is given the hero cache and depends on what
        // it holds. The team is also stored globally, where the GetFormatHeros call without
        // arguments depends on it.
        CHeroData::InitHeroProperty(heroes, CHeroData::heros.Get());
        gameui::UIGlobal::heroTeam = team;
        CHeroData::InitSlotProperty(team, CHeroData::slotProperty.Get());
        CHeroData::InitSlotGift(team, CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
    }

    static void Load(const char* json)
    {
        ListOf<msg::Hero> heroes;
        Ref<msg::HeroTeam> team = Read(json, heroes);
        Load(heroes, team);
    }

    static Ref<HeroProperty> Cached(uint32_t cid)
    {
        // Returns the cached object itself, or null for an unknown id. GetHeroPro differs: it
        // gives a fresh record with the slot bonuses added.
        Ref<HeroProperty> record;
        CHeroData::heros->TryGetValue(cid, &record);
        return record;
    }
};

// Each case names one field of one hero at one level through a member pointer, so formulas, growth
// and talents are tested by a single loop.
TEST_F(HeroAttributeTest, BaseRecordsByLevelRowAndTalents)
{
    struct Case
    {
        const char* what;
        uint32_t actor;
        uint32_t level;
        float HeroProperty::*field;
        float expected;
    };
    // Growth takes level minus 1 steps: 20 becomes 22.5 at level 2, and 30 becomes 30 + 59 * 3.1 =
    // 212.9 at level 60. Talents apply in list order, which matters when flat and percent mix:
    // (1000 + 50) * 1.1 = 1155, but 1000 * 1.1 + 50 = 1150.
    const Case cases[] = {
        {"level 1: the row's strength", 100101, 1, &HeroProperty::str, 20.0f},
        {"level 1: the row's agility", 100101, 1, &HeroProperty::dex, 10.0f},
        {"level 1: life is the row's plus the coefficient terms", 100101, 1, &HeroProperty::con, 382.5f},
        {"level 1: physical defence likewise", 100101, 1, &HeroProperty::phydef, 39.5f},
        {"level 1: magic defence likewise", 100101, 1, &HeroProperty::magdef, 28.0f},
        {"level 2: one growth step of strength", 100101, 2, &HeroProperty::str, 22.5f},
        {"level 60: 59 growth steps of intelligence", 100303, 60, &HeroProperty::inte, 30.0f + 59 * 3.1f},
        {"stype 0: no primary term in attack", 100404, 1, &HeroProperty::attack, 48.0f},
        {"stype 4: no primary term; a flat talent of colour 4", 100505, 1, &HeroProperty::attack, 102.0f},
        {"colour 0: no talent though its list unlocks at 0", 100404, 60, &HeroProperty::attack, 48.0f + 59 * 5.0f},
        {"an unlock level equal to the colour counts", 100303, 1, &HeroProperty::con, 240.0f + 9 * 2.5f + 11 * 1.75f + 30 * 3.0f + 100},
        {"one level above the colour does not", 100303, 1, &HeroProperty::hit, 78.0f},
        {"flat 50 then 10 percent turn 1000 into 1155", 100909, 1, &HeroProperty::attack, 1155.0f},
        {"10 percent then flat 50 give 1150", 101010, 1, &HeroProperty::attack, 1150.0f},
        {"a critical damage talent leaves criadd", 100202, 1, &HeroProperty::criadd, 150.0f},
        {"a battle talent is skipped here; a percent block talent counts", 100505, 1, &HeroProperty::blo, 6.25f},
        {"a talent of code 12 changes nothing", 100303, 1, &HeroProperty::res, 5.0f},
        {"hit, dodge and the others do not grow with level", 100606, 60, &HeroProperty::rat, 8.0f},
    };
    for (const Case& c : cases)
    {
        // The id is 7 in all cases, so each AddHero has to replace the record of the case before
        // it.
        CHeroData::AddHero(Hero(7, c.actor, c.level));
        Ref<HeroProperty> record = Cached(7);
        // Ends the test on a missing record, which the next line would otherwise dereference.
        ASSERT_NE(record.Get(), nullptr) << c.what;
        EXPECT_FLOAT_EQ(record.Get()->*c.field, c.expected) << c.what;
    }
}

TEST_F(HeroAttributeTest, SkillTextAndCopiedColumns)
{
    struct Case
    {
        const char* what;
        uint32_t actor;
        bool list; // built from a hero list (a line feed after the name) or one gained hero
        const char* expected;
    };
    // Two things vary: the colour code in front and the line feed after the name. The closing
    // "[-]" is present even for colours 0 and 6, where no code opens.
    const Case cases[] = {
        {"white, from the list", 100101, true, "[FFFFFF]Skill1：[-]\nDeals blow 1"},
        {"orange, one gained hero", 100606, false, "[ff9000]Skill6：[-]Deals blow 6"},
        {"colour 6: no colour code", 100707, true, "Skill7：[-]\nDeals blow 7"},
        {"colour 0: no colour code", 100404, false, "Skill4：[-]Deals blow 4"},
    };
    for (const Case& c : cases)
    {
        // The two ways into the cache, a whole list and a single gained hero, produce the
        // different line breaks that the cases expect.
        if (c.list)
        {
            auto list = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
            list->Add(Hero(3, c.actor, 1));
            CHeroData::InitHeroProperty(list, CHeroData::heros.Get());
        }
        else
            CHeroData::AddHero(Hero(3, c.actor, 1));
        EXPECT_EQ(Text(Cached(3)->skillDesc.Get()), c.expected) << c.what;
    }
    // Hero 3 is still the one from the last case, row 100404, so the copied columns below are that
    // row's.
    Ref<HeroProperty> record = Cached(3);
    EXPECT_EQ(Text(record->name.Get()), "Dorn");
    EXPECT_EQ(Text(record->cardName.Get()), "card_Dorn");
    EXPECT_EQ(Text(record->sound_Dead.Get()), "dead_Dorn");
    EXPECT_EQ(record->needLeader, 10u);
    EXPECT_EQ(record->GiftID, 304u);
    EXPECT_EQ(record->id_Skill, 5004u);
    // A record that was just built has no place yet. Leader, slot and cell are filled in by the
    // combined and formation calls.
    EXPECT_EQ(record->leader + record->slot + record->formatSlot, 0u);
}

TEST_F(HeroAttributeTest, AHeroListedTwiceKeepsTheLaterAndTheListReplacesTheCache)
{
    // Hero 40 is there to be lost: InitHeroProperty replaces the content of the cache and does not
    // merge the list into it.
    CHeroData::AddHero(Hero(40, 100101, 1));
    auto list = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
    list->Add(Hero(5, 100101, 1));
    // Same id as the line before but another row and level, so the surviving row id shows which
    // entry won.
    list->Add(Hero(5, 100202, 60));
    CHeroData::InitHeroProperty(list, CHeroData::heros.Get());
    EXPECT_EQ(CHeroData::heros->Count(), 1);
    EXPECT_EQ(Ref<msg::Hero>(Cached(5)->hero.Get())->get_ActorId(), 100202u);
    EXPECT_EQ(Cached(40).Get(), nullptr);
}

// Built to hold the edge cases together: hero 4 stands in no slot, slot 3 has equipment but no
// hero, slot 2 wears the same item twice, and cell 1 of the formation is empty. The formation's
// order differs from both cell order and hero order, so a sorted result would be noticed.
const char* const kTeam = R"({
  "heroes": [{"Cid": 1, "ActorId": 100101, "Lv": 4}, {"Cid": 2, "ActorId": 100202, "Lv": 1},
             {"Cid": 3, "ActorId": 100303, "Lv": 1}, {"Cid": 4, "ActorId": 100404, "Lv": 1}],
  "team": [
    {"Slot": 1, "HeroId": 1, "Leader": 1, "Lock": 2, "FightCapability": 4321,
     "Eq": [{"Slot": 1, "Id": 8001, "Lv": 4, "Refine1": [{"Type": 2, "Value": 30}]},
            {"Slot": 2, "Id": 8003, "Lv": 9},
            {"Slot": 3, "Id": 8002, "Lv": 0, "Refine2": [{"Type": 1, "Value": 50}], "Refine3": [{"Type": 1, "Value": 25}, {"Type": 13, "Value": 7}]}],
     "Jewel": {"Con": 7, "Pen": 2}},
    {"Slot": 2, "HeroId": 2, "Eq": [{"Slot": 1, "Id": 8001, "Lv": 2}, {"Slot": 2, "Id": 8001, "Lv": 2}]},
    {"Slot": 3, "HeroId": 0, "Lock": 1, "Eq": [{"Slot": 1, "Id": 8004, "Lv": 1}]}
  ],
  "formation": [{"Slot": 7, "Id": 2}, {"Slot": 1, "Id": 0}, {"Slot": 2, "Id": 1}, {"Slot": 5, "Id": 4}]
})";

// Follows a bonus through its three stages: the slot's equipment, refines and jewel, then the slot
// talent, then the sum on top of the hero's base record.
TEST_F(HeroAttributeTest, SlotBonusesAndCombinedRecords)
{
    Load(kTeam);
    Ref<SlotProperty> first;
    ASSERT_TRUE(CHeroData::slotProperty->TryGetValue(1, &first));
    struct Case
    {
        const char* what;
        float value;
        float expected;
    };
    Ref<SlotProperty> empty;
    ASSERT_TRUE(CHeroData::slotProperty->TryGetValue(3, &empty)) << "an empty slot has its record";
    // Slots 1 and 2 both get a talent record. Hero 1's is present but all zero in the fields read
    // below, so a colour without a slot talent still has an entry.
    Ref<SlotProperty> whiteGift, greenGift;
    EXPECT_TRUE(CHeroData::slotGiftProperty->TryGetValue(1, &whiteGift));
    EXPECT_TRUE(CHeroData::slotGiftProperty->TryGetValue(2, &greenGift));
    Ref<HeroProperty> green = CHeroData::GetHeroPro(2);
    // Slot 1's attack is 100 + 2.5 * 4 + 30 = 140 and its life is 50 + 25 + 200 + 7 = 282. Slot 2
    // wears two items of 105, together 210, but its talent takes 20 percent of the first position
    // alone, 21 and not 42. Hero 2's combined attack is therefore 131.4 + 210 + 21 = 362.4.
    const Case cases[] = {
        {"refine 30 plus attack 100 grown 2.5 over 4 levels", first->attack, 140.0f},
        {"an item without attack adds none whatever its level; its hit grows", first->hit, 3.0f + 5 * 9},
        {"two refine lines of one type add, with the base life", first->con, 50.0f + 25 + 200 + 7},
        {"a jewel's totals", first->pen, 2.0f},
        {"the server's fight capability", first->fightCapability, 4321.0f},
        {"an empty slot's equipment", empty->res, 3.0f + 0.5f},
        {"colour 1: an empty slot talent", whiteGift->attack + whiteGift->con + whiteGift->hit, 0.0f},
        {"colour 2: 20 percent of position 1's equipment only", greenGift->attack, 0.2f * (100 + 2.5f * 2)},
        {"the combined attack: base, slot and slot talent", green->attack, 131.4f + 2 * 105.0f + 21.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.value, c.expected) << c.what;
    EXPECT_EQ(first->heroCid, 1u);
    EXPECT_EQ(first->leader, 1u);
    EXPECT_EQ(first->Lock, 2u);
    // Slot 3 is found by its slot number with hero id 0, so its lock and equipment are kept
    // although nobody stands in it.
    EXPECT_EQ(empty->heroCid, 0u);
    EXPECT_EQ(empty->Lock, 1u);

    // Combined: the slot's place and bonuses on a fresh record, the cached one untouched.
    Ref<HeroProperty> one = CHeroData::GetHeroPro(1);
    Ref<HeroProperty> again = CHeroData::GetHeroPro(1);
    // Two calls give two objects with equal attack. If the bonus were added to the cached record,
    // the second call would come out higher by another 140.
    EXPECT_NE(one.Get(), again.Get());
    EXPECT_EQ(one->attack, again->attack);
    EXPECT_EQ(one->leader, 1u);
    EXPECT_EQ(one->slot, 1u);
    // Exactly the slot's 140 is added, because hero 1's slot talent contributes nothing.
    EXPECT_FLOAT_EQ(one->attack, Cached(1)->attack + 140.0f);
    EXPECT_FLOAT_EQ(one->str, Cached(1)->str) << "strength takes no bonus";
    // A hero outside every slot: its base record, no place.
    Ref<HeroProperty> outside = CHeroData::GetHeroPro(4);
    // Hero 4 has a cached record but no slot, so the combined record equals the base. An id
    // missing from the cache gives null instead.
    EXPECT_EQ(outside->attack, Cached(4)->attack);
    EXPECT_EQ(outside->leader + outside->slot + outside->formatSlot, 0u);
    EXPECT_EQ(CHeroData::GetHeroPro(99).Get(), nullptr);
}

TEST_F(HeroAttributeTest, FormationListsInItsOrderLeavingEmptyCellsOut)
{
    ListOf<msg::Hero> heroes;
    Ref<msg::HeroTeam> team = Read(kTeam, heroes);
    Load(heroes, team);
    struct Expected
    {
        uint32_t cid;
        uint32_t cell;
        uint32_t slot;
    };
    // Follows the formation in kTeam: cell 7 holds hero 2, cell 1 is empty and dropped, cell 2
    // holds hero 1, and cell 5 holds hero 4, whose slot stays 0 because no slot has him.
    const Expected expected[] = {{2, 7, 2}, {1, 2, 1}, {4, 5, 0}};
    // Shared by both overloads, which must agree. A wrong count leaves this lambda before the
    // indexed reads, though the test itself goes on.
    auto check = [&](ListOf<HeroProperty> list, const char* which) {
        ASSERT_EQ(list->Count(), 3) << which;
        for (int i = 0; i < 3; ++i)
        {
            Ref<HeroProperty> r = list->Get(i);
            EXPECT_EQ(Ref<msg::Hero>(r->hero.Get())->get_Cid(), expected[i].cid) << which;
            EXPECT_EQ(r->formatSlot, expected[i].cell) << which;
            EXPECT_EQ(r->slot, expected[i].slot) << which;
        }
    };
    check(CHeroData::GetFormatHeros(), "the player's");
    EXPECT_EQ(Cached(2)->formatSlot, 7u) << "the base record learns its cell";
    // Another player's team from its own messages leaves the player's caches as they are.
    CHeroData::heros->Clear();
    // The cache is empty at this point, so these records can come only from the messages passed
    // in. The count after it shows that they were not stored either.
    check(CHeroData::GetFormatHeros(heroes, team), "another player's");
    EXPECT_EQ(CHeroData::heros->Count(), 0);
    gameui::UIGlobal::heroTeam = nullptr;
    // Without a team the result is an empty list, not null.
    EXPECT_EQ(CHeroData::GetFormatHeros()->Count(), 0);
}

// A rebuild has to succeed as a whole or leave the cache alone. Each case removes one row,
// rebuilds, and compares with what was there before.
TEST_F(HeroAttributeTest, AMissingRowKeepsThePreviousRecordsWholeAndIsLoggedOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> drop;
        const char* logged;
        bool heroes;    // the hero rebuild fails, else the slots'
        uint32_t actor; // a hero whose record needs the row
    };
    // Each removed row is needed by kTeam: 100202 is hero 2's own row, 5003 and 303 belong to hero
    // 3, and 8003 is worn in slot 1. The item case has no hero to try at the end, hence actor 0.
    const Case cases[] = {
        {"a hero row", [] { ConfigsData::cfg_hero->Remove(100202); }, "cfg_hero has no row 100202", true, 100202},
        {"a skill row", [] { ConfigsData::cfg_HeroSkill->Remove(5003); }, "cfg_HeroSkill has no row 5003", true, 100303},
        {"a coefficient row", [] { ConfigsData::cfg_properties->Remove(2); }, "cfg_properties has no row 2", true, 100101},
        {"a talent row", [] { ConfigsData::cfg_Gift->Remove(402); }, "cfg_Gift has no row 402", true, 100202},
        {"a talent list row", [] { ConfigsData::cfg_Giftlist->Remove(303); }, "cfg_Giftlist has no row 303", true, 100303},
        {"an item row", [] { ConfigsData::cfg_ItemData->Remove(8003); }, "cfg_ItemData has no row 8003", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Restores the row that the previous case removed. The framework has already called SetUp
        // once before the body and calls TearDown once more after it, so both run again on top of
        // that.
        SetUp();
        ListOf<msg::Hero> heroes;
        Ref<msg::HeroTeam> team = Read(kTeam, heroes);
        Load(heroes, team);
        // Hero 3 is watched even where another hero's row is gone. His record staying the same
        // object shows that one failing hero stops the whole rebuild.
        Ref<HeroProperty> before = Cached(3);
        const float attack = before->attack;
        Ref<SlotProperty> slot;
        CHeroData::slotProperty->TryGetValue(1, &slot);
        const float slotHit = slot->hit;
        c.drop();
        // Starts after the good load, so the count covers just the rebuilds with the row missing.
        ovrintest::LogCapture log;
        // The second round meets the same gap again and must add no message.
        for (int twice = 0; twice < 2; ++twice)
        {
            CHeroData::InitHeroProperty(heroes, CHeroData::heros.Get());
            CHeroData::InitSlotProperty(team, CHeroData::slotProperty.Get());
            CHeroData::InitSlotGift(team, CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
        }
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u) << "logged once, naming the table and the id";
        EXPECT_EQ(CHeroData::heros->Count(), 4);
        // With an item row missing the hero rebuild is not the one that fails, so the identity of
        // the hero record is not checked and its attack alone is compared.
        if (c.heroes)
        {
            EXPECT_EQ(Cached(3).Get(), before.Get()) << "the old record stays in place";
        }
        EXPECT_EQ(Cached(3)->attack, attack);
        Ref<SlotProperty> kept;
        ASSERT_TRUE(CHeroData::slotProperty->TryGetValue(1, &kept));
        // The hit of 48 comes from item 8003, 3 + 5 * 9. Had the slot been rebuilt without the
        // missing item, this bonus would be gone.
        EXPECT_EQ(kept->hit, slotHit);
        if (c.heroes)
        {
            // A hero gained now is refused too, without a partly built record.
            CHeroData::AddHero(Hero(9, c.actor, 1));
            // Id 9 was never cached, so a refused hero must leave no entry at all.
            EXPECT_EQ(Cached(9).Get(), nullptr);
        }
        TearDown();
    }
}

TEST_F(HeroAttributeTest, ALevelOrTableIdChangeRecomputesTheCachedRecordInPlace)
{
    Load(kTeam);
    Ref<HeroProperty> record = Cached(1);
    // The record holds the hero message, so changing the message alone alters no statistics until
    // an update call recomputes them.
    Ref<msg::Hero>(record->hero.Get())->set_Lv(2);
    CHeroData::UpdateLevelStats(record);
    // The update writes into the same object, so references to the record taken earlier see the
    // new values.
    EXPECT_EQ(Cached(1).Get(), record.Get());
    EXPECT_FLOAT_EQ(record->str, 22.5f);
    Ref<msg::Hero>(record->hero.Get())->set_ActorId(100606);
    CHeroData::UpdateActorStats(record);
    EXPECT_EQ(Text(record->name.Get()), "Maru");
    // The new row's strength is taken at the level set before: 26 plus one step of 3.3 gives 29.3
    // at level 2.
    EXPECT_FLOAT_EQ(record->str, 26.0f + 3.3f);
    // A colour 5 hero whose list's slot entry is empty: no slot talent bonus.
    Ref<SlotProperty> gift;
    ASSERT_TRUE(CHeroData::slotGiftProperty->TryGetValue(1, &gift));
    EXPECT_EQ(gift->attack, 0.0f);
}

TEST_F(HeroAttributeTest, OddTeamMessagesGiveSoundRecords)
{
    ListOf<msg::Hero> heroes;
    // One message with several oddities: level 0, refine types 0, 12 and 4294967295, slot 2 sent
    // twice, and a formation entry for hero 77, who is not in the list.
    Ref<msg::HeroTeam> team = Read(R"({
      "heroes": [{"Cid": 1, "ActorId": 100101, "Lv": 0}, {"Cid": 2, "ActorId": 100202, "Lv": 1}],
      "team": [
        {"Slot": 1, "HeroId": 1, "Eq": [{"Slot": 1, "Id": 8001, "Lv": 1,
                                        "Refine1": [{"Type": 0, "Value": 5}, {"Type": 12, "Value": 5}, {"Type": 4294967295, "Value": 5}]}]},
        {"Slot": 2, "HeroId": 2},
        {"Slot": 2, "HeroId": 2, "Eq": [{"Slot": 1, "Id": 8001, "Lv": 2}]}
      ],
      "formation": [{"Slot": 1, "Id": 77}, {"Slot": 2, "Id": 2}]
    })", heroes);
    // A slot without an equipment list, and a position without an item.
    Ref<msg::TeamData>(team->get_Team()->Get(1))->set_Eq(ListOf<msg::EqSlot>());
    // This position has a number but no item id, so it must add nothing and must not look up a row
    // that fails the whole slot rebuild.
    Ref<msg::EqSlot> empty = New<msg::EqSlot>();
    empty->set_Slot(2);
    Ref<msg::TeamData>(team->get_Team()->Get(0))->get_Eq()->Add(empty);
    ovrintest::LogCapture log;
    Load(heroes, team);
    Ref<SlotProperty> first, second;
    ASSERT_TRUE(CHeroData::slotProperty->TryGetValue(1, &first));
    ASSERT_TRUE(CHeroData::slotProperty->TryGetValue(2, &second));
    // 100 + 2.5 * 1 = 102.5. Any of the three refine values of 5 counted as attack would show
    // here.
    EXPECT_FLOAT_EQ(first->attack, 102.5f) << "refine lines of no attribute count nowhere";
    EXPECT_EQ(first->con + first->hit + first->pen, 0.0f);
    // The second message for slot 2 brings the item, 100 + 2.5 * 2 = 105, while the first one lost
    // its equipment list above. Keeping the first would give 0.
    EXPECT_FLOAT_EQ(second->attack, 105.0f) << "the later record of a slot replaces the earlier";
    // Level 0 takes 2^32 - 1 growth steps, as the level's unsigned difference gives them.
    EXPECT_FLOAT_EQ(Cached(1)->str, 20.0f + 2.5f * 4294967295.0f);
    // The formation's unknown hero is left out, and said.
    ListOf<HeroProperty> placed = CHeroData::GetFormatHeros();
    // Hero 77 drops out without taking hero 2 along, unlike a missing table row, which stops the
    // whole rebuild.
    ASSERT_EQ(placed->Count(), 1);
    EXPECT_EQ(Ref<HeroProperty>(placed->Get(0))->formatSlot, 2u);
    EXPECT_TRUE(log.HasMessageContaining("the hero cache has no row 77"));
    // No team at all: no slot records, no placed heroes.
    CHeroData::InitSlotProperty(Ref<msg::HeroTeam>(), CHeroData::slotProperty.Get());
    // A null team empties the slot cache. It is a valid answer of no slots, not a failure that
    // keeps the old records.
    EXPECT_EQ(CHeroData::slotProperty->Count(), 0);
    gameui::UIGlobal::heroTeam = nullptr;
    EXPECT_EQ(CHeroData::GetFormatHeros()->Count(), 0);
}

// The lines of the command's output that begin with a digit (the tool's records).
std::vector<std::string> RecordLines(const std::string& command)
{
    // The digit test drops other output, such as log lines, before the comparison. The empty check
    // comes first so that a blank line is refused without looking at its first character.
    return battletool::CommandLines(command, [](const std::string& line) { return !line.empty() && line[0] >= '0' && line[0] <= '9'; });
}

// Uses no fixture because both computations run as commands of their own, each reading the tables
// from disk.
TEST(HeroAttributeTable, TheToolMatchesTheIndependentComputationLineByLine)
{
    const std::string tables = std::string(OVRIN_BATTLE_TABLES);
    const std::string player = tables + "/player.json";
    // The player's file named as the tables' folder holds it.
    const std::vector<std::string> ours = RecordLines(std::string(OVRIN_BATTLE_TOOL) + " attributes " + tables + " player.json");
    // The script gets the full path of the player's file, where the tool gets the bare name and
    // finds it in the tables' folder.
    const std::vector<std::string> theirs =
        RecordLines("python3 " + std::string(OVRIN_BATTLE_FOLDER) + "/hero_attributes.py " + tables + " " + player);
    // Two commands that both failed would give two empty lists, which compare as equal. This stops
    // the test before that can pass.
    ASSERT_FALSE(theirs.empty());
    // Ten heroes (one listed twice), 34 values each.
    EXPECT_EQ(theirs.size(), 10u * 34);
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << "line " << i + 1;
}
}
}
