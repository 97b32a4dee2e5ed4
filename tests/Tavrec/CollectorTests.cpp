#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/gc/ScannedRemoval.h"
#include "libtavrec/gc/StackClearing.h"
#include "libtavrec/vm/Managed.h"
#include "tests/Support/FreshProcess.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/BoxedStructClasses.h"
#include "tests/Tavrec/CollectorTestSupport.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;

namespace
{
zoo::Animal* g_ReferencedOnlyFromGlobal = nullptr;

// Kept out of line so no copy of the pointer stays in the caller's frame.
__attribute__((noinline)) void MakeGlobalAnimal()
{
    zoo::Animal* animal = New<zoo::Animal>();
    animal->legs = 3;
    animal->name = String::New("kept by a global");
    g_ReferencedOnlyFromGlobal = animal;
}

__attribute__((noinline)) uint32_t MakeHandledAnimal()
{
    zoo::Animal* animal = New<zoo::Animal>();
    animal->name = String::New("kept by a handle");
    return gc::GCHandle::New(animal, false);
}

__attribute__((noinline)) void MakeGarbage(int count)
{
    for (int i = 0; i < count; ++i)
        New<zoo::Tracked>()->id = i;
}

__attribute__((noinline)) uint32_t MakeWeaklyHeld()
{
    return gc::GCHandle::NewWeak(New<zoo::Tracked>(), false);
}

// A dropped million-slot array whose address this call leaves in its frame, below the caller:
// where the frames of the caller's next call, a collection's among them, will lie.
__attribute__((noinline)) uint32_t MakeLargeArrayLeavingItsAddressOnTheStack()
{
    auto array = ArrayOf<TavrecObjectHeader*>::New(1000000);
    volatile uintptr_t copies[1024];
    for (volatile uintptr_t& copy : copies)
        copy = reinterpret_cast<uintptr_t>(array.Get());
    return gc::GCHandle::NewWeak(array, false);
}

using ScannedDeque = std::deque<TavrecObjectHeader*, gc::ScannedAllocator<TavrecObjectHeader*>>;

// Out of line, so no copy of the object's address stays in the test's frame.
template <class Container>
__attribute__((noinline)) uint32_t AddWeaklyWatched(Container& container)
{
    TavrecObjectHeader* object = New<zoo::Tracked>();
    container.push_back(object);
    return gc::GCHandle::NewWeak(object, false);
}

__attribute__((noinline)) void TakeAll(ScannedDeque& deque)
{
    while (!deque.empty())
        gc::TakeFront(deque);
}

using ovrintest::ClearStack;

void CollectAndFinalize()
{
    ClearStack();
    gc::Collect(0);
    gc::InvokeFinalizers();
}

std::ptrdiff_t CountHeld(const std::vector<uint32_t>& weak)
{
    return std::count_if(weak.begin(), weak.end(), [](uint32_t handle) { return gc::GCHandle::GetTarget(handle) != nullptr; });
}

// Collects until at most four of the weak handles still hold their target (the collector is
// conservative: a stale word may keep some, not most), frees the handles and returns how many held.
std::ptrdiff_t CollectUntilFewHeldAndFree(const std::vector<uint32_t>& weak)
{
    for (int attempt = 0; attempt < 5 && CountHeld(weak) > 4; ++attempt)
        CollectAndFinalize();
    const std::ptrdiff_t held = CountHeld(weak);
    for (uint32_t handle : weak)
        gc::GCHandle::Free(handle);
    return held;
}

// The finalizer thread for the length of a test: the runtime's own, when start-up left one
// running, is left running after it.
class FinalizerThreadDuringTest
{
public:
    FinalizerThreadDuringTest() : m_WasRunning(gc::GetFinalizerThreadId() != 0) { gc::StartFinalizerThread(); }
    ~FinalizerThreadDuringTest()
    {
        if (!m_WasRunning)
            gc::StopFinalizerThread();
    }
    FinalizerThreadDuringTest(const FinalizerThreadDuringTest&) = delete;
    FinalizerThreadDuringTest& operator=(const FinalizerThreadDuringTest&) = delete;

private:
    bool m_WasRunning;
};

void Churn()
{
    // Fresh allocations after a collection reuse freed memory: a freed object would be overwritten.
    for (int i = 0; i < 10000; ++i)
        String::New("churn churn churn");
}
}

namespace
{
// The box is held by a handle and its string only by the box (watched by a weak handle).
__attribute__((noinline)) uint32_t MakeHandledBox(uint32_t& weakName)
{
    boxed::Named value{};
    value.name = String::New("kept by a box");
    value.count = 5;
    weakName = gc::GCHandle::NewWeak(value.name.Get(), false);
    return gc::GCHandle::New(Object::BoxValue(ClassOf<boxed::Named>(), &value), false);
}
}

// A box takes its collector kind from its class: a struct with a reference is traced, one of
// numbers alone is pointer-free and still reads as its value with no stale bytes.
TEST(Collector, BoxOfAStructWithAReferenceKeepsItTraced)
{
    ASSERT_TRUE(ClassOf<boxed::Named>()->hasReferences);
    uint32_t weakName = 0;
    uint32_t handle = MakeHandledBox(weakName);
    for (int round = 0; round < 3; ++round)
    {
        CollectAndFinalize();
        Churn();
    }
    EXPECT_NE(gc::GCHandle::GetTarget(weakName), nullptr) << "the box's string was collected";
    gc::GCHandle::Free(weakName);
    TavrecObjectHeader* box = gc::GCHandle::GetTarget(handle);
    ASSERT_NE(box, nullptr);
    const auto* value = static_cast<const boxed::Named*>(Object::UnboxedData(box));
    EXPECT_EQ(value->count, 5);
    EXPECT_EQ(String::ToUtf8(value->name), "kept by a box");
    gc::GCHandle::Free(handle);

    ASSERT_FALSE(ClassOf<int64_t>()->hasReferences);
    const int64_t number = -2;
    TavrecObjectHeader* numberBox = Object::BoxValue(ClassOf<int64_t>(), &number);
    EXPECT_EQ(numberBox->monitor, nullptr);
    EXPECT_EQ(*static_cast<const int64_t*>(Object::UnboxedData(numberBox)), -2);
}

namespace
{
struct PlainBox
{
    const char* name;
    TavrecClass* klass;
    uint8_t bytes[16];
    size_t size;
};
template <class V>
PlainBox PlainBoxOf(const char* name, V value)
{
    static_assert(sizeof(V) <= sizeof(PlainBox::bytes));
    // The managed value's bytes: a struct without fields has none, its C++ type one.
    PlainBox box{name, ClassOf<V>(), {}, 0};
    box.size = std::min<size_t>(sizeof(V), Class::GetValueDataSize(box.klass));
    std::memcpy(box.bytes, &value, box.size);
    return box;
}
}

// A box of numbers alone is pointer-free memory, which the collector hands out with old bytes:
// each comes out with its class, unlocked, holding exactly its value's bytes.
TEST(Collector, BoxOfNumbersHoldsItsClassAndValueAlone)
{
    const PlainBox cases[] = {
        PlainBoxOf("bool", true),
        PlainBoxOf("char", char16_t(u'\u20ac')),
        PlainBoxOf("short", int16_t(-3)),
        PlainBoxOf("int", int32_t(0x01020304)),
        PlainBoxOf("long", int64_t(-0x0102030405060708)),
        PlainBoxOf("double", 2.5),
        PlainBoxOf("signed byte enum", boxed::Tone::Low),
        PlainBoxOf("struct of three ints", boxed::Triple{7, -8, 9}),
        PlainBoxOf("struct without fields", boxed::Blank{}),
    };
    for (const PlainBox& c : cases)
    {
        ASSERT_FALSE(c.klass->hasReferences) << c.name;
        CollectAndFinalize();
        for (int i = 0; i < 2000; ++i)
            std::memset(Object::BoxValue(c.klass, c.bytes), 0x5a, c.klass->instanceSize); // freed with old bytes
        CollectAndFinalize();
        TavrecObjectHeader* box = Object::BoxValue(c.klass, c.bytes);
        EXPECT_EQ(box->klass, c.klass) << c.name;
        EXPECT_EQ(box->monitor, nullptr) << c.name;
        EXPECT_EQ(std::memcmp(Object::UnboxedData(box), c.bytes, c.size), 0) << c.name;
    }
}

