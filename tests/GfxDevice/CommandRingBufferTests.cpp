/*
 * Checks the ring buffer's cursors, padding, block framing and refusals from a single thread, in
 * growable, threaded and shared storage and as a view over existing memory. A writer reserves
 * bytes with GetWriteDataPointer and publishes them with WriteSubmitData; a reader takes them with
 * GetReadDataPointer and hands the space back with ReadReleaseSegment. WriteData and ReadData put
 * a length word and markers around larger blocks on top of that. No second thread could wake a
 * blocked side, so the threaded and shared cases must submit before they read and release before
 * they reuse space.
 */
#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
// Copying with memcpy lets the word be read at whatever byte offset, without alignment or aliasing
// trouble.
uint32_t WordAt(const void* buffer, size_t offset)
{
    uint32_t word = 0;
    memcpy(&word, static_cast<const uint8_t*>(buffer) + offset, sizeof(word));
    return word;
}

// i * 7 alone repeats every 256 bytes, so 4096-byte chunks would all look alike. The i / 251 term
// separates them: byte 0 is 0 while byte 4096 is 16, so swapped or repeated chunks are noticed.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}
} // namespace

TEST(CommandRingBuffer, GrowableBufferGrowsByItemOrBlockAndReportsRecordedSize)
{
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingGrowable, 0);
    // Growable storage created with size 0 allocates nothing until the first item.
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    ASSERT_NE(buffer.GetWriteDataPointer(100, 4), nullptr);
    // A 100-byte item still brings a whole block of 8192.
    EXPECT_EQ(buffer.WriteCursor().limit, 8192u);
    ASSERT_NE(buffer.GetWriteDataPointer(200, 4), nullptr);
    // The recorded bytes are reported, 100 + 200, not the 8192 that are allocated.
    EXPECT_EQ(buffer.CurrentSize(), 300u);

    // At 8192: a 20,000-byte item grows by its own length, a small one by the block.
    ASSERT_NE(buffer.GetWriteDataPointer(8192 - 300, 4), nullptr);
    ASSERT_NE(buffer.GetWriteDataPointer(20000, 4), nullptr);
    // The buffer was filled to exactly 8192 before, so the limit becomes 8192 + 20000.
    EXPECT_EQ(buffer.WriteCursor().limit, 28192u);
    ASSERT_NE(buffer.GetWriteDataPointer(28192 - 28192 + 100, 4), nullptr);
    EXPECT_EQ(buffer.WriteCursor().limit, 28192u + 8192u);
    EXPECT_EQ(buffer.CurrentSize(), 28292u);
}

TEST(CommandRingBuffer, GrowableBufferMakesRoomForAnItemPaddedPastItsEnd)
{
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingGrowable, 0);
    ASSERT_NE(buffer.GetWriteDataPointer(20001, 1), nullptr); // grows to 20,001: not a multiple of 16
    // Alignment moves the start from 20,001 to 20,016. Growing by the item's length alone would
    // end at 29,001, 15 bytes short, so the padding has to count towards the growth.
    uint8_t* item = static_cast<uint8_t*>(buffer.GetWriteDataPointer(9000, 16)); // 20,016 to 29,016
    ASSERT_NE(item, nullptr);
    // Touching every byte lets a memory checker catch storage that is too small.
    memset(item, 1, 9000);
    EXPECT_EQ(buffer.CurrentSize(), 29016u);
    EXPECT_GE(buffer.WriteCursor().limit, 29016u);
}

TEST(CommandRingBuffer, SizesAndDestructionOfUnsetBuffers)
{
    CommandRingBuffer never;
    // Destroying a buffer that never had storage must be harmless.
    never.DestroyStorage();
    EXPECT_EQ(never.GetBuffer(), nullptr);
    EXPECT_EQ(never.CurrentSize(), 0u);
    EXPECT_EQ(never.GetMode(), kRingUnsynchronised);

    CommandRingBuffer threaded;
    threaded.CreateStorage(kRingThreaded, 8388608);
    // A threaded buffer reports its capacity even with nothing written, unlike a growable one.
    EXPECT_EQ(threaded.CurrentSize(), 8388608u);
    threaded.DestroyStorage();
    EXPECT_EQ(threaded.CurrentSize(), 0u);
    EXPECT_EQ(threaded.GetMode(), kRingUnsynchronised);
}

