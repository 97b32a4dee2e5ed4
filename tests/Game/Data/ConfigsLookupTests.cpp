// The lookups by id: what each member gives for a missing id, and what it logs.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/String.h"

#include "tests/Game/Data/TableTestSupport.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tavrec::vm;
using gamedata::ConfigsData;
using namespace tabletest;

namespace
{
const std::string kNull = "<null>";

// Two rows of each looked-up table, ids 10 and 20 (10 first), and every dictionary read here
// emptied before.
void LoadTwoRowsEach()
{
    // The monster table's summary goes to the debug hook, whose component needs a scene.
    gamedata::SetDebugObserver([](TavrecString*) {});
    ClearTables();
    std::string hero;
    for (int k = 1; k < 49; ++k)
        hero += "," + std::string(k == 1 ? "NAME" : k == 48 ? "0" : "1");
    std::string monster = ",NAME" + std::string(44, ',');
    for (const char* id : {"10", "20"})
    {
        std::string name = std::string("n") + id;
        auto named = [&](std::string row) { return id + row.replace(row.find("NAME"), 4, name); };
        Read("Hero", named(hero).c_str());
        Read("Monster", named(monster).c_str());
        Read("MonsterTeam", named(",NAME,,,,,,,0,0").c_str());
        Read("Consume", named(",NAME,i,1,2,3,4,5,6,7,8,9,d,f").c_str());
        Read("HeroSkill", named(",NAME" + std::string(22, ',')).c_str());
        Read("HeroBuff", named(",NAME" + std::string(20, ',')).c_str());
        Read("TxtEff", named(",NAME" + std::string(10, ',')).c_str());
        Read("RuneSkill", named(",NAME" + std::string(20, ',')).c_str());
    }
    gamedata::SetDebugObserver(nullptr);
}
}

TEST(ConfigsLookups, GiveEachMembersMissingIdWay)
{
    struct Case
    {
        const char* member;
        std::function<std::string(uint32_t)> lookup;
        std::string missing; // the name a missing id gives
        const char* table;   // where a first-row miss is counted (null: not a first-row member)
    };
    auto name = [](auto row) { return row == nullptr ? kNull : String::ToUtf8(row->name.Get()); };
    auto itemName = [](auto row) { return row == nullptr ? kNull : String::ToUtf8(row->Name.Get()); };
    const Case cases[] = {
        {"Getcfg_heros", [&](uint32_t id) { return name(ConfigsData::Getcfg_heros(id)); }, "n10", "cfg_hero"},
        {"Getcfg_heros2", [&](uint32_t id) { return name(ConfigsData::Getcfg_heros2(id)); }, kNull, nullptr},
        {"Getcfg_moster", [&](uint32_t id) { return name(ConfigsData::Getcfg_moster(id)); }, "n10", "cfg_Monster"},
        {"Getcfg_monsterteam", [&](uint32_t id) { return name(ConfigsData::Getcfg_monsterteam(id)); }, "n10", "cfg_MonsterTeam"},
        {"GetItemData", [&](uint32_t id) { return itemName(ConfigsData::GetItemData(id)); }, kNull, nullptr},
        {"Getcfg_heroskill", [&](uint32_t id) { return name(ConfigsData::Getcfg_heroskill(id)); }, "n10", "cfg_HeroSkill"},
        {"Getcfg_herobuff", [&](uint32_t id) { return name(ConfigsData::Getcfg_herobuff(static_cast<int32_t>(id))); }, kNull, nullptr},
        {"Getcfg_TxtEff", [&](uint32_t id) { return name(ConfigsData::Getcfg_TxtEff(id)); }, "n10", "cfg_TxtEff"},
        {"Getcfg_runeSkill", [&](uint32_t id) { return name(ConfigsData::Getcfg_runeSkill(id)); }, kNull, nullptr},
    };
    LoadTwoRowsEach();
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.lookup(20), "n20") << c.member;
        EXPECT_EQ(c.lookup(10), "n10") << c.member;
        // 4294967295 is the id -1 read as unsigned: no row of its own either.
        for (uint32_t id : {7u, 7u, 4294967295u})
            EXPECT_EQ(c.lookup(id), c.missing) << c.member << " " << id;
        // A first-row member has logged its misses already: each once.
        if (c.table != nullptr)
            for (int64_t id : {int64_t{7}, int64_t{4294967295}})
                EXPECT_FALSE(gamedata::IsFirstMiss(c.table, id)) << c.member << " " << id;
    }
    EXPECT_TRUE(gamedata::IsFirstMiss("cfg_hero", 8));
    EXPECT_FALSE(gamedata::IsFirstMiss("cfg_hero", 8));
    EXPECT_TRUE(gamedata::IsFirstMiss("cfg_Monster", 8));
    // With the logger off the item miss prints nothing and still gives null.
    gamelogin::Debuger::Statics()->EnableLog = false;
    EXPECT_EQ(ConfigsData::GetItemData(99), nullptr);
    gamelogin::Debuger::Statics()->EnableLog = true;
}

