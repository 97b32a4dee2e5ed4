// Managed references held outside the managed heap: roots, scanned containers, collector stress.

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/CollectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;

namespace
{
using ovrintest::ClearStack;

// Collects, then reuses the freed memory: a string freed while in use comes back overwritten.
void CollectAndChurn()
{
    // The stack is cleared before the collection because a leftover pointer in a finished frame
    // could still keep a string alive, and the test would then pass without its root or container
    // doing anything.
    ClearStack();
    gc::Collect(0);
    // These strings must be allocated after the collection, when the memory it freed can be handed
    // out again. Their text differs from what the tests compare, so a string freed too early reads
    // back wrong instead of matching by luck.
    for (int i = 0; i < 5000; ++i)
        String::New("churn churn churn churn");
}

// Every place the collector does not scan by itself, with the only reference to a string.
struct NativeRecord
{
    int32_t id;
    gc::Root<TavrecString> name;
};

struct ThrownRecord
{
    gc::Root<TavrecString> message;
};

// Kept out of line so that the bare pointer from String::New lives in a frame that has ended by
// the time the caller collects. The caller owns the record.
__attribute__((noinline)) NativeRecord* MakeRecordOnTheNativeHeap(const char* text)
{
    return new NativeRecord{7, String::New(text)};
}

__attribute__((noinline)) std::function<std::string()> MakeCapturingFunction(const char* first, const char* second)
{
    // Each string goes into a root before the next allocation, since that allocation may itself
    // start a collection under collector stress.
    gc::Root<TavrecString> a = String::New(first);
    gc::Root<TavrecString> b = String::New(second);
    // The closure holds copies of both roots. The locals leave when this function returns, so the
    // copies alone keep the strings from then on.
    return [a, b] { return String::ToUtf8(a) + String::ToUtf8(b); };
}

__attribute__((noinline)) std::vector<gc::Root<TavrecString>>* MakeVectorOfRoots(int count)
{
    auto* roots = new std::vector<gc::Root<TavrecString>>();
    for (int i = 0; i < count; ++i)
        roots->push_back(String::New(std::to_string(i).c_str())); // growth copies every root
    return roots;
}

__attribute__((noinline)) gc::ScannedVector<TavrecString*>* MakeScannedVector(int count)
{
    // The elements are bare pointers, not roots, so here it is the container's own storage that
    // has to be scanned.
    auto* strings = new gc::ScannedVector<TavrecString*>();
    for (int i = 0; i < count; ++i)
        strings->push_back(String::New(std::to_string(i).c_str()));
    return strings;
}

__attribute__((noinline)) gc::ScannedMap<TavrecString*, TavrecString*>* MakeScannedMap(int count)
{
    // Key and value of an entry end in the same number, as in "key 37" and "value 37", so the test
    // can work out one from the other whatever the iteration order.
    auto* map = new gc::ScannedMap<TavrecString*, TavrecString*>();
    for (int i = 0; i < count; ++i)
        map->emplace(String::New(("key " + std::to_string(i)).c_str()), String::New(("value " + std::to_string(i)).c_str()));
    return map;
}

// The root comes in by reference so that the caller decides when the strong reference ends. The
// weak handle returned does not keep the string, and the caller has to free it.
__attribute__((noinline)) uint32_t WeakHandleToRootedString(gc::Root<TavrecString>& root)
{
    root = String::New("held by a root for a while");
    return gc::GCHandle::NewWeak(root, false);
}

__attribute__((noinline)) void InternWithoutKeepingIt(const char* text)
{
    String::Intern(String::New(text));
}

// Out of line, so the target read does not stay in the caller's frame.
__attribute__((noinline)) bool IsAlive(uint32_t weak)
{
    return gc::GCHandle::GetTarget(weak) != nullptr;
}

// Restores the stress setting a test changes (the stress flavour runs every test under it).
class StressSetting
{
public:
    // The old setting is read in the initialiser list, before the body replaces it. The destructor
    // then puts it back even when a failed ASSERT leaves the test early.
    explicit StressSetting(int32_t collectEvery)
        : m_Previous(gc::GetCollectorStress())
    {
        gc::SetCollectorStress(collectEvery);
    }
    ~StressSetting() { gc::SetCollectorStress(m_Previous); }

private:
    int32_t m_Previous;
};
}

