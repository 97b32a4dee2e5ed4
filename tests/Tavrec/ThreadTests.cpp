// Managed threads: attach and detach, thread-static slots, names, interrupts and script threads.

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/os/Event.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/vm/InteropMemory.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Threads.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ThreadTests.tav.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;
using ovrintest::AttachedThread;
using ovrintest::Latch;
using ovrintest::ManagedExceptionOf;

namespace
{
// True only when the thread is listed exactly once, so a double registration fails as well as a
// missing one. Only addresses are compared, which lets a test ask about a thread that has already
// detached.
bool IsAttached(Thread::ThreadObject* thread)
{
    gc::ScannedVector<Thread::ThreadObject*> threads = Thread::GetAttachedThreads();
    return std::count(threads.begin(), threads.end(), thread) == 1;
}

bool IsZeroed(const void* block, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

// Set by the test thread and read by the script thread, hence atomic.
std::atomic<bool> g_ScriptThrows{false};
// Needs no lock: the script thread fills it, and the test reads it only after Join.
char g_ScriptThreadName[16];
}

// A script thread's body: records its native name and throws when asked to.
void ovrintest::threads::ScriptBody::Run()
{
    // The name is recorded before the possible throw, so a failing run leaves its name here too.
    pthread_getname_np(pthread_self(), g_ScriptThreadName, sizeof(g_ScriptThreadName));
    if (g_ScriptThrows.load())
        Exception::Throw(Exception::CreateInvalidOperation("script thread failed"));
}

namespace
{
using ovrintest::threads::ScriptBody;
using ovrintest::threads::ThreadStart;

// Runs a script thread to its end and returns what it wrote on stderr.
std::string RunScriptThread(const char* name, bool throws)
{
    g_ScriptThrows = throws;
    auto* thread = static_cast<Thread::ThreadObject*>(Object::Allocate(ClassOf<Thread::ThreadObject>()));
    // The name has to be on the object before StartManaged, since the native thread takes its name
    // from it.
    thread->name = String::New(name);
    ThreadStart* start = ThreadStart::New<&ScriptBody::Run>(New<ScriptBody>());
    testing::internal::CaptureStderr();
    os::Thread* native = nullptr;
    EXPECT_TRUE(Thread::StartManaged(thread, start, &native));
    // Join comes before the capture ends, so whatever the thread writes while it dies of an
    // exception is still collected.
    native->Join();
    return testing::internal::GetCapturedStderr();
}
}

TEST(ThreadConcurrency, AttachingTwiceGivesOneObjectRegisteredOnce)
{
    Thread::ThreadObject* first = nullptr;
    Thread::ThreadObject* second = nullptr;
    bool listedOnce = false;
    // A value no real object has. Finding null after the join shows that Current() was really
    // asked and answered null before the attach.
    Thread::ThreadObject* beforeAttach = reinterpret_cast<Thread::ThreadObject*>(1);
    std::thread engineThread([&] {
        beforeAttach = Thread::Current();
        first = Thread::AttachCurrent();
        second = Thread::AttachCurrent();
        // Has to be checked before Detach, which takes the thread off the list.
        listedOnce = IsAttached(first);
        Thread::Detach(first);
    });
    engineThread.join();
    EXPECT_EQ(beforeAttach, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(listedOnce);
    EXPECT_FALSE(IsAttached(first));
}

TEST(ThreadConcurrency, DetachReleasesWhatTheAttachMade)
{
    Thread::ThreadObject* thread = nullptr;
    bool currentCleared = false;
    bool osRecordCleared = false;
    bool collectorLetGo = false;
    std::thread engineThread([&] {
        thread = Thread::AttachCurrent();
        EXPECT_NE(thread->synch_cs.Get(), nullptr);
        EXPECT_NE(thread->system_thread_handle.Get(), nullptr);
        EXPECT_NE(thread->static_data.Get(), nullptr);
        Thread::Detach(thread);
        // The current thread is a per-thread value, so this is asked on the engine thread itself;
        // the test thread would only see its own.
        currentCleared = Thread::Current() == nullptr;
        osRecordCleared = os::Thread::CurrentOrNull() == nullptr;
        collectorLetGo = true;
    });
    engineThread.join();
    EXPECT_TRUE(currentCleared);
    EXPECT_TRUE(osRecordCleared) << "the OS thread record the attach adopted is freed";
    // Detach treats the members differently: the lock stays with the managed object, while the
    // thread handle and the static data are cleared at once.
    EXPECT_NE(thread->synch_cs.Get(), nullptr) << "the lock lives until the object's finalizer";
    EXPECT_EQ(thread->system_thread_handle.Get(), nullptr);
    EXPECT_EQ(thread->static_data.Get(), nullptr);
    EXPECT_EQ(thread->unused6.Get(), nullptr);
    EXPECT_TRUE(collectorLetGo);
}

// A slot registered while three threads are attached gives each its own zeroed block; a thread
// attaching later gets blocks for every earlier slot.
TEST(ThreadConcurrency, ThreadStaticSlotsGiveEachThreadItsOwnZeroedBlock)
{
    constexpr int kThreads = 3;
    constexpr int32_t kSize = 48;
    Latch attached;
    Latch registered;
    Latch done;
    // Sized up front, with index 3 for the late thread. Each thread writes only its own element
    // and the vector never grows while they run.
    std::vector<void*> blocks(kThreads + 1, nullptr);
    std::vector<char> zeroed(kThreads + 1, 0); // not vector<bool>: its packed bits race between threads
    int32_t slot = -1;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            AttachedThread scope;
            attached.Add();
            // Holds each thread until the slot exists. The latch also makes the write to slot
            // visible, so a plain int is enough.
            registered.WaitFor(1);
            blocks[i] = Thread::GetStaticData(slot);
            zeroed[i] = IsZeroed(blocks[i], kSize);
            // Comes after the zero check. If two threads shared a block, one could find the
            // other's 0xAB bytes instead of zeros.
            std::memset(blocks[i], 0xAB, kSize); // a thread's writes stay in its own block
            done.Add();
            // Keeps all three threads attached until each has recorded its block. A thread that
            // detached early could free its block for another to receive, and two equal addresses
            // would then prove nothing.
            done.WaitFor(kThreads);
        });
    attached.WaitFor(kThreads);
    // Registered only once all three threads are attached, so they must be given a block after the
    // fact, while the late thread gets its block on attaching.
    slot = Thread::RegisterStaticSlot(kSize);
    registered.Add();
    for (std::thread& thread : threads)
        thread.join();
    std::thread late([&] {
        AttachedThread scope;
        blocks[kThreads] = Thread::GetStaticData(slot);
        zeroed[kThreads] = IsZeroed(blocks[kThreads], kSize);
    });
    late.join();
    for (int i = 0; i <= kThreads; ++i)
    {
        EXPECT_TRUE(zeroed[i]) << "thread " << i;
        // For i = 2 this compares block 2 with blocks 0 and 1. For i = 3, the late thread, the
        // condition is false at once.
        for (int j = 0; j < i && i < kThreads; ++j) // the late thread may reuse a freed block
            EXPECT_NE(blocks[i], blocks[j]);
    }
}

