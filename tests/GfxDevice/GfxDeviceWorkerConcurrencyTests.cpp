/*
 * Runs the worker with a real render thread behind a 4096-byte ring. The test thread writes
 * commands, publishes them with WriteSubmitData and then waits for a reply or a fence. Only after
 * that wait may it read what the fake recorded, because the render thread writes it. The other
 * half of the tests breaks the stream and checks that neither a waiting nor a writing thread gets
 * stuck.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "tests/GfxDevice/GfxCommandWriter.h"
#include "tests/Support/FakeGfxDevice.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <vector>

namespace ovrintest
{
TEST(GfxDeviceWorkerConcurrency, RenderThreadReplaysThroughTheRingAndAnswersSyncCommands)
{
    CommandRingBuffer stream;
    stream.CreateStorage(kRingThreaded, 4096);
    FakeGfxDevice device;
    device.log.clear();
    {
        GfxDeviceWorker worker(4, &stream);
        ASSERT_TRUE(worker.Start(&device, true));
        // Many more bytes than the ring holds, published only now and then.
        const int viewports = 3000;
        // Each command takes 20 bytes, a 4-byte id and four ints, so 3000 make 60000 bytes. A
        // batch of 100 is 2000 bytes, which fits in the ring. The commands after 2900 are
        // published by the submit that follows the fences.
        for (int i = 0; i < viewports; ++i)
        {
            WriteCommand(stream, 10025, Ints4Item{{i, 0, 1, 1}});
            if (i % 100 == 0)
                stream.WriteSubmitData();
        }
        for (int i = 0; i < 3; ++i)
            WriteCommand(stream, 10078);
        stream.WriteSubmitData();
        worker.WaitOnCPUFence(3);
        EXPECT_EQ(worker.GetPassedFences(), 3);

        WriteCommand(stream, 10077);
        stream.WriteSubmitData();
        // The reply comes after everything written before it has been replayed, so the log can be
        // counted without a race.
        worker.WaitForReply();
        EXPECT_EQ(device.Count("SetViewport"), viewports);
        EXPECT_EQ(device.Count("FinishRendering"), 1);

        WriteCommand(stream, 10099);
        stream.WriteSubmitData();
        worker.WaitForReply();
        EXPECT_TRUE(worker.IsDeviceValid());
    }
    EXPECT_EQ(device.log.back(), "FinishRendering");
}

TEST(GfxDeviceWorkerConcurrency, BrokenStreamReleasesTheWaitingMainThread)
{
    CommandRingBuffer stream;
    stream.CreateStorage(kRingThreaded, 4096);
    FakeGfxDevice device;
    device.log.clear();
    GfxDeviceWorker worker(4, &stream);
    ASSERT_TRUE(worker.Start(&device, true));
    // This id has no handler, so the 10077 behind it never runs, yet the wait below must still
    // return.
    WriteCommand(stream, 20000);
    WriteCommand(stream, 10077);
    stream.WriteSubmitData();
    worker.WaitForReply();
    EXPECT_FALSE(worker.IsDeviceValid());
    EXPECT_EQ(device.Count("FinishRendering"), 0);
}

TEST(GfxDeviceWorkerConcurrency, WriterGoesOnPastABrokenStreamWithoutBlocking)
{
    CommandRingBuffer stream;
    stream.CreateStorage(kRingThreaded, 4096);
    FakeGfxDevice device;
    {
        GfxDeviceWorker worker(4, &stream);
        ASSERT_TRUE(worker.Start(&device, true));
        WriteCommand(stream, 20000);
        stream.WriteSubmitData();
        worker.WaitOnCPUFence(1); // returns once the stream has failed
        EXPECT_FALSE(worker.IsDeviceValid());
        // Three times the ring, published now and then: the render thread hands it all back.
        for (int i = 0; i < 3 * 4096 / 20; ++i)
        {
            WriteCommand(stream, 10025, Ints4Item{{i, 0, 1, 1}});
            if (i % 50 == 0)
                stream.WriteSubmitData();
        }
        // 12288 bytes in one call, three times the ring, so the write can finish only while the
        // render thread keeps freeing space.
        std::vector<uint8_t> block(3 * 4096, 1);
        ASSERT_TRUE(stream.WriteData(block.data(), static_cast<uint32_t>(block.size())));
    }
    EXPECT_EQ(device.Count("SetViewport"), 0);
}

namespace
{
// Notes the name of the thread the worker starts the device on.
class NamingFakeGfxDevice : public FakeGfxDevice
{
public:
    void ReservedThreadableHook(bool) override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
    }
    std::string threadName;
};
} // namespace

TEST(GfxDeviceWorkerConcurrency, RenderThreadCarriesItsNameShortenedToTheSystemLimit)
{
    CommandRingBuffer stream;
    stream.CreateStorage(kRingThreaded, 4096);
    NamingFakeGfxDevice device;
    GfxDeviceWorker worker(4, &stream);
    ASSERT_TRUE(worker.Start(&device, true));
    WriteCommand(stream, 10099);
    stream.WriteSubmitData();
    // The hook writes threadName on the render thread, so it must not be read before this reply.
    worker.WaitForReply();
    // Linux allows 16 bytes for a thread name with its terminator, which leaves these 15
    // characters.
    EXPECT_EQ(device.threadName, "OvrinGfxDeviceW");
}
} // namespace ovrintest
