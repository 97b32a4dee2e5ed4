/*
 * Tests the stack allocator behind temporary memory, and the per-thread wrapper that leads to a
 * thread's own stack. Requests are served from one block; those that do not fit go to the
 * allocator of the overflow label, and the stack keeps account of their bytes. That account later
 * decides how far the block grows when the stack is idle. Most tests build a small private stack
 * with known sizes, while the last ones work on the engine's own wrapper and on the main thread's
 * stack, whose state carries over between tests.
 */
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
// The overflow label's allocator must exist: the engine's start-up, once per process.
class StackAllocatorTests : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's allocators outlive a single test, so later tests find them active and skip
        // the start-up.
        if (!EngineMemoryManager::Instance().IsActive())
            InitMainThreadAllocators();
        m_Overflow = EngineMemoryManager::Instance().AllocatorForLabel(kMemTempOverflow);
        ASSERT_NE(m_Overflow, nullptr);
    }

    BaseAllocator* m_Overflow = nullptr;
};
}

TEST_F(StackAllocatorTests, OutOfOrderReleaseIsReclaimedWhenTheTopPops)
{
    StackAllocator stack(4096, "TEST_STACK");
    EXPECT_EQ(stack.GetReservedMemorySize(), 4096u);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    ASSERT_TRUE(stack.HoldsInBlock(a));
    ASSERT_TRUE(stack.HoldsInBlock(b));
    // 100 + 200: only requested sizes are counted, not headers or alignment padding.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 300u);
    EXPECT_EQ(stack.GetPtrSize(b), 200u);

    stack.Deallocate(a); // marked only: b is above it
    EXPECT_FALSE(stack.IsEmpty());
    // The bytes of a leave the count at once, although its space comes back only when b is popped.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);
    void* c = stack.Allocate(10, 16);
    EXPECT_GT(c, b); // a's space is not reused while b lives
    stack.Deallocate(c);
    stack.Deallocate(b); // pops b, then the released a
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.Allocate(100, 16), a); // the block is reused from its start
    stack.Deallocate(a);
    stack.Deallocate(nullptr);
}

TEST_F(StackAllocatorTests, AlignmentAndHeaderRoom)
{
    StackAllocator stack(4096, "TEST_STACK");
    // The entries stay live, so a 7-byte entry leaves the next one an uneven start to align from.
    // The value 48 is not a power of two, so masking low bits would not be enough to align to it.
    for (size_t alignment : {size_t(16), size_t(32), size_t(64), size_t(48)})
    {
        void* pointer = stack.Allocate(7, alignment);
        EXPECT_TRUE(stack.HoldsInBlock(pointer));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u) << alignment;
    }
}

TEST_F(StackAllocatorTests, RequestsThatDoNotFitOverflowToTheirLabel)
{
    StackAllocator stack(4096, "TEST_STACK");
    void* big = stack.Allocate(10000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.HoldsInBlock(big));
    EXPECT_TRUE(m_Overflow->Contains(big));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(stack.GetOverflowBytes(), m_Overflow->GetPtrSize(big));
    EXPECT_EQ(stack.GetOverflowBytes(), 10000u);

    // Growing the overflow block keeps it there, accounted.
    big = stack.Reallocate(big, 20000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(stack.GetOverflowBytes(), 20000u);
    // 10000 + 20000: while the block is reallocated, the old and the new size are both counted.
    EXPECT_EQ(stack.GetPeakOverflowBytes(), 30000u);
    stack.Deallocate(big);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);

    // Exactly what the block holds still fits; one byte more does not.
    StackAllocator exact(4096, "TEST_STACK");
    // The 16 bytes left out are the room for the entry's header, so this one entry fills the
    // block.
    void* whole = exact.Allocate(4096 - 16, 16);
    EXPECT_TRUE(exact.HoldsInBlock(whole));
    void* more = exact.Allocate(1, 16);
    EXPECT_FALSE(exact.HoldsInBlock(more));
    exact.Deallocate(more);
    exact.Deallocate(whole);
}

