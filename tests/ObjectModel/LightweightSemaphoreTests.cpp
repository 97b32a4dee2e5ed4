/*
 * Checks that a semaphore starting with one free grant admits one holder at a time, blocks the
 * next until Signal, and does not let a POSIX signal end a wait. Count() covers the holder and
 * those waiting: 1 after an uncontended Wait, 2 once a second thread has joined, 0 when both have
 * signalled. The blocking tests take the semaphore first, start WaitAndMarkPassed on a shared
 * WaiterContext, and poll for 2 before looking at passed.
 */
#include "Runtime/ObjectModel/Threads/LightweightSemaphore.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <vector>

namespace
{
struct WaiterContext
{
    LightweightSemaphore semaphore;
    std::atomic<bool> passed{false};
    std::atomic<ThreadID> waiter{};
};

int WaitAndMarkPassed(void* data)
{
    WaiterContext* context = static_cast<WaiterContext*>(data);
    // Stored before Wait, so that the id is there for pthread_kill once the count reads 2.
    context->waiter.store(CurrentThreadID());
    context->semaphore.Wait();
    context->passed.store(true);
    context->semaphore.Signal();
    return 0;
}

// Polls with no time limit. A count of 2 tells that the waiter has entered Wait, not that it
// already sleeps.
void WaitUntilCount(const LightweightSemaphore& semaphore, int count)
{
    while (semaphore.Count() != count)
        ThreadSleep(0.0005);
}
}

TEST(LightweightSemaphoreConcurrencyTests, SecondWaiterBlocksUntilSignal)
{
    WaiterContext context;
    context.semaphore.Wait(); // uncontended: taken at once
    EXPECT_EQ(context.semaphore.Count(), 1);
    Thread waiter;
    ASSERT_TRUE(waiter.Run(WaitAndMarkPassed, &context));
    WaitUntilCount(context.semaphore, 2);
    EXPECT_FALSE(context.passed.load());
    context.semaphore.Signal();
    waiter.WaitForExit();
    EXPECT_TRUE(context.passed.load());
    EXPECT_EQ(context.semaphore.Count(), 0);
}

TEST(LightweightSemaphoreConcurrencyTests, GuardsACounterUnderContention)
{
    struct Context
    {
        LightweightSemaphore semaphore;
        // Plain long, not atomic: two threads inside at once could lose an increment and miss
        // 30000.
        long counter = 0;
    } context;
    ASSERT_TRUE(ovrintest::RunOnEngineThreads(
        6,
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            for (int i = 0; i < 5000; ++i)
            {
                context->semaphore.Wait();
                ++context->counter;
                context->semaphore.Signal();
            }
            return 0;
        },
        &context));
    EXPECT_EQ(context.counter, 6 * 5000);
    EXPECT_EQ(context.semaphore.Count(), 0);
}

namespace
{
std::atomic<int> g_InterruptsHandled{0};
void CountInterrupt(int)
{
    g_InterruptsHandled.fetch_add(1);
}
}

TEST(LightweightSemaphoreTests, WaitInterruptedBySignalIsNotAGrant)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    // sa_flags stays zero, so without SA_RESTART a blocking kernel wait can return early with
    // EINTR.
    action.sa_handler = CountInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous);
    g_InterruptsHandled.store(0);

    WaiterContext context;
    context.semaphore.Wait();
    Thread waiter;
    ASSERT_TRUE(waiter.Run(WaitAndMarkPassed, &context));
    WaitUntilCount(context.semaphore, 2);
    // The waiter is blocked in the kernel wait (or about to enter it): interrupt it a few times.
    // A wait that took the interruption for a grant would pass and end the thread.
    for (int i = 1; i <= 3 && !context.passed.load(); ++i)
    {
        // Waiting for the handler before sending again keeps pending SIGUSR1s from merging into
        // one.
        pthread_kill(context.waiter.load(), SIGUSR1);
        while (g_InterruptsHandled.load() < i && !context.passed.load())
            ThreadSleep(0.0005);
    }
    EXPECT_FALSE(context.passed.load());
    context.semaphore.Signal();
    waiter.WaitForExit();
    EXPECT_TRUE(context.passed.load());
    sigaction(SIGUSR1, &previous, nullptr);
}
