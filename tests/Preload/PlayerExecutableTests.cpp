#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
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

// The player built beside this test executable, run on the bundle with its own user folder.
PlayerRun RunPlayer(const TemporaryFolder& bundle, const std::string& arguments)
{
    const std::string player = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "OvrinPlayer").string();
    const std::string command = KeepGLDriverLoaded() + "OVRIN_BUNDLE_PATH='" + bundle.Path() +
                                "' OVRIN_USER_DATA_PATH='" + bundle.File("user") + "' '" + player + "' " + arguments;
    PlayerRun run;
    run.output = RunCommandOutput(command, &run.exitCode);
    return run;
}

// The sample writer built beside this test executable, run as a script would, leak check and all.
PlayerRun RunSampleWriter(const TemporaryFolder& bundle)
{
    const std::string writer = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "WriteSampleDataFolder").string();
    PlayerRun run;
    run.output = RunCommandOutput("'" + writer + "' '" + bundle.Path() + "'", &run.exitCode);
    return run;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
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
