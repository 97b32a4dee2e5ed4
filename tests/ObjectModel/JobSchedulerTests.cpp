#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Platform/System/SystemInfo.h"

#include "tests/ObjectModel/EngineThreadsForTests.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using ovrintest::LogCapture;

namespace
{
int Square(void* data)
{
    const int value = *static_cast<int*>(data);
    return value * value;
}

int CountRun(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
    return 1;
}

// A scheduler that lives for one test.
class ScopedScheduler
{
public:
    explicit ScopedScheduler(int workerCount) { m_Scheduler.Init(workerCount, JobScheduler::kGroupCount, -1); }
    ~ScopedScheduler() { m_Scheduler.Shutdown(); }
    JobScheduler* operator->() { return &m_Scheduler; }
    JobScheduler& operator*() { return m_Scheduler; }

private:
    JobScheduler m_Scheduler;
};

// Polls until the condition holds. False only when it still fails after a bound far beyond any
// scheduling delay: the bound tells "never" from "later", it does not time anything.
template <typename Condition> bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Busy work the compiler cannot drop, to shift one thread's steps against another's.
void SpinFor(int steps)
{
    std::atomic<int> sink{0};
    for (int i = 0; i < steps; ++i)
        sink.fetch_add(1, std::memory_order_relaxed);
}

// Submits count squaring jobs to one group, waits and checks every result.
void ExpectGroupSquares(JobScheduler& scheduler, int count)
{
    std::vector<int> inputs(count);
    std::vector<int> results(count, -1);
    const int group = scheduler.BeginGroup(count);
    ASSERT_NE(group, -1);
    for (int i = 0; i < count; ++i)
    {
        inputs[i] = i;
        ASSERT_TRUE(scheduler.SubmitJob(group, Square, &inputs[i], &results[i]));
    }
    scheduler.WaitForGroup(group);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(results[i], i * i) << i;
}
}

