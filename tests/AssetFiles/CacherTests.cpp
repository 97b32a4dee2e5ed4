/*
 * Checks the block readers and writers of serialized data against byte patterns whose content is
 * known in advance. Read tests borrow a block by index, compare its length or bytes and give it
 * back; the pairing matters, because a block still locked cannot be evicted. Write tests lock
 * blocks directly or go through a CachedWriter, finish with CompleteWriting, then inspect the
 * buffer or read the blocks back through MemoryCacherReadBlocks. File-backed tests write their
 * data into a TemporaryFolder, and tests that expect a log message put a LogCapture in place
 * before the call that logs.
 */
#include "Runtime/ObjectModel/Serialize/CachedReader.h"
#include "Runtime/ObjectModel/Serialize/CachedWriter.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"
#include "Runtime/ObjectModel/Serialize/CopiedSpanCacher.h"
#include "tests/Support/LogCapture.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace serializetest;

namespace
{
// Takes a block and gives it straight back, so the caller holds no lock afterwards. The pointers
// are only subtracted after the release, never read through. On a file cacher the call also loads
// the block and marks it as used, which the eviction tests rely on.
size_t BlockLength(CacheReaderBase& cacher, size_t index)
{
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    cacher.AcquireBlock(index, &begin, &end);
    cacher.ReleaseBlock(index);
    return size_t(end - begin);
}
}

TEST(CacherFileRead, BlocksCoverTheFileAndTheLastOneIsShort)
{
    ovrintest::TemporaryFolder folder;
    const std::vector<uint8_t> bytes = PatternBytes(10000);
    WriteFile(folder.File("data"), bytes);
    FileCacherRead cacher(folder.File("data"), 7168, 4);
    EXPECT_EQ(cacher.GetLength(), 10000u);
    EXPECT_EQ(cacher.GetSourceName(), folder.File("data"));
    // Block 0 is full, block 1 holds 10000 - 7168 = 2832 bytes, and block 2 would start at 14336,
    // beyond the end, so it is empty rather than an error.
    EXPECT_EQ(BlockLength(cacher, 0), 7168u);
    EXPECT_EQ(BlockLength(cacher, 1), 2832u);
    EXPECT_EQ(BlockLength(cacher, 2), 0u);

    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    cacher.AcquireBlock(1, &begin, &end);
    // The short block must start at file offset 7168; a right length alone would not show that.
    EXPECT_EQ(0, std::memcmp(begin, bytes.data() + 7168, 2832));
    cacher.ReleaseBlock(1);
}

TEST(CacherFileRead, AnEmptyRangeNeedsNoDestination)
{
    // An empty buffer's data may be null: reading nothing into it touches nothing.
    ovrintest::TemporaryFolder folder;
    const std::vector<uint8_t> bytes = PatternBytes(300);
    WriteFile(folder.File("data"), bytes);
    FileCacherRead file(folder.File("data"), 100, 2);
    MemoryCacheReader memory(bytes.data(), bytes.size());
    // The block reader takes an array of non-const pointers, hence the cast. The test only asks
    // for empty ranges, so the const bytes are not written.
    uint8_t* blocks[] = {const_cast<uint8_t*>(bytes.data())};
    // One block of 300 bytes holds the whole buffer, so position 300 is both the end of the data
    // and the start of a block that does not exist.
    MemoryCacherReadBlocks memoryBlocks(blocks, bytes.size(), 300);
    // Position 120 lies inside a block and 300 exactly at the end for all three cachers. There is
    // no expectation to compare: the test passes when no call touches the null destination.
    CacheReaderBase* const cachers[] = {&file, &memory, &memoryBlocks};
    for (CacheReaderBase* cacher : cachers)
        for (size_t position : {size_t(0), size_t(120), size_t(300)})
            cacher->ReadRange(nullptr, position, 0);
}