// Before the tables are loaded, or where no table fills them, every member finds nothing.
TEST(ConfigsLookups, FindNothingInAnEmptyTable)
{
    ClearTables();
    EXPECT_EQ(ConfigsData::Getcfg_heros(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_heros2(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_moster(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_monsterteam(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_monsterfower(1), nullptr);
    EXPECT_EQ(ConfigsData::GetItemData(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_heroskill(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_herobuff(-1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_TxtEff(1), nullptr);
    EXPECT_EQ(ConfigsData::Getcfg_runeSkill(1), nullptr);
    ConfigsData::ASCData_Weapon();
}

// A repeated key keeps its first place: the first row is the first id's last line.
TEST(ConfigsLookups, TakeTheFirstRowFromTheFirstKeysLastLine)
{
    LoadTwoRowsEach();
    std::string row = "10,again";
    for (int k = 2; k < 49; ++k)
        row += k == 48 ? ",0" : ",1";
    Read("Hero", row.c_str());
    EXPECT_EQ(String::ToUtf8(ConfigsData::Getcfg_heros(30)->name.Get()), "again");
}

// The LocalData table's texts by exact name; a later line of a name replaces its text.
TEST(ConfigsLookups, FindLocalTextsByExactName)
{
    ConfigsData::Statics()->cfg_LocalData->Clear();
    Read("LocalData", "AI_AIWar,Auto\r\nCityMap7ID,7\nSpaced, a b \nEmpty,\nCityMap7ID,70\n");
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"AI_AIWar", "Auto"}, {"ai_aiwar", kNull}, {"AI_AIWar ", kNull}, {"CityMap7ID", "70"},
        {"Spaced", " a b "},  {"Empty", ""},      {"Missing", kNull},
    };
    for (const Case& c : cases)
    {
        StringRef text = ConfigsData::Getcfg_LocalData(String::New(c.name));
        EXPECT_EQ(text == nullptr ? kNull : String::ToUtf8(text.Get()), c.text) << c.name;
    }
}

// The dungeon, world, talent and reward lookups, rows 10 and 20 (10 first) in each table.
TEST(ConfigsLookups, GiveTheWorldAndRewardMembersMissingIdWay)
{
    ConfigsData::StaticFields* t = ConfigsData::Statics();
    auto clear = [&] {
        t->cfg_FB_Section->Clear();
        t->cfg_CityMap->Clear();
        t->cfg_SceneMap->Clear();
        t->cfg_RuneAI->Clear();
        t->cfg_headIcon->Clear();
        t->cfg_dialogue->Clear();
        t->cfg_resolve->Clear();
        t->cfg_Gift->Clear();
        t->cfg_Reward->Clear();
        t->cfg_Giftlist->Clear();
    };
    struct Case
    {
        const char* member;
        std::function<std::string(uint32_t)> lookup;
        std::string missing; // what a missing id gives
        std::string empty;   // what any id gives on an empty table
    };
    auto text = [](auto row, auto field) { return row == nullptr ? kNull : String::ToUtf8(((*row.Get()).*field).Get()); };
    using C = ConfigsData;
    const Case cases[] = {
        {"Getcfg_section", [&](uint32_t id) { return text(C::Getcfg_section(id), &C::FB_Section::name); }, "n10", kNull},
        {"Getcfg_CityMap", [&](uint32_t id) { auto r = C::Getcfg_CityMap(id); return r == nullptr ? kNull : "n" + std::to_string(r->leader); }, kNull, kNull},
        {"Getcfg_SceneMap", [&](uint32_t id) { return text(C::Getcfg_SceneMap(id), &C::SceneMap::name); }, kNull, kNull},
        {"GetRuneAI", [&](uint32_t id) { return text(C::GetRuneAI(id), &C::TxtRuneAI::name); }, "n10", kNull},
        {"GetHeadIcon", [&](uint32_t id) { return text(C::GetHeadIcon(id), &C::TxtHeadIcon::icon); }, "n10", kNull},
        {"GetTxtDialoguide", [&](uint32_t id) { return text(C::GetTxtDialoguide(id), &C::TxtDialogue::Dialoguebase); }, "n10", kNull},
        // A value record: a copy, an empty record for an empty table.
        {"GetTxtResolve", [&](uint32_t id) { auto r = C::GetTxtResolve(id); return "n" + std::to_string(r.value + r.heroId + r.itemId); }, "n10", "n0"},
        {"GetTxtGift", [&](uint32_t id) { return text(C::GetTxtGift(static_cast<int32_t>(id)), &C::TxtGift::name); }, "n10", kNull},
        {"Getcfg_Reward", [&](uint32_t id) { auto r = C::Getcfg_Reward(id); return r == nullptr ? kNull : String::ToUtf8(r->rewards->Get(0)->desc.Get()); }, "n10", kNull},
        {"Getcfg_Giftlist", [&](uint32_t id) { auto r = C::Getcfg_Giftlist(id); return r == nullptr ? kNull : "n" + std::to_string(r->ID); }, kNull, kNull},
    };
    clear();
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(10), c.empty) << c.member;
    for (const char* id : {"10", "20"})
    {
        const std::string n = std::string("n") + id, i = id;
        Read("FB_Section", (i + "," + n + std::string(16, ',')).c_str());
        Read("CityMap", (i + ",1,,,,,,," + id + ",0").c_str());
        Read("SceneMap", (i + "," + n + ",m,1,0,e,x,").c_str());
        Read("RuneAI", (i + "," + n + ",0,0,0,0,0").c_str());
        Read("HeadIcon", (i + ",0," + n).c_str());
        Read("Dialogue", (i + ",0,0,0,0," + n).c_str());
        Read("Resolve", (i + ",0,0").c_str());
        Read("Gift", (i + "," + n + std::string(11, ',')).c_str());
        Read("ArenaReward", (i + ",1,0,0,0,0,0,0,0,0,0," + n).c_str());
        Read("Giftlist", (i + std::string(10, ',')).c_str());
    }
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.lookup(20), "n20") << c.member;
        for (uint32_t id : {7u, 4294967295u})
            EXPECT_EQ(c.lookup(id), c.missing) << c.member << " " << id;
    }
    // The logged members print their miss with the logger on, and nothing with it off.
    nettest::LogLines::Clear();
    C::GetTxtGift(7);
    C::Getcfg_Reward(7);
    C::GetTxtDialoguide(7);
    C::GetTxtResolve(7);
    for (const char* line : {"找不到cfg_Gift ID=7", "找不到TxtFB_Reward ID=7", "找不到cfg_dialogue ID=7", "找不到cfg_resolve ID=7"})
        EXPECT_TRUE(nettest::LogLines::Contains(line)) << line;
    nettest::LogLines::Clear();
    gamelogin::Debuger::Statics()->EnableLog = false;
    C::GetTxtGift(7);
    gamelogin::Debuger::Statics()->EnableLog = true;
    EXPECT_FALSE(nettest::LogLines::Contains("找不到"));
    EXPECT_FALSE(gamedata::IsFirstMiss("cfg_FB_Section", 7));
    EXPECT_FALSE(gamedata::IsFirstMiss("cfg_headIcon", 7));
    // The stored record is not handed out: changing the copy changes no row.
    gamedata::TxtResolve copy = C::GetTxtResolve(20);
    copy.value = 99;
    EXPECT_EQ(C::GetTxtResolve(20).value, 0u);
    clear();
}
