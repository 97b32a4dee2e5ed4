#include "tests/Support/MetalTestPlatform.h"

#include <gtest/gtest.h>

#include <thread>

namespace ovrintest
{
namespace
{
// Frames are recorded while the completion thread reports earlier ones: the completed index is
// stored there and read here when the constant ring picks a buffer.
TEST(MetalDeviceConcurrency, CompletedFramesArriveFromTheCompletionThread)
{
    FakeMetal fake;
    {
        MetalTestPlatform platform(fake);
        for (int frame = 0; frame < 40; ++frame)
        {
            platform.PrepareFrame();
            platform.RunFrame();
            platform.CommitFrame();
            fake.Drain();
        }
        fake.WaitForCompletions();
        EXPECT_EQ(GetMetalContext().completedFrame.load(), platform.FrameCounter());
        EXPECT_EQ(GetMetalContext().currentFrame.load(), platform.FrameCounter());
    }
    EXPECT_EQ(fake.Problems(), "");
}

// The handler runs on a thread of its own, not the committing one.
TEST(MetalDeviceConcurrency, CommitRunsTheHandlerOnAnotherThread)
{
    FakeMetal fake;
    metal::Id buffer = metal::Send(fake.CommandQueue(), "commandBuffer");
    std::thread::id ranOn;
    fake.AddCompletedHandler(buffer, [&ranOn] { ranOn = std::this_thread::get_id(); });
    metal::Send(buffer, "commit");
    fake.WaitForCompletions();
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(fake.Problems(), "");
}
}
}
