#include "Runtime/ObjectModel/Threads/JobScheduler.h"

#include "Platform/System/SystemInfo.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>

namespace
{
// The log lines under which scheduler misuse is reported.
const int kInvalidSubmitLine = 272;
const int kTooManyGroupsLine = 301;
const int kInvalidWaitLine = 351;
const int kGroupOverflowLine = 280;

// Job arrays grow in these steps so that a reopened group seldom reallocates.
const uint32_t kJobArrayStep = 256;

// How long a waiter with no job left to claim watches the group's running jobs before it sleeps.
// Those end within about one job's length, and a thread put to sleep then pays a wake-up (tens of
// microseconds) at the end of every group, on the thread the frame is waiting for.
const auto kWaitSpinLimit = std::chrono::microseconds(200);

JobScheduler* g_JobScheduler = nullptr;

void LogSchedulerError(const char* message, int line)
{
    LogEngineMessage(message, 0, "", line, kLogModeError);
}

void CallJob(const Job& job)
{
    const int result = job.function(job.userData);
    if (job.result != nullptr)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = result;
    }
}
}

JobGroup::JobGroup() : jobs(kMemDynamicArray) {}

void JobScheduler::Init(int workerCount, int groupCount, int firstProcessor)
{
    m_WorkerCount = std::max(workerCount, 0);
    m_GroupCount = groupCount;
    m_Quit.store(false);
    m_SleepingWorkers.store(0);
    m_ActiveGroup.store(0);
    m_Groups = new JobGroup[groupCount];
    if (m_WorkerCount == 0)
        return;
    m_Workers = new Thread[m_WorkerCount];
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].SetName("OvrinWorker");
        m_Workers[i].Run(WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
    }
}

void JobScheduler::Shutdown()
{
    if (m_Workers != nullptr)
    {
        m_Quit.store(true);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WorkerSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(kRequestQuitAndJoin);
        delete[] m_Workers;
        m_Workers = nullptr;
    }
    m_WorkerCount = 0;
    delete[] m_Groups;
    m_Groups = nullptr;
    m_GroupCount = 0;
}

int JobScheduler::BeginGroup(int expectedJobCount)
{
    int group = FindFreeGroup(expectedJobCount, false);
    if (group == -1)
        group = FindFreeGroup(expectedJobCount, true);
    if (group == -1)
        LogSchedulerError("JobScheduler: too many job groups", kTooManyGroupsLine);
    return group;
}

int JobScheduler::FindFreeGroup(int expectedJobCount, bool secondPass)
{
    m_TableLock.Wait();
    int found = -1;
    for (int i = 0; i < m_GroupCount && found == -1; ++i)
    {
        if (m_Groups[i].counter.load() == -1 && (secondPass || m_Groups[i].workersInside == 0))
            found = i;
    }
    if (found == -1)
    {
        m_TableLock.Signal();
        return -1;
    }
    JobGroup& group = m_Groups[found];
    group.counter.store(1);
    // Workers still inside may claim from the group without the lock: let them leave before the
    // claim indexes are reset.
    while (group.workersInside != 0)
    {
        m_TableLock.Signal();
        m_TableLock.Wait();
    }
    group.jobCount.store(0);
    group.nextJob.store(0);
    const uint32_t count = static_cast<uint32_t>(std::max(expectedJobCount, 0));
    group.jobs.Reserve((count + kJobArrayStep - 1) / kJobArrayStep * kJobArrayStep);
    group.jobs.Resize(count);
    m_TableLock.Signal();
    return found;
}

bool JobScheduler::SubmitJob(int groupID, JobFunction function, void* userData, int* result)
{
    const Job job = {function, userData, result};
    if (m_WorkerCount == 0)
    {
        CallJob(job);
        return true;
    }
    if (!IsOpenGroup(groupID))
    {
        LogSchedulerError("Invalid job group ID", kInvalidSubmitLine);
        return false;
    }
    JobGroup& group = m_Groups[groupID];
    const int slot = group.jobCount.load();
    // The slots were sized when the group opened and workers may be reading them: never grow
    // them here. An extra job still runs, on the submitting thread.
    if (slot < 0 || static_cast<uint32_t>(slot) >= group.jobs.Size())
    {
        LogSchedulerError("JobScheduler: more jobs submitted than the group was opened for", kGroupOverflowLine);
        CallJob(job);
        return true;
    }
    group.counter.fetch_add(1);
    group.jobs[static_cast<uint32_t>(slot)] = job;
    const int published = group.jobCount.fetch_add(1) + 1;
    WakeWorkers(published - group.nextJob.load());
    return true;
}

void JobScheduler::WakeWorkers(int count)
{
    // A worker that has not announced a sleep looks for jobs again before it sleeps: only the jobs
    // beyond those workers need a sleeper woken, so a busy group signals seldom, not once per job.
    const int awake = m_WorkerCount - m_SleepingWorkers.load();
    for (int i = awake; i < count && TakeSleepingWorker(); ++i)
        m_WorkerSemaphore.Signal();
}