TEST(JobSchedulerTests, WorkerCountLeavesOneProcessorAndIsCapped)
{
    const struct
    {
        int processors;
        int workers;
    } cases[] = {{0, -1}, {1, 0}, {2, 1}, {8, 7}, {129, 128}, {200, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(JobWorkerCountForProcessors(c.processors), c.workers) << c.processors;
}

TEST(JobSchedulerTests, WithoutWorkersJobsRunBeforeSubmitReturns)
{
    for (int workers : {0, -1})
    {
        ScopedScheduler scheduler(workers);
        EXPECT_EQ(scheduler->GetWorkerCount(), 0);
        const int group = scheduler->BeginGroup(2);
        ASSERT_NE(group, -1);
        int input = 7;
        int result = 0;
        EXPECT_TRUE(scheduler->SubmitJob(group, Square, &input, &result));
        EXPECT_EQ(result, 49);
        EXPECT_TRUE(scheduler->SubmitJob(group, Square, &input, nullptr)); // no result wanted
        scheduler->WaitForGroup(group);
        // The group is free again: all sixteen can be opened.
        for (int i = 0; i < JobScheduler::kGroupCount; ++i)
            EXPECT_NE(scheduler->BeginGroup(1), -1);
    }
}

TEST(JobSchedulerTests, SeventeenthOpenGroupIsRefused)
{
    ScopedScheduler scheduler(0);
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        EXPECT_EQ(scheduler->BeginGroup(1), i);
    LogCapture log;
    EXPECT_EQ(scheduler->BeginGroup(1), -1);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "JobScheduler: too many job groups");
    EXPECT_EQ(log.Entries()[0].line, 301);
    scheduler->WaitForGroup(3);
    EXPECT_EQ(scheduler->BeginGroup(1), 3); // freed groups are taken in index order
}

TEST(JobSchedulerTests, JobSlotsAreReservedInStepsOf256AndKept)
{
    ScopedScheduler scheduler(0);
    const struct
    {
        int expected;
        uint32_t capacity;
    } cases[] = {{0, 0}, {1, 256}, {256, 256}, {257, 512}, {300, 512}};
    for (const auto& c : cases)
    {
        ScopedScheduler fresh(0);
        const int group = fresh->BeginGroup(c.expected);
        EXPECT_EQ(fresh->GetGroupCapacity(group), c.capacity) << c.expected;
        fresh->WaitForGroup(group);
    }
    const int group = scheduler->BeginGroup(600);
    scheduler->WaitForGroup(group);
    EXPECT_EQ(scheduler->BeginGroup(10), group);
    EXPECT_EQ(scheduler->GetGroupCapacity(group), 768u); // a reopened group keeps its room
}

TEST(JobSchedulerTests, InvalidGroupIDOnWaitIsLogged)
{
    ScopedScheduler scheduler(0);
    for (int group : {-1, 16, 1000})
    {
        LogCapture log;
        scheduler->WaitForGroup(group);
        ASSERT_EQ(log.EntryCount(), 1u) << group;
        EXPECT_EQ(log.Entries()[0].message, "Invalid job group ID");
        EXPECT_EQ(log.Entries()[0].line, 351);
    }
}

TEST(JobSchedulerConcurrencyTests, InvalidGroupIDOnSubmitIsRefused)
{
    ScopedScheduler scheduler(2);
    int input = 3;
    int result = 0;
    for (int group : {-1, 16})
    {
        LogCapture log;
        EXPECT_FALSE(scheduler->SubmitJob(group, Square, &input, &result)) << group;
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Invalid job group ID");
        EXPECT_EQ(log.Entries()[0].line, 272);
    }
    EXPECT_EQ(result, 0);
}

TEST(JobSchedulerConcurrencyTests, EveryJobRunsExactlyOnceAndPublishesItsResult)
{
    for (int workers : {1, 3, 7})
    {
        SCOPED_TRACE(workers);
        ScopedScheduler scheduler(workers);
        EXPECT_EQ(scheduler->GetWorkerCount(), workers);
        const int count = 2000;
        std::vector<std::atomic<int>> runs(count);
        std::vector<int> results(count, 0);
        const int group = scheduler->BeginGroup(count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(scheduler->SubmitJob(group, CountRun, &runs[i], &results[i]));
        scheduler->WaitForGroup(group);
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(runs[i].load(), 1) << i;
            ASSERT_EQ(results[i], 1) << i;
        }
    }
}

TEST(JobSchedulerConcurrencyTests, GroupsAreReusedRoundAfterRound)
{
    ScopedScheduler scheduler(3);
    for (int round = 0; round < 300; ++round)
    {
        ExpectGroupSquares(*scheduler, 1 + round % 40);
        // Every group came back free. Opening all of them takes the ones workers were last in,
        // whatever those workers do next, sleep included: none may keep the opening waiting.
        int groups[JobScheduler::kGroupCount];
        for (int& group : groups)
            ASSERT_NE(group = scheduler->BeginGroup(1), -1) << round;
        for (int group : groups)
            scheduler->WaitForGroup(group);
    }
}

TEST(JobSchedulerConcurrencyTests, SeveralThreadsUseTheirOwnGroupsAtOnce)
{
    ScopedScheduler scheduler(3);
    JobScheduler* shared = &*scheduler;
    EXPECT_TRUE(ovrintest::RunOnEngineThreads(
        4,
        [](void* data)
        {
            JobScheduler& scheduler = *static_cast<JobScheduler*>(data);
            for (int round = 0; round < 100; ++round)
            {
                ExpectGroupSquares(scheduler, 64);
                if (testing::Test::HasFailure())
                    return 1;
            }
            return 0;
        },
        shared));
}

TEST(JobSchedulerConcurrencyTests, JobsBeyondTheAnnouncedCountRunOnTheSubmitter)
{
    // The group's slots are exactly full at 256: a further slot write would land past them.
    ScopedScheduler scheduler(2);
    const int announced = 256;
    std::vector<std::atomic<int>> runs(announced + 2);
    std::vector<int> results(announced + 2, 0);
    const int group = scheduler->BeginGroup(announced);
    ASSERT_EQ(scheduler->GetGroupCapacity(group), 256u);
    LogCapture log;
    for (int i = 0; i < announced + 2; ++i)
        EXPECT_TRUE(scheduler->SubmitJob(group, CountRun, &runs[i], &results[i]));
    // The extra jobs ran before their submit returned.
    EXPECT_EQ(runs[announced].load(), 1);
    EXPECT_EQ(runs[announced + 1].load(), 1);
    scheduler->WaitForGroup(group);
    for (int i = 0; i < announced + 2; ++i)
    {
        ASSERT_EQ(runs[i].load(), 1) << i;
        ASSERT_EQ(results[i], 1) << i;
    }
    ASSERT_EQ(log.EntryCount(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "JobScheduler: more jobs submitted than the group was opened for");
}

TEST(JobSchedulerConcurrencyTests, WaitingOnAFinishedGroupFreesIt)
{
    ScopedScheduler scheduler(2);
    std::atomic<int> runs{0};
    const int group = scheduler->BeginGroup(4);
    for (int i = 0; i < 4; ++i)
        scheduler->SubmitJob(group, CountRun, &runs, nullptr);
    ASSERT_TRUE(Eventually([&] { return runs.load() == 4; }));
    scheduler->WaitForGroup(group);
    // Free again, though not necessarily first in line: the worker that ran the last job may not
    // have left the group yet.
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        EXPECT_NE(scheduler->BeginGroup(1), -1);
}

TEST(JobSchedulerConcurrencyTests, ProcessSchedulerFollowsTheProcessorCount)
{
    EXPECT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    const int expected = JobWorkerCountForProcessors(GetProcessorCount());
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), expected < 0 ? 0 : expected);
    ExpectGroupSquares(*GetJobScheduler(), 100);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    DestroyJobScheduler(); // nothing to destroy: no effect
}