TEST(Root, KeepsItsObjectInANativeStruct)
{
    std::unique_ptr<NativeRecord> record(MakeRecordOnTheNativeHeap("kept by a root"));
    CollectAndChurn();
    EXPECT_EQ(String::ToUtf8(record->name), "kept by a root");
}

TEST(Root, KeepsItsObjectsInALambdaCaptureOnTheNativeHeap)
{
    auto function = std::make_unique<std::function<std::string()>>(MakeCapturingFunction("first ", "second"));
    CollectAndChurn();
    EXPECT_EQ((*function)(), "first second");
}

TEST(Root, KeepsItsObjectInAThrownException)
{
    try
    {
        // The exception object lives in storage of the C++ runtime, neither on the stack nor in
        // the managed heap. It lasts until the handler ends, so the collection has to happen
        // inside the handler.
        throw ThrownRecord{String::New("kept by an exception object")};
    }
    catch (const ThrownRecord& thrown)
    {
        CollectAndChurn();
        EXPECT_EQ(String::ToUtf8(thrown.message), "kept by an exception object");
    }
}

TEST(Root, KeepsItsObjectInAThreadLocalOfARegisteredThread)
{
    static thread_local gc::Root<TavrecString> t_Name;
    std::string seen;
    std::thread worker([&seen] {
        // Registration comes before the first managed allocation and, as the first local, is
        // destroyed after the others.
        gc::ThreadRegistration registration;
        t_Name = String::New("kept by a thread_local root");
        CollectAndChurn();
        seen = String::ToUtf8(t_Name);
        // Cleared here because the thread_local itself is destroyed after the lambda has returned,
        // when the registration is already gone.
        t_Name = nullptr;
    });
    worker.join();
    EXPECT_EQ(seen, "kept by a thread_local root");
}

TEST(Root, CopiesInAGrowingVectorAllStayRoots)
{
    // The count covers roots made elsewhere too, so the test compares against this starting value
    // rather than zero.
    int32_t before = gc::GetRootCount();
    {
        std::unique_ptr<std::vector<gc::Root<TavrecString>>> roots(MakeVectorOfRoots(1000));
        EXPECT_EQ(gc::GetRootCount(), before + 1000);
        CollectAndChurn();
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(String::ToUtf8((*roots)[static_cast<size_t>(i)]), std::to_string(i));
    }
    EXPECT_EQ(gc::GetRootCount(), before); // every copy and destroyed root left the list
}

TEST(Root, AssignmentAndCopyReadTheSameObject)
{
    TavrecString* first = String::New("first");
    TavrecString* second = String::New("second");
    gc::Root<TavrecString> root = first;
    gc::Root<TavrecString> copy = root;
    EXPECT_EQ(copy.Get(), first);
    // Assigning to one root must not affect its copy: copy still reads first until it is assigned
    // itself.
    root = second;
    EXPECT_EQ(root.Get(), second);
    EXPECT_EQ(copy.Get(), first);
    copy = root;
    EXPECT_EQ(copy.Get(), second);
    EXPECT_EQ(root->length, 6);
    root = nullptr;
    EXPECT_EQ(root.Get(), nullptr);
}

TEST(Root, ClearedRootNoLongerKeepsItsObject)
{
    auto root = std::make_unique<gc::Root<TavrecString>>();
    uint32_t weak = WeakHandleToRootedString(*root);
    CollectAndChurn();
    EXPECT_TRUE(IsAlive(weak));
    // This destroys the root rather than setting it to null, so the destructor has to take it off
    // the list.
    root.reset();
    // The collector is conservative: a stale stack word may keep it for a pass.
    for (int attempt = 0; attempt < 5 && IsAlive(weak); ++attempt)
        CollectAndChurn();
    EXPECT_FALSE(IsAlive(weak));
    gc::GCHandle::Free(weak);
}

