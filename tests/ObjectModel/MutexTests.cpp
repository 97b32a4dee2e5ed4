#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MutexTests, RecursiveLockAndHeldElsewhere)
{
    Mutex mutex;
    mutex.Lock();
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
        bool heldElsewhere = false;
        bool tryLocked = true;
    } context;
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

TEST(MutexConcurrencyTests, NestedLocksUnderContention)
{
    struct Context
    {
        Mutex mutex;
        long counter = 0;
    } context;
    const int kThreads = 8;
    ASSERT_TRUE(ovrintest::RunOnEngineThreads(
        kThreads,
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            for (int i = 0; i < 5000; ++i)
            {
                MutexLock outer(context->mutex);
                MutexLock inner(context->mutex);
                ++context->counter;
            }
            return 0;
        },
        &context));
    EXPECT_EQ(context.counter, kThreads * 5000);
}