bool JobScheduler::TakeSleepingWorker()
{
    // Never below 0, not even for a moment: a worker withdrawing its sleep takes a failure to mean
    // that every announced sleeper already has a signal on its way.
    int sleeping = m_SleepingWorkers.load();
    while (sleeping > 0)
    {
        if (m_SleepingWorkers.compare_exchange_weak(sleeping, sleeping - 1))
            return true;
    }
    return false;
}

Job* JobScheduler::ClaimJobInGroup(JobGroup& group)
{
    int next = group.nextJob.load();
    while (next < group.jobCount.load())
    {
        if (group.nextJob.compare_exchange_strong(next, next + 1))
            return &group.jobs[static_cast<uint32_t>(next)];
    }
    return nullptr;
}

Job* JobScheduler::FetchNextJob(int& currentGroup)
{
    if (currentGroup == m_ActiveGroup.load())
    {
        if (Job* job = ClaimJobInGroup(m_Groups[currentGroup]))
            return job;
    }
    m_TableLock.Wait();
    if (currentGroup != -1)
        --m_Groups[currentGroup].workersInside;
    Job* job = nullptr;
    const int first = m_ActiveGroup.load();
    currentGroup = -1;
    for (int i = 0; i < m_GroupCount && job == nullptr; ++i)
    {
        const int index = (first + i) % m_GroupCount;
        job = ClaimJobInGroup(m_Groups[index]);
        if (job != nullptr)
        {
            ++m_Groups[index].workersInside;
            m_ActiveGroup.store(index);
            currentGroup = index;
        }
    }
    m_TableLock.Signal();
    return job;
}

void JobScheduler::LeaveGroup(int& currentGroup)
{
    m_TableLock.Wait();
    --m_Groups[currentGroup].workersInside;
    m_TableLock.Signal();
    currentGroup = -1;
}

void JobScheduler::RunJob(const Job& job, JobGroup& group)
{
    CallJob(job);
    if (group.counter.fetch_sub(1) - 1 == 0)
        group.finished.Signal();
}

void JobScheduler::WaitForGroup(int groupID)
{
    // A second wait would push a freed group's counter below -1 and then sleep for a signal that
    // never comes.
    if (!IsOpenGroup(groupID))
    {
        LogSchedulerError("Invalid job group ID", kInvalidWaitLine);
        return;
    }
    JobGroup& group = m_Groups[groupID];
    if (group.counter.fetch_sub(1) - 1 != 0)
    {
        m_ActiveGroup.store(groupID);
        while (Job* job = ClaimJobInGroup(group))
            RunJob(*job, group);
        WatchRunningJobs(group);
        group.finished.Wait(); // at once when the last job ended while watched
    }
    group.counter.fetch_sub(1);
}

void JobScheduler::WatchRunningJobs(const JobGroup& group)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitSpinLimit;
    while (group.counter.load(std::memory_order_acquire) != 0)
    {
        for (int spin = 0; spin < 32; ++spin)
            __builtin_ia32_pause();
        if (std::chrono::steady_clock::now() >= deadline)
            return;
    }
}

int JobScheduler::WorkerLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    while (!scheduler->m_Quit.load())
    {
        Job* job = scheduler->FetchNextJob(currentGroup);
        bool signalOwed = false;
        if (job == nullptr)
        {
            // Announce the sleep, then look once more: a job published after that look finds the
            // announcement and signals, one published before it is found here.
            scheduler->m_SleepingWorkers.fetch_add(1);
            job = scheduler->FetchNextJob(currentGroup);
            if (job == nullptr)
            {
                scheduler->m_WorkerSemaphore.Wait();
                continue;
            }
            // No announcement left to withdraw: a waker took it and signals. That signal is
            // consumed only after the job ran, since another worker may take it first (its own
            // announcement then stands for this one) and the wait may last until the next submit.
            signalOwed = !scheduler->TakeSleepingWorker();
        }
        scheduler->RunJob(*job, scheduler->m_Groups[currentGroup]);
        if (signalOwed)
        {
            // That wait may last until the next submit: leave the group first, or reopening it
            // would wait for this worker to leave while nobody submits.
            scheduler->LeaveGroup(currentGroup);
            scheduler->m_WorkerSemaphore.Wait();
        }
    }
    return 0;
}

int JobWorkerCountForProcessors(int processorCount)
{
    return std::min(processorCount - 1, JobScheduler::kMaxWorkers);
}

void CreateJobScheduler()
{
    JobScheduler* scheduler = new JobScheduler;
    scheduler->Init(JobWorkerCountForProcessors(GetProcessorCount()), JobScheduler::kGroupCount, -1);
    g_JobScheduler = scheduler;
}

void DestroyJobScheduler()
{
    if (g_JobScheduler == nullptr)
        return;
    g_JobScheduler->Shutdown();
    delete g_JobScheduler;
    g_JobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}

JobScheduler* ExchangeJobScheduler(JobScheduler* scheduler)
{
    JobScheduler* previous = g_JobScheduler;
    g_JobScheduler = scheduler;
    return previous;
}
