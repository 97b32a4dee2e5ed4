#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace
{
// The map as a bare hash map of the same settings would be: its bucket order is the order every
// walk of live objects follows, so the map's own must match it after any history of edits.
class ReferenceMap
    : public google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>>
{
public:
    explicit ReferenceMap(size_t bucketCount)
    {
        set_empty_key(kInstanceIDMapEmptyKey);
        set_deleted_key(kInstanceIDMapDeletedKey);
        set_resizing_parameters(0.2f, 0.5f);
        resize(bucketCount / 2 - 1);
    }
};

std::vector<std::pair<int32_t, Object*>> BucketOrder(InstanceIDMap& map)
{
    std::vector<std::pair<int32_t, Object*>> order;
    for (const auto& [instanceID, object] : map)
        order.emplace_back(instanceID, object);
    return order;
}

std::vector<std::pair<int32_t, Object*>> BucketOrder(const ReferenceMap& map)
{
    std::vector<std::pair<int32_t, Object*>> order;
    for (const auto& [instanceID, object] : map)
        order.emplace_back(instanceID, object);
    return order;
}

Object* FakeObject(uintptr_t n)
{
    return reinterpret_cast<Object*>((n + 1) * 16);
}

// Rounds of inserts and erases of IDs as the engine hands them out (counting up from the files,
// down from -12), with repeats refused, erases naming the wrong object ignored, IDs beyond the
// paged table and growth and shrinking of the buckets on the way.
// Every ID, to the ends of the 32-bit range, has its slot, and the memory behind a slot goes back
// once its last entry does, but for a few emptied pages and chunks kept for the next ones: a long
// session's fresh IDs march far from zero, and a level's IDs come and go with it.
TEST(InstanceIDMap, IDsAcrossTheWholeRangeAreFoundAndGiveTheirMemoryBack)
{
    ovrintest::StartEngineForTests();
    const std::vector<int32_t> farIDs = {-2147483647 - 1, -2147483647, 2147483647, -(int32_t(1) << 26) - 2,
                                         int32_t(1) << 26, (int32_t(1) << 22) - 1, int32_t(1) << 22, -12, 0, 1};
    // As many IDs on one page: a round of them leaves the edit log at the capacity a round needs.
    std::vector<int32_t> nearIDs;
    for (int32_t id = 100; nearIDs.size() < farIDs.size(); id += 4)
        nearIDs.push_back(id);
    BaseAllocator* stl = EngineMemoryManager::Instance().AllocatorForLabel(kMemSTL);
    ASSERT_NE(stl, nullptr);
    InstanceIDMap map(1024);
    const auto round = [&map](const std::vector<int32_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_TRUE(map.Insert(ids[i], FakeObject(i))) << ids[i];
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ(map.Find(ids[i]), FakeObject(i)) << ids[i];
            EXPECT_EQ(map.Find(ids[i] ^ 2), nullptr) << ids[i]; // a neighbour on the same page
        }
        for (size_t i = 0; i < ids.size(); ++i)
            map.Erase(ids[i], FakeObject(i));
        for (int32_t id : ids)
            EXPECT_EQ(map.Find(id), nullptr) << id;
    };
    round(nearIDs);
    const size_t held = stl->GetAllocatedMemorySize();
    round(farIDs);
    // The near round kept one page and one chunk; the far round's many keep at most three more of
    // each, and every later round reuses them.
    const size_t kPageBytes = 4096 * sizeof(Object*);
    const size_t kChunkBytes = 1024 * 16 + 16; // a record per page, and the count
    const size_t keptAfterFar = stl->GetAllocatedMemorySize();
    EXPECT_GE(keptAfterFar, held);
    EXPECT_LE(keptAfterFar, held + 3 * (kPageBytes + kChunkBytes));
    for (int again = 0; again < 2; ++again)
    {
        round(farIDs);
        EXPECT_EQ(stl->GetAllocatedMemorySize(), keptAfterFar) << "round " << again;
        round(nearIDs);
        EXPECT_EQ(stl->GetAllocatedMemorySize(), keptAfterFar) << "round " << again;
    }
    EXPECT_EQ(map.size(), 0u);
}

// The ID at an earlier ID's slot offset, on the page of a later one: a page or chunk given up by
// one round and reused by the next must not show the earlier round's entries there.
int32_t AtSlotOffsetOnPageOf(int32_t earlier, int32_t page)
{
    const uint32_t kPageEntries = 4096;
    // Within its sign's half, a slot is a non-negative ID's value or a negative one's bits flipped.
    const auto slot = [](int32_t id) { return id >= 0 ? uint32_t(id) : ~uint32_t(id); };
    const uint32_t index = slot(page) / kPageEntries * kPageEntries + slot(earlier) % kPageEntries;
    return page >= 0 ? int32_t(index) : int32_t(~index);
}

