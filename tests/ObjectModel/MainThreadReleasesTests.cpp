#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// A counted record the main thread uses through a plain field: destroying it writes that field, so
// a destruction on another thread races the main thread's use (which TSan reports).
struct CountedRecord
{
    std::atomic<int> references{1};
    int uses = 0;
    bool destroyed = false;
    std::atomic<int> destroyedElsewhere{0};

    void Release()
    {
        if (references.fetch_sub(1) != 1)
            return;
        destroyed = true;
        uses = -1;
        if (!IsMainThread())
            destroyedElsewhere.fetch_add(1);
    }
};

struct FinaliserContext
{
    CountedRecord* record;
    Semaphore released;
};
}

TEST(MainThreadReleasesTests, OnTheMainThreadTheReleaseRunsAtOnce)
{
    CountedRecord record;
    ReleaseOnMainThread(&record);
    EXPECT_TRUE(record.destroyed);
    EXPECT_EQ(RunQueuedMainThreadReleases(), 0u);
    ReleaseOnMainThread(static_cast<CountedRecord*>(nullptr)); // nothing to give up
}

// A finaliser gives the last reference up while the main thread still uses the record: the record
// lives until the main thread runs the queue, and goes there exactly once.
TEST(MainThreadReleasesConcurrencyTests, FinaliserReleaseWaitsForTheMainThread)
{
    CountedRecord record;
    FinaliserContext context{&record, {}};
    Thread finaliser;
    ASSERT_TRUE(finaliser.Run(
        [](void* data)
        {
            auto* context = static_cast<FinaliserContext*>(data);
            ReleaseOnMainThread(context->record);
            context->released.Signal();
            return 0;
        },
        &context));
    // The main thread's use overlaps the other thread's release.
    for (int step = 0; step < 1000; ++step)
        ++record.uses;
    context.released.WaitOrAbort();
    ++record.uses;
    finaliser.WaitForExit();
    EXPECT_FALSE(record.destroyed);
    EXPECT_EQ(record.uses, 1001);

    EXPECT_EQ(RunQueuedMainThreadReleases(), 1u);
    EXPECT_TRUE(record.destroyed);
    EXPECT_EQ(record.destroyedElsewhere.load(), 0);
    EXPECT_EQ(RunQueuedMainThreadReleases(), 0u);
}

// Several threads queue at once, some while the main thread runs the queue: each record goes once,
// on the main thread.
TEST(MainThreadReleasesConcurrencyTests, ReleasesQueuedFromManyThreadsEachRunOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    struct Context
    {
        std::vector<CountedRecord> records = std::vector<CountedRecord>(kThreads * kPerThread);
        std::atomic<int> nextThread{0};
    } context;
    size_t ran = 0;
    Thread runner;
    struct RunnerContext
    {
        Context* context;
        bool succeeded;
    } runnerContext{&context, false};
    ASSERT_TRUE(runner.Run(
        [](void* data)
        {
            auto* runner = static_cast<RunnerContext*>(data);
            runner->succeeded = ovrintest::RunOnEngineThreads(
                kThreads,
                [](void* shared)
                {
                    auto* context = static_cast<Context*>(shared);
                    const int thread = context->nextThread.fetch_add(1);
                    for (int i = 0; i < kPerThread; ++i)
                        ReleaseOnMainThread(&context->records[thread * kPerThread + i]);
                    return 0;
                },
                runner->context);
            return 0;
        },
        &runnerContext));
    ran += RunQueuedMainThreadReleases();
    runner.WaitForExit();
    ran += RunQueuedMainThreadReleases();
    EXPECT_TRUE(runnerContext.succeeded);
    EXPECT_EQ(ran, static_cast<size_t>(kThreads * kPerThread));
    for (const CountedRecord& record : context.records)
    {
        EXPECT_TRUE(record.destroyed);
        EXPECT_EQ(record.destroyedElsewhere.load(), 0);
    }
}
