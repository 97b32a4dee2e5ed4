#include "Platform/System/SanitizerBuild.h"
#include "Platform/TLSFKit/TLSFKit.h"
#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/DynamicHeapAllocatorImpl.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

// A level below that refuses every block larger than its limit, and counts what it holds.
struct RefusingAllocator
{
    static size_t s_Limit;
    static size_t s_LiveBlocks;
    static std::vector<size_t> s_Requests;

    static void* Malloc(size_t size)
    {
        s_Requests.push_back(size);
        if (size > s_Limit)
            return nullptr;
        void* block = LowLevelMalloc(size);
        s_LiveBlocks += block != nullptr;
        return block;
    }
    static void Free(void* pointer)
    {
        s_LiveBlocks -= pointer != nullptr;
        LowLevelFree(pointer);
    }
    static size_t GetSize(const void* pointer) { return LowLevelAllocator::GetSize(pointer); }
};
size_t RefusingAllocator::s_Limit = SIZE_MAX;
size_t RefusingAllocator::s_LiveBlocks = 0;
std::vector<size_t> RefusingAllocator::s_Requests;
template class DynamicHeapAllocator<RefusingAllocator>;

namespace
{
using FallbackHeap = DynamicHeapAllocator<LowLevelAllocator>;
using RefusedHeap = DynamicHeapAllocator<RefusingAllocator>;
const size_t kPoolSize = 1024 * 1024;

struct LiveBlock
{
    size_t size;
    unsigned char fill;
};

struct WalkTotals
{
    size_t freeBlocks = 0;
    size_t usedBlocks = 0;
    size_t freeBytes = 0;
};

void CountWalkedBlock(void*, size_t size, bool used, void* user)
{
    auto* totals = static_cast<WalkTotals*>(user);
    (used ? totals->usedBlocks : totals->freeBlocks) += 1;
    if (!used)
        totals->freeBytes += size;
}

bool HoldsFill(const void* pointer, size_t size, unsigned char fill)
{
    const auto* bytes = static_cast<const unsigned char*>(pointer);
    return std::all_of(bytes, bytes + size, [fill](unsigned char byte) { return byte == fill; });
}

// No two live blocks share a byte (their whole payloads, as the kit reports them).
bool NoneOverlap(const std::map<char*, LiveBlock>& live)
{
    const char* end = nullptr;
    for (const auto& entry : live)
    {
        if (end != nullptr && entry.first < end)
            return false;
        end = entry.first + TLSF::BlockSize(entry.first);
    }
    return true;
}
}

