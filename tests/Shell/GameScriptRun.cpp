#include "tests/Shell/GameScriptRun.h"

#include "tests/Support/ResourceServerDouble.h"
#include "tests/Support/SignInDouble.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

namespace ovrintest
{
std::string TestBinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

namespace
{
// What the player's runs share: no sound device (OpenAL's null output keeps the machine's sound
// server, and the threads its client library starts, out of the writer and the player).
const char* const kQuiet = "ALSOFT_DRIVERS=null ";

// How a run's frames follow one another. A scripted run's clocks step by fixed frames, so one
// without servers runs unpaced; one against the doubles keeps the display's pace, which the
// scripts' waits on servers and sign-in steps are timed by (run unpaced, the sign-in's tap on a
// server entry can miss it). A run without a script keeps the pace: its clocks are the machine's.
enum class Pacing
{
    Display,
    Unpaced,
};

std::string PlayerCommand(const TemporaryFolder& folder, const std::string& bundle, const std::string& environment,
                          const std::string& options, Pacing pacing = Pacing::Display)
{
    const bool unpaced = pacing == Pacing::Unpaced && options.find("-input ") != std::string::npos;
    // The shell's own id is the player's (it execs it), for a test that stops the player itself.
    return "cd '" + folder.Path() + "' && echo $$ > player.pid && exec env -u DISPLAY -u WAYLAND_DISPLAY " + KeepGLDriverLoaded() + kQuiet + environment + " " +
           "OVRIN_BUNDLE_PATH='" + bundle + "' OVRIN_USER_DATA_PATH='" + folder.File("user") + "' '" + TestBinFolder() +
           "/OvrinPlayer' -headless " + (unpaced ? "-unpaced " : "") + options;
}

// The sample bundle by the writer built beside the tests, with its options; its output in output.
bool WriteBundle(const std::string& bundle, const std::string& options, std::string& output)
{
    int written = -1;
    output = RunCommandOutput(std::string(kQuiet) + "'" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle + "' " + options, &written);
    return written == 0;
}

// ImageMagick's peak absolute error over every channel of every pixel, as a fraction of full
// scale; the difference image goes to diff. Negative when compare could not read the pictures.
double PeakChannelDifference(const std::string& a, const std::string& b, const std::string& diff)
{
    int status = -1;
    const std::string said = RunCommandOutput("compare -metric PAE '" + a + "' '" + b + "' '" + diff + "' 2>&1", &status);
    std::smatch normalised;
    if (status > 1 || !std::regex_search(said, normalised, std::regex("\\(([0-9.eE+-]+)\\)")))
        return -1.0;
    return std::stod(normalised[1]);
}
}

std::string CompareWithGolden(const std::string& shot, const std::string& golden, const TemporaryFolder& folder)
{
    std::error_code ignored;
    const std::string name = std::filesystem::path(golden).stem().string();
    const std::string diff = folder.File(name + ".diff.png");
    const double peak = PeakChannelDifference(shot, golden, diff);
    if (peak >= 0.0 && peak <= 2.0 / 255.0 + 1e-6)
        return std::string();
    const std::filesystem::path kept = std::filesystem::path(TestBinFolder()) / "golden-failures";
    std::filesystem::create_directories(kept, ignored);
    std::filesystem::copy_file(shot, kept / (name + ".png"), std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::copy_file(diff, kept / (name + ".diff.png"), std::filesystem::copy_options::overwrite_existing, ignored);
    return shot + " differs from " + golden + " by " + std::to_string(int(std::round(peak * 255.0))) +
           " of 255 at most (the tolerance is 2); the shot and the difference image are in " + kept.string();
}

std::string MatchOrWriteGolden(const std::string& shot, const std::string& golden, const TemporaryFolder& folder)
{
    const char* write = std::getenv("OVRIN_WRITE_GOLDEN");
    if (write == nullptr || std::string(write) != "1")
        return CompareWithGolden(shot, golden, folder);
    std::error_code error;
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing, error);
    return error ? "could not write " + golden : std::string();
}

GameScriptRun RunSampleLevel(const TemporaryFolder& folder, const std::string& writerOptions, const std::string& playerOptions)
{
    GameScriptRun run;
    const std::string bundle = folder.File("bundle");
    if (!WriteBundle(bundle, writerOptions, run.output))
        return run;
    run.output += RunCommandOutput(PlayerCommand(folder, bundle, "", playerOptions, Pacing::Unpaced), &run.exitCode);
    return run;
}

GameScriptRun RunKitScript(const TemporaryFolder& folder, const std::string& level, const std::string& script)
{
    return RunSampleLevel(folder, "--uikit " + level, "-input '" + SourceDir() + "/tests/UIKit/scripts/" + script + "'");
}

namespace
{
// The player options a script asks for in its leading comments ("# player: -width 1280 ..."), as
// build.sh reads them.
// The value of a leading comment "# <key>: <value>" of a script, as build.sh reads them ("player":
// its player options, "server": its server settings' file beside it); empty when it has none.
std::string HeaderOf(const std::string& script, const std::string& key)
{
    std::ifstream file(script);
    const std::string head = "# " + key + ": ";
    for (std::string line; std::getline(file, line) && line.starts_with("#");)
        if (line.starts_with(head))
            return line.substr(head.size());
    return std::string();
}

// A script's "# without: <table> <id>" (GuideDialouge 3010002): the content copy's table loses the
// row of that id, the content fault the script shows the player meeting; its "# with: <table> <row>"
// (MonsterTeam 60001,Wolves,...) puts the row in place of the one of the same id, a table of the
// script's own.
bool ChangeTableRow(const std::string& content, const std::string& header, bool replace, std::string& output)
{
    std::istringstream words(header);
    std::string table, row;
    words >> table;
    std::getline(words >> std::ws, row);
    const std::string id = replace ? row.substr(0, row.find(',')) : row;
    const std::string path = content + "/Tables/" + table + ".csv";
    std::ifstream in(path);
    std::string kept, line;
    bool found = false;
    for (; std::getline(in, line);)
    {
        if (line.starts_with(id + ","))
        {
            found = true;
            if (replace)
                kept += row + "\n";
        }
        else
            kept += line + "\n";
    }
    if (id.empty() || !found)
    {
        output = "the content has no row " + id + " in " + table + " to " + (replace ? "replace" : "leave out");
        return false;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << kept;
    return true;
}

std::string PlayerOptionsOf(const std::string& script)
{
    return HeaderOf(script, "player");
}

// The double's world a script names ("# world: after-sign-in.json"), as build.sh reads it.
std::string WorldOf(const std::string& script)
{
    const std::string named = HeaderOf(script, "world");
    return named.empty() ? "sample.json" : named;
}
}

bool WriteGameContent(const std::string& content, const std::string& data, std::string& output)
{
    int written = -1;
    output = RunCommandOutput(std::string(kQuiet) + "'" + TestBinFolder() + "/WriteGameContent' '" + content + "' '" + data + "'", &written);
    return written == 0;
}

namespace
{
// What the written game content depends on: every file of Game/Content and the writer, each by
// path, size and modification time (an edit, a checkout or a new writer changes it).
std::string ShippedContentStamp()
{
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    const auto stamp = [&](const fs::path& file) {
        std::error_code error;
        const auto size = fs::file_size(file, error);
        const auto time = fs::last_write_time(file, error).time_since_epoch().count();
        entries.push_back(file.string() + " " + std::to_string(size) + " " + std::to_string(time));
    };
    stamp(fs::path(TestBinFolder()) / "WriteGameContent");
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SourceDir() + "/Game/Content", error))
        if (entry.is_regular_file(error))
            stamp(entry.path());
    std::sort(entries.begin() + 1, entries.end());
    std::string joined;
    for (const std::string& entry : entries)
        joined += entry + "\n";
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>()(joined));
    return hex;
}

