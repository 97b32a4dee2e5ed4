#include "Platform/System/MonotonicClock.h"
#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace ovrintest
{
namespace
{
uint8_t PatternByte(uint32_t item, uint32_t offset)
{
    return static_cast<uint8_t>(item * 31 + offset);
}

// Both sides draw the same item sizes, alignments and publishing points from one seed.
struct ItemPlan
{
    explicit ItemPlan(uint32_t seed) : random(seed) {}
    std::mt19937 random;
    uint32_t Length(uint32_t capacity)
    {
        const uint32_t roll = random() % 500;
        if (roll == 0)
            return capacity; // the whole ring: needs every byte before it handed back
        return 1 + random() % 600;
    }
    uint32_t Alignment() { return 1u << (random() % 5); }
    bool Publish() { return random() % 8 == 0; }
};
} // namespace

TEST(CommandRingBufferConcurrency, RandomItemsPassInOrderThroughWraps)
{
    const uint32_t capacity = 4096;
    const uint32_t itemCount = 20000;
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingThreaded, capacity);

    // Neither side publishes often: several hundred unpublished bytes on each side together exceed
    // the capacity, so progress needs each side to publish before it blocks.
    std::thread writer([&] {
        ItemPlan plan(7);
        for (uint32_t item = 0; item < itemCount; ++item)
        {
            const uint32_t length = plan.Length(capacity);
            uint8_t* bytes = static_cast<uint8_t*>(buffer.GetWriteDataPointer(length, plan.Alignment()));
            ASSERT_NE(bytes, nullptr);
            for (uint32_t i = 0; i < length; ++i)
                bytes[i] = PatternByte(item, i);
            if (plan.Publish())
                buffer.WriteSubmitData();
        }
        buffer.WriteSubmitData();
    });

    ItemPlan plan(7);
    std::mt19937 releases(11);
    uint32_t mismatches = 0;
    for (uint32_t item = 0; item < itemCount; ++item)
    {
        const uint32_t length = plan.Length(capacity);
        const uint32_t alignment = plan.Alignment();
        plan.Publish();
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer.GetReadDataPointer(length, alignment));
        ASSERT_NE(bytes, nullptr);
        for (uint32_t i = 0; i < length; ++i)
            mismatches += bytes[i] != PatternByte(item, i);
        buffer.MarkReadBoundary();
        if (releases() % 8 == 0)
            buffer.ReadReleaseSegment();
    }
    buffer.ReadReleaseSegment();
    writer.join();
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(buffer.WriteCursor().lap, 100u);
    EXPECT_EQ(buffer.ReadCursor().lap, buffer.WriteCursor().lap);
}

// Both sides block and wake many times over: in the buffer's own storage and in caller memory
// (a shared buffer), whose cursors live in that memory too.
TEST(CommandRingBufferConcurrency, BlockOfThreeTimesTheCapacityPassesInChunks)
{
    const uint32_t capacity = 8192;
    std::vector<uint8_t> data(3 * capacity);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13 + i / 977);
    for (bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "shared" : "own storage");
        CommandRingBuffer buffer;
        std::vector<uint64_t> memory((CommandRingBuffer::kSharedHeaderSize + capacity) / 8 + 1);
        if (shared)
            ASSERT_TRUE(buffer.CreateShared(kRingShared, CommandRingBuffer::kSharedHeaderSize + capacity,
                                            memory.data()));
        else
            buffer.CreateStorage(kRingThreaded, capacity);

        std::thread writer([&] {
            for (int round = 0; round < 3; ++round)
                ASSERT_TRUE(buffer.WriteData(data.data(), static_cast<uint32_t>(data.size())));
        });
        std::vector<uint8_t> received(data.size());
        for (int round = 0; round < 3; ++round)
        {
            std::fill(received.begin(), received.end(), 0);
            ASSERT_TRUE(buffer.ReadData(received.data(), static_cast<uint32_t>(received.size())));
            EXPECT_EQ(received, data);
        }
        writer.join();
    }
}

namespace
{
// Each reading of the clock moves it by one second and is announced, so a test learns that a side
// is about to block (it reads the clock just before) and the blocked time is exact.
std::mutex s_ClockMutex;
std::condition_variable s_ClockRead;
uint64_t s_ClockReadings = 0;

uint64_t SteppingClock()
{
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    ++s_ClockReadings;
    s_ClockRead.notify_all();
    return s_ClockReadings * 1000000000ull;
}

void WaitForClockReadings(uint64_t count)
{
    std::unique_lock<std::mutex> lock(s_ClockMutex);
    s_ClockRead.wait(lock, [&] { return s_ClockReadings >= count; });
}

class CommandRingBufferConcurrencyClock : public testing::Test
{
protected:
    void SetUp() override
    {
        s_ClockReadings = 0;
        SetMonotonicTickSource(SteppingClock);
    }
    void TearDown() override { SetMonotonicTickSource(nullptr); }
};
} // namespace

TEST_F(CommandRingBufferConcurrencyClock, BlockedTimeIsCountedForTheSideThatWaited)
{
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingThreaded, 64);

    // The reader blocks on the empty buffer until the writer publishes.
    std::thread reader([&] {
        uint32_t value = 0;
        ASSERT_TRUE(buffer.ReadValue(value));
        EXPECT_EQ(value, 5u);
        buffer.ReadReleaseSegment();
    });
    WaitForClockReadings(1);
    ASSERT_TRUE(buffer.WriteValue(uint32_t(5)));
    buffer.WriteSubmitData();
    reader.join();
    EXPECT_EQ(buffer.GetReaderWaitSeconds(), 1.0);
    EXPECT_EQ(buffer.GetWriterWaitSeconds(), 0.0);

    // The writer blocks on the full buffer until the reader releases.
    ASSERT_NE(buffer.GetWriteDataPointer(60, 4), nullptr);
    std::thread writer([&] { ASSERT_NE(buffer.GetWriteDataPointer(8, 4), nullptr); });
    WaitForClockReadings(3);
    ASSERT_NE(buffer.GetReadDataPointer(60, 4), nullptr);
    buffer.ReadReleaseSegment();
    writer.join();
    EXPECT_EQ(buffer.GetWriterWaitSeconds(), 1.0);
    EXPECT_EQ(buffer.GetReaderWaitSeconds(), 1.0);
}
} // namespace ovrintest
