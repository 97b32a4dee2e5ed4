#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include "tests/ObjectModel/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <sparsehash/dense_hash_map>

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
    EXPECT_EQ(map.Find(kInstanceIDMapEmptyKey), nullptr);
    EXPECT_EQ(map.Find(kInstanceIDMapDeletedKey), nullptr);
    EXPECT_EQ(map.Find(0), nullptr);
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
}
