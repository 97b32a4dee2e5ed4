/*
 * Tests events, semaphores and mutexes, first on the test's own thread and then with other threads
 * blocked on them. Most concurrent tests start a waiter, use WaitFor until Waiters or waitingOn
 * shows it blocked, act on the object or queue a callback, and let the thread's scope close before
 * they read plain locals and destroy the object. State shows what a wait took or left behind.
 * Callbacks report through globals that have to be reset first, and the test thread's callback
 * queue has to be empty when a test ends, because later tests run on the same thread.
 */
#include "tests/TavrecOS/OsTestSupport.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/os/Mutex.h"
#include "libtavrec/os/Semaphore.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tavrec::os;
using tavrectest::RuntimeThread;
using tavrectest::State;
using tavrectest::Waiters;
using tavrectest::WaitFor;

namespace
{
std::atomic<int> g_CallbackRuns{0};
std::atomic<uint64_t> g_CallbackThread{0};

void CountCallback()
{
    g_CallbackRuns += 1;
    g_CallbackThread = Thread::CurrentThreadId();
}

void ThrowingCallback()
{
    throw std::runtime_error("interrupted");
}

// A wait object of each kind, signalled or not, and what a successful zero-time-out wait leaves.
struct ZeroTimeoutCase
{
    const char* name;
    WaitKind kind;
    // For an event 1 means signalled, for a mutex 1 means free, and for a semaphore this is the
    // number of units.
    uint32_t initialState;
    WaitStatus expected;
    uint32_t stateAfter;
};
}

TEST(WaitObject, ZeroTimeoutReturnsAtOnceAndTakesWhatTheKindTakes)
{
    const ZeroTimeoutCase cases[] = {
        {"unsignalled manual event", kWaitKindManualResetEvent, 0, kWaitTimedOut, 0},
        {"signalled manual event", kWaitKindManualResetEvent, 1, kWaitSignalled, 1},
        {"unsignalled auto event", kWaitKindAutoResetEvent, 0, kWaitTimedOut, 0},
        {"signalled auto event", kWaitKindAutoResetEvent, 1, kWaitSignalled, 0},
        {"empty semaphore", kWaitKindSemaphore, 0, kWaitTimedOut, 0},
        {"semaphore of 3", kWaitKindSemaphore, 3, kWaitSignalled, 2},
        {"owned mutex", kWaitKindMutex, 0, kWaitTimedOut, 0},
        {"free mutex", kWaitKindMutex, 1, kWaitSignalled, 0},
    };
    for (const ZeroTimeoutCase& test : cases)
    {
        WaitObject* object = WaitObject::Create(test.kind, test.initialState);
        // The wait is alertable, yet with a zero time-out it only looks and returns. Success
        // leaves a manual event at 1, sets an auto event or a mutex to 0 and lowers a semaphore
        // from 3 to 2.
        EXPECT_EQ(test.expected, object->Wait(0, true)) << test.name;
        EXPECT_EQ(test.stateAfter, State(object)) << test.name;
        WaitObject::Destroy(object);
    }
}

TEST(WaitObject, ZeroTimeoutRunsNoCallbacksButALongerAlertableWaitDoes)
{
    Event event = Event::Create(true, false);
    g_CallbackRuns = 0;
    Thread::GetCurrent()->QueueCallback(CountCallback);
    EXPECT_EQ(kWaitTimedOut, event.Wait(0, true));
    EXPECT_EQ(0, g_CallbackRuns);
    EXPECT_EQ(kWaitTimedOut, event.Wait(1, false));
    EXPECT_EQ(0, g_CallbackRuns);
    // Only this wait is both alertable and longer than zero, so the callback has stayed queued
    // through the two before it. Running it does not count as a signal, so the wait still times
    // out.
    EXPECT_EQ(kWaitTimedOut, event.Wait(1, true));
    EXPECT_EQ(1, g_CallbackRuns);
    EXPECT_FALSE(Thread::GetCurrent()->HasQueuedCallbacks());
    event.Destroy();
}