// Growing copies the items and leaves every slot past them zero, in pointer-free storage that
// the collector does not clear (after churn, freed memory with old bytes is what it hands out).
TEST(Collector, GrownArrayCopiesItsPrefixAndZeroesTheRest)
{
    struct Case
    {
        int32_t length, count;
    };
    const Case cases[] = {{4, 0}, {8, 4}, {9, 9}, {1024, 512}, {2048, 1000}};
    for (const Case& c : cases)
    {
        CollectAndFinalize();
        for (int i = 0; i < 200; ++i)
            std::memset(ArrayOf<int32_t>::New(c.length)->Data(), 0x5a, sizeof(int32_t) * size_t(c.length)); // freed with old bytes
        CollectAndFinalize();
        ArrayOf<int32_t>* source = ArrayOf<int32_t>::New(c.count);
        for (int32_t i = 0; i < c.count; ++i)
            source->Data()[i] = i + 1;
        ArrayOf<int32_t>* grown = ArrayOf<int32_t>::NewGrownCopy(c.length, source, c.count);
        ASSERT_EQ(grown->Length(), c.length);
        EXPECT_EQ(grown->bounds, nullptr);
        EXPECT_EQ(grown->monitor, nullptr);
        int32_t wrong = 0;
        for (int32_t i = 0; i < c.length; ++i)
            wrong += grown->Data()[i] != (i < c.count ? i + 1 : 0);
        EXPECT_EQ(wrong, 0) << "length " << c.length << ", count " << c.count;
    }
    // A count past either array is refused, not copied out of bounds.
    ArrayOf<int32_t>* four = ArrayOf<int32_t>::New(4);
    EXPECT_THROW(ArrayOf<int32_t>::NewGrownCopy(2, four, 3), TavrecExceptionWrapper);
    EXPECT_THROW(ArrayOf<int32_t>::NewGrownCopy(8, four, 5), TavrecExceptionWrapper);
    EXPECT_THROW(ArrayOf<int32_t>::NewGrownCopy(8, four, -1), TavrecExceptionWrapper);
}

// An array the caller fills gets a header like any other (length, no bounds, unlocked), in the
// regions and above them; one of references comes zeroed all the same, after churn that left
// stale words, so the collector never traces them; a negative length is refused.
TEST(Collector, ArrayFilledByTheCallerHasItsHeaderAndZeroedReferences)
{
    for (int32_t length : {0, 1, 100, 1000, 4000})
    {
        CollectAndFinalize();
        for (int i = 0; i < 200; ++i)
            std::memset(ArrayOf<intptr_t>::New(length)->Data(), 0x5a, sizeof(intptr_t) * size_t(length)); // freed with old bytes
        CollectAndFinalize();
        ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::NewFilledByCaller(length * 8);
        ASSERT_EQ(bytes->Length(), length * 8);
        EXPECT_EQ(bytes->bounds, nullptr);
        EXPECT_EQ(bytes->monitor, nullptr);
        ArrayOf<ObjectRef>* references = ArrayOf<ObjectRef>::NewFilledByCaller(length);
        ASSERT_EQ(references->Length(), length);
        int32_t stale = 0;
        for (int32_t i = 0; i < length; ++i)
            stale += references->Data()[i].Get() != nullptr;
        EXPECT_EQ(stale, 0) << "length " << length;
    }
    EXPECT_THROW(ArrayOf<uint8_t>::NewFilledByCaller(-1), TavrecExceptionWrapper);
}

TEST(Collector, ObjectReferencedOnlyFromAGlobalSurvives)
{
    MakeGlobalAnimal();
    CollectAndFinalize();
    Churn();
    ASSERT_NE(g_ReferencedOnlyFromGlobal, nullptr);
    EXPECT_EQ(g_ReferencedOnlyFromGlobal->legs, 3);
    EXPECT_EQ(String::ToUtf8(g_ReferencedOnlyFromGlobal->name), "kept by a global");
}

TEST(Collector, ObjectReferencedOnlyFromAHandleSurvives)
{
    uint32_t handle = MakeHandledAnimal();
    CollectAndFinalize();
    Churn();
    auto* animal = static_cast<zoo::Animal*>(gc::GCHandle::GetTarget(handle));
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(String::ToUtf8(animal->name), "kept by a handle");
    gc::GCHandle::Free(handle);
}

TEST(Collector, UnreferencedObjectsAreFinalized)
{
    int32_t before = zoo::g_Finalized.load();
    MakeGarbage(1000);
    CollectAndFinalize();
    // The collector is conservative: a few stale stack words may keep some alive, not most.
    EXPECT_GT(zoo::g_Finalized.load() - before, 500);
}

TEST(Collector, WeakHandleLosesItsTargetAfterCollection)
{
    // The collector is conservative: a stale word may keep one object alive, so the handles of many
    // are watched and most must lose their target.
    std::vector<uint32_t> weak(64);
    for (uint32_t& handle : weak)
        handle = MakeWeaklyHeld();
    EXPECT_EQ(gc::GCHandle::GetHandleType(weak[0]), gc::kHandleWeak);
    EXPECT_LE(CollectUntilFewHeldAndFree(weak), 4);
}

TEST(Collector, RequestedCollectionFreesAnArrayWhoseAddressAnEarlierCallLeftOnTheStack)
{
    // No ClearStack here: the collection itself must not read the old words its frames cover.
    const uint32_t weak = MakeLargeArrayLeavingItsAddressOnTheStack();
    gc::Collect(gc::GetMaxGeneration());
    EXPECT_EQ(gc::GCHandle::GetTarget(weak), nullptr);
    gc::GCHandle::Free(weak);
}

TEST(Collector, ReferencesTakenOutOfScannedContainersLeaveNothingThatKeepsTheirObjects)
{
    // The containers' storage stays scanned: a popped or vacated slot that kept its word would
    // keep its object.
    gc::ScannedVector<TavrecObjectHeader*> vector;
    ScannedDeque deque;
    const uint32_t kept = AddWeaklyWatched(vector);
    const uint32_t erased = AddWeaklyWatched(vector);
    const uint32_t queued[] = {AddWeaklyWatched(deque), AddWeaklyWatched(deque)};
    gc::EraseAt(vector, 1);
    TakeAll(deque);
    CollectAndFinalize();
    EXPECT_EQ(gc::GCHandle::GetTarget(erased), nullptr);
    EXPECT_EQ(CountHeld({kept}), 1) << "still in the vector"; // no copy of its address here
    for (uint32_t handle : queued)
        EXPECT_EQ(gc::GCHandle::GetTarget(handle), nullptr);
    gc::ClearAll(vector);
    CollectAndFinalize();
    EXPECT_EQ(gc::GCHandle::GetTarget(kept), nullptr);
    for (uint32_t handle : {kept, erased, queued[0], queued[1]})
        gc::GCHandle::Free(handle);
}

TEST(Collector, DescriptorLimitIsThirtyBits)
{
    uintptr_t bitmap = uintptr_t{1} << 28;
    EXPECT_NE(gc::MakeDescriptorForObject(&bitmap, 29), 0u);
    EXPECT_EQ(gc::MakeDescriptorForObject(&bitmap, 30), 0u);
}

TEST(Collector, WaitForPendingFinalizersWithNothingPendingReturns)
{
    gc::InvokeFinalizers();
    gc::WaitForPendingFinalizers();
    SUCCEED();
}

TEST(Collector, FinalizerThreadRunsFinalizers)
{
    FinalizerThreadDuringTest finalizerThread;
    int32_t before = zoo::g_Finalized.load();
    MakeGarbage(1000);
    ClearStack();
    gc::Collect(0);
    gc::WaitForPendingFinalizers();
    EXPECT_GT(zoo::g_Finalized.load() - before, 500);
}

