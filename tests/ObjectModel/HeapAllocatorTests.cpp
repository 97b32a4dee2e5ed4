#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/AllocationOwnerTable.h"
#include "Runtime/ObjectModel/Memory/DynamicHeapAllocator.h"
#include "Runtime/ObjectModel/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/OvrinDefaultAllocator.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <vector>

namespace
{
using DefaultAllocator = OvrinDefaultAllocator<LowLevelAllocator>;

const void* Address(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}
}

TEST(AllocationHeaderTests, PaddingHeaderAndSizeForEachAlignment)
{
    struct Case
    {
        uintptr_t rawOffset; // from a 64-byte boundary
        size_t alignment;
        size_t padding;
    };
    const Case cases[] = {
        {0, 16, 8}, {8, 16, 0}, {16, 16, 8}, {0, 32, 24}, {16, 32, 8}, {8, 32, 16}, {0, 64, 56},
    };
    alignas(64) unsigned char storage[256];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rawOffset << "/" << c.alignment);
        void* raw = storage + c.rawOffset;
        size_t rawSize = 0;
        ASSERT_TRUE(AllocationHeader::RawSizeFor(100, c.alignment, &rawSize));
        EXPECT_EQ(rawSize, 100 + c.alignment + AllocationHeader::kHeaderSize - 1);
        EXPECT_EQ(AllocationHeader::PaddingFor(raw, c.alignment), c.padding);
        void* pointer = AllocationHeader::Write(raw, 100, c.alignment);
        EXPECT_EQ(static_cast<unsigned char*>(pointer), storage + c.rawOffset + c.padding + 8);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % c.alignment, 0u);
        EXPECT_EQ(AllocationHeader::GetSize(pointer), 100u);
        EXPECT_EQ(AllocationHeader::GetPadding(pointer), c.padding);
        EXPECT_EQ(AllocationHeader::GetRaw(pointer), raw);
        // Bit 0 of the header marks a padding, whose length sits in the word before the header.
        const size_t header = *AllocationHeader::HeaderOf(pointer);
        EXPECT_EQ(header & 1, c.padding != 0 ? 1u : 0u);
        if (c.padding != 0)
        {
            EXPECT_EQ(AllocationHeader::HeaderOf(pointer)[-1], c.padding);
        }
        // The block ends inside the raw size.
        EXPECT_LE(c.padding + 8 + 100, rawSize);
    }
    size_t rawSize = 0;
    EXPECT_FALSE(AllocationHeader::RawSizeFor(SIZE_MAX - 10, 16, &rawSize));
}

TEST(AllocationOwnerTableTests, CoversTheWholeUserAddressSpace)
{
    AllocationOwnerTable table;
    // Addresses that agree in bits 4 to 31 but differ above: a table over the low 32 bits would mix
    // them up.
    const uintptr_t addresses[] = {0x10,           0x12345670,     0x1012345670,
                                   0x7f0012345670, 0x7ffffffffff0, 0x1fffffffffffff0};
    for (uintptr_t address : addresses)
    {
        ASSERT_TRUE(table.Insert(Address(address))) << std::hex << address;
        EXPECT_TRUE(table.Contains(Address(address)));
        for (uintptr_t other : addresses)
            if (other != address)
            {
                EXPECT_FALSE(table.Contains(Address(other))) << std::hex << address << " " << other;
            }
        EXPECT_TRUE(table.Remove(Address(address)));
        EXPECT_FALSE(table.Contains(Address(address)));
    }
    // Beyond the user address space nothing can be recorded.
    EXPECT_FALSE(table.Insert(Address(uintptr_t(1) << 57)));
    EXPECT_FALSE(table.Contains(Address(uintptr_t(1) << 57)));
}

