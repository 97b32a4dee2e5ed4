// The player's battle file as a chapter battle's input: what a good file sets, and the files that
// cannot be used, each refused with its reason before anything changes.

#include "Game/Battle/BattleFile.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace battletest
{
namespace
{
using gameui::UIGlobal;

const std::string kBattleFileTables = std::string(OVRIN_BATTLE_FOLDER) + "/battles/tables";

// The fixture gives each test an empty folder of its own and a reset UIGlobal, so a check that
// nothing was set starts from a known state.
class BattleFileTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/battle-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        UIGlobal::Reset();
    }

    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        UIGlobal::Reset();
        // A good file leaves LoadRun true in a singleton that outlives the test. The refusal test
        // expects false and would fail if it ran after one of the good files.
        gamedata::LocalData::get_instance()->LoadRun = false;
        BattleTest::TearDown();
    }

    // The file with the text, in the test's folder.
    std::string Write(const std::string& text)
    {
        const std::string path = m_Folder + "/battle.json";
        // The unnamed stream is closed at the end of this statement, so the text is written out
        // before the path goes to the reader. A second call overwrites the first text.
        std::ofstream(path) << text;
        return path;
    }

    // Builds the text of a file with two heroes standing on formation slots 1 and 5. The monsters
    // are pasted in as they are, so a caller passes the JSON list itself. The text ends in the
    // closing brace of the whole object, which the rune and boss tests count on when they add a
    // key.
    static std::string Battle(const std::string& monsters, const std::string& tables = kBattleFileTables)
    {
        return R"({"seed": 7, "tables": ")" + tables + R"(", "player": {
            "heroes": [{"Cid": 1, "ActorId": 200101, "Lv": 1, "Quality": 1}, {"Cid": 2, "ActorId": 200202, "Lv": 1, "Quality": 1}],
            "team": [{"Slot": 1, "HeroId": 1, "Leader": 1}, {"Slot": 2, "HeroId": 2}],
            "formation": [{"Slot": 1, "Id": 1}, {"Slot": 5, "Id": 2}]},
            "monsters": )" + monsters + "}";
    }

    std::string m_Folder;
};

TEST_F(BattleFileTest, AGoodFileBecomesAChapterOfOneWaveWithThePlayersTeam)
{
    std::string error;
    // Cells count from 1 and the wave's entries from 0: cell 2 becomes entry 1, cell 6 entry 5,
    // and the cells not named stay with id 0. Of the levels 3 and 5 the wave takes 5.
    ASSERT_TRUE(gamebattle::ReadBattleFile(
        Write(Battle(R"([{"Cell": 2, "Id": 9102, "Lv": 3, "Kind": 1}, {"Cell": 6, "Id": 9101, "Lv": 5}])")), error))
        << error;
    EXPECT_EQ(UIGlobal::warType, int32_t(gamebattle::WarType::Chapter));
    ASSERT_NE(UIGlobal::curSection.Get(), nullptr);
    // The section is looked up by the id the file's battle was given, so this also shows that the
    // section table has a row for it.
    auto section = gamedata::ConfigsData::Getcfg_section(UIGlobal::curSection->get_SectionId());
    ASSERT_NE(section.Get(), nullptr);
    EXPECT_EQ(section->war_num, 1u);
    EXPECT_EQ(section->SceneID, 0u) << "no scenery without a map";
    auto wave = gamedata::ConfigsData::Getcfg_monsterteam(section->MonsterTeam->Get(0));
    ASSERT_NE(wave.Get(), nullptr);
    ASSERT_EQ(wave->team->Count(), 6);
    EXPECT_EQ(wave->team->Get(1)->id, 9102u);
    EXPECT_EQ(wave->team->Get(1)->type, 1u);
    EXPECT_EQ(wave->team->Get(5)->id, 9101u);
    EXPECT_EQ(wave->team->Get(0)->id, 0u) << "an empty cell";
    EXPECT_EQ(wave->lv, 5.0f) << "the wave fights at the highest level given";
    auto placed = gamebattle::CHeroData::GetFormatHeros();
    ASSERT_NE(placed.Get(), nullptr);
    EXPECT_EQ(placed->Count(), 2);
    EXPECT_TRUE(gamedata::LocalData::get_instance()->LoadRun) << "the level may begin";
}

