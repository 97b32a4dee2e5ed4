#pragma once
// The game's harness in a test, as `./build.sh sample -input <script>` runs it: the game-server double
// over the sample world, the sample bundle written with its gate by the writer built beside the
// tests, and the headless player built there running an input script of tests/Game/scripts.

#include "tests/Support/SignInDouble.h"
#include "tests/Support/TestSupport.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ovrintest
{
struct GameScriptRun
{
    int exitCode = -1;
    std::string output;   // the writer's and the player's
    std::string requests; // the double's log, one JSON line a request
    std::string shot;     // where the script's "shot after.png" lands
    std::string world;    // the double's world at the end, as its "world" command answers (JSON)
};

// One run in its own folder, which is the player's current folder (its shots land there), over the
// world the script's "# world: <file>" comment names (tests/Game/doubles/worlds), the sample world
// otherwise; environment: variables for the player ("NAME=value ...").
GameScriptRun RunGameScript(const TemporaryFolder& folder, const std::string& script, const std::string& environment = "");

// A sample level run without servers: the bundle written with the writer's options and the
// headless player run on it with the player's options; shot is left empty.
GameScriptRun RunSampleLevel(const TemporaryFolder& folder, const std::string& writerOptions, const std::string& playerOptions);

// A UI kit test level run: the bundle written with `--uikit level` (no servers) and the headless
// player running tests/UIKit/scripts/<script>; shot is left empty.
GameScriptRun RunKitScript(const TemporaryFolder& folder, const std::string& level, const std::string& script);

// The game's data folder written by the writer built beside the tests from a content folder (as
// Game/Content); its output in output.
bool WriteGameContent(const std::string& content, const std::string& data, std::string& output);

// The game's data folder for tests/Game/scripts/<script>, in folder/game/Data: written from
// Game/Content (once for all the runs on it, each given a copy), or from a copy of it with the
// server settings the script's "# server: <file>" names (beside the script), as build.sh does; the
// writer's output in output.
bool WriteScriptContent(const TemporaryFolder& folder, const std::string& script, std::string& output);

// A run on the game's content, as `./build.sh run -input <script>` does: the data folder written
// from Game/Content, the resource server's and the game-server doubles, and the headless player
// running tests/Game/scripts/<script> with the player options its "# player: " comment gives, its
// user folder folder/user (which a test may fill first); the requests and the double's world are
// filled as RunGameScript fills them.
GameScriptRun RunGameContentScript(const TemporaryFolder& folder, const std::string& script);

// The headless player on a game data folder already written (bundle/Data), running
// tests/Game/scripts/<script> with its "# player: " options and the options given (a server's
// -resources, -gate); output is what came before, the player's is appended.
GameScriptRun RunGameContentPlayer(const TemporaryFolder& folder, const std::string& bundle, const std::string& script,
                                   const std::string& options, std::string output = "");

// The headless player on the game's content without servers or script: the data folder written
// from Game/Content into folder/game/Data and the player run there with the options given, its
// last frame written to shot (folder/last.png).
GameScriptRun RunGameContentOptions(const TemporaryFolder& folder, const std::string& options);

// The game-server double over the world the script's "# world: <file>" names (the sample world
// otherwise), logging its requests to folder/game-requests.log; RequestsOf reads that log.
SignInDouble StartWorldDouble(const TemporaryFolder& folder, const std::string& script);
std::string RequestsOf(const TemporaryFolder& folder);

// A script's "# prefs: <file>" (beside it) is written as the user folder's preferences before its
// first run, as an earlier run would have left them; its "# control: <command>" (a JSON line of the
// double's control, such as {"cmd": "guide", "accid": 10041, "ids": [3010]}) is sent to the double
// before the player starts, and a refusal ends the run unstarted.

// Each run writes its player's process id into folder/player.pid.

// The JSON after a player's last "UIGlobal state: " line (its screens' state as the game keeps
// it), or null when it logged none.
nlohmann::json LoggedState(const std::string& output);

// The folder of the test executable, where the player and the writer are built.
std::string TestBinFolder();

// Compares a screenshot with its golden within 2 of 255 on every channel: empty when it matches,
// else why, with the shot and the difference image kept under golden-failures beside the tests.
std::string CompareWithGolden(const std::string& shot, const std::string& golden, const TemporaryFolder& folder);
// The same, or with OVRIN_WRITE_GOLDEN=1 the golden rewritten from the shot (to be looked at before
// committing): empty when it matches or was written.
std::string MatchOrWriteGolden(const std::string& shot, const std::string& golden, const TemporaryFolder& folder);
}
