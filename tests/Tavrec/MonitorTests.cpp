// Object locks: ownership errors, recursion, contention, time-outs, Wait/Pulse order and
// interruption of a waiting thread.

#include "libtavrec/os/Time.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Monitor.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tavrec::vm;
using ovrintest::AttachedThread;
using ovrintest::Latch;
using ovrintest::ManagedExceptionOf;

namespace
{
TavrecObjectHeader* NewLock()
{
    return New<zoo::Animal>();
}
}

TEST(MonitorConcurrency, OwnershipIsCheckedBeforeEveryRelease)
{
    TavrecObjectHeader* object = NewLock();
    EXPECT_EQ(ManagedExceptionOf([&] { Monitor::Exit(object); }), "SynchronizationLockException: Object is not locked.");
    EXPECT_EQ(ManagedExceptionOf([&] { Monitor::Pulse(object); }), "SynchronizationLockException: Object is not locked.");
    EXPECT_EQ(ManagedExceptionOf([&] { Monitor::Wait(object, 0); }), "SynchronizationLockException: Object is not locked.");
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    std::string fromOther;
    std::thread other([&] {
        AttachedThread attached;
        fromOther = ManagedExceptionOf([&] { Monitor::Exit(object); }) + "|" + ManagedExceptionOf([&] { Monitor::PulseAll(object); }) + "|" +
                    (Monitor::IsLocked(object) ? "locked" : "free");
    });
    other.join();
    EXPECT_EQ(fromOther, "SynchronizationLockException: Object has not been locked by this thread.|"
                         "SynchronizationLockException: Object has not been locked by this thread.|locked");
    Monitor::Exit(object);
}

TEST(MonitorConcurrency, RecursionIsCountedAndTheLastExitDetachesTheRecord)
{
    TavrecObjectHeader* object = NewLock();
    EXPECT_FALSE(Monitor::IsLocked(object));
    ASSERT_TRUE(Monitor::Enter(object, 0));
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    EXPECT_EQ(Monitor::GetRecursion(object), 2);
    Monitor::Exit(object);
    EXPECT_TRUE(Monitor::IsLocked(object));
    EXPECT_EQ(Monitor::GetRecursion(object), 1);
    Monitor::Exit(object);
    EXPECT_FALSE(Monitor::IsLocked(object));
    EXPECT_EQ(object->monitor, nullptr);
    // Released records are recycled: another object reuses one instead of allocating.
    TavrecObjectHeader* second = NewLock();
    ASSERT_TRUE(Monitor::Enter(second, 0));
    EXPECT_NE(second->monitor, nullptr);
    Monitor::Exit(second);
}

TEST(MonitorConcurrency, TryEnterOfAHeldLockFailsAtOnceWithoutCountingItself)
{
    TavrecObjectHeader* object = NewLock();
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    bool entered = true;
    int32_t entering = -1;
    std::thread other([&] {
        AttachedThread attached;
        entered = Monitor::Enter(object, 0);
        entering = Monitor::GetEnteringCount(object);
    });
    other.join();
    EXPECT_FALSE(entered);
    EXPECT_EQ(entering, 0);
    Monitor::Exit(object);
}

