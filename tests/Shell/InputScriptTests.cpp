// Input scripts: the parser's steps and refusals, and what the runner feeds the input layer frame
// by frame (touches through HandleTouchEvent, keys through the input manager), against game objects
// whose place on screen comes from the runner's hook.

#include "Classes/UI/InputScriptRunner.h"
#include "Platform/Input/TextInput.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/InputScriptHooks.h"
#include "Runtime/GameManagers/Input/KeyNames.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/Shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace ovrintest
{
namespace
{
// Checks input scripts in two stages: text is parsed into a list of steps, then a runner performs
// those steps, one RunFrame a frame, on game objects the fixture makes. Parsed names its text
// "s.txt", which is why the expected messages start with that name and a line number. The runner
// reaches the engine through process-wide state (manager slots, script hooks, touch table, screen
// size), which the fixture fills before a test and puts back after it. Within a frame the order
// matters: the runner steps first, then the input layer processes what it was fed, and then the
// test reads the result.
InputScript Parsed(const std::string& text)
{
    InputScript script;
    std::string error;
    // A refusal is recorded here but does not end the test, because gtest's fatal assertions
    // cannot be used in a function that returns a value. The caller then gets a script without
    // steps, so tests that index steps assert the size first.
    EXPECT_TRUE(ParseInputScript(text, "s.txt", script, error)) << error;
    return script;
}

TEST(InputScriptParser, AQuotedWordTakesItsEscapes)
{
    // After the C++ escapes are taken off, the script holds a backslash and n, then \" twice, then
    // two backslashes and an n. The last group must be read from the left, as an escaped backslash
    // followed by a plain n. A decoder that replaced \n first would turn it into a line break.
    const InputScript script = Parsed("expect Label text \"one\\ntwo \\\"three\\\" \\\\n\"\n");
    ASSERT_EQ(script.steps.size(), 1u);
    EXPECT_EQ(script.steps[0].value, "one\ntwo \"three\" \\n");
}

TEST(InputScriptParser, EachVerbBecomesItsStep)
{
    const InputScript script = Parsed("# a comment\n"
                                      "\n"
                                      "@3 tap \"UI Root/Main/menu/bt_bag\"\n"
                                      "@+2 drag Knob 40 -12.5 4\n"
                                      "@7 press Knob\n"
                                      "@+1 release Knob\n"
                                      "@9 key space\n"
                                      "@10 text Name \"Ann \\\"B\\\"\"\n"
                                      "wait Popup gone 30\n"
                                      "wait Popup 5\n"
                                      "expect Label text \"hello world\"\n"
                                      "expect log \"signed in\"\n"
                                      "shot after.png\n"
                                      "log all done\n"
                                      "quit\n"
                                      "resolution 960 640\n"
                                      "@+2 expect draws 5\n"
                                      "seed 7\n");
    // This has to be a fatal assertion, since the pointer taken next is indexed up to 15 without
    // any further check.
    ASSERT_EQ(script.steps.size(), 16u);
    const InputStep* s = script.steps.data();
    EXPECT_EQ(s[0].kind, InputStepKind::Tap);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[0].frame, 3u);
    EXPECT_FALSE(s[0].relative);
    EXPECT_EQ(s[0].path, "UI Root/Main/menu/bt_bag");
    EXPECT_EQ(s[1].kind, InputStepKind::Drag);
    // The parser does not turn "@+2" into a frame number. It stores the offset 2 and sets
    // relative, so frame can be understood only together with that flag: here it stands for two
    // frames after the tap's frame 3, not for frame 2.
    EXPECT_TRUE(s[1].relative);
    EXPECT_EQ(s[1].frame, 2u);
    EXPECT_EQ(s[1].dx, 40.0f);
    EXPECT_EQ(s[1].dy, -12.5f);
    // The frames field changes its meaning with the kind of step: the number of moves for a drag
    // (4 here), the timeout for a wait (30 and 5 below) and the number of draw calls for expect
    // draws (5). It is separate from frame, which says when a step is due.
    EXPECT_EQ(s[1].frames, 4u);
    EXPECT_EQ(s[2].kind, InputStepKind::Press);
    EXPECT_EQ(s[3].kind, InputStepKind::Release);
    EXPECT_EQ(s[4].kind, InputStepKind::Key);
    EXPECT_EQ(s[4].argument, "space");
    EXPECT_EQ(s[5].kind, InputStepKind::Text);
    EXPECT_EQ(s[5].argument, "Ann \"B\"");
    EXPECT_EQ(s[6].kind, InputStepKind::Wait);
    EXPECT_TRUE(s[6].gone);
    // No @ stands before this wait, so it is unstamped and has no frame of its own. Steps of this
    // sort run as soon as the step before them is over.
    EXPECT_FALSE(s[6].stamped);
    EXPECT_EQ(s[6].frames, 30u);
    // "wait Popup 5" leaves the state out, which means the same as visible; the one number after
    // the path is the timeout.
    EXPECT_FALSE(s[7].gone);
    EXPECT_EQ(s[7].frames, 5u);
    EXPECT_EQ(s[8].kind, InputStepKind::Expect);
    EXPECT_EQ(s[8].argument, "text");
    EXPECT_EQ(s[8].value, "hello world");
    EXPECT_EQ(s[9].kind, InputStepKind::ExpectLog);
    EXPECT_EQ(s[9].argument, "signed in");
    EXPECT_EQ(s[10].kind, InputStepKind::Shot);
    EXPECT_EQ(s[10].argument, "after.png");
    EXPECT_EQ(s[11].kind, InputStepKind::Log);
    // A log step takes the rest of its line as one text, so "all done" needs no quotes, while the
    // other verbs here quote a text that has a space in it.
    EXPECT_EQ(s[11].argument, "all done");
    EXPECT_EQ(s[12].kind, InputStepKind::Quit);
    EXPECT_EQ(s[13].kind, InputStepKind::Resolution);
    EXPECT_EQ(s[13].width, 960u);
    EXPECT_EQ(s[13].height, 640u);
    EXPECT_EQ(s[14].kind, InputStepKind::ExpectDraws);
    EXPECT_EQ(s[14].frames, 5u);
    EXPECT_TRUE(s[14].path.empty());
    EXPECT_EQ(s[15].kind, InputStepKind::Seed);
    EXPECT_EQ(s[15].seed, 7u);
    EXPECT_TRUE(s[15].path.empty());
}

TEST(InputScriptParser, AWaitTakesOtherObjectsAfterOr)
{
    // The first object goes to path and those after an "or" to orPaths, in the order written, so
    // code that handles a wait has to look at both. In the third line the state is left out: B is
    // still read as a path and 2 as the timeout.
    const InputScript script = Parsed("wait A or \"UI Root/B C\" visible 9\n"
                                      "wait A or B or C gone 4\n"
                                      "wait A or B 2\n");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].path, "A");
    EXPECT_EQ(script.steps[0].orPaths, (std::vector<std::string>{"UI Root/B C"}));
    EXPECT_FALSE(script.steps[0].gone);
    EXPECT_EQ(script.steps[0].frames, 9u);
    EXPECT_EQ(script.steps[1].orPaths, (std::vector<std::string>{"B", "C"}));
    EXPECT_TRUE(script.steps[1].gone);
    EXPECT_EQ(script.steps[2].orPaths, (std::vector<std::string>{"B"}));
    EXPECT_EQ(script.steps[2].frames, 2u);
}

