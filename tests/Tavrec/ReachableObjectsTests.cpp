// The reachable-object search: filters, batches, repeated walks, statics and list growth.

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/ReachableObjects.h"
#include "tests/Tavrec/ReachableObjectsTests.tav.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;
using ovrintest::reachable::Keeper;

namespace
{
// What the callback saw; storage reserved up front, as the callback runs with the world stopped.
struct Seen
{
    // Room for 20000 entries is well above the 6001 objects that the largest walk here reports.
    Seen() { objects.reserve(20000); }
    gc::ScannedVector<TavrecObjectHeader*> objects; // reserved: the callback must not allocate
    std::vector<int32_t> batches;
};

// Matches the search's callback signature; userData is the Seen that was given to Begin. Recording
// the batch sizes separately lets a test see how the objects were divided, not only which ones
// came.
void Collect(TavrecObjectHeader** objects, int32_t count, void* userData)
{
    auto* seen = static_cast<Seen*>(userData);
    seen->objects.insert(seen->objects.end(), objects, objects + count);
    seen->batches.push_back(count);
}

// Links Animal, Dog, Animal, Dog in a ring and returns the first. Four objects are reachable from
// any of them, two of which are dogs.
zoo::Animal* MakeChain()
{
    auto first = New<zoo::Animal>();
    auto dog = New<zoo::Dog>();
    auto second = New<zoo::Animal>();
    auto lastDog = New<zoo::Dog>();
    first->companion = dog;
    dog->companion = second;
    second->companion = lastDog;
    lastDog->companion = first; // a cycle is walked once
    return first;
}

// The walk marks a visited object in the lowest bit of its class pointer. Until that bit is
// cleared, klass is not a usable pointer, so the end of a search must leave it 0.
bool IsUnmarked(TavrecObjectHeader* object)
{
    return (reinterpret_cast<uintptr_t>(object->klass) & 1) == 0;
}
}

TEST(ReachableObjects, FilterReportsSubclassesOnceAcrossWalks)
{
    zoo::Animal* root = MakeChain();
    Seen seen;
    TavrecReachableSearch* search = ReachableObjects::Begin(ClassOf<zoo::Dog>(), 0, &Collect, &seen);
    // A null root is accepted and reports nothing.
    ReachableObjects::FromRoot(nullptr, search);
    EXPECT_TRUE(seen.objects.empty());
    ReachableObjects::FromRoot(root, search);
    // The marks last until End, so a second walk from the same root finds nothing new and the
    // count stays at 2.
    ReachableObjects::FromRoot(root, search);
    // Must come before any look at klass, because End clears the marks.
    ReachableObjects::End(search);
    ASSERT_EQ(seen.objects.size(), 2u);
    for (TavrecObjectHeader* object : seen.objects)
        EXPECT_EQ(object->klass, ClassOf<zoo::Dog>());
    EXPECT_NE(seen.objects[0], seen.objects[1]);
    // The root was filtered out and its companion was reported; both must have been unmarked.
    for (TavrecObjectHeader* object : {static_cast<TavrecObjectHeader*>(root), static_cast<TavrecObjectHeader*>(root->companion.Get())})
        EXPECT_TRUE(IsUnmarked(object));
}

TEST(ReachableObjects, ArraysAreReportedInBatchesOfAtMost64)
{
    auto array = ArrayOf<zoo::Animal*>::New(130);
    for (int32_t i = 0; i < array->Length(); ++i)
        array->Set(i, New<zoo::Dog>());
    Seen seen;
    TavrecReachableSearch* search = ReachableObjects::Begin(ClassOf<zoo::Dog>(), 0, &Collect, &seen);
    ReachableObjects::FromRoot(array, search);
    ReachableObjects::End(search);
    // 130 = 64 + 64 + 2. The array itself is no Dog, so it takes no place in a batch.
    EXPECT_EQ(seen.batches, (std::vector<int32_t>{64, 64, 2}));
    EXPECT_EQ(std::set<TavrecObjectHeader*>(seen.objects.begin(), seen.objects.end()).size(), 130u);
}

// More objects than the lists start with: they grow with the world still stopped, and every
// object is reported once and unmarked at the end.
TEST(ReachableObjects, ListsGrowPastTheirFirstCapacity)
{
    constexpr int32_t kCount = 6000;
    auto array = ArrayOf<zoo::Animal*>::New(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        array->Set(i, New<zoo::Animal>());
    Seen seen;
    TavrecReachableSearch* search = ReachableObjects::Begin(nullptr, 0, &Collect, &seen);
    ReachableObjects::FromRoot(array, search);
    ReachableObjects::End(search);
    // Without a filter every reachable object counts: the 6000 animals and the array that holds
    // them.
    EXPECT_EQ(seen.objects.size(), static_cast<size_t>(kCount) + 1);
    EXPECT_EQ(std::set<TavrecObjectHeader*>(seen.objects.begin(), seen.objects.end()).size(), static_cast<size_t>(kCount) + 1);
    EXPECT_TRUE(std::all_of(seen.objects.begin(), seen.objects.end(), &IsUnmarked));
}

TEST(ReachableObjects, StaticsOfScriptClassesAreWalkedThroughTheExportedEntries)
{
    auto kept = New<zoo::Dog>();
    // The static field is what the walk starts from here; no root is passed.
    Keeper::Statics()->kept = kept;
    Seen seen;
    api::ReachableObjectsSearch* search = api::ReachableObjectsSearchBegin(ClassOf<zoo::Dog>(), 10, &Collect, &seen);
    api::ReachableObjectsFromStatics(search);
    api::ReachableObjectsSearchEnd(search);
    // Looks for this one dog and not for an exact count, since statics of other classes may lead
    // to dogs too.
    EXPECT_NE(std::find(seen.objects.begin(), seen.objects.end(), kept), seen.objects.end());
    // Lets go of the dog, which the static would otherwise keep alive and show to later walks.
    Keeper::Statics()->kept = nullptr;
}
