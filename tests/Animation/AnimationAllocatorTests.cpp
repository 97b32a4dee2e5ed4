/*
 * Pins down the block and alignment arithmetic of three allocators. The chained one grows by
 * blocks and asks for worst-case alignment slack, the in-place one serves a caller's fixed buffer
 * and returns null when a request does not fit, and the engine one allocates and frees single
 * pieces. Block counts, capacities and used bytes are compared exactly, so a change in growth
 * policy shows up here even if the returned pointers stay usable.
 */
#include "Runtime/Animation/StateMachine/AnimationAllocators.h"

#include <gtest/gtest.h>

#include <cstdint>

using corvalt::memory::ChainedAllocator;
using corvalt::memory::CorvaltAllocator;
using corvalt::memory::InPlaceAllocator;

namespace
{
bool IsAligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}
} // namespace

TEST(ChainedAllocator, ReserveZeroDoesNothingAndAFirstReserveIsExact)
{
    ChainedAllocator allocator(4096);
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    allocator.Reserve(100);
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetBlockCapacity(0), 100u) << "exactly n, not the default block size";
    // On a non-empty chain it always starts a new block, room left or not.
    allocator.Reserve(10);
    ASSERT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetBlockCapacity(1), 4096u);
    // A request above the default size sets the block's size: 10 gave 4096 above, while 10000
    // gives 10000.
    allocator.Reserve(10000);
    EXPECT_EQ(allocator.GetBlockCapacity(2), 10000u);
    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    EXPECT_EQ(allocator.GetCurrentPosition(), nullptr);
}

TEST(ChainedAllocator, ALargeFirstRequestLeavesTheDefaultBlockUnused)
{
    ChainedAllocator allocator(256);
    void* p = allocator.Allocate(1000, 16);
    ASSERT_NE(p, nullptr);
    // The default block is made first and is too small, so a second one follows. Its capacity is
    // exactly 1000, with no slack added for the alignment of 16.
    ASSERT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetBlockCapacity(0), 256u);
    EXPECT_EQ(allocator.GetBlockCapacity(1), 1000u);
    EXPECT_TRUE(IsAligned(p, 16));
}

TEST(ChainedAllocator, RequestsNeedAlignmentSlackEvenWhenAligned)
{
    ChainedAllocator allocator(64);
    // Needs 60 + 3 bytes with slack, which fits the 64 of the first block.
    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(60, 4));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    // 60 used of 64: 4 bytes at alignment 16 demand 4 + 15.
    void* next = allocator.Allocate(4, 16);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_TRUE(IsAligned(next, 16));
    // Within a block allocations follow one another, each aligned.
    ChainedAllocator bump(128);
    uint8_t* a = static_cast<uint8_t*>(bump.Allocate(3, 1));
    uint8_t* b = static_cast<uint8_t*>(bump.Allocate(4, 4));
    uint8_t* c = static_cast<uint8_t*>(bump.Allocate(16, 16));
    // a ends at offset 3, and alignment 4 moves b up to offset 4.
    EXPECT_EQ(b, a + 4);
    EXPECT_TRUE(IsAligned(c, 16));
    EXPECT_GE(c, b + 4);
    EXPECT_EQ(bump.GetBlockCount(), 1u);
}

TEST(InPlaceAllocator, ServesWhatFitsAndRefusesWithoutMoving)
{
    alignas(16) uint8_t buffer[100];
    InPlaceAllocator allocator(buffer, sizeof buffer);
    // No slack is demanded here: 96 + 15 would exceed the 100 bytes, yet the request is served
    // because the buffer is already aligned.
    void* p = allocator.Allocate(96, 16);
    EXPECT_EQ(p, buffer);
    // Only 4 bytes are left. The refusal must not advance the position, or the 4-byte request
    // below would fail.
    EXPECT_EQ(allocator.Allocate(8, 1), nullptr);
    EXPECT_EQ(allocator.GetUsedBytes(), 96u);
    EXPECT_NE(allocator.Allocate(4, 4), nullptr);
    // From 100 the next multiple of 16 is 112, past the end, so even one byte is refused.
    EXPECT_EQ(allocator.Allocate(1, 16), nullptr) << "rounded past the end";
    EXPECT_EQ(allocator.GetUsedBytes(), 100u);
}

TEST(CorvaltAllocator, AllocatesAlignedEngineMemoryAndFreesIt)
{
    CorvaltAllocator allocator(kMemAnimation);
    void* p = allocator.Allocate(48, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    allocator.Deallocate(p);
    // Freeing null must be accepted.
    allocator.Deallocate(nullptr);
}
