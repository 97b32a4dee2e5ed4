#include "tests/Shell/GameScriptRun.h"

#include "tests/Support/SignInDouble.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ovrintest
{
std::string TestBinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

GameScriptRun RunGameScript(const TemporaryFolder& folder, const std::string& script, const std::string& environment)
{
    GameScriptRun run;
    const std::string log = folder.File("game-requests.log");
    SignInDouble server(SourceDir() + "/tests/Game/doubles/game_server.py",
                        "--serve --world '" + SourceDir() + "/tests/Game/doubles/worlds/sample.json' --log '" + log + "'");
    if (server.GatePort() == 0)
    {
        run.output = "the game-server double did not start: " + server.Finish();
        return run;
    }
    const std::string gate = "127.0.0.1:" + std::to_string(server.GatePort());
    const std::string bundle = folder.File("bundle");
    // The sound device is not what these runs check: OpenAL's null output keeps the machine's sound
    // server, and the threads its client library starts, out of the writer and the player.
    const std::string quiet = "ALSOFT_DRIVERS=null ";
    int written = -1;
    run.output = RunCommandOutput(quiet + "'" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle + "' --gate " + gate, &written);
    if (written != 0)
        return run;
    run.output += RunCommandOutput("cd '" + folder.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + KeepGLDriverLoaded() + quiet + environment + " " +
                                       "OVRIN_BUNDLE_PATH='" + bundle + "' OVRIN_USER_DATA_PATH='" + folder.File("user") + "' '" +
                                       TestBinFolder() + "/OvrinPlayer' -headless -gate " + gate + " -input '" + SourceDir() +
                                       "/tests/Game/scripts/" + script + "'",
                                   &run.exitCode);
    server.Finish();
    std::ifstream file(log);
    std::stringstream requests;
    requests << file.rdbuf();
    run.requests = requests.str();
    run.shot = folder.File("after.png");
    return run;
}
}