TEST(CacherFileRead, EvictsTheLeastRecentlyUsedUnlockedBlockOnly)
{
    ovrintest::TemporaryFolder folder;
    WriteFile(folder.File("data"), PatternBytes(300));
    // Blocks of 100 bytes with a maximum of two cached, over a file of exactly three blocks.
    FileCacherRead cacher(folder.File("data"), 100, 2);
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    // The three locks are held together on purpose. The pointers are overwritten each time, as
    // only the locks matter here.
    cacher.AcquireBlock(0, &begin, &end);
    cacher.AcquireBlock(1, &begin, &end);
    cacher.AcquireBlock(2, &begin, &end);
    // Every block is locked: the cache grows past its maximum.
    EXPECT_EQ(cacher.GetCachedBlockCount(), 3u);

    // Block 0 is now the only unlocked one, and the cache is one over its maximum, so the release
    // itself evicts it without waiting for the next acquire.
    cacher.ReleaseBlock(0);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(cacher.IsBlockCached(0));

    // Acquiring block 0 again reads the file anew.
    WriteFile(folder.File("data"), PatternBytes(300, 7));
    // The file now starts with 7 instead of 0, so a stale copy of block 0 would show. Blocks 1 and
    // 2 are still locked and are given back below.
    cacher.AcquireBlock(0, &begin, &end);
    EXPECT_EQ(begin[0], 7);
    cacher.ReleaseBlock(0);
    cacher.ReleaseBlock(1);
    cacher.ReleaseBlock(2);
}

TEST(CacherFileRead, PrefersTheOldestStampAmongUnlockedBlocks)
{
    ovrintest::TemporaryFolder folder;
    WriteFile(folder.File("data"), PatternBytes(400));
    FileCacherRead cacher(folder.File("data"), 100, 2);
    // Use order is the reverse of index order here, so evicting the lowest index instead of the
    // oldest use would drop block 0 and fail the test.
    BlockLength(cacher, 1);
    BlockLength(cacher, 0);
    // Block 1 was used longest ago: taking a third block evicts it.
    BlockLength(cacher, 3);
    EXPECT_TRUE(cacher.IsBlockCached(0));
    EXPECT_FALSE(cacher.IsBlockCached(1));
    EXPECT_TRUE(cacher.IsBlockCached(3));
}

TEST(CacherFileRead, BlocksReadInAndOutOfSequenceHoldTheFilesBytes)
{
    // Sequential misses are served from runs read ahead; any other miss reads its block alone.
    ovrintest::TemporaryFolder folder;
    // 4050 bytes make blocks 0 to 39 of 100 bytes and a block 40 of 50, so the reads also reach a
    // short block at the end of the file.
    const std::vector<uint8_t> first = PatternBytes(4050);
    WriteFile(folder.File("data"), first);
    FileCacherRead cacher(folder.File("data"), 100, 2);
    auto expectBlock = [&cacher](size_t index, const std::vector<uint8_t>& bytes) {
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        cacher.AcquireBlock(index, &begin, &end);
        // The inner min keeps the unsigned subtraction from wrapping when a block starts past the
        // end. For index 40 it gives 4050 - 4000 = 50; an index of 41 would give 4050 - 4050 = 0.
        const size_t length = std::min<size_t>(100, bytes.size() - std::min(bytes.size(), index * 100));
        // A wrong length leaves the lambda here, before memcmp could read past the block.
        ASSERT_EQ(size_t(end - begin), length) << index;
        EXPECT_EQ(0, std::memcmp(begin, bytes.data() + index * 100, length)) << index;
        cacher.ReleaseBlock(index);
    };
    // The first pass misses in strict sequence, from the first block to the short last one.
    for (size_t index = 0; index <= 40; ++index)
        expectBlock(index, first);
    // Mixes lone jumps, steps back, short runs such as 3, 4, 5 and a longer one from 12 to 17.
    // With two blocks kept, nearly all of these are misses again, so bytes left from an earlier
    // run must not be served under another index.
    for (size_t index : {7u, 3u, 4u, 5u, 30u, 31u, 12u, 13u, 14u, 15u, 16u, 17u, 40u})
        expectBlock(index, first);
}

TEST(CacherFileRead, MissingFileLogsAndServesNothing)
{
    // The message is logged while the cacher is constructed, so the capture has to exist first.
    ovrintest::LogCapture log;
    ovrintest::TemporaryFolder folder;
    FileCacherRead cacher(folder.File("absent"), 7168, 4);
    EXPECT_TRUE(log.HasMessageContaining("Could not open file " + folder.File("absent") + " for read"));
    // A cacher without a file is still usable: it reports length zero and hands out an empty
    // block.
    EXPECT_EQ(cacher.GetLength(), 0u);
    EXPECT_EQ(BlockLength(cacher, 0), 0u);
}

