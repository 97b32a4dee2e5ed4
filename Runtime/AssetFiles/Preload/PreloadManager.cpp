/*
 * Runs queued operations one at a time on a loading thread while the main thread steps beside it.
 * An operation goes from the queue to the current slot, through Perform and an optional
 * main-thread half that the loading thread waits for, then to the finished list, from which the
 * main thread runs its completion and drops the queue's reference. The integration mutex is held
 * during Perform and given up during that wait; the queue mutex guards the queue, the finished
 * list and the current slot. Nothing advances without repeated UpdateStep calls, which start the
 * thread and answer its requests.
 */
#include "Runtime/AssetFiles/Preload/PreloadManager.h"

#include "Runtime/AssetFiles/Persistent/LoadProgress.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"

namespace
{
const char* const kThreadName = "OvrinPreload";
const uint32_t kThreadStackSize = 524288;
const size_t kThreadTempAllocatorSize = 262144;
const int kThreadProcessorHint = 1;

const double kWaitForAllSleep = 0.02;
const double kLockPreloadingSleep = 0.004;
const double kStopSleep = 0.01;

PreloadManager* s_Instance = nullptr;
}

PreloadManager& PreloadManager::Get()
{
    if (s_Instance == nullptr)
        s_Instance = new PreloadManager();
    return *s_Instance;
}

void PreloadManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

void PreloadManager::StopIfCreated()
{
    if (s_Instance != nullptr)
        s_Instance->Stop();
}

bool PreloadManager::IsCreated()
{
    return s_Instance != nullptr;
}

PreloadManager::PreloadManager() : m_Wake(std::make_unique<Semaphore>())
{
    m_Thread.SetName(kThreadName);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

double PreloadManager::IntegrationBudgetSeconds(int priority)
{
    // Normal priority allows 10 ms per step, more than half of a 16.7 ms frame at 60 frames per
    // second. An unlisted value gets the same 4 ms as below normal.
    switch (priority)
    {
    case kLowPriority:
        return 0.002;
    case kBelowNormalPriority:
        return 0.004;
    case kNormalPriority:
        return 0.010;
    case kHighPriority:
        return 0.050;
    default:
        return 0.004;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    MutexLock lock(m_QueueMutex);
    // The reference is taken before the thread can see the operation. The signal stays under the
    // mutex because the thread replaces the semaphore under it.
    operation->Retain();
    m_Queue.push_back(operation);
    m_Wake->Signal();
}

size_t PreloadManager::SelectNextOperation() const
{
    size_t best = 0;
    int bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        // The strict comparison keeps the earliest among equals: priorities 0, 5, 5 select index
        // 1. Priorities are read afresh at each selection, so changing that of a queued operation
        // still has an effect.
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

int PreloadManager::ThreadEntry(void* manager)
{
    // Reading a script component makes its script instance: the loading thread is a thread of the
    // script runtime while it runs.
    AttachScriptingThread(nullptr);
    static_cast<PreloadManager*>(manager)->ThreadLoop();
    DetachScriptingThread();
    return 0;
}

void PreloadManager::ThreadLoop()
{
    EngineMemoryManager::Instance().SetThreadTempAllocatorSize(kThreadTempAllocatorSize);
    for (;;)
    {
        m_QueueMutex.Lock();
        // Checked under the queue mutex: Stop posts its wake-up under it, so either this sees the
        // request or the wait below sees the wake-up.
        if (m_QuitRequested.load())
        {
            m_QueueMutex.Unlock();
            m_LoopExited.store(true);
            AnnounceLoadingHandOver();
            return;
        }
        if (m_Queue.empty())
        {
            // Signals that arrived while busy are stale; every later AddToQueue signals the new one.
            m_Wake = std::make_unique<Semaphore>();
            // Only this thread replaces the semaphore, so the pointer stays valid after the
            // unlock. A signal posted before the wait begins is counted, not lost.
            Semaphore* wake = m_Wake.get();
            m_QueueMutex.Unlock();
            wake->Wait();
            continue;
        }
        const size_t index = SelectNextOperation();
        PreloadManagerOperation* operation = m_Queue[index];
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(index));
        // Set under the same lock as the removal, so IsLoadingOrQueued never finds the operation
        // in neither place.
        m_Current = operation;
        m_QueueMutex.Unlock();

        m_IntegrationMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_IntegrationRequest.store(operation);
            // While the mutex is free, LockPreloading can take it; the thread then stops at the
            // relock below until UnlockPreloading.
            m_IntegrationMutex.Unlock();
            AnnounceLoadingHandOver();
            m_IntegrationDone.Wait();
            m_IntegrationMutex.Lock();
        }
        m_QueueMutex.Lock();
        m_Finished.push_back(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_IntegrationMutex.Unlock();
        AnnounceLoadingHandOver();
    }
}

namespace
{
PreloadUploadHook s_UploadHook = nullptr;
PreloadProceduralHooks s_ProceduralHooks = {};
}

PreloadProceduralHooks& GetPreloadProceduralHooks()
{
    return s_ProceduralHooks;
}

void SetPreloadUploadHook(PreloadUploadHook hook)
{
    s_UploadHook = hook;
}

void PreloadManager::UpdateStep(bool force)
{
    if (!m_Thread.IsRunning() && !m_QuitRequested.load())
    {
        bool hasWork;
        {
            MutexLock lock(m_QueueMutex);
            hasWork = !m_Queue.empty();
        }
        if (hasWork)
        {
            // Reset before the thread starts, since a later reset could wipe out the flag the new
            // thread sets on leaving its loop.
            m_LoopExited.store(false);
            m_Thread.Run(&ThreadEntry, this, kThreadStackSize, kThreadProcessorHint);
        }
    }
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->IntegrateQueuedObjects(IntegrationBudgetSeconds(m_Thread.GetPriority()));
    if (s_UploadHook != nullptr)
        s_UploadHook();
    if (s_ProceduralHooks.preloadStep != nullptr)
        s_ProceduralHooks.preloadStep(m_QuitRequested.load());
    // An operation integrated here often completes only in a later step, because the loading
    // thread must first wake up and move it to the finished list.
    RunIntegrationRequest(force);
    CompleteFinishedOperations();
}

void PreloadManager::RunIntegrationRequest(bool force)
{
    PreloadManagerOperation* operation = m_IntegrationRequest.load();
    // A held-back operation keeps its request in place and is tried again at each step. Until then
    // the loading thread stays blocked, so operations queued behind it do not run either.
    if (operation == nullptr || !(force || operation->GetAllowSceneActivation()))
        return;
    // Cleared before the signal: afterwards the loading thread may already store its next request,
    // which a late clear would erase.
    m_IntegrationRequest.store(nullptr);
    operation->IntegrateMainThread();
    // The semaphore orders the main thread's writes before the loading thread goes on.
    m_IntegrationDone.Signal();
}

void PreloadManager::CompleteFinishedOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        MutexLock lock(m_QueueMutex);
        // Taking the list out lets the callbacks run without the queue mutex, so they can queue
        // new operations.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCompletion();
        operation->Release();
    }
}