TEST(AllocationOwnerTableTests, GranulesLeavesAndTheirRelease)
{
    AllocationOwnerTable table;
    EXPECT_EQ(table.GetTableBytes(), 0u);
    const uintptr_t start = 0x7f0000002000;
    ASSERT_TRUE(table.Insert(Address(start)));
    const size_t withLeaf = table.GetTableBytes();
    struct Case
    {
        uintptr_t address;
        bool contained;
    };
    const Case cases[] = {
        {start, true},           {start + 15, true},
        {start + 16, false},     {start - 1, false},
        {start + 0x1000, false}, {start + 0x10000, false}, // no leaf there
        {start + 0x2000, false}, {start ^ (uintptr_t(1) << 40), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(table.Contains(Address(c.address)), c.contained) << std::hex << c.address;
    }

    ASSERT_TRUE(table.Insert(Address(start + 0x1ff0))); // the same 8 KB leaf
    EXPECT_EQ(table.GetTableBytes(), withLeaf);
    EXPECT_TRUE(table.Remove(Address(start)));
    EXPECT_FALSE(table.Remove(Address(start))); // already removed: nothing changes
    EXPECT_TRUE(table.Contains(Address(start + 0x1ff0)));
    EXPECT_EQ(table.GetTableBytes(), withLeaf);
    EXPECT_TRUE(table.Remove(Address(start + 0x1ff0))); // empties the leaf
    EXPECT_FALSE(table.Contains(Address(start + 0x1ff0)));
    // The emptied leaf is kept for the next one: another leaf's range costs no new table bytes and
    // starts empty.
    ASSERT_TRUE(table.Insert(Address(start + 0x4000)));
    EXPECT_EQ(table.GetTableBytes(), withLeaf);
    EXPECT_FALSE(table.Contains(Address(start + 0x4010)));
    EXPECT_FALSE(table.Contains(Address(start + 0x4000 + 0x1ff0)));
    EXPECT_FALSE(table.Remove(Address(start + 0x4010))); // beside a recorded start
    EXPECT_TRUE(table.Remove(Address(start + 0x4000)));
    EXPECT_FALSE(table.Remove(Address(0x123450))); // never recorded, no table on the way

    // Leaves come in slabs: many leaves fit in the first one, and a slab is added only when all are
    // in use. Emptied leaves are kept, so the table stays at its peak and serves the same again
    // without allocating.
    for (uintptr_t i = 0; i < 64; ++i)
        ASSERT_TRUE(table.Insert(Address(start + i * 0x2000)));
    EXPECT_EQ(table.GetTableBytes(), withLeaf);
    for (uintptr_t i = 0; i < 2000; ++i)
        ASSERT_TRUE(table.Insert(Address(start + i * 0x2000)));
    const size_t withManyLeaves = table.GetTableBytes();
    EXPECT_GT(withManyLeaves, withLeaf);
    for (uintptr_t i = 0; i < 2000; ++i)
        table.Remove(Address(start + i * 0x2000));
    EXPECT_EQ(table.GetTableBytes(), withManyLeaves);
    for (uintptr_t i = 0; i < 2000; ++i)
    {
        const uintptr_t address = start + i * 0x2000 + 0x10;
        ASSERT_TRUE(table.Insert(Address(address)));
        EXPECT_TRUE(table.Contains(Address(address)));
        EXPECT_FALSE(table.Contains(Address(address - 0x10))); // a reused leaf starts empty
    }
    EXPECT_EQ(table.GetTableBytes(), withManyLeaves);
    for (uintptr_t i = 0; i < 2000; ++i)
        table.Remove(Address(start + i * 0x2000 + 0x10));
}

// Blocks made in turn from several leaves' ranges, with leaves emptied and reused for other ranges
// between the calls: every answer must match a plain set of the recorded granules, so no leaf
// found earlier answers for a range it no longer serves.
TEST(AllocationOwnerTableTests, InterleavedLeavesAgreeWithARecordOfStarts)
{
    AllocationOwnerTable table;
    std::set<uintptr_t> recorded;
    const uintptr_t start = 0x7f0000100000;
    const uintptr_t leafBytes = uintptr_t(1) << AllocationOwnerTable::kLeafKeyShift;
    const int kRanges = 9; // more than the table keeps at hand
    uint32_t state = 12345;
    const auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int step = 0; step < 20000; ++step)
    {
        // Few granules per range, so ranges empty often and their leaves move to other ranges.
        const uintptr_t address = start + next(kRanges) * leafBytes + next(4) * 0x10;
        const bool contained = recorded.count(address) != 0;
        ASSERT_EQ(table.Contains(Address(address)), contained) << step;
        if (next(2) == 0)
        {
            ASSERT_TRUE(table.Insert(Address(address)));
            recorded.insert(address);
        }
        else
        {
            ASSERT_EQ(table.Remove(Address(address)), contained) << step;
            recorded.erase(address);
        }
    }
    for (int range = 0; range < kRanges; ++range)
        for (uintptr_t granule = 0; granule < 4; ++granule)
        {
            const uintptr_t address = start + range * leafBytes + granule * 0x10;
            EXPECT_EQ(table.Contains(Address(address)), recorded.count(address) != 0);
        }
}