// A wait reads any property but active (visible and gone say that), as expect does.
TEST(InputScriptParser, AWaitReadsAPropertyForTheValueAfterIt)
{
    // With a property the wait has two trailing words: in "children 2 90" the 2 is the value
    // waited for and 90 the timeout. The value is kept as text even when it looks like a number,
    // quoted or not.
    const InputScript script = Parsed("wait \"UI Root/grid\" children 2 90\n"
                                      "wait Slider value 0.5 3\n"
                                      "wait Label text \"37.5\" 9\n");
    ASSERT_EQ(script.steps.size(), 3u);
    const struct
    {
        const char* path;
        const char* property;
        const char* value;
        uint32_t frames;
    } wanted[] = {{"UI Root/grid", "children", "2", 90}, {"Slider", "value", "0.5", 3}, {"Label", "text", "37.5", 9}};
    // The index i runs over the table and the steps together, so the size asserted above also
    // keeps this loop inside the steps.
    for (size_t i = 0; i < std::size(wanted); ++i)
    {
        EXPECT_EQ(script.steps[i].kind, InputStepKind::Wait);
        EXPECT_EQ(script.steps[i].path, wanted[i].path);
        EXPECT_EQ(script.steps[i].argument, wanted[i].property);
        EXPECT_EQ(script.steps[i].value, wanted[i].value);
        EXPECT_EQ(script.steps[i].frames, wanted[i].frames);
        EXPECT_FALSE(script.steps[i].gone);
        EXPECT_TRUE(script.steps[i].orPaths.empty());
    }
}

