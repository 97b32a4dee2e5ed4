// The game's milestones as a user proves them: the player built beside the tests runs an input
// script of tests/Game/scripts against the game-server double over the sample world, as
// `./build.sh sample -input <script>` does; the double's request log and the script's screenshot are
// compared with what the milestone asks and with the golden (tests/Game/golden, rewritten by
// `./build.sh goldens` or, with OVRIN_WRITE_GOLDEN=1, by the test itself).

#include "Platform/Graphics/PNGFile.h"
#include "tests/Shell/GameScriptRun.h"
#include "tests/Shell/PlayersRun.h"
#include "tests/Support/ResourceServerDouble.h"
#include "tests/Support/SignInDouble.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ovrintest
{
namespace
{
// The log with its times masked and without heartbeats, which the network client sends by the
// wall clock (every 10 s), not by the script's frames.
std::string Masked(const std::string& requests)
{
    std::string kept;
    std::istringstream lines(requests);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"id\": 1,") == std::string::npos)
            kept += std::regex_replace(line, std::regex("\"time\": [0-9.eE+-]+"), "\"time\": 0") + "\n";
    return kept;
}

// Where the request log has a request of that id and name on that server, neither faulted nor
// refused, whose decoded body's fields match bodyFields (a regular expression; any body by
// default); npos when it has none.
size_t FindRequest(const std::string& requests, int id, const std::string& name, const std::string& server,
                   const std::string& bodyFields = "[^\n]*")
{
    std::smatch found;
    const std::regex request("\\{\"body\": (null|\\{" + bodyFields + "\\}), \"fault\": \"\", \"id\": " + std::to_string(id) +
                             ", \"name\": \"" + name + "\", \"refused\": \"\", \"server\": \"" + server + "\"");
    return std::regex_search(requests, found, request) ? size_t(found.position(0)) : std::string::npos;
}

std::vector<uint8_t> PixelsOf(const std::string& png, int& width, int& height)
{
    std::vector<uint8_t> pixels;
    std::string error;
    EXPECT_TRUE(ReadPNGFile(png, width, height, pixels, error)) << error;
    return pixels;
}

// A tap on the box the sign-in shows asks for the player's record (Msg.PlayerData, id 8) with the
// login's Accid, and the answer's nickname shows above the box; twice, the same requests and pixels.
TEST(GameMilestone, SampleTapAsksForThePlayerDataAndShowsTheNickname)
{
    TemporaryFolder first, second;
    const GameScriptRun runs[] = {RunGameScript(first, "sample-tap.txt"), RunGameScript(second, "sample-tap.txt")};
    for (const GameScriptRun& run : runs)
    {
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("SampleTapBox: Msg.PlayerData answered, Accid 10001, Nickname \"Rook\""), std::string::npos)
            << run.output;
        // The login on GAME, then the tap's request with the seed world's Accid.
        const std::string requests = Masked(run.requests);
        const size_t login = FindRequest(requests, 2, "ID_Login", "GAME");
        const size_t playerData = FindRequest(requests, 8, "ID_PlayerData", "GAME", "\"Accid\": 10001, [^\n]*");
        ASSERT_NE(playerData, std::string::npos) << requests;
        EXPECT_NE(login, std::string::npos) << requests;
        EXPECT_LT(login, playerData) << requests;
    }
    EXPECT_EQ(Masked(runs[0].requests), Masked(runs[1].requests));
    int width[2] = {}, height[2] = {};
    const std::vector<uint8_t> pixels[] = {PixelsOf(runs[0].shot, width[0], height[0]), PixelsOf(runs[1].shot, width[1], height[1])};
    EXPECT_EQ(width[0], width[1]);
    EXPECT_EQ(height[0], height[1]);
    EXPECT_TRUE(pixels[0] == pixels[1]) << "the two runs' screenshots differ";

    // Against the golden, within 2 of 255 on every channel.
    const std::string mismatch = CompareWithGolden(runs[0].shot, SourceDir() + "/tests/Game/golden/sample-tap.png", first);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The game's content with rows appended to some of its tables, each a copy of the table's first
// row under a new id: a newer configuration than the shipped one.
void WriteNewerContent(const std::string& folder, const std::vector<std::pair<std::string, std::vector<std::string>>>& added)
{
    std::filesystem::copy(SourceDir() + "/Game/Content", folder, std::filesystem::copy_options::recursive);
    for (const auto& [table, ids] : added)
    {
        const std::string file = folder + "/Tables/" + table + ".csv";
        std::ifstream in(file);
        std::string first;
        std::getline(in, first);
        in.close();
        std::ofstream out(file, std::ios::app);
        for (const std::string& id : ids)
            out << id << first.substr(first.find(',')) << "\n";
    }
}