namespace
{
// The first finalizer of the test holds its pass until released.
std::mutex g_GateLock;
std::condition_variable g_GateChanged;
bool g_FirstStarted = false;
bool g_Released = false;
std::atomic<bool> g_FirstFinished{false};

void HoldFirstFinalizer()
{
    std::unique_lock<std::mutex> lock(g_GateLock);
    if (g_FirstStarted)
        return;
    g_FirstStarted = true;
    g_GateChanged.notify_all();
    g_GateChanged.wait(lock, [] { return g_Released; });
    g_FirstFinished = true;
}
}

// Once the last finalizer is taken off the queue nothing is pending, yet it still runs.
TEST(Collector, WaitForPendingFinalizersWaitsForTheFinalizerStillRunning)
{
    FinalizerThreadDuringTest finalizerThread;
    zoo::g_FinalizeHook = &HoldFirstFinalizer;
    MakeGarbage(200);
    ClearStack();
    gc::Collect(0);
    gc::NotifyFinalizers();
    {
        std::unique_lock<std::mutex> lock(g_GateLock);
        ASSERT_TRUE(g_GateChanged.wait_for(lock, std::chrono::seconds(60), [] { return g_FirstStarted; }));
    }
    // The release comes from another thread, a little later, so that a wait that does not wait
    // returns before it; a correct wait passes however the threads are scheduled.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(g_GateLock);
        g_Released = true;
        g_GateChanged.notify_all();
    });
    gc::WaitForPendingFinalizers();
    EXPECT_TRUE(g_FirstFinished.load());
    releaser.join();
    zoo::g_FinalizeHook = nullptr;
}

TEST(Collector, SuppressedFinalizerDoesNotRun)
{
    EXPECT_THROW(gc::SuppressFinalizer(nullptr), TavrecExceptionWrapper);
    EXPECT_THROW(gc::RegisterFinalizer(nullptr), TavrecExceptionWrapper);
}

// Handle numbering: each process starts with empty tables, and other tests of this program fill
// them, so these run in fresh processes.
TEST(CollectorHandles, FirstHandlesOfEachKindAndGrowth)
{
    ovrintest::ExpectInAFreshProcess([] {
        TavrecObjectHeader* object = New<zoo::Animal>();
        EXPECT_EQ(gc::GCHandle::New(object, false), 3u);
        EXPECT_EQ(gc::GCHandle::New(object, true), 4u);
        EXPECT_EQ(gc::GCHandle::NewWeak(object, false), 1u);
        EXPECT_EQ(gc::GCHandle::NewWeak(object, true), 2u);
        EXPECT_EQ(gc::GCHandle::New(object, false), 11u);
        for (int i = 2; i < 32; ++i)
            gc::GCHandle::New(object, false);
        EXPECT_EQ(gc::GCHandle::New(object, false), 259u); // index 32: the table grew to 64
        EXPECT_EQ(gc::GCHandle::New(object, false), (33u << 3) | 3u);
    });
}

TEST(CollectorHandles, FreedSlotIsReusedAfterTheWordsBeyondIt)
{
    ovrintest::ExpectInAFreshProcess([] {
        TavrecObjectHeader* object = New<zoo::Animal>();
        std::vector<uint32_t> handles;
        for (int i = 0; i < 40; ++i)
            handles.push_back(gc::GCHandle::New(object, false));
        gc::GCHandle::Free(handles[5]);
        EXPECT_EQ(gc::GCHandle::New(object, false) >> 3, 40u); // the search starts at the last word used
        for (int i = 41; i < 64; ++i)
            gc::GCHandle::New(object, false);
        EXPECT_EQ(gc::GCHandle::New(object, false) >> 3, 5u);
    });
}

TEST(CollectorHandles, InvalidAndFreedHandlesAreHarmless)
{
    EXPECT_EQ(gc::GCHandle::GetTarget(0), nullptr);
    EXPECT_EQ(gc::GCHandle::GetTarget(5), nullptr);
    gc::GCHandle::Free(0);
    uint32_t handle = gc::GCHandle::New(New<zoo::Animal>(), false);
    gc::GCHandle::Free(handle);
    gc::GCHandle::Free(handle);
    EXPECT_EQ(gc::GCHandle::GetTarget(handle), nullptr);
    EXPECT_EQ(gc::GCHandle::GetTargetHandle(New<zoo::Animal>(), handle, -1), handle);
    EXPECT_EQ(gc::GCHandle::GetTarget(handle), nullptr); // retargeting a freed slot stores nothing
    EXPECT_EQ(gc::GCHandle::GetTargetHandle(nullptr, 0, 7), 0u);
}

TEST(CollectorHandles, RetargetingReplacesTheTarget)
{
    TavrecObjectHeader* first = New<zoo::Animal>();
    TavrecObjectHeader* second = New<zoo::Dog>();
    uint32_t strong = gc::GCHandle::GetTargetHandle(first, 0, gc::kHandleNormal);
    uint32_t weak = gc::GCHandle::GetTargetHandle(first, 0, gc::kHandleWeak);
    EXPECT_EQ(gc::GCHandle::GetTargetHandle(second, strong, -1), strong);
    EXPECT_EQ(gc::GCHandle::GetTargetHandle(second, weak, -1), weak);
    EXPECT_EQ(gc::GCHandle::GetTarget(strong), second);
    EXPECT_EQ(gc::GCHandle::GetTarget(weak), second);
}

TEST(CollectorHandlesConcurrency, HandlesFromManyThreadsAreDistinct)
{
    // The tables are shared by every thread: each handle must come out once and keep its target.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::vector<std::vector<uint32_t>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            gc::ThreadRegistration registration;
            for (int i = 0; i < kPerThread; ++i)
            {
                zoo::Tracked* object = New<zoo::Tracked>();
                object->id = t * kPerThread + i;
                made[t].push_back(gc::GCHandle::New(object, (i & 1) != 0));
                if (i % 3 == 0)
                {
                    gc::GCHandle::Free(made[t].back());
                    made[t].pop_back();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<uint32_t> distinct;
    for (int t = 0; t < kThreads; ++t)
        for (uint32_t handle : made[t])
        {
            EXPECT_TRUE(distinct.insert(handle).second);
            auto* object = static_cast<zoo::Tracked*>(gc::GCHandle::GetTarget(handle));
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->id / kPerThread, t);
        }
}

TEST(Collector, ThreadsRegisterAndAllocate)
{
    std::thread worker([] {
        gc::ThreadRegistration registration;
        zoo::Animal* animal = New<zoo::Animal>();
        animal->name = String::New("from a worker");
        gc::Collect(0);
        EXPECT_EQ(String::ToUtf8(animal->name), "from a worker");
    });
    worker.join();
}

#if defined(__x86_64__)
namespace
{
__attribute__((noinline)) uint32_t MakeWeaklyHeldArray()
{
    return gc::GCHandle::NewWeak(ArrayOf<uint8_t>::New(1 << 20), false);
}

// What a copy of a buffer's address through the vector registers leaves there, in all sixteen.
__attribute__((noinline)) void LeaveInTheVectorRegisters(uint32_t handle)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(gc::GCHandle::GetTarget(handle));
    asm volatile("movq %0, %%xmm0\n\tpunpcklqdq %%xmm0, %%xmm0\n\tmovdqa %%xmm0, %%xmm1\n\tmovdqa %%xmm0, %%xmm2\n\t"
                 "movdqa %%xmm0, %%xmm3\n\tmovdqa %%xmm0, %%xmm4\n\tmovdqa %%xmm0, %%xmm5\n\tmovdqa %%xmm0, %%xmm6\n\t"
                 "movdqa %%xmm0, %%xmm7\n\tmovdqa %%xmm0, %%xmm8\n\tmovdqa %%xmm0, %%xmm9\n\tmovdqa %%xmm0, %%xmm10\n\t"
                 "movdqa %%xmm0, %%xmm11\n\tmovdqa %%xmm0, %%xmm12\n\tmovdqa %%xmm0, %%xmm13\n\tmovdqa %%xmm0, %%xmm14\n\t"
                 "movdqa %%xmm0, %%xmm15"
                 :
                 : "r"(address)
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
                   "xmm13", "xmm14", "xmm15");
}
}

