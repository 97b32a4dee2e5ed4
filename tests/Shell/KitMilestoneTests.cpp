// The UI kit's milestone as a user proves it: the sample writer's kit level and the player built
// beside the tests run an input script of tests/UIKit/scripts, as `./build.sh run -input <script>`
// does; the script asserts the frame's draw calls and its screenshots are compared with the
// goldens of tests/UIKit/golden (OVRIN_WRITE_GOLDEN=1 rewrites them, to be looked at before
// committing).

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ovrintest
{
namespace
{
// The widgets level at 1280 x 720 and at 960 x 640, each frame in the five draw calls the batching
// rules give; the shots equal the goldens.
TEST(KitMilestone, WidgetsDrawInFiveCallsAndMatchTheirGoldens)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunKitScript(folder, "widgets", "widgets.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* write = std::getenv("OVRIN_WRITE_GOLDEN");
    for (const char* shot : {"widgets-1280x720.png", "widgets-960x640.png"})
    {
        const std::string golden = SourceDir() + "/tests/UIKit/golden/" + shot;
        if (write != nullptr && std::string(write) == "1")
        {
            std::error_code error;
            std::filesystem::copy_file(folder.File(shot), golden, std::filesystem::copy_options::overwrite_existing, error);
            EXPECT_FALSE(error) << "could not write " << golden;
            continue;
        }
        const std::string mismatch = CompareWithGolden(folder.File(shot), golden, folder);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
}
}