// One thread may both write and read a threaded buffer as long as neither side has to block.
struct LapCase
{
    uint32_t first;
    uint32_t second;
    bool wraps;
};

TEST(CommandRingBuffer, ItemEndingAtSizeStaysInLapOneByteMoreWrapsOnBothSides)
{
    // With second aligned to 4: 60 + 4 ends exactly at 64 and stays, and 60 + 5 passes it. 61 is
    // padded to 64 first, so even 3 bytes wrap.
    const LapCase cases[] = {{60, 4, false}, {60, 5, true}, {61, 3, true}, {0, 64, false}, {32, 32, false}};
    for (const LapCase& lapCase : cases)
    {
        SCOPED_TRACE(testing::Message() << lapCase.first << " then " << lapCase.second);
        CommandRingBuffer buffer;
        buffer.CreateStorage(kRingThreaded, 64);
        uint8_t* base = static_cast<uint8_t*>(buffer.GetBuffer());
        // Writing and releasing this item leaves both cursors at first with the ring empty, so a
        // wrapped item finds room and doesn't block.
        if (lapCase.first != 0)
        {
            ASSERT_NE(buffer.GetWriteDataPointer(lapCase.first, 1), nullptr);
            buffer.WriteSubmitData();
            ASSERT_NE(buffer.GetReadDataPointer(lapCase.first, 1), nullptr);
            buffer.ReadReleaseSegment();
        }
        void* written = buffer.GetWriteDataPointer(lapCase.second, 4);
        ASSERT_NE(written, nullptr);
        memset(written, 0xAB, lapCase.second);
        buffer.WriteSubmitData();
        // Rounds first up to a multiple of 4; a wrapped item starts at 0 instead.
        const uint32_t expectedStart = lapCase.wraps ? 0 : (lapCase.first + 3) / 4 * 4;
        EXPECT_EQ(written, base + expectedStart);
        EXPECT_EQ(buffer.WriteCursor().lap, lapCase.wraps ? 1u : 0u);

        const void* read = buffer.GetReadDataPointer(lapCase.second, 4);
        // The reader works out the same padding and wrap when it asks with the writer's length and
        // alignment; different values would take it to another address.
        EXPECT_EQ(read, written);
        EXPECT_EQ(buffer.ReadCursor().lap, buffer.WriteCursor().lap);
        buffer.ReadReleaseSegment();
    }
}

TEST(CommandRingBuffer, WriterOneLapAheadMayWriteUpToReadersPublishedPosition)
{
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingThreaded, 64);
    ASSERT_NE(buffer.GetWriteDataPointer(64, 4), nullptr);
    buffer.WriteSubmitData();
    ASSERT_NE(buffer.GetReadDataPointer(32, 4), nullptr);
    // Releasing publishes the reader's position, 32, and only that opens the first half to the
    // writer.
    buffer.ReadReleaseSegment();

    ASSERT_NE(buffer.GetWriteDataPointer(32, 4), nullptr);
    EXPECT_EQ(buffer.WriteCursor().lap, 1u);
    // On the new lap the limit is the reader's published position rather than the capacity, as
    // bytes 32 to 63 are still unread.
    EXPECT_EQ(buffer.WriteCursor().limit, 32u);
    buffer.WriteSubmitData();

    // The reader finishes its lap to size, then follows the writer to its published position.
    ASSERT_NE(buffer.GetReadDataPointer(32, 4), nullptr);
    EXPECT_EQ(buffer.ReadCursor().lap, 0u);
    ASSERT_NE(buffer.GetReadDataPointer(32, 4), nullptr);
    // Having finished lap 0 at 64, the reader wraps too, and its limit is now the 32 bytes the
    // writer has published on lap 1.
    EXPECT_EQ(buffer.ReadCursor().lap, 1u);
    EXPECT_EQ(buffer.ReadCursor().limit, 32u);
}

