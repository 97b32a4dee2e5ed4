/*
 * Drives TimeManager with a clock that is moved by hand and checks the times, step counts and
 * settings it reports. A test usually advances the clock, calls Update for a frame, drains
 * StepFixedTime until it returns false, and then reads the clocks back. Order matters: after
 * creation or a reset, the first Update holds time and the second adds a fixed 0.02 step, so
 * measurements of real elapsed time begin with the third. The later tests load and save the
 * settings as raw bytes, and check the readings that are reached through the manager slot.
 */
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace ovrintest
{
namespace
{
class TimeManagerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Time = CreateObjectFromCode<TimeManager>();
    }

    // Runs the held first frame and the fixed 0.02 step, leaving time at 0.02 * scale.
    void StartTime()
    {
        m_Time->Update();
        m_Time->Update();
    }

    // Counts the steps up to the first false. That last call also ends fixed stepping, so
    // afterwards GetCurTime shows the frame clock again.
    int RunFixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    // Constructed with the fixture, so it already exists when SetUp creates the manager.
    ManualClock m_Clock;
    // Created anew for each test; the test that deletes the manager itself also sets this to null.
    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, FirstFrameHoldsSecondStepsAFixedAmountThenRealTimeIsFollowed)
{
    m_Clock.Advance(3.0);
    m_Time->Update();
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);

    // These three seconds are ignored too: the frame adds 0.02f whatever the clock says. The sum
    // starts from 0.0, so it can be compared exactly with the widened float.
    m_Clock.Advance(3.0);
    m_Time->Update();
    EXPECT_EQ(m_Time->GetCurTime(), static_cast<double>(0.02f));
    EXPECT_EQ(m_Time->GetFrameCount(), 2);

    m_Clock.Advance(0.05);
    m_Time->Update();
    EXPECT_NEAR(m_Time->GetCurTime(), 0.02 + 0.05, 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(m_Time->GetInvDeltaTime(), 20.0f, 1e-3f);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 3);
    // Real time is sampled only by frames that follow it: the first sample covers all since the reset.
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 6.05, 1e-9);
    // 3 + 3 + 0.05, although the frame clock has only reached 0.07.
    EXPECT_NEAR(m_Time->GetRealtime(), 6.05, 1e-9);
}

TEST_F(TimeManagerTest, AdvanceOfOneFrameByElapsedTimeAndScale)
{
    struct Case
    {
        float scale;
        double elapsed;
        double expectedAdvance;
    };
    // The expected values are computed in float and then widened. 1.0f / 3.0f is about 1e-8 away
    // from the double 1/3, which the 1e-9 tolerance below would notice.
    const Case cases[] = {
        {1.0f, 1.0, static_cast<double>(1.0f / 3.0f)},           // clamped to the maximum step
        {2.0f, 1.0, static_cast<double>(2.0f / 3.0f)},           // the maximum times the scale
        {1.0f, 5e-6, static_cast<double>(1e-5f)},                // never less than 1e-5
        {0.5f, 5e-6, static_cast<double>(1e-5f * 0.5f)},         // ... times the scale
        {0.5f, 0.1, static_cast<double>(0.1f * 0.5f)},           // scaled in single precision
        {0.0f, 0.1, 0.0},                                        // time stopped
    };
    for (const Case& c : cases)
    {
        // Brings back the held first frame, so that StartTime means the same in every case.
        m_Time->ResetTime();
        m_Time->SetTimeScale(c.scale);
        StartTime();
        // Subtracted because the start-up step is scaled as well: it leaves 0.02 at scale 1, 0.01
        // at scale 0.5 and 0 at scale 0.
        double before = m_Time->GetCurTime();
        m_Clock.Advance(c.elapsed);
        m_Time->Update();
        EXPECT_NEAR(m_Time->GetCurTime() - before, c.expectedAdvance, 1e-9) << c.scale << " " << c.elapsed;
    }
}

TEST_F(TimeManagerTest, AtUnitScaleTheFrameClockDoesNotDriftFromRealTime)
{
    StartTime();
    double start = m_Time->GetCurTime();
    for (int frame = 0; frame < 1000; ++frame)
    {
        m_Clock.Advance(0.016667);
        m_Time->Update();
    }
    // The total is 16.667 s. A clock kept in float could not promise this tolerance, since
    // neighbouring floats above 16 are about 2e-6 apart.
    EXPECT_NEAR(m_Time->GetCurTime() - start, 1000 * 0.016667, 1e-6);
}

