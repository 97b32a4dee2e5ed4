#pragma once
// Several headless players against one game-server double, as players meet on one server: the
// game's content written once, the resource server's double and one game-server double over a
// world, and a player process for each input script, each in a folder of its own (its user data
// with the script's preferences, its shots) with the double's log of its own account's requests.
// A player starts at once or once another player has written a file (a shot its script takes);
// the run waits on those files and on the players' ends, never on time.

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
struct PlayerOfRun
{
    std::string script;    // tests/Game/scripts/<script>, its "# prefs: " naming the account
    uint32_t accid = 0;    // that account's Accid in the world: the player's requests are the double's log of it
    int after = -1;        // the player (by index, an earlier one) whose file it waits for; -1: it starts at once
    std::string afterFile; // that file, in that player's folder
};

struct PlayersRun
{
    bool started = false; // the content was written and both doubles started
    std::string output;   // the writer's, or what kept the run from starting
    std::string requests; // the double's whole log, every player's requests as they came
    std::string world;    // the double's world at the end, as its "world" command answers (JSON)
    // Each player's exit code, output, requests (its account's own log) and shot (after.png), in
    // the order given; a player whose awaited file never came is not started (exit code -1).
    std::vector<GameScriptRun> players;
    std::vector<std::unique_ptr<TemporaryFolder>> folders; // each player's, kept for its shots
};

// The players against the double over tests/Game/doubles/worlds/<world>; the content and the
// doubles' logs in folder (the content with the first script's "# server: " settings, if any).
PlayersRun RunPlayersAgainstOneDouble(const TemporaryFolder& folder, const std::string& world, const std::vector<PlayerOfRun>& players);

// Waits until a file of that name is written in the folder (closed after writing or moved in), or
// until done is set; true when it was.
bool WaitForFileWritten(const std::string& folder, const std::string& name, const std::atomic<bool>& done);
}