// Random allocate, aligned allocate, resize and free against a record of every live block: blocks
// never overlap, keep their alignment and contents (across a resize too), the lists stay
// consistent, and once everything is freed each pool is one free block again.
TEST(TLSFKitTests, RandomSequencesAgreeWithARecordOfLiveBlocks)
{
    struct Case
    {
        unsigned seed;
        size_t poolBytes;
        size_t largestRequest;
        bool secondPool;
    };
    const Case cases[] = {
        {1, 64 * 1024, 64, false},       // small blocks, the first list row
        {2, 256 * 1024, 4000, false},    // across the first levels
        {3, 1024 * 1024, 100000, false}, // large blocks: many refusals
        {4, 128 * 1024, 2000, true},     // two pools
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.seed);
        std::vector<char> memory(test.poolBytes + 64);
        char* start =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15));
        std::vector<char> secondMemory(test.secondPool ? test.poolBytes : 0);
        TLSF::Handle tlsf = TLSF::Create(start, test.poolBytes);
        ASSERT_NE(tlsf, nullptr);
        if (test.secondPool)
            ASSERT_TRUE(TLSF::AddPool(tlsf, secondMemory.data(), secondMemory.size()));
        std::mt19937 random(test.seed);
        std::map<char*, LiveBlock> live;
        unsigned char nextFill = 1;
        size_t refusals = 0;
        for (int step = 0; step < 6000; ++step)
        {
            const unsigned action = random() % 10;
            const size_t size = random() % (test.largestRequest + 1);
            if (action < 4 || live.empty())
            {
                const size_t alignment = action == 3 ? size_t(16) << (random() % 6) : 0;
                auto* pointer = static_cast<char*>(alignment != 0 ? TLSF::Memalign(tlsf, alignment, size)
                                                                  : TLSF::Malloc(tlsf, size));
                if (pointer == nullptr)
                {
                    ++refusals;
                    continue;
                }
                ASSERT_EQ(reinterpret_cast<uintptr_t>(pointer) % std::max(alignment, TLSF::kAlignment), 0u);
                ASSERT_GE(TLSF::BlockSize(pointer), size);
                std::memset(pointer, nextFill, size);
                live[pointer] = {size, nextFill++};
            }
            else
            {
                auto chosen = live.begin();
                std::advance(chosen, random() % live.size());
                ASSERT_TRUE(HoldsFill(chosen->first, chosen->second.size, chosen->second.fill));
                if (action < 7)
                {
                    TLSF::Free(tlsf, chosen->first);
                    live.erase(chosen);
                }
                else
                {
                    const LiveBlock old = chosen->second;
                    auto* moved = static_cast<char*>(TLSF::Realloc(tlsf, chosen->first, size));
                    if (moved == nullptr)
                    {
                        ++refusals;
                        ASSERT_TRUE(HoldsFill(chosen->first, old.size, old.fill));
                        continue;
                    }
                    live.erase(chosen);
                    ASSERT_TRUE(HoldsFill(moved, std::min(old.size, size), old.fill));
                    std::memset(moved, old.fill, size);
                    live[moved] = {size, old.fill};
                }
            }
            ASSERT_TRUE(NoneOverlap(live));
            if (step % 64 == 0)
                ASSERT_EQ(TLSF::Check(tlsf), 0);
        }
        if (test.largestRequest >= 100000)
            EXPECT_GT(refusals, 0u);
        for (const auto& entry : live)
        {
            ASSERT_TRUE(HoldsFill(entry.first, entry.second.size, entry.second.fill));
            TLSF::Free(tlsf, entry.first);
        }
        EXPECT_EQ(TLSF::Check(tlsf), 0);
        WalkTotals totals;
        TLSF::Walk(tlsf, CountWalkedBlock, &totals);
        const size_t pools = test.secondPool ? 2 : 1;
        EXPECT_EQ(totals.usedBlocks, 0u);
        EXPECT_EQ(totals.freeBlocks, pools);
        EXPECT_EQ(totals.freeBytes, test.poolBytes - TLSF::kControlOverhead + (pools - 1) * test.poolBytes -
                                        pools * TLSF::kPoolOverhead);
        // Most of a pool serves one request again (a search rounds up to its list's next step).
        void* most = TLSF::Malloc(tlsf, test.poolBytes / 2);
        EXPECT_NE(most, nullptr);
        TLSF::Free(tlsf, most);
        TLSF::Destroy(tlsf);
    }
}

// Freed neighbours merge at once, on either side; a block grows in place into a free neighbour and
// its shrink gives the rest back.
TEST(TLSFKitTests, NeighboursMergeAndResizesStayInPlace)
{
    alignas(16) static char memory[64 * 1024];
    TLSF::Handle tlsf = TLSF::Create(memory, sizeof(memory));
    ASSERT_NE(tlsf, nullptr);
    void* a = TLSF::Malloc(tlsf, 1000);
    void* b = TLSF::Malloc(tlsf, 1000);
    void* c = TLSF::Malloc(tlsf, 1000);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    const auto freeBlocks = [tlsf]
    {
        WalkTotals totals;
        TLSF::Walk(tlsf, CountWalkedBlock, &totals);
        return totals.freeBlocks;
    };
    TLSF::Free(tlsf, c); // merges with the rest of the pool after it
    EXPECT_EQ(freeBlocks(), 1u);
    EXPECT_EQ(TLSF::Realloc(tlsf, b, 5000), b);
    EXPECT_GE(TLSF::BlockSize(b), 5000u);
    EXPECT_EQ(TLSF::Realloc(tlsf, b, 100), b);
    EXPECT_LT(TLSF::BlockSize(b), 200u);
    TLSF::Free(tlsf, a);
    EXPECT_EQ(freeBlocks(), 2u);
    TLSF::Free(tlsf, b); // merges both ways
    EXPECT_EQ(freeBlocks(), 1u);
    EXPECT_EQ(TLSF::Check(tlsf), 0);
    TLSF::Destroy(tlsf);
}