TEST(WaitObject, TimedWaitOnAnUnsignalledObjectTimesOut)
{
    Event event = Event::Create(false, false);
    EXPECT_EQ(kWaitTimedOut, event.Wait(20, false));
    EXPECT_EQ(kWaitTimedOut, event.Wait(20, true));
    event.Destroy();
}

TEST(WaitObject, ManualResetEventStaysSignalledUntilReset)
{
    Event event = Event::Create(true, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kWaitSignalled, event.Wait(0, false));
    EXPECT_EQ(0, event.Reset());
    EXPECT_EQ(kWaitTimedOut, event.Wait(0, false));
    EXPECT_EQ(0, event.Set());
    // With one argument the wait has no time-out and the flag is the alertable one, so this line
    // would hang if Set had not signalled the event.
    EXPECT_EQ(kWaitSignalled, event.Wait(false));
    event.Destroy();
}

TEST(WaitObject, AutoResetEventTakesOneSignalPerSet)
{
    Event event = Event::Create(false, true);
    EXPECT_EQ(kWaitKindAutoResetEvent, event.Object()->kind);
    EXPECT_EQ(kWaitSignalled, event.Wait(0, false));
    EXPECT_EQ(kWaitTimedOut, event.Wait(0, false));
    event.Set();
    // With nobody waiting, the second Set finds the event already signalled and adds nothing, so
    // one wait succeeds and the next times out.
    event.Set();
    EXPECT_EQ(kWaitSignalled, event.Wait(0, false));
    EXPECT_EQ(kWaitTimedOut, event.Wait(0, false));
    event.Destroy();
}

TEST(WaitObject, SemaphorePostRefusesPastTheMaximumOrTheCountRange)
{
    struct PostCase
    {
        uint32_t count, maximum, release;
        bool accepted;
        uint32_t countAfter;
    };
    // A release is taken whole or refused whole: 6 units into an empty semaphore of 5 leave it at
    // 0. The last row would wrap to 0 if count and release were simply added in 32 bits, and so
    // pass a plain comparison with the maximum.
    const PostCase cases[] = {
        {2, 2, 1, false, 2},
        {1, 2, 1, true, 2},
        {0, 5, 5, true, 5},
        {0, 5, 6, false, 0},
        {0, UINT32_MAX, UINT32_MAX, true, UINT32_MAX},
        {1, UINT32_MAX, UINT32_MAX, false, 1},
    };
    for (const PostCase& test : cases)
    {
        Semaphore semaphore = Semaphore::Create(test.count, test.maximum);
        // A marker value: a refused post must leave it untouched, while an accepted one stores the
        // count from before the release.
        uint32_t previous = 12345;
        EXPECT_EQ(test.accepted, semaphore.Post(test.release, &previous))
            << test.count << "+" << test.release;
        EXPECT_EQ(test.accepted ? test.count : 12345u, previous);
        EXPECT_EQ(test.countAfter, State(semaphore.Object()));
        semaphore.Destroy();
    }
}

TEST(WaitObject, MutexCountsNestedLocksOfItsOwner)
{
    // Creating the mutex as owned counts as the first lock. The two locks below make it 3, two
    // unlocks bring it back to 1 with the same owner, and the third frees it.
    Mutex mutex = Mutex::Create(true);
    Thread* self = Thread::GetCurrent();
    EXPECT_EQ(self, mutex.Object()->owner.load());
    EXPECT_EQ(1u, mutex.Object()->recursion);
    mutex.Lock(false);
    EXPECT_TRUE(mutex.TryLock(0, false));
    EXPECT_EQ(3u, mutex.Object()->recursion);
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_EQ(self, mutex.Object()->owner.load());
    mutex.Unlock();
    EXPECT_EQ(nullptr, mutex.Object()->owner.load());
    EXPECT_EQ(1u, State(mutex.Object()));
    mutex.Destroy();
}