TEST(InstanceIDMap, APageOrChunkUsedAgainHoldsNoneOfItsEarlierEntries)
{
    ovrintest::StartEngineForTests();
    // Each round on one page: another page of the same chunk, another chunk, the other sign.
    const std::vector<std::vector<int32_t>> rounds = {
        {100, 104, 4000}, {5000, 5002, 8190}, {(1 << 22) + 6, (1 << 22) + 4094}, {-12, -14, -4094}, {102, 4002}};
    BaseAllocator* stl = EngineMemoryManager::Instance().AllocatorForLabel(kMemSTL);
    ASSERT_NE(stl, nullptr);
    InstanceIDMap map(1024);
    size_t held = 0;
    for (size_t round = 0; round < rounds.size(); ++round)
    {
        const std::vector<int32_t>& ids = rounds[round];
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_TRUE(map.Insert(ids[i], FakeObject(i))) << ids[i];
        for (size_t earlier = 0; earlier < round; ++earlier)
            for (int32_t id : rounds[earlier])
            {
                EXPECT_EQ(map.Find(id), nullptr) << id;
                const int32_t sameSlot = AtSlotOffsetOnPageOf(id, ids[0]);
                if (std::find(ids.begin(), ids.end(), sameSlot) == ids.end())
                    EXPECT_EQ(map.Find(sameSlot), nullptr) << sameSlot;
            }
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(map.Find(ids[i]), FakeObject(i)) << ids[i];
        for (size_t i = 0; i < ids.size(); ++i)
            map.Erase(ids[i], FakeObject(i));
        EXPECT_EQ(map.size(), 0u);
        EXPECT_TRUE(BucketOrder(map).empty()); // applies the edit log, which keeps its capacity
        // A round on one page holds what the first did, whichever page it was.
        if (round == 0)
            held = stl->GetAllocatedMemorySize();
        else
            EXPECT_EQ(stl->GetAllocatedMemorySize(), held) << "round " << round;
    }
}

TEST(InstanceIDMap, FindsAndBucketOrderMatchAHashMapOfTheSameSettingsAfterAnyEdits)
{
    ovrintest::StartEngineForTests();
    // Fewer buckets than the engine's map starts with, so that a short history grows and shrinks them.
    const size_t buckets = 1024;
    InstanceIDMap map(buckets);
    ReferenceMap reference(buckets);
    std::mt19937 random(17);
    std::vector<int32_t> live;
    int32_t nextFileID = 2, nextFreshID = -12;
    const int32_t farIDs[] = {int32_t(1) << 27, -(int32_t(1) << 27), 2147483647, -2147483647 - 1, (1 << 26) - 1, -(1 << 26)};
    uintptr_t objects = 0;
    for (int round = 0; round < 6; ++round)
    {
        // Grow past the initial buckets in the even rounds, shrink towards a few in the odd ones.
        const int edits = round % 2 == 0 ? 6000 : 0;
        for (int i = 0; i < edits; ++i)
        {
            int32_t id;
            switch (random() % 8)
            {
            case 0: id = farIDs[random() % std::size(farIDs)]; break;
            case 1: id = live.empty() ? 4 : live[random() % live.size()]; break; // taken: refused
            case 2: id = nextFreshID -= 2; break;
            default: id = nextFileID += 2; break;
            }
            Object* object = FakeObject(objects++);
            const bool added = map.Insert(id, object);
            ASSERT_EQ(added, reference.insert({id, object}).second) << id;
            if (added)
                live.push_back(id);
            if (random() % 3 == 0 && !live.empty())
            {
                // An erase naming another object leaves the entry.
                const size_t pick = random() % live.size();
                map.Erase(live[pick], FakeObject(objects++));
                ASSERT_EQ(map.Find(live[pick]), reference[live[pick]]);
            }
            if (random() % 4 == 0 && !live.empty())
            {
                // A real erase among the inserts: later inserts probe past its deleted bucket.
                const size_t pick = random() % live.size();
                const int32_t erased = live[pick];
                map.Erase(erased, reference[erased]);
                reference.erase(erased);
                live[pick] = live.back();
                live.pop_back();
            }
        }
        std::shuffle(live.begin(), live.end(), random);
        // Round 3 erases everything: the next insert shrinks an empty table.
        const size_t keep = round % 2 == 0 ? live.size() / 2 : round == 3 ? 0 : live.size() / 50;
        while (live.size() > keep)
        {
            const int32_t id = live.back();
            live.pop_back();
            Object* object = reference[id];
            map.Erase(id, object);
            reference.erase(id);
            ASSERT_EQ(map.Find(id), nullptr) << id;
        }
        // A few inserts after the erases: the buckets shrink on the next insert.
        for (int i = 0; i < 3; ++i)
        {
            const int32_t id = nextFileID += 2;
            Object* object = FakeObject(objects++);
            map.Insert(id, object);
            reference.insert({id, object});
            live.push_back(id);
        }
        for (int32_t id : live)
            ASSERT_EQ(map.Find(id), reference[id]) << id;
        EXPECT_EQ(map.size(), reference.size());
        EXPECT_EQ(BucketOrder(map), BucketOrder(reference)) << "round " << round;
    }
    // The keys that mark free buckets are never entries.
    EXPECT_FALSE(map.Insert(kInstanceIDMapEmptyKey, FakeObject(objects++)));
    EXPECT_FALSE(map.Insert(kInstanceIDMapDeletedKey, FakeObject(objects++)));
    EXPECT_EQ(map.Find(kInstanceIDMapEmptyKey), nullptr);
    EXPECT_EQ(map.Find(kInstanceIDMapDeletedKey), nullptr);
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.size(), reference.size());
    EXPECT_EQ(BucketOrder(map), BucketOrder(reference));
}

