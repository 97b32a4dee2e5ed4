#include "Runtime/ObjectModel/Memory/LoadRegion.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace
{
// Counters as differences from a starting snapshot: other tests of the program may hold chunks.
struct CounterChange
{
    LoadRegion::Counters start = LoadRegion::ReadCounters();
    long InUse() const { return long(LoadRegion::ReadCounters().chunksInUse) - long(start.chunksInUse); }
    long Live() const { return long(LoadRegion::ReadCounters().liveObjects) - long(start.liveObjects); }
    long Taken() const { return long(LoadRegion::ReadCounters().chunksTaken) - long(start.chunksTaken); }
};

constexpr size_t kObjectBytes = 200;
// How many of them fill a chunk exactly, whatever the build's slot header.
constexpr size_t kPerChunk = (LoadRegion::kChunkBytes - LoadRegion::Detail::kChunkHeaderBytes) /
                             LoadRegion::Detail::SlotBytes(kObjectBytes);

// Places count objects in one scope, each filled with its number; the scope is closed on return.
std::vector<void*> PlaceInScope(size_t count)
{
    std::vector<void*> objects;
    const LoadRegion::Scope scope;
    for (size_t i = 0; i < count; ++i)
    {
        void* object = LoadRegion::AllocateObject(kObjectBytes);
        if (object == nullptr)
            break;
        // The first and last bytes: the object is addressable, without a full write per object.
        static_cast<char*>(object)[0] = char(i & 0x7F);
        static_cast<char*>(object)[kObjectBytes - 1] = char(i & 0x7F);
        objects.push_back(object);
    }
    return objects;
}

void ReleaseAll(const std::vector<void*>& objects, size_t from = 0, size_t step = 1)
{
    for (size_t i = from; i < objects.size(); i += step)
        FreeLabelled(objects[i], kMemBaseObject);
}
}

TEST(LoadRegionTests, OnlyAnOpenScopePlacesObjectsAndInLoadOrder)
{
    EXPECT_EQ(LoadRegion::AllocateObject(kObjectBytes), nullptr) << "no scope open";
    const LoadRegion::Scope outer;
    void* first = LoadRegion::AllocateObject(kObjectBytes);
    void* second;
    {
        const LoadRegion::Scope nested;
        second = LoadRegion::AllocateObject(48);
    }
    // Still open after the nested scope's end, and the next object follows on.
    void* third = LoadRegion::AllocateObject(16);
    EXPECT_EQ(LoadRegion::AllocateObject(LoadRegion::kLargestObject + 1), nullptr) << "too large";
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    for (void* object : {first, second, third})
    {
        EXPECT_TRUE(LoadRegion::Holds(object));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
    }
    const ptrdiff_t header = LoadRegion::Detail::kSlotHeaderBytes;
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), ptrdiff_t(208) + header);
    EXPECT_EQ(static_cast<char*>(third) - static_cast<char*>(second), ptrdiff_t(48) + header);
    int onStack = 0;
    std::vector<int> onHeap(4);
    EXPECT_FALSE(LoadRegion::Holds(&onStack));
    EXPECT_FALSE(LoadRegion::Holds(onHeap.data()));
    EXPECT_FALSE(LoadRegion::Holds(nullptr));
    for (void* object : {first, second, third})
        FreeLabelled(object, kMemBaseObject);
}