TEST(MonitorConcurrency, ContendingThreadsEachHoldTheLockAlone)
{
    TavrecObjectHeader* object = NewLock();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    int64_t counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            AttachedThread attached;
            for (int i = 0; i < kRounds; ++i)
            {
                Monitor::EnterInfinite(object);
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                counter += 1;
                inside.fetch_sub(1);
                Monitor::Exit(object);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
    EXPECT_FALSE(Monitor::IsLocked(object));
}

// A contended Enter with a time-out gives up when its one deadline passes, however often the
// owner's releases wake it in between (each wait used to start the whole time-out again).
namespace
{
// The entry-wait seam of the deadline test: a clock that moves only when the waiting thread waits,
// and a wait that wakes that thread at once with the monitor still held. Other threads keep the
// real clock and semaphore.
struct ScriptedEntryWaits
{
    static constexpr uint64_t kStepMs = 30;
    static constexpr size_t kMostWaits = 50; // a fault that never gives up still ends
    static inline std::atomic<std::thread::id> waiter;
    static inline std::atomic<uint64_t> now{0};
    static inline std::vector<uint32_t> asked; // the waiting thread's time-outs, in order

    static uint64_t NowMs() { return std::this_thread::get_id() == waiter.load() ? now.load() : tavrec::os::Time::MonotonicMs(); }
    static tavrec::os::WaitStatus WaitForRelease(tavrec::os::Semaphore& entry, uint32_t timeoutMs)
    {
        if (std::this_thread::get_id() != waiter.load())
            return entry.Wait(timeoutMs, true);
        asked.push_back(timeoutMs);
        now += kStepMs;
        return asked.size() < kMostWaits ? tavrec::os::kWaitSignalled : tavrec::os::kWaitTimedOut;
    }
};
}

// However often a contended Enter is woken, it gives up once its one deadline has passed, and each
// wait asks only for what is left of the time-out.
TEST(MonitorConcurrency, EnterTimeoutIsOneDeadlineForTheWholeCall)
{
    TavrecObjectHeader* object = NewLock();
    Latch held;
    Latch release;
    std::thread owner([&] {
        AttachedThread attached;
        Monitor::EnterInfinite(object);
        held.Add();
        release.WaitFor(1);
        Monitor::Exit(object);
    });
    held.WaitFor(1);
    ScriptedEntryWaits::asked.clear();
    ScriptedEntryWaits::now = 1000;
    ScriptedEntryWaits::waiter = std::this_thread::get_id();
    Monitor::SetEntryWaitSeam({&ScriptedEntryWaits::NowMs, &ScriptedEntryWaits::WaitForRelease});
    const bool entered = Monitor::Enter(object, 100);
    Monitor::SetEntryWaitSeam({});
    ScriptedEntryWaits::waiter = std::thread::id();
    release.Add();
    owner.join();
    EXPECT_FALSE(entered);
    EXPECT_EQ(ScriptedEntryWaits::asked, (std::vector<uint32_t>{100, 70, 40, 10}));
    EXPECT_FALSE(Monitor::IsLocked(object));
}

TEST(MonitorConcurrency, WaitWithoutTimeReleasesAndRetakesAtOnce)
{
    TavrecObjectHeader* object = NewLock();
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    EXPECT_TRUE(Monitor::Wait(object, 0));
    EXPECT_EQ(Monitor::GetRecursion(object), 1);
    Monitor::Exit(object);
}

TEST(MonitorConcurrency, WaitThatTimesOutReturnsFalseWithTheRecursionRestored)
{
    TavrecObjectHeader* object = NewLock();
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    EXPECT_FALSE(Monitor::Wait(object, 20));
    EXPECT_EQ(Monitor::GetRecursion(object), 2);
    Monitor::Exit(object);
    Monitor::Exit(object);
    EXPECT_FALSE(Monitor::IsLocked(object));
    ASSERT_TRUE(Monitor::Enter(object, 0));
    Monitor::PulseAll(object); // no waiters: nothing happens
    Monitor::Exit(object);
}

// Three threads wait in turn; one pulse wakes the last to start waiting, a pulse-all the others.
TEST(MonitorConcurrency, PulseWakesTheMostRecentWaiterFirst)
{
    TavrecObjectHeader* object = NewLock();
    constexpr int kWaiters = 3;
    Latch queued;
    Latch woken;
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiters; ++i)
    {
        threads.emplace_back([&, i] {
            AttachedThread attached;
            Monitor::EnterInfinite(object);
            queued.Add();
            Monitor::Wait(object, Monitor::kInfinite);
            {
                std::lock_guard<std::mutex> lock(orderLock);
                order.push_back(i);
            }
            Monitor::Exit(object);
            woken.Add();
        });
        // Once this thread holds the lock again the waiter has queued itself and let go.
        queued.WaitFor(i + 1);
        Monitor::EnterInfinite(object);
        Monitor::Exit(object);
    }
    Monitor::EnterInfinite(object);
    Monitor::Pulse(object);
    Monitor::Exit(object);
    woken.WaitFor(1);
    Monitor::EnterInfinite(object);
    Monitor::PulseAll(object);
    Monitor::Exit(object);
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], 2);
    EXPECT_FALSE(Monitor::IsLocked(object));
}

TEST(MonitorConcurrency, InterruptDuringWaitRaisesWithTheLockHeldAgain)
{
    TavrecObjectHeader* object = NewLock();
    Latch waiting;
    std::atomic<Thread::ThreadObject*> target{nullptr};
    std::string raised;
    int32_t recursionAfter = 0;
    int32_t stateAfter = -1;
    std::thread waiter([&] {
        AttachedThread attached;
        target = attached.Object();
        Monitor::EnterInfinite(object);
        Monitor::EnterInfinite(object);
        waiting.Add();
        raised = ManagedExceptionOf([&] { Monitor::Wait(object, Monitor::kInfinite); });
        recursionAfter = Monitor::GetRecursion(object);
        stateAfter = Thread::GetState(attached.Object());
        Monitor::Exit(object);
        Monitor::Exit(object);
    });
    waiting.WaitFor(1);
    Monitor::EnterInfinite(object); // the waiter is in its wait once it has let go
    Monitor::Exit(object);
    Thread::RequestInterrupt(target.load());
    waiter.join();
    EXPECT_EQ(raised, "ThreadInterruptedException: ");
    EXPECT_EQ(recursionAfter, 2);
    EXPECT_EQ(stateAfter & Thread::kStateWaitSleepJoin, 0);
    EXPECT_FALSE(Monitor::IsLocked(object));
}

