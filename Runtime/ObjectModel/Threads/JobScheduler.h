#pragma once
// Runs small independent functions (jobs) on a fixed set of worker threads. A caller opens a job
// group for the number of jobs it will submit, submits them and waits for the group, running the
// group's remaining jobs itself while it waits, so a group completes even when every worker is
// busy. Without workers (one processor) every job runs at once on the submitting thread.
//
// A group belongs to the thread that opened it: only that thread submits to it and waits on it.

#include "Runtime/ObjectModel/Threads/LightweightSemaphore.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>

using JobFunction = int (*)(void* userData);

struct Job
{
    JobFunction function;
    void* userData;
    int* result; // may be null
};

// One entry of the scheduler's group table.
struct JobGroup
{
    JobGroup();

    // -1 while free; 1 when opened; +1 per submitted job, -1 per finished job, -1 when the waiter
    // arrives (0 then means every job finished) and -1 when the wait ends.
    std::atomic<int> counter{-1};
    // Workers currently taking jobs from this group; changed under the table lock.
    int workersInside = 0;
    std::atomic<int> nextJob{0};
    std::atomic<int> jobCount{0};
    DynamicArray<Job> jobs;
    Semaphore finished; // the waiter sleeps here until the last job is done
};

class JobScheduler
{
public:
    static constexpr int kGroupCount = 16;
    static constexpr int kMaxWorkers = 128;

    JobScheduler() = default;
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // firstProcessor < 0: no processor hint for the workers, else worker i gets firstProcessor + i.
    void Init(int workerCount, int groupCount, int firstProcessor);
    // Stops and joins the workers and frees the groups. Groups must not be in use.
    void Shutdown();

    // Opens a group for expectedJobCount jobs; -1 (logged) when every group is in use.
    int BeginGroup(int expectedJobCount);
    // Adds a job to an open group. False (logged) for a group ID that is out of range or not open. A
    // job beyond the count the group was opened for is logged and run at once on the calling thread.
    bool SubmitJob(int group, JobFunction function, void* userData, int* result);
    // Runs the group's unclaimed jobs on the calling thread, waits for the rest and frees the group.
    // A group that is out of range or not open (never opened, or already waited on) is logged and
    // the call returns at once.
    void WaitForGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }
    // The number of job slots a group has room for (grown in steps of 256, kept when reopened).
    uint32_t GetGroupCapacity(int group) const { return m_Groups[group].jobs.Capacity(); }

private:
    static int WorkerLoop(void* scheduler);
    int FindFreeGroup(int expectedJobCount, bool secondPass);
    static Job* ClaimJobInGroup(JobGroup& group);
    Job* FetchNextJob(int& currentGroup);
    void RunJob(const Job& job, JobGroup& group);
    // Spins, for a bounded time, until the group's running jobs have ended.
    static void WatchRunningJobs(const JobGroup& group);
    // A worker about to block leaves the group it took jobs from, so that the group can reopen.
    void LeaveGroup(int& currentGroup);
    void WakeWorkers(int count);
    // Takes one sleep announcement when there is one, for a waker or a worker withdrawing its own.
    bool TakeSleepingWorker();
    // Opened and not yet waited on: the counter stays at 1 or above until the waiter arrives.
    bool IsOpenGroup(int group) const
    {
        return group >= 0 && group < m_GroupCount && m_Groups[group].counter.load() >= 1;
    }

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    Thread* m_Workers = nullptr;
    std::atomic<bool> m_Quit{false};
    LightweightSemaphore m_TableLock; // group opening and the workers-inside counts
    Semaphore m_WorkerSemaphore;      // idle workers sleep here
    std::atomic<int> m_SleepingWorkers{0};
    // The group workers look at first: the one most recently waited on or served.
    std::atomic<int> m_ActiveGroup{0};
};

// min(processorCount - 1, 128): the submitting thread is the remaining processor.
int JobWorkerCountForProcessors(int processorCount);

// The process's scheduler: created during graphics initialisation, destroyed at shutdown.
void CreateJobScheduler();
void DestroyJobScheduler();
// Null before CreateJobScheduler and after DestroyJobScheduler.
JobScheduler* GetJobScheduler();
// Puts another scheduler (or none) in the process's place and answers the one it held; the caller
// owns both. For side-by-side runs of one workload on schedulers of different sizes.
JobScheduler* ExchangeJobScheduler(JobScheduler* scheduler);