TEST_F(StackAllocatorTests, ReallocateInPlaceOrMove)
{
    StackAllocator stack(4096, "TEST_STACK");
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    strcpy(a, "bottom");
    char* b = static_cast<char*>(stack.Allocate(64, 16));
    strcpy(b, "top");
    // The top entry grows in place while the block has room.
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.GetPtrSize(b), 1000u);
    // A lower entry shrinks in place but moves to grow.
    EXPECT_EQ(stack.Reallocate(a, 32, 16), a);
    char* moved = static_cast<char*>(stack.Reallocate(a, 128, 16));
    EXPECT_NE(moved, a);
    EXPECT_STREQ(moved, "bottom");
    // With b above it, a cannot grow where it is, so its content is copied to a new entry above b.
    // That makes the moved entry the top one.
    EXPECT_GT(moved, b);
    // The top grows beyond the block: it moves to the overflow label with its content.
    char* overflowed = static_cast<char*>(stack.Reallocate(moved, 8000, 16));
    EXPECT_FALSE(stack.HoldsInBlock(overflowed));
    EXPECT_STREQ(overflowed, "bottom");
    stack.Deallocate(overflowed);
    stack.Deallocate(b);
    // The old place of a was only marked while b was above it; popping b takes it along.
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTests, IdleMaintenanceGrowsTheBlockToThePeakOverflow)
{
    // A row holds the peak overflow, the current block size and the expected new size. The result
    // is the power of two that holds both together: 65536 + 100000 = 165536 gives 262144, and a
    // single byte over 65536 gives 131072. Without overflow the size stays at 4096.
    const size_t cases[][3] = {
        {100000, 65536, 262144}, {1, 65536, 131072}, {3000000, 524288, 4194304}, {0, 4096, 4096}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(StackAllocator::GrownBlockSize(c[0], c[1]), c[2]) << c[0];
    }

    StackAllocator stack(65536, "TEST_STACK");
    void* held = stack.Allocate(100, 16);
    void* big = stack.Allocate(100000, 16);
    // The overflow is released here, but its peak remains for the maintenance to use.
    stack.Deallocate(big);
    stack.FrameMaintenance(false); // not idle: an entry is live
    EXPECT_EQ(stack.GetBlockSize(), 65536u);
    stack.Deallocate(held);
    // Now nothing is live, so the block can be replaced without leaving a pointer into the old
    // one. The peak is cleared with it, so the same overflow does not make the block grow again.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_EQ(stack.GetPeakOverflowBytes(), 0u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 262144u);
    // The request that overflowed before now fits into the block.
    EXPECT_TRUE(stack.HoldsInBlock(stack.Allocate(100000, 16)));
}

TEST_F(StackAllocatorTests, ResizeReplacesTheBlock)
{
    StackAllocator stack(65536, "TEST_STACK");
    ASSERT_TRUE(stack.Resize(262144));
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 262144u);
    EXPECT_TRUE(stack.HoldsInBlock(stack.Allocate(200000, 16)));
}

TEST_F(StackAllocatorTests, WrapperWithoutAStackForTheThread)
{
    TLSAllocator<StackAllocator>* temporary = EngineMemoryManager::Instance().GetTemporaryAllocator();
    ASSERT_NE(temporary, nullptr);
    // The starting values are the opposite of what is expected, so a result that the thread failed
    // to set would show.
    bool assigned = true;
    void* allocated = reinterpret_cast<void*>(1);
    bool released = true;
    int onTheStack = 0;
    std::thread foreign(
        [&]
        {
            assigned = temporary->IsAssigned();
            allocated = temporary->Allocate(64, 16);
            // The address of a local variable is one that the allocator never handed out.
            released = temporary->TryDeallocate(&onTheStack);
        });
    // The join comes before the checks, so the results are read only once the thread has finished
    // writing them.
    foreign.join();
    EXPECT_FALSE(assigned);
    EXPECT_EQ(allocated, nullptr);
    EXPECT_FALSE(released);
    // The main thread's stack is bound: its blocks are released through the wrapper.
    void* pointer = temporary->Allocate(64, 16);
    EXPECT_TRUE(temporary->Contains(pointer));
    EXPECT_TRUE(temporary->TryDeallocate(pointer));
    // Even with a stack bound, a foreign address is refused and reported as false.
    EXPECT_FALSE(temporary->TryDeallocate(&onTheStack));
    EXPECT_GE(temporary->GetReservedMemorySize(), 512u * 1024u);
}

TEST_F(StackAllocatorTests, OnlyOneWrapperMayExist)
{
    // The engine's own wrapper is the first instance, so constructing another one is what gets
    // reported. The inner scope ends before the check, so the single entry covers its destruction
    // too.
    ovrintest::LogCapture capture;
    {
        TLSAllocator<StackAllocator> second("SECOND");
    }
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].message,
              "Only one instance of the TLS allocator is allowed because of TLS implementation");
    EXPECT_EQ(capture.Entries()[0].line, 18);
}

TEST_F(StackAllocatorTests, ThreadTempAllocatorSizeResizesTheCallersBlock)
{
    StackAllocator* stack = TLSAllocator<StackAllocator>::Current();
    ASSERT_NE(stack, nullptr);
    // Resizing replaces the block, so an entry still live on this stack would lose its memory.
    ASSERT_TRUE(stack->IsEmpty());
    const size_t original = stack->GetBlockSize();
    EngineMemoryManager::Instance().SetThreadTempAllocatorSize(262144);
    EXPECT_EQ(stack->GetBlockSize(), 262144u);
    // The main thread's stack is shared with the other tests, and one of them expects at least 512
    // KiB reserved, more than the 262144 bytes set here.
    EngineMemoryManager::Instance().SetThreadTempAllocatorSize(original);
}