TEST(CommandRingBuffer, WriteDataLaysOutLengthChunksAndMarkers)
{
    const std::vector<uint8_t> data = Pattern(10000);
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingGrowable, 0);
    ASSERT_TRUE(buffer.WriteData(data.data(), 10000));
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer.GetBuffer());
    // One length word, then chunks of at most 4096 bytes, each followed by a marker word. The last
    // chunk holds 10000 - 8192 = 1808 bytes, and the sum is 10016.
    ASSERT_EQ(buffer.CurrentSize(), 4u + 4096 + 4 + 4096 + 4 + 1808 + 4);
    EXPECT_EQ(WordAt(bytes, 0), 10000u);
    EXPECT_EQ(memcmp(bytes + 4, data.data(), 4096), 0);
    EXPECT_EQ(WordAt(bytes, 4100), 1234u);
    EXPECT_EQ(memcmp(bytes + 4104, data.data() + 4096, 4096), 0);
    EXPECT_EQ(WordAt(bytes, 8200), 1234u);
    EXPECT_EQ(memcmp(bytes + 8204, data.data() + 8192, 1808), 0);
    EXPECT_EQ(WordAt(bytes, 10012), 1234u);

    CommandRingBuffer view;
    view.InitOverMemory(buffer.GetBuffer(), buffer.CurrentSize());
    // A null destination skips the block, yet the cursor must still pass every chunk and marker to
    // land on the end.
    ASSERT_TRUE(view.ReadData(nullptr, 10000));
    EXPECT_EQ(view.ReadCursor().pos, buffer.CurrentSize());

    // Setting the view up again puts its read cursor back at the start.
    view.InitOverMemory(buffer.GetBuffer(), buffer.CurrentSize());
    std::vector<uint8_t> copy(10000);
    ASSERT_TRUE(view.ReadData(copy.data(), 10000));
    EXPECT_EQ(copy, data);

    CommandRingBuffer empty;
    empty.CreateStorage(kRingGrowable, 0);
    ASSERT_TRUE(empty.WriteData(nullptr, 0));
    // An empty block is its length word alone, with no chunk and so no marker.
    EXPECT_EQ(empty.CurrentSize(), 4u);
}

TEST(CommandRingBuffer, OddChunkIsPaddedToTheAlignment)
{
    const std::vector<uint8_t> data = Pattern(6);
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingGrowable, 0);
    ASSERT_TRUE(buffer.WriteData(data.data(), 6));
    // Six data bytes take up 8, so the marker lands at 4 + 8 = 12, while the length word keeps the
    // true size.
    EXPECT_EQ(buffer.CurrentSize(), 4u + 8 + 4);
    EXPECT_EQ(WordAt(buffer.GetBuffer(), 12), 1234u);
}

TEST(CommandRingBuffer, RefusesItemsThatCannotExist)
{
    LogCapture log;
    CommandRingBuffer threaded;
    threaded.CreateStorage(kRingThreaded, 64);
    // Larger than the capacity: it would wait for ever, so the writer refuses it.
    EXPECT_EQ(threaded.GetWriteDataPointer(65, 4), nullptr);
    // Chunking doesn't help here: the 100 bytes would go as one chunk, which is larger than the
    // ring of 64.
    EXPECT_FALSE(threaded.WriteData(Pattern(100).data(), 100));
    EXPECT_EQ(threaded.GetReadDataPointer(65, 4), nullptr);

    const std::vector<uint8_t> bytes = Pattern(16);
    CommandRingBuffer view;
    view.InitOverMemory(bytes.data(), 16);
    EXPECT_NE(view.GetReadDataPointer(12, 4), nullptr);
    // 12 of the 16 bytes are consumed, so 4 remain and 8 are too many. A view has no writer to
    // wait for, so it refuses at once.
    EXPECT_EQ(view.GetReadDataPointer(8, 4), nullptr);
    EXPECT_EQ(view.GetReadDataPointer(0xFFFFFFF0u, 4), nullptr);
    // Three refusals on the threaded buffer: the oversized write, the block and the oversized
    // read.
    EXPECT_EQ(log.CountMessagesContaining("exceeds its capacity"), 3u);
    EXPECT_EQ(log.CountMessagesContaining("passes its end"), 2u);
}

