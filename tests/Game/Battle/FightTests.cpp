// A whole battle headless from its battle file: GameBattleTool's transcript against the golden one
// (whose first five actions are worked out by hand in battles/chapter1.worked.md), the same battle
// twice giving the same records, the records replayed as scripted attack steps ending with the same
// life on every fighter, and battle files that hold no battle refused with their reason while odd but
// valid ones (an empty side, nine monsters, buff rows of no rounds) still end with a result.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "tests/Game/Battle/Tool/ToolText.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace battletest
{
namespace
{
using battletool::Fight;
using battletool::FightAction;
using battletool::FighterEnd;
using gamebattle::Cplayback;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;

const std::string kBattles = std::string(OVRIN_BATTLE_FOLDER) + "/battles";
const std::string kChapter1 = kBattles + "/chapter1.json";
const std::string kChapter1Golden = std::string(OVRIN_BATTLE_FOLDER) + "/golden/chapter1.txt";
const std::string kRunes = kBattles + "/runes.json";
const std::string kRunesGolden = std::string(OVRIN_BATTLE_FOLDER) + "/golden/runes.txt";
const std::string kScriptedRunes = kBattles + "/runes_scripted.json";
const std::string kScriptedRunesGolden = std::string(OVRIN_BATTLE_FOLDER) + "/golden/runes_scripted.txt";
const std::string kThreeWaves = kBattles + "/chapter3waves.json";
const std::string kThreeWavesGolden = std::string(OVRIN_BATTLE_FOLDER) + "/golden/chapter3waves.txt";

bool IsTranscriptLine(const std::string& line)
{
    for (const char* start : {"fighter ", "wave ", "round ", "result ", "end ", "deal ", "bar ", "chain ", "place ", "rune ", "fire ", "hands "})
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// The transcript lines of the command's output; the game's log lines between them are left out.
std::vector<std::string> TranscriptOf(const std::string& command)
{
    return battletool::CommandLines(command, IsTranscriptLine);
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The tool's transcript of the battle against its golden one (rewritten under OVRIN_WRITE_GOLDEN).
void ExpectGoldenTranscript(const std::string& battle, const std::string& goldenPath)
{
    const std::vector<std::string> ours = TranscriptOf(std::string(OVRIN_BATTLE_TOOL) + " fight " + battle + " 2>/dev/null");
    if (std::getenv("OVRIN_WRITE_GOLDEN") != nullptr)
    {
        std::ofstream golden(goldenPath);
        for (const std::string& line : ours)
            golden << line << "\n";
    }
    const std::vector<std::string> golden = FileLines(goldenPath);
    ASSERT_FALSE(golden.empty());
    ASSERT_EQ(ours.size(), golden.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], golden[i]) << "line " << i + 1;
}

TEST(FightTranscript, TheToolPrintsTheGoldenTranscript)
{
    ExpectGoldenTranscript(kChapter1, kChapter1Golden);
}

// Each later wave comes in when the one before fell, its rounds counted from 1 again; the battle
// milestone holds the shown battle's records to this transcript.
TEST(FightTranscript, TheToolPrintsTheThreeWaveBattlesGoldenTranscript)
{
    ExpectGoldenTranscript(kThreeWaves, kThreeWavesGolden);
}

TEST(FightTranscript, TheToolPrintsTheRuneBattlesGoldenTranscript)
{
    ExpectGoldenTranscript(kRunes, kRunesGolden);
}

TEST(FightTranscript, TheToolPrintsTheScriptedRuneBattlesGoldenTranscript)
{
    ExpectGoldenTranscript(kScriptedRunes, kScriptedRunesGolden);
}

class FightTest : public BattleTest
{
protected:
    // The battle of the file run to its result; fails the test when the file is refused.
    static void RunBattle(Fight& fight, const std::string& path, battletool::Computing computing = battletool::Computing::Shown)
    {
        std::string error;
        ASSERT_TRUE(fight.SetUp(path, error, computing)) << error;
        fight.Run();
    }

    // The lines of the battle run twice, the second run's checked against the first's.
    static std::vector<std::string> LinesOfTwoRuns(const std::string& path)
    {
        std::vector<std::string> first;
        {
            Fight fight;
            RunBattle(fight, path);
            first = fight.Lines();
        }
        Fight again;
        RunBattle(again, path);
        EXPECT_EQ(again.Lines(), first);
        return first;
    }

    // An action's hits in the hit-list text of a scripted attack step.
    static std::string HitListText(const FightAction& action)
    {
        std::string text;
        for (const battletool::FightHit& hit : action.hits)
            text += std::to_string(hit.team) + ":" + std::to_string(hit.cell) + ":" + std::to_string(hit.hurt) + ":" +
                    std::to_string(hit.kind) + ":" + std::to_string(hit.rebound) + "&";
        return text;
    }
};

TEST_F(FightTest, TheFirstFiveActionsAreTheOnesWorkedOutByHand)
{
    // battles/chapter1.worked.md: each roll, base damage and factor.
    const char* const worked[] = {
        "round 1 turn 1 1:1 attack rage 25 | 2:1 hit hurt 83 drains 0 rebound 0 rage 25 buffs -",
        "round 1 turn 2 2:1 attack rage 25 | 1:1 critical hurt 252 drains 0 rebound 0 rage 25 buffs -",
        "round 1 turn 3 1:2 attack rage 25 | 2:2 hit hurt 119 drains 0 rebound 0 rage 25 buffs -",
        "round 1 turn 4 2:2 attack rage 25 | 1:2 hit hurt 67 drains 0 rebound 0 rage 25 buffs -",
        "round 1 turn 5 1:5 attack rage 25 | 2:2 hit hurt 97 drains 0 rebound 0 rage 25 buffs -",
    };
    Fight fight;
    RunBattle(fight, kChapter1);
    ASSERT_GE(fight.Actions().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Fight::ActionLine(fight.Actions()[i]), worked[i]) << "action " << i + 1;
    EXPECT_EQ(fight.Lines().front(),
              "fighter 1:1 Aric life 482 attack 90 phydef 39 magdef 28 hit 900 rat 50 blo 150 pen 50 cri 250 res 50 criadd 150 "
              "carxishu 150 rage 0");
}

TEST_F(FightTest, TheSameBattleTwiceGivesIdenticalRecords)
{
    const std::vector<std::string> lines = LinesOfTwoRuns(kChapter1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("end ", 0), 0u);
}

// How many of the lines start so.
long Starting(const std::vector<std::string>& lines, const char* start)
{
    return std::count_if(lines.begin(), lines.end(), [start](const std::string& line) { return line.rfind(start, 0) == 0; });
}

TEST_F(FightTest, TheScriptedRuneBattleTwiceAgreesLineByLine)
{
    const std::vector<std::string> first = LinesOfTwoRuns(kScriptedRunes);
    // The battle shows every kind of rune line: deals, merges, a chain, placements, records, firings.
    for (const char* start : {"deal ", "bar ", "chain ", "place ", "rune ", "fire "})
        EXPECT_GE(Starting(first, start), 1) << start;
    EXPECT_EQ(Starting(first, "rune "), Starting(first, "fire ")) << "every placed rune fires";
}

TEST_F(FightTest, TheRunePlayersBattleTwiceAgreesLineByLine)
{
    const std::vector<std::string> first = LinesOfTwoRuns(kRunes);
    // Auto battle and the computer's player both place runes on both teams' cells, from dealt and
    // merged bars with a chain and from the computer's hands; in this battle every placed rune fires.
    for (const char* start : {"deal 1 ", "bar 1 ", "chain 1 ", "hands 2 ", "place 1 on 1:", "place 1 on 2:", "place 2 on 1:", "place 2 on 2:"})
        EXPECT_GE(Starting(first, start), 1) << start;
    EXPECT_EQ(Starting(first, "place "), Starting(first, "fire ")) << "every placed rune fires";
    EXPECT_EQ(Starting(first, "rune "), 0) << "the players' placements are written from the placed skills";
}

TEST_F(FightTest, TheRecordsReplayedAsScriptedStepsEndWithTheSameLife)
{
    std::vector<FightAction> actions;
    std::vector<FighterEnd> computed;
    {
        Fight fight;
        RunBattle(fight, kChapter1);
        actions = fight.Actions();
        computed = fight.Ends();
    }
    Fight replay;
    std::string error;
    ASSERT_TRUE(replay.SetUp(kChapter1, error)) << error;
    ZemmoManager::_instance->AIData = false;
    int replayed = 0;
    for (const FightAction& action : actions)
    {
        if (action.type == 0)
            continue;
        auto step = tavrec::vm::New<Cplayback>();
        step->ID = ++replayed;
        step->data->playtype = Cplayback::PlayType::Attack;
        step->data->attack->Team = action.team;
        step->data->attack->Cell_pos = action.cell;
        step->data->attack->attacktype = action.type;
        step->data->attack->listhurtH = Cplayback::GetlistH(Managed(HitListText(action)));
        Cplayback::OnplayAttack(step);
        // What the effects do headless: every strike of the attack delivered.
        Ref<ZemmoHero> attacker = ZemmoTeam::OfSide(action.team)->Find(action.cell);
        ASSERT_NE(attacker.Get(), nullptr) << "step " << replayed;
        for (int32_t strike = 0; strike < attacker->useSkill->Sum_Skill; ++strike)
            attacker->useSkill->OnAttack();
    }
    EXPECT_GT(replayed, 20);
    const std::vector<FighterEnd> ends = replay.Ends();
    ASSERT_EQ(ends.size(), computed.size());
    for (size_t i = 0; i < ends.size(); ++i)
    {
        SCOPED_TRACE(std::to_string(ends[i].team) + ":" + std::to_string(ends[i].cell));
        EXPECT_EQ(ends[i].life, computed[i].life);
    }
}

// A battle file written for one case, in the test's own folder.
class BattleFile
{
public:
    explicit BattleFile(const std::string& text)
        : m_Path(std::filesystem::temp_directory_path() / ("fight-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Count) + ".json"))
    {
        std::ofstream(m_Path) << text;
    }
    ~BattleFile() { std::filesystem::remove(m_Path); }
    std::string Path() const { return m_Path.string(); }

private:
    static inline int s_Count = 0;
    std::filesystem::path m_Path;
};

std::string ChapterWith(const std::string& field, const std::string& value)
{
    std::ifstream file(kChapter1);
    std::ostringstream text;
    text << file.rdbuf();
    std::string json = text.str();
    // The tables stay the chapter's wherever the file lies.
    const std::string tables = "\"tables\": \"tables\"";
    json.replace(json.find(tables), tables.size(), "\"tables\": \"" + kBattles + "/tables\"");
    const std::string key = "\"" + field + "\": ";
    const size_t at = json.find(key);
    if (at == std::string::npos)
        return json;
    // The field's value runs to the end of its bracket, or of its line for a number.
    size_t end = at + key.size();
    if (json[end] == '[' || json[end] == '{')
    {
        int depth = 0;
        do
            depth += json[end] == '[' || json[end] == '{' ? 1 : json[end] == ']' || json[end] == '}' ? -1 : 0;
        while (++end < json.size() && depth > 0);
    }
    else
        end = json.find_first_of(",\n", end);
    return json.replace(at + key.size(), end - at - key.size(), value);
}

struct RefusedCase
{
    const char* name;
    std::string text;
    const char* reason;
};

// Each battle file is refused, its error naming the reason.
template <size_t N>
void ExpectRefused(const RefusedCase (&cases)[N])
{
    ovrintest::LogCapture quiet;
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BattleFile file(c.text);
        Fight fight;
        std::string error;
        EXPECT_FALSE(fight.SetUp(file.Path(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(FightTest, AFileThatHoldsNoBattleIsRefusedWithItsReason)
{
    const RefusedCase cases[] = {
        {"not JSON", "{\"seed\": 1,", "not a battle"},
        {"heroes the tables do not hold", ChapterWith("heroes", "[{\"Cid\": 1, \"ActorId\": 777, \"Lv\": 1, \"Quality\": 1}]"),
         "places no hero the tables hold"},
        {"no seed", ChapterWith("seed", "\"seven\""), "unsigned \"seed\""},
        {"a monster of no row", ChapterWith("monsters", "[{\"Cell\": 1, \"Id\": 4242, \"Lv\": 1}]"), "no monster row 4242"},
        {"a monster off the grid", ChapterWith("monsters", "[{\"Cell\": 10, \"Id\": 9101, \"Lv\": 1}]"), "\"Cell\" of 1 to 9"},
        {"two monsters on one cell",
         ChapterWith("monsters", "[{\"Cell\": 4, \"Id\": 9101, \"Lv\": 1}, {\"Cell\": 4, \"Id\": 9102, \"Lv\": 1}]"), "of its own"},
        {"tables that are not there", ChapterWith("tables", "\"/nonexistent\""), "no table /nonexistent/Hero.csv"},
    };
    ExpectRefused(cases);
    Fight missing;
    std::string error;
    EXPECT_FALSE(missing.SetUp(kBattles + "/none.json", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The chapter's battle with the runes given, their tables the rune battle's.
std::string ChapterWithRunes(const std::string& runes)
{
    std::string json = ChapterWith("seed", "1");
    const std::string tables = "\"tables\": \"" + kBattles + "/runes\"";
    std::string value = runes;
    if (const size_t at = value.find("\"tables\": \"runes\""); at != std::string::npos)
        value.replace(at, std::string("\"tables\": \"runes\"").size(), tables);
    return json.insert(json.find('{') + 1, "\"runes\": " + value + ",");
}

TEST_F(FightTest, RunesThatHoldNoBattleAreRefusedWithTheirReason)
{
    const RefusedCase cases[] = {
        {"runes not an object", ChapterWithRunes("[]"), "\"runes\" is not an object"},
        {"rune tables that are not there", ChapterWithRunes("{\"tables\": \"/nonexistent\"}"), "no table /nonexistent/RuneSkill.csv"},
        {"a placement on no bar",
         ChapterWithRunes("{\"tables\": \"runes\", \"placements\": [{\"after\": 1, \"side\": 1, \"bar\": \"middle\", \"card\": 0, "
                          "\"cell\": 1}]}"),
         "a placement needs"},
        {"a placement of side 3",
         ChapterWithRunes("{\"tables\": \"runes\", \"placements\": [{\"after\": 1, \"side\": 3, \"bar\": \"left\", \"card\": 0, "
                          "\"cell\": 1}]}"),
         "a placement needs"},
        {"rune players without seconds", ChapterWithRunes("{\"tables\": \"runes\", \"players\": 0}"), "\"players\" needs"},
        {"rune players beside placements",
         ChapterWithRunes("{\"tables\": \"runes\", \"players\": 1, \"placements\": []}"), "\"players\" needs"},
    };
    ExpectRefused(cases);
}

TEST_F(FightTest, OddButValidRunesLeaveTheBattleGoingOn)
{
    struct Case
    {
        const char* name;
        std::string runes;
        int deals;
        const char* logged;
    };
    const Case cases[] = {
        {"a hand of negative size deals nothing", "{\"tables\": \"runes\", \"hand\": -2, \"left\": [101], \"right\": [101]}", 0,
         "a hand of -2 cards deals nothing"},
        {"a rune id no row has is left out", "{\"tables\": \"runes\", \"left\": [4242, 101], \"right\": []}", 2, "4242"},
        {"no runes at all", "{\"tables\": \"runes\"}", 0, nullptr},
        {"a placement past the bar is skipped",
         "{\"tables\": \"runes\", \"left\": [101], \"placements\": [{\"after\": 1, \"side\": 1, \"bar\": \"left\", "
         "\"card\": 9, \"cell\": 1}]}",
         2, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        BattleFile file(ChapterWithRunes(c.runes));
        Fight fight;
        RunBattle(fight, file.Path());
        const std::vector<std::string>& lines = fight.Lines();
        const auto starting = [&lines](const char* start) {
            return std::count_if(lines.begin(), lines.end(), [start](const std::string& l) { return l.rfind(start, 0) == 0; });
        };
        EXPECT_EQ(starting("result "), 1);
        // The opening deal's cards (refills come later, whose count the battle's length decides).
        const auto firstAction = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("round ", 0) == 0; });
        EXPECT_EQ(std::count_if(lines.begin(), firstAction, [](const std::string& l) { return l.rfind("deal ", 0) == 0; }), c.deals);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.HasMessageContaining(c.logged));
        }
    }
}

// The scripted rune battle with every buff row of its rune tables given 0 rounds: the runes lay
// their buffs for one round (the fewest a rune's buff record carries) and the battle ends with a result.
TEST_F(FightTest, BuffRowsOfNoRoundsLeaveTheRuneBattleEndingWithAResult)
{
    const std::filesystem::path tables =
        std::filesystem::temp_directory_path() / ("fight-runes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tables);
    for (const auto& entry : std::filesystem::directory_iterator(kBattles + "/runes"))
        std::filesystem::copy_file(entry.path(), tables / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
    std::ostringstream rows;
    for (const std::string& row : FileLines(kBattles + "/runes/HeroBuff.csv"))
    {
        // The 13th field is the row's rounds.
        std::vector<std::string> fields;
        std::stringstream cells(row);
        for (std::string field; std::getline(cells, field, ',');)
            fields.push_back(field);
        ASSERT_GT(fields.size(), 12u) << row;
        fields[12] = "0";
        for (size_t i = 0; i < fields.size(); ++i)
            rows << (i > 0 ? "," : "") << fields[i];
        rows << "\n";
    }
    std::ofstream(tables / "HeroBuff.csv") << rows.str();

    std::ifstream scripted(kScriptedRunes);
    std::ostringstream text;
    text << scripted.rdbuf();
    std::string json = text.str();
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"tables\": \"tables\"", "\"tables\": \"" + kBattles + "/tables\""},
                            std::pair<std::string, std::string>{"\"tables\": \"runes\"", "\"tables\": \"" + tables.string() + "\""}})
    {
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        json.replace(at, from.size(), to);
    }
    BattleFile file(json);
    Fight fight;
    RunBattle(fight, file.Path());
    std::filesystem::remove_all(tables);

    const std::vector<std::string>& lines = fight.Lines();
    EXPECT_EQ(Starting(lines, "result "), 1);
    EXPECT_EQ(Starting(lines, "rune "), Starting(lines, "fire ")) << "every placed rune fires";
    // Each buff record packs its rounds times 100 plus its triggers: one round each.
    int buffs = 0;
    for (const std::string& line : lines)
    {
        const size_t listed = line.find(" buffs ");
        if (line.rfind("rune ", 0) != 0 || listed == std::string::npos)
            continue;
        for (size_t x = line.find('x', listed); x != std::string::npos; x = line.find('x', x + 1), ++buffs)
            EXPECT_EQ(std::atoi(line.c_str() + x + 1) / 100, 1) << line;
    }
    EXPECT_GE(buffs, 3) << "the rune battle lays buffs of its three rows";
}

struct OddBattleCase
{
    const char* name;
    std::string text;
    const char* result;
};

std::string NineMonsters()
{
    std::string list = "[";
    for (int cell = 1; cell <= 9; ++cell)
        list += std::string(cell > 1 ? ", " : "") + "{\"Cell\": " + std::to_string(cell) + ", \"Id\": " + std::to_string(9100 + (cell % 3) + 1) +
                ", \"Lv\": 3}";
    return list + "]";
}

TEST_F(FightTest, OddButValidBattlesEndWithAResult)
{
    const OddBattleCase cases[] = {
        {"no monsters", ChapterWith("monsters", "[]"), "result left wins after 0 actions"},
        {"no heroes placed", ChapterWith("formation", "[]"), "result right wins after 0 actions"},
        {"nine monsters", ChapterWith("monsters", NineMonsters()), "result "},
    };
    ovrintest::LogCapture quiet;
    for (const OddBattleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BattleFile file(c.text);
        Fight fight;
        RunBattle(fight, file.Path());
        const std::vector<std::string>& lines = fight.Lines();
        const auto result = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("result ", 0) == 0; });
        ASSERT_NE(result, lines.end());
        EXPECT_EQ(result->rfind(c.result, 0), 0u) << *result;
    }
}

// The rune placed after runes_strikes.json's first action takes effect at the second and waits on
// its cell through it. As the battle screen fights, it fires before the third action and deals 72
// to each of 2:1 and 2:2; computed without presentation, the bout system's clear of both sides
// after the second action took it off its cell, and it fires for nothing.
TEST_F(FightTest, AComputedBattleClearsTheRunesWaitingOnItsCellsAfterEachAction)
{
    struct Case
    {
        battletool::Computing computing;
        const char* fired;
    };
    for (const Case c : {Case{battletool::Computing::Shown, "fire 102 on 2:1 at 2 | 2:1 life 360 2:2 life 324"},
                         Case{battletool::Computing::Unshown, "fire 102 on 2:1 at 2 | 2:1 life 432 2:2 life 396"}})
    {
        SCOPED_TRACE(c.fired);
        Fight fight;
        RunBattle(fight, kBattles + "/runes_strikes.json", c.computing);
        const std::vector<std::string>& lines = fight.Lines();
        const auto fired = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("fire ", 0) == 0; });
        ASSERT_NE(fired, lines.end());
        EXPECT_EQ(*fired, c.fired);
    }
}
}
}
