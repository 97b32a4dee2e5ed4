// The UI toolkit's milestone as a user proves it: the sample writer's toolkit level
// (WriteSampleDataFolder --ui-toolkit) and the player built beside the tests run an input script of
// tests/UIToolkit/scripts, as `./build.sh run -input <script>` does; the script expects the log's
// lines and its screenshots are compared with the goldens of tests/UIToolkit/golden
// (OVRIN_WRITE_GOLDEN=1 rewrites them, to be looked at before committing).

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// The log's lines of the output, in order.
std::vector<std::string> ToolkitLogLines(const std::string& output)
{
    static const std::string kPrefix = "ToolkitLog: ";
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(kPrefix))
            lines.push_back(line.substr(kPrefix.size()));
    return lines;
}

// The controls driven as a finger does, each callback once and in order through the touch layer,
// the touch module and the overlay canvas's raycaster: the button's click, the toggle switched on,
// and the slider's value at each of the drag's three steps (20, 40 and 60 pixels over its
// 200-pixel track from 0.25: 0.35, 0.45, 0.55); the frames before and after equal the goldens.
TEST(ToolkitMilestone, ControlsAnswerATouchInOrderAndTheFramesMatchTheirGoldens)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunSampleLevel(folder, "--ui-toolkit",
                                             "-input '" + SourceDir() + "/tests/UIToolkit/scripts/controls.txt'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected = {"Button click", "Toggle on", "Slider 0.350", "Slider 0.450", "Slider 0.550"};
    EXPECT_EQ(ToolkitLogLines(run.output), expected) << run.output;
    for (const char* shot : {"toolkit-start.png", "toolkit-controls.png"})
    {
        const std::string mismatch =
            MatchOrWriteGolden(folder.File(shot), SourceDir() + "/tests/UIToolkit/golden/" + shot, folder);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
} // namespace
} // namespace ovrintest