// An insert of a present ID is refused, but as in the hash map it still makes the growth check
// first, and with it a pending shrink: a later shrink then starts from the shrunk buckets, whose
// order differs from the larger table's.
TEST(InstanceIDMap, RefusedInsertShrinksWhenTheHashMapWould)
{
    ovrintest::StartEngineForTests();
    struct Case
    {
        const char* name;
        int32_t firstID, step; // dense IDs from the files or fresh ones, or far IDs
    };
    const Case cases[] = {
        {"file IDs", 2, 2},
        {"fresh IDs", -12, -2},
        {"far IDs", int32_t(1) << 27, 7},
    };
    for (const Case& c : cases)
    {
        const size_t buckets = 1024;
        InstanceIDMap map(buckets);
        ReferenceMap reference(buckets);
        std::vector<int32_t> ids;
        for (int i = 0; i < 500; ++i)
            ids.push_back(c.firstID + i * c.step);
        uintptr_t objects = 0;
        const auto insert = [&](int32_t id) {
            Object* object = FakeObject(objects++);
            ASSERT_EQ(map.Insert(id, object), reference.insert({id, object}).second) << c.name << " " << id;
        };
        const auto erase = [&](int32_t id) {
            map.Erase(id, reference[id]);
            reference.erase(id);
        };
        for (int32_t id : ids)
            insert(id);
        for (int i = 100; i < 500; ++i)
            erase(ids[i]);
        insert(ids[0]); // refused: the hash map shrinks here, to 256 buckets
        for (int i = 40; i < 100; ++i)
            erase(ids[i]);
        insert(c.firstID + 1000 * c.step); // shrinks again, to 128
        EXPECT_EQ(map.size(), reference.size()) << c.name;
        EXPECT_EQ(BucketOrder(map), BucketOrder(reference)) << c.name;
    }
}