// A folder opens as a stream, but its size is no byte count.
TEST(CacherFileRead, AFolderServesNothing)
{
    ovrintest::TemporaryFolder folder;
    std::filesystem::create_directory(folder.File("folder"));
    FileCacherRead cacher(folder.File("folder"), 7168, 4);
    // With a length of zero even block 0 lies at the end, so acquiring it yields an empty range.
    EXPECT_EQ(cacher.GetLength(), 0u);
    EXPECT_EQ(BlockLength(cacher, 0), 0u);
}

TEST(CacherFileRead, DirectReadPastTheEndLogsAndZeroFillsTheTail)
{
    ovrintest::LogCapture log;
    ovrintest::TemporaryFolder folder;
    WriteFile(folder.File("data"), PatternBytes(10));
    FileCacherRead cacher(folder.File("data"), 7168, 4);
    uint8_t bytes[8];
    // Filled with a value other than zero, so the zeros expected in the tail prove that the read
    // wrote them.
    std::memset(bytes, 0xAA, sizeof bytes);
    // Asks for 8 bytes at position 6 of a 10-byte file: 10 - 6 = 4 are there, and the other 4 must
    // come out as zeros.
    cacher.ReadRange(bytes, 6, sizeof bytes);
    ASSERT_EQ(log.EntryCount(), 1u);
    // The message is the text of the condition that held, here 4 < 8.
    EXPECT_EQ(log.Entries()[0].message, "m_FileSize - position < size");
    EXPECT_EQ(log.Entries()[0].mode, 0x8011);
    const uint8_t expected[8] = {6, 7, 8, 9, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(CacherFileRead, HasNoAddressOfMemory)
{
    ovrintest::LogCapture log;
    ovrintest::TemporaryFolder folder;
    WriteFile(folder.File("data"), PatternBytes(10));
    FileCacherRead cacher(folder.File("data"), 7168, 4);
    // File blocks come and go in the cache, so there is no single address to give; the call
    // answers null and logs instead of failing.
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}

TEST(CacherMemoryRead, BlocksOfABufferAreClippedToItsEnd)
{
    const std::vector<uint8_t> bytes = PatternBytes(300);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    // Blocks are 256 bytes: 300 bytes give 256 and 44, and block 2 would start at 512, past the
    // end.
    EXPECT_EQ(BlockLength(cacher, 0), 256u);
    EXPECT_EQ(BlockLength(cacher, 1), 44u);
    EXPECT_EQ(BlockLength(cacher, 2), 0u);
    // Each acquire above was paired with a release, so the count is back at zero.
    EXPECT_EQ(cacher.GetLockCount(), 0);
    EXPECT_EQ(cacher.GetSourceName(), "MemoryStream");
    EXPECT_EQ(cacher.GetAddressOfMemory(), bytes.data());

    uint8_t out[20];
    // Positions 250 to 269 cross the block boundary at 256: 6 bytes come from block 0 and 14 from
    // block 1.
    cacher.ReadRange(out, 250, sizeof out);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + 250, sizeof out));
}

TEST(CacherMemoryReadBlocks, ServesEqualBlocksAndCopiesAcrossThem)
{
    // The seeds 100 and 200 carry the pattern on from one vector to the next, so the three joined
    // together equal PatternBytes(230), which the copy is compared with below.
    std::vector<uint8_t> first = PatternBytes(100);
    std::vector<uint8_t> second = PatternBytes(100, 100);
    std::vector<uint8_t> third = PatternBytes(30, 200);
    uint8_t* blocks[] = {first.data(), second.data(), third.data()};
    // The total length comes before the block size: 230 bytes in blocks of 100, the last holding
    // 30.
    MemoryCacherReadBlocks cacher(blocks, 230, 100);
    EXPECT_EQ(BlockLength(cacher, 2), 30u);
    EXPECT_EQ(BlockLength(cacher, 3), 0u);
    EXPECT_EQ(cacher.GetSourceName(), "none");
    // This is the address of the first block only. The three vectors are separate allocations, so
    // it must not be used to reach beyond byte 99.
    EXPECT_EQ(cacher.GetAddressOfMemory(), first.data());

    uint8_t out[140];
    // Range 80 to 219 takes the last 20 bytes of the first block, all 100 of the second and 20 of
    // the third.
    cacher.ReadRange(out, 80, sizeof out);
    const std::vector<uint8_t> expected = PatternBytes(230);
    EXPECT_EQ(0, std::memcmp(out, expected.data() + 80, sizeof out));

    // Nothing to copy for an empty range, even at the very end.
    ReadThroughBlocks(cacher, out, 230, 0);
}