// An idle pool worker clears before its wait; a collection that stops it reads its registers from
// its suspend signal's frame, vector registers included, and must find there nothing of its last item.
TEST(CollectorConcurrency, AThreadThatClearedBeforeItsWaitKeepsNothingItsVectorRegistersHeld)
{
    uint32_t weak = 0;
    ovrintest::Latch waiting;
    ovrintest::Latch released;
    std::thread idler([&] {
        gc::ThreadRegistration registration;
        weak = MakeWeaklyHeldArray();
        LeaveInTheVectorRegisters(weak);
        gc::ClearStackBelowCaller();
        waiting.Add();
        released.WaitFor(1);
    });
    waiting.WaitFor(1);
    ClearStack();
    gc::Collect(gc::GetMaxGeneration());
    EXPECT_EQ(gc::GCHandle::GetTarget(weak), nullptr);
    released.Add();
    idler.join();
    gc::GCHandle::Free(weak);
}
#endif

TEST(CollectorHeapSetting, TextGivesMegabytesOrTheDefaultWithAWarning)
{
    const int32_t kDefault = gc::kDefaultInitialHeapMB;
    struct Case
    {
        const char* text;
        int32_t megabytes;
        bool warns;
    } cases[] = {
        {nullptr, kDefault, false}, {"", kDefault, false},      {"0", 0, false},
        {"256", 256, false},        {"65536", 65536, false},   {"65537", kDefault, true},
        {"lots", kDefault, true},   {"-5", kDefault, true},    {"+5", kDefault, true},
        {" 5", kDefault, true},     {"12MB", kDefault, true},  {"99999999999999999999", kDefault, true},
    };
    for (const Case& c : cases)
    {
        std::string warning;
        EXPECT_EQ(gc::ParseInitialHeapMB(c.text, &warning), c.megabytes) << (c.text ? c.text : "(unset)");
        if (!c.warns)
        {
            EXPECT_EQ(warning, "") << c.text;
            continue;
        }
        EXPECT_NE(warning.find(std::string(gc::kInitialHeapVariable) + "=\"" + c.text + "\""), std::string::npos) << warning;
        EXPECT_NE(warning.find("starts at " + std::to_string(kDefault) + " MB"), std::string::npos) << warning;
    }
}

namespace
{
// The process's resident memory, from the kernel's count of its pages.
int64_t ResidentBytes()
{
    long total = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &total, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return int64_t{resident} * sysconf(_SC_PAGESIZE);
}
}

// What start-up made of this process's environment; the next test runs it with other settings.
// Collections of earlier tests give free memory back, shrinking the heap: it runs in a fresh process.
TEST(CollectorHeapSetting, StartedHeapFollowsTheEnvironment)
{
    ovrintest::ExpectInAFreshProcess([] {
        if (gc::GetCollectorStress() != 0)
        {
            // Under stress the heap keeps the collector's small sizing, and allocation still collects.
            EXPECT_EQ(gc::GetInitialHeapMB(), 0);
            const int32_t before = gc::GetCollectionCount(0);
            MakeGarbage(gc::GetCollectorStress() * 10);
            EXPECT_GE(gc::GetCollectionCount(0) - before, 10);
            return;
        }
        const int32_t expected = gc::ParseInitialHeapMB(std::getenv(gc::kInitialHeapVariable), nullptr);
        EXPECT_EQ(gc::GetInitialHeapMB(), expected);
        EXPECT_GE(gc::GetHeapSize(), int64_t{expected} << 20);
        // Faulted in, its pages (up to the default heap's size) are in memory from the start, so its
        // first allocations take no faults; a larger one, or one left alone, is mostly not.
        const char* faultIn = std::getenv(gc::kFaultInHeapVariable);
        EXPECT_EQ(gc::FaultedInHeap(), expected > 0 && (faultIn == nullptr || std::string(faultIn) != "0"));
        if (gc::FaultedInHeap())
            EXPECT_GE(ResidentBytes(), int64_t{std::min(expected, gc::kDefaultInitialHeapMB)} << 20);
        if (expected >= 200)
            EXPECT_LT(ResidentBytes(), int64_t{expected} << 20);
    });
}

TEST(CollectorHeapSetting, FreshProcessesApplyTheSettingOrWarnAndTakeTheDefault)
{
    struct Case
    {
        const char* environment;
        const char* warning; // expected on standard error, or null for none
    } cases[] = {
        {"TAVREC_GC_INITIAL_HEAP_MB=200", nullptr},
        {"TAVREC_GC_INITIAL_HEAP_MB=200 TAVREC_GC_FAULT_IN_HEAP=0", nullptr},
        {"TAVREC_GC_INITIAL_HEAP_MB=0", nullptr},
        {"TAVREC_GC_INITIAL_HEAP_MB=lots", "TAVREC_GC_INITIAL_HEAP_MB=\"lots\" is not a number of megabytes"},
        {"TAVREC_GC_INITIAL_HEAP_MB=200 TAVREC_GC_STRESS=50", nullptr},
    };
    for (const Case& c : cases)
    {
        int status = -1;
        const std::string output = ovrintest::RunCommandOutput(
            std::string("env -u TAVREC_GC_STRESS -u TAVREC_GC_INITIAL_HEAP_MB -u TAVREC_GC_FAULT_IN_HEAP ") + c.environment + " /proc/" +
                std::to_string(getpid()) + "/exe --gtest_filter=CollectorHeapSetting.StartedHeapFollowsTheEnvironment",
            &status);
        EXPECT_EQ(status, 0) << c.environment << "\n" << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << c.environment << "\n" << output;
        if (c.warning != nullptr)
            EXPECT_NE(output.find(c.warning), std::string::npos) << output;
        else
            EXPECT_EQ(output.find("is not a number"), std::string::npos) << output;
    }
}

// The processors this process may run on, lowest first.
std::vector<int> AllowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                processors.push_back(cpu);
    return processors;
}

// One marker thread for each processor the process may run on (the collector's most is 16), however
// many the machine has online.
TEST(CollectorMarkers, StartedMarkersFollowTheProcessorsAllowed)
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
        GTEST_SKIP() << "the environment chooses the markers";
    GC_start_mark_threads();
    EXPECT_EQ(GC_get_parallel() + 1, std::min<int>(int(AllowedProcessors().size()), 16));
}

TEST(CollectorMarkers, AProcessPinnedToOneOrTwoProcessorsStartsThatManyMarkers)
{
    const std::vector<int> processors = AllowedProcessors();
    for (size_t count : {size_t(1), size_t(2)})
    {
        if (processors.size() < count)
            continue;
        std::string list = std::to_string(processors[0]);
        if (count == 2)
            list += "," + std::to_string(processors[1]);
        int status = -1;
        const std::string output = ovrintest::RunCommandOutput(
            "env -u GC_MARKERS -u GC_NPROCS taskset -c " + list + " /proc/" + std::to_string(getpid()) +
                "/exe --gtest_filter=CollectorMarkers.StartedMarkersFollowTheProcessorsAllowed",
            &status);
        EXPECT_EQ(status, 0) << list << "\n" << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << list << "\n" << output;
    }
}

// Vectors carved from the threads' regions (gc::AllocateVectorScanned): traced, kept while any
// address inside their region is held, weakly linked through their region, freed with it. Under
// collector stress the regions are off and the same cases hold of plain blocks.
namespace
{
// Fills a vector of labelled values with labels that only it holds, past the region's first block.
__attribute__((noinline)) ArrayOf<zoo::Labelled>* MakeLabelsBehindFillers()
{
    for (int i = 0; i < 40; ++i)
        ArrayOf<TavrecString*>::New(30); // 272 bytes each: the labels' vector starts past 8 KB
    ArrayOf<zoo::Labelled>* labels = ArrayOf<zoo::Labelled>::New(8);
    for (int32_t i = 0; i < labels->Length(); ++i)
        labels->Data()[i] = zoo::Labelled{i, String::New(("held by a vector " + std::to_string(i)).c_str())};
    return labels;
}

__attribute__((noinline)) void DropVectors(int count, int32_t length, bool references)
{
    for (int i = 0; i < count; ++i)
    {
        if (references)
            ArrayOf<TavrecObjectHeader*>::New(length)->Data()[0] = String::New("dropped");
        else
            ArrayOf<int32_t>::New(length)->Data()[0] = i;
    }
}
}