// Rounds of objects made and then destroyed, as a level's objects are: the map follows the hash
// map's counts ahead of its buckets and skips the buckets for a round that empties them, which must
// leave the same bucket order whatever the round's size (below and above the starting buckets,
// past the map's first size), whether objects outlive it and whether a walk comes between rounds.
TEST(InstanceIDMap, RoundsOfMadeAndDestroyedObjectsKeepTheHashMapsBucketOrder)
{
    ovrintest::StartEngineForTests();
    struct Round
    {
        int inserts;
        int kept; // live entries left after the round's erases
    };
    struct Case
    {
        const char* name;
        std::vector<Round> rounds;
        bool walkAfterEachRound;
    };
    const Case cases[] = {
        {"rounds within the starting buckets", {{10, 0}, {12, 0}, {15, 0}}, false},
        {"rounds that grow the buckets", {{100, 0}, {3000, 0}, {40, 0}}, false},
        {"one object outlives each round", {{100, 1}, {3000, 1}, {40, 1}}, false},
        {"erases and inserts mixed before the table empties", {{600, 300}, {200, 0}, {50, 0}}, false},
        {"walks between rounds", {{100, 0}, {3000, 0}, {40, 0}}, true},
    };
    for (const Case& c : cases)
    {
        const size_t buckets = 1024;
        InstanceIDMap map(buckets);
        ReferenceMap reference(buckets);
        std::mt19937 random(5);
        std::vector<int32_t> live;
        int32_t nextFileID = 2, nextFreshID = -12, nextFarID = int32_t(1) << 27;
        uintptr_t objects = 0;
        const auto insert = [&](int32_t id) {
            Object* object = FakeObject(objects++);
            ASSERT_EQ(map.Insert(id, object), reference.insert({id, object}).second) << c.name << " " << id;
            live.push_back(id);
        };
        for (const Round& round : c.rounds)
        {
            for (int i = 0; i < round.inserts; ++i)
            {
                switch (i % 5)
                {
                case 0: insert(nextFileID += 2); break;
                case 1: insert(nextFarID += 3); break;
                default: insert(nextFreshID -= 2); break;
                }
            }
            std::shuffle(live.begin(), live.end(), random);
            while (live.size() > size_t(round.kept))
            {
                const int32_t id = live.back();
                live.pop_back();
                map.Erase(id, reference[id]);
                reference.erase(id);
            }
            ASSERT_EQ(map.size(), reference.size()) << c.name;
            if (c.walkAfterEachRound)
                ASSERT_EQ(BucketOrder(map), BucketOrder(reference)) << c.name;
        }
        for (int i = 0; i < 20; ++i)
            insert(nextFreshID -= 2);
        for (int32_t id : live)
            ASSERT_EQ(map.Find(id), reference[id]) << c.name << " " << id;
        EXPECT_EQ(BucketOrder(map), BucketOrder(reference)) << c.name;
    }
}

// Many short rounds of random sizes around the starting buckets, erases mixed into some, each
// history compared only at its end (a walk applies the logged edits and would end the history).
TEST(InstanceIDMap, ShortRandomRoundsKeepTheHashMapsBucketOrder)
{
    ovrintest::StartEngineForTests();
    for (unsigned seed = 1; seed <= 400; ++seed)
    {
        InstanceIDMap map(64);
        ReferenceMap reference(64);
        std::mt19937 random(seed);
        std::vector<int32_t> live;
        int32_t nextFreshID = -12;
        uintptr_t objects = 0;
        const auto insert = [&] {
            const int32_t id = nextFreshID -= 2;
            Object* object = FakeObject(objects++);
            map.Insert(id, object);
            reference.insert({id, object});
            live.push_back(id);
        };
        const auto eraseOne = [&] {
            const size_t pick = random() % live.size();
            const int32_t id = live[pick];
            live[pick] = live.back();
            live.pop_back();
            map.Erase(id, reference[id]);
            reference.erase(id);
        };
        const auto insertSome = [&](int inserts) {
            for (int i = 0; i < inserts; ++i)
            {
                insert();
                if (random() % 6 == 0)
                    eraseOne();
            }
        };
        const int rounds = 1 + int(seed % 20);
        for (int round = 0; round < rounds; ++round)
        {
            insertSome(int(random() % 40));
            const size_t kept = random() % 4 == 0 ? random() % 3 : 0;
            while (live.size() > kept)
                eraseOne();
        }
        // A last round that keeps its objects shows where the buckets stand.
        insertSome(1 + int(random() % 30));
        ASSERT_EQ(map.size(), reference.size()) << "seed " << seed;
        ASSERT_EQ(BucketOrder(map), BucketOrder(reference)) << "seed " << seed;
    }
}
}