TEST(DefaultAllocatorTests, SizesCountersAndOwnership)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    EXPECT_STREQ(allocator.GetName(), "TEST_DEFAULT");
    EXPECT_GT(allocator.GetAllocatorNumber(), 16);
    std::vector<void*> blocks;
    for (size_t alignment : {size_t(16), size_t(32), size_t(64), size_t(48)})
    {
        void* pointer = allocator.Allocate(100, alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
        EXPECT_EQ(allocator.GetPtrSize(pointer), 100u);
        EXPECT_EQ(allocator.GetBlockAddress(pointer), pointer);
        EXPECT_TRUE(allocator.Contains(pointer));
        EXPECT_TRUE(allocator.Contains(static_cast<char*>(pointer) + 15));
        EXPECT_FALSE(allocator.Contains(static_cast<char*>(pointer) + 16));
        blocks.push_back(pointer);
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 400u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 400u);
    EXPECT_GE(allocator.GetReservedMemorySize(), 400u);
    EXPECT_GT(allocator.GetBookkeepingMemorySize(), 0u);
    for (void* pointer : blocks)
    {
        allocator.Deallocate(pointer);
        EXPECT_FALSE(allocator.Contains(pointer));
    }
    allocator.Deallocate(nullptr);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 400u);
    int onTheStack = 0;
    EXPECT_FALSE(allocator.Contains(&onTheStack));
}

TEST(DefaultAllocatorTests, ReallocateKeepsContentAcrossPaddingChanges)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    unsigned char* pointer = static_cast<unsigned char*>(allocator.Reallocate(nullptr, 64, 64));
    ASSERT_NE(pointer, nullptr);
    for (int i = 0; i < 64; ++i)
        pointer[i] = static_cast<unsigned char>(i + 1);
    for (size_t size : {size_t(4096), size_t(20), size_t(100000)})
    {
        void* old = pointer;
        pointer = static_cast<unsigned char*>(allocator.Reallocate(pointer, size, 64));
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % 64, 0u);
        EXPECT_EQ(allocator.GetPtrSize(pointer), size);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), size);
        EXPECT_TRUE(allocator.Contains(pointer));
        if (old != pointer)
        {
            EXPECT_FALSE(allocator.Contains(old));
        }
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(pointer[i], i + 1) << size;
    }
    allocator.Deallocate(pointer);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// An allocator that keeps released blocks hands them out again within their size class, still
