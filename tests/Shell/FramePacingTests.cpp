#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/DisplayLink.h"
#include "Platform/Application/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    RecordingEngine::targetFrameRate = 20;
    ShellRun run;
    run.Start();
    ASSERT_EQ(run.controller->displayLink()->GetFrameInterval(), 3);
    RecordingEngine::Take();
    for (int tick = 0; tick < 7; ++tick)
    {
        // Two refreshes are not yet a tick at interval 3.
        FakeClock::AdvanceRefreshes(2);
        RunLoopRunUntilIdle();
        FakeClock::AdvanceRefreshes(1);
        RunLoopRunUntilIdle();
    }
    EXPECT_EQ(Count(RecordingEngine::Take(), "PlayerLoopStep"), 7);
    EXPECT_EQ(run.controller->displayLink()->GetTickCount(), 7);

    // Scripts set a rate: the interval follows from the tick already due; 0 or below gives every
    // refresh.
    run.controller->callbackFramerateChange(0);
    EXPECT_EQ(run.controller->displayLink()->GetFrameInterval(), 1);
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
}
}