// A run inserted at once leaves the map as the same inserts one by one: the same answers, finds,
// sizes and bucket order (checked against the hash map), whatever the run holds and whatever
// edits came before it.
TEST(InstanceIDMap, ARunInsertedAtOnceEndsAsItsInsertsOneByOne)
{
    ovrintest::StartEngineForTests();
    struct Case
    {
        const char* name;
        int before;     // single inserts before the run
        int erased;     // of them, erased before the run (deleted buckets)
        int runLength;
        bool repeats;   // the run names live IDs and its own IDs again
        bool reserved;  // the run holds the keys that mark free buckets
        bool walkFirst; // the log is applied before the run
    };
    const Case cases[] = {
        {"a file's objects into an empty map", 0, 0, 5000, false, false, false},
        {"a short run", 3, 0, 7, false, false, false},
        {"after inserts", 300, 0, 3000, false, false, false},
        {"after erases, deleted buckets ahead", 600, 400, 2000, false, false, false},
        {"after a walk", 300, 100, 2000, false, false, true},
        {"repeated and live IDs refused", 200, 0, 2000, true, false, false},
        {"free-bucket keys skipped", 50, 0, 100, false, true, false},
        {"the map emptied before the run", 500, 500, 1500, false, false, false},
    };
    for (const Case& c : cases)
    {
        const size_t buckets = 1024;
        InstanceIDMap map(buckets);
        InstanceIDMap oneByOne(buckets);
        ReferenceMap reference(buckets);
        std::mt19937 random(11);
        std::vector<int32_t> live;
        int32_t nextFileID = 2, nextFreshID = -12;
        uintptr_t objects = 0;
        for (int i = 0; i < c.before; ++i)
        {
            const int32_t id = i % 3 == 0 ? (nextFreshID -= 2) : (nextFileID += 2);
            Object* object = FakeObject(objects++);
            map.Insert(id, object);
            oneByOne.Insert(id, object);
            reference.insert({id, object});
            live.push_back(id);
        }
        std::shuffle(live.begin(), live.end(), random);
        for (int i = 0; i < c.erased; ++i)
        {
            const int32_t id = live.back();
            live.pop_back();
            map.Erase(id, reference[id]);
            oneByOne.Erase(id, reference[id]);
            reference.erase(id);
        }
        if (c.walkFirst)
        {
            ASSERT_EQ(BucketOrder(map), BucketOrder(reference)) << c.name;
            ASSERT_EQ(BucketOrder(oneByOne), BucketOrder(reference)) << c.name;
        }
        // As a file's objects arrive: IDs up in steps, here and there one far off or fresh.
        std::vector<InstanceIDBucket> run;
        for (int i = 0; i < c.runLength; ++i)
        {
            int32_t id = i % 97 == 0 ? (int32_t(1) << 27) + i : i % 13 == 0 ? (nextFreshID -= 2) : (nextFileID += 2);
            if (c.repeats && i % 5 == 0)
                id = i % 2 == 0 && !live.empty() ? live[size_t(i) % live.size()] : run[size_t(i) / 2].instanceID;
            if (c.reserved && i % 7 == 0)
                id = i % 2 == 0 ? kInstanceIDMapEmptyKey : kInstanceIDMapDeletedKey;
            run.push_back({id, FakeObject(objects++)});
        }
        size_t addedOneByOne = 0;
        for (const InstanceIDBucket& entry : run)
        {
            const bool added = oneByOne.Insert(entry.instanceID, entry.object);
            ASSERT_EQ(added, !IsReservedInstanceIDKey(entry.instanceID) &&
                                 reference.insert({entry.instanceID, entry.object}).second)
                << c.name << " " << entry.instanceID;
            addedOneByOne += added ? 1 : 0;
        }
        EXPECT_EQ(map.InsertEach(run.size(), [&](size_t i) { return run[i]; }), addedOneByOne) << c.name;
        EXPECT_EQ(map.size(), reference.size()) << c.name;
        for (const InstanceIDBucket& entry : run)
            ASSERT_EQ(map.Find(entry.instanceID), oneByOne.Find(entry.instanceID)) << c.name << " " << entry.instanceID;
        // Inserts after the run see the same counts: a later growth or shrink rehashes alike.
        for (int i = 0; i < 40; ++i)
        {
            const int32_t id = nextFileID += 2;
            Object* object = FakeObject(objects++);
            map.Insert(id, object);
            oneByOne.Insert(id, object);
            reference.insert({id, object});
        }
        EXPECT_EQ(BucketOrder(map), BucketOrder(reference)) << c.name;
        EXPECT_EQ(BucketOrder(oneByOne), BucketOrder(reference)) << c.name;
    }
}

// No entry is empty: a null object is refused as a reserved ID is, so the map's count is the number
// of objects a walk finds (the unused-asset collector counts the live objects by it), and the ID
// stays free for its object.
TEST(InstanceIDMap, ANullObjectIsNoEntry)
{
    ovrintest::StartEngineForTests();
    InstanceIDMap map(64);
    ReferenceMap reference(64);
    for (int32_t id : {2, 4, -12})
    {
        EXPECT_FALSE(map.Insert(id, nullptr)) << id;
        EXPECT_EQ(map.Find(id), nullptr) << id;
    }
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(BucketOrder(map).empty());
    uintptr_t objects = 0;
    for (int32_t id : {2, 4, 6, -12})
    {
        Object* object = FakeObject(objects++);
        EXPECT_TRUE(map.Insert(id, object)) << id;
        reference.insert({id, object});
        EXPECT_FALSE(map.Insert(id, nullptr)) << id;
        EXPECT_EQ(map.Find(id), object) << id;
    }
    EXPECT_EQ(map.size(), reference.size());
    EXPECT_EQ(BucketOrder(map), BucketOrder(reference));
}