TEST(TLSFKitTests, CreateAndAddPoolRefuseMemoryTheyCannotUse)
{
    alignas(16) static char memory[16 * 1024];
    EXPECT_EQ(TLSF::Create(nullptr, sizeof(memory)), nullptr);
    EXPECT_EQ(TLSF::Create(memory + 1, sizeof(memory) - 1), nullptr);
    EXPECT_EQ(TLSF::Create(memory, TLSF::kControlOverhead + TLSF::kPoolOverhead), nullptr);
    TLSF::Handle tlsf = TLSF::Create(memory, TLSF::kControlOverhead + TLSF::kPoolOverhead + 64);
    ASSERT_NE(tlsf, nullptr);
    EXPECT_EQ(TLSF::Malloc(tlsf, 65), nullptr);
    void* all = TLSF::Malloc(tlsf, 64);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(TLSF::Malloc(tlsf, 1), nullptr);
    EXPECT_EQ(TLSF::Realloc(tlsf, all, 128), nullptr);
    EXPECT_FALSE(TLSF::AddPool(tlsf, memory + 4096, 16));
    EXPECT_FALSE(TLSF::AddPool(tlsf, memory + 4097, 4096));
    EXPECT_EQ(TLSF::Malloc(tlsf, size_t(1) << 40), nullptr);
    EXPECT_EQ(TLSF::Memalign(tlsf, 48, 16), nullptr);
    TLSF::Destroy(tlsf);
}

#if defined(OVRIN_ADDRESS_SANITIZER)
// A stale pointer into a freed block, and a read past a live block's request, are reported though
// the pool itself is one live block of the system heap.
TEST(TLSFKitTests, FreedAndUnrequestedBytesStayUnaddressable)
{
    alignas(16) static char memory[64 * 1024];
    TLSF::Handle tlsf = TLSF::Create(memory, sizeof(memory));
    ASSERT_NE(tlsf, nullptr);
    auto* block = static_cast<volatile char*>(TLSF::Malloc(tlsf, 40));
    auto* freed = static_cast<volatile char*>(TLSF::Malloc(tlsf, 40));
    block[39] = 1;
    TLSF::Free(tlsf, const_cast<char*>(freed));
    EXPECT_DEATH((void)freed[0], "use-after-poison");
    EXPECT_DEATH((void)block[40], "use-after-poison");
    auto* grown = static_cast<volatile char*>(TLSF::Realloc(tlsf, const_cast<char*>(block), 400));
    grown[399] = 2;
    EXPECT_DEATH((void)grown[400], "use-after-poison");
    TLSF::Free(tlsf, const_cast<char*>(grown));
    TLSF::Destroy(tlsf);
    memory[0] = 0; // the owner's again
}
#endif

// The pool path and the large path with their accounting: a first small request makes a pool of
// the pool size, a request of a quarter of it or more with no pool to hold it stands alone, the
// front pool serves any request it can hold, and a pool goes back with its last block.
TEST(DynamicHeapAllocatorTests, PoolsAndLargeAllocationsWithTheirAccounting)
{
    FallbackHeap heap(kPoolSize, 0, true, "TEST_FALLBACK");
    EXPECT_STREQ(heap.GetName(), "TEST_FALLBACK");
    void* large = heap.Allocate(300000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 300000u);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    void* small = heap.Allocate(1000, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 300000u + kPoolSize);
    void* servedByPool = heap.Allocate(300000, 16);
    ASSERT_NE(servedByPool, nullptr);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1u);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    // Every address of a pool is in it.
    EXPECT_TRUE(heap.Contains(static_cast<char*>(small) + 5));

    EXPECT_EQ(heap.GetAllocatedMemorySize(), 601000u);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 601000u);
    EXPECT_EQ(heap.GetBookkeepingMemorySize(), 3 * FallbackHeap::kBookkeepingPerBlock);
    EXPECT_EQ(heap.GetAllocatorSizeTotalUsed(), 601000u + 3 * FallbackHeap::kBookkeepingPerBlock);
    for (void* pointer : {large, small, servedByPool})
        EXPECT_EQ(heap.GetPtrSize(pointer), pointer == small ? 1000u : 300000u);
    EXPECT_TRUE(heap.CheckIntegrity());

    heap.Deallocate(large);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0u);
    EXPECT_FALSE(heap.Contains(large));
    EXPECT_EQ(heap.GetReservedMemorySize(), kPoolSize);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    void* pointerInPool = static_cast<char*>(servedByPool) + 100;
    heap.Deallocate(servedByPool);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_FALSE(heap.Contains(pointerInPool));
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookkeepingMemorySize(), 0u);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 601000u);
    heap.Deallocate(nullptr);
    EXPECT_FALSE(heap.TryDeallocate(nullptr));
}