TEST(CollectorRegions, VectorsDeepInARegionKeepWhatTheyHold)
{
    ArrayOf<zoo::Labelled>* labels = MakeLabelsBehindFillers();
    if (gc::UsesThreadRegions())
    {
        EXPECT_GT(reinterpret_cast<char*>(labels) - static_cast<char*>(GC_base(labels)), 8192) << "past the first block";
    }
    CollectAndFinalize();
    Churn();
    for (int32_t i = 0; i < labels->Length(); ++i)
    {
        EXPECT_EQ(labels->Data()[i].value, i);
        ASSERT_NE(labels->Data()[i].label.Get(), nullptr);
        EXPECT_EQ(String::ToUtf8(labels->Data()[i].label), "held by a vector " + std::to_string(i));
    }
}

TEST(CollectorRegions, WeakHandleToAVectorInARegionHoldsWhileTheVectorLives)
{
    ArrayOf<zoo::Labelled>* labels = MakeLabelsBehindFillers();
    uint32_t weak = gc::GCHandle::NewWeak(labels, false);
    for (int round = 0; round < 3; ++round)
    {
        CollectAndFinalize();
        EXPECT_EQ(gc::GCHandle::GetTarget(weak), labels) << round;
    }
    EXPECT_EQ(labels->Data()[3].value, 3);
    gc::GCHandle::Free(weak);
}

// Only vectors whose elements can hold nothing further are carved: text, arrays of numbers, structs
// holding only those. A vector that may hold an object with references of its own is the
// collector's own block, however small.
TEST(CollectorRegions, OnlyVectorsWhoseElementsHoldNoFurtherReferencesAreCarved)
{
    struct Case
    {
        TavrecClass* element;
        bool carved;
    };
    const Case cases[] = {
        {g_CoreClasses.stringClass, true},
        {Array::GetArrayClass(ClassOf<int32_t>(), 1, false), true}, // int[][]
        {ClassOf<zoo::Labelled>(), true},                           // an int and a string
        {ClassOf<boxed::Nested>(), true},                           // a struct holding a string, inside
        {g_CoreClasses.objectClass, false},                         // object[]
        {ClassOf<zoo::Animal>(), false},                            // a class: its instances hold references
        {ClassOf<zoo::Countdown>(), false}, // a class without references: subclasses may have some
        {ClassOf<boxed::Tagged>(), false},  // a struct holding an object
        {Array::GetArrayClass(g_CoreClasses.stringClass, 1, false), false}, // string[][]
        {Array::GetArrayClass(g_CoreClasses.objectClass, 1, false), false}, // object[][]
    };
    for (const Case& c : cases)
    {
        TavrecClass* arrayClass = Array::GetArrayClass(c.element, 1, false);
        Class::EnsureInitialized(arrayClass);
        SCOPED_TRACE(arrayClass->name);
        ASSERT_TRUE(arrayClass->hasReferences);
        EXPECT_EQ(bool(arrayClass->referencesOnlyToPointerFree), c.carved);
        TavrecArray* vector = Array::AllocateOfArrayClass(arrayClass, 2);
        EXPECT_EQ(GC_size(GC_base(vector)) >= gc::kRegionBytes, c.carved && gc::UsesThreadRegions());
    }
}

TEST(CollectorRegions, DroppedVectorsAreFreedWithTheirRegions)
{
    // Each case allocates four times the started heap in vectors nothing keeps: were their regions
    // kept, the heap would grow by as much.
    if (!gc::UsesThreadRegions())
        GTEST_SKIP() << "collector stress allocates vectors without regions";
    struct Case
    {
        int32_t length;
        bool references;
    };
    const Case cases[] = {{6, false}, {250, false}, {2000, false}, {6, true}, {250, true}, {1000, true}};
    const int64_t startedBytes = std::max<int64_t>(gc::GetHeapSize(), int64_t{64} << 20);
    for (const Case& c : cases)
    {
        const size_t vectorBytes = kArrayDataOffset + size_t(c.length) * (c.references ? sizeof(void*) : sizeof(int32_t));
        DropVectors(int(4 * startedBytes / int64_t(vectorBytes)), c.length, c.references);
        CollectAndFinalize();
        EXPECT_LT(gc::GetHeapSize(), 2 * startedBytes) << c.length << (c.references ? " references" : " numbers");
    }
}

namespace
{
// Fills pointer-free vectors (most of a region each) with old bytes and drops them; returns their
// regions' blocks, complemented so the collector does not take them for references.
__attribute__((noinline)) std::set<uintptr_t> DropDirtyRegions(int count)
{
    std::set<uintptr_t> blocks;
    for (int i = 0; i < count; ++i)
    {
        ArrayOf<int32_t>* dirty = ArrayOf<int32_t>::New(2000);
        std::memset(dirty->Data(), 0x5a, sizeof(int32_t) * 2000);
        blocks.insert(~reinterpret_cast<uintptr_t>(GC_base(dirty)));
    }
    return blocks;
}
}

// Pointer-free vectors carved anywhere in a region whose memory held old bytes come zeroed, of
// every element size and length up to the region's largest, as do the uncopied slots of a grown
// copy, also right after a vector its caller fills (carved without clearing): a region is cleared
// ahead of its vectors, which are not cleared again.
TEST(CollectorRegions, PointerFreeVectorsInReusedRegionsComeZeroed)
{
    CollectAndFinalize();
    const std::set<uintptr_t> dirtyBlocks = DropDirtyRegions(2000);
    CollectAndFinalize();
    const int32_t lengths[] = {0, 1, 3, 17, 250, 1000, 2040};
    ArrayOf<int32_t>* source = ArrayOf<int32_t>::New(3);
    source->Data()[0] = source->Data()[1] = source->Data()[2] = -1;
    int32_t inDirtyBlocks = 0, wrongHeaders = 0, wrongElements = 0;
    for (int round = 0; round < 3000; ++round)
    {
        const int32_t length = lengths[round % 7], filledLength = lengths[(round + 3) % 7];
        ArrayOf<uint8_t>* filled = ArrayOf<uint8_t>::NewFilledByCaller(filledLength);
        std::memset(filled->Data(), 0x77, size_t(filledLength));
        TavrecArray* vectors[] = {ArrayOf<uint8_t>::New(length * 4), ArrayOf<int64_t>::New(length / 2),
                                  ArrayOf<int32_t>::NewGrownCopy(std::max(length, 3), source, 3)};
        for (TavrecArray* vector : vectors)
        {
            inDirtyBlocks += dirtyBlocks.count(~reinterpret_cast<uintptr_t>(GC_base(vector))) != 0;
            wrongHeaders += vector->monitor != nullptr || vector->bounds != nullptr;
            const size_t bytes = size_t(vector->maxLength) * vector->klass->elementSize;
            const char* data = reinterpret_cast<const char*>(vector) + kArrayDataOffset;
            const size_t skipped = vector == vectors[2] ? 3 * sizeof(int32_t) : 0; // the copied items
            wrongElements += std::count_if(data + skipped, data + bytes, [](char byte) { return byte != 0; }) != 0;
        }
        ASSERT_EQ(static_cast<ArrayOf<int32_t>*>(vectors[2])->Data()[2], -1);
        // The filled vector keeps what its caller wrote: clearing ahead never reaches back into it.
        wrongHeaders += filled->Length() != filledLength || filled->monitor != nullptr || filled->bounds != nullptr;
        wrongElements += std::count(filled->Data(), filled->Data() + filledLength, uint8_t{0x77}) != filledLength;
    }
    EXPECT_EQ(wrongHeaders, 0);
    EXPECT_EQ(wrongElements, 0);
    if (gc::UsesThreadRegions())
    {
        EXPECT_GT(inDirtyBlocks, 0) << "no vector was carved from reused memory: the case shows nothing";
    }
}

