/*
 * Exercises two allocators on their own: a pool that carves equal blocks out of larger bubbles,
 * and a linear allocator that moves a cursor through its blocks. The pool tests compare exact
 * addresses and counts, which fixes the carving order, the reuse order and the moment a new bubble
 * is added. Failure tests construct a LogCapture before the failing call and then read the entries
 * it holds. The registry test works on shared global state, so it empties the registry before and
 * after use.
 */
#include "Runtime/ObjectModel/Memory/BlockLinearAllocator.h"
#include "Runtime/ObjectModel/Memory/FixedBlockPool.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

using ovrintest::LogCapture;

TEST(FixedBlockPoolTests, BlockSizesAndBubbles)
{
    struct Case
    {
        size_t blockSize;
        size_t bubbleSize;
        // The size after raising to at least one pointer: 2 becomes 8, which assumes 8-byte
        // pointers.
        size_t usedBlockSize;
        // Whole blocks only: 4096 / 12 gives 341 with 4 bytes left over, while 50 / 100 gives 0
        // and is raised to 1.
        size_t blocksPerBubble;
    };
    const Case cases[] = {
        {12, 4096, 12, 341},  // the event manager's pool
        {2, 4096, 8, 512},    // a block holds the free-list link: one pointer
        {64, 32768, 64, 512}, // a "mempoolalloc" pool
        {100, 50, 100, 1},    // a bubble holds at least one block
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        FixedBlockPool pool(false, "test", c.blockSize, c.bubbleSize, kMemPoolAlloc);
        EXPECT_EQ(pool.GetBlockSize(), c.usedBlockSize);
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.blocksPerBubble);
        std::set<char*> blocks;
        for (size_t i = 0; i < c.blocksPerBubble; ++i)
        {
            char* block = static_cast<char*>(pool.Allocate());
            ASSERT_NE(block, nullptr);
            memset(block, 0x5A, c.usedBlockSize); // every byte is the caller's
            // The set drops repeated addresses, so its size falls short if a block is handed out
            // twice.
            blocks.insert(block);
        }
        EXPECT_EQ(blocks.size(), c.blocksPerBubble);
        EXPECT_EQ(pool.GetBubbleCount(), 1u);
        ASSERT_NE(pool.Allocate(), nullptr); // one more adds a bubble
        EXPECT_EQ(pool.GetBubbleCount(), 2u);
    }
}

TEST(FixedBlockPoolTests, BlocksComeInAddressOrderAndFreedOnesReturnLastInFirstOut)
{
    FixedBlockPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    char* first = static_cast<char*>(pool.Allocate(12));
    char* second = static_cast<char*>(pool.Allocate(4));
    // A 4-byte request still takes a whole 12-byte block.
    EXPECT_EQ(second, first + 12);
    char* third = static_cast<char*>(pool.Allocate());
    pool.Free(first);
    pool.Free(third);
    pool.Free(nullptr);
    // The last block freed comes back first, and the null free adds nothing to the list. Only then
    // is the fresh block at offset 36 carved.
    EXPECT_EQ(pool.Allocate(), third);
    EXPECT_EQ(pool.Allocate(), first);
    EXPECT_EQ(pool.Allocate(), second + 24);
}

TEST(FixedBlockPoolTests, OversizedRequestsAreLoggedAndRefused)
{
    LogCapture capture;
    FixedBlockPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    EXPECT_EQ(pool.Allocate(17), nullptr);
    ASSERT_EQ(capture.EntryCount(), 1u);
    const ovrintest::CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, "requested larger amount than block size! requested: 17, blocksize: 16");
    EXPECT_EQ(entry.line, 144);
    EXPECT_EQ(entry.mode, kLogModeError);
    // A refused request must not cost a bubble.
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(FixedBlockPoolTests, BubbleThatCannotBeHadIsLogged)
{
    LogCapture capture;
    FixedBlockPool pool(false, "test", 16, size_t(1) << 46, kMemPoolAlloc);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_TRUE(capture.HasMessageContaining("out of memory!"));
    // Other entries may come before it, so the exact text and line are checked on the last one.
    EXPECT_EQ(capture.Entries().back().message, "out of memory!");
    EXPECT_EQ(capture.Entries().back().line, 125);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(FixedBlockPoolTests, RegistryOwnsAndDestroysItsPools)
{
    CleanupFixedBlockPoolRegistry();
    InitializeFixedBlockPoolRegistry();
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), 0);
    for (int i = 0; i < 3; ++i)
    {
        FixedBlockPool* pool =
            OVRIN_NEW(FixedBlockPool, kMemPoolAlloc)(false, "registered", 32, 1024, kMemPoolAlloc);
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(pool->Allocate(), nullptr);
        // From here the registry owns the pool; the test never deletes it.
        RegisterFixedBlockPool(pool);
    }
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), 3);
    CleanupFixedBlockPoolRegistry(); // leak detection checks that pools and bubbles are gone
    EXPECT_EQ(GetRegisteredFixedBlockPoolCount(), 0);
}

TEST(BlockLinearAllocatorTests, CursorAlignmentAndNewBlocks)
{
    BlockLinearAllocator allocator(64, kMemNetwork);
    char* first = static_cast<char*>(allocator.Allocate(1, 4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u); // a new block starts 16-byte aligned
    char* second = static_cast<char*>(allocator.Allocate(4, 4));
    EXPECT_EQ(second, first + 4); // from offset 1 to the next multiple of 4
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    // Offset 8 plus 56 bytes fills the 64-byte block exactly, so no new block is needed yet.
    char* rest = static_cast<char*>(allocator.Allocate(56, 4));
    EXPECT_EQ(rest, first + 8);
    EXPECT_EQ(allocator.GetLastBlockUsed(), 64u);
    // No room left: a new block, at least as large as the request.
    char* large = static_cast<char*>(allocator.Allocate(1000, 4));
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    memset(large, 1, 1000);
    char* wide = static_cast<char*>(allocator.Allocate(8, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
}

TEST(BlockLinearAllocatorTests, ResetKeepsOrFreesTheBlocks)
{
    BlockLinearAllocator allocator(64, kMemTerrain);
    allocator.Reset(false); // empty: nothing to do
    char* first = static_cast<char*>(allocator.Allocate(60, 4));
    // 60 of 64 bytes are taken, so each further request opens a block.
    allocator.Allocate(60, 4);
    allocator.Allocate(60, 4);
    EXPECT_EQ(allocator.GetBlockCount(), 3);
    // Without freeing, the first block stays and its cursor returns to 0, hence the same address
    // below.
    allocator.Reset(false);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_EQ(allocator.GetLastBlockUsed(), 0u);
    EXPECT_EQ(allocator.Allocate(60, 4), first);
    allocator.Reset(true);
    EXPECT_EQ(allocator.GetBlockCount(), 0);
    allocator.Allocate(10, 4); // freed again by the destructor
}