// counts them as reserved, and refuses a block released twice or never its own, so a kept block is
// never handed out to two holders.
TEST(DefaultAllocatorTests, KeptBlocksServeTheirSizeClassAndAreReleasedOnce)
{
    DefaultAllocator allocator("TEST_KEEPING", true);
    void* first = allocator.Allocate(200, 16);
    ASSERT_NE(first, nullptr);
    const size_t reserved = allocator.GetReservedMemorySize();
    std::memset(first, 0xAB, 200);
    EXPECT_TRUE(allocator.TryDeallocate(first));
    EXPECT_FALSE(allocator.Contains(first));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), reserved); // kept, still held from the heap below
    EXPECT_FALSE(allocator.TryDeallocate(first));           // a second release is refused
    allocator.Deallocate(first);
    int onTheStack = 0;
    EXPECT_FALSE(allocator.TryDeallocate(&onTheStack));

    // Requests of the same 16-byte class at other alignments reuse the block, each with its header.
    struct Row
    {
        size_t size;
        size_t alignment;
    };
    for (const Row& row : {Row{200, 16}, Row{194, 16}, Row{184, 32}})
    {
        void* pointer = allocator.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % row.alignment, 0u);
        EXPECT_EQ(allocator.GetPtrSize(pointer), row.size);
        EXPECT_TRUE(allocator.Contains(pointer));
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), row.size);
        EXPECT_EQ(allocator.GetReservedMemorySize(), reserved) << row.size;
        std::memset(pointer, 0xCD, row.size); // the whole request fits the kept block
        allocator.Deallocate(pointer);
    }

    // Two live blocks of one class are distinct; a block beyond the kept sizes goes back at once.
    void* a = allocator.Allocate(200, 16);
    void* b = allocator.Allocate(200, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    void* large = allocator.Allocate(DefaultAllocator::kLargestKeptBlock * 4, 16);
    ASSERT_NE(large, nullptr);
    const size_t withLarge = allocator.GetReservedMemorySize();
    allocator.Deallocate(large);
    EXPECT_LT(allocator.GetReservedMemorySize(), withLarge - DefaultAllocator::kLargestKeptBlock);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);

    // A kept block grown past its class moves to the heap below with its content.
    char* grown = static_cast<char*>(allocator.Allocate(40, 16));
    ASSERT_NE(grown, nullptr);
    std::memcpy(grown, "kept content", 13);
    grown = static_cast<char*>(allocator.Reallocate(grown, 5000, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "kept content");
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 5000u);
    allocator.Deallocate(grown);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// A kept block takes its request and 16 bytes of its run, rounded to 16 (a wider alignment adds
// what its padding may need): blocks made in turn from a fresh run lie that far apart, whole and
// apart, with their sizes and the bookkeeping counted, and go back to the run they came from.
TEST(DefaultAllocatorTests, KeptBlocksArePackedAtTheirRequestAndSixteenBytes)
{
    struct Row
    {
        size_t size;
        size_t alignment;
        size_t slotBytes;
    };
    for (const Row& row : {Row{0, 16, 32}, Row{1, 16, 32}, Row{128, 16, 144}, Row{264, 16, 288}, Row{1001, 16, 1024},
                           Row{100, 32, 144}, Row{100, 64, 176}})
    {
        SCOPED_TRACE(testing::Message() << row.size << "/" << row.alignment);
        DefaultAllocator allocator("TEST_PACKED", true);
        unsigned char* blocks[4] = {};
        for (int i = 0; i < 4; ++i)
        {
            blocks[i] = static_cast<unsigned char*>(allocator.Allocate(row.size, row.alignment));
            ASSERT_NE(blocks[i], nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % row.alignment, 0u);
            EXPECT_EQ(allocator.GetPtrSize(blocks[i]), row.size);
            EXPECT_TRUE(allocator.Contains(blocks[i]));
            std::memset(blocks[i], 0x40 + i, row.size);
        }
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 4 * row.size);
        const size_t bookkeeping = allocator.GetBookkeepingMemorySize();
        // At the default alignment every slot starts its block at the same offset.
        if (row.alignment == 16)
        {
            for (int i = 1; i < 4; ++i)
                EXPECT_EQ(size_t(blocks[i] - blocks[i - 1]), row.slotBytes);
        }
        else
        {
            EXPECT_LE(size_t(blocks[3] - blocks[0]), 3 * row.slotBytes + row.alignment - 16);
        }
        for (int i = 0; i < 4; ++i)
        {
            if (row.size != 0)
            {
                EXPECT_EQ(blocks[i][0], 0x40 + i);
                EXPECT_EQ(blocks[i][row.size - 1], 0x40 + i);
            }
            EXPECT_TRUE(allocator.TryDeallocate(blocks[i]));
        }
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        // Each block's bookkeeping was its slot beyond its request (the owner table's stays).
        EXPECT_EQ(bookkeeping - allocator.GetBookkeepingMemorySize(), 4 * (row.slotBytes - row.size));
        // The last one released serves the next request of its size.
        EXPECT_EQ(allocator.Allocate(row.size, row.alignment), blocks[3]);
        allocator.Deallocate(blocks[3]);
    }
}

