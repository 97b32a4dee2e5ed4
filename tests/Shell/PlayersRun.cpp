#include "tests/Shell/PlayersRun.h"

#include "tests/Support/ResourceServerDouble.h"
#include "tests/Support/SignInDouble.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace ovrintest
{
bool WaitForFileWritten(const std::string& folder, const std::string& name, const std::atomic<bool>& done)
{
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
    {
        if (watch >= 0)
            close(watch);
        return false;
    }
    bool written = std::filesystem::exists(folder + "/" + name);
    alignas(inotify_event) char buffer[4096];
    while (!written && !done)
    {
        pollfd ready{watch, POLLIN, 0};
        // Woken by the file or, each second, to see whether the writer ended without it.
        if (poll(&ready, 1, 1000) <= 0)
            continue;
        const ssize_t got = read(watch, buffer, sizeof(buffer));
        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            written = written || (event->len > 0 && name == event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    // Written just as the writer ended: the flag may have come first.
    return written || std::filesystem::exists(folder + "/" + name);
}

namespace
{
std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
}

PlayersRun RunPlayersAgainstOneDouble(const TemporaryFolder& folder, const std::string& world, const std::vector<PlayerOfRun>& players)
{
    PlayersRun run;
    if (players.empty() || !WriteScriptContent(folder, players.front().script, run.output))
        return run;
    const std::string bundle = folder.File("game");
    ResourceServerDouble resources(SourceDir() + "/tests/Game/doubles/http_server.py", bundle + "/Data/server");
    const std::string accounts = folder.File("accounts");
    SignInDouble game(SourceDir() + "/tests/Game/doubles/game_server.py",
                      "--serve --world '" + SourceDir() + "/tests/Game/doubles/worlds/" + world + "' --log '" +
                          folder.File("game-requests.log") + "' --log-accounts '" + accounts + "'");
    if (!resources.Started() || game.GatePort() == 0)
    {
        run.output += resources.Started() ? "the game-server double did not start: " + game.Finish()
                                          : "the resource server's double did not start";
        return run;
    }
    run.started = true;
    const std::string options = "-resources '" + resources.URL("/") + "' -gate 127.0.0.1:" + std::to_string(game.GatePort());

    run.players.resize(players.size());
    const std::unique_ptr<std::atomic<bool>[]> ended(new std::atomic<bool>[players.size()]);
    for (size_t i = 0; i < players.size(); ++i)
    {
        run.folders.push_back(std::make_unique<TemporaryFolder>());
        ended[i] = false;
    }
    std::vector<std::thread> threads;
    for (size_t i = 0; i < players.size(); ++i)
        threads.emplace_back([&, i] {
            const PlayerOfRun& player = players[i];
            GameScriptRun& result = run.players[i];
            const bool awaits = player.after >= 0 && size_t(player.after) < i;
            if (awaits && !WaitForFileWritten(run.folders[size_t(player.after)]->Path(), player.afterFile, ended[size_t(player.after)]))
                result.output = "not started: player " + std::to_string(player.after) + " ended without writing " + player.afterFile;
            else if (player.after >= 0 && !awaits)
                result.output = "not started: a player waits only for an earlier one";
            else
                result = RunGameContentPlayer(*run.folders[i], bundle, player.script, options);
            ended[i] = true;
        });
    for (std::thread& thread : threads)
        thread.join();

    run.world = game.Command("{\"cmd\": \"world\", \"op\": \"get\"}");
    game.Finish();
    run.requests = FileText(folder.File("game-requests.log"));
    for (size_t i = 0; i < players.size(); ++i)
        run.players[i].requests = FileText(accounts + "/" + std::to_string(players[i].accid) + ".log");
    return run;
}
}