// A range: numbers by value (9 lies between 8 and 10), other texts of one length character by
// character (a countdown read a few seconds late); its ends count, and a reading of another length
// or kind is out of it.
TEST(InputScriptParser, AnExpectBetweenTakesItsEndsAndHoldsWhatLiesBetweenThem)
{
    // A range puts LOW into value and HIGH into highest. The fourth line is there for contrast:
    // with a single value highest stays empty, and the reading has to equal value.
    const InputScript script = Parsed("expect \"UI Root/own/lb_time\" text between 01:01:35 \"01:02:05\"\n"
                                      "expect Grid children between 8 10\n"
                                      "expect Slider value between -0.5 0.25\n"
                                      "expect Label text 01:02:05\n");
    ASSERT_EQ(script.steps.size(), 4u);
    const InputStep& clock = script.steps[0];
    EXPECT_EQ(clock.kind, InputStepKind::Expect);
    EXPECT_EQ(clock.path, "UI Root/own/lb_time");
    EXPECT_EQ(clock.argument, "text");
    EXPECT_EQ(clock.value, "01:01:35");
    EXPECT_EQ(clock.highest, "01:02:05");
    EXPECT_TRUE(script.steps[3].highest.empty());
    // In the clock range "01:02:04" is above the low end because its fifth character, 2, is
    // greater than 1. "1:02:04" and "01:02:04 " have 7 and 9 characters instead of 8, so they are
    // out whatever they say. Among the numbers, 9 fits 8 to 10 although the text "9" sorts after
    // "10", and "nine" is out because it is not a number.
    const struct
    {
        size_t step;
        const char* found;
        bool matches;
    } cases[] = {
        {0, "01:02:05", true},  {0, "01:01:35", true},  {0, "01:02:04", true},   {0, "01:02:06", false},
        {0, "01:01:34", false}, {0, "1:02:04", false},  {0, "01:02:04 ", false}, {0, "", false},
        {1, "9", true},         {1, "10", true},        {1, "8", true},          {1, "11", false},
        {1, "7", false},        {1, "nine", false},     {2, "0", true},          {2, "-0.5", true},
        {2, "0.3", false},      {2, "-1", false},       {3, "01:02:05", true},   {3, "01:02:04", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputValueMatches(script.steps[c.step], c.found), c.matches)
            << "line " << script.steps[c.step].line << " reading \"" << c.found << "\"";
}

TEST(InputScriptParser, BadLinesNameTheFileTheLineAndTheReason)
{
    // Each row gives a text and its whole message, so a change of wording in the parser has to be
    // made here too. Some rows pin which complaint wins: "@1 tap" is told that it needs a path,
    // not how many words it lacks, and in "wait Box or 3" the 3 is taken as the timeout, which
    // leaves "or" standing where a state would. 4294967296 is 2 to the power 32, which would
    // become 0 if it were cut to 32 bits instead of refused.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"@1 jump Box\n", "s.txt:1: unknown step \"jump\""},
        {"@5 tap A\n@4 tap B\n", "s.txt:2: frame 4 goes back before frame 5 of line 1"},
        {"@1 tap\n", "s.txt:1: tap needs a path"},
        {"@1 tap \"\"\n", "s.txt:1: tap needs a path"},
        {"wait\n", "s.txt:1: wait needs a path"},
        {"expect\n", "s.txt:1: expect needs a path"},
        {"# ok\n@1 text Name \"unclosed\n", "s.txt:2: unterminated text (a quote is not closed)"},
        {"tap Box\n", "s.txt:1: tap needs a frame (@FRAME or @+FRAMES before it)"},
        {"@0 tap Box\n", "s.txt:1: \"@0\" is no frame (@FRAME counts from 1, @+N from the previous step)"},
        {"@x tap Box\n", "s.txt:1: \"@x\" is no frame (@FRAME counts from 1, @+N from the previous step)"},
        {"@+-1 tap Box\n",
         "s.txt:1: \"@+-1\" is no frame (@FRAME counts from 1, @+N from the previous step)"},
        {"@3\n", "s.txt:1: a frame with no step after it"},
        {"@1 drag Box 1 2\n", "s.txt:1: drag takes 4 words, not 3"},
        {"@1 drag Box a 2 3\n", "s.txt:1: drag's dx and dy are numbers of pixels"},
        {"@1 drag Box 1 2 0\n", "s.txt:1: drag's FRAMES is a whole number of at least 1, not \"0\""},
        {"@1 key\n", "s.txt:1: key takes 1 word, not 0"},
        {"type x\n", "s.txt:1: type needs a frame (@FRAME or @+FRAMES before it)"},
        {"@1 type\n", "s.txt:1: type takes 1 word, not 0"},
        {"@1 type \"\"\n", "s.txt:1: type needs the text to type"},
        {"@1 done now\n", "s.txt:1: done takes nothing after it"},
        {"wait Box soon 3\n", "s.txt:1: wait's state is visible or gone, not \"soon\""},
        {"wait Box or 3\n", "s.txt:1: wait's state is visible or gone, not \"or\""},
        {"wait Box or \"\" 3\n", "s.txt:1: wait needs a path after \"or\""},
        {"wait Box Popup visible 3\n", "s.txt:1: wait takes PATH [or PATH ...] [visible|gone] TIMEOUT_FRAMES or PATH text|sprite|value|children \"VALUE\" TIMEOUT_FRAMES"},
        {"wait Box active true 3\n", "s.txt:1: wait takes PATH [or PATH ...] [visible|gone] TIMEOUT_FRAMES or PATH text|sprite|value|children \"VALUE\" TIMEOUT_FRAMES"},
        {"wait Box children 2\n", "s.txt:1: wait PATH children takes the VALUE and TIMEOUT_FRAMES after it"},
        {"wait Box text Ann 3 more\n", "s.txt:1: wait PATH text takes the VALUE and TIMEOUT_FRAMES after it"},
        {"wait Box children 2 0\n", "s.txt:1: wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"0\""},
        {"wait Box value 1 soon\n", "s.txt:1: wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"soon\""},
        {"wait Box colour red 3\n", "s.txt:1: wait takes PATH [or PATH ...] [visible|gone] TIMEOUT_FRAMES or PATH text|sprite|value|children \"VALUE\" TIMEOUT_FRAMES"},
        {"wait Box text Ann soon\n", "s.txt:1: wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"soon\""},
        {"wait Box sprite head_01 soon\n", "s.txt:1: wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"soon\""},
        {"wait Box visible\n",
         "s.txt:1: wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"visible\""},
        {"expect Box colour red\n",
         "s.txt:1: unknown property \"colour\" (active, text, sprite, value, children)"},
        {"expect Box active\n", "s.txt:1: expect takes PATH PROPERTY VALUE, PATH PROPERTY between LOW HIGH, log \"TEXT\" or draws N"},
        {"expect Box text between 1\n", "s.txt:1: expect takes PATH PROPERTY VALUE, PATH PROPERTY between LOW HIGH, log \"TEXT\" or draws N"},
        {"expect Box text between 1 2 3\n", "s.txt:1: expect takes PATH PROPERTY VALUE, PATH PROPERTY between LOW HIGH, log \"TEXT\" or draws N"},
        {"expect Box text from 1 2\n", "s.txt:1: expect takes PATH PROPERTY VALUE, PATH PROPERTY between LOW HIGH, log \"TEXT\" or draws N"},
        {"expect Box active between false true\n", "s.txt:1: expect PATH active takes true or false, not a range"},
        {"expect Box text between 59:59 01:00:00\n",
         "s.txt:1: expect between takes two numbers or two texts of one length, not \"59:59\" and \"01:00:00\""},
        {"expect Box value between 3 -1\n", "s.txt:1: expect between's LOW \"3\" comes after its HIGH \"-1\""},
        {"expect Box text between 01:02:05 01:01:35\n",
         "s.txt:1: expect between's LOW \"01:02:05\" comes after its HIGH \"01:01:35\""},
        {"shot\n", "s.txt:1: shot takes 1 word, not 0"},
        {"quit now\n", "s.txt:1: quit takes nothing after it"},
        {"seed\n", "s.txt:1: seed takes 1 word, not 0"},
        {"seed -3\n", "s.txt:1: seed takes a whole number of 0 to 2147483647, not \"-3\""},
        {"seed 4294967296\n", "s.txt:1: seed takes a whole number of 0 to 2147483647, not \"4294967296\""},
        {"resolution 960\n", "s.txt:1: resolution takes 2 words, not 1"},
        {"resolution\n", "s.txt:1: resolution takes 2 words, not 0"},
        {"resolution 0 640\n", "s.txt:1: resolution takes a width and a height of 1 to 8192 pixels, not \"0 640\""},
        {"resolution 960 9000\n", "s.txt:1: resolution takes a width and a height of 1 to 8192 pixels, not \"960 9000\""},
        {"resolution 9.5 640\n", "s.txt:1: resolution takes a width and a height of 1 to 8192 pixels, not \"9.5 640\""},
        {"expect draws many\n", "s.txt:1: expect draws takes a whole number of draw calls, not \"many\""},
        {"expect draws -1\n", "s.txt:1: expect draws takes a whole number of draw calls, not \"-1\""},
        {"", "s.txt: holds no steps"},
        {"# comments only\n\n", "s.txt: holds no steps"},
    };
    for (const auto& c : cases)
    {
        InputScript script;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused text yields no steps at all, even when good lines came before the bad one, as
        // in the row where "@5 tap A" is followed by "@4 tap B". A caller therefore never holds
        // the first half of a broken script.
        EXPECT_TRUE(script.steps.empty());
    }
    InputScript script;
    std::string error;
    // The three leading bytes are the UTF-8 byte order mark. The hex escape ends at the @ because
    // that is no hex digit; a script starting with a letter from a to f would need the literal
    // split at that place.
    EXPECT_TRUE(ParseInputScript("\xEF\xBB\xBF@1 tap A\r\n\r\nquit\r\n", "s.txt", script, error)) << error;
    EXPECT_EQ(script.steps.size(), 2u) << "a byte order mark and CR LF line ends are no part of a step";
    // The length 8 is given because a string built from the bare literal would end at the NUL and
    // hold just "log a", which is a valid step.
    EXPECT_FALSE(ParseInputScript(std::string("log a\0b\n", 8), "s.txt", script, error));
    EXPECT_EQ(error, "s.txt:1: holds a NUL byte");
    EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt", script, error));
    // The reason in brackets has the wording of the system's own error text for a missing file, so
    // this comparison depends on that wording as well as on the parser's.
    EXPECT_EQ(error, "/nonexistent/script.txt: cannot be read (No such file or directory)");
}