// The loading run reads the shipped configuration and the login level's debug screen of the
// tables equals its golden; the script checks the log, the label count and two labels.
TEST(GameMilestone, TablesDebugScreenShowsTheShippedTables)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tables.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The loading run's own lines.
    EXPECT_NE(run.output.find("startInitCSV"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("initCsv"), std::string::npos) << run.output;
    const std::string mismatch = CompareWithGolden(run.shot, SourceDir() + "/tests/Game/golden/tables.png", folder);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A newer "config" already downloaded (the server side of a newer content's data folder, with its
// list, in the persistent data path's "IOS" folder) is read instead of the shipped one: the
// screen shows the newer counts.
TEST(GameMilestone, TablesDebugScreenShowsADownloadedNewerConfig)
{
    TemporaryFolder folder;
    const std::string newer = folder.File("newer");
    WriteNewerContent(newer, {{"Hero", {"901", "902"}}, {"Monster", {"50901", "50902"}}});
    std::string output;
    ASSERT_TRUE(WriteGameContent(newer, folder.File("newer-data"), output)) << output;
    const std::filesystem::path local = std::filesystem::path(folder.File("user")) / "Documents" / "IOS";
    std::filesystem::create_directories(local / "Config");
    std::filesystem::copy_file(folder.File("newer-data") + "/server/IOS/Config/config.assetbundle", local / "Config" / "config.assetbundle");
    std::filesystem::copy_file(folder.File("newer-data") + "/server/IOS/ResourceXML.xml", local / "ResourceXML.xml");

    const GameScriptRun run = RunGameContentScript(folder, "tables-newer.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("damaged"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(local / "Config" / "config.assetbundle")) << "the newer copy was taken for a damaged one";
}

// A line of the log telling of something a screen asks for and lacks: a component, a field, a
// sprite or a texture.
bool TellsOfSomethingMissing(std::string line)
{
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"missing", "could not be", "couldn't be", "not found", "no sprite", "nullreference"})
        if (line.find(word) != std::string::npos)
            return true;
    return false;
}

// Whether `./build.sh goldens` writes that golden from that shot: a script's after.png is the golden
// of the script's name, its shot "<script>-<what>.png" the golden of that name; any other pair would
// have it write another picture there, or none.
bool BuildWritesGoldenFromShot(const std::string& golden, const std::string& shot)
{
    const std::string scripts = SourceDir() + "/tests/Game/scripts/";
    const std::string file = std::filesystem::path(shot).filename().string();
    if (file == "after.png")
        return std::filesystem::exists(scripts + golden + ".txt");
    if (file != golden + ".png")
        return false;
    for (size_t dash = golden.find('-'); dash != std::string::npos; dash = golden.find('-', dash + 1))
        if (std::filesystem::exists(scripts + golden.substr(0, dash) + ".txt"))
            return true;
    return false;
}

TEST(GameMilestone, GoldensAreNamedAsTheBuildWritesThemFromTheirShots)
{
    const struct
    {
        const char* golden;
        const char* shot;
        bool written;
    } cases[] = {
        {"tutorial-team", "run/after.png", true},
        {"tutorial-team-slot", "run/tutorial-team-slot.png", true},
        // A mid-run shot named as the script: the build would write after.png there.
        {"tutorial-team", "run/tutorial-team.png", false},
        // after.png compared with a golden of another name, which the build never writes.
        {"tutorial-3009-from-battle", "run/after.png", false},
        // A shot whose name starts with no script's.
        {"tutorial-slot", "run/tutorial-slot.png", false},
        // A shot of another name than its golden's.
        {"login-progress", "run/progress.png", false},
    };
    for (const auto& pair : cases)
        EXPECT_EQ(BuildWritesGoldenFromShot(pair.golden, pair.shot), pair.written) << pair.golden << " from " << pair.shot;
}

// Each shot (by its golden's name in tests/Game/golden) equals its golden (rewritten instead with
// OVRIN_WRITE_GOLDEN=1, to be looked at before committing), and is the shot `./build.sh goldens`
// writes that golden from.
void ExpectShotsEqualGoldens(std::span<const std::pair<const char*, std::string>> shots, const TemporaryFolder& folder)
{
    for (const auto& [golden, shot] : shots)
    {
        EXPECT_TRUE(BuildWritesGoldenFromShot(golden, shot))
            << "./build.sh goldens would not write tests/Game/golden/" << golden << ".png from " << shot
            << ": a script's after.png is the golden of its name, its other shots <script>-<what>.png";
        const std::string mismatch = MatchOrWriteGolden(shot, SourceDir() + "/tests/Game/golden/" + golden + ".png", folder);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}

// No line of the output tells of something missing.
void ExpectNothingMissing(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(TellsOfSomethingMissing(line)) << line;
}

// A guided run's end: its double's world holds each text of worldHolds, the guide stopped no step
// ("UIGuide: step … stopped") and nothing was missing.
void ExpectWorldHoldsAndNoStepStopped(const GameScriptRun& run, std::initializer_list<const char*> worldHolds)
{
    for (const char* after : worldHolds)
        EXPECT_NE(run.world.find(after), std::string::npos) << after << "\n" << run.world;
    EXPECT_EQ(run.output.find("UIGuide: step"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);
}

// The resource paths of the game's screen prefabs (Game/Content/UI/*.json), sorted.
std::vector<std::string> ScreenPrefabsOfTheContent()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/Game/Content/UI"))
    {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::smatch resource;
        if (std::regex_search(text, resource, std::regex("\"resource\": *\"([^\"]+)\"")))
            paths.push_back(resource[1]);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The login level's content tour shows every screen prefab of the content alone under the UI
// root, each shot against its golden, with nothing missing in the log.
TEST(GameMilestone, ContentTourShowsEveryScreenPrefab)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "content-tour.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::vector<std::string> shown;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_FALSE(TellsOfSomethingMissing(line)) << line;
        if (const size_t at = line.find("the content tour shows "); at != std::string::npos)
            shown.push_back(line.substr(at + std::string("the content tour shows ").size()));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, ScreenPrefabsOfTheContent()) << run.output;

    // The last screen's shot is the script's after.png; the others are named by their prefabs.
    const std::pair<const char*, std::string> shots[] = {{"content-tour-TestScreen", folder.File("content-tour-TestScreen.png")},
                                                         {"content-tour-LoginMainUI", folder.File("content-tour-LoginMainUI.png")},
                                                         {"content-tour-AutoLogin", folder.File("content-tour-AutoLogin.png")},
                                                         {"content-tour-Arena", folder.File("content-tour-Arena.png")},
                                                         {"content-tour-Friend", folder.File("content-tour-Friend.png")},
                                                         {"content-tour-GrowUp", folder.File("content-tour-GrowUp.png")},
                                                         {"content-tour-Checkerboard", folder.File("content-tour-Checkerboard.png")},
                                                         {"content-tour-DailyQuiz", folder.File("content-tour-DailyQuiz.png")},
                                                         {"content-tour-Achievement", folder.File("content-tour-Achievement.png")},
                                                         {"content-tour-TeamPVP", folder.File("content-tour-TeamPVP.png")},
                                                         {"content-tour-VS", folder.File("content-tour-VS.png")},
                                                         {"content-tour-RuneDrag", folder.File("content-tour-RuneDrag.png")},
                                                         {"content-tour", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The frames the BattleFx stage printed: frame number, whether the battle clock was paused, and the
// rest of the line (each model's clip, normalized time and anchors, the atlas frames' sprite, the
// sparks' count and turn).
struct BattleFxLine
{
    int frame;
    bool paused;
    std::string models;
};

std::vector<BattleFxLine> BattleFxLinesOf(const std::string& output)
{
    std::vector<BattleFxLine> lines;
    const std::regex line("^BattleFx frame ([0-9]+)( paused)?: (.*)$");
    std::istringstream text(output);
    for (std::string row; std::getline(text, row);)
        if (std::smatch found; std::regex_match(row, found, line))
            lines.push_back({std::stoi(found[1]), found[2].matched, found[3]});
    return lines;
}

// The effects test level started by name: one line a frame for the three models and the right-side
// sparks; P (frames 30 and 50) pauses the battle clock, which holds every model's clip and time and
// the sparks' count while the lines say paused, and resumes it where it stood; each model goes on to
// its next clip; the shot at frame 70 equals its golden.
TEST(GameMilestone, BattleFxLevelPausesAndResumesTheBattleClock)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "battlefx.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("BattleFx: no hero model"), std::string::npos) << run.output;
    const std::vector<BattleFxLine> lines = BattleFxLinesOf(run.output);
    ASSERT_GE(lines.size(), 60u) << run.output;
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].frame, int(i)) << "one line a frame, in order";
    for (const char* clip : {"knight_", "archer_", "mage_"})
        EXPECT_NE(lines.front().models.find(std::string(clip) + "stand 0.000 pos_center ("), std::string::npos) << lines.front().models;

    // The paused lines form one run, every one the same as the first of them, and the line after
    // it still shows the pose of the pause (the clock moves on from the frame after).
    const auto first = std::find_if(lines.begin(), lines.end(), [](const BattleFxLine& l) { return l.paused; });
    ASSERT_NE(first, lines.end()) << run.output;
    const auto resumed = std::find_if(first, lines.end(), [](const BattleFxLine& l) { return !l.paused; });
    ASSERT_NE(resumed, lines.end()) << run.output;
    EXPECT_EQ(resumed - first, 20) << "P at frames 30 and 50";
    EXPECT_TRUE(std::none_of(resumed, lines.end(), [](const BattleFxLine& l) { return l.paused; }));
    for (auto paused = first; paused != resumed; ++paused)
        EXPECT_EQ(paused->models, first->models) << "frame " << paused->frame;
    EXPECT_EQ(resumed->models, first->models);
    EXPECT_NE(std::next(resumed)->models, first->models) << "the clock resumed";
    EXPECT_NE((first - 1)->models, (first - 2)->models) << "the clock ran before the pause";

    // Each model went on past its first clip, and the atlas frames past their first sprite.
    for (const char* clip : {"knight_attack", "archer_attack", "mage_attack"})
        EXPECT_NE(lines.back().models.find(clip), std::string::npos) << lines.back().models;
    EXPECT_NE(lines.front().models.find(" frames ui_bb_tbk_bai"), std::string::npos) << lines.front().models;
    EXPECT_EQ(lines.back().models.find(" frames ui_bb_tbk_bai"), std::string::npos) << lines.back().models;
    // The right-side sparks were mirrored once (half a turn, not a whole one) and are alive.
    std::smatch sparks;
    ASSERT_TRUE(std::regex_search(lines.back().models, sparks, std::regex(" sparks ([0-9]+) turned 180$")))
        << lines.back().models;
    EXPECT_GT(std::stoi(sparks[1]), 0);

    const std::string mismatch = MatchOrWriteGolden(run.shot, SourceDir() + "/tests/Game/golden/battlefx.png", folder);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The states the battle manager printed, in order.
std::vector<std::string> BattleStatesOf(const std::string& output)
{
    std::vector<std::string> states;
    const std::regex change("ZemmoManager: state (?:[A-Za-z]+ -> )?([A-Za-z]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), change); it != std::sregex_iterator(); ++it)
        states.push_back((*it)[1]);
    return states;
}

// Each action the shown battle played, as "round R T:C attack|skill rage F | t:c kind K hurt H...".
std::vector<std::string> ShownBattleRecords(const std::string& output)
{
    std::vector<std::string> records;
    const std::regex action("ZemmoManager: action [0-9]+ round ([0-9]+) team ([0-9]+) cell ([0-9]+) ([a-z]+ rage -?[0-9]+)(.*)");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch m; std::regex_match(line, m, action))
            records.push_back("round " + m[1].str() + " " + m[2].str() + ":" + m[3].str() + " " + m[4].str() + m[5].str());
    return records;
}

// The same of a headless transcript's action lines ("round R turn N T:C kind rage F | t:c <hurt
// kind's name> hurt H drains ... buffs ..."), the hurt kinds by their numbers.
std::vector<std::string> HeadlessBattleRecords(const std::string& transcript)
{
    static const std::vector<std::string> kinds = {"nothing", "invincible", "physical-immune", "magic-immune", "dodge",
                                                   "block",   "critical",   "heal",            "hit",          "absorbed"};
    std::vector<std::string> records;
    const std::regex action("round ([0-9]+) turn [0-9]+ ([0-9]+:[0-9]+ [a-z]+ rage -?[0-9]+)(.*)");
    const std::regex hit("\\| ([0-9]+:[0-9]+) ([a-z-]+) hurt (-?[0-9]+) ");
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch m; std::regex_match(line, m, action))
        {
            std::string record = "round " + m[1].str() + " " + m[2].str();
            const std::string hits = m[3].str();
            for (auto it = std::sregex_iterator(hits.begin(), hits.end(), hit); it != std::sregex_iterator(); ++it)
            {
                const auto kind = std::find(kinds.begin(), kinds.end(), (*it)[2].str());
                record += " | " + (*it)[1].str() + " kind " + std::to_string(kind - kinds.begin()) + " hurt " + (*it)[3].str();
            }
            records.push_back(record);
        }
    return records;
}

// A battle file played on the battle level as `./build.sh run -battle FILE` plays it: the manager
// goes from Ready through the fight to Win, each state change and action logged with the result
// line, the heroes' strikes on the one monster among them; the last frame, both grids with the
// winners on their cells, equals its golden. 16:9 so the main camera is fitted to 288.
TEST(GameMilestone, BattleFilePlaysToItsResultOnTheBattleLevel)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentOptions(
        folder, "-battle '" + SourceDir() + "/tests/Game/Battle/battles/short.json' -frames 300 -width 320 -height 180");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("-battle: "), run.output.find("-battle: " + SourceDir())) << "the file was read";
    const std::vector<std::string> expected{"Ready", "Init", "Takesplace", "War", "Haswar", "Win"};
    EXPECT_EQ(BattleStatesOf(run.output), expected) << run.output;
    EXPECT_NE(run.output.find("ZemmoManager: result Win"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ZemmoManager: action "), std::string::npos) << "each action is logged";
    EXPECT_NE(run.output.find(" team 1 cell "), std::string::npos) << "the heroes acted";
    EXPECT_EQ(run.output.find("the battle cannot be set up"), std::string::npos) << run.output;

    const std::string mismatch = MatchOrWriteGolden(run.shot, SourceDir() + "/tests/Game/golden/battle.png", folder);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The three-wave chapter battle on the battle level under an input script and a seed: the heroes
// walk to each wave and strike, each wave comes in after the one before fell (Haswar, then Over
// while the next one rides in), and the third one's fall wins; the shown battle's records are the
// ones the headless battle of the same file gives (its golden transcript, which the battle tests
// hold the tool to); the script's shot of a hero mid-strike with both sides on their grids equals
// its golden.
TEST(GameMilestone, ThreeWaveBattleStrikesThroughEachWaveWithTheHeadlessBattlesRecords)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentOptions(
        folder, "-battle '" + SourceDir() + "/tests/Game/Battle/battles/chapter3waves.json' -input '" + SourceDir() +
                    "/tests/Game/scripts/battle-waves.txt' -frames 3000 -seed 7 -width 320 -height 180");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected{"Ready", "Init",   "Takesplace", "War", "Haswar", "Over",
                                            "War",   "Haswar", "Over",       "War", "Haswar", "Win"};
    EXPECT_EQ(BattleStatesOf(run.output), expected) << run.output;
    EXPECT_NE(run.output.find("ZemmoManager: result Win after round 2, wave 3 of 3"), std::string::npos) << run.output;
    std::ifstream golden(SourceDir() + "/tests/Game/Battle/golden/chapter3waves.txt");
    const std::string transcript{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
    const std::vector<std::string> headless = HeadlessBattleRecords(transcript);
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(ShownBattleRecords(run.output), headless);
    EXPECT_EQ(run.output.find("the battle cannot be set up"), std::string::npos) << run.output;

    const std::pair<const char*, std::string> shots[] = {{"battle-waves-mid", folder.File("battle-waves-mid.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The requests after the sign-in (its server list, login and player data) and without heartbeats,
// one line each, their times masked and without the tutorial steps their answers finished, which
// StepsFinished reads.
std::vector<std::string> RequestsAfterSignIn(const std::string& requests)
{
    std::vector<std::string> kept;
    std::istringstream lines(Masked(requests));
    for (std::string line; std::getline(lines, line);)
    {
        const bool signIn = line.find("\"name\": \"ID_ServerList\"") != std::string::npos ||
                            line.find("\"name\": \"ID_Login\"") != std::string::npos ||
                            line.find("\"name\": \"ID_PlayerData\"") != std::string::npos;
        if (!signIn && !line.empty())
            kept.push_back(std::regex_replace(line, std::regex(", \"steps_finished\": \\[[0-9, ]*\\]"), ""));
    }
    return kept;
}

// The tutorial steps the double's answers finished (the FinishGuide each announced), in the log's
// order.
std::vector<int> StepsFinished(const std::string& requests)
{
    std::vector<int> steps;
    std::istringstream lines(requests);
    for (std::string line; std::getline(lines, line);)
        if (const nlohmann::json request = nlohmann::json::parse(line, nullptr, false); request.is_object() && request.contains("steps_finished"))
            for (const nlohmann::json& step : request["steps_finished"])
                steps.push_back(step.get<int>());
    return steps;
}

// A game-server request as RequestsAfterSignIn lists it: its body as the double decodes it ("null"
// for none), id and name.
std::string GameRequest(const std::string& body, int id, const std::string& name)
{
    return "{\"body\": " + body + ", \"fault\": \"\", \"id\": " + std::to_string(id) + ", \"name\": \"" + name +
           "\", \"refused\": \"\", \"server\": \"GAME\", \"time\": 0}";
}

// The boxes' test level signed in to the double (boxes.json): the stamina purchase box shows the
// third of VIP 2's four purchases at 50 gold and buys once, the potion box uses one potion, the
// confirm box is cancelled, the information box, a locked button's tip, a long press and a click,
// and a dungeon source row leads to its section. The double hears exactly the purchase and the
// potion use (refused: the world gives the potion no use, so nothing answers it, as before),
// nothing for the cancelled confirm; each box's shot equals its golden.
TEST(GameMilestone, BoxesLevelBuysOnceUsesAPotionAndShowsEachBox)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "boxes.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  R"({"body": {"Result": 0, "Type": 2}, "fault": "", "id": 80, "name": "ID_BuyTime", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 7, "Num": 1, "Target": 0}, "fault": "", "id": 18, "name": "ID_UseItem", "refused": "item 121001 has no use", "server": "GAME", "time": 0})"}))
        << run.requests;
    // The row loads its section's screen, which the test level has no screen manager to enter.
    EXPECT_NE(run.output.find("UIQuickEnter: no registered screen UIDungeonSection"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);

    const std::pair<const char*, std::string> shots[] = {
        {"boxes-purchase", folder.File("boxes-purchase.png")}, {"boxes-potion", folder.File("boxes-potion.png")},
        {"boxes-confirm", folder.File("boxes-confirm.png")},   {"boxes-info", folder.File("boxes-info.png")},
        {"boxes-tip", folder.File("boxes-tip.png")},           {"boxes", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The screen framework's test level signed in to the double (framework.json: level 9): two
// features open through the navigation and close in the other order, the arena one level above
// the player only tips; the item box shows the equipment at level 9, the confirm box sends its
// request, the received items' list hides after 3 s and three tips float up, fade and are gone
// (the script waits for the last to go). The double hears
// only the confirmed refresh (refused: the world holds no wanted missions); each step's shot
// equals its golden.
TEST(GameMilestone, FrameworkLevelOpensFeaturesAndShowsEachPopup)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "framework.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  R"({"body": {"Type": 0, "Way": 1}, "fault": "", "id": 195, "name": "ID_FreshActivityMon", "refused": "no wanted missions of kind 0", "server": "GAME", "time": 0})"}))
        << run.requests;
    // The screens' own lines in the order they came: entered as opened, closed the other way round.
    size_t from = 0;
    for (const char* line : {"UIFrameworkTestTask entered", "UIFrameworkTestTask exited", "6001:12345", "5001:3", "3001:2"})
    {
        const size_t at = run.output.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << " after offset " << from << "\n" << run.output;
        from = at == std::string::npos ? from : at;
    }
    EXPECT_EQ(run.output.find("UIPrefabs/Arena"), std::string::npos) << "the gated feature loads nothing\n" << run.output;
    ExpectNothingMissing(run.output);

    const std::pair<const char*, std::string> shots[] = {
        {"framework-open", folder.File("framework-open.png")},         {"framework-item", folder.File("framework-item.png")},
        {"framework-confirm", folder.File("framework-confirm.png")},   {"framework-received", folder.File("framework-received.png")},
        {"framework", run.shot},                                       {"framework-fading", folder.File("framework-fading.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A float preference the player stored in its user defaults under the run's user folder (the
// form tests/Game/doubles/preferences.py writes); NaN when the file holds no float of that key.
float StoredFloatPreference(const TemporaryFolder& folder, const std::string& key)
{
    std::ifstream file(folder.File("user") + "/Library/Preferences/defaults", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto word = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    const std::string entry = std::string(1, '\x02') + word(uint32_t(key.size())) + key + word(4);
    const size_t at = bytes.find(entry);
    if (at == std::string::npos || at + entry.size() + 4 > bytes.size())
        return std::nanf("");
    float value = 0;
    std::memcpy(&value, bytes.data() + at + entry.size(), sizeof(value));
    return value;
}

// The sign-in ends in the main city (main-city.txt over city.json): the first listed server is
// entered from the auto-login panel, the player data answer loads "MainUI", and its heads-up display
// shows the world's player with the mail count 3 (mails in states 1, 2, 3, 3, 1) and the mail and
// task red dots, and at the double's 19:57:10 the dimmed world boss countdown "[FF0000]02:49". The
// mail screen then opens the first unread mail (Cmd 1) and takes its attachments (Cmd 2): the
// obtained-items list shows both, the double deletes the mail and the next one opens; that request
// turns the double's clock to 20:00:00 and the countdown to "[00ff66]29:59". The head opens the own
// info panel, whose one head row, picked, becomes the player's head there and on the HUD; a player found on the friends screen's search page and looked up opens his profile with
// his two heroes over it. The settings panel's
// music slider is dragged to 0.3 and a gift word redeemed, which goes unanswered: the waiting box
// follows its timeline (nothing, the animation at 1 s, the buttons at 7 s) and try again sends the
// kept frame once more. The script checks the labels and the box;
// each shot equals its golden and the double's log holds exactly these requests.
TEST(GameMilestone, MainCityShowsTheWorldsPlayerAfterTheSignIn)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "main-city.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(FindRequest(run.requests, 2, "ID_Login", "GAME", "[^\n]*\"Uid\": \"city-rook\""), std::string::npos)
        << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Cmd": 1, "Id": 9001}, "fault": "", "id": 55, "name": "ID_CmdEmail", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Cmd": 2, "Id": 9001}, "fault": "", "id": 55, "name": "ID_CmdEmail", "refused": "", "server": "GAME", "time": 0})",
                  // The head picked on the own info panel.
                  R"({"body": {"Id": 1, "Result": 0}, "fault": "", "id": 28, "name": "ID_ChangeHead", "refused": "", "server": "GAME", "time": 0})",
                  // The friends screen's search, then the look-up of the player found.
                  R"({"body": {"Sname": "Knight"}, "fault": "", "id": 103, "name": "ID_SearchFriend", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 10003, "Slot": 0}, "fault": "", "id": 107, "name": "ID_LookUpInfo", "refused": "", "server": "GAME", "time": 0})",
                  // The unanswered gift word, and its kept frame sent again once by try again.
                  R"({"body": {"Word": "CITY2027"}, "fault": "", "id": 207, "name": "ID_GetGiftWord", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Word": "CITY2027"}, "fault": "", "id": 207, "name": "ID_GetGiftWord", "refused": "", "server": "GAME", "time": 0})"}))
        << run.requests;
    ExpectNothingMissing(run.output);
    // The music slider stored its value; the effects slider, untouched, stored nothing.
    EXPECT_EQ(StoredFloatPreference(folder, "Music"), 0.3f);
    EXPECT_TRUE(std::isnan(StoredFloatPreference(folder, "Sound")));
    const std::pair<const char*, std::string> shots[] = {{"main-city", run.shot},
                                                         {"main-city-mail", folder.File("main-city-mail.png")},
                                                         {"main-city-taken", folder.File("main-city-taken.png")},
                                                         {"main-city-boss", folder.File("main-city-boss.png")},
                                                         {"main-city-info", folder.File("main-city-info.png")},
                                                         {"main-city-head", folder.File("main-city-head.png")},
                                                         {"main-city-profile", folder.File("main-city-profile.png")},
                                                         {"main-city-settings", folder.File("main-city-settings.png")},
                                                         {"main-city-waiting", folder.File("main-city-waiting.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The sheet's life, attack and defences of a hero row at a level as the independent model of the
// formulas (tests/GameUI/hero_formulas.py) computes them over the content's tables, rounded as the
// sheet shows them, in the script's escaped form; empty when the model has no such row.
std::string HeroSheetAttributesOfTheModel(uint32_t heroId, uint32_t level)
{
    int status = -1;
    const std::string lines = RunCommandOutput("/usr/bin/python3 '" + SourceDir() + "/tests/GameUI/hero_formulas.py' '" + SourceDir() +
                                                   "/Game/Content/Tables' " + std::to_string(level),
                                               &status);
    std::istringstream rows(lines);
    for (std::string row; std::getline(rows, row);)
    {
        std::istringstream fields(row);
        uint32_t id = 0, lv = 0;
        float str = 0, dex = 0, inte = 0, con = 0, attack = 0, phydef = 0, magdef = 0;
        if (!(fields >> id >> lv >> str >> dex >> inte >> con >> attack >> phydef >> magdef) || id != heroId || lv != level)
            continue;
        auto shown = [](float value) { return std::to_string(std::lround(value)); };
        return "生命    " + shown(con) + "\\n物攻    " + shown(attack) + "\\n物防    " + shown(phydef) + "\\n法防    " + shown(magdef);
    }
    return {};
}

// The hero screens from the main city (heroes.txt over heroes.json): the bag sorts three ways, the
// fragment row at its summon count summons Reed Archer (the double logs the compound, the hero
// joins as Cid 26, its card pops up over the bag and its close button hides it), the sheet shows Ashen Squire's attributes at level 8 as the model of the
// formulas computes them (the script checks the labels against the values this test derives),
// level-up takes three taps (a use request each, the double's answers giving the experience) and
// one auto-use run over what is left (one quick-use request with both stacks' counts), and the
// advancement screen, stepped from Ashen Squire (below its level) to Storm Mage, advances it (the
// double takes exactly the materials and silver it shows and makes it Night Blade, one quality
// up). Each step's shot equals its golden.
TEST(GameMilestone, HeroScreensSortSummonShowTheSheetLevelUpAndAdvance)
{
    const std::string model = HeroSheetAttributesOfTheModel(101, 8);
    ASSERT_FALSE(model.empty());
    std::ifstream scriptFile(SourceDir() + "/tests/Game/scripts/heroes.txt");
    const std::string script((std::istreambuf_iterator<char>(scriptFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(script.find("lb_info3\" text \"" + model + "\\n"), std::string::npos) << model;

    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "heroes.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string use =
        R"({"body": {"Id": 41, "Num": 1, "Target": 21}, "fault": "", "id": 18, "name": "ID_UseItem", "refused": "", "server": "GAME", "time": 0})";
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 31, "Num": 1}, "fault": "", "id": 34, "name": "ID_CompoundItem", "refused": "", "server": "GAME", "time": 0})",
                  use, use, use,
                  R"({"body": {"Id": 21, "Items": [{"Id": 5101, "Num": 1, "Prob": 0}, {"Id": 5102, "Num": 1, "Prob": 0}]}, "fault": "", "id": 72, "name": "ID_QuickUseItem", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Netid": 23}, "fault": "", "id": 47, "name": "ID_HeroAdvance", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 1, "Result": 0}, "fault": "", "id": 121, "name": "ID_StartHeroLoad", "refused": "", "server": "GAME", "time": 0})"}))
        << run.requests;
    // The granted floor waits for its battle's result.
    EXPECT_NE(run.world.find(R"("fighting": 1)"), std::string::npos) << run.world;
    // Ashen Squire holds the 2,400 experience of the five pieces (3,200 complete level 8); Storm
    // Mage became Night Blade for the 3,000 silver and the three of each material, all there were.
    for (const char* held : {R"("Cid": 26, "ActorId": 102)", R"("Cid": 21, "ActorId": 101, "PlayerId": 10001, "Lv": 8, "Quality": 2, "Exp": 2440)",
                             R"("Cid": 23, "ActorId": 106, "PlayerId": 10001, "Lv": 30, "Quality": 4)", R"("Silver": 49000)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    for (const char* gone : {"\"ItemId\": 7002", "\"ItemId\": 5101", "\"ItemId\": 5102", "\"ItemId\": 3001", "\"ItemId\": 3002"})
        EXPECT_EQ(run.world.find(gone), std::string::npos) << "used up: " << gone << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"heroes-bag", folder.File("heroes-bag.png")},
                                                         {"heroes-card", folder.File("heroes-card.png")},
                                                         {"heroes-card-closed", folder.File("heroes-card-closed.png")},
                                                         {"heroes-sheet", folder.File("heroes-sheet.png")},
                                                         {"heroes-lvup", folder.File("heroes-lvup.png")},
                                                         {"heroes-advance", folder.File("heroes-advance.png")},
                                                         {"heroes-advanced", folder.File("heroes-advanced.png")},
                                                         {"heroes-road-ready", folder.File("heroes-road-ready.png")},
                                                         {"heroes", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The shops, tasks, VIP, level-up rewards and hall of fame from the main city (shops-tasks.txt
// over shops.json): the shop button opens the silver page, so the three shops are asked for silver
// first; the gold shop's half-price slot is bought at the price it shows and the shop restocked
// early; the task list shows the main line first, and the daily tab's finished task is claimed
// (its successor takes its row), and the main line's go button opens its dungeon section; the VIP 1
// gift pack is claimed and gold goods bought; the level-20 milestone is claimed;
// the hall of fame asks for the glory board (112, no body) on entry and for the fight ranking
// (type 1) on its tab. The double hears exactly these requests and its world ends with the bought
// items in the bag, the claimed flags set and the currencies spent and gained; each shot equals
// its golden.
TEST(GameMilestone, ShopsTasksVipLevelRewardsAndHallOfFameFromTheMainCity)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "shops-tasks.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  clock,
                  // The shop's entry checks the clock and asks for the entered shop first.
                  clock,
                  GameRequest(R"({"Fresh": 0, "Id": 1008, "Time": 0})", 15, "ID_ShopData"),
                  GameRequest(R"({"Fresh": 0, "Id": 1009, "Time": 0})", 15, "ID_ShopData"),
                  GameRequest(R"({"Fresh": 0, "Id": 1001, "Time": 0})", 15, "ID_ShopData"),
                  GameRequest(R"({"ShopId": 1009, "Slot": 1})", 16, "ID_BuyItem"),
                  GameRequest(R"({"Id": 1009})", 64, "ID_FreshShop"),
                  GameRequest(R"({"Id": 2101, "Res": 0})", 111, "ID_FinishTask"),
                  GameRequest(R"({"Lv": 1, "Result": 0, "Type": 2})", 79, "ID_VipPrize"),
                  GameRequest(R"({"Stype": 1, "Type": 2})", 188, "ID_ECShopDatas"),
                  GameRequest(R"({"Id": 502})", 190, "ID_BuyECShopItem"),
                  GameRequest(R"({"Lv": 20, "Result": 0})", 78, "ID_LvPrize"),
                  GameRequest("null", 112, "ID_GloryDatas"),
                  GameRequest(R"({"Type": 1})", 113, "ID_RankDatas")}))
        << run.requests;
    // 180 gold: 37 for the half-price goods, 20 for the restock, 20 from the daily task, 20 from
    // the VIP 1 pack, 30 for the gold goods and 30 from the level-20 milestone, with its 2,000
    // silver. The daily task's successor took its place in the list.
    for (const char* held : {R"("Silver": 54000, "Gold": 163)", R"("PrizeLv": 3)", R"("Vip": {"Lv": 1, "Rmb": 12.5, "LvPrize": 1})",
                             R"("ItemId": 3001, "Num": 7)", R"("ItemId": 3002, "Num": 1)", R"({"Id": 1009, "Time": 1798801200, "Fresh": 2)",
                             R"("State": 0, "need": 1}, {"TaskId": 2102, "Type": 1, "Num": 0, "State": 0, "need": 5, "Pretask": 2101}, {"TaskId": 2201)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"shops-tasks-gold", folder.File("shops-tasks-gold.png")},
                                                         {"shops-tasks-restock", folder.File("shops-tasks-restock.png")},
                                                         {"shops-tasks-restocked", folder.File("shops-tasks-restocked.png")},
                                                         {"shops-tasks-task-list", folder.File("shops-tasks-task-list.png")},
                                                         {"shops-tasks-task-claimed", folder.File("shops-tasks-task-claimed.png")},
                                                         {"shops-tasks-task-all", folder.File("shops-tasks-task-all.png")},
                                                         {"shops-tasks-section", folder.File("shops-tasks-section.png")},
                                                         {"shops-tasks-vip", folder.File("shops-tasks-vip.png")},
                                                         {"shops-tasks-vip-goods", folder.File("shops-tasks-vip-goods.png")},
                                                         {"shops-tasks-levels", folder.File("shops-tasks-levels.png")},
                                                         {"shops-tasks-glory", folder.File("shops-tasks-glory.png")},
                                                         {"shops-tasks", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The version check's stamp of a time: "?tmp=" and the local minute and day of the year.
std::string StampOf(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return "?tmp=" + std::to_string(local.tm_min) + std::to_string(local.tm_yday + 1);
}

// login.txt on the written content in a thread of its own; once file is written in watched (or the
// player ended without it) onWritten runs, with whether it was, and the run is waited for.
GameScriptRun RunLoginUntilWritten(const TemporaryFolder& folder, const std::string& options, const std::string& watched,
                                   const std::string& file, const std::function<void(bool)>& onWritten)
{
    std::atomic<bool> done{false};
    GameScriptRun run;
    std::thread player([&] {
        run = RunGameContentPlayer(folder, folder.File("game"), "login.txt", options);
        done = true;
    });
    onWritten(WaitForFileWritten(watched, file, done));
    player.join();
    return run;
}

// The login scene as a returning player sees it on a first start of this version: the server
// (login.txt's settings) lists version 3 against the shipped 2 and a new, a newer and an unchanged
// bundle. The progress panel shows while the newer configuration is in flight (the double holds it
// until the panel's shot is written), then the auto-login panel with the gate's five servers and
// the two recent ones of the preferences; only the two changed bundles are fetched, each with the
// stamp of the run's minute and day; the tapped server, the double's GAME, gets the login with the
// remembered account after the gate's server list; both shots equal their goldens.
TEST(GameMilestone, LoginFetchesExactlyTheChangedBundlesUnderTheProgressPanel)
{
    TemporaryFolder folder;
    const std::string bundle = folder.File("game");
    std::string written;
    ASSERT_TRUE(WriteScriptContent(folder, "login.txt", written)) << written;
    SignInDouble game = StartWorldDouble(folder, "login.txt");
    ASSERT_NE(game.GatePort(), 0) << game.Finish();
    ResourceServerDouble resources(SourceDir() + "/tests/Game/doubles/http_server.py", bundle + "/Data/server");
    ASSERT_TRUE(resources.Started());
    EXPECT_NE(resources.Command(R"({"cmd": "fault", "kind": "hold", "path": "/IOS/Config/config.assetbundle"})").find("true"), std::string::npos);

    const std::time_t started = std::time(nullptr);
    bool shot = false;
    const GameScriptRun run = RunLoginUntilWritten(
        folder, "-resources " + resources.URL("/") + " -gate 127.0.0.1:" + std::to_string(game.GatePort()), folder.Path(),
        "login-progress.png", [&](bool happened) {
            shot = happened;
            resources.Command(R"({"cmd": "release"})");
        });
    const std::time_t ended = std::time(nullptr);
    game.Finish();
    ASSERT_TRUE(shot) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The two version files, then exactly the new and the newer bundle, all with one stamp of the
    // run's time.
    std::set<std::string> stamps;
    for (std::time_t when = started - 60; when <= ended; when += 30)
        stamps.insert(StampOf(when));
    stamps.insert(StampOf(ended));
    const std::vector<std::string> paths = resources.Paths();
    ASSERT_EQ(paths.size(), 4u) << ::testing::PrintToString(paths);
    const std::string stamp = paths[0].substr(paths[0].find('?'));
    EXPECT_TRUE(stamps.count(stamp)) << stamp;
    EXPECT_EQ(paths, (std::vector<std::string>{"/IOS/Version.xml" + stamp, "/IOS/ResourceXML.xml" + stamp,
                                               "/IOS/Config/config.assetbundle" + stamp, "/IOS/Config/notice.assetbundle" + stamp}));
    // The unchanged bundle is the shipped copy; the changed ones were saved with the list.
    const std::filesystem::path local = std::filesystem::path(folder.File("user")) / "Documents" / "IOS";
    EXPECT_TRUE(std::filesystem::exists(local / "Config" / "config.assetbundle"));
    EXPECT_TRUE(std::filesystem::exists(local / "Config" / "notice.assetbundle"));
    EXPECT_FALSE(std::filesystem::exists(local / "Config" / "tips.assetbundle"));

    // The gate gave its servers, then the chosen one (the double's GAME) had the login with the
    // remembered account of the world, and nothing on either was refused.
    const std::string requests = Masked(RequestsOf(folder));
    const size_t serverList = FindRequest(requests, 7, "ID_ServerList", "GATE");
    const size_t login = FindRequest(requests, 2, "ID_Login", "GAME", "[^\n]*\"Pf\": 1, [^\n]*\"Uid\": \"loopback-rook\"");
    ASSERT_NE(login, std::string::npos) << requests;
    EXPECT_NE(serverList, std::string::npos) << requests;
    EXPECT_LT(serverList, login) << requests;
    EXPECT_FALSE(std::regex_search(requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << requests;
    EXPECT_NE(run.output.find("id:127.0.0.1port:" + std::to_string(game.GamePort())), std::string::npos) << run.output;

    const std::pair<const char*, std::string> shots[] = {{"login-progress", folder.File("login-progress.png")}, {"login", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A first start killed once the first changed bundle and the list naming it are saved (the double
// holds the second): the restart fetches only the second.
TEST(GameMilestone, LoginKilledAfterTheFirstBundleFetchesOnlyTheSecondOnRestart)
{
    TemporaryFolder folder;
    const std::string bundle = folder.File("game");
    std::string written;
    ASSERT_TRUE(WriteScriptContent(folder, "login.txt", written)) << written;
    const std::filesystem::path local = std::filesystem::path(folder.File("user")) / "Documents" / "IOS";
    std::filesystem::create_directories(local);
    SignInDouble game = StartWorldDouble(folder, "login.txt");
    ASSERT_NE(game.GatePort(), 0) << game.Finish();
    const std::string gate = " -gate 127.0.0.1:" + std::to_string(game.GatePort());
    {
        ResourceServerDouble resources(SourceDir() + "/tests/Game/doubles/http_server.py", bundle + "/Data/server");
        ASSERT_TRUE(resources.Started());
        resources.Command(R"({"cmd": "fault", "kind": "hold", "path": "/IOS/Config/notice.assetbundle"})");
        // The local list is saved after each file it names.
        bool saved = false;
        const GameScriptRun run = RunLoginUntilWritten(folder, "-resources " + resources.URL("/") + gate, local.string(), "ResourceXML.xml",
                                                       [&](bool happened) {
                                                           saved = happened;
                                                           std::ifstream pidFile(folder.File("player.pid"));
                                                           pid_t pid = 0;
                                                           pidFile >> pid;
                                                           if (saved && pid > 0)
                                                               kill(pid, SIGKILL);
                                                           resources.Command(R"({"cmd": "release"})");
                                                       });
        ASSERT_TRUE(saved) << run.output;
        EXPECT_NE(run.exitCode, 0) << run.output;
        const std::vector<std::string> paths = resources.Paths();
        ASSERT_GE(paths.size(), 3u);
        EXPECT_EQ(paths[2].substr(0, paths[2].find('?')), "/IOS/Config/config.assetbundle");
    }
    ASSERT_TRUE(std::filesystem::exists(local / "Config" / "config.assetbundle"));

    ResourceServerDouble resources(SourceDir() + "/tests/Game/doubles/http_server.py", bundle + "/Data/server");
    ASSERT_TRUE(resources.Started());
    const GameScriptRun run = RunGameContentPlayer(folder, bundle, "login.txt", "-resources " + resources.URL("/") + gate);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> paths;
    for (const std::string& path : resources.Paths())
        paths.push_back(path.substr(0, path.find('?')));
    EXPECT_EQ(paths, (std::vector<std::string>{"/IOS/Version.xml", "/IOS/ResourceXML.xml", "/IOS/Config/notice.assetbundle"}));
    EXPECT_TRUE(std::filesystem::exists(local / "Config" / "notice.assetbundle"));
}

// The daily rewards from the main city (activities.txt over opening.json): liveness at 79 points
// claims chest 3, the monthly sign-in signs the sixth day and a second tap only tips, the sign-in
// moves the double's clock past the online wave's time and that wave is claimed, and the lucky
// roller's spin stops on its drawn prize, which the tip names. The double hears
// each claim once and its world ends with the claim flags, the sign-in bits and the next wave;
// each shot equals its golden.
TEST(GameMilestone, DailyRewardsAreClaimedOnceEachFromTheMainCity)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "activities.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The second sign-in tap asks nothing: today's bit is set.
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest(R"({"Score": 60})", 200, "ID_GetLivenessPrize"),
                                        GameRequest("null", 208, "ID_MonSignPrize"), GameRequest("null", 203, "ID_OnLinePrize"),
                                        GameRequest("null", 187, "ID_Roulette")}))
        << run.requests;
    // Chest 3's flag joins 1 and 2; day 6 and today's bit (31) are signed; wave 3 waits 600 s from
    // the clock the sign-in moved.
    // The spin paid 3,000 silver and drew prize 3.
    for (const char* held : {R"("Score": 79, "Prize": 7)", R"("MonSign": 2147483711)", R"("Id": 3, "State": 0, "Time": 1798964500)",
                             R"("Silver": 49000)", R"("roller_draws": [3])"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"activities-liveness", folder.File("activities-liveness.png")},
                                                         {"activities-checkin", folder.File("activities-checkin.png")},
                                                         {"activities-online", folder.File("activities-online.png")},
                                                         {"activities-spin", folder.File("activities-spin.png")},
                                                         {"activities", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Three players' city contention on one double (cities.json), each with its own script, account,
// user folder and request log: Birch collects River Fort's 450 silver and gives the city up; once
// Birch's last shot is written, Ash and Cedar sign in together and both draw River Fort under its
// garrison, as the double holds it. Ash's refresh costs 20 of its 30 gold and Cedar's is free, each
// moving its own offer on; Ash's attack on Oak Town is short of siege tokens (2 of 3) and sends
// nothing, Cedar's panel counts 9 of 3. Each player's log holds exactly its own requests, the world
// ends as they left it, and each shot equals its golden.
TEST(GameMilestone, ThreePlayersContendForCitiesOnOneServer)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(
        folder, "cities.json",
        {{"cities-b.txt", 10002, -1, ""}, {"cities-a.txt", 10001, 0, "after.png"}, {"cities-c.txt", 10003, 0, "after.png"}});
    ASSERT_TRUE(run.started) << run.output;
    for (const GameScriptRun& player : run.players)
        ASSERT_EQ(player.exitCode, 0) << player.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), cities = GameRequest("null", 91, "ID_MyCityData");
    const std::string refresh = GameRequest("null", 99, "ID_FreshCity");
    EXPECT_EQ(RequestsAfterSignIn(run.players[0].requests),
              (std::vector<std::string>{clock, cities, GameRequest("null", 193, "ID_GetCityProduce"),
                                        GameRequest(R"({"Id": 102})", 96, "ID_GiveUpCity"), cities}))
        << run.players[0].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[1].requests), (std::vector<std::string>{clock, cities, refresh}))
        << run.players[1].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[2].requests), (std::vector<std::string>{clock, cities, refresh}))
        << run.players[2].requests;
    // Every request of the three reached the double's own log, and none was refused or faulted.
    EXPECT_EQ(RequestsAfterSignIn(run.requests).size(), 11u) << run.requests;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;

    // River Fort back under a garrison with its silver collected; Ash's gold spent; both offers moved on.
    for (const char* held : {R"("Id": 102, "CityId": 10002, "Owner": {"Id": 0}, "Produce": 0)",
                             R"("Nickname": "Birch", "Lv": 34, "PlayerId": 10002, "Faction": 2, "Gold": 0, "Silver": 950)",
                             R"("Nickname": "Ash", "Lv": 36, "PlayerId": 10001, "Faction": 1, "Gold": 10, "Silver": 1000)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    const std::regex movedOn(R"("city_offer": 3)");
    EXPECT_EQ(std::distance(std::sregex_iterator(run.world.begin(), run.world.end(), movedOn), std::sregex_iterator()), 2)
        << run.world;
    for (const GameScriptRun& player : run.players)
        ExpectNothingMissing(player.output);
    const std::pair<const char*, std::string> shots[] = {
        {"cities-b-held", run.folders[0]->File("cities-b-held.png")},   {"cities-b-own", run.folders[0]->File("cities-b-own.png")},
        {"cities-b", run.players[0].shot},                              {"cities-a-drawn", run.folders[1]->File("cities-a-drawn.png")},
        {"cities-a", run.players[1].shot},                              {"cities-c", run.players[2].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The attack of a player's hero as the independent model of the combined records
// (tests/Game/Battle/hero_attributes.py) computes it over the content's tables, rounded as the team
// screen's panel shows it, for the player's record in a double's world (its team positions
// unwrapped into the model's worn pieces); -1 when the model gives none.
long TeamHeroAttackOfTheModel(const std::string& playerJson, uint32_t cid, const TemporaryFolder& folder)
{
    nlohmann::json player = nlohmann::json::parse(playerJson);
    for (nlohmann::json& member : player["team"])
    {
        nlohmann::json worn = nlohmann::json::array();
        for (const nlohmann::json& position : member.value("Eq", nlohmann::json::array()))
            if (position.contains("Eq"))
            {
                nlohmann::json piece = position["Eq"];
                piece["Slot"] = position["Slot"];
                worn.push_back(piece);
            }
        member["Eq"] = worn;
    }
    const std::string file = folder.File("model-player.json");
    std::ofstream(file) << player.dump();
    const std::string lines = RunCommandOutput("/usr/bin/python3 '" + SourceDir() + "/tests/Game/Battle/hero_attributes.py' '" +
                                               SourceDir() + "/Game/Content/Tables' '" + file + "'");
    std::istringstream rows(lines);
    for (std::string row; std::getline(rows, row);)
    {
        std::istringstream fields(row);
        uint32_t id = 0;
        std::string field;
        float value = 0;
        if (fields >> id >> field >> value && id == cid && field == "attack")
            return std::lround(value);
    }
    return -1;
}

// The bag, the compound screen and the equipment screen from the main city (equip-evolve-refine.txt
// over equip-evolve-refine.json): the backpack's material tab sells two of the stack of five (the
// sale box, closed once and opened again at 1/5, at 2/5 and 60 silver), and its gem tab leads to the
// compound screen, where two compounds of the garnets cost 1,000 silver. Both closed, the city's
// team button opens the team screen on the one hero, the captain of the first slot, whose tap shows
// its name and attributes, with its weapon at level 10 in the equipment row; the weapon opens the
// equipment screen's evolution view (the Bronze Sword into the Silver Sword, the shards held 12/10,
// no second material), which evolves it (the success popup closes itself and the view shows the
// end of the line); the strengthening view takes it to level 11; the refine
// view opens a green line for 3,000 silver and refines the blue group with its first line locked
// (6 silver). The double hears exactly those requests, and its world ends with the Silver Sword at
// level 11 with its lines, two shards, three Star Sand, one Fire Garnet, two Blaze Garnets and
// 1,054 silver. The panel's attack before and after (the script's expectations) is what the model
// of the combined records computes for the world before and after. The replace button then opens
// the replacement panel, where the open empty slot 2 and the bench hero's card put him into the
// slot (one ID_HeroFight); the team screen's formation panel then makes him captain and moves the
// squire to cell 3, saved on closing: the double's team and formation end so. Each shot equals its
// golden.
TEST(GameMilestone, EquipEvolveRefineSellsFromTheBagAndCompoundsAGem)
{
    TemporaryFolder folder;
    std::ifstream worldFile(SourceDir() + "/tests/Game/doubles/worlds/equip-evolve-refine.json");
    const nlohmann::json world = nlohmann::json::parse(worldFile);
    const long before = TeamHeroAttackOfTheModel(world["players"]["10001"].dump(), 21, folder);
    std::ifstream scriptFile(SourceDir() + "/tests/Game/scripts/equip-evolve-refine.txt");
    const std::string script((std::istreambuf_iterator<char>(scriptFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(script.find("物攻   [-]" + std::to_string(before) + "\\n\""), std::string::npos) << before;

    const GameScriptRun run = RunGameContentScript(folder, "equip-evolve-refine.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest(R"({"Id": 1, "Num": 2})", 17, "ID_SaleItem"),
                                        GameRequest(R"({"Id": 2, "Num": 2})", 34, "ID_CompoundItem"),
                                        GameRequest(R"({"Eqslot": 1, "Result": 0, "Tslot": 1})", 90, "ID_UpEquipt"),
                                        GameRequest(R"({"Eqslot": 1, "Num": 1, "Slot": 1})", 40, "ID_EquiptIntensify"),
                                        GameRequest(R"({"Color": 2, "Eqslot": 1, "Num": 1, "Result": 0, "Slot": 1})", 88, "ID_OpenSlotRefine"),
                                        GameRequest(R"({"Color": 3, "Eqslot": 1, "Lock": [1], "Result": 0, "Slot": 1})", 87, "ID_SlotRefine"),
                                        GameRequest(R"({"Id": 22, "Slot": 2})", 36, "ID_HeroFight"),
                                        GameRequest(R"({"Slot": 2})", 37, "ID_HeroLeader"),
                                        GameRequest(R"({"Format": [{"Id": 0, "Slot": 1}, {"Id": 22, "Slot": 2}, {"Id": 21, "Slot": 3}, {"Id": 0, "Slot": 4}, {"Id": 0, "Slot": 5}]})",
                                                    57, "ID_SetAllFormation")}))
        << run.requests;
    for (const char* held :
         {R"("Slot": 1, "HeroId": 21, "Lock": 1, "Leader": 0)", R"("Slot": 2, "HeroId": 22, "Lock": 1, "Leader": 1)",
          R"("Cid": 22, "ActorId": 102, "PlayerId": 10001, "Lv": 5, "Quality": 2, "Exp": 40, "Fight": 1)",
          R"("formation": [{"Slot": 1, "Id": 0}, {"Slot": 2, "Id": 22}, {"Slot": 3, "Id": 21}, {"Slot": 4, "Id": 0}, {"Slot": 5, "Id": 0}])",
          R"("Silver": 1054)", R"("NetId": 1, "ItemId": 3011, "Num": 3)", R"("NetId": 2, "ItemId": 1011, "Num": 1)",
          R"("NetId": 3, "ItemId": 4001, "Num": 2)", R"("ItemId": 1012, "Num": 2)",
          R"("Eq": {"Id": 8004, "Lv": 11, "Refine2": [{"Slot": 1, "Type": 2, "Value": 20, "Num": 3}, {"Slot": 2, "Type": 2, "Value": 25, "Num": 3}], "Refine1": [{"Slot": 1, "Type": 1, "Value": 12, "Num": 2}]})"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    const long after = TeamHeroAttackOfTheModel(nlohmann::json::parse(run.world)["world"]["players"]["10001"].dump(), 21, folder);
    EXPECT_NE(script.find("物攻   [-]" + std::to_string(after) + "\\n\""), std::string::npos) << after;
    EXPECT_GT(after, before);
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {
        {"equip-evolve-refine-sale", folder.File("equip-evolve-refine-sale.png")},
        {"equip-evolve-refine-sold", folder.File("equip-evolve-refine-sold.png")},
        {"equip-evolve-refine-compound", folder.File("equip-evolve-refine-compound.png")},
        {"equip-evolve-refine-team", folder.File("equip-evolve-refine-team.png")},
        {"equip-evolve-refine-evolution", folder.File("equip-evolve-refine-evolution.png")},
        {"equip-evolve-refine-evolved", folder.File("equip-evolve-refine-evolved.png")},
        {"equip-evolve-refine-evolution-after", folder.File("equip-evolve-refine-evolution-after.png")},
        {"equip-evolve-refine-intesify", folder.File("equip-evolve-refine-intesify.png")},
        {"equip-evolve-refine-refine", folder.File("equip-evolve-refine-refine.png")},
        {"equip-evolve-refine-refined", folder.File("equip-evolve-refine-refined.png")},
        {"equip-evolve-refine-team-after", folder.File("equip-evolve-refine-team-after.png")},
        {"equip-evolve-refine-replace", folder.File("equip-evolve-refine-replace.png")},
        {"equip-evolve-refine-replaced", folder.File("equip-evolve-refine-replaced.png")},
        {"equip-evolve-refine-format", folder.File("equip-evolve-refine-format.png")},
        {"equip-evolve-refine", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's first hour from a new player's first sign-in (tutorial-first-hour.txt over
// tutorial.json, every step pending, no hero yet): the script taps only what the guide layer offers,
// from 3001's greeting through 3002, 3003 and 3004 (the altar's two free draws, the healer put into
// the third team slot), 3008's first battle fought to its win, 30082 and 3009 (the sword evolved), to
// 3013's first task reward, which hands over to the refining step. The one request log holds each step
// finished once, in the tutorial's order: 3001 by the client's own FinishGuide, the others announced
// after the request that teaches them; the world ends with the three heroes in the team, the Silver
// Sword, the task's reward paid and 3010 the first step pending; each step's first dialogue equals its
// golden; no step stopped.
TEST(GameMilestone, TutorialFirstHourFollowsTheFingerFromTheGreetingToTheFirstTaskReward)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-first-hour.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3001, 3002, 3003, 3004, 3008, 3009, 3013})) << run.requests;
    // The city and the altar ask for the server's time as they open, the city again as the battle returns.
    const std::string serverTime = GameRequest("null", 6, "ID_MsgServerTime");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  serverTime, GameRequest(R"({"Id": 3001})", 137, "ID_FinishGuide"), serverTime,
                  GameRequest(R"({"Pay": 1, "Type": 1})", 63, "ID_AltarReward"), GameRequest(R"({"Pay": 1, "Type": 2})", 63, "ID_AltarReward"),
                  GameRequest(R"({"Id": 103, "Slot": 3})", 36, "ID_HeroFight"), GameRequest(R"({"Result": 0, "Section": 10001})", 45, "ID_StartDungeon"),
                  // The battle fought: its action record and end snapshot, then its win.
                  R"({"body": {"Waralg": {"FlowId": 1, "Fury": 25, "GTime": 0, "IdWar": 1, "PosCell": 1, "Rounds": 1, "Team": 1, "WarMod": 1, "WarType": 1, "Wardata": [{"Drains": 0, "Fury": 25, "Hurt": 96, "Hurtrebound": 0, "Hurttype": 8, "PosCell": 1, "Team": 2}]}}, "fault": "", "id": 142, "name": "ID_SyncPkFight", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Enddata": {"Finish": 0, "Hero": [{"Fufur": 25, "Hp": 141, "Poscell": 1, "Team": 1}, {"Fufur": 0, "Hp": 141, "Poscell": 2, "Team": 1}, {"Fufur": 0, "Hp": 272, "Poscell": 3, "Team": 1}, {"Fufur": 25, "Hp": -86, "Poscell": 1, "Team": 2}, {"Fufur": 0, "Hp": 10, "Poscell": 2, "Team": 2}], "IdWar": 1, "Team": 1}}, "fault": "", "id": 142, "name": "ID_SyncPkFight", "refused": "", "server": "GAME", "time": 0})",
                  GameRequest(R"({"Result": 1, "Score": 3, "Section": 10001})", 46, "ID_FinishDungeon"), serverTime,
                  GameRequest(R"({"Eqslot": 1, "Result": 0, "Tslot": 1})", 90, "ID_UpEquipt"),
                  GameRequest(R"({"Id": 2001, "Res": 0})", 111, "ID_FinishTask")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Cid": 41, "ActorId": 101)", R"("HighState": 2)", R"("FreeNum": 4)",
                                           R"("team": [{"Slot": 1, "HeroId": 41)", R"("Slot": 2, "HeroId": 102)",
                                           R"("Slot": 3, "HeroId": 103)", R"("Id": 8004)", R"("Silver": 1200)",
                                           R"("tasks": [{"TaskId": 2002)", R"("guides": [3010, 3011,)"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-first-hour-3001", folder.File("tutorial-first-hour-3001.png")},
                                                         {"tutorial-first-hour-hero", folder.File("tutorial-first-hour-hero.png")},
                                                         {"tutorial-first-hour-3002", folder.File("tutorial-first-hour-3002.png")},
                                                         {"tutorial-first-hour-altar", folder.File("tutorial-first-hour-altar.png")},
                                                         {"tutorial-first-hour-silver", folder.File("tutorial-first-hour-silver.png")},
                                                         {"tutorial-first-hour-recruited", folder.File("tutorial-first-hour-recruited.png")},
                                                         {"tutorial-first-hour-3003", folder.File("tutorial-first-hour-3003.png")},
                                                         {"tutorial-first-hour-3004", folder.File("tutorial-first-hour-3004.png")},
                                                         {"tutorial-first-hour-team", folder.File("tutorial-first-hour-team.png")},
                                                         {"tutorial-first-hour-3008", folder.File("tutorial-first-hour-3008.png")},
                                                         {"tutorial-first-hour-won", folder.File("tutorial-first-hour-won.png")},
                                                         {"tutorial-first-hour-30082", folder.File("tutorial-first-hour-30082.png")},
                                                         {"tutorial-first-hour-3009", folder.File("tutorial-first-hour-3009.png")},
                                                         {"tutorial-first-hour-3013", folder.File("tutorial-first-hour-3013.png")},
                                                         {"tutorial-first-hour", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's first task reward (tutorial-task.txt over tutorial-task.json, the steps from 3013
// on pending): 3013, dispatched on its own, lifts the city's task button, then the task screen's
// first claim and its exit, and hands over to the refining step. The double hears the one claim,
// which finishes 3013, and its world ends with the reward paid and the main line's next task in the
// claimed one's place.
TEST(GameMilestone, TutorialFirstTaskRewardFollowsTheFingerThroughTheTaskScreen)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-task.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 2001, "Res": 0}, "fault": "", "id": 111, "name": "ID_FinishTask", "refused": "", "server": "GAME", "time": 0})"}))
        << run.requests;
    for (const char* after : {R"("Silver": 1200)", R"("tasks": [{"TaskId": 2002)", R"("guides": [3015, 3017,)"})
        EXPECT_NE(run.world.find(after), std::string::npos) << after << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"tutorial-task-3013", folder.File("tutorial-task-3013.png")},
                                                         {"tutorial-task-claim", folder.File("tutorial-task-claim.png")},
                                                         {"tutorial-task", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The daily screens from the main city's buttons (daily-half.txt over daily-half.json, the
// scripts' draws seeded): the quiz is answered once right, once wrong and once by its time running
// out, and its result (one right, no help bought) is reported once; the quiz button goes and the
// checkerboard's shows; one throw walks the token from cell 10 to 14 with the prizes of the cells
// passed; the growth fund is bought and its level-10 row claimed; the complete achievement leads
// its list and is claimed; the friends screen lists the pushed friend against the limit. The double
// hears exactly these requests and its world ends with each change; each shot equals its golden.
TEST(GameMilestone, DailyQuizCheckerboardGrowthFundAndAchievementsFromTheMainCity)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "daily-half.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest(R"({"Gold": 0, "Num": 1})", 199, "ID_AnswerActivity"),
                                        GameRequest("null", 209, "ID_ChessBoard"), GameRequest("null", 218, "ID_BuyGrowUp"),
                                        GameRequest(R"({"Id": 1})", 219, "ID_GetGrowUpPrize"),
                                        GameRequest(R"({"Id": 4001, "Res": 0})", 140, "ID_FinishAchievement")}))
        << run.requests;
    // 150 gold less the fund's 100 plus its row's 100; 100 silver for the one right answer; the
    // fund bought (bit 15) and row 1 claimed (bit 0); a throw of 4 from cell 10, one throw fewer.
    for (const char* held : {R"("Gold": 150, "Silver": 1100, "Answer": 1)", R"("quiz_runs": [{"gold": 0, "right": 1}])",
                             R"("Growup": 32769)", R"("chessboard": {"Post": 14, "Num": 2, "Time": 1798618200)", R"("throws": [4])",
                             R"({"AchId": 4001, "Type": 4, "Num": 10, "State": 1, "need": 10})"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {
        {"daily-half-city", folder.File("daily-half-city.png")},
        {"daily-half-quiz", folder.File("daily-half-quiz.png")},
        {"daily-half-quiz-right", folder.File("daily-half-quiz-right.png")},
        {"daily-half-quiz-wrong", folder.File("daily-half-quiz-wrong.png")},
        {"daily-half-quiz-timeout", folder.File("daily-half-quiz-timeout.png")},
        {"daily-half-quiz-result", folder.File("daily-half-quiz-result.png")},
        {"daily-half-board", folder.File("daily-half-board.png")},
        {"daily-half-board-walked", folder.File("daily-half-board-walked.png")},
        {"daily-half-fund-bought", folder.File("daily-half-fund-bought.png")},
        {"daily-half-fund-claimed", folder.File("daily-half-fund-claimed.png")},
        {"daily-half-feats", folder.File("daily-half-feats.png")},
        {"daily-half-feats-claimed", folder.File("daily-half-feats-claimed.png")},
        {"daily-half-friends", folder.File("daily-half-friends.png")},
        {"daily-half", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The chat window from the main city's chat button (chat-window.txt over chat-window.json): a world
// line pushed after the login shows in the window with its two faces inline; the friend picker
// lists the one friend and a pick names him as the private target. Only looking: the double hears
// no request after the sign-in but the clock's.
TEST(GameMilestone, ChatWindowFromTheMainCityShowsTheFacesAndTheFriendPicker)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "chat-window.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})"}))
        << run.requests;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"chat-window-world", folder.File("chat-window-world.png")},
                                                         {"chat-window-friends", folder.File("chat-window-friends.png")},
                                                         {"chat-window-picked", folder.File("chat-window-picked.png")},
                                                         {"chat-window", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The hero road from the main city (hero-road.txt over heroes.json): the double sends the road's
// record after the login, and the road shows the one group it lets the player see; the group's
// floors show the first to fight next and the rest locked (the challenge goes on to the pre-battle
// screen, so the script stops before it). The day's reset is sent once, the sweep of the cleared
// floors starts and shows on the tile and the panel, a tap on the reset button (disabled while a
// sweep runs and once the day's reset is used) gives no tip and sends nothing, the first floor then
// tells that a sweep runs, and the ranking (type 4) lists its first place with the medal. The floor and rank panels' close
// buttons hide them. The double hears exactly these requests and ends with the road swept from
// floor 1 to 3 and the reset used.
TEST(GameMilestone, HeroRoadShowsTheRecordResetsSweepsAndRanks)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "hero-road.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})";
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  clock, clock,
                  R"({"body": null, "fault": "", "id": 206, "name": "ID_ResetHeroLoad", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": null, "fault": "", "id": 123, "name": "ID_CleanHeroLoad", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Type": 4}, "fault": "", "id": 113, "name": "ID_RankDatas", "refused": "", "server": "GAME", "time": 0})"}))
        << run.requests;
    for (const char* held : {R"("MaxFloor": 3, "CurFloor": 1, "State": 1, "Reset": 0)", R"("CleanStart": 1, "CleanOver": 3)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"hero-road-tiles", folder.File("hero-road-tiles.png")},
                                                         {"hero-road-floors", folder.File("hero-road-floors.png")},
                                                         {"hero-road-sweeping", folder.File("hero-road-sweeping.png")},
                                                         {"hero-road-rank", folder.File("hero-road-rank.png")},
                                                         {"hero-road", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Two players on one server (friends-chat-b.txt and friends-chat-a.txt over friends-chat.json):
// Bishop waits on his friends screen's requests tab; Rook searches "Bish", asks the one found to be
// a friend, and Bishop agrees. Rook's chat window then addresses a private line with an emoticon to
// him through the friend picker; Bishop answers it, and Rook sends a world line. Each player's log holds exactly its own
// requests, the double's world ends with the two as friends and Rook's free line used, and both
// chat windows show the lines, the face inline; Bishop's city shows the world line on its chat bar
// once his window is closed (each shot equals its golden).
TEST(GameMilestone, TwoPlayersBecomeFriendsAndChatPrivatelyAndOnTheWorldChannel)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(
        folder, "friends-chat.json",
        {{"friends-chat-b.txt", 10002, -1, ""}, {"friends-chat-a.txt", 10001, 0, "friends-chat-b-waiting.png"}});
    ASSERT_TRUE(run.started) << run.output;
    // Both outputs: one player's failure often shows in what the other waited for.
    for (const GameScriptRun& player : run.players)
        EXPECT_EQ(player.exitCode, 0) << player.output << "\n" << run.requests;
    if (::testing::Test::HasFailure())
        return;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    // A chat line's body as the double decodes it: every field, the sender's own left to the server.
    auto chat = [&](const std::string& fields) { return GameRequest("{\"Camp\": 0, " + fields + ", \"Vip\": 0}", 82, "ID_Chat"); };
    EXPECT_EQ(RequestsAfterSignIn(run.players[0].requests),
              (std::vector<std::string>{clock, GameRequest(R"({"Fid": 10001, "Flag": 1, "Result": 0})", 105, "ID_AddFriend"),
                                        chat(R"("Content": "收到{1}", "Flag": 0, "Id": 0, "Lv": 0, "Tid": 0, "Tname": "Rook", "Type": 3)")}))
        << run.players[0].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[1].requests),
              (std::vector<std::string>{clock, GameRequest(R"({"Sname": "Bish"})", 103, "ID_SearchFriend"),
                                        GameRequest(R"({"Fid": 10002, "Result": 0})", 104, "ID_ReqFriend"),
                                        chat(R"("Content": "好友{2}你好", "Flag": 0, "Id": 0, "Lv": 0, "Tid": 0, "Tname": "Bishop", "Type": 3)"),
                                        chat(R"("Content": "大家好", "Flag": 0, "Id": 0, "Lv": 0, "Tid": 0, "Tname": "", "Type": 1)")}))
        << run.players[1].requests;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;

    for (const char* held : {R"("Myfriends": [{"Fid": 10002)", R"("Myfriends": [{"Fid": 10001)", R"("Reqfriends": [])",
                             R"("TalkNum": 1)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    for (const GameScriptRun& player : run.players)
        ExpectNothingMissing(player.output);
    const std::pair<const char*, std::string> shots[] = {
        {"friends-chat-b-waiting", run.folders[0]->File("friends-chat-b-waiting.png")},
        {"friends-chat-b-request", run.folders[0]->File("friends-chat-b-request.png")},
        {"friends-chat-b-world", run.folders[0]->File("friends-chat-b-world.png")},
        {"friends-chat-b-private", run.folders[0]->File("friends-chat-b-private.png")},
        {"friends-chat-b", run.players[0].shot},
        {"friends-chat-a-search", run.folders[1]->File("friends-chat-a-search.png")},
        {"friends-chat-a-private", run.folders[1]->File("friends-chat-a-private.png")},
        {"friends-chat-a", run.players[1].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The way into a dungeon battle (fight-ready.txt over fight-ready.json): the main task's go button
// opens chapter 1's section list and its section the pre-battle screen, with the first wave's two
// wolves, the possible rewards, the open sweep and the two heroes' cards on the first two of five
// open cells. The sweep box sweeps the three-star section once (its count wrapped from ten to one)
// and shows the sweep's rewards and the stamina left; three sweeps more than the section's two
// attempts left are refused by the double, and the box shows the tip and keeps the stamina; the second card and the leader button make its
// hero the captain, and a second press, on the new captain, sends nothing. The first card is dragged
// onto the third cell and the fight button pressed: the double hears the whole changed formation,
// then the section's start, which it grants; the loading screen then takes the player into the
// battle level, whose shot shows the heroes on the second and third cells facing the wave's two
// wolves, to the battle music the content now carries. Each shot equals its golden.
TEST(GameMilestone, PreBattleScreenSendsTheMovedFormationAndStartsTheSection)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "fight-ready.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 10001, "Num": 1, "Result": 0}, "fault": "", "id": 73, "name": "ID_DungeonClean", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Id": 10001, "Num": 3, "Result": 0}, "fault": "", "id": 73, "name": "ID_DungeonClean", "refused": "2 attempts left", "server": "GAME", "time": 0})",
                  R"({"body": {"Slot": 2}, "fault": "", "id": 37, "name": "ID_HeroLeader", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Format": [{"Id": 0, "Slot": 1}, {"Id": 102, "Slot": 2}, {"Id": 101, "Slot": 3}, {"Id": 0, "Slot": 4}, {"Id": 0, "Slot": 5}]}, "fault": "", "id": 57, "name": "ID_SetAllFormation", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Result": 0, "Section": 10001}, "fault": "", "id": 45, "name": "ID_StartDungeon", "refused": "", "server": "GAME", "time": 0})"}))
        << run.requests;
    for (const char* held : {R"("formation": [{"Slot": 1, "Id": 0}, {"Slot": 2, "Id": 102}, {"Slot": 3, "Id": 101})",
                             R"("team": [{"Slot": 1, "HeroId": 101, "Lock": 1, "Leader": 0}, {"Slot": 2, "HeroId": 102, "Lock": 1, "Leader": 1}])",
                             R"("dungeonFight": 10001)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    // The battle level plays the chapter's music (a clip it lacked would be told of as missing).
    EXPECT_NE(run.output.find("ZemmoManager: music Audio/bgm_battle_chapter"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"fight-ready-screen", folder.File("fight-ready-screen.png")},
                                                         {"fight-ready-sweep", folder.File("fight-ready-sweep.png")},
                                                         {"fight-ready-sweep-refused", folder.File("fight-ready-sweep-refused.png")},
                                                         {"fight-ready-placed", folder.File("fight-ready-placed.png")},
                                                         {"fight-ready", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The arena from the main city (arena-ladder.txt over arena-ladder.json): the city's arena button
// opens the arena entrance with the rank the double gives, and its button the arena. Ash, rank 12
// with two of five challenges and a streak of 2, sees ranks 8 to 12 with his own row fifth (the
// list scrolled by two rows), the top ten's two best, his power and the countdown to the next
// challenge; the records window lists his three records by age, the full top ten the seven ranks up
// to 10, and the best (a computer opponent) shows its panel. Joining the melee and leaving it sends
// the sign-up and the cancel. Challenging rank 11, a player's team, opens the pre-battle screen with
// the arena's card rewards; its fight button sends the challenge of that rank, which the double
// accepts with the opponent's team, and the run ends in the arena battle, to the arena's music.
// Each shot equals its golden.
TEST(GameMilestone, ArenaFromTheMainCityShowsTheLadderRecordsAndTopTen)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "arena-ladder.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 186, "ID_ArenaInfo"), GameRequest("null", 59, "ID_ArenaData"),
                                        GameRequest("null", 160, "ID_JoinArenaPk"),
                                        GameRequest("null", 161, "ID_CancelArenaPk"),
                                        GameRequest(R"({"Result": 0, "Slot": 11})", 60, "ID_ChallengeArena")}))
        << run.requests;
    // Signed up and cancelled: the double's melee queue ends empty.
    EXPECT_NE(run.world.find(R"("queue": [])"), std::string::npos) << run.world;
    // The accepted challenge took Ash into the arena's battle.
    EXPECT_NE(run.output.find("ZemmoManager: music Audio/bgm_battle_arena"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"arena-ladder-entrance", folder.File("arena-ladder-entrance.png")},
                                                         {"arena-ladder-own", folder.File("arena-ladder-own.png")},
                                                         {"arena-ladder-records", folder.File("arena-ladder-records.png")},
                                                         {"arena-ladder-top-ten", folder.File("arena-ladder-top-ten.png")},
                                                         {"arena-ladder-melee-left", folder.File("arena-ladder-melee-left.png")},
                                                         {"arena-ladder-fight-ready", folder.File("arena-ladder-fight-ready.png")},
                                                         {"arena-ladder", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Two players' team room on one double (team-room.json), each reaching the hall of team battles
// through the city's arena entrance: Ash (room-a.txt) creates a room under his name; once his shot
// of it is written, Birch (room-b.txt) finds it on the hall's one page, joins it and gets ready,
// and Ash's room view shows Birch on team 1's second seat, ready: the double told him of both.
TEST(GameMilestone, TwoPlayersMeetInATeamRoomFromTheArenaEntrance)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(folder, "team-room.json",
                                                      {{"room-a.txt", 10001, -1, ""}, {"room-b.txt", 10002, 0, "room-a-created.png"}});
    ASSERT_TRUE(run.started) << run.output;
    for (const GameScriptRun& player : run.players)
        ASSERT_EQ(player.exitCode, 0) << player.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), entrance = GameRequest("null", 186, "ID_ArenaInfo");
    const std::string hall = GameRequest("null", 163, "ID_EnterHall");
    // The password is a secret field: the double's log gives only its length.
    EXPECT_EQ(RequestsAfterSignIn(run.players[0].requests),
              (std::vector<std::string>{clock, entrance, hall,
                                        GameRequest(R"x({"Ftype": 1, "Guild": 0, "Id": 0, "Name": "Ash的房间", "Password": "(0 characters)", "Type": 1})x",
                                                165, "ID_CreateRoom")}))
        << run.players[0].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[1].requests),
              (std::vector<std::string>{clock, entrance, hall, GameRequest(R"({"Id": 1})", 168, "ID_EnterRoom"),
                                        GameRequest(R"({"Guild": 0})", 173, "ID_RoomReady")}))
        << run.players[1].requests;
    // The room as the double ends it: Ash's, Birch on team 1's second seat and ready.
    for (const char* held : {R"("Owner": 10001, "Players": [)",
                             R"("PlayerId": 10002, "Name": "Birch", "Lv": 34, "Head": 0, "Camp": 2, "Team": 1, "Slot": 2, "Post": 0, "Ready": 1)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;
    for (const GameScriptRun& player : run.players)
        ExpectNothingMissing(player.output);
    const std::pair<const char*, std::string> shots[] = {{"room-a-created", run.folders[0]->File("room-a-created.png")},
                                                         {"room-a", run.players[0].shot},
                                                         {"room-b-hall", run.folders[1]->File("room-b-hall.png")},
                                                         {"room-b", run.players[1].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The opening-period activities hub from the main city (opening-hub.txt over opening-hub.json, the
// double's clock on the activities' first day, every window open but the level race's): the hub
// builds on the daily top-up page; the seven-day sign-in signs day 1, and after each of the first
// two sign-ins the double's next day lets the next day be signed, so days 1 to 3 are signed with
// one request each; the gold roulette's tab shows its page alone, with the pushed record's spins.
// A roulette spin stops on its drawn prize, the cornucopia's first investment fills a pile and the
// spending board's first day is claimed, its marker walking to the drawn cell: one request each,
// and the double's world ends with what each paid and won.
TEST(GameMilestone, OpeningActivitiesHubSignsInSpinsInvestsAndWalksTheSpendingBoard)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "opening-hub.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string signIn =
        R"({"body": {"Result": 1}, "fault": "", "id": 77, "name": "ID_SignPrize", "refused": "", "server": "GAME", "time": 0})";
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{R"({"body": null, "fault": "", "id": 6, "name": "ID_MsgServerTime", "refused": "", "server": "GAME", "time": 0})",
                                        signIn, signIn, signIn, GameRequest("null", 214, "ID_GoldRoulette"),
                                        GameRequest("null", 213, "ID_CollectGold"),
                                        GameRequest(R"({"Id": 1})", 220, "ID_GetSerialPrize")}))
        << run.requests;
    // Days 1 to 3 signed (bits 0 to 2) and today's bit (7); the spin's 50 gold and the first
    // investment's 100 paid, prize 3 drawn and counted; the investment's multiplier 1 paying back
    // 1 gold; day 1's prize the drawn cell 2.
    for (const char* held : {R"("Sign": 135)", R"("Gold": 30)", R"("goldRoller_draws": [3])", R"("CycleNum": 4)",
                             R"("CollectNum": 9)", R"("CollectGold": 1)", R"("Id": 1, "Gold": 150, "Prize": 2)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"opening-hub-pay", folder.File("opening-hub-pay.png")},
                                                         {"opening-hub-checkin", folder.File("opening-hub-checkin.png")},
                                                         {"opening-hub-signed", folder.File("opening-hub-signed.png")},
                                                         {"opening-hub-roulette", folder.File("opening-hub-roulette.png")},
                                                         {"opening-hub-spin", folder.File("opening-hub-spin.png")},
                                                         {"opening-hub-spun", folder.File("opening-hub-spun.png")},
                                                         {"opening-hub-cornucopia", folder.File("opening-hub-cornucopia.png")},
                                                         {"opening-hub-walk", folder.File("opening-hub-walk.png")},
                                                         {"opening-hub", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Two players' chat windows under a flood (chat-flood-b.txt and chat-flood-a.txt over
// chat-flood.json): Rook's world line sets the double's crowd talking, 200 world lines in a second
// to both players, while Rook drags his list. Each window ends holding the newest 50 lines in
// order, one object a line in a place of its own (the scripts' expects, the shots), and each
// player's stored world channel holds the same 50, so no line was lost or reordered on the way.
TEST(GameMilestone, TwoPlayersKeepTheNewestFiftyOfAWorldChatFloodInOrderWhileOneScrolls)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(
        folder, "chat-flood.json", {{"chat-flood-b.txt", 10002, -1, ""}, {"chat-flood-a.txt", 10001, 0, "chat-flood-b-open.png"}});
    ASSERT_TRUE(run.started) << run.output;
    for (const GameScriptRun& player : run.players)
        EXPECT_EQ(player.exitCode, 0) << player.output << "\n" << run.requests;
    if (::testing::Test::HasFailure())
        return;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    EXPECT_EQ(RequestsAfterSignIn(run.players[0].requests), std::vector<std::string>{clock}) << run.players[0].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[1].requests),
              (std::vector<std::string>{clock, GameRequest(R"({"Camp": 0, "Content": "大家好", "Flag": 0, "Id": 0, "Lv": 0, "Tid": 0, "Tname": "", "Type": 1, "Vip": 0})",
                                                           82, "ID_Chat")}))
        << run.players[1].requests;
    for (const GameScriptRun& player : run.players)
    {
        const nlohmann::json state = LoggedState(player.output);
        ASSERT_FALSE(state.is_null()) << player.output;
        const nlohmann::json& world = state["chat"]["1"];
        ASSERT_TRUE(world.is_array()) << state.dump();
        ASSERT_EQ(world.size(), 50u) << world.dump();
        for (size_t i = 0; i < world.size(); ++i)
        {
            const std::string content = "chatter " + std::to_string(151 + i) + (i == 49 ? "{1}" : "");
            EXPECT_EQ(world[i].value("Content", ""), content) << i;
            EXPECT_EQ(world[i].value("Name", ""), "Crowd") << i;
        }
        ExpectNothingMissing(player.output);
    }
    const std::pair<const char*, std::string> shots[] = {{"chat-flood-b", run.players[0].shot}, {"chat-flood-a", run.players[1].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Section 10001 of first-chapter.json started, won with three stars and confirmed: reported once,
// confirmed at once (no repeat follows the settlement's answer), the city asking for the server's
// time again; the double named the section's battle data at the start, checked the win (a skip:
// three stars before, no records to replay) and took it (the stamina spent, an attempt used, the
// potions in the bag).
void ExpectSection10001WonAndConfirmed(const GameScriptRun& run)
{
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  GameRequest("null", 6, "ID_MsgServerTime"),
                  R"({"battle": "battles/section-10001.json", "body": {"Result": 0, "Section": 10001}, "fault": "", "id": 45, "name": "ID_StartDungeon", "refused": "", "server": "GAME", "time": 0})",
                  R"({"body": {"Result": 1, "Score": 3, "Section": 10001}, "checked": "skipped: the section was won with three stars before", "fault": "", "id": 46, "name": "ID_FinishDungeon", "refused": "", "server": "GAME", "time": 0})",
                  GameRequest("null", 6, "ID_MsgServerTime")}))
        << run.requests;
    for (const char* held : {R"("Power": 115)", R"("Time": 2)", R"("ItemId": 5001, "Num": 2)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    EXPECT_EQ(run.world.find(R"("dungeonFight")"), std::string::npos) << run.world;
    ExpectNothingMissing(run.output);
}

// A dungeon battle there and back (first-chapter.txt over first-chapter.json, one player run): the
// section won before with three stars starts from the pre-battle screen through the loading screen
// (the pre-battle screen behind it, a tip, the bar full), and its battle offers the skip button; skipped, the battle reports its win (ID_FinishDungeon, three stars), which the double
// confirms with the section's rewards (120 experience, two small potions) and takes from its world.
// The settlement shows the three stars, the potions and the hero's experience; its go-on button
// goes through the loading screen, the settlement behind it, back to the main city, which reopens
// the chapter's section list (over the chapter map) the battle came from. Each shot equals its
// golden.
TEST(GameMilestone, FirstChapterBattleReportsItsWinShowsTheSettlementAndGoesBackToTheCity)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "first-chapter.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectSection10001WonAndConfirmed(run);
    const std::pair<const char*, std::string> shots[] = {{"first-chapter-to-battle", folder.File("first-chapter-to-battle.png")},
                                                         {"first-chapter-settlement", folder.File("first-chapter-settlement.png")},
                                                         {"first-chapter-loading", folder.File("first-chapter-loading.png")},
                                                         {"first-chapter", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A chapter battle from the player option (battle-request.txt over first-chapter.json, the player
// run with -battle-request chapter:10001): once the main city is up after sign-in the option sends
// section 1-1's start request, the double grants it and the battle level opens behind the loading
// screen (the city its background, a tip, the full bar); the three-starred
// section's battle is skipped, reports its win, which the double confirms with the section's
// rewards, and the settlement's go-on button goes back to the main city. Each shot equals its golden.
TEST(GameMilestone, TheBattleRequestOptionStartsAChapterBattleFromTheCityAndGoesBackToIt)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "battle-request.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectSection10001WonAndConfirmed(run);
    const std::pair<const char*, std::string> shots[] = {{"battle-request-loading", folder.File("battle-request-loading.png")},
                                                         {"battle-request-battle", folder.File("battle-request-battle.png")},
                                                         {"battle-request-settlement", folder.File("battle-request-settlement.png")},
                                                         {"battle-request", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A computer opponent from the arena (arena-computer.txt over arena-ladder.json): Ash, rank 12,
// challenges Blade, rank 10, held by no player; the double accepts with Blade's head only and the
// client builds rank 10's team from the hero table: five distinct level-48 heroes of the 07 pool
// (each id logged as it is drawn) and six runes, and the battle starts against it. The shot equals
// its golden.
TEST(GameMilestone, ArenaChallengeOfAComputerRankBuildsItsTeam)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "arena-computer.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 186, "ID_ArenaInfo"),
                                        GameRequest("null", 59, "ID_ArenaData"),
                                        GameRequest(R"({"Result": 0, "Slot": 10})", 60, "ID_ChallengeArena")}))
        << run.requests;
    const std::set<std::string> pool = {"2004", "2005", "2007", "2011", "2012", "2016", "2019", "2020",
                                        "2021", "2023", "2024", "2027", "2030", "2033", "2036", "2037",
                                        "2040", "2041", "2043", "2044", "2045", "2009", "2014", "2015"};
    std::set<std::string> drawn;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.size() == 6 && line.ends_with("07") && pool.contains(line.substr(0, 4)))
            drawn.insert(line);
    EXPECT_EQ(drawn.size(), 5u) << run.output;
    EXPECT_EQ(run.output.find("no computer team"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("cfg_hero has no row"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ZemmoManager: music Audio/bgm_battle_arena"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"arena-computer", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A drawn hero into the team, onto the formation and into a battle (team-and-altar.txt over
// team-and-altar.json): the altar's free common draw brings Brook Healer (103); the team screen's
// open empty slot 3 opens the replacement panel with that slot picked, and the healer's bench card
// puts him there; the panel's formation button opens the formation panel, where his card, dragged
// onto the squire's, swaps the two, and the leader button makes him captain; closing saves every
// cell, and the team screen's total has counted up by his 640. The pre-battle screen then starts
// the section with the saved formation, sending nothing more for it. The double hears exactly these
// requests and its world ends with the healer captain of slot 3 on cell 1; each shot equals its
// golden (the last, the battle with the three heroes on their cells).
TEST(GameMilestone, TeamAndAltarPutsADrawnHeroIntoTheTeamAndTheFormationBeforeABattle)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "team-and-altar.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Pay": 1, "Type": 1})", 63, "ID_AltarReward"),
                                        GameRequest(R"({"Id": 103, "Slot": 3})", 36, "ID_HeroFight"),
                                        GameRequest(R"({"Slot": 3})", 37, "ID_HeroLeader"),
                                        GameRequest(R"({"Format": [{"Id": 103, "Slot": 1}, {"Id": 102, "Slot": 2}, {"Id": 101, "Slot": 3}, {"Id": 0, "Slot": 4}, {"Id": 0, "Slot": 5}]})",
                                                    57, "ID_SetAllFormation"),
                                        GameRequest(R"({"Result": 0, "Section": 10001})", 45, "ID_StartDungeon")}))
        << run.requests;
    for (const char* held :
         {R"("team": [{"Slot": 1, "HeroId": 101, "Lock": 1, "Leader": 0}, {"Slot": 2, "HeroId": 102, "Lock": 1, "Leader": 0}, {"Slot": 3, "HeroId": 103, "Lock": 1, "Leader": 1}])",
          R"("formation": [{"Slot": 1, "Id": 103}, {"Slot": 2, "Id": 102}, {"Slot": 3, "Id": 101}, {"Slot": 4, "Id": 0}, {"Slot": 5, "Id": 0}])",
          R"("Cid": 103, "ActorId": 103, "PlayerId": 10001, "Lv": 1, "Quality": 1, "Exp": 0, "FightCapability": 640, "Fight": 1)", R"("FreeNum": 4)",
          R"("dungeonFight": 10001)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"team-and-altar-result", folder.File("team-and-altar-result.png")},
                                                         {"team-and-altar-team", folder.File("team-and-altar-team.png")},
                                                         {"team-and-altar-format", folder.File("team-and-altar-format.png")},
                                                         {"team-and-altar-ready", folder.File("team-and-altar-ready.png")},
                                                         {"team-and-altar", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Three players' team room on one double (room-trio.json, whose hall already holds nine rooms that
// take no quick join: fighting, locked or full). Ash (room-trio-a.txt) creates the tenth, a
// matching room; once his shot is written Cedar (room-trio-c.txt) waits in the hall's chat window
// on its PvP channel, and once Cedar's shot is written Birch (room-trio-b.txt) finds the room on
// the hall's second page, joins and gets ready. Ash then posts the room's recruitment notice, which
// Cedar reads as an invitation with its join button; Cedar quick-joins onto the last seat and gets
// ready; Ash starts, and the double's line-ups (the three on the left, its computer side on the
// right) take all three into the same battle with the versus panel.
TEST(GameMilestone, ThreePlayersFillATeamRoomFromTheHallsSecondPageAQuickJoinAndANoticeAndFight)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(folder, "room-trio.json",
                                                      {{"room-trio-a.txt", 10001, -1, ""},
                                                       {"room-trio-c.txt", 10003, 0, "room-trio-a-created.png"},
                                                       {"room-trio-b.txt", 10002, 1, "room-trio-c-chat.png"}});
    ASSERT_TRUE(run.started) << run.output;
    for (const GameScriptRun& player : run.players)
        ASSERT_EQ(player.exitCode, 0) << player.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), entrance = GameRequest("null", 186, "ID_ArenaInfo");
    const std::string hall = GameRequest("null", 163, "ID_EnterHall"), ready = GameRequest(R"({"Guild": 0})", 173, "ID_RoomReady");
    EXPECT_EQ(RequestsAfterSignIn(run.players[0].requests),
              (std::vector<std::string>{clock, entrance, hall,
                                        GameRequest(R"x({"Ftype": 1, "Guild": 0, "Id": 0, "Name": "Ash的房间", "Password": "(0 characters)", "Type": 1})x",
                                                    165, "ID_CreateRoom"),
                                        GameRequest(R"({"Id": 10})", 222, "ID_NoticePVP"), ready}))
        << run.players[0].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[1].requests),
              (std::vector<std::string>{clock, entrance, hall, GameRequest("null", 166, "ID_QuickGame"), ready}))
        << run.players[1].requests;
    EXPECT_EQ(RequestsAfterSignIn(run.players[2].requests),
              (std::vector<std::string>{clock, entrance, hall, GameRequest(R"({"Cpage": 2, "Num": 0, "Tpage": 0, "Type": 0})", 175, "ID_RoomsData"),
                                        GameRequest(R"({"Id": 10})", 168, "ID_EnterRoom"), ready}))
        << run.players[2].requests;
    // The room as the double ends it: fighting, Ash's, the three on team 1's seats 1 to 3, the two
    // others ready.
    for (const char* held : {R"("Id": 10, "Name": "Ash\u7684\u623f\u95f4", "Password": "", "Type": 1, "Ftype": 1, "State": 1, "MaxNum": 3, "Owner": 10001)",
                             R"("PlayerId": 10001, "Name": "Ash", "Lv": 36, "Head": 0, "Camp": 1, "Team": 1, "Slot": 1, "Post": 0, "Ready": 0)",
                             R"("PlayerId": 10002, "Name": "Birch", "Lv": 34, "Head": 0, "Camp": 1, "Team": 1, "Slot": 2, "Post": 0, "Ready": 1)",
                             R"("PlayerId": 10003, "Name": "Cedar", "Lv": 33, "Head": 0, "Camp": 1, "Team": 1, "Slot": 3, "Post": 0, "Ready": 1)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;
    for (const GameScriptRun& player : run.players)
        ExpectNothingMissing(player.output);
    const std::pair<const char*, std::string> shots[] = {{"room-trio-a-created", run.folders[0]->File("room-trio-a-created.png")},
                                                         {"room-trio-a", run.players[0].shot},
                                                         {"room-trio-c-chat", run.folders[1]->File("room-trio-c-chat.png")},
                                                         {"room-trio-c-notice", run.folders[1]->File("room-trio-c-notice.png")},
                                                         {"room-trio-c-full", run.folders[1]->File("room-trio-c-full.png")},
                                                         {"room-trio-c", run.players[1].shot},
                                                         {"room-trio-b-page", run.folders[2]->File("room-trio-b-page.png")},
                                                         {"room-trio-b", run.players[2].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The notice board (notice.txt) over a newer configuration already downloaded whose notice table
// holds two notices, as an operator publishes them: once the tables are in, the login level's board
// comes up over the auto-login panel with a row each; a press shows the first notice's detail and
// the close button hides the board. Both shots equal their goldens.
TEST(GameMilestone, NoticeBoardComesUpOnceTheTablesLoad)
{
    TemporaryFolder folder;
    const std::string newer = folder.File("newer");
    std::filesystem::copy(SourceDir() + "/Game/Content", newer, std::filesystem::copy_options::recursive);
    {
        std::ofstream notices(newer + "/Tables/Notice.csv", std::ios::trunc);
        notices << "1,2027-01-01,Welcome,The Keepers,The first world is open./nChapter 1 and the shops wait.\n"
                << "2,2027-01-02,Opening events,The Keepers,Log in each day of the first week for a gift.\n";
    }
    std::string output;
    ASSERT_TRUE(WriteGameContent(newer, folder.File("newer-data"), output)) << output;
    const std::filesystem::path local = std::filesystem::path(folder.File("user")) / "Documents" / "IOS";
    std::filesystem::create_directories(local / "Config");
    std::filesystem::copy_file(folder.File("newer-data") + "/server/IOS/Config/config.assetbundle", local / "Config" / "config.assetbundle");
    std::filesystem::copy_file(folder.File("newer-data") + "/server/IOS/ResourceXML.xml", local / "ResourceXML.xml");

    const GameScriptRun run = RunGameContentScript(folder, "notice.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"notice-board", folder.File("notice-board.png")},
                                                         {"notice-detail", folder.File("notice-detail.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The hero equipment panel, strengthening, jewels and runes from the team screen (equipment.txt
// over hero-equipment.json): the panel lays the bag's four pieces into its first page of 15 cells
// and marks the three that would raise an empty slot's attribute, not the sword weaker than the
// one worn; the strengthening view then raises the worn Silver Sword one level and asks for ten,
// of which the silver pays two. The awakening button opens the jewel screen, whose empty first
// slot shows the add mark for the Fire Garnets of the bag: its panel lists the slot's kind by
// quality, the garnet inlays and the slot then gives it back. The rune button opens the rune
// screen, where battle rune 1 and the opened rune 3 change places in flight. The double hears
// exactly these requests (the exchange as one rune change) and its world ends with the sword at
// level 12, 2,400 silver, both garnets in the bag again and rune 3 in battle slot 1; each shot
// equals its golden.
TEST(GameMilestone, HeroEquipmentPanelStrengtheningJewelsAndARuneExchangeFromTheTeamScreen)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "equipment.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Eqslot": 1, "Num": 1, "Slot": 1})", 40, "ID_EquiptIntensify"),
                                        GameRequest(R"({"Eqslot": 1, "Num": 10, "Slot": 1})", 40, "ID_EquiptIntensify"),
                                        GameRequest(R"({"JewelId": 5, "SlotId": 1, "TeamId": 0})", 48, "ID_EquiptJewel"),
                                        GameRequest(R"({"JewelSlot": 1, "Slot": 1})", 35, "ID_CancelJewel"),
                                        GameRequest(R"({"Id": 3, "Slot": 1})", 68, "ID_Rune")}))
        << run.requests;
    for (const char* held : {R"("Silver": 2400)", R"("Eq": {"Id": 8004, "Lv": 12})", R"("Jewel": {"Slots": [{"Slot": 1, "Id": 0})",
                             R"({"NetId": 5, "ItemId": 1011, "Num": 2})",
                             R"("runes": {"Rune": [{"Slot": 2, "Id": 2}, {"Slot": 1, "Id": 3}], "Openrune": [1, 2, 3]})"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"equipment-panel", folder.File("equipment-panel.png")},
                                                         {"equipment-intesify", folder.File("equipment-intesify.png")},
                                                         {"equipment-strengthened", folder.File("equipment-strengthened.png")},
                                                         {"equipment-jewels", folder.File("equipment-jewels.png")},
                                                         {"equipment-inlay", folder.File("equipment-inlay.png")},
                                                         {"equipment-inlaid", folder.File("equipment-inlaid.png")},
                                                         {"equipment-jewel-removed", folder.File("equipment-jewel-removed.png")},
                                                         {"equipment-runes", folder.File("equipment-runes.png")},
                                                         {"equipment-runes-flying", folder.File("equipment-runes-flying.png")},
                                                         {"equipment", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A day in the dungeon (dungeon-day.txt over dungeon-day.json): the chapter map from the city's
// dungeon button, chapter 1's section list, its three-starred first section fought (the battle
// skipped, reported with three stars) and the way back to the section list, the first star box
// claimed, three sweeps, the world boss's fighting state, then, struck down by another player, its
// waiting state and the end notice's box, closed in the city by its back button, and the wanted
// missions' first kind, whose first mission's fight starts. The double hears each request with its
// fields and keeps what the screens showed: 100 stamina (5 for the battle, 15 for the sweeps), the
// section's attempts used up and its three stars, the chapter's first box open, the boss's health
// gone and the fourth place's reward in the bag, the wanted kind's attempt taken for the fight
// under way. Each shot equals its golden.
TEST(GameMilestone, DungeonDayMapSectionsBattleBoxSweepsBossAndItsResultBoxAndAWantedFight)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "dungeon-day.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Result": 0, "Section": 10001})", 45, "ID_StartDungeon"),
                                        GameRequest(R"({"Result": 1, "Score": 3, "Section": 10001})", 46, "ID_FinishDungeon"),
                                        GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Id": 1, "Num": 1})", 67, "ID_StarBox"),
                                        GameRequest(R"({"Id": 10001, "Num": 3, "Result": 0})", 73, "ID_DungeonClean"),
                                        GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 130, "ID_EnterBoss"),
                                        GameRequest("null", 131, "ID_ExitBoss"), GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest("null", 130, "ID_EnterBoss"),
                                        // the end notice's box asks the open boss screen's data again
                                        GameRequest("null", 130, "ID_EnterBoss"), GameRequest("null", 131, "ID_ExitBoss"),
                                        GameRequest("null", 204, "ID_ActivityMonData"),
                                        GameRequest(R"({"Fb": 0, "Id": 50001, "Type": 1})", 196, "ID_StartActivityMon")}))
        << run.requests;
    for (const char* held : {R"("Power": 100)", R"("ChapterId": 1, "State": 2, "Reward": 1)",
                             R"("SectionId": 10001, "Score": 3, "Time": 0)", R"("Type": 1, "Num": 2)",
                             R"("wantedFight": [1, 50001])", R"("Con": 0)", R"("ItemId": 6002, "Num": 100)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"dungeon-day-chapters", folder.File("dungeon-day-chapters.png")},
                                                         {"dungeon-day-sections", folder.File("dungeon-day-sections.png")},
                                                         {"dungeon-day-sweep", folder.File("dungeon-day-sweep.png")},
                                                         {"dungeon-day-boss", folder.File("dungeon-day-boss.png")},
                                                         {"dungeon-day-boss-result", folder.File("dungeon-day-boss-result.png")},
                                                         {"dungeon-day-wanted", folder.File("dungeon-day-wanted.png")},
                                                         {"dungeon-day", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A new player's first minutes (new-player.txt over new-player.json): the account without a player
// signs in to the camp choice in the story level; the camp confirmed, the story battle plays its
// cutscene, dialogue and recorded battle to its end while the script clicks through the lines and
// drops each of the four guided runes on the cell the pointer shows, and its end asks for a
// suggested name ("1"). The first suggestion is taken (refused, the tip shown);
// the random button's next one is accepted and the new player reaches the main city, which the
// double's world then holds. Each shot equals its golden.
TEST(GameMilestone, NewPlayerChoosesACampWatchesTheStoryAndIsCreatedIntoTheMainCity)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "new-player.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The creation's Flag 1 asks for one more suggestion, as the game always did.
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  GameRequest(R"({"Name": "1"})", 19, "ID_GetRandName"),
                  R"({"body": {"Accid": 10031, "Faction": 1, "Flag": 0, "Name": "1号新人"}, "fault": "", "id": 9, "name": "ID_CreatePlayer", )"
                  R"("refused": "the name 1号新人 is taken", "server": "GAME", "time": 0})",
                  GameRequest(R"({"Name": "1"})", 19, "ID_GetRandName"),
                  GameRequest(R"({"Accid": 10031, "Faction": 1, "Flag": 0, "Name": "Drifter"})", 9, "ID_CreatePlayer"),
                  GameRequest(R"({"Name": "1"})", 19, "ID_GetRandName"), GameRequest("null", 6, "ID_MsgServerTime")}))
        << run.requests;
    EXPECT_NE(run.world.find(R"("Nickname": "Drifter")"), std::string::npos) << run.world;
    ExpectNothingMissing(run.output);
    // Every guided rune was placed (the script checks each drop's log line): no step skipped, no
    // rune, table row or pointer lacking.
    for (const char* fault : {"ZemmoManager2: ", "has no rune-skill row"})
        EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.output;
    const std::pair<const char*, std::string> shots[] = {{"new-player-camp", folder.File("new-player-camp.png")},
                                                         {"new-player-cutscene", folder.File("new-player-cutscene.png")},
                                                         {"new-player-typing", folder.File("new-player-typing.png")},
                                                         {"new-player-pointer", folder.File("new-player-pointer.png")},
                                                         {"new-player-taken", folder.File("new-player-taken.png")},
                                                         {"new-player", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial on from the team step (tutorial-team.txt over tutorial-team.json, the steps from
// 3004 on pending, two heroes in the team and one on the bench): the script taps only what the
// guide layer offers. 3004 lifts the city's team button (the team screen is loaded on demand, so
// the city's button is its entry), then the team screen's third slot, the replacement panel's
// first hero, the panel's exit and the team screen's; 3008 follows in the city with the dungeon
// button, the first chapter, the first section and the pre-battle screen's challenge button, which
// starts the battle. The section three-starred, the battle is skipped and reports its win; the
// double announces 3008 finished after its settlement, and back in the city, over the section list
// the battle came from, 30082 greets and lifts the section's team button, which opens the team
// screen and hands over to 3009 with its timed dialogue. The double hears the hero put into the
// third slot and the battle; its world ends with the healer there and 3004 and 3008 no longer
// pending, each finished after the request it teaches; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialTeamStepFollowsTheFingerToTheFirstBattlesChallenge)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-team.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Id": 103, "Slot": 3})", 36, "ID_HeroFight"),
                                        GameRequest(R"({"Result": 0, "Section": 10001})", 45, "ID_StartDungeon"),
                                        GameRequest(R"({"Result": 1, "Score": 3, "Section": 10001})", 46, "ID_FinishDungeon"),
                                        // The city asks for the server's time again as the battle returns.
                                        GameRequest("null", 6, "ID_MsgServerTime")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Slot": 3, "HeroId": 103)", R"("guides": [3009, 3010,)"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-team-3004", folder.File("tutorial-team-3004.png")},
                                                         {"tutorial-team-slot", folder.File("tutorial-team-slot.png")},
                                                         {"tutorial-team-replace", folder.File("tutorial-team-replace.png")},
                                                         {"tutorial-team-3008", folder.File("tutorial-team-3008.png")},
                                                         {"tutorial-team-challenge", folder.File("tutorial-team-challenge.png")},
                                                         {"tutorial-team-won", folder.File("tutorial-team-won.png")},
                                                         {"tutorial-team-30082", folder.File("tutorial-team-30082.png")},
                                                         {"tutorial-team-section", folder.File("tutorial-team-section.png")},
                                                         {"tutorial-team", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's equipment evolution (tutorial-evolution.txt over tutorial-evolution.json, the
// steps from 3009 on pending, the squire wearing a sword ready to evolve): the script taps only
// what the guide layer offers. 3009 lifts the city's team button, then the team screen's weapon
// slot, the evolution view's evolve button and its success popup, the equipment panel's exit and
// the team screen's, and hands over to 3013, which greets in the city and lifts the task button.
// The double hears the one evolution and finishes 3009; its world ends with the Silver Sword on the
// squire; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialEquipmentEvolutionFollowsTheFingerFromTheTeamScreenToTheTasks)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-evolution.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Eqslot": 1, "Result": 0, "Tslot": 1})", 90, "ID_UpEquipt")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Id": 8004)", R"("guides": [3010, 3011,)"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-evolution-3009", folder.File("tutorial-evolution-3009.png")},
                                                         {"tutorial-evolution-weapon", folder.File("tutorial-evolution-weapon.png")},
                                                         {"tutorial-evolution-evolve", folder.File("tutorial-evolution-evolve.png")},
                                                         {"tutorial-evolution-evolved", folder.File("tutorial-evolution-evolved.png")},
                                                         {"tutorial-evolution-team-exit", folder.File("tutorial-evolution-team-exit.png")},
                                                         {"tutorial-evolution-3013-handed", folder.File("tutorial-evolution-3013-handed.png")},
                                                         {"tutorial-evolution", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's sweep step (tutorial-sweep.txt over tutorial-sweep.json, only 3024 pending, the
// first section won with three stars at the sweep's opening level): the script taps only what the
// guide layer offers. 3024 greets in the city and lifts its dungeon button, then the chapters
// screen's first group tab, the first chapter, the section list's last section, the pre-battle
// screen's sweep button and the sweep panel's; that tap sweeps once and ends the step, the guide
// layer down. The double hears the one sweep and finishes 3024; its world ends with the stamina and
// attempt it took; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialSweepStepFollowsTheFingerFromTheCityToTheSweep)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-sweep.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Id": 10001, "Num": 1, "Result": 0})", 73, "ID_DungeonClean")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Power": 55)", R"("Time": 2)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-sweep-3024", folder.File("tutorial-sweep-3024.png")},
                                                         {"tutorial-sweep-button", folder.File("tutorial-sweep-button.png")},
                                                         {"tutorial-sweep-panel", folder.File("tutorial-sweep-panel.png")},
                                                         {"tutorial-sweep", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The runes battle on the battle level under an input script: the battle file's runes are dealt
// to the battle screen's bars, the right bar's two Embers merge into a level-2 group, which the
// script drags onto the monster on the right team's cell 5 (the foes' living cells lit, the hovered
// one showing the rune); the cell takes it and the battle plays it as a rune record striking cells
// 5 and 2 before the next action; the script pauses, continues and speeds up, and the battle runs to
// its result. The five shots (the bars, the merged group, the drop, the pause, the result) equal
// their goldens.
TEST(GameMilestone, RunesDealtToTheBattleScreensBarsAreDraggedOntoAHerosCellAndPlay)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentOptions(
        folder, "-battle '" + SourceDir() + "/tests/Game/Battle/battles/runes-ui.json' -input '" + SourceDir() +
                    "/tests/Game/scripts/battle-runes-ui.txt' -frames 800 -seed 7 -width 640 -height 360");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected{"Ready", "Init", "Takesplace", "War", "Haswar", "Fail"};
    EXPECT_EQ(BattleStatesOf(run.output), expected) << run.output;
    // The level-2 Ember (102) placed by the player on the right team's cell 5 after the eighth action.
    const size_t rune = run.output.find("ZemmoManager: rune 102 by 1 on 2:5 at 9 | 2:5 hurt 72 | 2:2 hurt 72\n");
    const size_t eighth = run.output.find("ZemmoManager: action 8 ");
    const size_t ninth = run.output.find("ZemmoManager: action 9 ");
    ASSERT_NE(rune, std::string::npos) << run.output;
    EXPECT_LT(eighth, rune);
    EXPECT_LT(rune, ninth);
    EXPECT_EQ(run.output.find("ZemmoManager: rune ", rune + 1), std::string::npos) << "one rune was placed";
    EXPECT_NE(run.output.find("ZemmoManager: result Fail after round 2, wave 1 of 1"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("the battle cannot be set up"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);

    const std::pair<const char*, std::string> shots[] = {{"battle-runes-ui-bar", folder.File("battle-runes-ui-bar.png")},
                                                         {"battle-runes-ui-merged", folder.File("battle-runes-ui-merged.png")},
                                                         {"battle-runes-ui-drop", folder.File("battle-runes-ui-drop.png")},
                                                         {"battle-runes-ui-pause", folder.File("battle-runes-ui-pause.png")},
                                                         {"battle-runes-ui-result", folder.File("battle-runes-ui-result.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The requests of a log but its battle syncs (142), which ArenaPvpSyncs reads apart; a begin asked
// again while the fight had not started (the battle screen asks every 3 s until it starts, and a
// room's members load at their own pace) counted once.
std::vector<std::string> RequestsButSyncs(const std::string& requests)
{
    std::vector<std::string> kept = RequestsAfterSignIn(requests);
    std::erase_if(kept, [](const std::string& line) { return line.find("\"id\": 142,") != std::string::npos; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const std::string& one, const std::string& next) {
                               return one == next && one.find("\"id\": 146,") != std::string::npos;
                           }),
               kept.end());
    return kept;
}

// A log's battle syncs, each as its decoded body. A team change the double took as a repeat (the
// computing client announces it again on each turn until the relayed change brings the next team
// on, later when answers are late) is left out once it is seen to be the change before it again.
std::vector<nlohmann::json> ArenaPvpSyncs(const std::string& requests)
{
    std::vector<nlohmann::json> syncs;
    for (const std::string& line : RequestsAfterSignIn(requests))
    {
        if (line.find("\"id\": 142,") == std::string::npos)
            continue;
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (entry.contains("repeat"))
        {
            EXPECT_TRUE(!syncs.empty() && entry["body"] == syncs.back()) << "a repeat of the change before it: " << line;
            continue;
        }
        syncs.push_back(entry["body"]);
    }
    return syncs;
}

// The computing client's last sync reports the fall that decided the fight for the left side: an end
// record without an action, which the double keeps out of the battle's stream.
void ExpectLastSyncReportsTheLeftSidesWin(const std::vector<nlohmann::json>& syncs, const std::string& requests)
{
    ASSERT_FALSE(syncs.empty()) << requests;
    EXPECT_EQ(syncs.back()["Enddata"], nlohmann::json::parse(R"({"Team": 1, "Finish": 1, "IdWar": 0})")) << requests;
    EXPECT_FALSE(syncs.back().contains("Waralg")) << requests;
}

// Two players' arena PvP match through one double (pvp-duel-a.txt and pvp-duel-b.txt over
// pvp-duel.json): Ash joins the melee from the arena and waits; once his shot is written Birch
// joins too, and the double pairs them, Ash (who waited) on the left. Both ask to begin, the double
// starts both, and Ash's client computes the battle: only his syncs carry actions, the double
// relays every sync to both players in one order, and both clients play the same actions to the
// same end. Once Birch's hero has fallen, both clients play the knock-out banner; once it has
// played Ash's client reports the fall and the double answers with its end record; each then
// reports its result of the same battle (Ash's win, Birch's loss) and its settlement shows it; each
// shot equals its golden.
TEST(GameMilestone, TwoPlayersArenaPvpMatchIsComputedByOneAndPlayedAlikeByBoth)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(
        folder, "pvp-duel.json", {{"pvp-duel-a.txt", 10001, -1, ""}, {"pvp-duel-b.txt", 10002, 0, "pvp-duel-a-waiting.png"}});
    ASSERT_TRUE(run.started) << run.output;
    for (const GameScriptRun& player : run.players)
        EXPECT_EQ(player.exitCode, 0) << player.output << "\n" << run.requests;
    if (::testing::Test::HasFailure())
        return;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), entrance = GameRequest("null", 186, "ID_ArenaInfo");
    const std::string arena = GameRequest("null", 59, "ID_ArenaData"), join = GameRequest("null", 160, "ID_JoinArenaPk");
    const std::string begin = GameRequest("null", 146, "ID_PkFightStart");
    auto result = [](int won) { return GameRequest("{\"Result\": " + std::to_string(won) + ", \"Type\": 1}", 147, "ID_PkFightResult"); };
    EXPECT_EQ(RequestsButSyncs(run.players[0].requests), (std::vector<std::string>{clock, entrance, arena, join, begin, result(1)}))
        << run.players[0].requests;
    EXPECT_EQ(RequestsButSyncs(run.players[1].requests), (std::vector<std::string>{clock, entrance, arena, join, begin, result(2)}))
        << run.players[1].requests;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;

    // Ash computes: his syncs carry the actions, Birch's none.
    const std::vector<nlohmann::json> ash = ArenaPvpSyncs(run.players[0].requests), birch = ArenaPvpSyncs(run.players[1].requests);
    const auto actions = [](const std::vector<nlohmann::json>& syncs) {
        return std::count_if(syncs.begin(), syncs.end(), [](const nlohmann::json& sync) { return sync.contains("Waralg"); });
    };
    EXPECT_GT(actions(ash), 0) << run.players[0].requests;
    EXPECT_EQ(actions(birch), 0) << run.players[1].requests;
    // Both played the same actions, in order, to the same end: each shows its own team on the left,
    // so Birch's sides are Ash's mirrored.
    const std::vector<std::string> shownByAsh = ShownBattleRecords(run.players[0].output);
    EXPECT_FALSE(shownByAsh.empty()) << run.players[0].output;
    // Every strike lands on the other side ("round R T:C ... | t:c ...", t not T).
    for (const std::string& record : shownByAsh)
    {
        const bool left = record.find(" 1:") < record.find(" | ");
        const std::regex other(std::string("round [0-9]+ [12]:[0-9]+ [a-z]+ rage -?[0-9]+( \\| ") + (left ? "2" : "1") + ":[0-9]+ [^|]*)+");
        EXPECT_TRUE(std::regex_match(record, other)) << record;
    }
    std::vector<std::string> shownByBirch = ShownBattleRecords(run.players[1].output);
    for (std::string& record : shownByBirch)
        for (char& side : record)
            if ((side == '1' || side == '2') && &side != &record.back() && (&side)[1] == ':')
                side = side == '1' ? '2' : '1';
    EXPECT_EQ(shownByBirch, shownByAsh) << run.players[1].output;
    // The double relayed every sync of both, in the order it took them.
    const nlohmann::json world = nlohmann::json::parse(run.world)["world"];
    const nlohmann::json& fight = world["pvp"]["fights"][0];
    EXPECT_EQ(fight["Players"], nlohmann::json::parse("[10001, 10002]"));
    // Ash's last sync reports the fall; the double answers it with its end record of the last action.
    ExpectLastSyncReportsTheLeftSidesWin(ash, run.players[0].requests);
    const auto lastAction = std::find_if(ash.rbegin(), ash.rend(), [](const nlohmann::json& sync) { return sync.contains("Waralg"); });
    ASSERT_NE(lastAction, ash.rend());
    EXPECT_EQ(fight["End"], nlohmann::json({{"Team", 0}, {"Finish", 1}, {"IdWar", (*lastAction)["Waralg"]["IdWar"]}}));
    const std::string ended = "\"ended\": \"Finish 1 IdWar " + (*lastAction)["Waralg"]["IdWar"].dump() + "\"";
    EXPECT_NE(run.players[0].requests.find(ended), std::string::npos) << ended << "\n" << run.players[0].requests;
    EXPECT_EQ(fight["relayed"].size(), ash.size() - 1 + birch.size()) << fight.dump();
    EXPECT_EQ(world["arena"]["queue"], nlohmann::json::array());
    // Birch takes the deciding fall with his own knock-out, not a report of having shown it: his
    // last sync acknowledges an earlier action.
    ASSERT_FALSE(birch.empty()) << run.players[1].requests;
    EXPECT_EQ(birch.back()["Enddata"]["Team"], 2) << run.players[1].requests;
    EXPECT_EQ(birch.back()["Enddata"].value("Finish", 0), 0) << run.players[1].requests;
    EXPECT_LT(birch.back()["Enddata"]["IdWar"], (*lastAction)["Waralg"]["IdWar"]) << run.players[1].requests;

    for (const GameScriptRun& player : run.players)
        ExpectNothingMissing(player.output);
    const std::pair<const char*, std::string> shots[] = {{"pvp-duel-a-waiting", run.folders[0]->File("pvp-duel-a-waiting.png")},
                                                         {"pvp-duel-a-battle", run.folders[0]->File("pvp-duel-a-battle.png")},
                                                         {"pvp-duel-a-ko", run.folders[0]->File("pvp-duel-a-ko.png")},
                                                         {"pvp-duel-a", run.players[0].shot},
                                                         {"pvp-duel-b-battle", run.folders[1]->File("pvp-duel-b-battle.png")},
                                                         {"pvp-duel-b-ko", run.folders[1]->File("pvp-duel-b-ko.png")},
                                                         {"pvp-duel-b", run.players[1].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The effects battle on the battle level over its scenery, under an input script and a seed:
// every skill's effect prefab is found (none lands its hit at once for want of one), sprite-frame,
// particle and bone-animated effects play, the bars follow the fighters, the numbers and words
// float over them, and a skill darkens the scene; each shot equals its golden.
TEST(GameMilestone, EffectsBattleShowsItsEffectsNumbersAndDarkeningOverTheScenery)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentOptions(
        folder, "-battle '" + SourceDir() + "/tests/Game/Battle/battles/effects.json' -input '" + SourceDir() +
                    "/tests/Game/scripts/battle-effects.txt' -frames 3000 -seed 7 -width 320 -height 180");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected{"Ready", "Init", "Takesplace", "War"};
    EXPECT_EQ(BattleStatesOf(run.output), expected) << run.output;
    EXPECT_NE(run.output.find(" skill rage 0 | "), std::string::npos) << "a skill was played";
    EXPECT_EQ(run.output.find("no effect prefab"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("the battle cannot be set up"), std::string::npos) << run.output;
    // The chapter's music as the battle's local data names it.
    EXPECT_NE(run.output.find("ZemmoManager: music Audio/bgm_battle_chapter\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no sound named"), std::string::npos) << run.output;
    const std::pair<const char*, std::string> shots[] = {
        {"battle-effects-slash", folder.File("battle-effects-slash.png")},
        {"battle-effects-sparks", folder.File("battle-effects-sparks.png")},
        {"battle-effects-number", folder.File("battle-effects-number.png")},
        {"battle-effects-finalblow", folder.File("battle-effects-finalblow.png")},
        {"battle-effects-burst", folder.File("battle-effects-burst.png")},
        {"battle-effects-texts", folder.File("battle-effects-texts.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The drag-and-drop rune screen from the framework's test level (rune-drag.txt over
// rune-drag.json, level 12): the board's open and next-to-open cells, a board card dragged onto
// the battle card of its side and exchanged, and the leave refusing a layout of one rune. The
// screen asks only for the rune record and the double keeps the layout it held.
TEST(GameMilestone, RuneDragScreenExchangesABoardCardDroppedOnABattleCard)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "rune-drag.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests), (std::vector<std::string>{GameRequest("null", 69, "ID_Runes")})) << run.requests;
    EXPECT_NE(run.world.find(R"("runes": {"Rune": [{"Slot": 1, "Id": 1}], "Openrune": [1, 2]})"), std::string::npos) << run.world;
    EXPECT_EQ(run.output.find("NoChangeRune"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"rune-drag-board", folder.File("rune-drag-board.png")},
                                                         {"rune-drag-exchanged", folder.File("rune-drag-exchanged.png")},
                                                         {"rune-drag", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's strengthening step (tutorial-intensify.txt over tutorial-intensify.json, the account
// started at 3010 alone by the double's control, the squire's Bronze Sword at level 1): the script
// taps only what the guide layer offers. The dispatch starts 3010 in the city; it lifts the city's
// team button, then the team screen's weapon slot, the equipment panel's strengthen button and the
// strengthening view's, whose tap strengthens the sword once; the last dialogue ends the step with the
// guide layer down. The double hears the one strengthening and finishes 3010; its world ends with the
// sword at level 2 and the price the view showed paid; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialStrengtheningStepFollowsTheFingerFromTheCityToOneStrengthening)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-intensify.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3010})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Eqslot": 1, "Num": 1, "Slot": 1})", 40, "ID_EquiptIntensify")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Eq": {"Id": 8001, "Lv": 2})", R"("Silver": 700)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-intensify-3010", folder.File("tutorial-intensify-3010.png")},
                                                         {"tutorial-intensify-3010-weapon", folder.File("tutorial-intensify-3010-weapon.png")},
                                                         {"tutorial-intensify-3010-panel", folder.File("tutorial-intensify-3010-panel.png")},
                                                         {"tutorial-intensify-3010-strengthen", folder.File("tutorial-intensify-3010-strengthen.png")},
                                                         {"tutorial-intensify-3010-stronger", folder.File("tutorial-intensify-3010-stronger.png")},
                                                         {"tutorial-intensify", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's arena step (tutorial-arena.txt over tutorial-arena.json, arena-ladder.json's Ash at
// rank 12, started at 3012 alone by the double's control): the script taps only what the guide layer
// offers. The dispatch starts 3012 in the city; it lifts the city's arena button, then the arena
// entrance's own button, then in the arena the challenge of the row before Ash's own (Lancer, rank 11)
// and the pre-battle screen's challenge, whose tap ends the step with the guide layer down and starts
// the battle. The double hears the arena's requests and the one challenge of rank 11, and finishes
// 3012; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialArenaStepFollowsTheFingerToTheFirstArenaChallenge)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-arena.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3012})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 186, "ID_ArenaInfo"),
                                        GameRequest("null", 59, "ID_ArenaData"),
                                        GameRequest(R"({"Result": 0, "Slot": 11})", 60, "ID_ChallengeArena")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-arena-3012", folder.File("tutorial-arena-3012.png")},
                                                         {"tutorial-arena-3012-arena", folder.File("tutorial-arena-3012-arena.png")},
                                                         {"tutorial-arena-3012-entrance", folder.File("tutorial-arena-3012-entrance.png")},
                                                         {"tutorial-arena-3012-rival", folder.File("tutorial-arena-3012-rival.png")},
                                                         {"tutorial-arena-3012-ready", folder.File("tutorial-arena-3012-ready.png")},
                                                         {"tutorial-arena", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's team battle step (tutorial-team-room.txt over tutorial-team-room.json, team-room.json's
// Ash with only 3020 pending): the script taps only what the guide layer offers. The dispatch starts
// 3020 in the city; it lifts the city's arena button, the entrance's team battle button, the hall's
// create button and the creation panel's, which makes Ash's room, then the room's start button,
// whose tap starts the room's fight and ends the step with the guide layer down. The double hears
// the room made and started with the guide's flag and finishes 3020 (the step is not offered again);
// with no opponent for the room the fight ends and Ash is back in the hall. Each shot equals its
// golden; no step stopped.
TEST(GameMilestone, TutorialTeamBattleStepFollowsTheFingerFromTheCityToTheRoomsStart)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-team-room.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{
                  clock, GameRequest("null", 186, "ID_ArenaInfo"), GameRequest("null", 163, "ID_EnterHall"),
                  GameRequest(R"x({"Ftype": 1, "Guild": 1, "Id": 0, "Name": "Ash的房间", "Password": "(0 characters)", "Type": 1})x", 165,
                              "ID_CreateRoom"),
                  GameRequest(R"({"Guild": 1})", 173, "ID_RoomReady"), clock, GameRequest("null", 184, "ID_BackRoom"),
                  GameRequest(R"({"Cpage": 1, "Num": 0, "Tpage": 0, "Type": 0})", 175, "ID_RoomsData")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-team-room-3020", folder.File("tutorial-team-room-3020.png")},
                                                         {"tutorial-team-room-3020-entrance", folder.File("tutorial-team-room-3020-entrance.png")},
                                                         {"tutorial-team-room-3020-hall", folder.File("tutorial-team-room-3020-hall.png")},
                                                         {"tutorial-team-room-3020-create", folder.File("tutorial-team-room-3020-create.png")},
                                                         {"tutorial-team-room-3020-room", folder.File("tutorial-team-room-3020-room.png")},
                                                         {"tutorial-team-room-3020-start", folder.File("tutorial-team-room-3020-start.png")},
                                                         {"tutorial-team-room", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's jewel inlay step (tutorial-inlay.txt over tutorial-inlay.json, only 3011 pending,
// an Ember Garnet, the item its trigger asks for, in the bag): the script taps only what the guide
// layer offers. The dispatch starts 3011 in the city; it lifts the city's team button, then the team
// screen's awakening button, the jewel screen's first slot and the inlay panel's button, whose tap
// inlays the garnet (picked for the player as the panel opens) and ends the step with the guide
// layer down. The double hears the one inlay and finishes 3011; its world ends with the garnet in
// the squire's first jewel slot; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialJewelInlayStepFollowsTheFingerFromTheCityToOneInlay)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-inlay.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"JewelId": 1, "SlotId": 1, "TeamId": 0})", 48, "ID_EquiptJewel")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"({"Slot": 1, "Id": 125001})", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-inlay-3011", folder.File("tutorial-inlay-3011.png")},
                                                         {"tutorial-inlay-3011-awake", folder.File("tutorial-inlay-3011-awake.png")},
                                                         {"tutorial-inlay-3011-slot", folder.File("tutorial-inlay-3011-slot.png")},
                                                         {"tutorial-inlay-3011-inlay", folder.File("tutorial-inlay-3011-inlay.png")},
                                                         {"tutorial-inlay", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's rune step (tutorial-runes.txt over tutorial-runes.json, started at 3018 by the
// control, four ally runes opened and section 1-7 reached): the script taps only what the guide layer
// offers. The dispatch starts 3018 in the city; it lifts the city's team button, then the team
// screen's rune button, the rune screen's second battle rune and the opened Guardian's Oath, whose tap
// puts it into that battle slot; the last dialogue ends the step with the guide layer down. The double
// hears the one rune change and finishes 3018; its world ends with the oath in battle slot 2; each
// shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialRuneStepFollowsTheFingerFromTheCityToOneRuneChange)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-runes.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3018})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Id": 10060, "Slot": 2})", 68, "ID_Rune")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"({"Slot": 2, "Id": 10060})", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-runes-3018", folder.File("tutorial-runes-3018.png")},
                                                         {"tutorial-runes-3018-rune", folder.File("tutorial-runes-3018-rune.png")},
                                                         {"tutorial-runes-3018-battle", folder.File("tutorial-runes-3018-battle.png")},
                                                         {"tutorial-runes-3018-oath", folder.File("tutorial-runes-3018-oath.png")},
                                                         {"tutorial-runes-3018-placed", folder.File("tutorial-runes-3018-placed.png")},
                                                         {"tutorial-runes", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's chapter box step (tutorial-chapter-box.txt over tutorial-chapter-box.json, only
// 3022 pending, chapter 1 holding the five stars its first box needs): nothing is lifted in the
// city; the player opens the dungeon and the first chapter, and the section list's opening starts
// 3022, whose finger the script then follows: the first box, then its reward panel's claim, whose
// tap claims the box and ends the step with the guide layer down. The double hears the one claim
// and finishes 3022; its world ends with the box's bit set; each shot equals its golden; no step
// stopped.
TEST(GameMilestone, TutorialChapterBoxStepStartsOverTheSectionListAndClaimsTheFirstBox)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-chapter-box.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Id": 1, "Num": 1})", 67, "ID_StarBox")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Reward": 1)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-chapter-box-3022", folder.File("tutorial-chapter-box-3022.png")},
                                                         {"tutorial-chapter-box-3022-box", folder.File("tutorial-chapter-box-3022-box.png")},
                                                         {"tutorial-chapter-box-3022-claim", folder.File("tutorial-chapter-box-3022-claim.png")},
                                                         {"tutorial-chapter-box", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's hero bag step (tutorial-hero-bag.txt over tutorial-hero-bag.json, only 3017
// pending, the souls that summon Reed Archer in the bag): the script taps only what the guide layer
// offers. The dispatch starts 3017 in the city; it scrolls the menu and lifts the city's hero
// button, then the hero bag's row of the hero not yet owned, whose tap summons him; the last
// dialogue ends the step with the guide layer down. The double hears the one compound and finishes
// 3017; its world ends with Reed Archer owned; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialHeroBagStepFollowsTheFingerToTheHeroNotYetOwned)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-hero-bag.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Id": 1, "Num": 1})", 34, "ID_CompoundItem")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"({"Cid": 104, "ActorId": 102)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-hero-bag-3017", folder.File("tutorial-hero-bag-3017.png")},
                                                         {"tutorial-hero-bag-3017-hero", folder.File("tutorial-hero-bag-3017-hero.png")},
                                                         {"tutorial-hero-bag-3017-row", folder.File("tutorial-hero-bag-3017-row.png")},
                                                         {"tutorial-hero-bag-3017-summoned", folder.File("tutorial-hero-bag-3017-summoned.png")},
                                                         {"tutorial-hero-bag", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A pending guide id without a GuideTask row (tutorial-unlisted.txt over tutorial-unlisted.json:
// 3007, which no step has, pending before 3010): the dispatch reports it once and passes over it,
// and 3010 greets in the city as it does alone, its shot the strengthening run's greeting; no
// exception reaches the frame loop and nothing is sent for the unknown id.
TEST(GameMilestone, TutorialPendingIdWithoutItsRowIsReportedOnceAndTheNextStepStarts)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-unlisted.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests), (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime")})) << run.requests;
    const std::string reported = "UIGuide: guide id 3007 has no GuideTask row; passed over this session";
    const size_t first = run.output.find(reported);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(reported, first + 1), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    const std::pair<const char*, std::string> shots[] = {{"tutorial-unlisted", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A boss battle from a battle file (battle-boss.txt over effects-boss.json): the boss fights from
// its row of the boss table with the file's life, its bar in the battle screen emptying as it is
// hit, and the battle is won at its fall; the log lists the boss mode's music and then the one
// win jingle, each once, in order; each shot equals its golden.
TEST(GameMilestone, BossBattleShowsTheBossBarAndPlaysTheMusicThenTheWinJingle)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentOptions(
        folder, "-battle '" + SourceDir() + "/tests/Game/Battle/battles/effects-boss.json' -input '" + SourceDir() +
                    "/tests/Game/scripts/battle-boss.txt' -frames 3000 -seed 7 -width 320 -height 180");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected{"Ready", "Init", "Takesplace", "War", "Haswar", "Win"};
    EXPECT_EQ(BattleStatesOf(run.output), expected) << run.output;
    EXPECT_NE(run.output.find("ZemmoManager: result Win after round 3, wave 1 of 1"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no boss row"), std::string::npos) << run.output;
    std::vector<std::string> sounds;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ZemmoManager: music ", 0) == 0 || line.rfind("ZemmoManager: jingle ", 0) == 0)
            sounds.push_back(line);
    EXPECT_EQ(sounds, (std::vector<std::string>{"ZemmoManager: music Audio/bg_zhanduo", "ZemmoManager: jingle Audio/bgm_win"})) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"battle-boss-bar", folder.File("battle-boss-bar.png")},
                                                         {"battle-boss-low", folder.File("battle-boss-low.png")},
                                                         {"battle-boss-fallen", folder.File("battle-boss-fallen.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The effects battle with one rune (battle-effects-rune.txt over effects-rune.json): the rune
// dragged onto a monster's cell strikes it on its turn; the rune's own slash on that monster and
// the sparks it chains are shot; each shot equals its golden.
TEST(GameMilestone, EffectsBattlesRuneChainsItsSparksOnTheMonsterItWasDroppedOn)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentOptions(
        folder, "-battle '" + SourceDir() + "/tests/Game/Battle/battles/effects-rune.json' -input '" + SourceDir() +
                    "/tests/Game/scripts/battle-effects-rune.txt' -frames 3000 -seed 7 -width 320 -height 180");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ZemmoManager: rune 101 by 1 on 2:2 at 4 | 2:2 hurt "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no effect prefab"), std::string::npos) << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"battle-effects-rune-slash", folder.File("battle-effects-rune-slash.png")},
                                                         {"battle-effects-rune-sparks", folder.File("battle-effects-rune-sparks.png")}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The team fight of a room's three players (pvp-room-a/b/c.txt over pvp-room.json). Ash creates
// a matching room on the hall's tenth row; once his shot of it is written Birch and Cedar start:
// Birch finds the room on the hall's second page, joins and gets ready, while Cedar waits on that
// page until the hall hears of Birch's join, then quick-joins onto the last seat and gets ready.
// Ash starts; the double matches the room against another player's team (Thorn's), and the three
// fight one battle: Ash's client computes it, every sync relayed to the three, his report of the
// deciding fall brings the double's end record, and all three settle the same win, which the
// double takes from each. Each player's requests are as listed, the room
// each drew is the double's, and each shot equals its golden (the full room's from Birch and Cedar,
// whose hint lines have not turned yet).
TEST(GameMilestone, ThreePlayersOfATeamRoomFightOneBattleAndSettleTheSameResult)
{
    TemporaryFolder folder;
    const PlayersRun run = RunPlayersAgainstOneDouble(folder, "pvp-room.json",
                                                      {{"pvp-room-a.txt", 10001, -1, ""},
                                                       {"pvp-room-b.txt", 10002, 0, "pvp-room-a-created.png"},
                                                       {"pvp-room-c.txt", 10003, 0, "pvp-room-a-created.png"}});
    ASSERT_TRUE(run.started) << run.output;
    for (const GameScriptRun& player : run.players)
        EXPECT_EQ(player.exitCode, 0) << player.output << "\n" << run.requests;
    if (::testing::Test::HasFailure())
        return;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), entrance = GameRequest("null", 186, "ID_ArenaInfo");
    const std::string hall = GameRequest("null", 163, "ID_EnterHall"), secondPage = GameRequest(R"({"Cpage": 2, "Num": 0, "Tpage": 0, "Type": 0})", 175, "ID_RoomsData");
    const std::string ready = GameRequest(R"({"Guild": 0})", 173, "ID_RoomReady"), begin = GameRequest("null", 146, "ID_PkFightStart");
    const std::string won = GameRequest(R"({"Result": 1, "Type": 4})", 147, "ID_PkFightResult");
    EXPECT_EQ(RequestsButSyncs(run.players[0].requests),
              (std::vector<std::string>{clock, entrance, hall,
                                        GameRequest(R"x({"Ftype": 1, "Guild": 0, "Id": 0, "Name": "Ash的房间", "Password": "(0 characters)", "Type": 1})x",
                                                    165, "ID_CreateRoom"),
                                        ready, begin, won}))
        << run.players[0].requests;
    EXPECT_EQ(RequestsButSyncs(run.players[1].requests),
              (std::vector<std::string>{clock, entrance, hall, secondPage, GameRequest(R"({"Id": 10})", 168, "ID_EnterRoom"), ready, begin, won}))
        << run.players[1].requests;
    EXPECT_EQ(RequestsButSyncs(run.players[2].requests),
              (std::vector<std::string>{clock, entrance, hall, secondPage, GameRequest("null", 166, "ID_QuickGame"), ready, begin, won}))
        << run.players[2].requests;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;

    // Ash computes: only his syncs carry actions, and the double relayed every sync of the three.
    const std::vector<nlohmann::json> ash = ArenaPvpSyncs(run.players[0].requests);
    const auto actions = [](const std::vector<nlohmann::json>& syncs) {
        return std::count_if(syncs.begin(), syncs.end(), [](const nlohmann::json& sync) { return sync.contains("Waralg"); });
    };
    EXPECT_GT(actions(ash), 0) << run.players[0].requests;
    size_t synced = ash.size();
    for (const GameScriptRun* follower : {&run.players[1], &run.players[2]})
    {
        const std::vector<nlohmann::json> syncs = ArenaPvpSyncs(follower->requests);
        EXPECT_EQ(actions(syncs), 0) << follower->requests;
        synced += syncs.size();
    }
    const nlohmann::json world = nlohmann::json::parse(run.world)["world"];
    const nlohmann::json& fight = world["pvp"]["fights"][0];
    EXPECT_EQ(fight["Players"], nlohmann::json::parse("[10001, 10002, 10003]"));
    EXPECT_EQ(fight["Room"], 10);
    EXPECT_EQ(fight["Side"], 1);
    EXPECT_EQ(fight["Results"], nlohmann::json::parse(R"({"10001": 1, "10002": 1, "10003": 1})"));
    ExpectLastSyncReportsTheLeftSidesWin(ash, run.players[0].requests);
    EXPECT_EQ(fight["relayed"].size(), synced - 1) << fight.dump();
    // The room as the double ends it, which each player drew before the start (the shots): Ash's,
    // fighting, the three on team 1's seats 1 to 3, the two others ready.
    for (const char* held : {R"("Id": 10, "Name": "Ash\u7684\u623f\u95f4", "Password": "", "Type": 1, "Ftype": 1, "State": 1, "MaxNum": 3, "Owner": 10001)",
                             R"("PlayerId": 10001, "Name": "Ash", "Lv": 36, "Head": 0, "Camp": 1, "Team": 1, "Slot": 1, "Post": 0, "Ready": 0)",
                             R"("PlayerId": 10002, "Name": "Birch", "Lv": 34, "Head": 0, "Camp": 1, "Team": 1, "Slot": 2, "Post": 0, "Ready": 1)",
                             R"("PlayerId": 10003, "Name": "Cedar", "Lv": 33, "Head": 0, "Camp": 1, "Team": 1, "Slot": 3, "Post": 0, "Ready": 1)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    for (const GameScriptRun& player : run.players)
        ExpectNothingMissing(player.output);
    const std::pair<const char*, std::string> shots[] = {{"pvp-room-a-created", run.folders[0]->File("pvp-room-a-created.png")},
                                                         {"pvp-room-a-versus", run.folders[0]->File("pvp-room-a-versus.png")},
                                                         {"pvp-room-a", run.players[0].shot},
                                                         {"pvp-room-b-full", run.folders[1]->File("pvp-room-b-full.png")},
                                                         {"pvp-room-b", run.players[1].shot},
                                                         {"pvp-room-c-full", run.folders[2]->File("pvp-room-c-full.png")},
                                                         {"pvp-room-c", run.players[2].shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The room's owner before the room (pvp-room-arena.txt over pvp-room.json): Ash, rank 12,
// challenges rank 11, a computer team the client builds for that rank, wins with his five level-60
// heroes and the seed at the battle's top speed, and the arena comes back with his new rank and one
// challenge spent. The double hears the challenge and its won result, its ladder has the two ranks
// swapped, and the shot equals its golden.
TEST(GameMilestone, RoomOwnersArenaChallengeOfAComputerRankIsWonAndSwapsTheRanks)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "pvp-room-arena.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), arena = GameRequest("null", 59, "ID_ArenaData");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{clock, GameRequest("null", 186, "ID_ArenaInfo"), arena,
                                        GameRequest(R"({"Result": 0, "Slot": 11})", 60, "ID_ChallengeArena"),
                                        GameRequest(R"({"Flag": 0, "Result": 1, "Slot": 0})", 65, "ID_ChallengeResult"), clock, arena}))
        << run.requests;
    const nlohmann::json world = nlohmann::json::parse(run.world)["world"];
    for (const nlohmann::json& entry : world["arena"]["ladder"])
        if (entry["Name"] == "Ash" || entry["Name"] == "Lancer")
            EXPECT_EQ(entry["Slot"], entry["Name"] == "Ash" ? 11 : 12) << entry.dump();
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"pvp-room-arena", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Where the player's output holds the line, and only once.
void ExpectReportedOnce(const GameScriptRun& run, const std::string& reported)
{
    const size_t first = run.output.find(reported);
    EXPECT_NE(first, std::string::npos) << reported << "\n" << run.output;
    EXPECT_EQ(run.output.find(reported, first + 1), std::string::npos) << reported << "\n" << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
}

// A dialogue without its GuideDialouge row (tutorial-undialogued.txt, the content written without
// 3010002, over tutorial-intensify.json): the strengthening step greets as it does; the missing
// dialogue is reported once and shows its box empty, whose tap carries the step on to the city's
// lifted team button as in the strengthening run; nothing is sent for it and no step stopped.
TEST(GameMilestone, TutorialDialogueWithoutItsRowShowsEmptyAndItsTapCarriesTheStepOn)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-undialogued.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests), (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime")})) << run.requests;
    ExpectReportedOnce(run, "UIGuide: dialogue 3010002 has no GuideDialouge row");
    EXPECT_EQ(run.output.find("UIGuide: step"), std::string::npos) << run.output;
    const std::pair<const char*, std::string> shots[] = {{"tutorial-undialogued-3010", folder.File("tutorial-undialogued-3010.png")},
                                                         {"tutorial-undialogued-3010-undialogued", folder.File("tutorial-undialogued-3010-undialogued.png")},
                                                         {"tutorial-undialogued", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A FinishGuide answer for a step that is not pending (tutorial-finished-elsewhere.txt: right after
// the login the double announces 3010 pending, then 3012 finished): the client reports it once and
// changes nothing, so 3010 greets as it does alone and its tap goes on; the double's world still
// holds 3010 pending.
TEST(GameMilestone, TutorialFinishOfAStepNotPendingIsReportedOnceAndThePendingStepGoesOn)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-finished-elsewhere.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests), (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime")})) << run.requests;
    ExpectReportedOnce(run, "FinishGuide: guide id 3012 is not pending; ignored");
    EXPECT_NE(run.world.find(R"("guides": [3010])"), std::string::npos) << run.world;
    const std::pair<const char*, std::string> shots[] = {{"tutorial-finished-elsewhere", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A disconnection in the middle of a step (tutorial-hang-up.txt over tutorial-hang-up.json: the
// strengthening step's run, the double closing the connection in the place of answering the
// strengthening): the waiting box comes over the guide layer with its reconnect button; its tap signs
// in again and sends the strengthening once more, which the double answers and which finishes 3010;
// the step goes on to its last dialogue as without the disconnection and ends with the layer down,
// no lifted button left behind and no step stopped.
TEST(GameMilestone, TutorialStepInterruptedByADisconnectionGoesOnAfterTheReconnection)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-hang-up.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string strengthening = GameRequest(R"({"Eqslot": 1, "Num": 1, "Slot": 1})", 40, "ID_EquiptIntensify");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), strengthening, strengthening}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Eq": {"Id": 8001, "Lv": 2})", R"("Silver": 700)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-hang-up-3010-hung-up", folder.File("tutorial-hang-up-3010-hung-up.png")},
                                                         {"tutorial-hang-up-3010-reconnected", folder.File("tutorial-hang-up-3010-reconnected.png")},
                                                         {"tutorial-hang-up", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The first battle lost in the middle of its step (tutorial-lost-battle.txt over
// tutorial-lost-battle.json: a lone level-1 healer against the first section's wolves, fielded at
// level 200 by the script's table, the steps from 3008 on pending): the battle, sped up, ends in
// the defeat's settlement, and the double finishes nothing. Back in the city, which reopens the section list, 3008 starts again from its
// greeting: the reopened screens closed first, the shot equal to the first greeting's, and the finger
// leads through the dungeon button to the first chapter of the map opened again. The double hears
// the one battle, its records and its loss; its world keeps 3008 pending and the section as it
// was; no step stopped.
TEST(GameMilestone, TutorialFirstBattleLostStartsItsStepAgainFromTheGreeting)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-lost-battle.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    const std::vector<std::string> requests = RequestsAfterSignIn(run.requests);
    ASSERT_GE(requests.size(), 5u) << run.requests;
    EXPECT_EQ(requests.front(), clock);
    EXPECT_EQ(requests[1], GameRequest(R"({"Result": 0, "Section": 10001})", 45, "ID_StartDungeon"));
    // The battle's records, then its end snapshot, with the healer fallen.
    const size_t finish = requests.size() - 2;
    for (size_t i = 2; i < finish; ++i)
    {
        const nlohmann::json sync = nlohmann::json::parse(requests[i]);
        EXPECT_EQ(sync.value("id", 0), 142) << requests[i];
        EXPECT_EQ(sync["body"].contains("Enddata"), i + 1 == finish) << requests[i];
    }
    const nlohmann::json end = nlohmann::json::parse(requests[finish - 1])["body"]["Enddata"];
    ASSERT_TRUE(end.is_object()) << run.requests;
    for (const nlohmann::json& fighter : end["Hero"])
        if (fighter.value("Team", 0) == 1)
            EXPECT_LE(fighter.value("Hp", 1), 0) << requests[finish - 1];
    EXPECT_EQ(requests[finish], GameRequest(R"({"Result": 2, "Score": 0, "Section": 10001})", 46, "ID_FinishDungeon"));
    // The city asks for the server's time again as the battle returns.
    EXPECT_EQ(requests.back(), clock);
    ExpectWorldHoldsAndNoStepStopped(run, {R"("guides": [3008, 3009,)", R"("SectionId": 10001, "Score": 0, "Time": 3)", R"("Power": 60)"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-lost-battle-3008", folder.File("tutorial-lost-battle-3008.png")},
                                                         {"tutorial-lost-battle-3008-lost", folder.File("tutorial-lost-battle-3008-lost.png")},
                                                         {"tutorial-lost-battle-3008-again", folder.File("tutorial-lost-battle-3008-again.png")},
                                                         {"tutorial-lost-battle", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// Leaving a screen in the middle of a step (tutorial-exits.txt over tutorial-intensify.json): the
// strengthening step with a tap on the screen's own exit each time a button is lifted. The guide
// layer takes each of those taps: the screen stays, its lifted button waits as without the tap, and
// the step goes on to its end, with the requests and the world of the strengthening run; once the
// layer is gone the exit closes the panel, back to the team screen.
TEST(GameMilestone, TutorialStepKeepsItsScreenWhenItsExitIsTappedWhileAButtonIsLifted)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-exits.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Eqslot": 1, "Num": 1, "Slot": 1})", 40, "ID_EquiptIntensify")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Eq": {"Id": 8001, "Lv": 2})", R"("Silver": 700)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-exits-3010-exit-weapon", folder.File("tutorial-exits-3010-exit-weapon.png")},
                                                         {"tutorial-exits-3010-exit-strengthen", folder.File("tutorial-exits-3010-exit-strengthen.png")},
                                                         {"tutorial-exits", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's city step (tutorial-city.txt over tutorial-city.json, started at 3029 by the control,
// Rook at the city's opening level): the script taps only what the guide layer offers. 3029 greets in
// the city and lifts its city button, which opens the city screen; two dialogues later the client
// reports the step finished and the guide layer goes. The double hears the city screen's own request
// and that one FinishGuide, and its world ends with no step pending; each shot equals its golden; no
// step stopped.
TEST(GameMilestone, TutorialCityStepFollowsTheFingerToTheCityScreenAndReportsItself)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-city.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3029})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 91, "ID_MyCityData"),
                                        GameRequest(R"({"Id": 3029})", 137, "ID_FinishGuide")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-city-3029", folder.File("tutorial-city-3029.png")},
                                                         {"tutorial-city-3029-button", folder.File("tutorial-city-3029-button.png")},
                                                         {"tutorial-city-3029-hold", folder.File("tutorial-city-3029-hold.png")},
                                                         {"tutorial-city", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's hero road step (tutorial-hero-road.txt over tutorial-hero-road.json, only 3032
// pending, Rook at the road's opening level): the script taps only what the guide layer offers.
// 3032 greets in the city and lifts the hero road button, which opens the road; the tap on the
// road's dialogue reports the step finished while it is pending, and the last dialogue ends the
// step with the guide layer down. The double hears the road's request of the time and that one
// FinishGuide, and its world ends with no step pending; each shot equals its golden; no step
// stopped.
TEST(GameMilestone, TutorialHeroRoadStepFollowsTheFingerToTheRoadAndReportsItselfOnce)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-hero-road.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{clock, clock, GameRequest(R"({"Id": 3032})", 137, "ID_FinishGuide")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-hero-road-3032", folder.File("tutorial-hero-road-3032.png")},
                                                         {"tutorial-hero-road-3032-button", folder.File("tutorial-hero-road-3032-button.png")},
                                                         {"tutorial-hero-road-3032-daily", folder.File("tutorial-hero-road-3032-daily.png")},
                                                         {"tutorial-hero-road", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's wanted step (tutorial-wanted.txt over tutorial-wanted.json, only 3030 pending,
// Rook at the missions' opening level): the script taps only what the guide layer offers. 3030
// greets in the city and lifts its wanted button, which opens the wanted screen, then the first
// kind's button, whose tap shows its cards; the last dialogue's tap takes the guide layer down and
// then reports the step finished. The double hears the wanted screen's own request and that one
// FinishGuide, and its world ends with no step pending; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialWantedStepFollowsTheFingerToTheFirstKindsCardsAndReportsItself)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-wanted.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 204, "ID_ActivityMonData"),
                                        GameRequest(R"({"Id": 3030})", 137, "ID_FinishGuide")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-wanted-3030", folder.File("tutorial-wanted-3030.png")},
                                                         {"tutorial-wanted-3030-button", folder.File("tutorial-wanted-3030-button.png")},
                                                         {"tutorial-wanted-3030-kind", folder.File("tutorial-wanted-3030-kind.png")},
                                                         {"tutorial-wanted-3030-cards", folder.File("tutorial-wanted-3030-cards.png")},
                                                         {"tutorial-wanted", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// A first-chapter battle fought in the client (first-chapter-fought.txt over
// first-chapter-fought.json: section 1-1 not won before, so no skip): the player option starts it from
// the city, the lone hero fights the two wolves to the end, and the battle reports what it fought
// before its result: each action in a sync request (id 142) in the order made, then the field's end
// snapshot. The double replays them with the battle tool, which verifies the three-star win, and
// confirms it with the section's rewards; the settlement's go-on button goes back to the city. Each
// shot equals its golden.
TEST(GameMilestone, AFirstChapterBattleFoughtInTheClientIsReportedWithItsRecordsAndVerified)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "first-chapter-fought.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << run.requests;
    const std::vector<std::string> requests = RequestsAfterSignIn(run.requests);
    ASSERT_GE(requests.size(), 5u) << run.requests;
    EXPECT_EQ(requests.front(), GameRequest("null", 6, "ID_MsgServerTime"));
    EXPECT_EQ(requests[1],
              R"({"battle": "battles/section-10001.json", "body": {"Result": 0, "Section": 10001}, "fault": "", "id": 45, "name": "ID_StartDungeon", "refused": "", "server": "GAME", "time": 0})");
    // The actions, then the end snapshot, each a sync the double keeps for the check.
    const size_t finish = requests.size() - 2;
    size_t actions = 0;
    for (size_t i = 2; i < finish; ++i)
    {
        const nlohmann::json sync = nlohmann::json::parse(requests[i]);
        EXPECT_EQ(sync.value("id", 0), 142) << requests[i];
        EXPECT_EQ(sync.value("refused", "?"), "") << requests[i];
        const bool end = i + 1 == finish;
        EXPECT_EQ(sync["body"].contains("Enddata"), end) << requests[i];
        EXPECT_EQ(sync["body"].contains("Waralg"), !end) << requests[i];
        actions += end ? 0 : 1;
        if (!end)
            EXPECT_EQ(sync["body"]["Waralg"].value("IdWar", 0), int(actions)) << requests[i];
    }
    EXPECT_EQ(requests[finish], R"({"body": {"Result": 1, "Score": 3, "Section": 10001}, "checked": "verified: won with 3 stars after )" +
                                    std::to_string(actions) +
                                    R"( actions", "fault": "", "id": 46, "name": "ID_FinishDungeon", "refused": "", "server": "GAME", "time": 0})");
    EXPECT_EQ(requests.back(), GameRequest("null", 6, "ID_MsgServerTime"));
    for (const char* held : {R"("Power": 115)", R"("Time": 2)", R"("ItemId": 5001, "Num": 2)", R"("Score": 3)"})
        EXPECT_NE(run.world.find(held), std::string::npos) << held << "\n" << run.world;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"first-chapter-fought-loading", folder.File("first-chapter-fought-loading.png")},
                                                         {"first-chapter-fought-battle", folder.File("first-chapter-fought-battle.png")},
                                                         {"first-chapter-fought-settlement", folder.File("first-chapter-fought-settlement.png")},
                                                         {"first-chapter-fought", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's refining chain (tutorial-refine.txt over tutorial-refine.json, started at 3025 to
// 3027 by the double's control): the script taps only what the guide layer offers. 3026, dispatched
// first, leads from the city through the team screen's weapon slot and the equipment panel's refine
// button to the open-line button; the first line opened, 3027 goes on from the refine view with the
// second, and 3025 with the two lines lifted, the first one chosen and the refine button. The double
// hears the two openings and the refine, each finishing its step, and its world ends with no step
// pending; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialRefiningChainOpensTwoLinesAndRefinesWithTheFirstChosen)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-refine.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3026, 3027, 3025})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                        GameRequest(R"({"Color": 2, "Eqslot": 1, "Num": 1, "Result": 0, "Slot": 1})", 88, "ID_OpenSlotRefine"),
                                        GameRequest(R"({"Color": 2, "Eqslot": 1, "Num": 2, "Result": 0, "Slot": 1})", 88, "ID_OpenSlotRefine"),
                                        GameRequest(R"({"Color": 2, "Eqslot": 1, "Lock": [1], "Result": 0, "Slot": 1})", 87, "ID_SlotRefine")}))
        << run.requests;
    // The two openings (2,000 and 4,000) and a refine with one lock (4) paid from 10,000.
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Silver": 3996)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-refine-3026", folder.File("tutorial-refine-3026.png")},
                                                         {"tutorial-refine-3026-open", folder.File("tutorial-refine-3026-open.png")},
                                                         {"tutorial-refine-3025-lines", folder.File("tutorial-refine-3025-lines.png")},
                                                         {"tutorial-refine-3025-refined", folder.File("tutorial-refine-3025-refined.png")},
                                                         {"tutorial-refine", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The tutorial's awakening material step (tutorial-compound.txt over tutorial-compound.json, started
// at 3028 by the control, three Fire Garnets in the bag): the script taps only what the guide layer
// offers. 3028 greets in the city and lifts the team button, then the team screen's awake button, the
// jewel screen's, the compound screen's Fire Garnet and its compound button. The double hears the one
// compound, which finishes 3028, and its world ends with a Blaze Garnet made, the silver paid and no
// step pending; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialAwakeningMaterialStepFollowsTheFingerToOneCompound)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-compound.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{3028})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests), (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                                                           GameRequest(R"({"Id": 1, "Num": 1})", 34, "ID_CompoundItem")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("Silver": 500)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-compound-3028", folder.File("tutorial-compound-3028.png")},
                                                         {"tutorial-compound-3028-awake", folder.File("tutorial-compound-3028-awake.png")},
                                                         {"tutorial-compound-3028-garnet", folder.File("tutorial-compound-3028-garnet.png")},
                                                         {"tutorial-compound-3028-done", folder.File("tutorial-compound-3028-done.png")},
                                                         {"tutorial-compound", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// An arena opponent whose battle data cannot be fought (arena-bad-opponent.txt over
// arena-bad-opponent.json): Ash challenges Lancer, rank 11, and the double answers with a formation
// naming a hero the data does not carry. The client logs the fault and loads no battle; the confirm
// box says "数据异常" over the arena, its button closes it and Ash is still on the arena, his
// challenges unspent. Each shot equals its golden.
TEST(GameMilestone, AnArenaOpponentsBattleDataThatCannotBeFoughtIsRefusedWithTheConfirmBox)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "arena-bad-opponent.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests).back(), GameRequest(R"({"Result": 0, "Slot": 11})", 60, "ID_ChallengeArena")) << run.requests;
    EXPECT_NE(run.output.find("ChallengeArena: the opponent's battle data: 1 of the 2 heroes its formation names are unknown"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("ZemmoManager: music"), std::string::npos) << "no battle\n" << run.output;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"arena-bad-opponent-box", folder.File("arena-bad-opponent-box.png")},
                                                         {"arena-bad-opponent", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}
}

// The tutorial's two hero advancements, each from a world of its own (the advance of 203602 calls
// no trigger once the hero is 203603, so 3035 is not offered after 3034 in one run): the script
// taps only what the guide layer offers. The step greets in the city with the menu scrolled to the
// hero button, lifts it, the hero's entry in the bag, the information panel's advance button and
// the advancement screen's; 3035 also lifts the third gift line with its backdrop. The double hears
// the one advance, which finishes the step, and its world ends with the hero one id on, the
// materials and silver paid and no step pending; each shot equals its golden; no step stopped.
namespace
{
void ExpectAdvanceWalked(const char* script, int step, const char* advancedInto, std::initializer_list<const char*> shotNames)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StepsFinished(run.requests), (std::vector<int>{step})) << run.requests;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest(R"({"Netid": 42})", 47, "ID_HeroAdvance")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {advancedInto, R"("Silver": 0)", R"("bag": [])", R"("guides": [])"});
    std::vector<std::pair<const char*, std::string>> shots;
    for (const char* name : shotNames)
        shots.emplace_back(name, folder.File(std::string(name) + ".png"));
    shots.back().second = run.shot;
    ExpectShotsEqualGoldens(shots, folder);
}
}

TEST(GameMilestone, TutorialAdvanceStepFollowsTheFingerFromTheHeroButtonToTheAdvance)
{
    ExpectAdvanceWalked("tutorial-advance.txt", 3034, R"("ActorId": 203603)",
                        {"tutorial-advance-3034", "tutorial-advance-3034-entry", "tutorial-advance-3034-advance", "tutorial-advance-3034-done",
                         "tutorial-advance"});
}

TEST(GameMilestone, TutorialAdvanceGiftsStepLiftsTheThirdGiftLineBeforeTheAdvance)
{
    ExpectAdvanceWalked("tutorial-advance-gifts.txt", 3035, R"("ActorId": 203604)",
                        {"tutorial-advance-gifts-3035", "tutorial-advance-gifts-3035-gift", "tutorial-advance-gifts-3035-done",
                         "tutorial-advance-gifts"});
}
}

namespace ovrintest
{
// The tutorial's activity dungeon step (tutorial-activity.txt over tutorial-activity.json, only 3019
// pending, Rook at level 15 past section 2-1): the script taps only what the guide layer offers.
// 3019 greets in the city and lifts its activity dungeon button, then the activity dungeon screen's
// strength dungeon, its first level, which opens the pre-battle screen, and that screen's challenge
// button, whose tap ends the step with the guide layer down. The double hears the one challenge,
// which spends an attempt and finishes 3019, and its world ends with no step pending; the battle
// loads; each shot equals its golden; no step stopped.
TEST(GameMilestone, TutorialActivityDungeonStepFollowsTheFingerToTheFirstLevelsChallenge)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-activity.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests), (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"),
                                                                           GameRequest(R"({"Id": 10001, "Result": 0})", 114, "ID_StartActivityFB")}))
        << run.requests;
    ExpectWorldHoldsAndNoStepStopped(run, {R"("SoulFb": 2)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-activity-3019", folder.File("tutorial-activity-3019.png")},
                                                         {"tutorial-activity-3019-dungeon", folder.File("tutorial-activity-3019-dungeon.png")},
                                                         {"tutorial-activity-3019-level", folder.File("tutorial-activity-3019-level.png")},
                                                         {"tutorial-activity-3019-ready", folder.File("tutorial-activity-3019-ready.png")},
                                                         {"tutorial-activity", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}
}

namespace ovrintest
{
// The tutorial's check-in step (tutorial-checkin.txt over tutorial-checkin.json, only 3031 pending,
// Rook with five days of the month signed and not today): the script taps only what the guide layer
// offers. 3031 greets in the city and lifts its activity button, which opens the city's activity
// list; the list scrolls the check-in entry to its top and lifts it, which opens the check-in screen;
// two dialogues later the screen's check-in button, whose tap signs the sixth day, and a last
// dialogue takes the guide layer down. The double hears the one sign-in, which finishes 3031, and
// its world ends with six days and today signed and no step pending; each shot equals its golden;
// no step stopped.
TEST(GameMilestone, TutorialCheckInStepFollowsTheFingerThroughTheActivityListToOneSignIn)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "tutorial-checkin.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{GameRequest("null", 6, "ID_MsgServerTime"), GameRequest("null", 208, "ID_MonSignPrize")}))
        << run.requests;
    // Days 1 to 6 and bit 31, today's.
    ExpectWorldHoldsAndNoStepStopped(run, {R"("MonSign": 2147483711)", R"("guides": [])"});
    const std::pair<const char*, std::string> shots[] = {{"tutorial-checkin-3031", folder.File("tutorial-checkin-3031.png")},
                                                         {"tutorial-checkin-3031-list", folder.File("tutorial-checkin-3031-list.png")},
                                                         {"tutorial-checkin-3031-checkin", folder.File("tutorial-checkin-3031-checkin.png")},
                                                         {"tutorial-checkin-3031-done", folder.File("tutorial-checkin-3031-done.png")},
                                                         {"tutorial-checkin", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}
}

namespace ovrintest
{
namespace
{
// A team change in a networked fight (pvp-room-change.txt over pvp-room-change.json): Ash, alone in
// his matching room, starts it and the double matches it against two players' teams, Thorn's and
// then Briar's. Ash's client computes: Thorn's hero falls, the knock-out banner plays and the
// client's end record moves the right side on to its second team (Finish 6, Team 2), which the
// double relays once (the same record repeated until the change comes back is taken, not relayed
// again); the client plays the change it hears back, Briar's hero comes on with the
// banner gone, falls, and the client's report of that deciding fall brings the double's end
// record: the settlement shows the win. The requests are as listed, the double's fight counts both
// falls and the one change, and each shot equals its golden.
TEST(GameMilestone, ATeamChangeInANetworkedFightBringsTheLosingSidesSecondTeam)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "pvp-room-change.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime"), entrance = GameRequest("null", 186, "ID_ArenaInfo");
    const std::string hall = GameRequest("null", 163, "ID_EnterHall"), ready = GameRequest(R"({"Guild": 0})", 173, "ID_RoomReady");
    const std::string create =
        GameRequest(R"x({"Ftype": 1, "Guild": 0, "Id": 0, "Name": "Ash的房间", "Password": "(0 characters)", "Type": 1})x", 165, "ID_CreateRoom");
    EXPECT_EQ(RequestsButSyncs(run.requests),
              (std::vector<std::string>{clock, entrance, hall, create, ready, GameRequest("null", 146, "ID_PkFightStart"),
                                        GameRequest(R"({"Result": 1, "Type": 4})", 147, "ID_PkFightResult")}))
        << run.requests;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;

    // The syncs in order: the blow that fells Thorn's hero, the right side's move on to its team 2,
    // the left side's word that it stands (7), the blow that fells Briar's hero, the report of that
    // deciding fall. The bout records name the right side's team 2 from the change on.
    const std::vector<nlohmann::json> syncs = ArenaPvpSyncs(run.requests);
    const auto end = [](const nlohmann::json& sync) { return sync.contains("Waralg") ? nlohmann::json() : sync["Enddata"]; };
    ASSERT_EQ(syncs.size(), 5u) << run.requests;
    EXPECT_EQ(syncs[0]["Waralg"]["IdWar"], 1);
    EXPECT_EQ(end(syncs[1]), nlohmann::json::parse(R"({"Team": 2, "Finish": 6, "IdWar": 0})"));
    EXPECT_EQ(end(syncs[2]), nlohmann::json::parse(R"({"Team": 1, "Finish": 7, "IdWar": 0})"));
    EXPECT_EQ(syncs[3]["Waralg"]["IdWar"], 2);
    ExpectLastSyncReportsTheLeftSidesWin(syncs, run.requests);
    for (size_t i = 0; i < syncs.size(); ++i)
        EXPECT_EQ(syncs[i]["Boutdata"]["TeamR"], i < 2 ? 1 : 2) << i;
    EXPECT_EQ(ShownBattleRecords(run.output), (std::vector<std::string>{"round 1 1:1 attack rage 25 | 2:2 kind 8 hurt 797",
                                                                        "round 2 1:1 attack rage 25 | 2:5 kind 8 hurt 905"}))
        << run.output;

    // The double counted both of the right side's falls, relayed the change once and every sync
    // but the report, and ended the fight with the left side's win at the second blow.
    const nlohmann::json fight = nlohmann::json::parse(run.world)["world"]["pvp"]["fights"][0];
    EXPECT_EQ(fight["Teams"], nlohmann::json::parse(R"({"1": 1, "2": 2})"));
    EXPECT_EQ(fight["Fallen"], nlohmann::json::parse(R"({"1": 0, "2": 2})"));
    EXPECT_EQ(fight["Changed"], nlohmann::json::parse(R"({"1": 1, "2": 2})"));
    EXPECT_EQ(fight["End"], nlohmann::json::parse(R"({"Team": 0, "Finish": 1, "IdWar": 2})"));
    EXPECT_EQ(fight["Results"], nlohmann::json::parse(R"({"10001": 1})"));
    ASSERT_EQ(fight["relayed"].size(), 4u) << fight.dump();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fight["relayed"][i]["Sync"].contains("Waralg"), i == 0 || i == 3) << i;
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"pvp-room-change-ko", folder.File("pvp-room-change-ko.png")},
                                                         {"pvp-room-change-second", folder.File("pvp-room-change-second.png")},
                                                         {"pvp-room-change", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}

// The camp battle from the main city (camp-battle.txt over camp-battle.json): the camp-fight button
// opens the screen, whose entry puts Ash on his camp's list; signing up fights the world's first
// round, whose two reports, scores, ranking and Ash's record the screen shows; leaving withdraws the
// sign-up and leaves the event, so the double ends with its scripted members alone. The shot
// equals its golden.
TEST(GameMilestone, CampBattleFromTheMainCitySignsUpAndFollowsTheRound)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunGameContentScript(folder, "camp-battle.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string clock = GameRequest("null", 6, "ID_MsgServerTime");
    EXPECT_EQ(RequestsAfterSignIn(run.requests),
              (std::vector<std::string>{clock, GameRequest("null", 153, "ID_CampFightInfo"), clock, GameRequest("null", 144, "ID_JoinCampFight"),
                                        clock, GameRequest("null", 151, "ID_CancelCampFight"),
                                        GameRequest("null", 155, "ID_ExitCampFight")}))
        << run.requests;
    EXPECT_FALSE(std::regex_search(run.requests, std::regex("\"(fault|refused)\": \"[^\"]"))) << run.requests;
    const nlohmann::json camp = nlohmann::json::parse(run.world)["world"]["camp_battle"];
    std::vector<std::string> members;
    for (const nlohmann::json& member : camp["players"])
        members.push_back(member["Name"].get<std::string>() + " " + std::to_string(member["Win"].get<int>()) + "/" +
                          std::to_string(member["Lost"].get<int>()));
    EXPECT_EQ(members, (std::vector<std::string>{"Flint 3/0", "Gale 1/2", "Heron 0/1"})) << camp.dump();
    EXPECT_EQ(camp["signed"], nlohmann::json::array());
    EXPECT_EQ(camp["LmScore"], 4);
    EXPECT_EQ(camp["BlScore"], 1);
    EXPECT_EQ(camp["rounds"].size(), 1u);
    ExpectNothingMissing(run.output);
    const std::pair<const char*, std::string> shots[] = {{"camp-battle", run.shot}};
    ExpectShotsEqualGoldens(shots, folder);
}
}
}