TEST(JobSchedulerConcurrencyTests, WaitOnAGroupThatIsNotOpenIsRefusedAndLeavesItFree)
{
    for (int workers : {0, 2})
    {
        SCOPED_TRACE(workers);
        ScopedScheduler scheduler(workers);
        const int neverOpened = 5;
        const int waited = scheduler->BeginGroup(3);
        ASSERT_EQ(waited, 0);
        std::atomic<int> runs{0};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(scheduler->SubmitJob(waited, CountRun, &runs, nullptr));
        scheduler->WaitForGroup(waited);
        EXPECT_EQ(runs.load(), 3);
        for (int group : {waited, waited, neverOpened})
        {
            LogCapture log;
            scheduler->WaitForGroup(group); // returns at once
            ASSERT_EQ(log.EntryCount(), 1u) << group;
            EXPECT_EQ(log.Entries()[0].message, "Invalid job group ID");
            EXPECT_EQ(log.Entries()[0].line, 351);
        }
        // Every group is still exactly free: each opens once more and serves a full round. The
        // order is not fixed: a worker that ran the last job may not have left the group yet.
        std::vector<int> opened;
        for (int i = 0; i < JobScheduler::kGroupCount; ++i)
            opened.push_back(scheduler->BeginGroup(1));
        std::sort(opened.begin(), opened.end());
        for (int i = 0; i < JobScheduler::kGroupCount; ++i)
            ASSERT_EQ(opened[i], i);
        ASSERT_TRUE(scheduler->SubmitJob(waited, CountRun, &runs, nullptr));
        scheduler->WaitForGroup(waited);
        EXPECT_EQ(runs.load(), 4);
    }
}

TEST(JobSchedulerConcurrencyTests, SubmitToAGroupThatIsNotOpenIsRefused)
{
    ScopedScheduler scheduler(2);
    const int waited = scheduler->BeginGroup(4);
    scheduler->WaitForGroup(waited);
    std::atomic<int> runs{0};
    for (int group : {waited, 7})
    {
        LogCapture log;
        EXPECT_FALSE(scheduler->SubmitJob(group, CountRun, &runs, nullptr)) << group;
        ASSERT_EQ(log.EntryCount(), 1u) << group;
        EXPECT_EQ(log.Entries()[0].message, "Invalid job group ID");
        EXPECT_EQ(log.Entries()[0].line, 272);
    }
    EXPECT_EQ(runs.load(), 0);
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        ASSERT_EQ(scheduler->BeginGroup(1), i);
}

// Each round hands one job to the workers and waits on its group only once a worker has run it.
// The next group is already open, so the next submit follows that run closely and often meets the
// worker just as it settles down to sleep: it must still be woken for the job. The varying delay
// before the submit sweeps that moment.
TEST(JobSchedulerConcurrencyTests, WorkersRunJobsWithoutTheSubmitterWaiting)
{
    for (int workers : {1, 2})
    {
        SCOPED_TRACE(workers);
        ScopedScheduler scheduler(workers);
        std::atomic<int> runs{0};
        int next = scheduler->BeginGroup(1);
        for (int round = 0; round < 20000; ++round)
        {
            const int group = next;
            ASSERT_NE(group, -1);
            SpinFor(round % 256 * 2);
            ASSERT_TRUE(scheduler->SubmitJob(group, CountRun, &runs, nullptr));
            next = scheduler->BeginGroup(1);
            const bool ranOnWorker = Eventually([&] { return runs.load() == round + 1; });
            scheduler->WaitForGroup(group);
            ASSERT_TRUE(ranOnWorker) << "round " << round;
        }
        scheduler->WaitForGroup(next);
    }
}

namespace
{
// A job that announces its start and then works for a given number of steps.
struct LongJob
{
    std::atomic<bool> started{false};
    int steps = 0;
    bool done = false;

    static int Run(void* data)
    {
        LongJob& job = *static_cast<LongJob*>(data);
        job.started.store(true);
        SpinFor(job.steps);
        job.done = true;
        return 1;
    }
};
}

// The waiter finds every job already taken by a worker: it watches them for a while, then sleeps.
// Jobs from none to far beyond that while sweep the end of the job across the watch, its end and
// the sleep; whichever way the wait ends, it returns only after the job, and leaves the group's
// wake-up consumed (a left-over one would let a later round return before its job ended).
TEST(JobSchedulerConcurrencyTests, AWaiterReturnsAfterJobsItWatchedOrSleptThrough)
{
    ScopedScheduler scheduler(1);
    for (int round = 0; round < 360; ++round)
    {
        LongJob job;
        job.steps = (1 << (round % 18)) - 1 + round; // up to about a millisecond here
        const int group = scheduler->BeginGroup(1);
        ASSERT_NE(group, -1);
        int result = 0;
        ASSERT_TRUE(scheduler->SubmitJob(group, LongJob::Run, &job, &result));
        ASSERT_TRUE(Eventually([&] { return job.started.load(); })) << "round " << round;
        scheduler->WaitForGroup(group);
        ASSERT_TRUE(job.done) << "round " << round;
        ASSERT_EQ(result, 1) << "round " << round;
    }
}