// The sizes at the edge of the kept ones, at the default alignment (which takes its raw size and
// padding without the general computation) and at a wider one: each block holds its whole request
// with its size and ownership answered; a block of a kept raw size stays held when released, one
// byte more goes back to the heap below.
TEST(DefaultAllocatorTests, TheLargestKeptRequestAndTheOneBeyondIt)
{
    const size_t largestAtDefault = DefaultAllocator::kLargestKeptBlock - AllocationHeader::Overhead(16);
    const size_t largestAt32 = DefaultAllocator::kLargestKeptBlock - AllocationHeader::Overhead(32);
    struct Row
    {
        size_t size;
        size_t alignment;
        bool kept;
    };
    for (const Row& row : {Row{1, 16, true}, Row{largestAtDefault, 16, true}, Row{largestAtDefault + 1, 16, false},
                           Row{largestAt32, 32, true}, Row{largestAt32 + 1, 32, false}})
    {
        DefaultAllocator allocator("TEST_KEPT_EDGE", true);
        void* pointer = allocator.Allocate(row.size, row.alignment);
        ASSERT_NE(pointer, nullptr) << row.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % row.alignment, 0u) << row.size;
        EXPECT_EQ(allocator.GetPtrSize(pointer), row.size);
        EXPECT_TRUE(allocator.Contains(pointer));
        EXPECT_TRUE(allocator.Contains(static_cast<char*>(pointer) + 15));
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), row.size);
        std::memset(pointer, 0xEF, row.size);
        const size_t reserved = allocator.GetReservedMemorySize();
        EXPECT_TRUE(allocator.TryDeallocate(pointer));
        EXPECT_FALSE(allocator.Contains(pointer));
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        if (row.kept)
            EXPECT_EQ(allocator.GetReservedMemorySize(), reserved) << row.size;
        else
            EXPECT_LT(allocator.GetReservedMemorySize(), reserved) << row.size;
    }
}

// A run answers for the addresses it spans: only a live block's granule is owned. The bytes before
// a block, a released slot and the slots not yet handed out are not, and releasing any of them
// changes nothing; a block outside runs is still answered for by the table.
TEST(DefaultAllocatorTests, ARunOwnsOnlyTheGranulesOfItsLiveBlocks)
{
    DefaultAllocator allocator("TEST_RUN_OWNERSHIP", true);
    auto* first = static_cast<char*>(allocator.Allocate(100, 16));
    auto* second = static_cast<char*>(allocator.Allocate(100, 16));
    auto* third = static_cast<char*>(allocator.Allocate(100, 16));
    auto* aligned = static_cast<char*>(allocator.Allocate(100, 64));
    auto* large = static_cast<char*>(allocator.Allocate(4000, 16));
    ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr && aligned != nullptr && large != nullptr);
    ASSERT_EQ(second - first, 128);
    ASSERT_EQ(third - second, 128);
    allocator.Deallocate(second);
    const size_t allocated = allocator.GetAllocatedMemorySize();
    const size_t reserved = allocator.GetReservedMemorySize();
    for (char* address : {first - 16, first - 1, first + 16, second, second + 15, third + 128, third + 256,
                          aligned - 16, aligned + 16, large - 16, large + 16})
    {
        EXPECT_FALSE(allocator.Contains(address)) << address - first;
        EXPECT_FALSE(allocator.TryDeallocate(address)) << address - first;
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), allocated);
    EXPECT_EQ(allocator.GetReservedMemorySize(), reserved);
    for (char* live : {first, first + 15, third, aligned, aligned + 15, large, large + 15})
        EXPECT_TRUE(allocator.Contains(live)) << live - first;
    // The released slot serves the next request of its class, owned again.
    EXPECT_EQ(allocator.Allocate(100, 16), second);
    EXPECT_TRUE(allocator.Contains(second));
    for (char* pointer : {first, second, third, aligned, large})
        EXPECT_TRUE(allocator.TryDeallocate(pointer));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// Many runs of several classes, opened and given back in turn, keep the run directory exact as it