// Small requests fill a pool, then the next pool is made, and a freed block in the older pool
// serves again once the front pool cannot; the split size sends small totals to their own pools.
TEST(DynamicHeapAllocatorTests, PoolsFillInTurnAndTheSplitSizeKeepsSmallRequestsApart)
{
    FallbackHeap heap(64 * 1024, 0, false, "TEST_POOLS");
    std::vector<void*> blocks;
    while (heap.GetPoolCount() < 2)
    {
        void* pointer = heap.Allocate(4000, 16);
        ASSERT_NE(pointer, nullptr);
        blocks.push_back(pointer);
    }
    void* firstPoolBlock = blocks.front();
    heap.Deallocate(firstPoolBlock);
    blocks.erase(blocks.begin());
    while (heap.GetPoolCount() == 2)
    {
        void* pointer = heap.Allocate(4000, 16);
        ASSERT_NE(pointer, nullptr);
        blocks.push_back(pointer);
        if (pointer == firstPoolBlock)
            break;
    }
    EXPECT_EQ(blocks.back(), firstPoolBlock);
    EXPECT_EQ(heap.GetPoolCount(), 2u);
    for (void* pointer : blocks)
        heap.Deallocate(pointer);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);

    FallbackHeap split(64 * 1024, 256, true, "TEST_SPLIT");
    void* below = split.Allocate(100, 16);
    void* above = split.Allocate(1000, 16);
    EXPECT_EQ(split.GetPoolCount(), 2u);
    split.Deallocate(below);
    split.Deallocate(above);
    EXPECT_EQ(split.GetPoolCount(), 0u);

    // A pool too small for the kit's own tables is given back at once: the request stands alone.
    FallbackHeap tiny(TLSF::kControlOverhead / 2, 0, true, "TEST_TINY_POOLS");
    void* alone = tiny.Allocate(100, 16);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(tiny.GetPoolCount(), 0u);
    EXPECT_EQ(tiny.GetLargeAllocationCount(), 1u);
    EXPECT_EQ(tiny.GetReservedMemorySize(), 100u);
    tiny.Deallocate(alone);
    EXPECT_EQ(tiny.GetReservedMemorySize(), 0u);
}

// The header shared with the general heap: the padding that aligns the caller pointer, its record
// before the header, and the requested size whatever the padding.
TEST(DynamicHeapAllocatorTests, HeaderPaddingAlignsEveryRequest)
{
    FallbackHeap heap(kPoolSize, 0, true, "TEST_HEADER");
    for (size_t alignment : {16, 32, 64, 128, 4096})
    {
        SCOPED_TRACE(alignment);
        for (size_t size : {0, 1, 100, 5000})
        {
            void* pointer = heap.Allocate(size, alignment);
            ASSERT_NE(pointer, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
            EXPECT_EQ(heap.GetPtrSize(pointer), size);
            const size_t padding = AllocationHeader::GetPadding(pointer);
            const auto* raw = static_cast<const char*>(AllocationHeader::GetRaw(pointer));
            EXPECT_EQ(raw + padding + AllocationHeader::kHeaderSize, pointer);
            EXPECT_LT(padding, alignment);
            EXPECT_EQ((*AllocationHeader::HeaderOf(pointer) & 1) != 0, padding != 0);
            std::memset(pointer, 0x5a, size);
            heap.Deallocate(pointer);
        }
    }
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    // Sizes whose raw block, or its rounding to a size step, passes the largest size.
    for (size_t size : {SIZE_MAX - 8, SIZE_MAX - AllocationHeader::Overhead(16)})
        EXPECT_EQ(heap.Allocate(size, 16), nullptr);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// A resize keeps the content when the padding changes, when it grows in place (to 400,000 bytes in
// a pool of 1 MB), and when it moves out of the pool into a large allocation and back.
TEST(DynamicHeapAllocatorTests, ReallocateKeepsContentOnEveryPath)
{
    FallbackHeap heap(kPoolSize, 0, true, "TEST_REALLOC");
    auto* pointer = static_cast<unsigned char*>(heap.Allocate(100, 16));
    ASSERT_NE(pointer, nullptr);
    for (int i = 0; i < 100; ++i)
        pointer[i] = static_cast<unsigned char>(i);
    const struct
    {
        size_t size;
        size_t alignment;
    } steps[] = {{200, 64}, {300, 16}, {400000, 16}, {2000000, 16}, {90, 16}, {50, 256}};
    size_t kept = 100;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.size);
        auto* moved = static_cast<unsigned char*>(heap.Reallocate(pointer, step.size, step.alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % step.alignment, 0u);
        kept = std::min(kept, step.size);
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i));
        EXPECT_EQ(heap.GetPtrSize(moved), step.size);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), step.size);
        EXPECT_EQ(heap.GetBookkeepingMemorySize(), FallbackHeap::kBookkeepingPerBlock);
        pointer = moved;
    }
    heap.Deallocate(pointer);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

