// The UI kit's milestone as a user proves it: the sample writer's kit levels and the player built
// beside the tests run an input script of tests/UIKit/scripts, as `./build.sh run -input <script>`
// does; the script asserts the frame's draw calls and its screenshots are compared with the
// goldens of tests/UIKit/golden (OVRIN_WRITE_GOLDEN=1 rewrites them, to be looked at before
// committing).

#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// Each shot of a kit script's run against its golden, or rewritten when OVRIN_WRITE_GOLDEN=1.
void ExpectShotsMatchGoldens(const TemporaryFolder& folder, std::initializer_list<const char*> shots)
{
    for (const char* shot : shots)
    {
        const std::string mismatch = MatchOrWriteGolden(folder.File(shot), SourceDir() + "/tests/UIKit/golden/" + shot, folder);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}

// The widgets level at 1280 x 720 and at 960 x 640, each frame in the five draw calls the batching
// rules give; the shots equal the goldens.
TEST(KitMilestone, WidgetsDrawInFiveCallsAndMatchTheirGoldens)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunKitScript(folder, "widgets", "widgets.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectShotsMatchGoldens(folder, {"widgets-1280x720.png", "widgets-960x640.png"});
}

// The tweens level: the window opened by its scale tweener, closed (hidden), opened again and
// closed for good (destroyed); the card's move, the wheel's turn and the counter's count each
// logging its end on the frame its time gives (the script expects each line there); the shots
// at fixed frames equal the goldens.
TEST(KitMilestone, TweensEndOnTheirFramesAndMatchTheirGoldens)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunKitScript(folder, "tweens", "tweens.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"FlyingCard: OnComplete at frame 31", "WindowOpener: opened 1 at frame 41",
                             "CountingLabel: counted to 1000 at frame 46", "TurningWheel: stopped at 45.0 degrees at frame 61"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    ExpectShotsMatchGoldens(folder, {"tweens-opening.png", "tweens-closing.png", "tweens-reopened.png", "tweens-end.png"});
}

// The recorder's lines of the output, in order.
std::vector<std::string> ControlsLogLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find("ControlsLog: "); at != std::string::npos)
            lines.push_back(line.substr(at + 13));
    return lines;
}

// The controls level driven as a finger does: every message and callback comes in order (the
// press, the release, the click list with its current button and the click message after it with
// none; each toggle change once with the toggle that changed, and none for a tap on the one that is
// on; the slider clamped at 1; the field's value after each typed text, the second typed after the first; the drop on the free slot), and
// the shots equal the goldens (the list sprung back inside its panel, the card on its new slot).
TEST(KitMilestone, ControlsAnswerInOrderAndMatchTheirGoldens)
{
    TemporaryFolder folder;
    const GameScriptRun run = RunKitScript(folder, "controls", "controls.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected = {
        "Button OnPress true",
        "Button OnPress false",
        "Button onClick, UIButton.current Button",
        "Button OnClick, UIButton.current nothing",
        "Toggle 2 OnPress true",
        "Toggle 2 OnPress false",
        "Toggle 1 onChange, UIToggle.current Toggle 1 off",
        "Toggle 2 onChange, UIToggle.current Toggle 2 on",
        "Toggle 2 OnClick",
        "Toggle 2 OnPress true",
        "Toggle 2 OnPress false",
        "Toggle 2 OnClick",
        "Toggle 3 OnPress true",
        "Toggle 3 OnPress false",
        "Toggle 2 onChange, UIToggle.current Toggle 2 off",
        "Toggle 3 onChange, UIToggle.current Toggle 3 on",
        "Toggle 3 OnClick",
        "Slider onChange, UIProgressBar.current Slider 0.500",
        "Slider OnPress true",
        "Slider onChange, UIProgressBar.current Slider 0.685",
        "Slider onChange, UIProgressBar.current Slider 0.870",
        "Slider onChange, UIProgressBar.current Slider 1.000",
        "Slider OnPress false",
        "Input OnPress true",
        "Input OnPress false",
        "Input OnClick",
        "Input onChange, UIInput.current Input \"abc\"",
        "Input OnPress true",
        "Input OnPress false",
        "Input OnClick",
        "Input onChange, UIInput.current Input \"abc取消参战\"",
        "Slot C OnDrop Card 1",
    };
    EXPECT_EQ(ControlsLogLines(run.output), expected) << run.output;
    ExpectShotsMatchGoldens(folder, {"controls-start.png", "controls-controls.png", "controls-list.png", "controls-cards.png"});
}
}
}