TEST_F(TimeManagerTest, OneSecondFrameTakesSixteenOrSeventeenFixedSteps)
{
    StartTime();
    int first = RunFixedSteps(); // the step at time 0 and the one at 0.02
    EXPECT_EQ(first, 2);
    for (int frame = 0; frame < 6; ++frame)
    {
        // The frame is clamped to 1/3 s, which holds 16.67 steps of 0.02. From 0.02 the frame
        // clock goes to 0.3533 and the fixed clock to 0.34, 16 steps; the next frame goes to
        // 0.6867 and 0.68, 17 steps.
        m_Clock.Advance(1.0);
        m_Time->Update();
        int steps = RunFixedSteps();
        EXPECT_TRUE(steps == 16 || steps == 17) << steps;
        // Once drained, the fixed clock is not ahead of the frame clock and is less than one step
        // behind it.
        EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetCurTime());
        EXPECT_GT(m_Time->GetFixedTime() + m_Time->GetFixedDeltaTime(), m_Time->GetCurTime());
    }
}

TEST_F(TimeManagerTest, FixedStepsShowTheFixedClockAndNoneRunWhileTimeIsStopped)
{
    StartTime();
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetCurTime(), 0.0); // the first step does not advance
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime());
    // The frame clock stands at 0.02, so a third step would overtake it. The refusal is also what
    // switches the readings back to the frame clock.
    EXPECT_FALSE(m_Time->StepFixedTime());
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFrameClock().current);

    m_Time->SetTimeScale(0.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Clock.Advance(0.5);
        m_Time->Update();
        EXPECT_EQ(RunFixedSteps(), 0);
    }
}

TEST_F(TimeManagerTest, PauseChangeAndLevelLoadRestartTheFixedStep)
{
    StartTime();
    m_Clock.Advance(0.1);
    m_Time->Update();
    double before = m_Time->GetCurTime();
    m_Time->NotifyPauseChanged();
    // A pause change skips the held frame: the next Update moves at once, by 0.02 instead of the
    // 30 s that passed.
    m_Clock.Advance(30.0);
    m_Time->Update();
    EXPECT_EQ(m_Time->GetCurTime(), before + static_cast<double>(0.02f));

    // A level load restarts from the held frame, so two Updates are needed before time moves by
    // 0.02. Both still count as frames.
    m_Time->NotifyLevelLoaded();
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    int frames = m_Time->GetFrameCount();
    m_Clock.Advance(1.0);
    m_Time->Update(); // held
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    m_Time->Update(); // the fixed step
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
    EXPECT_EQ(m_Time->GetFrameCount(), frames + 2);
}

TEST_F(TimeManagerTest, TimeScaleOutsideItsRangeIsRefused)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    const Case cases[] = {{100.0f, true}, {0.0f, true}, {100.5f, false}, {-0.1f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& c : cases)
    {
        // Set before the capture starts, so that a refused value shows as 1 and a captured message
        // comes from the call under test.
        m_Time->SetTimeScale(1.0f);
        LogCapture capture;
        m_Time->SetTimeScale(c.scale);
        EXPECT_EQ(m_Time->GetTimeScale(), c.accepted ? c.scale : 1.0f) << c.scale;
        EXPECT_EQ(capture.HasMessageContaining("Time.timeScale is out of range. Needs to be between 0 and 100."),
                  !c.accepted);
    }
}

TEST_F(TimeManagerTest, StoredSettingsReadAndWriteThreeFloats)
{
    // The stored order is fixed step, maximum step, time scale.
    std::vector<uint8_t> stored = ByteFixture().Float(0.05f).Float(0.5f).Float(2.0f).Bytes();
    LoadFromBytes(*m_Time, stored);
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(m_Time->GetMaximumTimestep(), 0.5f);
    EXPECT_EQ(m_Time->GetTimeScale(), 2.0f);
    EXPECT_EQ(SaveToBytes(*m_Time), stored);

    TimeManager* fresh = CreateObjectFromCode<TimeManager>();
    EXPECT_EQ(SaveToBytes(*fresh), ByteFixture().Float(0.02f).Float(1.0f / 3.0f).Float(1.0f).Bytes());

    TypeTreeNode tree;
    GenerateObjectTypeTree(*fresh, tree, 0);
    EXPECT_EQ(tree.m_Type, "TimeManager");
    // Must stop the test on a mismatch, since the loop below indexes names once per child.
    ASSERT_EQ(tree.m_Children.size(), 3u);
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    int i = 0;
    for (const TypeTreeNode& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i++]);
        EXPECT_EQ(child.m_Type, "float");
        EXPECT_EQ(child.m_ByteSize, 4);
        EXPECT_EQ(child.m_MetaFlags, 0x800u);
    }
}