// Only the marked allocation of the object label goes to the region: what an object's constructor
// allocates under the same label after it (a component list, which grows by reallocation) stays
// with the label's allocator, as does everything outside a scope, and what the constructor of an
// object made under another label allocates.
TEST(LoadRegionTests, OnlyTheObjectBeingMadeInAScopeIsPlaced)
{
    struct Case
    {
        const char* name;
        bool inScope;
        bool marked;
        int32_t label;      // the first allocation's
        int32_t laterLabel; // the second's
        bool placed;
    };
    const Case cases[] = {
        {"marked, in a scope", true, true, kMemBaseObject, kMemBaseObject, true},
        {"unmarked", true, false, kMemBaseObject, kMemBaseObject, false},
        {"another label", true, true, kMemDefault, kMemDefault, false},
        {"made under another label, then the object label", true, true, kMemDefault, kMemBaseObject, false},
        {"no scope", false, true, kMemBaseObject, kMemBaseObject, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<void*> blocks;
        {
            std::optional<LoadRegion::Scope> scope;
            if (c.inScope)
                scope.emplace();
            std::optional<LoadRegion::ObjectBeingMade> beingMade;
            if (c.marked)
                beingMade.emplace();
            blocks.push_back(OVRIN_MALLOC(c.label, 64));
            blocks.push_back(OVRIN_MALLOC(c.laterLabel, 64));
        }
        EXPECT_EQ(LoadRegion::Holds(blocks[0]), c.placed);
        for (size_t i = 1; i < blocks.size(); ++i)
            EXPECT_FALSE(LoadRegion::Holds(blocks[i])) << "only the first allocation is the object's";
        FreeLabelled(blocks[0], c.label);
        FreeLabelled(blocks[1], c.laterLabel);
    }
}

TEST(LoadRegionTests, AChunkGoesOnlyWithItsLastObjectAndOnlyOnceItsScopeClosed)
{
    const CounterChange change;
    std::vector<void*> objects;
    {
        const LoadRegion::Scope scope;
        for (size_t i = 0; i < kPerChunk; ++i)
        {
            objects.push_back(LoadRegion::AllocateObject(kObjectBytes));
            memset(objects.back(), int(i & 0x7F), kObjectBytes);
        }
        // Releases while the chunk is still being filled never empty it.
        FreeLabelled(objects[0], kMemBaseObject);
        FreeLabelled(objects[1], kMemBaseObject);
        EXPECT_EQ(change.InUse(), 1);
        EXPECT_EQ(change.Live(), long(kPerChunk) - 2);
        objects.push_back(LoadRegion::AllocateObject(kObjectBytes));
    }
    ASSERT_EQ(objects.size(), kPerChunk + 1);
    EXPECT_EQ(change.InUse(), 2) << "the last object starts a second chunk";
    // Every object but one of the first chunk goes; the one left keeps it, and its bytes.
    ReleaseAll(std::vector<void*>(objects.begin() + 2, objects.begin() + long(kPerChunk) - 1));
    EXPECT_EQ(change.InUse(), 2);
    EXPECT_EQ(change.Live(), 2);
    const unsigned char* kept = static_cast<const unsigned char*>(objects[kPerChunk - 1]);
    EXPECT_EQ(kept[0], (kPerChunk - 1) & 0x7F);
    EXPECT_EQ(kept[kObjectBytes - 1], (kPerChunk - 1) & 0x7F);
    FreeLabelled(objects[kPerChunk - 1], kMemBaseObject);
    EXPECT_EQ(change.InUse(), 1);
    FreeLabelled(objects[kPerChunk], kMemBaseObject);
    EXPECT_EQ(change.InUse(), 0);
    EXPECT_EQ(change.Live(), 0);
    EXPECT_LE(LoadRegion::ReadCounters().emptyChunksKept, LoadRegion::kKeptEmptyChunks);
}

TEST(LoadRegionTests, ManyRoundsOfPlacingAndReleasingTakeNoFurtherChunks)
{
    struct Case
    {
        const char* name;
        size_t chunks; // a round's
        int rounds;
        bool trimmed; // after each round
    };
    const Case cases[] = {
        {"empty chunks kept", 5, 100, false},
        {"pages given back between rounds", LoadRegion::kKeptEmptyChunks + 8, 10, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CounterChange change;
        long takenAfterFirst = 0;
        for (int round = 0; round < c.rounds; ++round)
        {
            const std::vector<void*> objects = PlaceInScope(kPerChunk * c.chunks);
            ASSERT_EQ(objects.size(), kPerChunk * c.chunks);
            // Released in another order than placed: every other object, then the rest.
            ReleaseAll(objects, 1, 2);
            ReleaseAll(objects, 0, 2);
            ASSERT_EQ(change.InUse(), 0) << round;
            ASSERT_EQ(change.Live(), 0) << round;
            if (c.trimmed)
            {
                LoadRegion::GiveBackEmptyChunks();
                ASSERT_EQ(LoadRegion::ReadCounters().emptyChunksKept, LoadRegion::kKeptEmptyChunks) << round;
            }
            if (round == 0)
                takenAfterFirst = change.Taken();
            ASSERT_EQ(change.Taken(), takenAfterFirst) << round;
        }
    }
}

TEST(LoadRegionTests, ConcurrencyObjectsReleasedOnOtherThreadsWhileAndAfterTheirScopeFills)
{
    const CounterChange change;
    const size_t count = kPerChunk * 3;
    std::vector<void*> objects;
    {
        const LoadRegion::Scope scope;
        for (size_t i = 0; i < count; ++i)
            objects.push_back(LoadRegion::AllocateObject(kObjectBytes));
        // Another thread releases the first chunk's objects while this one still fills the last.
        std::thread early([&] { ReleaseAll(std::vector<void*>(objects.begin(), objects.begin() + long(kPerChunk))); });
        early.join();
        EXPECT_EQ(change.Live(), long(count - kPerChunk));
        objects.push_back(LoadRegion::AllocateObject(kObjectBytes));
    }
    // Two threads release the rest, interleaved object by object: each chunk goes exactly once.
    std::thread odd([&] { ReleaseAll(objects, kPerChunk + 1, 2); });
    std::thread even([&] { ReleaseAll(objects, kPerChunk, 2); });
    odd.join();
    even.join();
    EXPECT_EQ(change.InUse(), 0);
    EXPECT_EQ(change.Live(), 0);
    // Every chunk came back once: a round as large as the most chunks held at once (three: the
    // first was emptied and taken again) finds them all.
    const long taken = change.Taken();
    const std::vector<void*> again = PlaceInScope(count);
    ReleaseAll(again);
    EXPECT_EQ(change.Taken(), taken);
}

#if defined(OVRIN_ADDRESS_SANITIZER)
TEST(LoadRegionTests, UsesAndReleasesOfAReleasedObjectAreReported)
{
    struct Case
    {
        const char* name;
        void (*misuse)(volatile char* object);
    };
    const Case cases[] = {
        {"read", [](volatile char* object) { (void)object[8]; }},
        {"write", [](volatile char* object) { object[0] = 1; }},
        {"second release", [](volatile char* object) { FreeLabelled(const_cast<char*>(object), kMemBaseObject); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                std::vector<void*> objects = PlaceInScope(2);
                FreeLabelled(objects[0], kMemBaseObject);
                c.misuse(static_cast<volatile char*>(objects[0]));
            },
            "use-after-poison");
    }
    // Past an object's end lies the next slot's header: unaddressable too.
    EXPECT_DEATH(
        {
            std::vector<void*> objects = PlaceInScope(2);
            (void)static_cast<volatile char*>(objects[0])[kObjectBytes + 8];
        },
        "use-after-poison");
}
#endif
