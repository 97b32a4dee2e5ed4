/*
 * Checks how often the shell renders and what it hands over at each present. A fake clock advances
 * display refreshes, the run loop delivers the ticks that fall due, and a recording engine notes
 * the calls the shell makes, so frames can be counted without real time passing. Advancing the
 * clock does nothing visible until the run loop is run. The last test drives the graphics device
 * directly and captures the words passed to the present hook.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/DisplayLink.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace ovrintest
{
namespace
{
int Count(const std::vector<std::string>& calls, const std::string& name)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

TEST(FramePacing, TargetFrameRateGivesTheDisplayLinkIntervalAtCreationAndOnChange)
{
    // Positive rates follow 60 divided by the rate, rounded down and never below 1: 25 gives 2.4
    // and so 2, 40 gives 1.5 and so 1, 100 gives 0.6 and is raised to 1. Rates of 0 and below
    // differ by moment: 2 at creation, 1 on a later change.
    const struct
    {
        int rate;
        int atCreation;
        int onChange;
    } cases[] = {
        {-1, 2, 1}, {0, 2, 1}, {-100, 2, 1}, {1, 60, 60}, {20, 3, 3}, {25, 2, 2}, {29, 2, 2},
        {30, 2, 2}, {40, 1, 1}, {45, 1, 1}, {60, 1, 1}, {61, 1, 1}, {100, 1, 1}, {2147483647, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(FrameIntervalAtCreation(c.rate), c.atCreation);
        EXPECT_EQ(FrameIntervalOnChange(c.rate), c.onChange);
    }
}

TEST(FramePacing, TheDisplayLinkNeverTakesAnIntervalBelowOne)
{
    FakeClock clock;
    int ticks = 0;
    // An interval of 0 or less could never count down to a tick, so both the constructor and the
    // setter raise it to 1.
    DisplayLink link([&] { ++ticks; }, 0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    link.SetFrameInterval(-5);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    FakeClock::AdvanceRefreshes(1);
    RunLoopRunUntilIdle();
    EXPECT_EQ(ticks, 1);
}

TEST(FramePacing, NTicksGiveNFramesAtTheIntervalOfTheTargetRate)
{
    FakeClock clock;
    RecordingEngine engine;
    // Has to be set before Start, which creates the display link with the interval for this rate:
    // 60 / 20 = 3.
    RecordingEngine::targetFrameRate = 20;
    ShellRun run;
    run.Start();
    ASSERT_EQ(run.controller->displayLink()->GetFrameInterval(), 3);
    // Take empties the recording as it returns it, so this drops the start-up calls and the next
    // count covers only the loop.
    RecordingEngine::Take();
    for (int tick = 0; tick < 7; ++tick)
    {
        // Two refreshes are not yet a tick at interval 3.
        FakeClock::AdvanceRefreshes(2);
        RunLoopRunUntilIdle();
        FakeClock::AdvanceRefreshes(1);
        RunLoopRunUntilIdle();
    }
    // 21 refreshes passed and the run loop ran 14 times, yet only the 7 full intervals of 3
    // produced a step.
    EXPECT_EQ(Count(RecordingEngine::Take(), "PlayerLoopStep"), 7);
    EXPECT_EQ(run.controller->displayLink()->GetTickCount(), 7);

    // Scripts set a rate: the interval follows from the tick already due; 0 or below gives every
    // refresh.
    run.controller->callbackFramerateChange(0);
    EXPECT_EQ(run.controller->displayLink()->GetFrameInterval(), 1);
    // The tick already scheduled under the old interval still needs its three refreshes; after it,
    // each single refresh gives a frame.
    FakeClock::AdvanceRefreshes(3);
    RunLoopRunUntilIdle();
    EXPECT_EQ(Count(RecordingEngine::Take(), "PlayerLoopStep"), 1);
    for (int tick = 0; tick < 5; ++tick)
    {
        FakeClock::AdvanceRefreshes(1);
        RunLoopRunUntilIdle();
    }
    EXPECT_EQ(Count(RecordingEngine::Take(), "PlayerLoopStep"), 5);
}

TEST(FramePacing, ASlowFrameDropsTicksInsteadOfQueueingThem)
{
    FakeClock clock;
    RecordingEngine engine;
    ShellRun run;
    run.Start();
    RecordingEngine::Take();
    FakeClock::AdvanceRefreshes(20); // ten intervals of 2 pass during one frame
    // The run loop gets control only after all twenty refreshes, so the overdue ticks collapse
    // into one frame. Queued ticks would give ten steps here and leave the player ever further
    // behind.
    RunLoopRunUntilIdle();
    EXPECT_EQ(Count(RecordingEngine::Take(), "PlayerLoopStep"), 1);
}

TEST(FramePacing, TicksWhileInactiveRenderNothingAndTheLinkKeepsTicking)
{
    FakeClock clock;
    RecordingEngine engine;
    ShellRun run;
    run.Start();
    ApplicationResignActive();
    // Discards what resigning itself made the shell call, so that the empty list expected below
    // speaks for the ticks alone.
    RecordingEngine::Take();
    const int ticksBefore = run.controller->displayLink()->GetTickCount();
    for (int tick = 0; tick < 3; ++tick)
    {
        FakeClock::AdvanceRefreshes(2);
        RunLoopRunUntilIdle();
    }
    EXPECT_EQ(RecordingEngine::Take(), std::vector<std::string>{});
    EXPECT_EQ(run.controller->displayLink()->GetTickCount(), ticksBefore + 3);
}

TEST(FramePacing, SuppressedFramesRenderButDoNotPresent)
{
    FakeClock clock;
    RecordingEngine engine;
    ShellRun run;
    run.Start();
    const GLESDrawable* layer = DisplayManager::Instance()->mainDisplay()->surfaceGLES()->layer;
    const int presented = layer->GetPresentCount();
    // A process-wide switch, so it is turned off right after the one repaint it is meant for.
    skipPresent = true;
    RepaintFrameNow();
    skipPresent = false;
    EXPECT_EQ(layer->GetPresentCount(), presented);
    RepaintFrameNow();
    EXPECT_EQ(layer->GetPresentCount(), presented + 1);
    // Paused: repaint renders and presents nothing.
    RecordingEngine::paused = true;
    RecordingEngine::Take();
    run.controller->repaint();
    EXPECT_EQ(RecordingEngine::Take(), std::vector<std::string>{});
    EXPECT_EQ(layer->GetPresentCount(), presented + 1);
}

// The words the present hook was handed last; the shell's own hook still presents.
std::vector<int> s_PresentedRecord;
// The hook is a plain function pointer that carries no context, so the saved hook and the captured
// words have to live at file scope.
void (*s_ShellPresent)(const int*, int) = nullptr;

void RecordAndPresent(const int* record, int words)
{
    // Copies the words, since the record belongs to the caller and may not outlive the call.
    s_PresentedRecord.assign(record, record + words);
    // Without passing the record on, nothing would reach the layer and its present count would
    // stand still.
    s_ShellPresent(record, words);
}

TEST(FramePacing, ThePresentHookGetsThePlayersTimingAndTheDevicesCountersOfTheFrame)
{
    FakeClock clock;
    RecordingEngine engine;
    ShellRun run;
    run.Start();
    // Saved before the replacement below; the other way round, RecordAndPresent would save and
    // then call itself without end.
    s_ShellPresent = GetShellHooks().present;
    GetShellHooks().present = RecordAndPresent;
    const GLESDrawable* layer = DisplayManager::Instance()->mainDisplay()->surfaceGLES()->layer;
    const int presented = layer->GetPresentCount();

    GfxDevice* device = CurrentGfxDevice();
    ASSERT_NE(device, nullptr);
    *GetFrameTimingStats() = FrameTimingStats{0x100000002ull, 3, 4, 5, 6, 7, 0xFFFFFFFFull, 2};
    device->BeginFrame();
    // Draws and a batch of the frame as the vertex buffers and the batcher count them.
    GfxDeviceStats& stats = device->GetFrameStats();
    // 6 indices as triangles make 2 primitives, and 5 as a strip make 3. Together the draws give 2
    // calls, 5 primitives, 4 + 5 = 9 vertices and 100 + 50 = 150 ticks.
    stats.AddDrawCall(6, kPrimitiveTriangles, 4, 100);
    stats.AddDrawCall(5, kPrimitiveTriangleStripDeprecated, 5, 50);
    stats.AddBatch(4, 40, 80, 900);
    stats.renderTargetChanges = 2;
    for (int i = 0; i < 4; ++i)
        stats.stateCounters[i] = 11 + i;
    device->EndFrame();
    device->PresentFrame(nullptr);

    // 29 words: seven 64-bit times as low and high halves, four state counters, the fixed steps
    // and ten frame counters. 0x100000002 splits into 2 and 1, while 0xFFFFFFFF gives a low half
    // that reads as -1 in a signed word.
    const std::vector<int> expected = {
        2, 1, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, -1, 0, // the player's ticks, low word first
        11, 12, 13, 14,                             // the device's state counters
        2,                                          // fixed steps
        2, 5, 9, 1, 4, 40, 80, 2, 150, 900,         // draws, primitives, vertices, batch, targets, ticks
    };
    EXPECT_EQ(s_PresentedRecord, expected);
    EXPECT_EQ(s_PresentedRecord[kFrameStatsDrawCalls], 2);
    EXPECT_EQ(s_PresentedRecord[kFrameStatsBatchTicks], 900);
    EXPECT_EQ(layer->GetPresentCount(), presented + 1);

    // A draw time past a word's range gives the largest word, not a wrapped one.
    stats.AddDraw(1, 3, int64_t{1} << 33);
    device->PresentFrame(nullptr);
    // The total is now 2^33 + 150. Cutting it to 32 bits would leave 150, a believable but wrong
    // time, so it is held at the largest int.
    EXPECT_EQ(s_PresentedRecord[kFrameStatsDrawTicks], INT32_MAX);
    EXPECT_EQ(s_PresentedRecord[kFrameStatsDrawCalls], 3);
    // The hook table is global, so the shell's own hook goes back for whatever runs next in the
    // process.
    GetShellHooks().present = s_ShellPresent;
    *GetFrameTimingStats() = FrameTimingStats{};
}
}
}