TEST(CacherMemoryWrite, GrowsToTheLockedBlockAndFinishesAtTheLength)
{
    ovrintest::LogCapture log;
    std::vector<uint8_t> buffer;
    MemoryCacheWriter cacher(buffer);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Block 3 covers bytes 768 to 1023, so the buffer has to grow to 4 * 256 = 1024 before a
    // pointer into it can be given. Growing may move the vector's storage, so pointers from an
    // earlier lock must not be kept.
    cacher.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(buffer.size(), 1024u);
    EXPECT_EQ(begin, buffer.data() + 768);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(cacher.GetLockCount(), 1);
    cacher.UnlockCacheBlock(3);
    // Finishing cuts the block-sized buffer to the 1000 bytes really written, and the capacity
    // shrinks with it.
    EXPECT_TRUE(cacher.CompleteWriting(1000));
    EXPECT_EQ(buffer.size(), 1000u);
    EXPECT_EQ(buffer.capacity(), 1000u);
    EXPECT_EQ(cacher.GetFileLength(), 1000);
    EXPECT_EQ(cacher.GetPathName(), "MemoryStream");
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(CacherBlockMemoryWrite, KeepsLengthOver256PlusOneBlocks)
{
    // One cacher is written by several writers in turn, each starting at position 0; blocks and
    // length describe the cacher after the last of them.
    struct Case
    {
        std::vector<size_t> writes;
        size_t blocks;
        size_t length;
    };
    // The block count is length / 256 + 1: 600 gives 2 + 1 = 3, and 512 also gives 3 although its
    // data fills just two. Writing 100 after 600 drops back to one block, and an empty stream
    // still keeps one.
    const Case cases[] = {
        {{600}, 3, 600},
        {{512}, 3, 512},
        {{600, 100}, 1, 100},
        {{0}, 1, 0},
    };
    for (const Case& c : cases)
    {
        BlockMemoryCacheWriter cacher(kMemTempAlloc);
        for (size_t size : c.writes)
        {
            // A new writer for each size, finished before the next begins, so that the second one
            // rewrites the cacher from the start.
            CachedWriter writer;
            writer.InitWrite(cacher);
            const std::vector<uint8_t> bytes = PatternBytes(size);
            writer.Write(bytes.data(), bytes.size());
            EXPECT_TRUE(writer.CompleteWriting());
        }
        EXPECT_EQ(cacher.GetBlockCount(), c.blocks) << c.writes.back();
        EXPECT_EQ(cacher.GetFileLength(), int32_t(c.length)) << c.writes.back();
    }
}

TEST(CacherBlockMemoryWrite, LockingNeverDropsBlocks)
{
    BlockMemoryCacheWriter cacher(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Locking block 1 first also creates block 0. Locking 5 then extends the count to 6, and going
    // back to 0 leaves it there; only finishing a stream cuts blocks.
    cacher.LockCacheBlock(1, &begin, &end);
    cacher.UnlockCacheBlock(1);
    EXPECT_EQ(cacher.GetBlockCount(), 2u);
    cacher.LockCacheBlock(5, &begin, &end);
    cacher.UnlockCacheBlock(5);
    EXPECT_EQ(cacher.GetBlockCount(), 6u);
    cacher.LockCacheBlock(0, &begin, &end);
    cacher.UnlockCacheBlock(0);
    EXPECT_EQ(cacher.GetBlockCount(), 6u);
    EXPECT_EQ(cacher.GetPathName(), "MemoryStream");
}

TEST(CacherBlockMemoryWrite, BlocksReadBackInPlace)
{
    BlockMemoryCacheWriter cacher(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(cacher);
    const std::vector<uint8_t> bytes = PatternBytes(700);
    writer.Write(bytes.data(), bytes.size());
    ASSERT_TRUE(writer.CompleteWriting());

    // The reader is given the writer's own block array, so cacher has to outlive it. The 700 bytes
    // lie in blocks of 256, 256 and 188.
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), size_t(cacher.GetFileLength()), size_t(cacher.GetCacheSize()));
    std::vector<uint8_t> out(700);
    reader.ReadRange(out.data(), 0, out.size());
    EXPECT_EQ(out, bytes);
}

// Writes of many blocks hand their whole blocks to the cacher at once: the stream must hold what
// block-by-block writing leaves, bytes written before a step back included.
TEST(CacherWriteWholeBlocks, StreamsMatchTheWritesInBothCachers)
{
    struct Step
    {
        size_t position; // where the write starts (SetPosition when it differs)
        size_t size;
    };
    // The steps run in order on one writer. finalPosition is where the stream ends, which can lie
    // beyond the end of the last write.
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        size_t finalPosition;
    };
    // In the first case the second write fills the 251 bytes left in block 0, then blocks 1 to 6
    // whole, then 213 bytes of block 7: 251 + 1536 + 213 = 2000.
    const Case cases[] = {
        {"unaligned start over many blocks", {{0, 5}, {5, 2000}}, 2005},
        {"whole blocks from a block start", {{0, 1024}}, 1024},
        {"whole blocks then a short tail", {{0, 256}, {256, 770}}, 1026},
        {"overwrite inside written blocks", {{0, 3000}, {100, 1000}}, 3000},
        {"overwrite running past the end", {{0, 700}, {300, 1500}}, 1800},
    };
    for (const Case& c : cases)
    {
        // A plain model of the stream: each step is copied into it and also written through both
        // writers, and everything is compared with it at the end.
        std::vector<uint8_t> expected;
        std::vector<uint8_t> buffer;
        MemoryCacheWriter memory(buffer);
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        CachedWriter toMemory, toBlocks;
        toMemory.InitWrite(memory);
        toBlocks.InitWrite(blocks);
        // Each step gets its own seed, so an overwritten range differs from what it replaced.
        uint8_t seed = 1;
        for (const Step& step : c.steps)
        {
            const std::vector<uint8_t> bytes = PatternBytes(step.size, seed++);
            // The model only grows; a step back inside the written range keeps the bytes after it.
            if (expected.size() < step.position + step.size)
                expected.resize(step.position + step.size);
            std::memcpy(expected.data() + step.position, bytes.data(), bytes.size());
            for (CachedWriter* writer : {&toMemory, &toBlocks})
            {
                // Writes that simply continue are not repositioned, so they run on from the state
                // the previous write left in the writer.
                if (writer->GetPosition() != step.position)
                    writer->SetPosition(step.position);
                writer->Write(bytes.data(), bytes.size());
                EXPECT_EQ(writer->GetPosition(), step.position + step.size) << c.name;
            }
        }
        // The growable buffer's capacity is what locking every block up to the last one leaves.
        std::vector<uint8_t> lockedOneByOne;
        MemoryCacheWriter reference(lockedOneByOne);
        // The bound is inclusive: for 1024 bytes it locks blocks 0 to 4, the last being the empty
        // one where the next write would start.
        for (size_t block = 0; block <= expected.size() / MemoryCacheWriter::kBlockSize; ++block)
        {
            uint8_t* begin = nullptr;
            uint8_t* end = nullptr;
            reference.LockCacheBlock(int32_t(block), &begin, &end);
            reference.UnlockCacheBlock(int32_t(block));
        }
        // Compared before CompleteWriting, which trims the capacity to the length and would hide a
        // difference.
        EXPECT_EQ(buffer.capacity(), lockedOneByOne.capacity()) << c.name;
        expected.resize(c.finalPosition);
        for (CachedWriter* writer : {&toMemory, &toBlocks})
        {
            // After an overwrite inside the data the writer stands at 1100, not at the end, so it
            // is moved to 3000 before finishing.
            writer->SetPosition(c.finalPosition);
            EXPECT_TRUE(writer->CompleteWriting()) << c.name;
        }
        EXPECT_EQ(buffer, expected) << c.name;
        EXPECT_EQ(memory.GetLockCount(), 0) << c.name;
        EXPECT_EQ(blocks.GetLockCount(), 0) << c.name;
        MemoryCacherReadBlocks reader(blocks.GetBlocks(), size_t(blocks.GetFileLength()), size_t(blocks.GetCacheSize()));
        std::vector<uint8_t> fromBlocks(expected.size());
        reader.ReadRange(fromBlocks.data(), 0, fromBlocks.size());
        EXPECT_EQ(fromBlocks, expected) << c.name;
    }
}