// A pointer-free object that no finalizer watches is carved from the thread's region as a vector
// is and comes zeroed, also from memory that held old bytes; one that a finalizer watches stays the
// collector's own object (a finalizer is registered on an object's own address).
TEST(CollectorRegions, PointerFreeObjectsInReusedRegionsComeZeroed)
{
    CollectAndFinalize();
    const std::set<uintptr_t> dirtyBlocks = DropDirtyRegions(2000);
    CollectAndFinalize();
    TavrecClass* countdown = ClassOf<zoo::Countdown>();
    ASSERT_FALSE(countdown->hasReferences || countdown->hasFinalizer) << "the case needs a plain pointer-free class";
    int32_t inDirtyBlocks = 0, inRegions = 0, wrongHeaders = 0, wrongFields = 0;
    for (int round = 0; round < 20000; ++round)
    {
        TavrecObjectHeader* object = Object::Allocate(countdown);
        inDirtyBlocks += dirtyBlocks.count(~reinterpret_cast<uintptr_t>(GC_base(object))) != 0;
        inRegions += GC_size(GC_base(object)) >= gc::kRegionBytes;
        wrongHeaders += object->klass != countdown || object->monitor != nullptr;
        char* fields = reinterpret_cast<char*>(object) + kObjectHeaderSize;
        const size_t bytes = countdown->instanceSize - kObjectHeaderSize;
        wrongFields += std::count(fields, fields + bytes, char{0}) != std::ptrdiff_t(bytes);
        std::memset(fields, 0x5a, bytes);
    }
    EXPECT_EQ(wrongHeaders, 0);
    EXPECT_EQ(wrongFields, 0);
    zoo::Tracked* tracked = New<zoo::Tracked>();
    EXPECT_LT(GC_size(GC_base(tracked)), gc::kRegionBytes) << "an object with a finalizer";
    if (gc::UsesThreadRegions())
    {
        EXPECT_EQ(inRegions, 20000);
        EXPECT_GT(inDirtyBlocks, 0) << "no object was carved from reused memory: the case shows nothing";
    }
}

