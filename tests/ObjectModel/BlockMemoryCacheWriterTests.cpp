/*
 * Drives a block-based memory writer through its cycle of locking a block, writing into it,
 * unlocking it and completing with a final length. An allocator that counts calls shows when
 * 256-byte blocks are taken and given back, while the other tests watch lock counts, block counts
 * and kept bytes. The last test puts a CachedWriter on top, so the same cycle runs through the
 * layer that callers write to.
 */
#include "Runtime/ObjectModel/GameObjects/BlockMemoryCacheWriter.h"

#include "Runtime/ObjectModel/Serialize/CachedWriter.h"

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/CountingLabelAllocator.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace
{
const int32_t kCountingLabel = 97;
using ovrintest::CountingAllocator;

CountingAllocator& CountingLabelAllocator()
{
    return ovrintest::CountingLabelAllocator<kCountingLabel>();
}
}

TEST(BlockMemoryCacheWriterTests, BlocksComeFromTheWritersLabelAndAllGoBack)
{
    // The counters may already be non-zero, so the checks work on differences from the value taken
    // here.
    CountingAllocator& allocator = CountingLabelAllocator();
    ASSERT_EQ(EngineMemoryManager::Instance().AllocatorForLabel(kCountingLabel), &allocator);
    const int before = allocator.allocations;
    {
        BlockMemoryCacheWriter writer(kCountingLabel);
        EXPECT_EQ(writer.GetMemoryLabel(), kCountingLabel);
        EXPECT_EQ(writer.GetBlockCount(), 0u); // nothing allocated until a lock
        EXPECT_EQ(allocator.allocations, before);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        writer.LockCacheBlock(3, &begin, &end);
        // Locking index 3 fills the list up to that index, so blocks 0 to 3 are allocated, not
        // just the one asked for.
        EXPECT_EQ(allocator.allocations - before, 4);
        EXPECT_EQ(allocator.lastSize, 256u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(begin) % 16, 0u);
        writer.UnlockCacheBlock(3);
        writer.CompleteWriting(100); // trims to one block
        // A length of 100 needs 100 / 256 + 1 = 1 block, so three of the four go back. The bracket
        // removes this test's four allocations, leaving the earlier total, which equals the
        // earlier frees if those were balanced.
        EXPECT_EQ(allocator.deallocations - (allocator.allocations - 4), 3);
    }
    EXPECT_EQ(allocator.allocations, allocator.deallocations);
}

TEST(BlockMemoryCacheWriterTests, LocksAreCountedAndBlockListGrowsPastItsFirstRoom)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // The return value is the number of locks now held over all blocks, not a count for this
    // block.
    EXPECT_EQ(writer.LockCacheBlock(0, &begin, &end), 1);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.LockCacheBlock(1, &begin, &end), 2);
    writer.UnlockCacheBlock(1);
    writer.UnlockCacheBlock(0);
    EXPECT_EQ(writer.GetLockCount(), 0);
    EXPECT_EQ(writer.GetCacheSize(), 256);
    // Beyond the 256 block pointers reserved at construction.
    writer.LockCacheBlock(600, &begin, &end);
    begin[255] = 0x5A; // the whole block is writable
    writer.UnlockCacheBlock(600);
    EXPECT_EQ(writer.GetBlockCount(), 601u);
    // The length 153610 is 600 full blocks plus 10 bytes, so block 600 is still needed and nothing
    // is trimmed.
    EXPECT_TRUE(writer.CompleteWriting(256 * 600 + 10));
    EXPECT_EQ(writer.GetBlockCount(), 601u);
    EXPECT_EQ(writer.GetBlocks()[600][255], 0x5A); // kept blocks keep their bytes
    EXPECT_EQ(writer.GetFileLength(), 256 * 600 + 10);
}

TEST(BlockMemoryCacheWriterTests, MemoryAddressIsNotSupported)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    ovrintest::LogCapture log;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    // Stops the test here if nothing was logged, since the next lines index the first entry.
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    EXPECT_EQ(log.Entries()[0].mode, kLogModeError);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");
}

TEST(BlockMemoryCacheWriterTests, WritingThroughTheCachedWriterKeepsOneBlockPastTheLength)
{
    struct Case
    {
        std::vector<size_t> writes; // byte counts written one after another through one block writer
        // Equals last length / 256 + 1: 600 gives 2 + 1 = 3, 512 also gives 3, and 0 gives 1.
        uint32_t blocks;            // blocks held after the last write completed
    };
    const Case cases[] = {
        {{600}, 3},     {{512}, 3}, // a multiple of 256 keeps an empty last block
        {{256}, 2},     {{0}, 1},   {{600, 100}, 1}, // a shorter object trims the blocks of the longer one
        {{100, 600}, 3},
    };
    for (const Case& test : cases)
    {
        // Shared by all writes of a case, so a later object starts with the blocks left by the
        // earlier one; {600, 100} must shrink from 3 blocks to 1.
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        for (size_t size : test.writes)
        {
            CachedWriter writer;
            writer.InitWrite(blocks);
            const std::vector<uint8_t> bytes(size, 0x3C);
            writer.Write(bytes.data(), bytes.size());
            EXPECT_TRUE(writer.CompleteWriting());
        }
        EXPECT_EQ(blocks.GetBlockCount(), test.blocks) << test.writes.back();
        EXPECT_EQ(blocks.GetFileLength(), int32_t(test.writes.back()));
        // Each completed write must have released its locks, or the count would build up over the
        // objects.
        EXPECT_EQ(blocks.GetLockCount(), 0);
    }
}