// A span copied out of a file's cacher reads as the file does, inside the span and beyond it, under
// the file's name, length and blocks; while a reader holds one of its blocks, the file's cache has
// none locked, so reads elsewhere keep to the cache's bound.
TEST(CacherCopiedSpan, ReadsAsTheFileAndLocksNoneOfItsBlocks)
{
    ovrintest::TemporaryFolder folder;
    // 1050 bytes give blocks 0 to 9 of 100 bytes and a block 10 of 50.
    const std::vector<uint8_t> bytes = PatternBytes(1050);
    WriteFile(folder.File("data"), bytes);
    struct Case
    {
        const char* name;
        size_t position, size;
    };
    const Case cases[] = {
        {"within a block", 120, 50},
        {"across blocks", 150, 420},
        {"to the end", 930, 120},
        {"empty", 300, 0},
        {"past the end", 1000, 200},
    };
    for (const Case& c : cases)
    {
        // The span goes back to the file for blocks it did not copy, so the file is declared first
        // and destroyed last.
        FileCacherRead file(folder.File("data"), 100, 2);
        CopiedSpanCacher span(file, c.position, c.size);
        EXPECT_EQ(span.GetBlockSize(), 100u) << c.name;
        EXPECT_EQ(span.GetLength(), 1050u) << c.name;
        EXPECT_EQ(span.GetSourceName(), file.GetSourceName()) << c.name;
        // The span is cut at the end of the file: 1000 + 200 becomes 1050, leaving 50 bytes to
        // read.
        const size_t end = std::min<size_t>(c.position + c.size, 1050);
        CachedReader reader;
        reader.InitRead(span, c.position, end - std::min<size_t>(c.position, end));
        std::vector<uint8_t> read(end - std::min<size_t>(c.position, end));
        if (!read.empty())
            reader.Read(read.data(), read.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin() + std::ptrdiff_t(std::min<size_t>(c.position, end))))
            << c.name;
        // The reader's block is the copy's (an empty span's reader sits on the file's block): each
        // block of the file taken and given back in turn leaves no more than the cache's two.
        for (size_t index = 0; index <= 10 && c.size > 0; ++index)
        {
            BlockLength(file, index);
            EXPECT_LE(file.GetCachedBlockCount(), 2u) << c.name << " " << index;
        }
        // The reader gives its block back before the loop below takes the span's blocks one by
        // one.
        reader.End();
        // The span's blocks end with it; blocks beyond the span and direct reads are the file's.
        for (size_t index = 0; index <= 10; ++index)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* blockEnd = nullptr;
            span.AcquireBlock(index, &begin, &blockEnd);
            const size_t blockStart = index * 100;
            // True when the block overlaps the range from position to end. For 120 to 170 only
            // block 1 does; for the empty span at 300 neither 200 to 300 nor 300 to 400 counts, so
            // each block is the file's.
            const bool inSpan = blockStart < end && blockStart + 100 > c.position;
            // In a span block only bytes from the span's start on are compared: for 120 to 170
            // that is 120 to 169, and what lies before 120 in the block is not looked at.
            const size_t from = inSpan ? std::max(blockStart, c.position) : blockStart;
            const size_t to = std::min<size_t>(blockStart + 100, inSpan ? end : 1050);
            // A block's pointer stands for its start even if the span begins later: block 1 of the
            // span 120 to 170 has length 70, not 50, and begin[20] is the first copied byte.
            EXPECT_EQ(blockStart + size_t(blockEnd - begin), std::max(blockStart, to)) << c.name << " " << index;
            for (size_t position = from; position < to; ++position)
                ASSERT_EQ(begin[position - blockStart], bytes[position]) << c.name << " " << position;
            span.ReleaseBlock(index);
        }
        std::vector<uint8_t> direct(30);
        // Bytes 1000 to 1029 lie outside the first spans and inside those that reach the file's
        // end; the answer must be the same.
        span.ReadRange(direct.data(), 1000, 30);
        EXPECT_TRUE(std::equal(direct.begin(), direct.end(), bytes.begin() + 1000)) << c.name;
    }
}