// The runner against game objects made here: each object's place on screen is set by the test
// through the runner's hook, the widget properties that need the UI kit through its other hook.
class InputScriptRunnerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // gtest calls this again when the tests are repeated in one process, and the static flag
        // keeps the engine from being started a second time. Nothing in the fixture shuts the
        // engine down, so it stays up for the tests that follow.
        static bool s_Started = false;
        if (!s_Started)
        {
            s_Started = true;
            InitEngineRuntimeOnce();
            InitializeEngine();
        }
    }
    void SetUp() override
    {
        // The screen is fixed at 640 by 480 before touch input is started, so the pixel positions
        // expected in the tests do not depend on the machine or on an earlier test.
        GetScreenState().currentWidth = 640;
        GetScreenState().currentHeight = 480;
        StartTouchInput();
        // The fixture owns both managers through plain pointers, and the slots merely refer to
        // them. They are created anew for every test, so keys and clock values are not carried
        // from one test to the next.
        m_Input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(kInputManagerSlot, m_Input);
        m_Time = CreateObjectFromCode<TimeManager>();
        SetGameManagerSlot(kTimeManagerSlot, m_Time);
        // Button is placed at 120,90 and any other object at 300,200, whatever its transform says.
        // The touch positions expected below come from these numbers.
        GetInputScriptHooks().screenPosition = [](GameObject& object, float& x, float& y)
        {
            const std::string name = object.GetName();
            x = name == "Button" ? 120.0f : 300.0f;
            y = name == "Button" ? 90.0f : 200.0f;
            return true;
        };
        // This answers for the value of Slider and nothing else. Returning false means the hook
        // has no reading; a label's text and a count of children are still found then, while
        // "expect Label value 1" ends with the message that there is no slider or toggle.
        GetInputScriptHooks().property = [](GameObject& object, const std::string& name, std::string& found)
        {
            if (name != "value" || std::string(object.GetName()) != "Slider")
                return false;
            found = "0.5";
            return true;
        };
        m_Button = CreateActiveGameObjectWithComponents("Button", "Transform", nullptr);
        m_Slider = CreateActiveGameObjectWithComponents("Slider", "Transform", nullptr);
        m_Label = CreateActiveGameObjectWithComponents("Label", "Transform", "TextMesh", nullptr);
        // Tests of text count on the label reading "Ann" at their start.
        m_Label->QueryComponent<TextMesh>()->SetText("Ann");
    }
    void TearDown() override
    {
        // The three pointers must still refer to living objects here. A test that destroys one of
        // them has to put a replacement into the same member, as the expect test does with
        // m_Button.
        for (GameObject* object : {m_Button, m_Slider, m_Label})
            DestroyObjectImmediate(object);
        // Several tests replace the screen position hook or set it to null. Assigning a default
        // value drops those changes together with the fixture's own lambdas.
        GetInputScriptHooks() = InputScriptHooks{};
        // The slots are cleared before the managers are deleted, so the engine is at no point left
        // with a slot that refers to a deleted manager.
        SetGameManagerSlot(kInputManagerSlot, nullptr);
        SetGameManagerSlot(kTimeManagerSlot, nullptr);
        Object::DeleteObject(m_Input);
        Object::DeleteObject(m_Time);
        ResetTouchTable();
        ResetScreenState();
    }

    // What the input layer holds after each frame: "frame: touch PHASE X,Y" and "frame: KEY held".
    std::vector<std::string> Run(const std::string& text, uint32_t frames,
                                 InputScriptStatus wanted = InputScriptStatus::Finished)
    {
        // Each call makes a new runner, so its frames count from 1 again, but the input manager
        // and the touch table are shared by the calls within one test. A script that leaves a key
        // down can therefore affect the next call.
        InputScriptRunner runner(Parsed(text), InputScriptServices{});
        std::vector<std::string> seen;
        // The names are looked up with the touch's phase as index, so their order must be that of
        // the phase enumeration.
        static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
        // The frames argument is an upper limit, not the length of the run: a wait that fails on
        // frame 4 ends the loop there even if 10 were allowed. The status is tested before a frame
        // and not within it, so what the input layer holds on the runner's last frame is still
        // recorded.
        for (uint32_t frame = 1; frame <= frames && runner.Status() == InputScriptStatus::Running; ++frame)
        {
            // The runner has to come first, so that what it feeds is processed and seen under the
            // same frame number: "@2 tap Button" is expected to show as "2: touch began". The
            // frame is closed with InputEndFrame only after touches and keys have been read.
            runner.RunFrame();
            m_Input->ProcessInput();
            UpdateTouchesForFrame();
            Touch touch{};
            // Touches are read by index until one is not there. Positions are rounded to whole
            // pixels, so small floating point differences do not change the recorded text.
            for (unsigned i = 0; GetActiveTouch(i, touch) == 1; ++i)
                seen.push_back(std::to_string(frame) + ": touch " + kPhases[touch.phase] + " " +
                               std::to_string(std::lround(touch.positionX)) + "," +
                               std::to_string(std::lround(touch.positionY)));
            // Just these two keys are watched. A test that presses another one would see nothing
            // until its name is added here.
            for (const char* key : {"space", "a"})
                if (m_Input->GetKey(KeyNameToKeyCode(key)))
                    seen.push_back(std::to_string(frame) + ": " + key + " held");
            m_Input->InputEndFrame();
        }
        // A script still under way when the frames run out is left at Running and fails this
        // check, so a test has to allow enough frames for its last step.
        EXPECT_EQ(runner.Status(), wanted) << runner.Failure();
        m_Failure = runner.Failure();
        return seen;
    }

    // Created in SetUp and deleted in TearDown; a test may use it but must not delete it.
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
    GameObject* m_Button = nullptr;
    GameObject* m_Slider = nullptr;
    GameObject* m_Label = nullptr;
    // Holds the failure text of the latest call to Run, and is empty after a run without a
    // failure. Runners that a test makes itself do not write to it; their text comes from their
    // own Failure().
    std::string m_Failure;
};

using Seen = std::vector<std::string>;