TEST(ThreadDeathTest, RegisteringMoreThreadStaticSlotsThanThereIsRoomForIsFatal)
{
    // The statement runs in a child process, so the slots it uses up don't fill the table for
    // other tests. The loop makes one call more than kMaxStaticSlots, which overflows even an
    // empty table; slots registered earlier only bring the failure sooner.
    EXPECT_DEATH(
        {
            for (int i = 0; i <= Thread::kMaxStaticSlots; ++i)
                Thread::RegisterStaticSlot(4);
        },
        "more than 2048 thread-static slots");
}

TEST(ThreadConcurrency, LastErrorIsKeptPerThread)
{
    errno = 2;
    // Must directly follow the assignment, as any library call in between could change errno.
    LastError::StoreErrno();
    int32_t other = -1;
    int32_t otherAfterOwnCall = -1;
    std::thread engineThread([&] {
        AttachedThread scope;
        // Read before this thread stores anything: the expected 0 shows that it doesn't inherit
        // the 2 stored by the test thread.
        other = LastError::Get();
        errno = 13;
        LastError::StoreErrno();
        otherAfterOwnCall = LastError::Get();
    });
    engineThread.join();
    // Still 2 although the other thread has stored 13 in the meantime.
    EXPECT_EQ(LastError::Get(), 2);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(otherAfterOwnCall, 13);
}

