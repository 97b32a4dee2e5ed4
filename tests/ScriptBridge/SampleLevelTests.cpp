// The sample level through the player's own start-up, level load and frame: its Mover script
// prints the tuning values the level stores and moves its transform each frame. The player starts
// once per process, so the run happens in a fresh child process of this test binary, which hands
// its log back on stderr.

#include "Managed/Engine/Debug.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"
#include "libtavrec/vm/String.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
const int kSampleLevelFrames = 3;
const char kChildLogPrefix[] = "sample log: ";

// In the child: writes the sample data folder, starts as the player's main does (the graphics
// device aside, which scripts do not reach), loads the first level, runs the frames (through
// frames, which is given the frame step) and writes every log message to stderr. The folder is
// gone before the child ends.
template <class Frames>
[[noreturn]] void RunSampleDataAsThePlayer(Frames&& frames)
{
    std::vector<CapturedLogEntry> entries;
    bool written = false;
    {
        TemporaryFolder bundle;
        {
            LogCapture writerLog;
            StartScriptingRuntime();
            const char* const arguments[] = {"OvrinPlayer"};
            ParseCommandLine(1, arguments);
            // The writer makes engine objects: the classes must be registered.
            CreatePersistentManager();
            InitializeEngine();
            SampleDataOptions options;
            options.sampleScript = true;
            written = WriteSampleDataFolder(bundle.Path(), options);
        }
        if (written)
        {
            LogCapture log;
            InitApplicationNoGraphics(bundle.Path().c_str());
            // InitApplicationGraphics less its device: the engine's graphics start and the global managers.
            if (!PlayerInitEngineGraphics())
                std::fprintf(stderr, "%sthe global managers did not load\n", kChildLogPrefix);
            LoadApplication();
            frames();
            entries = log.Entries();
        }
    }
    if (!written)
        std::fprintf(stderr, "%sthe sample data folder was not written\n", kChildLogPrefix);
    for (const CapturedLogEntry& entry : entries)
        std::fprintf(stderr, "%s%s\n", kChildLogPrefix, entry.message.c_str());
    std::fflush(stderr);
    // Nothing of the engine is torn down: the process ends here.
    std::_Exit(0);
}

[[noreturn]] void RunSampleLevelAsThePlayer()
{
    RunSampleDataAsThePlayer(
        []
        {
            for (int frame = 0; frame < kSampleLevelFrames; ++frame)
                PlayerLoopStep();
        });
}

// In the child: scripts load the build's second level by name, additively and then in place of
// the first, and a level the build lacks; what they see goes to stderr.
[[noreturn]] void LoadLevelsFromScripts()
{
    RunSampleDataAsThePlayer(
        []
        {
            namespace engine = ovrinengine;
            PlayerLoopStep();
            auto say = [](const std::string& line) { std::fprintf(stderr, "%s%s\n", kChildLogPrefix, line.c_str()); };
            say("loaded: " + tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName()));
            tavrec::vm::Ref<engine::AsyncOperation> missing =
                engine::Application::LoadLevelAdditiveAsync(tavrec::vm::String::New("NoSuchLevel"));
            say(missing.Get() == nullptr ? "missing: null" : "missing: an operation");
            tavrec::vm::Ref<engine::AsyncOperation> additive =
                engine::Application::LoadLevelAdditiveAsync(tavrec::vm::String::New("Second"));
            say(additive.Get() == nullptr ? "additive: null" : "additive: an operation");
            // The loading thread reads the level while frames go on: frames until it is done, for
            // at most half a minute of a loaded machine.
            for (int frames = 0; additive.Get() != nullptr && !additive->get_isDone() && frames < 1500; ++frames)
            {
                PlayerLoopStep();
                SleepBriefly();
            }
            say(std::string("additive done: ") + (additive.Get() != nullptr && additive->get_isDone() ? "yes" : "no"));
            say("after additive: " + tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName()));
            engine::Application::LoadLevel(tavrec::vm::String::New("Second"));
            for (int frame = 0; frame < 3; ++frame)
                PlayerLoopStep();
            say("after replacing: " + tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName()));
        });
}

std::vector<std::string> ChildLogLines(const std::string& childOutput)
{
    std::vector<std::string> lines;
    std::istringstream stream(childOutput);
    const std::string prefix = kChildLogPrefix;
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

TEST(SampleLevelTest, ThePlayerRunsTheMoverWithItsStoredTuningAndMovesItEachFrame)
{
    // The Mover's fields have no initialisers: values other than zero come from the level.
    ASSERT_NE(kSampleMoverStep, 0.0f);
    ASSERT_NE(kSampleMoverTurnAt, 0.0f);
    ASSERT_NE(std::string(kSampleMoverLabel), "");
    // A fresh process, also when every test runs in one.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    std::string childOutput;
    EXPECT_EXIT(RunSampleLevelAsThePlayer(), ::testing::ExitedWithCode(0),
                ::testing::Truly(
                    [&childOutput](const std::string& output)
                    {
                        childOutput = output;
                        return true;
                    }));
    const std::vector<std::string> lines = ChildLogLines(childOutput);
    // Start-up and loading log nothing of their own (no error, no missing script).
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Mover: ", 0), 0u) << line;

    char tuning[256];
    std::snprintf(tuning, sizeof(tuning), "Mover: tuning step = %.2f, turnAt = %.2f, label = \"%s\"",
                  static_cast<double>(kSampleMoverStep), static_cast<double>(kSampleMoverTurnAt),
                  kSampleMoverLabel);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(tuning)), 1) << childOutput;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Mover: start at frame 0, x = 0.00")), 1)
        << childOutput;
    // It finds its game object by path and lists its components by their texts.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string("Mover: /Mover has Mover (OvrinEngine.Transform), Mover (Mover)")),
              1)
        << childOutput;

    // One move per frame, each by the stored step (the turn is further than these frames go), and
    // one Rotate of 15 degrees about y.
    ASSERT_LT(kSampleMoverStep * kSampleLevelFrames, kSampleMoverTurnAt);
    std::vector<std::string> updates;
    for (const std::string& line : lines)
        if (line.rfind("Mover: update ", 0) == 0)
            updates.push_back(line);
    std::vector<std::string> expected;
    for (int frame = 1; frame <= kSampleLevelFrames; ++frame)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Mover: update %d moved to x = %.2f, turned to y = %.1f", frame,
                      static_cast<double>(kSampleMoverStep * static_cast<float>(frame)), 15.0 * frame);
        expected.push_back(text);
    }
    EXPECT_EQ(updates, expected) << childOutput;
}

TEST(SampleLevelTest, ScriptsLoadALevelOfTheBuildByNameAndGetNullForOneItLacks)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    std::string childOutput;
    EXPECT_EXIT(LoadLevelsFromScripts(), ::testing::ExitedWithCode(0),
                ::testing::Truly(
                    [&childOutput](const std::string& output)
                    {
                        childOutput = output;
                        return true;
                    }));
    const std::vector<std::string> lines = ChildLogLines(childOutput);
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("loaded: Main")) << childOutput;
    EXPECT_TRUE(has("missing: null")) << childOutput;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Level 'NoSuchLevel' (-1) couldn't be loaded") != std::string::npos;
    })) << childOutput;
    EXPECT_TRUE(has("additive: an operation")) << childOutput;
    EXPECT_TRUE(has("additive done: yes")) << childOutput;
    EXPECT_TRUE(has("after additive: Main")) << childOutput;
    EXPECT_TRUE(has("after replacing: Second")) << childOutput;
}
}
}