TEST_F(InputScriptRunnerTest, ScriptLinesBecomeTheTouchesAndKeysTheInputLayerReceives)
{
    // In the drag, 40,-20 over 2 frames makes steps of 20,-10: 120,90 goes to 140,80 and then to
    // 160,70, and the release comes on a frame of its own at that last place. For the relative
    // frames, a press on 1 with "@+2" releases on 3, leaving frame 2 stationary. In the last row
    // the wait is met on frame 1, so "@+1" falls on 2.
    const struct
    {
        const char* script;
        uint32_t frames;
        Seen seen;
    } cases[] = {
        // A tap: press and release at the object's place on one frame pair.
        {"@2 tap Button\n", 4, {"2: touch began 120,90", "3: touch ended 120,90"}},
        // A drag: press, equal steps, release where the last step ended.
        {"@1 drag Button 40 -20 2\n",
         5,
         {"1: touch began 120,90", "2: touch moved 140,80", "3: touch moved 160,70",
          "4: touch ended 160,70"}},
        {"@1 press Slider\n@+2 release Slider\n",
         4,
         {"1: touch began 300,200", "2: touch stationary 300,200", "3: touch ended 300,200"}},
        // A key: down on its frame, up the frame after.
        {"@3 key space\n@+2 key a\n", 6, {"3: space held", "5: a held"}},
        // Steps without a frame run at once; @+N counts from the step before.
        {"wait Button 3\n@+1 tap Button\n", 3, {"2: touch began 120,90", "3: touch ended 120,90"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script, c.frames), c.seen) << c.script;
}

TEST_F(InputScriptRunnerTest, ExpectComparesWhatAUserWouldSeeAndAMismatchNamesLinePathWantedAndFound)
{
    DestroyObjectImmediate(m_Button);
    // The new object goes into m_Button so that TearDown destroys this one and does not touch the
    // pointer to the object just destroyed.
    m_Button = CreateActiveGameObjectWithComponents("Button", "Transform", nullptr);
    GameObject* child = CreateActiveGameObjectWithComponents("Icon", "Transform", nullptr);
    child->QueryComponent<Transform>()->SetParent(m_Button->QueryComponent<Transform>());
    // The lines have no frame stamp, so each runs on the first frame, which is the "(frame 1)" in
    // the messages. "Al" to "Bo" refuses "Ann" because the lengths differ (2 against 3), while
    // "Abe" to "Bob" accepts it since n lies after b and A before B. Missing objects and
    // unreadable properties have messages of their own and are not reported as a wrong value.
    const struct
    {
        const char* line;
        const char* failure; // empty: passes
    } cases[] = {
        {"expect Button active true", ""},
        {"expect Button active false",
         "s.txt:1: expect Button active: wanted \"false\", found \"true\" (frame 1)"},
        {"expect Button children 1", ""},
        {"expect Button/Icon children 0", ""},
        {"expect Button children 2", "s.txt:1: expect Button children: wanted \"2\", found \"1\" (frame 1)"},
        {"expect Label text Ann", ""},
        {"expect Label text Bob", "s.txt:1: expect Label text: wanted \"Bob\", found \"Ann\" (frame 1)"},
        {"expect Slider value 0.5", ""},
        {"expect Slider value 1", "s.txt:1: expect Slider value: wanted \"1\", found \"0.5\" (frame 1)"},
        {"expect Slider value between 0.25 1", ""},
        {"expect Slider value between 0.75 1",
         "s.txt:1: expect Slider value: wanted \"0.75\" to \"1\", found \"0.5\" (frame 1)"},
        {"expect Label text between Abe Bob", ""},
        {"expect Label text between Al Bo", "s.txt:1: expect Label text: wanted \"Al\" to \"Bo\", found \"Ann\" (frame 1)"},
        {"expect Button children between 0 3", ""},
        {"expect Label value 1",
         "s.txt:1: expect Label value: no slider or toggle to read \"value\" from (frame 1)"},
        {"expect Button sprite bag",
         "s.txt:1: expect Button sprite: no sprite to read \"sprite\" from (frame 1)"},
        {"expect Nowhere active true", "s.txt:1: expect Nowhere active: no game object Nowhere (frame 1)"},
    };
    for (const auto& c : cases)
    {
        const bool passes = *c.failure == '\0';
        Run(std::string(c.line) + "\n", 2, passes ? InputScriptStatus::Finished : InputScriptStatus::Failed);
        // The text is compared for passing rows as well, so a run that finishes must also leave no
        // failure message behind.
        EXPECT_EQ(m_Failure, c.failure) << c.line;
    }
    // Icon is taken out from under Button before it is destroyed, so Button has no child left when
    // TearDown comes to it.
    child->QueryComponent<Transform>()->SetParent(nullptr);
    DestroyObjectImmediate(child);
}

// Rows copied from one prefab share their names: a path names the first active one along it, and
// nothing while none is active.
TEST_F(InputScriptRunnerTest, APathOfSharedNamesFindsTheFirstActiveObjectAlongIt)
{
    GameObject* list = CreateActiveGameObjectWithComponents("List", "Transform", nullptr);
    GameObject* rows[3] = {};
    GameObject* buttons[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        rows[i] = CreateActiveGameObjectWithComponents("Row", "Transform", nullptr);
        rows[i]->QueryComponent<Transform>()->SetParent(list->QueryComponent<Transform>());
        buttons[i] = CreateActiveGameObjectWithComponents("Get", "Transform", nullptr);
        buttons[i]->QueryComponent<Transform>()->SetParent(rows[i]->QueryComponent<Transform>());
    }
    // With every object active, the path gives the first row's button. The steps below hide one
    // object at a time and watch the search move on.
    EXPECT_EQ(FindScriptPath("List/Row/Get"), buttons[0]);
    buttons[0]->SetActive(false);
    EXPECT_EQ(FindScriptPath("List/Row/Get"), buttons[1]) << "the first row's button is hidden";
    // Here the row is hidden while its button's own flag stays on, so an active object under an
    // inactive parent does not count. The first row is active but its button is not, so the search
    // has to leave that row again and go on to the third. The path below starts with a slash,
    // which changes nothing in the result.
    rows[1]->SetActive(false);
    EXPECT_EQ(FindScriptPath("/List/Row/Get"), buttons[2]) << "the second row is hidden";
    // The first row is still found by itself: hiding the button inside it did not hide the row.
    EXPECT_EQ(FindScriptPath("List/Row"), rows[0]);
    buttons[2]->SetActive(false);
    // Each row now lacks a button that shows, so the answer is null and not one of the hidden
    // buttons.
    EXPECT_EQ(FindScriptPath("List/Row/Get"), nullptr);
    EXPECT_EQ(FindScriptPath("List/Row/None"), nullptr);
    DestroyObjectImmediate(list);
}

// "Row#N" picks the N-th row of a list by its place among the rows of that name, whether or not the
// rows before it show (a row scrolled out of a clipped list stays active).
TEST_F(InputScriptRunnerTest, ANumberedPathStepFindsTheRowAtThatPlaceAmongItsNamesakes)
{
    GameObject* list = CreateActiveGameObjectWithComponents("List", "Transform", nullptr);
    // Title is added before the rows, which makes the first Row the second child of List. "Row#1"
    // finding it shows that the number counts objects of that name and is not an index among the
    // children.
    GameObject* other = CreateActiveGameObjectWithComponents("Title", "Transform", nullptr);
    other->QueryComponent<Transform>()->SetParent(list->QueryComponent<Transform>());
    GameObject* rows[3] = {};
    GameObject* buttons[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        rows[i] = CreateActiveGameObjectWithComponents("Row", "Transform", nullptr);
        rows[i]->QueryComponent<Transform>()->SetParent(list->QueryComponent<Transform>());
        buttons[i] = CreateActiveGameObjectWithComponents("Get", "Transform", nullptr);
        buttons[i]->QueryComponent<Transform>()->SetParent(rows[i]->QueryComponent<Transform>());
    }
    // Numbers start at 1, so #0 finds nothing, as does #4 with three rows. A "#" followed by
    // nothing or by a letter also gives null and does not fall back to the first row. A name that
    // occurs once may be numbered too, as Title#1 shows.
    const struct
    {
        const char* path;
        GameObject* found;
    } cases[] = {
        {"List/Row#1/Get", buttons[0]}, {"List/Row#2/Get", buttons[1]}, {"/List/Row#3/Get", buttons[2]},
        {"List/Row#3", rows[2]},        {"List/Row#4/Get", nullptr},    {"List/Row#0/Get", nullptr},
        {"List/Title#1", other},        {"List/Row#/Get", nullptr},     {"List/Row#x/Get", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindScriptPath(c.path), c.found) << c.path;
    buttons[1]->SetActive(false);
    EXPECT_EQ(FindScriptPath("List/Row#2/Get"), nullptr) << "the second row's button is hidden: no other row stands in";
    DestroyObjectImmediate(list);
}

TEST_F(InputScriptRunnerTest, ACanvasElementIsTappedAtItsRectanglesCentreOnScreen)
{
    // No widget answers: the rect transforms under the overlay canvas do (640 x 480, scale 2).
    GetInputScriptHooks().screenPosition = nullptr;
    // The canvas reads the screen size through these process-wide hooks, so they are saved here
    // and put back at the end of the test.
    const CanvasScreenHooks savedScreen = GetCanvasScreenHooks();
    GetCanvasScreenHooks().screenWidth = [] { return 640; };
    GetCanvasScreenHooks().screenHeight = [] { return 480; };
    GameObject* root = CreateActiveGameObjectWithComponents("Canvas", "RectTransform", nullptr);
    // The object is switched off while the canvas is added and its render mode set, so by the time
    // it is activated the canvas is already an overlay.
    root->Deactivate(0);
    std::string error;
    Canvas* canvas = static_cast<Canvas*>(AddComponentByClassName(*root, "Canvas", error));
    ASSERT_NE(canvas, nullptr) << error;
    canvas->SetRenderMode(kRenderModeScreenSpaceOverlay);
    root->Activate();
    canvas->SetScaleFactor(2.0f);
    // The canvas rectangle is brought up to date after the scale is set and before elements are
    // placed, since their positions on screen are worked out from it.
    canvas->UpdateCanvasRectTransform(false);
    auto element = [&](const char* name, Vector2f pivot, Vector2f position, Vector2f size)
    {
        GameObject* object = CreateActiveGameObjectWithComponents(name, "RectTransform", nullptr);
        RectTransform* rect = object->QueryComponent<RectTransform>();
        rect->SetParent(root->QueryComponent<Transform>(), kLocalPositionStays); // at scale 1 under the canvas
        rect->SetPivot(pivot);
        rect->SetAnchoredPosition(position);
        rect->SetSizeDelta(size);
        return object;
    };
    // Centred at 100, 50 canvas units from the screen's centre; pivoted at its lower left.
    element("Centred", Vector2f(0.5f, 0.5f), Vector2f(100.0f, 50.0f), Vector2f(80.0f, 40.0f));
    element("Cornered", Vector2f(0.0f, 0.0f), Vector2f(-100.0f, -60.0f), Vector2f(30.0f, 10.0f));
    GameObject* loose = CreateActiveGameObjectWithComponents("Loose", "RectTransform", nullptr);

    // The screen's centre is 320,240 and one canvas unit is 2 pixels. Centred lies 100,50 units
    // from it, which is 200,100 pixels, so 520,340. Cornered has its lower left corner at -100,-60
    // units, which is 120,120, and its middle half its size further on, 15,5 units or 30,10
    // pixels, so 150,130. A tap thus goes to the middle of the rectangle and not to the pivot.
    EXPECT_EQ(Run("@1 tap Canvas/Centred\n@+2 tap Canvas/Cornered\n", 4),
              (Seen{"1: touch began 520,340", "2: touch ended 520,340", "3: touch began 150,130", "4: touch ended 150,130"}));
    // Outside any enabled canvas an element shows nowhere.
    Run("@1 tap Loose\n", 2, InputScriptStatus::Failed);
    EXPECT_NE(m_Failure.find("Loose"), std::string::npos) << m_Failure;
    // The element and the tap are those that gave 520,340 above. Just the canvas is switched off,
    // so its enabled state is what takes the element's place on screen away.
    canvas->SetEnabled(false);
    Run("@1 tap Canvas/Centred\n", 2, InputScriptStatus::Failed);
    EXPECT_NE(m_Failure.find("Centred"), std::string::npos) << m_Failure;

    DestroyObjectImmediate(loose);
    DestroyObjectImmediate(root);
    GetCanvasScreenHooks() = savedScreen;
}

TEST_F(InputScriptRunnerTest, AWaitThatTimesOutAndAPathMissingOrWithoutAPlaceFailWithTheirName)
{
    // A wait looks on its first frame and then for as many frames as its timeout, so a timeout of
    // 3 gives up on frame 4 and one of 2 on frame 3.
    Run("wait Popup visible 3\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 3 frames for Popup to appear (frame 4)");
    Run("wait Button gone 2\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 2 frames for Button to go (frame 3)");
    // Of several objects one will do; gone waits for each of them.
    Run("wait Popup or Nowhere visible 3\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 3 frames for Popup or Nowhere to appear (frame 4)");
    // Button is there from the start, so this passes although Popup does not exist. The gone form
    // below fails for the same reason: Popup is missing but Button still shows.
    Run("wait Popup or Button 3\n", 10);
    Run("wait Popup or Button gone 2\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 2 frames for Popup or Button to go (frame 3)");
    // An object that was never there counts as gone, so a misspelt name in a wait for gone passes
    // at once.
    Run("wait Popup or Nowhere gone 2\n", 10);
    // Paths are looked up when a step runs and not when the script is parsed, so the missing
    // object is reported on frame 2, where the tap is due.
    Run("@2 tap Popup\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: no active game object Popup (frame 2)");
    // An object no hook places (no collider under a UI camera, no renderer in view): no touch.
    GetInputScriptHooks().screenPosition = [](GameObject&, float&, float&) { return false; };
    // The list has to be empty as well: the failure must come before any press reaches the input
    // layer, or a touch would be left down with nothing to release it.
    EXPECT_TRUE(Run("@2 tap Button\n", 10, InputScriptStatus::Failed).empty());
    EXPECT_EQ(m_Failure, "s.txt:1: Button has no place on screen (no collider under a UI camera, no renderer seen by the "
                         "main camera) (frame 2)");
    // The parser accepts any word as a key name, so an unknown one comes to light when the step
    // runs. It ends the run as Invalid, which is a different status from the Failed of a check
    // that did not hold.
    Run("@1 key nosuchkey\n", 10, InputScriptStatus::Invalid);
    EXPECT_EQ(m_Failure, "s.txt:1: unknown key \"nosuchkey\" (frame 1)");
    // A wait ends on the frame its object appears, and the next step runs on that frame.
    m_Button->SetActive(false);
    InputScriptRunner runner(Parsed("wait Button 10\nexpect Button active true\nquit\n"),
                             InputScriptServices{});
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    m_Button->SetActive(true);
    // Frames 1 and 2 found the button hidden. On frame 3 the wait, the expect and the quit are all
    // done in a single RunFrame, since none of them has a frame stamp.
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Finished) << runner.Failure();
}

// A wait on a label's text ends on the frame the label reads it, and times out naming the text; a
// label that is there but inactive does not count.
TEST_F(InputScriptRunnerTest, AWaitOnATextEndsWhenTheLabelReadsItAndTimesOutNamingIt)
{
    Run("wait Label text Bob 3\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 3 frames for Label to read \"Bob\" (frame 4)");
    Run("wait Label text Ann 3\n", 10);
    // Button has no text to read. Unlike an expect, which fails at once when there is nothing to
    // read, a wait keeps trying until its timeout.
    Run("wait Button text Ann 2\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 2 frames for Button to read \"Ann\" (frame 3)");
    TextMesh& text = *m_Label->QueryComponent<TextMesh>();
    InputScriptRunner runner(Parsed("wait Label text Bob 10\nexpect Label text Bob\nquit\n"), InputScriptServices{});
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    // The label reads the wanted text from here on but is hidden in the same breath, so the second
    // frame must still be Running. The wait ends on the third, when the label shows again.
    text.SetText("Bob");
    m_Label->SetActive(false);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    m_Label->SetActive(true);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Finished) << runner.Failure();
    text.SetText("Ann");
}