TEST(WaitObject, UnlockOfAFreeMutexLeavesItFree)
{
    Mutex mutex = Mutex::Create(false);
    // Nobody holds the mutex, so this must change nothing. A count taken below 0 would wrap and
    // upset the next lock, which has to start again at 1.
    mutex.Unlock();
    EXPECT_EQ(0u, mutex.Object()->recursion);
    EXPECT_TRUE(mutex.TryLock(0, false));
    EXPECT_EQ(1u, mutex.Object()->recursion);
    mutex.Unlock();
    EXPECT_EQ(1u, State(mutex.Object()));
    mutex.Destroy();
}

TEST(WaitConcurrency, AutoResetEventLetsOneWaiterThroughPerSetThoughSetWakesAll)
{
    Event event = Event::Create(false, false);
    std::atomic<int> passed{0};
    std::vector<std::unique_ptr<RuntimeThread>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::make_unique<RuntimeThread>(
            [&]
            {
                EXPECT_EQ(kWaitSignalled, event.Wait(false));
                passed += 1;
            }));
    // All three have to be waiting before the first Set, or a late one could find the signal
    // without ever having been woken.
    ASSERT_TRUE(WaitFor([&] { return Waiters(event.Object()) == 3; }));
    for (int set = 1; set <= 3; ++set)
    {
        event.Set();
        // The woken losers go back to waiting; a second winner would show as passed > set.
        ASSERT_TRUE(WaitFor([&] { return passed >= set && Waiters(event.Object()) == uint32_t(3 - set); }));
        EXPECT_EQ(set, passed.load());
        EXPECT_EQ(0u, State(event.Object()));
    }
    // Destroying the thread objects here ends their use of the event before it is destroyed.
    waiters.clear();
    event.Destroy();
}

TEST(WaitConcurrency, MutexLockedThreeTimesNeedsThreeUnlocks)
{
    Mutex mutex = Mutex::Create(false);
    mutex.Lock(false);
    mutex.Lock(true);
    mutex.Lock(false);
    // The attempt has to come from another thread, since on the owner TryLock would succeed by
    // nesting. The inner block closes before the result is returned, so the body has finished
    // writing it.
    auto triesOnAnotherThread = [&]
    {
        bool got = true;
        {
            RuntimeThread other(
                [&]
                {
                    got = mutex.TryLock(0, false);
                    if (got)
                        mutex.Unlock();
                });
        }
        return got;
    };
    Thread* waiterThread = nullptr;
    uint32_t waiterRecursion = 0;
    Thread* waiterOwner = nullptr;
    {
        RuntimeThread waiter(
            [&]
            {
                mutex.Lock(true);
                waiterThread = Thread::GetCurrent();
                waiterOwner = mutex.Object()->owner.load();
                waiterRecursion = mutex.Object()->recursion;
                mutex.Unlock();
            });
        ASSERT_TRUE(WaitFor([&] { return Waiters(mutex.Object()) == 1; }));
        // The count goes from 3 to 2 to 1 over the first two unlocks, and each time another thread
        // must still be refused. Only the third lets the blocked waiter in.
        mutex.Unlock();
        EXPECT_FALSE(triesOnAnotherThread());
        mutex.Unlock();
        EXPECT_FALSE(triesOnAnotherThread());
        mutex.Unlock();
        EXPECT_TRUE(waiter.JoinWithin(10000));
        EXPECT_EQ(waiter.Get(), waiterThread);
    }
    EXPECT_EQ(waiterThread, waiterOwner);
    EXPECT_EQ(1u, waiterRecursion);
    // The waiter took the mutex and released it, so a new thread can get it now.
    EXPECT_TRUE(triesOnAnotherThread());
    mutex.Destroy();
}