TEST_F(TimeManagerTest, StoredTimestepsAreClampedOnLoad)
{
    struct Case
    {
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    // The fixed step is clamped to 0.0001..10 first, and the maximum is then raised to at least
    // that result: 20 and 1 become 10 and 10, not 10 and 20.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0001f, 0.0001f},
        {20.0f, 1.0f, 10.0f, 10.0f},
        {0.05f, 0.01f, 0.05f, 0.05f},
        {0.02f, 0.5f, 0.02f, 0.5f},
    };
    for (const Case& c : cases)
    {
        LoadFromBytes(*m_Time, ByteFixture().Float(c.fixed).Float(c.maximum).Float(1.0f).Bytes());
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(m_Time->GetMaximumTimestep(), c.expectedMaximum);
    }
}

TEST_F(TimeManagerTest, StoredTimeScaleIsClampedOnLoad)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Unlike SetTimeScale, which keeps the old value, loading moves a bad value to the nearest
    // bound, and NaN becomes 1.
    const std::pair<float, float> cases[] = {
        {nan, 1.0f}, {-0.5f, 0.0f}, {-infinity, 0.0f}, {150.0f, 100.0f}, {infinity, 100.0f}, {0.0f, 0.0f}, {2.5f, 2.5f},
    };
    for (const auto& [stored, expected] : cases)
    {
        LoadFromBytes(*m_Time, ByteFixture().Float(0.02f).Float(0.5f).Float(stored).Bytes());
        EXPECT_EQ(m_Time->GetTimeScale(), expected) << stored;
    }
}

TEST_F(TimeManagerTest, SlotAccessors)
{
    EXPECT_EQ(PeekTimeManager(), nullptr);
    SetGameManagerSlot(kTimeManagerSlot, m_Time);
    EXPECT_EQ(&GetTimeManager(), m_Time);
}

// The polled readings are the slot's manager's, and time at rest while the slot is empty: after
// the manager is destroyed too, so a reader never meets a missing or dangling manager.
TEST_F(TimeManagerTest, PolledReadingsFollowTheSlotAndRestWithoutAManager)
{
    // Fetches the readings anew on each call, because the object behind GetPolledTime changes with
    // the slot. At rest the scale is 1, not 0.
    auto expectAtRest = [](const char* when) {
        const TimeReadings& time = GetPolledTime();
        EXPECT_EQ(time.GetCurTime(), 0.0) << when;
        EXPECT_EQ(time.GetDeltaTime(), 0.0f) << when;
        EXPECT_EQ(time.GetRealtime(), 0.0) << when;
        EXPECT_EQ(time.GetUnscaledDeltaTime(), 0.0) << when;
        EXPECT_EQ(time.GetFrameCount(), 0) << when;
        EXPECT_EQ(time.GetTimeScale(), 1.0f) << when;
    };
    expectAtRest("before any manager");

    ManualClock clock;
    m_Time->SetTimeScale(0.5f);
    StartTime();
    SetGameManagerSlot(kTimeManagerSlot, m_Time);
    // Compares addresses: the polled readings are the manager's own, not a copy.
    EXPECT_EQ(&GetPolledTime(), &m_Time->GetReadings());
    EXPECT_EQ(GetPolledTime().GetDeltaTime(), 0.01f);
    EXPECT_EQ(GetPolledTime().GetFrameCount(), 2);
    EXPECT_EQ(GetPolledTime().GetTimeScale(), 0.5f);

    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    expectAtRest("slot emptied");

    SetGameManagerSlot(kTimeManagerSlot, m_Time);
    // The slot still holds the manager when it is deleted, so this covers the destroyed case apart
    // from the emptied one above.
    Object::DeleteObject(std::exchange(m_Time, nullptr));
    expectAtRest("manager destroyed");
}
}
}