// A wait on a count of children or a value ends on the frame it reads the value (a list an answer
// fills), and times out naming the property and the value.
TEST_F(InputScriptRunnerTest, AWaitOnChildrenOrAValueEndsWhenItReadsTheValueAndTimesOutNamingIt)
{
    Run("wait Button children 1 3\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 3 frames for Button to have children 1 (frame 4)");
    // An object without children has a count of 0 that can be waited for; it is not treated as
    // having nothing to read.
    Run("wait Button children 0 3\n", 10);
    Run("wait Slider value 0.5 3\n", 10);
    Run("wait Slider value 1 2\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 2 frames for Slider to have value 1 (frame 3)");
    // Nothing to read a value from is not the value.
    Run("wait Button value 0.5 2\n", 10, InputScriptStatus::Failed);
    EXPECT_EQ(m_Failure, "s.txt:1: waited 2 frames for Button to have value 0.5 (frame 3)");
    InputScriptRunner runner(Parsed("wait Button children 1 10\nexpect Button children 1\nquit\n"), InputScriptServices{});
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    GameObject* child = CreateActiveGameObjectWithComponents("Icon", "Transform", nullptr);
    child->QueryComponent<Transform>()->SetParent(m_Button->QueryComponent<Transform>());
    // The child is already in place, but its parent is hidden, so the count does not satisfy the
    // wait until Button is active again on the third frame.
    m_Button->SetActive(false);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    m_Button->SetActive(true);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Finished) << runner.Failure();
}