// A level below that refuses: a large allocation it cannot back is logged and answered null, a
// pool it cannot give in full is asked for in halves while they stay above twice the request, and
// a pointer nobody knows is logged and changes nothing.
TEST(DynamicHeapAllocatorTests, RefusalsAndUnknownPointersAreLoggedAndChangeNothing)
{
    ovrintest::LogCapture capture;
    RefusingAllocator::s_Limit = 0;
    RefusingAllocator::s_Requests.clear();
    {
        RefusedHeap heap(kPoolSize, 0, true, "TEST_REFUSED");
        EXPECT_EQ(heap.Allocate(300000, 16), nullptr);
        EXPECT_NE(capture.ConsoleText().find(
                      "DynamicHeapAllocator out of memory - Could not get memory for large allocation"),
                  std::string::npos);
        EXPECT_EQ(heap.Allocate(100000, 16), nullptr);
        // The large allocation's record; then a pool of 1 MB, and halves while above 200,000 bytes,
        // and the record again.
        const size_t record = 4 * sizeof(void*);
        EXPECT_EQ(RefusingAllocator::s_Requests,
                  (std::vector<size_t>{record, 1048576, 524288, 262144, record}));
        EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);

        RefusingAllocator::s_Limit = 300000;
        void* halved = heap.Allocate(100000, 16);
        ASSERT_NE(halved, nullptr);
        EXPECT_EQ(heap.GetReservedMemorySize(), 262144u);
        heap.Deallocate(halved);
        EXPECT_EQ(heap.GetReservedMemorySize(), 0u);

        RefusingAllocator::s_Limit = SIZE_MAX;
        void* held = heap.Allocate(64, 16);
        capture.Clear();
        alignas(16) static char unknown[64];
        heap.Deallocate(unknown + 16);
        const auto entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Could not find reallocpointer in LargeAllocationlist");
        EXPECT_EQ(entries[0].errorNumber, 0);
        EXPECT_EQ(entries[0].file, "");
        EXPECT_EQ(entries[0].line, 307);
        EXPECT_EQ(entries[0].mode, kLogModeError);
        EXPECT_FALSE(heap.TryDeallocate(unknown + 16));
        EXPECT_EQ(heap.Reallocate(unknown + 16, 10, 16), nullptr);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 64u);
        EXPECT_EQ(heap.GetBookkeepingMemorySize(), FallbackHeap::kBookkeepingPerBlock);
        EXPECT_TRUE(heap.TryDeallocate(held));
    }
    EXPECT_EQ(RefusingAllocator::s_LiveBlocks, 0u);
    RefusingAllocator::s_Limit = SIZE_MAX;
}

TEST(DynamicHeapAllocatorTests, HistogramsCountFreeAndUsedBlocksByPowerOfTwo)
{
    FallbackHeap heap(64 * 1024, 0, true, "TEST_HISTOGRAM");
    void* a = heap.Allocate(1000, 16);
    void* b = heap.Allocate(3000, 16);
    uint32_t used[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    heap.GetUsedBlockHistogram(used, 8);
    // Blocks of 1,024 and 3,072 bytes are past the last counter's 2^7.
    EXPECT_EQ(used[0], 5u);
    EXPECT_EQ(used[7], 2u);
    uint32_t wide[16] = {9, 9};
    heap.GetFreeBlockHistogram(wide, 16);
    EXPECT_EQ(wide[0], 0u);
    EXPECT_EQ(wide[15], 1u); // the rest of the pool, about 60 KB
    heap.Deallocate(a);
    heap.Deallocate(b);
}

// The manager's fallback is this heap (the general heap under the address sanitizer, which must see
// every block), and serves every label before the manager is active.
TEST(DynamicHeapAllocatorTests, TheManagersFallbackIsThePooledHeap)
{
    BaseAllocator* fallback = EngineMemoryManager::Instance().GetFallbackAllocator();
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->GetName(), "ALLOC_FALLBACK");
#if defined(OVRIN_ADDRESS_SANITIZER)
    EXPECT_EQ(dynamic_cast<FallbackHeap*>(fallback), nullptr);
#else
    EXPECT_NE(dynamic_cast<FallbackHeap*>(fallback), nullptr);
#endif
    void* pointer = fallback->Allocate(1000, 16);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(EngineMemoryManager::Instance().FindOwningAllocator(pointer), fallback);
    fallback->Deallocate(pointer);
}