// grows and as its entries move on removal: every live block stays owned, every released one not.
TEST(DefaultAllocatorTests, ManyRunsOpenedAndGivenBackKeepOwnership)
{
    const size_t run = DefaultAllocator::kRunBytes;
    DefaultAllocator allocator("TEST_MANY_RUNS", true);
    std::vector<void*> blocks;
    for (size_t i = 0; i < 600 * run / 512; ++i)
    {
        void* pointer = allocator.Allocate(i % 3 == 0 ? 496 : i % 3 == 1 ? 240 : 1000, 16);
        ASSERT_NE(pointer, nullptr);
        blocks.push_back(pointer);
    }
    // Release every block of whole stretches, emptying runs here and there, then check all.
    std::vector<bool> released(blocks.size(), false);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if ((i / 200) % 3 == 1)
        {
            ASSERT_TRUE(allocator.TryDeallocate(blocks[i])) << i;
            released[i] = true;
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(allocator.Contains(blocks[i]), !released[i]) << i;
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(allocator.TryDeallocate(blocks[i]), !released[i]) << i;
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_LE(allocator.GetReservedMemorySize(), (3 + DefaultAllocator::kKeptEmptyRuns) * run);
}

// Kept blocks come from runs of their size class: a class spreads over as many runs as its live
// blocks need, an emptied run goes back unless it is its class's last or one of the few empty ones
// kept, and a block moved to another class by a reallocation keeps its content.
TEST(DefaultAllocatorTests, RunsOfKeptBlocksGoBackWhenEmptiedBeyondTheFewKept)
{
    const size_t run = DefaultAllocator::kRunBytes;
    const size_t kept = DefaultAllocator::kKeptEmptyRuns;
    DefaultAllocator allocator("TEST_RUNS", true);
    std::vector<void*> blocks;
    for (size_t i = 0; blocks.size() < (kept + 4) * run / 200; ++i)
    {
        void* pointer = allocator.Allocate(200, 16);
        ASSERT_NE(pointer, nullptr);
        std::memset(pointer, int(i), 200); // a block shared with another would be overwritten
        blocks.push_back(pointer);
    }
    const size_t reserved = allocator.GetReservedMemorySize();
    EXPECT_EQ(reserved % run, 0u);
    EXPECT_GE(reserved, (kept + 4) * run);
    EXPECT_LE(reserved, blocks.size() * 256 + run); // packed: a block and its prefix take 240 bytes
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[199], static_cast<unsigned char>(i)) << i;
    // Every other block first: no run empties, so none goes back.
    for (size_t i = 0; i < blocks.size(); i += 2)
        allocator.Deallocate(blocks[i]);
    EXPECT_EQ(allocator.GetReservedMemorySize(), reserved);
    for (size_t i = 1; i < blocks.size(); i += 2)
        allocator.Deallocate(blocks[i]);
    EXPECT_EQ(allocator.GetReservedMemorySize(), kept * run);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    for (void* pointer : blocks)
        EXPECT_FALSE(allocator.TryDeallocate(pointer));

    // Another class takes a run of its own; a reallocation into it moves the content across.
    char* small = static_cast<char*>(allocator.Allocate(40, 16));
    ASSERT_NE(small, nullptr);
    std::memcpy(small, "run content", 12);
    char* moved = static_cast<char*>(allocator.Reallocate(small, 300, 32));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 32, 0u);
    EXPECT_STREQ(moved, "run content");
    EXPECT_FALSE(allocator.Contains(small));
    EXPECT_EQ(allocator.GetPtrSize(moved), 300u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 300u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), (kept + 2) * run);
    // Each class keeps its last run, however many empty runs others keep.
    allocator.Deallocate(moved);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), (kept + 2) * run);
}