TEST(WaitConcurrency, SemaphoreReleasedByTwoWakesOneWhichWakesTheSecond)
{
    Semaphore semaphore = Semaphore::Create(0, 2);
    std::atomic<int> passed{0};
    {
        RuntimeThread first(
            [&]
            {
                EXPECT_EQ(kWaitSignalled, semaphore.Wait(false));
                passed += 1;
            });
        RuntimeThread second(
            [&]
            {
                EXPECT_EQ(kWaitSignalled, semaphore.Wait(true));
                passed += 1;
            });
        ASSERT_TRUE(WaitFor([&] { return Waiters(semaphore.Object()) == 2; }));
        uint32_t previous = 9;
        // One post of two units has to release both waiters. If it woke one and that one did not
        // pass the wake-up on, the second would stay asleep beside a free unit and its join would
        // fail.
        EXPECT_TRUE(semaphore.Post(2, &previous));
        EXPECT_EQ(0u, previous);
        EXPECT_TRUE(first.JoinWithin(10000));
        EXPECT_TRUE(second.JoinWithin(10000));
    }
    EXPECT_EQ(2, passed.load());
    EXPECT_EQ(0u, State(semaphore.Object()));
    semaphore.Destroy();
}

TEST(WaitConcurrency, CallbackQueuedToAnAlertableWaiterRunsThereAndTheWaitGoesOn)
{
    Event event = Event::Create(true, false);
    g_CallbackRuns = 0;
    g_CallbackThread = 0;
    std::atomic<uint64_t> waiterId{0};
    std::atomic<bool> returned{false};
    // A plain variable is enough because it is read only after the waiter's scope has closed; the
    // flag above is atomic because it is read while the waiter still runs.
    WaitStatus status = kWaitFailed;
    {
        RuntimeThread waiter(
            [&]
            {
                waiterId = Thread::CurrentThreadId();
                status = event.Wait(true);
                returned = true;
            });
        // Queuing only after the waiter is marked as waiting on this event makes the callback
        // interrupt the wait rather than precede it.
        ASSERT_TRUE(WaitFor([&] { return waiter.Get()->Native()->waitingOn.load() == event.Object(); }));
        waiter.Get()->QueueCallback(CountCallback);
        ASSERT_TRUE(WaitFor([&] { return g_CallbackRuns == 1; }));
        EXPECT_EQ(waiterId.load(), g_CallbackThread.load());
        // The waiter has to be back among the event's waiters, which shows that the callback
        // interrupted the wait without ending it.
        ASSERT_TRUE(WaitFor([&] { return Waiters(event.Object()) == 1; }));
        EXPECT_FALSE(returned);
        event.Set();
    }
    EXPECT_EQ(kWaitSignalled, status);
    event.Destroy();
}

TEST(WaitConcurrency, TimedAlertableWaitThatRanACallbackStillTimesOut)
{
    Event event = Event::Create(true, false);
    g_CallbackRuns = 0;
    WaitStatus status = kWaitFailed;
    {
        RuntimeThread waiter([&] { status = event.Wait(300, true); });
        // The callback is queued inside the 300 ms. The wait then has to go on to its time-out and
        // not report the interruption as a signal.
        ASSERT_TRUE(WaitFor([&] { return waiter.Get()->Native()->waitingOn.load() != nullptr; }));
        waiter.Get()->QueueCallback(CountCallback);
    }
    EXPECT_EQ(kWaitTimedOut, status);
    EXPECT_EQ(1, g_CallbackRuns);
    event.Destroy();
}