TEST(Root, ThreadsMakeAndDropRootsWhileOthersCollect)
{
    // Every change of the list races with the collector's walk over it.
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // Each thread writes its own slot and the main thread reads them after the joins, so no lock
    // is needed.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            gc::ThreadRegistration registration;
            auto kept = std::make_unique<std::vector<gc::Root<TavrecString>>>();
            for (int i = 0; i < kRounds; ++i)
            {
                std::string text = std::to_string(t) + "/" + std::to_string(i);
                kept->emplace_back(String::New(text.c_str()));
                if (i % 50 == 0)
                    gc::Collect(0);
                // The string was added just above, so the vector is not empty here, even at round
                // 0. Erasing the front moves the later roots down, which exercises assignment; 100
                // of the 300 are erased and 200 remain.
                if (i % 3 == 0)
                    kept->erase(kept->begin());
            }
            for (const gc::Root<TavrecString>& root : *kept)
                if (String::ToUtf8(root).rfind(std::to_string(t) + "/", 0) != 0)
                    failures[static_cast<size_t>(t)] = String::ToUtf8(root);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

TEST(ScannedContainers, VectorOnTheNativeHeapKeepsItsElements)
{
    std::unique_ptr<gc::ScannedVector<TavrecString*>> strings(MakeScannedVector(2000));
    CollectAndChurn();
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(String::ToUtf8((*strings)[static_cast<size_t>(i)]), std::to_string(i));
}

TEST(ScannedContainers, MapOnTheNativeHeapKeepsKeysAndValues)
{
    std::unique_ptr<gc::ScannedMap<TavrecString*, TavrecString*>> map(MakeScannedMap(500));
    CollectAndChurn();
    ASSERT_EQ(map->size(), 500u);
    // Dropping the four characters of "key " leaves the number: "key 37" gives "37", which must
    // pair with "value 37".
    for (const auto& [key, value] : *map)
        ASSERT_EQ("value " + String::ToUtf8(key).substr(4), String::ToUtf8(value));
}

TEST(ScannedContainers, InternTableKeepsStringsNothingElseReferences)
{
    InternWithoutKeepingIt("interned and dropped");
    CollectAndChurn();
    TavrecString* again = String::New("interned and dropped");
    // The lookup goes by content, so a new string with equal text finds the entry. Getting a
    // different object back shows that the table kept the first one.
    TavrecString* interned = String::IsInterned(again);
    ASSERT_NE(interned, nullptr);
    EXPECT_NE(interned, again);
    EXPECT_EQ(String::ToUtf8(interned), "interned and dropped");
}

TEST(CollectorStress, CollectsEveryNthAllocation)
{
    StressSetting stress(10);
    int32_t before = gc::GetCollectionCount(0);
    for (int i = 0; i < 100; ++i)
        String::New("x");
    // 100 allocations at one collection per 10 give at least 10; collections started for other
    // reasons may add to that.
    EXPECT_GE(gc::GetCollectionCount(0) - before, 10);
}

TEST(CollectorStress, FollowsTheEnvironmentVariable)
{
    // In the stress run of the suite the variable is set and Initialize took it.
    const char* text = std::getenv(gc::kCollectorStressVariable);
    EXPECT_EQ(gc::GetCollectorStress(), text != nullptr ? std::atoi(text) : 0);
}

TEST(CollectorStressDeathTest, AllocationFromAnUnregisteredThreadIsRefused)
{
    // This style runs the test binary again for the child process instead of continuing from a
    // bare fork, which matters because the statement starts a thread. The stress setting changes
    // in the child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            gc::SetCollectorStress(1000);
            std::thread unregistered([] { String::New("lost"); });
            unregistered.join();
        },
        "managed allocation from a thread not registered with the collector");
}