TEST_F(BattleFileTest, LaterWavesFollowTheFirstInTheSection)
{
    std::string error;
    ASSERT_TRUE(gamebattle::ReadBattleFile(std::string(OVRIN_BATTLE_FOLDER) + "/battles/chapter3waves.json", error)) << error;
    auto section = gamedata::ConfigsData::Getcfg_section(UIGlobal::curSection->get_SectionId());
    ASSERT_NE(section.Get(), nullptr);
    EXPECT_EQ(section->war_num, 3u);
    const uint32_t monsters[] = {9102, 9101, 9102};
    for (int32_t wave = 0; wave < 3; ++wave)
    {
        SCOPED_TRACE(wave + 1);
        auto team = gamedata::ConfigsData::Getcfg_monsterteam(section->MonsterTeam->Get(wave));
        ASSERT_NE(team.Get(), nullptr);
        EXPECT_EQ(team->team->Get(0)->id, 0u);
        EXPECT_EQ(team->team->Get(1)->id, monsters[wave]) << "on cell 2";
    }
    EXPECT_EQ(section->SceneID, 1u) << "the file's map";
    auto map = gamedata::ConfigsData::Getcfg_SceneMap(1);
    ASSERT_NE(map.Get(), nullptr) << "the folder's map table is read";
    EXPECT_EQ(tavrec::vm::String::ToUtf8(map->map_name), "map_forest");
}

TEST_F(BattleFileTest, AFileThatCannotBeUsedIsRefusedWithItsReasonAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::string text; // empty: no file
        const char* reason;
        std::string path = {}; // read instead of a file of text
    };
    // "monsters" is wave 1 and the lists in "waves" follow it. Three of them therefore make four
    // waves, one over the limit, and a bad first entry of "waves" is reported as wave 2. The cases
    // with a path test the reading itself: /dev/zero never ends, so the read has to stop at a
    // size.
    const Case cases[] = {
        {"no file", "", "cannot read "},
        {"not JSON", "{", "not a battle"},
        {"no seed", R"({"monsters": []})", "not a battle"},
        {"a cell past the wave", Battle(R"([{"Cell": 7, "Id": 9102}])"), "wave 1: a monster stands on cell 7"},
        {"cell 0", Battle(R"([{"Cell": 0, "Id": 9102}])"), "a monster stands on cell 0"},
        {"one cell twice", Battle(R"([{"Cell": 2, "Id": 9102}, {"Cell": 2, "Id": 9101}])"), "two monsters on cell 2"},
        {"four waves", R"({"seed": 1, "monsters": [], "waves": [[], [], []]})", "4 waves (a battle has three at most)"},
        {"a wave not a list", R"({"seed": 1, "monsters": [], "waves": [{}]})", "wave 2 is not a list of monsters"},
        {"a map not a number", R"({"seed": 1, "monsters": [], "map": "forest"})", "\"map\" is not a map id"},
        {"a negative map", R"({"seed": 1, "monsters": [], "map": -1})", "\"map\" is not a map id"},
        {"no tables", Battle(R"([{"Cell": 2, "Id": 9102}])", "/nonexistent"), "no table /nonexistent/Hero.csv"},
        {"a folder", "", "(Is a directory)", m_Folder},
        {"an endless file", "", "cannot read /dev/zero (File too large)", "/dev/zero"},
        {"tables in a folder that is a file", Battle(R"([{"Cell": 2, "Id": 9102}])", "/dev/null"),
         "cannot read /dev/null/Hero.csv (Not a directory)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A given path wins; without one, an empty text names a file that was not written, and
        // other text goes into the test's folder.
        const std::string path = !c.path.empty() ? c.path : c.text.empty() ? m_Folder + "/missing.json" : Write(c.text);
        // A fresh string for each case, so a reason left by the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(gamebattle::ReadBattleFile(path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // UIGlobal is not reset between these cases, so a case that set the section would fail
        // here and in the cases after it.
        EXPECT_EQ(UIGlobal::curSection.Get(), nullptr) << "nothing set";
        EXPECT_FALSE(gamedata::LocalData::get_instance()->LoadRun);
    }
}

