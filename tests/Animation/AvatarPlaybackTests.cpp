// The avatar recorder: a ring or an unbounded list of timed evaluation-memory copies, the frame for
// a time played back, and recording refused without frame storage.

#include "Runtime/Animation/StateMachine/AvatarPlayback.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using corvalt::animation::AvatarMemory;
using corvalt::animation::AvatarPlayback;

namespace
{
class AvatarPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        memory = corvalt::animation::CreateAvatarMemory(allocator);
        ASSERT_NE(memory, nullptr);
    }
    void TearDown() override { corvalt::animation::DestroyAvatarMemory(memory, allocator); }

    // Records count frames a step apart, each marked with its number in the avatar's x position.
    void Record(int count, float step = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            memory->m_AvatarX.t.x = float(recorded++);
            recorder.RecordFrame(step, *memory);
        }
    }

    corvalt::memory::CorvaltAllocator allocator{kMemAnimation};
    AvatarMemory* memory = nullptr;
    AvatarPlayback recorder{kMemAnimation};
    int recorded = 0;
};
} // namespace

TEST_F(AvatarPlaybackTest, ARingOfThreeAfterFiveRecordingsKeepsTheNewestThreeAndPlaysTheFrameOfATime)
{
    recorder.SetFrameCount(3);
    Record(5);
    EXPECT_EQ(recorder.GetStart(), 2);
    EXPECT_EQ(recorder.GetStop(), 1);
    EXPECT_EQ(recorder.GetCursor(), 1);
    EXPECT_EQ(recorder.GetFrameTime(0), 3.0f);
    EXPECT_EQ(recorder.GetFrameTime(1), 4.0f);
    EXPECT_EQ(recorder.GetFrameTime(2), 2.0f);
    EXPECT_EQ(recorder.GetStopTime(), 4.0f);
    const struct
    {
        float time;
        float frameTime;
        int32_t cursor;
    } plays[] = {
        {2.5f, 2, 2},  // the last frame not after the time
        {10, 4, 1},    // none after it: the newest
        {0, 2, 2},     // all after it: the oldest
        {3, 3, 0},     // exactly a frame's time
    };
    for (const auto& play : plays)
    {
        SCOPED_TRACE(play.time);
        float frameTime = -7;
        const AvatarMemory* frame = recorder.PlayFrame(play.time, frameTime);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frameTime, play.frameTime);
        EXPECT_EQ(frame->m_AvatarX.t.x, play.frameTime); // the copy made when it was recorded
        EXPECT_EQ(recorder.GetCursor(), play.cursor);
        EXPECT_EQ(recorder.GetCursorTime(), play.frameTime);
    }
}

TEST_F(AvatarPlaybackTest, TheFirstFrameIsAtTimeZeroAndLaterOnesFollowTheCursor)
{
    for (int32_t frameCount : {AvatarPlayback::kUnbounded, 4})
    {
        SCOPED_TRACE(frameCount);
        recorder.SetFrameCount(frameCount);
        EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
        EXPECT_EQ(recorder.GetStopTime(), -1.0f);
        Record(1, 0.5f);
        EXPECT_EQ(recorder.GetCursorTime(), 0.0f);
        Record(2, 0.5f);
        EXPECT_EQ(recorder.GetStopTime(), 1.0f);
        // Back to the first frame: the next recording follows it and becomes the newest.
        float frameTime = -1;
        ASSERT_NE(recorder.PlayFrame(0.1f, frameTime), nullptr);
        EXPECT_EQ(frameTime, 0.0f);
        Record(1, 0.25f);
        EXPECT_EQ(recorder.GetCursor(), 1);
        EXPECT_EQ(recorder.GetStop(), 1);
        EXPECT_EQ(recorder.GetStopTime(), 0.25f);
        const AvatarMemory* frame = recorder.PlayFrame(100, frameTime);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frameTime, 0.25f);
        EXPECT_EQ(frame->m_AvatarX.t.x, float(recorded - 1));
    }
}

TEST_F(AvatarPlaybackTest, WithoutFrameStorageRecordingWarnsAndNothingPlays)
{
    EXPECT_EQ(recorder.GetFrameCount(), AvatarPlayback::kNoStorage);
    {
        ovrintest::LogCapture log;
        Record(2);
        ASSERT_EQ(log.Entries().size(), 2u);
        EXPECT_EQ(log.Entries()[0].message, "Could not record Animator. Frame allocation has failed.");
    }
    float frameTime = -7;
    EXPECT_EQ(recorder.PlayFrame(0, frameTime), nullptr);
    EXPECT_EQ(frameTime, -7.0f);
    EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
    EXPECT_EQ(recorder.GetStopTime(), -1.0f);
}