TEST(CollectorRegionsConcurrency, EachThreadCarvesItsOwnVectors)
{
    // Threads allocate side by side, each writing its own pattern; collections run while they do.
    // Every vector keeps its thread's pattern and elements after the threads end and free their regions.
    constexpr int kThreads = 6;
    constexpr int kPerThread = 400;
    std::vector<uint32_t> handles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&handles, t] {
            gc::ThreadRegistration registration;
            ArrayOf<TavrecObjectHeader*>* kept = ArrayOf<TavrecObjectHeader*>::New(kPerThread);
            handles[size_t(t)] = gc::GCHandle::New(kept, false);
            for (int32_t i = 0; i < kPerThread; ++i)
            {
                ArrayOf<int32_t>* numbers = ArrayOf<int32_t>::New(1 + i % 300);
                for (int32_t n = 0; n < numbers->Length(); ++n)
                    numbers->Data()[n] = t * 100000 + i;
                ArrayOf<TavrecObjectHeader*>* pair = ArrayOf<TavrecObjectHeader*>::New(2);
                pair->Data()[0] = numbers;
                pair->Data()[1] = String::New(std::to_string(t * 100000 + i).c_str());
                kept->Data()[i] = pair;
                if (i % 100 == 99)
                    gc::Collect(0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    CollectAndFinalize();
    Churn();
    for (int t = 0; t < kThreads; ++t)
    {
        auto* kept = static_cast<ArrayOf<TavrecObjectHeader*>*>(gc::GCHandle::GetTarget(handles[size_t(t)]));
        ASSERT_NE(kept, nullptr);
        int wrong = 0;
        for (int32_t i = 0; i < kPerThread; ++i)
        {
            auto* pair = static_cast<ArrayOf<TavrecObjectHeader*>*>(kept->Data()[i]);
            auto* numbers = static_cast<ArrayOf<int32_t>*>(pair->Data()[0]);
            wrong += numbers->Length() != 1 + i % 300;
            for (int32_t n = 0; n < numbers->Length(); ++n)
                wrong += numbers->Data()[n] != t * 100000 + i;
            wrong += String::ToUtf8(reinterpret_cast<TavrecString*>(pair->Data()[1])) != std::to_string(t * 100000 + i);
        }
        EXPECT_EQ(wrong, 0) << "thread " << t;
        gc::GCHandle::Free(handles[size_t(t)]);
    }
}

namespace
{
// A private vector, as a collection makes its own storage.
template <class E>
ArrayOf<E>* PrivateVector(int32_t length)
{
    ArrayOf<E>* vector = ArrayOf<E>::New(length);
    Array::MarkPrivate(vector);
    return vector;
}
}

// Vectors handed back go to later vectors of their class and rounded size alone, each to one of
// them, and come with a plain header and zeroed elements (but for those a filling caller writes);
// a full table forgets its oldest. Under collector stress nothing is handed back.
TEST(CollectorRegions, VectorsHandedBackGoOnlyToVectorsOfTheirClassAndSize)
{
    gc::ReleaseThreadRegions(); // a fresh region holds all the case carves
    ArrayOf<int32_t>* six = PrivateVector<int32_t>(6); // 56 bytes: a 64-byte block, as for 7 and 8 elements
    std::memset(six->Data(), 0x5a, 6 * sizeof(int32_t));
    Array::ReleasePrivate(six);
    EXPECT_NE(static_cast<TavrecArray*>(ArrayOf<float>::New(6).Get()), static_cast<TavrecArray*>(six)) << "another class";
    EXPECT_NE(ArrayOf<int32_t>::New(9).Get(), six) << "another size";
    ArrayOf<int32_t>* seven = ArrayOf<int32_t>::New(7);
    EXPECT_EQ(seven == six, gc::UsesThreadRegions()) << "the same class and block";
    EXPECT_EQ(seven->Length(), 7);
    EXPECT_EQ(seven->monitor, nullptr);
    EXPECT_EQ(seven->bounds, nullptr);
    EXPECT_EQ(seven->privateStorage, 0);
    EXPECT_EQ(std::count(seven->Data(), seven->Data() + 7, 0), 7);
    Array::ReleasePrivate(seven); // not private: left alone
    EXPECT_NE(ArrayOf<int32_t>::New(7).Get(), seven);

    ArrayOf<uint8_t>* filled = PrivateVector<uint8_t>(100);
    Array::ReleasePrivate(filled);
    ArrayOf<uint8_t>* refilled = ArrayOf<uint8_t>::NewFilledByCaller(100);
    EXPECT_EQ(refilled == filled, gc::UsesThreadRegions());
    EXPECT_EQ(refilled->Length(), 100);
    EXPECT_EQ(refilled->monitor, nullptr);
    EXPECT_EQ(refilled->privateStorage, 0);

    // Forty handed back, forty taken: never one block twice, and the table keeps the latest. Both
    // stay held, so that under stress the collector reuses none of them either.
    ArrayOf<TavrecObjectHeader*>* released = ArrayOf<TavrecObjectHeader*>::New(40);
    ArrayOf<TavrecObjectHeader*>* taken = ArrayOf<TavrecObjectHeader*>::New(40);
    for (int32_t i = 0; i < 40; ++i)
    {
        ArrayOf<int32_t>* vector = PrivateVector<int32_t>(21);
        std::fill(vector->Data(), vector->Data() + 21, i + 1);
        released->Data()[i] = vector;
    }
    for (int32_t i = 0; i < 40; ++i)
        Array::ReleasePrivate(static_cast<TavrecArray*>(released->Data()[i]));
    std::set<uintptr_t> releasedAddresses, takenAddresses;
    int reused = 0, dirty = 0;
    for (int32_t i = 0; i < 40; ++i)
    {
        releasedAddresses.insert(reinterpret_cast<uintptr_t>(released->Data()[i]));
        ArrayOf<int32_t>* vector = ArrayOf<int32_t>::New(21);
        taken->Data()[i] = vector;
        takenAddresses.insert(reinterpret_cast<uintptr_t>(vector));
        dirty += std::count(vector->Data(), vector->Data() + 21, 0) != 21;
    }
    for (uintptr_t address : takenAddresses)
        reused += int(releasedAddresses.count(address));
    EXPECT_EQ(takenAddresses.size(), 40u);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(reused, gc::UsesThreadRegions() ? 16 : 0);
}

// A private vector grows in place only while it is the last vector carved from its thread's
// current region and within the region's largest vector, its new bytes zeroed.
TEST(CollectorRegions, AVectorGrowsInPlaceOnlyAsTheLastOneCarved)
{
    gc::ReleaseThreadRegions();
    ArrayOf<int32_t>* vector = PrivateVector<int32_t>(4);
    vector->Data()[3] = 7;
    const bool last = Array::GrowPrivateInPlace(vector, 40);
    EXPECT_EQ(last, gc::UsesThreadRegions());
    if (last)
    {
        EXPECT_EQ(vector->Length(), 40);
        EXPECT_EQ(vector->Data()[3], 7);
        EXPECT_EQ(std::count(vector->Data() + 4, vector->Data() + 40, 0), 36);
        EXPECT_FALSE(Array::GrowPrivateInPlace(vector, int32_t(gc::kRegionVectorMaxBytes / sizeof(int32_t))))
            << "past the largest vector of a region";
    }
    ArrayOf<int32_t>::New(1);
    EXPECT_FALSE(Array::GrowPrivateInPlace(vector, 80)) << "another vector was carved behind it";
    ArrayOf<int32_t>* shared = ArrayOf<int32_t>::New(4);
    EXPECT_FALSE(Array::GrowPrivateInPlace(shared, 8)) << "not private";
    EXPECT_EQ(shared->Length(), 4);
}

// Objects whose references can only be to objects holding none (text, arrays of numbers) are
// carved from the thread's scanned region as vectors are: traced whole, so the text only they hold
// is kept, a weak link to one follows its region, and a dead one keeps nothing that could keep
// more. Objects that may point to other objects with references, or that a finalizer watches, are
// the collector's own, freed one by one: carved from the threads' regions (traced whole, freed only
// once nothing points into them), a trimmed chain of them would leave in every region a dead link
// into the one before it, and none would be freed.
namespace
{
bool InARegion(const void* object)
{
    return GC_size(GC_base(const_cast<void*>(object))) >= gc::kRegionBytes;
}

__attribute__((noinline)) zoo::Holder* MakeLabelledHolder(int64_t id)
{
    zoo::Holder* holder = New<zoo::Holder>();
    holder->id = id;
    holder->labelled.value = int32_t(id);
    holder->labelled.label = String::New(("held by holder " + std::to_string(id)).c_str());
    return holder;
}

bool HolderIsIntact(const zoo::Holder* holder, int64_t id)
{
    return holder->id == id && holder->labelled.value == int32_t(id) &&
           String::ToUtf8(holder->labelled.label) == "held by holder " + std::to_string(id);
}

__attribute__((noinline)) void DropHolders(int count)
{
    for (int i = 0; i < count; ++i)
        MakeLabelledHolder(i);
}

// Holders, each in a region of its own (the ones between are dropped), kept by the returned handles.
__attribute__((noinline)) std::vector<uint32_t> MakeHoldersInRegionsOfTheirOwn(int count)
{
    std::vector<uint32_t> handles;
    const int perRegion = int(gc::kRegionBytes / ClassOf<zoo::Holder>()->instanceSize) + 1;
    for (int i = 0; i < count; ++i)
    {
        DropHolders(perRegion);
        handles.push_back(gc::GCHandle::New(MakeLabelledHolder(i), false));
    }
    return handles;
}

// Tallies of kTallyLength numbers dropped as made, beside a holder of text kept now and then (a
// few long-lived records among short-lived buffers): were the tallies carved, the kept holders
// would keep every region and each region the arrays of its dead tallies.
constexpr int32_t kTallyLength = 4096;

__attribute__((noinline)) void DropTalliesBesideKeptHolders(int count, ArrayOf<zoo::Holder*>* kept)
{
    for (int i = 0; i < count; ++i)
    {
        zoo::Tally* tally = New<zoo::Tally>();
        tally->counts = ArrayOf<int32_t>::New(kTallyLength);
        tally->counts->Data()[0] = i;
        if (i % 500 == 0)
            kept->Data()[(i / 500) % kept->Length()] = MakeLabelledHolder(i);
    }
}

__attribute__((noinline)) void DropLabelledTracked(int count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        zoo::LabelledTracked* tracked = New<zoo::LabelledTracked>();
        tracked->id = i;
        tracked->label = String::New(zoo::LabelFor(i).c_str());
    }
}

// A chain, each link holding the one before it, cut now and then some way behind its end (a
// history trimmed in steps): what lies behind a cut is garbage, and each of its links still points
// to the one before it. The pieces between cuts are shorter than a region.
enum class ObjectLink
{
    NamedAnimal,      // an animal holding its name and the animal before it
    VectorWithHolder, // an object[] holding the link before it and a holder of text of its own
};

__attribute__((noinline)) TavrecObjectHeader* LinkedObject(ObjectLink link, TavrecObjectHeader* previous, int i)
{
    if (link == ObjectLink::NamedAnimal)
    {
        zoo::Animal* animal = New<zoo::Animal>();
        animal->legs = i;
        animal->name = String::New(("animal " + std::to_string(i)).c_str());
        animal->companion = static_cast<zoo::Animal*>(previous);
        return animal;
    }
    ArrayOf<TavrecObjectHeader*>* vector = ArrayOf<TavrecObjectHeader*>::New(2);
    vector->Data()[0] = previous;
    vector->Data()[1] = MakeLabelledHolder(i);
    return vector;
}

void CutObject(ObjectLink link, TavrecObjectHeader* object)
{
    if (link == ObjectLink::NamedAnimal)
        static_cast<zoo::Animal*>(object)->companion = nullptr;
    else
        static_cast<ArrayOf<TavrecObjectHeader*>*>(object)->Data()[0] = nullptr;
}

__attribute__((noinline)) void LinkAndCutObjects(ObjectLink link, int count)
{
    constexpr int kBehind = 512, kCutEvery = 700;
    ArrayOf<TavrecObjectHeader*>* recent = ArrayOf<TavrecObjectHeader*>::New(kBehind);
    TavrecObjectHeader* last = nullptr;
    for (int i = 0; i < count; ++i)
    {
        TavrecObjectHeader* object = LinkedObject(link, last, i);
        TavrecObjectHeader*& slot = recent->Data()[i % kBehind];
        if (i % kCutEvery == 0 && slot != nullptr)
            CutObject(link, slot); // the one made kBehind ago
        slot = object;
        last = object;
    }
}
}

TEST(CollectorRegions, ObjectsHoldingOnlyTextAreCarvedAndKeepWhatOnlyTheyHold)
{
    struct Case
    {
        const char* name;
        TavrecObjectHeader* (*make)();
        bool onlyToPointerFree;
        bool carved;
    };
    const Case cases[] = {
        {"text in an embedded struct", [] { return Object::Allocate(ClassOf<zoo::Holder>()); }, true, true},
        {"text as the generic argument", [] { return Object::Allocate(ClassOf<zoo::Box<Ref<TavrecString>>>()); }, true, true},
        {"a box of a struct holding text",
         [] {
             boxed::Named named{};
             return Object::BoxValue(ClassOf<boxed::Named>(), &named);
         },
         true, true},
        {"text that a finalizer watches", [] { return Object::Allocate(ClassOf<zoo::LabelledTracked>()); }, true, false},
        {"a reference to an object that holds references", [] { return Object::Allocate(ClassOf<zoo::Animal>()); }, false, false},
        {"a field of type object", [] { return Object::Allocate(ClassOf<zoo::Wide>()); }, false, false},
        {"an array of numbers", [] { return Object::Allocate(ClassOf<zoo::Tally>()); }, false, false},
        {"an array of numbers and a base with references", [] { return Object::Allocate(ClassOf<zoo::Dog>()); }, false, false},
        {"a struct holding an object",
         [] {
             boxed::Tagged tagged{};
             return Object::BoxValue(ClassOf<boxed::Tagged>(), &tagged);
         },
         false, false},
    };
    for (const Case& c : cases)
    {
        TavrecObjectHeader* object = c.make();
        EXPECT_EQ(object->klass->referencesOnlyToPointerFree != 0, c.onlyToPointerFree) << c.name;
        EXPECT_EQ(InARegion(object), c.carved && gc::UsesThreadRegions()) << c.name;
    }

    ArrayOf<zoo::Holder*>* holders = ArrayOf<zoo::Holder*>::New(400);
    for (int32_t i = 0; i < holders->Length(); ++i)
        holders->Data()[i] = MakeLabelledHolder(i);
    for (int round = 0; round < 3; ++round)
    {
        CollectAndFinalize();
        Churn();
        DropHolders(20000); // freed cells, were any of the kept ones among them, would be overwritten
    }
    int32_t inRegions = 0, wrong = 0;
    for (int32_t i = 0; i < holders->Length(); ++i)
    {
        inRegions += InARegion(holders->Data()[i]);
        wrong += !HolderIsIntact(holders->Data()[i], i);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(inRegions, gc::UsesThreadRegions() ? holders->Length() : 0);
}

TEST(CollectorRegions, WeakHandleToACarvedObjectHoldsWhileItLivesAndClearsWithItsRegion)
{
    std::vector<uint32_t> strong = MakeHoldersInRegionsOfTheirOwn(32);
    std::vector<uint32_t> weak;
    for (uint32_t handle : strong)
        weak.push_back(gc::GCHandle::NewWeak(gc::GCHandle::GetTarget(handle), false));
    for (int round = 0; round < 2; ++round)
    {
        CollectAndFinalize();
        DropHolders(20000);
        EXPECT_EQ(CountHeld(weak), std::ptrdiff_t(weak.size())) << round;
    }
    int32_t wrong = 0;
    for (size_t i = 0; i < strong.size(); ++i)
    {
        const auto* holder = static_cast<zoo::Holder*>(gc::GCHandle::GetTarget(weak[i]));
        ASSERT_NE(holder, nullptr);
        wrong += !HolderIsIntact(holder, int64_t(i));
        gc::GCHandle::Free(strong[i]);
    }
    EXPECT_EQ(wrong, 0);
    gc::ReleaseThreadRegions(); // so that no region stays the thread's current one
    EXPECT_LE(CollectUntilFewHeldAndFree(weak), 4);
}

// A finalizer is registered on an object's own block: an object holding only text that a
// finalizer watches stays the collector's own, and its finalizer finds its text.
TEST(CollectorRegions, ObjectsHoldingTextThatAFinalizerWatchesAreFinalizedWithTheirText)
{
    const int32_t before = zoo::g_FinalizedWithTheirLabel.load();
    DropLabelledTracked(1000);
    CollectAndFinalize();
    // The collector is conservative: a few stale stack words may keep some alive, not most.
    EXPECT_GT(zoo::g_FinalizedWithTheirLabel.load() - before, 500);
}

TEST(CollectorRegions, DroppedObjectsLinkedToEarlierOnesAreFreed)
{
    if (!gc::UsesThreadRegions())
        GTEST_SKIP() << "collector stress would collect a hundred thousand times here";
    // Each case makes four times the started heap in objects that end up garbage: were their
    // regions or chains kept, the heap would grow by as much.
    const int64_t startedBytes = std::max<int64_t>(gc::GetHeapSize(), int64_t{64} << 20);
    const int64_t holderBytes = int64_t(ClassOf<zoo::Holder>()->instanceSize) + 64; // and its label
    DropHolders(int(4 * startedBytes / holderBytes));
    CollectAndFinalize();
    EXPECT_LT(gc::GetHeapSize(), 2 * startedBytes) << "holders of text, dropped as made";
    struct Case
    {
        ObjectLink link;
        int64_t linkBytes; // the link and what it holds
        const char* name;
    };
    const Case cases[] = {
        {ObjectLink::NamedAnimal, int64_t(ClassOf<zoo::Animal>()->instanceSize) + 48, "animals, each named"},
        {ObjectLink::VectorWithHolder, int64_t(kArrayDataOffset + 2 * sizeof(void*)) + holderBytes,
         "object[] links, each holding a holder of text"},
    };
    for (const Case& c : cases)
    {
        LinkAndCutObjects(c.link, int(4 * startedBytes / c.linkBytes));
        CollectAndFinalize();
        EXPECT_LT(gc::GetHeapSize(), 2 * startedBytes) << c.name;
    }
    ArrayOf<zoo::Holder*>* kept = ArrayOf<zoo::Holder*>::New(64);
    DropTalliesBesideKeptHolders(int(4 * startedBytes / int64_t(kTallyLength * sizeof(int32_t))), kept);
    CollectAndFinalize();
    EXPECT_LT(gc::GetHeapSize(), 2 * startedBytes) << "objects holding arrays of numbers, beside kept holders of text";
    EXPECT_TRUE(HolderIsIntact(kept->Data()[1], 500));
}

// The same of small vectors, each holding the one before: directly (object[]), through an element
// object (an array of a class), or through an element struct.
namespace
{
enum class VectorLink
{
    Direct,
    ThroughObject,
    ThroughStruct,
};

__attribute__((noinline)) TavrecArray* LinkedVector(VectorLink link, TavrecArray* previous)
{
    switch (link)
    {
    case VectorLink::Direct:
    {
        ArrayOf<TavrecObjectHeader*>* vector = ArrayOf<TavrecObjectHeader*>::New(2);
        vector->Data()[0] = previous;
        return vector;
    }
    case VectorLink::ThroughObject:
    {
        ArrayOf<zoo::Wide*>* vector = ArrayOf<zoo::Wide*>::New(2);
        vector->Data()[0] = New<zoo::Wide>();
        vector->Data()[0]->far = previous;
        return vector;
    }
    case VectorLink::ThroughStruct:
    {
        ArrayOf<boxed::Tagged>* vector = ArrayOf<boxed::Tagged>::New(2);
        vector->Data()[0].tag = previous;
        return vector;
    }
    }
    return nullptr;
}

// Clears the link a vector holds to the one before it.
void CutVector(VectorLink link, TavrecArray* vector)
{
    if (link == VectorLink::Direct)
        static_cast<ArrayOf<TavrecObjectHeader*>*>(vector)->Data()[0] = nullptr;
    else if (link == VectorLink::ThroughObject)
        static_cast<ArrayOf<zoo::Wide*>*>(vector)->Data()[0]->far = nullptr;
    else
        static_cast<ArrayOf<boxed::Tagged>*>(vector)->Data()[0].tag = nullptr;
}

__attribute__((noinline)) void LinkAndCutVectors(VectorLink link, int count)
{
    constexpr int kBehind = 512, kCutEvery = 700;
    ArrayOf<TavrecObjectHeader*>* recent = ArrayOf<TavrecObjectHeader*>::New(kBehind);
    TavrecArray* last = nullptr;
    for (int i = 0; i < count; ++i)
    {
        TavrecArray* vector = LinkedVector(link, last);
        TavrecObjectHeader*& slot = recent->Data()[i % kBehind];
        if (i % kCutEvery == 0 && slot != nullptr)
            CutVector(link, static_cast<TavrecArray*>(slot));
        slot = vector;
        last = vector;
    }
}
}

TEST(CollectorRegions, DroppedVectorsLinkedToEarlierOnesAreFreed)
{
    if (!gc::UsesThreadRegions())
        GTEST_SKIP() << "collector stress would collect a hundred thousand times here";
    struct Case
    {
        VectorLink link;
        size_t linkBytes; // the vector and what it holds
        const char* name;
    };
    const Case cases[] = {
        {VectorLink::Direct, kArrayDataOffset + 2 * sizeof(void*), "object[]"},
        {VectorLink::ThroughObject, kArrayDataOffset + 2 * sizeof(void*) + ClassOf<zoo::Wide>()->instanceSize,
         "Wide[]"},
        {VectorLink::ThroughStruct, kArrayDataOffset + 2 * sizeof(boxed::Tagged), "Tagged[]"},
    };
    // Four times the started heap in vectors that end up garbage: were their chains kept, the heap
    // would grow by as much.
    const int64_t startedBytes = std::max<int64_t>(gc::GetHeapSize(), int64_t{64} << 20);
    for (const Case& c : cases)
    {
        LinkAndCutVectors(c.link, int(4 * startedBytes / int64_t(c.linkBytes)));
        CollectAndFinalize();
        EXPECT_LT(gc::GetHeapSize(), 2 * startedBytes) << c.name;
    }
}