// Most of the game's runs play on its content unchanged, and writing it (under ASan) was a fifth of
// each run's time: the content is written once per stamp of its sources (ShippedContentStamp) into
// the test folder's "game-content", under a lock the tests' processes share, and each run gets a copy
// of its own, since a run may change its data folder. A failed write is not kept: each run tries it.
bool WriteShippedGameContent(const std::string& data, std::string& output)
{
    namespace fs = std::filesystem;
    const fs::path shared = fs::path(TestBinFolder()) / "game-content";
    const fs::path written = shared / ShippedContentStamp();
    std::error_code error;
    fs::create_directories(shared, error);
    const int lock = open((shared / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
    {
        if (lock >= 0)
            close(lock);
        return WriteGameContent(SourceDir() + "/Game/Content", data, output);
    }
    bool ready = fs::exists(written / "written", error);
    if (!ready)
    {
        // Copies of earlier sources go: only the current one is ever read.
        for (const fs::directory_entry& entry : fs::directory_iterator(shared, error))
            if (entry.is_directory(error))
                fs::remove_all(entry.path(), error);
        ready = WriteGameContent(SourceDir() + "/Game/Content", (written / "Data").string(), output);
        if (ready)
        {
            std::ofstream(written / "output.txt", std::ios::binary) << output;
            std::ofstream(written / "written");
        }
    }
    else
    {
        std::ifstream logged(written / "output.txt", std::ios::binary);
        output.assign(std::istreambuf_iterator<char>(logged), std::istreambuf_iterator<char>());
    }
    if (ready)
    {
        fs::create_directories(fs::path(data).parent_path(), error);
        fs::copy(written / "Data", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error)
        {
            output += "the written game content could not be copied to " + data + ": " + error.message();
            ready = false;
        }
    }
    close(lock);
    return ready;
}
}

bool WriteScriptContent(const TemporaryFolder& folder, const std::string& script, std::string& output)
{
    const std::string file = SourceDir() + "/tests/Game/scripts/" + script;
    const std::string server = HeaderOf(file, "server");
    const std::string without = HeaderOf(file, "without");
    const std::string with = HeaderOf(file, "with");
    if (!server.empty() || !without.empty() || !with.empty())
    {
        const std::string sources = folder.File("content");
        std::error_code error;
        std::filesystem::copy(SourceDir() + "/Game/Content", sources, std::filesystem::copy_options::recursive, error);
        if (!error && !server.empty())
            std::filesystem::copy_file(SourceDir() + "/tests/Game/scripts/" + server, sources + "/Server/Server.json",
                                       std::filesystem::copy_options::overwrite_existing, error);
        if (error)
        {
            output = "the content for " + script + " could not be copied: " + error.message();
            return false;
        }
        if (!without.empty() && !ChangeTableRow(sources, without, false, output))
            return false;
        if (!with.empty() && !ChangeTableRow(sources, with, true, output))
            return false;
        return WriteGameContent(sources, folder.File("game") + "/Data", output);
    }
    return WriteShippedGameContent(folder.File("game") + "/Data", output);
}

SignInDouble StartWorldDouble(const TemporaryFolder& folder, const std::string& script)
{
    const std::string file = SourceDir() + "/tests/Game/scripts/" + script;
#ifdef OVRIN_BATTLE_TOOL
    // The double checks a section's reported battle with the tool of this build.
    const std::string tool = " --battle-tool '" OVRIN_BATTLE_TOOL "'";
#else
    const std::string tool;
#endif
    return SignInDouble(SourceDir() + "/tests/Game/doubles/game_server.py", "--serve --world '" + SourceDir() +
                                                                            "/tests/Game/doubles/worlds/" + WorldOf(file) +
                                                                            "' --log '" + folder.File("game-requests.log") + "'" + tool);
}

std::string RequestsOf(const TemporaryFolder& folder)
{
    std::ifstream logged(folder.File("game-requests.log"));
    std::stringstream requests;
    requests << logged.rdbuf();
    return requests.str();
}

namespace
{
// The game-server double over the world the script names (the sample world otherwise): launch runs
// the player with its gate ("127.0.0.1:<port>") and fills run, then the double's world and request
// log are read into it.
template <class Launch>
GameScriptRun RunAgainstWorld(const TemporaryFolder& folder, const std::string& script, GameScriptRun run, Launch&& launch)
{
    SignInDouble server = StartWorldDouble(folder, script);
    if (server.GatePort() == 0)
    {
        run.output += "the game-server double did not start: " + server.Finish();
        return run;
    }
    // A script's "# control: <command>" goes to the double before the player signs in, as
    // build.sh sends it: an account started at a tutorial step ({"cmd": "guide", ...}).
    if (const std::string control = HeaderOf(SourceDir() + "/tests/Game/scripts/" + script, "control"); !control.empty())
        if (const std::string answer = server.Command(control); answer.find("\"ok\": true") == std::string::npos)
        {
            run.output += "the game-server double refused the script's control command " + control + ": " + answer + "\n" + server.Finish();
            return run;
        }
    launch("127.0.0.1:" + std::to_string(server.GatePort()), run);
    run.world = server.Command("{\"cmd\": \"world\", \"op\": \"get\"}");
    server.Finish();
    run.requests = RequestsOf(folder);
    return run;
}
}

GameScriptRun RunGameContentScript(const TemporaryFolder& folder, const std::string& script)
{
    GameScriptRun run;
    const std::string bundle = folder.File("game");
    if (!WriteScriptContent(folder, script, run.output))
        return run;
    // The login level checks the resources against their server and asks the gate for the server
    // list: the content's server side and the script's world, served by the doubles as ./build.sh
    // run serves them.
    ovrintest::ResourceServerDouble resources(SourceDir() + "/tests/Game/doubles/http_server.py", bundle + "/Data/server");
    if (!resources.Started())
    {
        run.output += "the resource server's double did not start";
        return run;
    }
    const std::string options = "-resources '" + resources.URL("/") + "'";
    // Signed in as `./build.sh run` is: the game-server double over the script's world, its gate
    // given to the player.
    return RunAgainstWorld(folder, script, std::move(run), [&](const std::string& gate, GameScriptRun& signedIn) {
        signedIn = RunGameContentPlayer(folder, bundle, script, options + " -gate " + gate, std::move(signedIn.output));
    });
}

GameScriptRun RunGameContentPlayer(const TemporaryFolder& folder, const std::string& bundle, const std::string& script,
                                   const std::string& options, std::string output)
{
    GameScriptRun run;
    run.output = std::move(output);
    const std::string file = SourceDir() + "/tests/Game/scripts/" + script;
    // The preferences an earlier run left, as build.sh writes them; a run's own changes stand.
    if (const std::string prefs = HeaderOf(file, "prefs"); !prefs.empty())
    {
        int written = -1;
        run.output += RunCommandOutput("python3 '" + SourceDir() + "/tests/Game/doubles/preferences.py' '" + folder.File("user") +
                                           "' '" + SourceDir() + "/tests/Game/scripts/" + prefs + "' 2>&1",
                                       &written);
        if (written != 0)
            return run;
    }
    run.output += RunCommandOutput(PlayerCommand(folder, bundle, "", PlayerOptionsOf(file) + " " + options + " -input '" + file + "'"),
                                   &run.exitCode);
    run.shot = folder.File("after.png");
    return run;
}

GameScriptRun RunGameContentOptions(const TemporaryFolder& folder, const std::string& options)
{
    GameScriptRun run;
    if (!WriteShippedGameContent(folder.File("game") + "/Data", run.output))
        return run;
    run.shot = folder.File("last.png");
    run.output += RunCommandOutput(
        PlayerCommand(folder, folder.File("game"), "", options + " -screenshot '" + run.shot + "'", Pacing::Unpaced), &run.exitCode);
    return run;
}

GameScriptRun RunGameScript(const TemporaryFolder& folder, const std::string& script, const std::string& environment)
{
    const std::string file = SourceDir() + "/tests/Game/scripts/" + script;
    return RunAgainstWorld(folder, script, GameScriptRun{}, [&](const std::string& gate, GameScriptRun& run) {
        const std::string bundle = folder.File("bundle");
        if (!WriteBundle(bundle, "--gate " + gate, run.output))
            return;
        run.output += RunCommandOutput(
            PlayerCommand(folder, bundle, environment, "-gate " + gate + " -input '" + file + "'"), &run.exitCode);
        run.shot = folder.File("after.png");
    });
}

nlohmann::json LoggedState(const std::string& output)
{
    const std::string marker = "UIGlobal state: ";
    const size_t at = output.rfind(marker);
    if (at == std::string::npos)
        return nlohmann::json();
    const size_t end = output.find('\n', at);
    return nlohmann::json::parse(output.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size()),
                                 nullptr, false);
}
}