// Blocks of every kept class at several alignments, made and released in a shuffled order: the
// table's recent leaves are reached and missed in turn, and each way keeps ownership and counters
// exact, refusing a second release and a pointer inside a live block while its neighbours live.
TEST(DefaultAllocatorTests, KeptBlocksOfEveryClassInterleavedKeepOwnershipAndCounters)
{
    DefaultAllocator allocator("TEST_INTERLEAVED", true);
    struct Live
    {
        unsigned char* pointer;
        size_t size;
        unsigned char stamp;
    };
    std::vector<Live> live;
    size_t liveBytes = 0;
    uint32_t state = 777;
    const auto next = [&state](uint32_t bound)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    const size_t alignments[] = {16, 32, 64};
    const size_t classCount = DefaultAllocator::kLargestKeptBlock / 16;
    for (int step = 0; step < 30000; ++step)
    {
        if (live.size() < 8 || (live.size() < 3000 && next(3) != 0))
        {
            const size_t alignment = alignments[next(3)];
            const size_t overhead = AllocationHeader::Overhead(alignment);
            const size_t rawSize = (next(uint32_t(classCount)) + 1) * 16;
            const size_t size = rawSize > overhead ? rawSize - overhead - next(16) % (rawSize - overhead) : 1;
            auto* pointer = static_cast<unsigned char*>(allocator.Allocate(size, alignment));
            ASSERT_NE(pointer, nullptr) << step;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u) << step;
            ASSERT_EQ(allocator.GetPtrSize(pointer), size) << step;
            const auto stamp = static_cast<unsigned char>(step);
            std::memset(pointer, stamp, size);
            live.push_back({pointer, size, stamp});
            liveBytes += size;
        }
        else
        {
            const size_t index = next(uint32_t(live.size()));
            const Live block = live[index];
            live[index] = live.back();
            live.pop_back();
            // A block handed to two holders would have been overwritten by the other.
            ASSERT_EQ(block.pointer[0], block.stamp) << step;
            ASSERT_EQ(block.pointer[block.size - 1], block.stamp) << step;
            if (block.size > 16)
            {
                ASSERT_FALSE(allocator.TryDeallocate(block.pointer + 16)) << step;
            }
            ASSERT_TRUE(allocator.TryDeallocate(block.pointer)) << step;
            ASSERT_FALSE(allocator.TryDeallocate(block.pointer)) << step;
            ASSERT_FALSE(allocator.Contains(block.pointer)) << step;
            liveBytes -= block.size;
        }
        ASSERT_EQ(allocator.GetAllocatedMemorySize(), liveBytes) << step;
    }
    for (const Live& block : live)
    {
        EXPECT_TRUE(allocator.Contains(block.pointer));
        EXPECT_EQ(block.pointer[block.size - 1], block.stamp);
        allocator.Deallocate(block.pointer);
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize() % DefaultAllocator::kRunBytes, 0u);
    EXPECT_LE(allocator.GetReservedMemorySize(),
              (classCount + DefaultAllocator::kKeptEmptyRuns) * DefaultAllocator::kRunBytes);
}