void PreloadManager::UpdateOnMainThread()
{
    bool mustComplete = false;
    {
        MutexLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        // The running operation has left the queue and must be asked separately. One operation
        // that must complete makes the main thread wait for all of them.
        if (m_Current != nullptr)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllOperations();
    else
        UpdateStep(false);
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (m_IntegrationMutex.IsHeldElsewhere())
        return true;
    MutexLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllOperations()
{
    for (;;)
    {
        // Read before the check, so a hand-over that happens between the check and the wait
        // changes the count and is not slept through.
        const uint64_t seen = LoadingHandOverCount();
        if (!IsLoadingOrQueued())
            break;
        UpdateStep(true);
        // Objects the loading thread queued but may not integrate yet are no reason to step again
        // at once: stepping would only contend for the lock the loading thread queues them under.
        // Every request to integrate is a hand-over, which ends the wait.
        PersistentManager* persistent = GetPersistentManager();
        if (persistent == nullptr || !persistent->HasObjectsIntegrableNow())
            WaitForLoadingHandOver(seen, kWaitForAllSleep);
    }
}

void PreloadManager::LockPreloading()
{
    // Keeps stepping instead of blocking, because a running Perform may be waiting for the main
    // thread to integrate its objects and would never release the mutex.
    while (!m_IntegrationMutex.TryLock())
    {
        UpdateStep(false);
        ThreadSleep(kLockPreloadingSleep);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_IntegrationMutex.Unlock();
}

void PreloadManager::Stop()
{
    // Set before the loop so that the UpdateStep calls below cannot start a new thread.
    m_QuitRequested.store(true);
    for (;;)
    {
        const uint64_t seen = LoadingHandOverCount();
        // Once its loop has returned, what is left of the thread ends without the main thread.
        if (!m_Thread.IsRunning() || m_LoopExited.load())
            break;
        // Forced, because a held-back operation would keep the thread from ever reaching its quit
        // check.
        UpdateStep(true);
        {
            // Under the queue mutex: the thread may be re-creating the semaphore right now.
            MutexLock lock(m_QueueMutex);
            m_Wake->Signal();
        }
        WaitForLoadingHandOver(seen, kStopSleep);
    }
    m_Thread.WaitForExit(kJoinOnly);
    // Picks up operations that finished after the last step; with the thread joined, no more can
    // arrive.
    CompleteFinishedOperations();

    std::vector<PreloadManagerOperation*> cancelled;
    {
        MutexLock lock(m_QueueMutex);
        cancelled.swap(m_Queue);
        m_Finished.clear();
    }
    for (PreloadManagerOperation* operation : cancelled)
    {
        // A cancelled operation never ran, so its done flag stays false for anyone still holding
        // it; only its cleanup function is called.
        operation->CancelCompletion();
        operation->Release();
    }
    // Lets a later UpdateStep start the thread again when new work is queued.
    m_QuitRequested.store(false);
}