TEST(CommandRingBuffer, ReadDataRefusesBlocksThatDoNotMatchTheStream)
{
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingGrowable, 0);
    // Gives 16 bytes: the length word at 0, data from 4 to 11 and the marker at 12.
    ASSERT_TRUE(buffer.WriteData(Pattern(8).data(), 8));
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer.GetBuffer()),
                               static_cast<uint8_t*>(buffer.GetBuffer()) + buffer.CurrentSize());
    LogCapture log;
    CommandRingBuffer view;
    view.InitOverMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(view.ReadData(nullptr, 12)); // length word differs

    bytes[12] = 0; // marker
    view.InitOverMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(view.ReadData(nullptr, 8));

    // After the length word only 6 of the 8 data bytes are left.
    view.InitOverMemory(bytes.data(), 10); // cut short
    EXPECT_FALSE(view.ReadData(nullptr, 8));
}

TEST(CommandRingBuffer, SharedBufferKeepsCursorsInCallerMemory)
{
    // Filled with ones so that a zero read from the header afterwards must have been written by
    // CreateShared.
    std::vector<uint32_t> memory((40 + 64) / 4, 0xFFFFFFFFu);
    CommandRingBuffer buffer;
    ASSERT_TRUE(buffer.CreateShared(kRingShared, 40 + 64, memory.data()));
    EXPECT_EQ(buffer.GetBuffer(), reinterpret_cast<uint8_t*>(memory.data()) + 40);
    EXPECT_EQ(buffer.CurrentSize(), 64u);
    EXPECT_EQ(memory[0], 0u);
    // Each cursor takes five words, so the two fill the 40-byte header: the read cursor from word
    // 0, the write cursor from word 5. Within a cursor, word 1 is the limit and word 3 the
    // published position.
    EXPECT_EQ(memory[5 + 1], 64u); // write cursor limit

    ASSERT_TRUE(buffer.WriteValue(uint32_t(77)));
    buffer.WriteSubmitData();
    EXPECT_EQ(memory[5 + 3], 4u); // write cursor's published position
    uint32_t value = 0;
    ASSERT_TRUE(buffer.ReadValue(value));
    EXPECT_EQ(value, 77u);
    buffer.ReadReleaseSegment();
    // The same field of the read cursor: it shows 4 once the reader has released the value.
    EXPECT_EQ(memory[3], 4u);
    buffer.DestroyStorage(); // caller memory is not freed (the sanitizer would see it)

    LogCapture log;
    // 40 bytes hold just the two cursors, which leaves a capacity of zero.
    EXPECT_FALSE(buffer.CreateShared(kRingShared, 40, memory.data()));
    EXPECT_TRUE(log.HasMessageContaining("no room for data"));
}

TEST(CommandRingBuffer, ResetCursorsEmptiesTheBuffer)
{
    CommandRingBuffer buffer;
    buffer.CreateStorage(kRingGrowable, 0);
    ASSERT_NE(buffer.GetWriteDataPointer(300, 4), nullptr);
    // Only the recorded size goes back to zero; the storage stays allocated for the next items.
    buffer.ResetCursors();
    EXPECT_EQ(buffer.CurrentSize(), 0u);
    EXPECT_NE(buffer.GetBuffer(), nullptr);
}
} // namespace ovrintest
