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

// The log's expected lines, from the checked-in file.
std::vector<std::string> ExpectedToolkitLog()
{
    std::vector<std::string> expected;
    std::ifstream log(SourceDir() + "/tests/UIToolkit/scripts/controls.log");
    for (std::string line; std::getline(log, line);)
        expected.push_back(line);
    return expected;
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
    const std::vector<std::string> expected = ExpectedToolkitLog();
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

// The desktop check: the same level in the player's window on a virtual display, driven through the
// X server's XTest extension (tools/xtest/xtest_input.py: real pointer and key events, as a desktop
// tester's tool makes them), each step sent once the log shows the one before it took effect. The
// same callbacks as the headless run in the same order, but for the scroll view's: a driver outside
// the player cannot see its frames, so a drag's moves may fall into one frame and be one touch, and
// the coasting positions follow the real clock. The window fills the 1280 x 720 screen, so screen
// points are the level's: the button at (340, 160) from the top left, the toggle at (340, 260), the
// slider's handle at 0.25 of its track at (290, 360), the field at (340, 460).
TEST(ToolkitMilestone, TheLevelInAWindowDrivenThroughXTestLogsTheSameCallbacks)
{
    int found = -1;
    RunCommandOutput("command -v xvfb-run && python3 -c 'import ctypes; ctypes.CDLL(\"libX11.so.6\"); "
                     "ctypes.CDLL(\"libXtst.so.6\")'",
                     &found);
    if (found != 0)
        GTEST_SKIP() << "xvfb-run, python3 or the X test library missing";
    TemporaryFolder folder;
    const std::string bundle = folder.File("bundle"), out = folder.File("out.txt");
    int written = -1;
    const std::string writing = RunCommandOutput(
        "ALSOFT_DRIVERS=null '" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle + "' --ui-toolkit 2>&1", &written);
    ASSERT_EQ(written, 0) << writing;
    const std::string log = "wait-file '" + out + "' ";
    const std::string steps =
        "down 340 160 up 340 160 " + log + "1 'ToolkitLog: Button click' "
        "down 340 260 up 340 260 " + log + "1 'ToolkitLog: Toggle on' "
        "down 290 360 move 310 360 " + log + "1 'ToolkitLog: Slider 0.350' move 330 360 " + log +
        "1 'ToolkitLog: Slider 0.450' move 350 360 " + log + "1 'ToolkitLog: Slider 0.550' up 350 360 "
        "down 340 460 up 340 460 " + log + "1 'ToolkitLog: InputField focus' "
        "type 4 " + log + "1 'ToolkitLog: InputField value \"4\"' type a " + log +
        "2 'ToolkitLog: InputField value \"4\"' type 2 " + log + "1 'ToolkitLog: InputField value \"42\"' "
        "key Return " + log + "1 'ToolkitLog: InputField end'";
    // X11 and its driver keep allocations until exit: no leak report for this child.
    const std::string script = folder.File("window.sh");
    std::ofstream(script) << "cd '" << folder.Path() << "'\n"
                          << "ASAN_OPTIONS=detect_leaks=0 " << KeepGLDriverLoaded() << "ALSOFT_DRIVERS=null OVRIN_BUNDLE_PATH='"
                          << bundle << "' OVRIN_USER_DATA_PATH='" << folder.File("user") << "' '" << TestBinFolder()
                          << "/OvrinPlayer' -window -frames 0 -width 1280 -height 720 >'" << out << "' 2>&1 & p=$!\n"
                          << "until grep -q 'Presented the first frame' '" << out
                          << "'; do kill -0 $p 2>/dev/null || exit 3; sleep 0.1; done\n"
                          << "python3 '" << SourceDir() << "/tools/xtest/xtest_input.py' " << steps << "; driven=$?\n"
                          << "kill -TERM $p\nwait $p\nexit $driven\n";
    int status = -1;
    const std::string said = RunCommandOutput("xvfb-run -a -s '-screen 0 1280x720x24' bash '" + script + "' 2>&1", &status);
    std::ostringstream player;
    player << std::ifstream(out).rdbuf();
    EXPECT_EQ(status, 0) << said << player.str();
    std::vector<std::string> expected;
    for (const std::string& line : ExpectedToolkitLog())
        if (!line.starts_with("Scroll View "))
            expected.push_back(line);
    EXPECT_EQ(ToolkitLogLines(player.str()), expected) << player.str();
}

// The events check: the level with its event logs (WriteSampleDataFolder --ui-toolkit-events) in the
// player's window on a virtual display, driven by xdotool as a desktop user's tool drives it, each
// step sent once the log shows the one before took effect. A click on the button enters, presses,
// releases, clicks and leaves it (a left-button press in the window is one touch on the main view);
// a press on the draggable image, three moves and a release start its drag past the threshold, drag
// it by each move's delta and end the drag. The window fills the 1280 x 720 screen at one pixel a
// point, so a position is xdotool's pixel with y counted up from the bottom.
TEST(ToolkitMilestone, EventsFromXdotoolReachTheHandlersAtItsPixels)
{
    int found = -1;
    RunCommandOutput("command -v xvfb-run && command -v xdotool", &found);
    if (found != 0)
        GTEST_SKIP() << "xvfb-run or xdotool missing";
    TemporaryFolder folder;
    const std::string bundle = folder.File("bundle"), out = folder.File("out.txt");
    int written = -1;
    const std::string writing = RunCommandOutput(
        "ALSOFT_DRIVERS=null '" + TestBinFolder() + "/WriteSampleDataFolder' '" + bundle + "' --ui-toolkit-events 2>&1", &written);
    ASSERT_EQ(written, 0) << writing;
    // Each step: xdotool's command, then the count of a log line to wait for (at most ten seconds).
    struct Step
    {
        const char* command;
        int count;
        const char* line;
    };
    const Step steps[] = {
        {"mousemove 340 160 click 1", 1, "EventLog: Button exit"},
        {"mousemove 1100 160 mousedown 1", 1, "EventLog: Draggable potential-drag"},
        {"mousemove 1110 160", 1, "EventLog: Draggable drag"},
        {"mousemove 1130 150", 2, "EventLog: Draggable drag"},
        {"mousemove 1150 140", 3, "EventLog: Draggable drag"},
        {"mouseup 1", 1, "EventLog: Draggable exit"},
    };
    const std::string script = folder.File("window.sh");
    {
        std::ofstream sh(script);
        // X11 and its driver keep allocations until exit: no leak report for this child.
        sh << "cd '" << folder.Path() << "'\n"
           << "ASAN_OPTIONS=detect_leaks=0 " << KeepGLDriverLoaded() << "ALSOFT_DRIVERS=null OVRIN_BUNDLE_PATH='" << bundle
           << "' OVRIN_USER_DATA_PATH='" << folder.File("user") << "' '" << TestBinFolder()
           << "/OvrinPlayer' -window -frames 0 -width 1280 -height 720 >'" << out << "' 2>&1 & p=$!\n"
           << "until grep -q 'Presented the first frame' '" << out << "'; do kill -0 $p 2>/dev/null || exit 3; sleep 0.1; done\n"
           << "waitfor() { n=0; until [ \"$(grep -c -F \"$2\" '" << out
           << "')\" -ge \"$1\" ]; do n=$((n+1)); [ $n -gt 200 ] && return 1; sleep 0.05; done; }\n"
           << "driven=0\n";
        for (const Step& step : steps)
            sh << "[ $driven = 0 ] && { xdotool " << step.command << " && waitfor " << step.count << " '" << step.line
               << "' || driven=1; }\n";
        sh << "kill -TERM $p\nwait $p\nexit $driven\n";
    }
    int status = -1;
    const std::string said = RunCommandOutput("xvfb-run -a -s '-screen 0 1280x720x24' bash '" + script + "' 2>&1", &status);
    std::ostringstream player;
    player << std::ifstream(out).rdbuf();
    EXPECT_EQ(status, 0) << said << player.str();
    // xdotool's pixel (x, y from the top) as the event's position.
    const auto at = [](int x, int y) { return " " + std::to_string(x) + ".0 " + std::to_string(720 - y) + ".0"; };
    const std::vector<std::string> expected = {
        "Button enter" + at(340, 160), "Button down" + at(340, 160), "Button potential-drag" + at(340, 160),
        "Button up" + at(340, 160), "Button click" + at(340, 160), "Button exit" + at(340, 160),
        "Draggable enter" + at(1100, 160), "Draggable down" + at(1100, 160), "Draggable potential-drag" + at(1100, 160),
        // The first move passes the threshold of 5: the drag begins and takes the move at once.
        "Draggable begin-drag" + at(1110, 160), "Draggable drag" + at(1110, 160) + " 10.0 0.0",
        "Draggable drag" + at(1130, 150) + " 20.0 10.0", "Draggable drag" + at(1150, 140) + " 20.0 10.0",
        // Pressed and dragged on the same object, the release still clicks it.
        "Draggable up" + at(1150, 140), "Draggable click" + at(1150, 140), "Draggable end-drag" + at(1150, 140),
        "Draggable exit" + at(1150, 140)};
    std::vector<std::string> logged;
    std::istringstream lines(player.str());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("EventLog: "))
            logged.push_back(line.substr(10));
    EXPECT_EQ(logged, expected) << player.str();
}
} // namespace
} // namespace ovrintest