// Unpaced, a wait gives up only once its frames have also had their time at the fixed step, so what
// it waits for from outside has as long as in a paced run; what it waits for still ends it at once.
TEST_F(InputScriptRunnerTest, AnUnpacedWaitGivesUpOnlyAfterItsFramesTimeToo)
{
    FakeClock clock;
    InputScriptServices unpaced;
    unpaced.unpaced = true;
    InputScriptRunner runner(Parsed("wait Popup visible 3\n"), unpaced);
    // Ten frames are well past the timeout of 3, but the fake clock stands still meanwhile, so the
    // wait must go on. Frame count and elapsed time both have to be used up.
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    // Three frames at 30 a second are six refreshes (a few nanoseconds short of them, in ticks).
    FakeClock::AdvanceRefreshes(6);
    // This is frame 11 and the next call is frame 12, the number in the failure text. The seventh
    // refresh carries the clock past the wait's time.
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    FakeClock::AdvanceRefreshes(1);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Failed);
    EXPECT_EQ(runner.Failure(), "s.txt:1: waited 3 frames for Popup to appear (frame 12)");

    // Both waits are met when first looked at, so they end within one frame although the clock is
    // not moved for them: lack of pacing delays giving up and nothing else.
    InputScriptRunner found(Parsed("wait Button visible 3\nwait Popup gone 3\n"), unpaced);
    EXPECT_EQ(found.RunFrame(), InputScriptStatus::Finished) << found.Failure();
}

TEST_F(InputScriptRunnerTest, EveryClockStepsByOneFixedFrameUnderAScript)
{
    // The wait is there to keep the script running. Its timeout of 100 is far above the five
    // frames taken, so it does not end during the test.
    InputScriptRunner runner(Parsed("wait Nowhere 100\n"), InputScriptServices{});
    for (int frame = 0; frame < 5; ++frame)
    {
        runner.RunFrame();
        // The clock is updated after the runner's frame, in the order of a frame in which the
        // runner sets the step and the time manager then takes it.
        m_Time->Update();
    }
    EXPECT_EQ(m_Time->GetFixedFrameStep(), InputScriptRunner::kFrameStep);
    // The first frame holds time and the next steps the pause step (0.02 s); three fixed steps follow.
    EXPECT_NEAR(m_Time->GetCurTime(), 0.02 + 3 * double(InputScriptRunner::kFrameStep), 1e-6);
    // Real time counts the three fixed steps alone; the 0.02 s pause step in the current time
    // above is not part of it.
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 3 * double(InputScriptRunner::kFrameStep), 1e-6);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), InputScriptRunner::kFrameStep);
}
// A seed step puts the scripts' random generator where that seed starts it, so the draws after it
// are the same on every run; the generator steps on from there.
TEST_F(InputScriptRunnerTest, ASeedStepStartsTheScriptsRandomGeneratorFromItsSeed)
{
    // The generator is first put at another seed, so the comparison below cannot succeed by chance
    // of what an earlier test left: without the seed step the draws would go on from seed 1.
    GetScriptRandomState() = ScriptRandomStateFromSeed(1);
    InputScriptRunner runner(Parsed("seed 12345\nwait Nowhere 100\n"), InputScriptServices{});
    runner.RunFrame();
    ScriptRandomState expected = ScriptRandomStateFromSeed(12345);
    // A draw advances the state it is given. The global state and the local copy therefore move on
    // together, and the second comparison is about the second draw after the seed.
    EXPECT_EQ(ScriptRandomStep(GetScriptRandomState()), ScriptRandomStep(expected));
    EXPECT_EQ(ScriptRandomStep(GetScriptRandomState()), ScriptRandomStep(expected));
}