TEST(WaitConcurrency, CallbackThatThrowsLeavesTheObjectUnlockedAndTheMarkCleared)
{
    // The test thread owns the mutex from the start, so the waiter's Lock is bound to block and
    // its callback runs inside the wait.
    Mutex mutex = Mutex::Create(true);
    bool threw = false;
    {
        RuntimeThread waiter(
            [&]
            {
                try
                {
                    mutex.Lock(true);
                }
                catch (const std::runtime_error&)
                {
                    threw = true;
                }
            });
        ASSERT_TRUE(WaitFor([&] { return Waiters(mutex.Object()) == 1; }));
        waiter.Get()->QueueCallback(ThrowingCallback);
        EXPECT_TRUE(waiter.JoinWithin(10000));
        // The exception leaves through the wait itself, so the mark and the waiter count have to
        // be undone on that path as well. A stale mark would point later callbacks at an object
        // this thread no longer waits on.
        EXPECT_EQ(nullptr, waiter.Get()->Native()->waitingOn.load());
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(0u, Waiters(mutex.Object()));
    // The test thread still owns the mutex, as the interrupted Lock took nothing. An internal lock
    // left held by the waiter would block this call.
    mutex.Unlock();
    EXPECT_EQ(1u, State(mutex.Object()));
    mutex.Destroy();
}

TEST(WaitConcurrency, MutexKeepsCountsOfManyThreadsExact)
{
    Mutex mutex = Mutex::Create(false);
    // Deliberately not atomic: only the mutex orders the increments, so any lapse in exclusion can
    // lose some of the 4 * 2000.
    int counter = 0;
    {
        std::vector<std::unique_ptr<RuntimeThread>> threads;
        for (int t = 0; t < 4; ++t)
            threads.push_back(std::make_unique<RuntimeThread>(
                [&]
                {
                    for (int i = 0; i < 2000; ++i)
                    {
                        MutexLock outer(mutex);
                        // Nested on purpose. Its release must only lower the count and leave the
                        // mutex with the outer lock.
                        MutexLock inner(mutex);
                        counter += 1;
                    }
                }));
    }
    EXPECT_EQ(8000, counter);
    mutex.Destroy();
}

TEST(WaitConcurrency, SemaphoreHandsEveryPostToExactlyOneTaker)
{
    Semaphore semaphore = Semaphore::Create(0, 1000);
    std::atomic<int> taken{0};
    {
        std::vector<std::unique_ptr<RuntimeThread>> takers;
        for (int t = 0; t < 4; ++t)
            takers.push_back(std::make_unique<RuntimeThread>(
                [&]
                {
                    // Four takers with 250 units each use up exactly the 1000 posted, so a lost
                    // unit leaves one of them blocked and a duplicated one leaves the final state
                    // above 0.
                    for (int i = 0; i < 250; ++i)
                    {
                        EXPECT_EQ(kWaitSignalled, semaphore.Wait(true));
                        taken += 1;
                    }
                }));
        for (int i = 0; i < 1000; ++i)
            while (!semaphore.Post(1))
                Thread::Sleep(1, false);
    }
    EXPECT_EQ(1000, taken.load());
    EXPECT_EQ(0u, State(semaphore.Object()));
    semaphore.Destroy();
}

TEST(WaitObject, ZeroTimeoutOnASignalledObjectTakesItAndLeavesTheQueueAlone)
{
    Event event = Event::Create(false, true);
    g_CallbackRuns = 0;
    Thread::GetCurrent()->QueueCallback(CountCallback);
    EXPECT_EQ(kWaitSignalled, event.Wait(0, true));
    EXPECT_EQ(0u, State(event.Object()));
    EXPECT_EQ(0, g_CallbackRuns);
    EXPECT_TRUE(Thread::GetCurrent()->HasQueuedCallbacks());
    // Empties the queue of the shared test thread. A callback left there would run in a later
    // test's alertable wait and raise its count.
    Thread::GetCurrent()->RunQueuedCallbacks();
    event.Destroy();
}

// One-sided, so load on the machine cannot make it fail: a deadline made from a millisecond tick
// ended waits up to a millisecond early.
TEST(WaitObject, TimedWaitNeverEndsBeforeItsTimeOut)
{
    Event event = Event::Create(true, false);
    // The shortest wait is repeated because ending a fraction of a millisecond early is the
    // largest share of it, and whether that happens can depend on where within a tick the wait
    // begins.
    for (uint32_t timeoutMs : {1u, 1u, 1u, 1u, 2u, 2u, 3u, 5u, 1u, 1u, 1u, 1u})
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(kWaitTimedOut, event.Wait(timeoutMs, false));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(timeoutMs)) << timeoutMs << " ms";
    }
    event.Destroy();
}

