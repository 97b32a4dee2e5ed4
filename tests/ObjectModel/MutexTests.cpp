/*
 * Checks that both lock kinds nest for the thread that holds them and shut out other threads. The
 * first tests fix the order of events: the test thread takes the lock, an engine Thread tries it,
 * and WaitForExit returns before the plain bool results in the shared Context are read. The last
 * test lets threads really compete and judges the locks by the final count alone.
 */
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/RecursiveLock.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MutexTests, RecursiveLockAndHeldElsewhere)
{
    Mutex mutex;
    mutex.Lock();
    // A successful TryLock adds a hold of its own, so the two Unlock calls below pair with Lock
    // and TryLock.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(mutex.IsHeldElsewhere()); // the holder's own hold does not count
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsHeldElsewhere());
}

TEST(MutexConcurrencyTests, HeldElsewhereSeesAnotherThreadsHold)
{
    struct Context
    {
        Mutex mutex;
        // Both flags start as the opposite of what is expected, so a thread body that never ran
        // cannot pass the checks.
        bool heldElsewhere = false;
        bool tryLocked = true;
    } context;
    // Held to the end of the test, so the other thread runs wholly inside this hold. Being
    // declared after context, the lock is released before the mutex in it is destroyed.
    MutexLock lock(context.mutex);
    Thread thread;
    ASSERT_TRUE(thread.Run(
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            context->heldElsewhere = context->mutex.IsHeldElsewhere();
            context->tryLocked = context->mutex.TryLock();
            return 0;
        },
        &context));
    thread.WaitForExit();
    EXPECT_TRUE(context.heldElsewhere);
    EXPECT_FALSE(context.tryLocked);
}

// Both lock kinds: the holder's TryLock nests, another thread's fails at once while it is held and
// succeeds once it is released.
template <class Lock>
void CheckTryLockAgainstAnotherThread()
{
    struct Context
    {
        Lock lock;
        bool tryLocked = false;
    } context;
    const auto tryOnAnotherThread = [&context]
    {
        Thread thread;
        EXPECT_TRUE(thread.Run(
            [](void* data)
            {
                Context* context = static_cast<Context*>(data);
                context->tryLocked = context->lock.TryLock();
                // The thread that took the lock has to give it back itself, or the later TryLock
                // on the test thread would fail.
                if (context->tryLocked)
                    context->lock.Unlock();
                return 0;
            },
            &context));
        thread.WaitForExit();
        return context.tryLocked;
    };
    // Holds after each step: Lock 1, TryLock 2, Unlock 1 (the other thread is refused), Unlock 0
    // (it gets in and leaves), TryLock 1, Unlock 0.
    context.lock.Lock();
    EXPECT_TRUE(context.lock.TryLock());
    context.lock.Unlock();
    EXPECT_FALSE(tryOnAnotherThread()) << "held once still";
    context.lock.Unlock();
    EXPECT_TRUE(tryOnAnotherThread()) << "released";
    EXPECT_TRUE(context.lock.TryLock()) << "the other thread let it go";
    context.lock.Unlock();
}

TEST(MutexConcurrencyTests, TryLockFailsWhileAnotherThreadHolds)
{
    CheckTryLockAgainstAnotherThread<Mutex>();
    CheckTryLockAgainstAnotherThread<RecursiveLock>();
}

// Eight threads each take the lock twice, nested, around an unguarded increment: a lost update
// or a nested take that blocks its own holder shows in the count.
template <class Lock, class Hold>
long CountUnderNestedLocks(int threads, int rounds)
{
    struct Context
    {
        Lock lock;
        int rounds = 0;
        long counter = 0;
    } context;
    context.rounds = rounds;
    const bool ran = ovrintest::RunOnEngineThreads(
        threads,
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            for (int i = 0; i < context->rounds; ++i)
            {
                // inner is destroyed before outer, so the hold drops to zero only at the end of a
                // round, after the increment.
                Hold outer(context->lock);
                Hold inner(context->lock);
                ++context->counter;
            }
            return 0;
        },
        &context);
    // No real count is negative, so -1 makes a failed run fail the caller's comparison.
    return ran ? context.counter : -1;
}

TEST(MutexConcurrencyTests, NestedLocksUnderContention)
{
    const int kThreads = 8, kRounds = 5000;
    // 8 * 5000 = 40000 increments are expected. The extra parentheses keep the comma between the
    // template arguments from splitting the macro's arguments.
    EXPECT_EQ((CountUnderNestedLocks<Mutex, MutexLock>(kThreads, kRounds)), kThreads * kRounds);
    EXPECT_EQ((CountUnderNestedLocks<RecursiveLock, RecursiveLockHold>(kThreads, kRounds)), kThreads * kRounds);
}