// A file's runes become the player's runes the battle deals from, their tables loaded; runes that
// cannot be used refuse the file with the reason.
TEST_F(BattleFileTest, AFilesRunesBecomeThePlayersRunesWithTheirTables)
{
    std::string error;
    ASSERT_TRUE(gamebattle::ReadBattleFile(std::string(OVRIN_BATTLE_FOLDER) + "/battles/runes-ui.json", error)) << error;
    ASSERT_NE(UIGlobal::runesData.Get(), nullptr);
    auto runes = UIGlobal::runesData->get_Rune();
    ASSERT_EQ(runes->Count(), 2);
    EXPECT_EQ(runes->Get(0)->get_Id(), 101u);
    EXPECT_EQ(runes->Get(1)->get_Id(), 201u);
    // Rune 102 is not among the file's runes 101 and 201, so finding it shows that the table was
    // read beyond the rows the player's runes name.
    auto merged = gamedata::ConfigsData::Getcfg_runeSkill(102);
    ASSERT_NE(merged.Get(), nullptr) << "the runes' table is loaded, the levels they merge into too";
    EXPECT_EQ(merged->lv, 2u);

    const std::string runesFolder = std::string(OVRIN_BATTLE_FOLDER) + "/battles/runes-ui";
    struct Case
    {
        const char* name;
        std::string runes;
        const char* reason;
    };
    const Case cases[] = {
        {"not an object", "[101]", "\"runes\" needs its \"tables\" folder and a \"left\" list"},
        {"no tables", R"({"left": [101]})", "\"runes\" needs its \"tables\" folder"},
        {"left not a list", R"({"tables": ")" + runesFolder + R"(", "left": 101})", "a \"left\" list of rune ids"},
        {"an id not a number", R"({"tables": ")" + runesFolder + R"(", "left": [101, "x"]})", "a rune id of \"left\" is not an unsigned number: \"x\""},
        {"a negative id", R"({"tables": ")" + runesFolder + R"(", "left": [-1]})", "is not an unsigned number: -1"},
        {"a folder without the tables", R"({"tables": "/nonexistent", "left": [101]})", "no table /nonexistent/RuneSkill.csv"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The good file above has set a section and runes; without a reset the checks for an
        // untouched state would see them.
        UIGlobal::Reset();
        // The pointer is kept to compare identity: a refused file must not even put an equal
        // object in the place of this one.
        const auto before = UIGlobal::runesData.Get();
        std::string text = Battle(R"([{"Cell": 2, "Id": 9102}])");
        // Battle's text ends in "}", so inserting one character before the end adds the key inside
        // the outer object: ...]} becomes ...], "runes": [101]}.
        text.insert(text.size() - 1, ", \"runes\": " + c.runes);
        EXPECT_FALSE(gamebattle::ReadBattleFile(Write(text), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(UIGlobal::curSection.Get(), nullptr) << "nothing set";
        EXPECT_EQ(UIGlobal::runesData.Get(), before) << "the player's runes stay";
    }
}

// A file naming a boss becomes a boss battle against that row of the boss table, with its life,
// its folder's local data and boss table loaded; a boss that cannot be used refuses the file.
TEST_F(BattleFileTest, AFilesBossMakesABossBattleWithItsFoldersLocalDataAndBossTable)
{
    std::string error;
    ASSERT_TRUE(gamebattle::ReadBattleFile(std::string(OVRIN_BATTLE_FOLDER) + "/battles/effects-boss.json", error)) << error;
    EXPECT_EQ(UIGlobal::warType, int32_t(gamebattle::WarType::BossMode));
    EXPECT_EQ(UIGlobal::bossId, 1u);
    EXPECT_EQ(UIGlobal::bossCon, 600);
    Ref<gamedata::ConfigsData::TxtBossData> boss;
    ASSERT_TRUE(gamedata::ConfigsData::cfg_bossData->TryGetValue(1u, &boss)) << "the folder's boss table is loaded";
    EXPECT_EQ(tavrec::vm::String::ToUtf8(boss->ACT), "knight");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(gamedata::ConfigsData::Getcfg_LocalData(Managed("SoundWarChapter"))), "bgm_battle_chapter")
        << "the folder's local data is loaded";
    EXPECT_EQ(gamedata::LocalData::get_instance()->get_BossMapID(), 1u);

    struct Case
    {
        const char* name;
        const char* boss;
    };
    // These cases share one reason, so the loop searches for a single text. 4294967296 is 2 to the
    // 32nd, one more than an unsigned 32-bit id can hold.
    const Case cases[] = {
        {"not an object", "1"},
        {"no life", R"({"Id": 1})"},
        {"no id", R"({"Life": 600})"},
        {"a negative life", R"({"Id": 1, "Life": -1})"},
        {"an id past 32 bits", R"({"Id": 4294967296, "Life": 600})"},
        {"a life not a number", R"({"Id": 1, "Life": "full"})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The boss battle read first left its mode and section behind; after the reset the mode is
        // 0, which the last check expects to find unchanged.
        UIGlobal::Reset();
        std::string text = Battle(R"([{"Cell": 2, "Id": 9102}])");
        text.insert(text.size() - 1, std::string(", \"boss\": ") + c.boss);
        EXPECT_FALSE(gamebattle::ReadBattleFile(Write(text), error));
        EXPECT_NE(error.find("\"boss\" needs its \"Id\" and \"Life\""), std::string::npos) << error;
        EXPECT_EQ(UIGlobal::curSection.Get(), nullptr) << "nothing set";
        EXPECT_EQ(UIGlobal::warType, 0);
    }
}
}
}