namespace
{
// The object a meddling callback takes from the waiter it runs on, and gives back later.
Event* g_Contested = nullptr;
std::atomic<int> g_StealRuns{0};
std::atomic<bool> g_Stolen{false};

void StealCallback()
{
    // This runs on the waiter, inside its own wait on the same object, so it must not block or run
    // further callbacks: hence the zero time-out and no alerting. The result is stored before the
    // count is raised, so whoever sees the new count can rely on it.
    g_Stolen = g_Contested->Wait(0, false) == kWaitSignalled;
    g_StealRuns += 1;
}

void GiveBackCallback()
{
    g_Contested->Set();
}
}

// A waiter may enter with its object signalled while a callback queued to it takes the object
// away; a callback queued afterwards must still wake it (the wait times out otherwise). Each round
// queues the taking callback a varying moment after the waiter was let go, to meet that window.
TEST(WaitConcurrency, CallbacksThatTakeTheObjectFromAnEnteringWaiterNeverLeaveItAsleep)
{
    const int kRounds = 1500;
    Event event = Event::Create(false, false);
    g_Contested = &event;
    g_StealRuns = 0;
    // Both counters hold round + 1, so 0 means that no round has started or finished yet.
    std::atomic<int> go{0};
    std::atomic<int> woken{0};
    {
        RuntimeThread waiter(
            [&]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    // A steal left from the round before runs here and finds nothing to take.
                    while (go.load() != round + 1)
                        Thread::GetCurrent()->RunQueuedCallbacks();
                    EXPECT_EQ(kWaitSignalled, event.Wait(20000, true)) << "round " << round;
                    woken = round + 1;
                }
            });
        for (int round = 0; round < kRounds; ++round)
        {
            // The signal is set before the waiter is let go, so the waiter enters its wait with
            // the event already signalled.
            event.Set();
            go = round + 1;
            // The delay moves by 37 steps a round and wraps at 4000: 37 in round 1, 3996 in round
            // 108, 33 in round 109. The volatile counter keeps the empty loop from being removed.
            for (volatile int spin = (round * 37) % 4000; spin > 0; spin = spin - 1)
            {
            }
            waiter.Get()->QueueCallback(StealCallback);
            // Either side may win: the callback runs first, or the wait ends first and leaves the
            // callback queued.
            ASSERT_TRUE(WaitFor([&] { return g_StealRuns.load() == round + 1 || woken.load() == round + 1; }));
            if (woken.load() != round + 1)
            {
                // If the callback took the signal, the waiter needs it back, and the callback that
                // returns it has to run on that same waiter. If it found nothing, the waiter
                // already has the signal and is only about to record that.
                if (g_Stolen)
                    waiter.Get()->QueueCallback(GiveBackCallback);
                ASSERT_TRUE(WaitFor([&] { return woken.load() == round + 1; })) << "round " << round;
            }
            // The steal of this round has to be over before the next Set, or it could take that
            // signal and spoil the count. The waiter runs it while waiting for go. After the last
            // round it has left its loop, so nobody might run the callback and it is not awaited.
            if (round + 1 < kRounds)
            {
                ASSERT_TRUE(WaitFor([&] { return g_StealRuns.load() == round + 1; }));
            }
        }
    }
    g_Contested = nullptr;
    event.Destroy();
}

namespace
{
tavrec::os::WaitObject* g_Unit = nullptr;
std::atomic<int> g_UnitTakes{0};
std::atomic<WaitStatus> g_UnitTaken{kWaitFailed};
std::atomic<uint64_t> g_UnitTaker{0};

void TakeUnitCallback()
{
    // Both results are stored before the count is raised, because the test reads them as soon as
    // it sees the count.
    g_UnitTaken = g_Unit->Wait(0, false);
    g_UnitTaker = Thread::CurrentThreadId();
    g_UnitTakes += 1;
}
}