TEST(NewDeleteAllocatorTests, OwnsExactlyTheStartsOfItsBlocks)
{
    IphoneNewLabelAllocator allocator("TEST new_delete");
    void* pointer = allocator.Allocate(100, 16);
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(allocator.Contains(pointer));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(pointer) + 8));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(pointer) + 48));
    EXPECT_GE(allocator.GetSystemBlockSize(pointer), 100u);
    EXPECT_EQ(allocator.GetPtrSize(pointer), allocator.GetSystemBlockSize(pointer));

    // A block of the system heap that this allocator never handed out is not its own.
    void* foreign = malloc(100);
    EXPECT_FALSE(allocator.Contains(foreign));
    free(foreign);

    memcpy(pointer, "content", 8);
    for (size_t alignment : {size_t(16), size_t(64)})
    {
        void* moved = allocator.Reallocate(pointer, 5000, alignment);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % alignment, 0u);
        EXPECT_STREQ(static_cast<char*>(moved), "content");
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != pointer)
        {
            EXPECT_FALSE(allocator.Contains(pointer));
        }
        pointer = moved;
    }
    allocator.Deallocate(pointer);
    EXPECT_FALSE(allocator.Contains(pointer));
    allocator.Deallocate(nullptr);
    EXPECT_FALSE(allocator.Contains(nullptr));
}

namespace
{
// Six threads allocating (with resize, growing every seventh block too) and releasing at once in
// one allocator: each block holds its holder's stamp until released, so a block handed to two
// holders at once shows. Answers how many checks failed.
int StampedBlocksUnderContention(BaseAllocator& allocator, int rounds, size_t sizeStep, size_t sizeSpread,
                                 bool resize)
{
    struct Context
    {
        BaseAllocator& allocator;
        int rounds;
        size_t sizeStep;
        size_t sizeSpread;
        bool resize;
        std::atomic<int> failures{0};
        std::atomic<int> nextStamp{1};
    } context{allocator, rounds, sizeStep, sizeSpread, resize};
    const bool ran = ovrintest::RunOnEngineThreads(
        6,
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            const int stamp = context->nextStamp.fetch_add(1);
            std::vector<void*> held;
            const auto release = [context, stamp](void* pointer)
            {
                if (*static_cast<int*>(pointer) != stamp)
                    context->failures.fetch_add(1);
                context->allocator.Deallocate(pointer);
            };
            for (int i = 0; i < context->rounds; ++i)
            {
                const size_t size = 16 + (size_t(i) * context->sizeStep) % context->sizeSpread;
                void* pointer = context->allocator.Allocate(size, 16);
                if (pointer == nullptr || !context->allocator.Contains(pointer))
                {
                    context->failures.fetch_add(1);
                    continue;
                }
                *static_cast<int*>(pointer) = stamp;
                if (context->resize && i % 7 == 0)
                {
                    pointer = context->allocator.Reallocate(pointer, 9000, 16);
                    if (pointer == nullptr || *static_cast<int*>(pointer) != stamp)
                    {
                        context->failures.fetch_add(1);
                        continue;
                    }
                }
                held.push_back(pointer);
                if (held.size() > 32)
                {
                    release(held.front());
                    held.erase(held.begin());
                }
            }
            for (void* pointer : held)
                release(pointer);
            return 0;
        },
        &context);
    return context.failures.load() + (ran ? 0 : 1);
}
}

TEST(HeapAllocatorConcurrencyTests, DefaultAllocatorUnderContention)
{
    for (bool keepReleasedBlocks : {false, true})
    {
        DefaultAllocator allocator("TEST_SHARED", keepReleasedBlocks);
        EXPECT_EQ(StampedBlocksUnderContention(allocator, 2000, 1, 200, false), 0) << keepReleasedBlocks;
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        if (!keepReleasedBlocks)
        {
            EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
        }
    }
}

// The locked pooled heap, its pools small enough to come and go under the threads, and resized
// blocks moving between pools and large allocations.
TEST(HeapAllocatorConcurrencyTests, PooledHeapUnderContention)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(32 * 1024, 0, true, "TEST_SHARED_POOLS");
    EXPECT_EQ(StampedBlocksUnderContention(heap, 3000, 37, 3000, true), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}