TEST(MonitorConcurrency, AbortUnwindsAWaitAndLeavesTheLockHeld)
{
    TavrecObjectHeader* object = NewLock();
    Latch waiting;
    std::atomic<Thread::ThreadObject*> target{nullptr};
    bool aborted = false;
    bool heldAfter = false;
    std::thread waiter([&] {
        AttachedThread attached;
        target = attached.Object();
        Monitor::EnterInfinite(object);
        waiting.Add();
        try
        {
            Monitor::Wait(object, Monitor::kInfinite);
        }
        catch (const Thread::TempAbortWorkaroundException&)
        {
            aborted = true;
        }
        heldAfter = Monitor::GetRecursion(object) == 1;
        Monitor::Exit(object);
    });
    waiting.WaitFor(1);
    Monitor::EnterInfinite(object);
    Monitor::Exit(object);
    Thread::RequestAbort(target.load());
    waiter.join();
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(heldAfter);
}

TEST(MonitorConcurrency, WaitingToEnterMarksTheThreadWaitSleepJoin)
{
    TavrecObjectHeader* object = NewLock();
    ASSERT_TRUE(Monitor::Enter(object, Monitor::kInfinite));
    std::atomic<Thread::ThreadObject*> target{nullptr};
    int32_t stateAfter = -1;
    Latch started;
    std::thread other([&] {
        AttachedThread attached;
        target = attached.Object();
        started.Add();
        Monitor::EnterInfinite(object);
        stateAfter = Thread::GetState(attached.Object());
        Monitor::Exit(object);
    });
    started.WaitFor(1);
    // Released only once the other thread is seen blocked with the bit set.
    while ((Thread::GetState(target.load()) & Thread::kStateWaitSleepJoin) == 0)
        std::this_thread::yield();
    Monitor::Exit(object);
    other.join();
    EXPECT_EQ(stateAfter & Thread::kStateWaitSleepJoin, 0);
}

// A waiter woken by an interruption that is interrupted or aborted again while it takes the lock
// back still leaves Wait holding the lock, its node off the waiter list: the next pulse reaches the
// thread that really waits. Shut-down aborts background threads every 10 ms, so this is routine.
TEST(MonitorConcurrency, SecondRequestWhileTakingTheLockBackLeavesItHeldAndTheNextPulseReachesAWaiter)
{
    struct Case
    {
        const char* name;
        void (*request)(Thread::ThreadObject*);
        const char* raised;
    };
    const Case cases[] = {
        // The first interruption is raised; the second stays requested for the next wait.
        {"second interrupt", &Thread::RequestInterrupt, "ThreadInterruptedException: "},
        {"abort", &Thread::RequestAbort, "abort"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TavrecObjectHeader* object = NewLock();
        Latch waiting;
        bool pulsed = false;
        std::thread other([&] {
            AttachedThread attached;
            Monitor::EnterInfinite(object);
            waiting.Add();
            pulsed = Monitor::Wait(object, 10000); // bounds the failure only
            Monitor::Exit(object);
        });
        waiting.WaitFor(1);
        Monitor::EnterInfinite(object); // the other thread is in its wait once it has let go
        Monitor::Exit(object);

        std::atomic<Thread::ThreadObject*> target{nullptr};
        std::string raised;
        int32_t recursionAfter = -1;
        std::thread interrupted([&] {
            AttachedThread attached;
            target = attached.Object();
            Monitor::EnterInfinite(object);
            Monitor::EnterInfinite(object);
            waiting.Add();
            try
            {
                raised = ManagedExceptionOf([&] { Monitor::Wait(object, Monitor::kInfinite); });
            }
            catch (const Thread::TempAbortWorkaroundException&)
            {
                raised = "abort";
            }
            recursionAfter = Monitor::GetRecursion(object);
            for (int32_t i = 0; i < recursionAfter; ++i)
                Monitor::Exit(object);
        });
        waiting.WaitFor(2);
        Monitor::EnterInfinite(object);
        Thread::RequestInterrupt(target.load());
        // Woken, it now blocks taking the lock back, which this thread holds.
        while (Monitor::GetEnteringCount(object) == 0)
            std::this_thread::yield();
        c.request(target.load());
        Monitor::Exit(object);
        interrupted.join();
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(recursionAfter, 2);

        Monitor::EnterInfinite(object);
        Monitor::Pulse(object);
        Monitor::Exit(object);
        other.join();
        EXPECT_TRUE(pulsed);
        EXPECT_FALSE(Monitor::IsLocked(object));
    }
}
