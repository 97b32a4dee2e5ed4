#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/SignInDouble.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ovrintest
{
namespace
{
struct PlayerRun
{
    int exitCode = -1;
    std::string output;
};

// The command of the player built beside this test executable, run on the bundle with its own
// user folder.
std::string PlayerCommand(const TemporaryFolder& bundle, const std::string& arguments)
{
    const std::string player = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "OvrinPlayer").string();
    return KeepGLDriverLoaded() + "OVRIN_BUNDLE_PATH='" + bundle.Path() + "' OVRIN_USER_DATA_PATH='" +
           bundle.File("user") + "' '" + player + "' " + arguments;
}

PlayerRun RunPlayer(const TemporaryFolder& bundle, const std::string& arguments)
{
    PlayerRun run;
    run.output = RunCommandOutput(PlayerCommand(bundle, arguments), &run.exitCode);
    return run;
}

// The sample writer built beside this test executable, run as a script would, leak check and all.
PlayerRun RunSampleWriter(const TemporaryFolder& bundle, const std::string& arguments = "")
{
    const std::string writer = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "WriteSampleDataFolder").string();
    PlayerRun run;
    run.output = RunCommandOutput("'" + writer + "' '" + bundle.Path() + "' " + arguments, &run.exitCode);
    return run;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(PlayerExecutable, StartsFromItsDataFolderRunsFramesAndExits)
{
    StartEngineForPreloadTests();
    TemporaryFolder bundle;
    ASSERT_TRUE(WriteSampleDataFolder(bundle.Path()));
    const PlayerRun run = RunPlayer(bundle, "-frames 5");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "Initialize engine version: 4.6.3p4 (66769f7e5263)\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "Ran 5 frames")) << run.output;
    EXPECT_FALSE(Contains(run.output, "Loading manager failed")) << run.output;
}

// The writer starts the script runtime; it leaves as the player does, so that its status says
// whether it wrote the folder and nothing else. The player runs the level's script every frame and
// stops the script runtime on its way out, in this build under the address, leak and undefined-
// behaviour checks.
TEST(PlayerExecutable, TheSampleWriterExitsCleanAndThePlayerRunsItsFolder)
{
    TemporaryFolder bundle;
    const PlayerRun written = RunSampleWriter(bundle);
    ASSERT_EQ(written.exitCode, 0) << written.output;
    EXPECT_FALSE(Contains(written.output, "LeakSanitizer")) << written.output;
    const PlayerRun run = RunPlayer(bundle, "-frames 5");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "Ran 5 frames")) << run.output;
    EXPECT_TRUE(Contains(run.output, "Mover: start at frame 0")) << run.output;
    EXPECT_FALSE(Contains(run.output, "Loading manager failed")) << run.output;
    EXPECT_FALSE(Contains(run.output, "runtime error")) << run.output;
    EXPECT_FALSE(Contains(run.output, "LeakSanitizer")) << run.output;
}

// A network session leaves nothing behind: the player signs in through the loopback double (the
// gate's server list, the game server's login answer) and, ended with SIGTERM once the answer came,
// exits with 0 under the leak check.
TEST(PlayerExecutable, AfterASignInThePlayerExitsCleanUnderTheLeakCheck)
{
    SignInDouble server(OVRIN_NET_DOUBLE);
    ASSERT_GT(server.GatePort(), 0) << "the server double did not start";
    TemporaryFolder bundle;
    const PlayerRun written = RunSampleWriter(bundle, "--gate 127.0.0.1:" + std::to_string(server.GatePort()));
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const std::string out = bundle.File("out.txt");
    const std::string script = bundle.File("sign-in.sh");
    std::ofstream(script) << "coproc P { exec env " << PlayerCommand(bundle, "-headless -frames 0") << " 2>&1; }\n"
                          << "pid=$P_PID\n"
                          << "while IFS= read -r -t 120 line <&\"${P[0]}\"; do echo \"$line\" >>'" << out << "'; "
                          << "[[ $line == *'Msg.Login answered'* ]] && break; done\n"
                          << "kill -TERM $pid\n"
                          << "cat <&\"${P[0]}\" >>'" << out << "'\n"
                          << "wait $pid\n";
    int exitCode = -1;
    const std::string shell = RunCommandOutput("bash '" + script + "'", &exitCode);
    std::ifstream file(out);
    const std::string player((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Contains(player, "SampleSignIn: Msg.Login answered, Result 1")) << player;
    EXPECT_TRUE(Contains(player, "-> applicationWillTerminate()")) << player;
    EXPECT_FALSE(Contains(player, "LeakSanitizer")) << player;
    EXPECT_EQ(exitCode, 0) << shell << player;
    const std::string frames = server.Finish();
    EXPECT_TRUE(Contains(frames, "GAME -> 00 05 00 02  ID_Login")) << frames;
}

// The README's navigation command: the paths tool over the level's NavMesh asset prints the three
// routes the same as the peer's; over a level written without navigation it says so.
TEST(PlayerExecutable, ThePathsToolPrintsTheSampleLevelsRoutesAsThePeerDoes)
{
    const std::string tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "NavMeshPaths").string();
    TemporaryFolder bundle;
    const PlayerRun written = RunSampleWriter(bundle, "--nav-mesh");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    PlayerRun run;
    run.output = RunCommandOutput("'" + tool + "' '" + bundle.Path() + "' 2>&1", &run.exitCode);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "  ours corners: "), 3u) << run.output;
    EXPECT_EQ(CountOf(run.output, "  peer length: "), 3u) << run.output;
    EXPECT_EQ(CountOf(run.output, "  the same within 1e-4\n"), 3u) << run.output;

    TemporaryFolder plain;
    ASSERT_EQ(RunSampleWriter(plain).exitCode, 0);
    run.output = RunCommandOutput("'" + tool + "' '" + plain.Path() + "' 2>&1", &run.exitCode);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, "has no navigation")) << run.output;
}

TEST(PlayerExecutable, StartUpFailuresPrintTheirMessageAndExitWithOne)
{
    StartEngineForPreloadTests();
    struct Case
    {
        const char* name;
        bool writeData;
        SampleDataOptions options;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no main data", false, {}, {"No mainData file was found, quitting player!\n", "   engine intialization failed\n"}},
        {"no preloaded managers",
         true,
         {.omitPreloadedManagers = true},
         {"PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0",
          "   engine intialization failed\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        if (c.writeData)
        {
            ASSERT_TRUE(WriteSampleDataFolder(bundle.Path(), c.options));
        }
        const PlayerRun run = RunPlayer(bundle, "-frames 1");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        for (const std::string& line : c.expected)
            EXPECT_TRUE(Contains(run.output, line)) << line << "\n--- output:\n" << run.output;
        EXPECT_FALSE(Contains(run.output, "Ran 1 frames")) << run.output;
    }
}
}
}