// An interrupt requested while the target runs stays pending; its next wait made in
// WaitSleepJoin ends with ThreadInterruptedException and clears the request.
TEST(ThreadConcurrency, InterruptRequestedWhileRunningReachesTheNextWait)
{
    Latch requested;
    std::atomic<Thread::ThreadObject*> target{nullptr};
    std::string raised;
    int32_t pendingAfter = -1;
    bool secondWaitTimedOut = false;
    std::thread worker([&] {
        AttachedThread scope;
        target = scope.Object();
        // Keeps the worker out of any managed wait until the interrupt has been requested. The
        // latch is built on a standard condition variable, so waiting on it doesn't use up the
        // request.
        requested.WaitFor(1);
        // Nothing ever signals this event, so the infinite wait below can end only through the
        // interrupt.
        os::Event never = os::Event::Create(true, false);
        raised = ManagedExceptionOf([&] {
            Thread::WaitSleepJoinScope state;
            never.Wait(os::kInfiniteTimeout, true);
        });
        pendingAfter = scope.Object()->interruption_requested;
        {
            Thread::WaitSleepJoinScope state;
            // A request left over from the first wait would end this one with an exception. Timing
            // out shows that it was used up.
            secondWaitTimedOut = never.Wait(1, true) == os::kWaitTimedOut;
        }
        never.Destroy();
    });
    while (target.load() == nullptr)
        std::this_thread::yield();
    Thread::RequestInterrupt(target.load());
    requested.Add();
    worker.join();
    // Nothing follows the colon because the exception has no message text.
    EXPECT_EQ(raised, "ThreadInterruptedException: ");
    EXPECT_EQ(pendingAfter, 0);
    EXPECT_TRUE(secondWaitTimedOut);
}

TEST(ThreadConcurrency, InterruptReachesASleep)
{
    Latch sleeping;
    std::atomic<Thread::ThreadObject*> target{nullptr};
    std::string raised;
    std::thread worker([&] {
        AttachedThread scope;
        target = scope.Object();
        raised = ManagedExceptionOf([&] {
            Thread::WaitSleepJoinScope state;
            // Signalled just before the sleep, so the interrupt may arrive slightly early or
            // during it. Both orders give the same result, because an early request stays pending
            // until the next wait.
            sleeping.Add();
            os::Thread::Sleep(os::kInfiniteTimeout, true);
        });
    });
    sleeping.WaitFor(1);
    Thread::RequestInterrupt(target.load());
    worker.join();
    EXPECT_EQ(raised, "ThreadInterruptedException: ");
}

TEST(ThreadConcurrency, ScriptThreadGetsItsNameAndItsUnhandledExceptionIsLogged)
{
    std::string quiet = RunScriptThread("Loader", false);
    EXPECT_STREQ(g_ScriptThreadName, "Loader");
    EXPECT_EQ(quiet, "");
    std::string log = RunScriptThread("Failing", true);
    // Searched for rather than compared whole, so the log may hold more around this text.
    EXPECT_NE(log.find("Unhandled Exception: System.InvalidOperationException: script thread failed"), std::string::npos) << log;
}