// The waiter wakes to find its object signalled and a callback queued that takes the object's one
// unit: the callback runs on the waiter, the wait goes on, and the next signal reaches it.
TEST(WaitConcurrency, ACallbackThatTakesTheUnitTheWaiterFoundLeavesItWaitingForTheNextSignal)
{
    Event event = Event::Create(false, false);
    Semaphore semaphore = Semaphore::Create(0, 4);
    // The signal functions hold references to the event and the semaphore, so both are destroyed
    // only after the loop.
    const struct
    {
        const char* name;
        WaitObject* object;
        std::function<void()> signal;
    } cases[] = {
        {"auto-reset event", event.Object(), [&] { event.Set(); }},
        {"semaphore", semaphore.Object(), [&] { semaphore.Post(1, nullptr); }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_Unit = test.object;
        g_UnitTakes = 0;
        g_UnitTaken = kWaitFailed;
        std::atomic<uint64_t> waiterId{0};
        std::atomic<bool> returned{false};
        std::atomic<WaitStatus> status{kWaitFailed};
        {
            RuntimeThread waiter(
                [&]
                {
                    waiterId = Thread::CurrentThreadId();
                    status = test.object->Wait(kInfiniteTimeout, true);
                    returned = true;
                });
            // The mark tells a queued callback which object to wake the thread on, and the count
            // shows that the thread is waiting there. Both must hold before the state is changed
            // by hand.
            ASSERT_TRUE(WaitFor([&] {
                return waiter.Get()->Native()->waitingOn.load() == test.object && Waiters(test.object) == 1;
            }));
            // The unit lands while the callback is being queued: its wake-up waits for this lock,
            // so the waiter sees both at once.
            pthread_mutex_lock(&test.object->lock);
            // Written directly under the lock, because the ordinary signal would wake the waiter
            // and let it take the unit before any callback was queued.
            test.object->state = 1;
            // Queuing has to wake the waiter through the lock held here, so on this thread it
            // would block for ever.
            std::thread queuer([&] { waiter.Get()->QueueCallback(TakeUnitCallback); });
            // The callback is visible in the queue while the queuing thread is still held up at
            // the lock, so the lock can be released knowing that unit and callback are both in
            // place.
            const bool queued = WaitFor([&] { return waiter.Get()->HasQueuedCallbacks(); });
            pthread_mutex_unlock(&test.object->lock);
            queuer.join();
            // Checked only after the unlock and the join, since a failed ASSERT returns at once.
            // Leaving earlier would keep the waiter locked out, and destroying a std::thread that
            // was not joined ends the process.
            ASSERT_TRUE(queued);
            ASSERT_TRUE(WaitFor([&] { return g_UnitTakes.load() == 1; }));
            EXPECT_EQ(kWaitSignalled, g_UnitTaken.load());
            EXPECT_EQ(waiterId.load(), g_UnitTaker.load());
            // The unit the waiter was woken for is gone, so it has to go back to waiting and not
            // report success. The state of 0 below confirms that the callback took the unit.
            ASSERT_TRUE(WaitFor([&] { return Waiters(test.object) == 1; }));
            EXPECT_FALSE(returned.load());
            EXPECT_EQ(0u, State(test.object));
            test.signal();
            EXPECT_TRUE(waiter.JoinWithin(10000));
        }
        EXPECT_EQ(kWaitSignalled, status.load());
        // The waiter used up the second signal itself, and the callback ran just once.
        EXPECT_EQ(0u, State(test.object));
        EXPECT_EQ(1, g_UnitTakes.load());
    }
    g_Unit = nullptr;
    event.Destroy();
    semaphore.Destroy();
}
