// The UI toolkit's milestone as a user proves it: the sample writer's toolkit level
// (WriteSampleDataFolder --ui-toolkit) and the player built beside the tests run an input script of
// tests/UIToolkit/scripts, as `./build.sh run -input <script>` does; the script expects the log's
// lines and its screenshots are compared with the goldens of tests/UIToolkit/golden
// (OVRIN_WRITE_GOLDEN=1 rewrites them, to be looked at before committing).

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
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

// The controls driven as a finger does, each callback in order through the touch layer, the touch
// module and the overlay canvas's raycaster (tests/UIToolkit/scripts/controls.log): the button's
// click, the toggle switched on, the slider's value at each of the drag's three steps (20, 40 and 60
// pixels over its 200-pixel track from 0.25: 0.35, 0.45, 0.55), then the scroll view's position in
// every frame that moved it. Its content is 7,600 pixels past the view, and the drag begins once the
// first 60-pixel step has crossed the threshold, so the four steps after it move it 60, 120, 180 and
// 240 pixels (0.9921 ... 0.9684); the velocity, eased a third of the way to 1,800 pixels a second
// each frame, is 1,444.4 at the release, keeps 0.135^(1/30) of itself a frame, and moves the content
// 45.0 pixels the first frame after (0.9625) and about 698 in all, to rest near 0.8767. Then the
// integer field through the keyboard, a character a frame: "4", the letter refused (the value sent
// again unchanged, as the keyboard's text is rebuilt whenever it differs), "42", and one end of the
// edit with "42" at the keyboard's done. The frames before and after equal the goldens.
TEST(ToolkitMilestone, ControlsAnswerATouchInOrderAndTheFramesMatchTheirGoldens)
{
    TemporaryFolder folder;
    const std::string scripts = SourceDir() + "/tests/UIToolkit/scripts/";
    const GameScriptRun run = RunSampleLevel(folder, "--ui-toolkit", "-input '" + scripts + "controls.txt'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> expected;
    std::ifstream log(scripts + "controls.log");
    for (std::string line; std::getline(log, line);)
        expected.push_back(line);
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(ToolkitLogLines(run.output), expected) << run.output;
    for (const char* shot : {"toolkit-start.png", "toolkit-controls.png", "toolkit-scrolled.png", "toolkit-typing.png",
                             "toolkit-field.png"})
    {
        const std::string mismatch =
            MatchOrWriteGolden(folder.File(shot), SourceDir() + "/tests/UIToolkit/golden/" + shot, folder);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
} // namespace
} // namespace ovrintest