// The game logs from any thread (the network client's reader); the runner, on the main thread,
// sees those lines in its next step.
TEST_F(InputScriptRunnerTest, ExpectLogSeesLinesLoggedOnOtherThreads)
{
    // A reader logging all along while the runner takes its frames.
    std::atomic<int> logged{0};
    std::atomic<bool> stop{false};
    std::thread reader(
        [&]
        {
            while (!stop)
            {
                // The line is logged before the counter goes up, so once the main thread sees a
                // count above 0, at least one line has been written completely.
                LogPrintf("tick %d\n", logged.load());
                ++logged;
            }
        });
    InputScriptRunner runner(Parsed("@5 expect log \"tick\"\n"), InputScriptServices{});
    // The step is due on frame 5, so these four frames perform nothing and must report Running,
    // whatever the other thread has logged by then.
    for (int frame = 1; frame < 5; ++frame)
        EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running);
    // Without this wait the main thread could reach frame 5 before the reader had been scheduled
    // at all, and the result would depend on timing.
    while (logged == 0)
        std::this_thread::yield();
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Finished) << runner.Failure();
    stop = true;
    // The thread uses the atomics above by reference, so it has to end before the test returns;
    // destroying a std::thread that is still joinable would also end the process.
    reader.join();
    // The line is logged before frame 1. On that frame the wait is met first and clears the
    // earlier lines, so the expect that follows in the same frame no longer finds it. Joining the
    // logger before the frame makes the order certain.
    InputScriptRunner second(Parsed("wait Button 5\nexpect log \"logged before the step\"\n"),
                             InputScriptServices{});
    std::thread logger([] { LogPrintf("logged before the step\n"); });
    logger.join();
    EXPECT_EQ(second.RunFrame(), InputScriptStatus::Failed) << "a step that ran clears what came before it";
    // No step is due on frame 1, so nothing is cleared there, and a line written between the two
    // frames is still to be found on frame 2.
    InputScriptRunner third(Parsed("@2 expect log \"between the frames\"\n"), InputScriptServices{});
    EXPECT_EQ(third.RunFrame(), InputScriptStatus::Running);
    std::thread between([] { LogPrintf("between the frames\n"); });
    between.join();
    EXPECT_EQ(third.RunFrame(), InputScriptStatus::Finished) << third.Failure();
}
// Typed text goes to the field the tap opened, the frame after the tap ends, after the text the
// field opened with; a tap that opened none fails the step.
TEST_F(InputScriptRunnerTest, TextIsTypedIntoTheFieldTheTapOpened)
{
    // Notes each call in the order it arrives, so one comparison covers both the text and the
    // sequence.
    struct Field : TextInputListener
    {
        std::vector<std::string> heard;
        void TextInputChanged(const std::string& text) override { heard.push_back("changed " + text); }
        void TextInputReturned() override { heard.push_back("returned"); }
        void TextInputCanceled() override { heard.push_back("canceled"); }
        void TextInputKeyboardFrameChanged(float, float, float, float) override {}
        void TextInputKeyboardWillHide() override { heard.push_back("hidden"); }
    } field;
    InputScriptRunner runner(Parsed("@1 text Button \"Ann B\"\n"), InputScriptServices{});
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running); // pressed
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Running); // released: the field opens on it
    // Button is a bare object without a text field, so the test opens the field itself at the
    // moment a real one would do so, after the release and before the third frame.
    GetTextInputBackend()->Begin(TextInputRequest{}, &field);
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Finished) << runner.Failure();
    // A text step hands over its whole text as one change and then returns the field, unlike a
    // type step, which sends one character a frame.
    EXPECT_EQ(field.heard, (std::vector<std::string>{"changed Ann B", "returned"}));
    GetTextInputBackend()->End();

    InputScriptRunner more(Parsed("@1 text Button \" C\"\n"), InputScriptServices{});
    more.RunFrame();
    more.RunFrame();
    // The same listener serves both runs, so what the first one heard is dropped before the second
    // field opens.
    field.heard.clear();
    TextInputRequest opened;
    // A change carries the field's full content and not just the typed part: "Ann B" with " C"
    // typed after it is heard as "Ann B C".
    opened.text = "Ann B";
    GetTextInputBackend()->Begin(opened, &field);
    EXPECT_EQ(more.RunFrame(), InputScriptStatus::Finished) << more.Failure();
    EXPECT_EQ(field.heard, (std::vector<std::string>{"changed Ann B C", "returned"}));
    GetTextInputBackend()->End();

    InputScriptRunner unopened(Parsed("@1 text Button \"x\"\n"), InputScriptServices{});
    // Frame 1 presses, frame 2 releases and frame 3 looks for the open field. None is open, as the
    // field before was closed with End and nothing calls Begin here.
    for (int frame = 0; frame < 3; ++frame)
        unopened.RunFrame();
    EXPECT_EQ(unopened.Status(), InputScriptStatus::Failed);
    EXPECT_EQ(unopened.Failure(), "s.txt:1: tapping Button opened no text field (frame 3)");
}

// A type step types into the open field a character a frame (a UTF-8 sequence whole) and does not
// return; done returns it. With no field open either fails, naming its line.
TEST_F(InputScriptRunnerTest, TypeTypesACharacterAFrameIntoTheOpenFieldAndDoneReturnsIt)
{
    struct Field : TextInputListener
    {
        std::vector<std::string> heard;
        void TextInputChanged(const std::string& text) override { heard.push_back("changed " + text); }
        void TextInputReturned() override { heard.push_back("returned"); }
        void TextInputCanceled() override {}
        void TextInputKeyboardFrameChanged(float, float, float, float) override {}
        void TextInputKeyboardWillHide() override {}
    } field;
    // The literal is split before the 2 because that is a hex digit and would be read as part of
    // the escape \xA9. The typed text has three characters in four bytes, and the middle two bytes
    // must arrive together.
    InputScriptRunner runner(Parsed("@1 type \"4\xC3\xA9" "2\"\n@+4 done\n"), InputScriptServices{});
    TextInputRequest opened;
    opened.text = "7";
    // A type step taps nothing, so the field has to be open before the first frame. Its text "7"
    // is what the typed characters are added to.
    GetTextInputBackend()->Begin(opened, &field);
    std::vector<size_t> heardAfter;
    // A count is stored after each frame that leaves the script running. Frames 1 to 3 bring one
    // character each and frame 4 none. Done is due on frame 1 + 4 = 5, which finishes the script,
    // so that frame adds no entry and the list has four.
    while (runner.RunFrame() == InputScriptStatus::Running)
        heardAfter.push_back(field.heard.size());
    EXPECT_EQ(runner.Status(), InputScriptStatus::Finished) << runner.Failure();
    EXPECT_EQ(field.heard, (std::vector<std::string>{"changed 74", "changed 74\xC3\xA9", "changed 74\xC3\xA9" "2", "returned"}));
    EXPECT_EQ(heardAfter, (std::vector<size_t>{1, 2, 3, 3})) << "a character a frame, done four frames after the type began";
    GetTextInputBackend()->End();

    // Both scripts depend on the field having been closed just above. The character at index 3 is
    // the first letter of the verb, t for type and d for done, and picks the wording of the
    // expected message.
    for (const char* text : {"@1 type x\n", "@1 done\n"})
    {
        InputScriptRunner closed(Parsed(text), InputScriptServices{});
        EXPECT_EQ(closed.RunFrame(), InputScriptStatus::Failed) << text;
        EXPECT_EQ(closed.Failure(), std::string("s.txt:1: no text field is open to ") +
                                        (text[3] == 't' ? "type into" : "return") + " (frame 1)");
    }
}
}
}
