#pragma once
// PreloadManager: owns the loading thread "OvrinPreload" and the queue of operations it runs, one at
// a time, highest priority first (first queued among equals). Each frame the main thread integrates
// what the thread read within a budget set by the thread's priority, runs the main-thread half of
// the operation that waits for it and the completion callbacks of finished operations.
//
// Lock order: integration mutex, then queue mutex. The main thread never holds the queue mutex
// while it tries the integration mutex.

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include <atomic>
#include <memory>
#include <vector>

class PreloadManager
{
public:
    // The singleton, made on first use; making it does not start the thread.
    static PreloadManager& Get();
    // Stops and frees the singleton when it exists.
    static void Destroy();
    static void StopIfCreated();
    static bool IsCreated();

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference to the operation for the queue.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame: blocks until everything is done when an operation must complete by the next
    // frame, else one main-thread step.
    void UpdateOnMainThread();
    // Runs main-thread steps until nothing is queued or running. An operation that holds back its
    // activation is integrated anyway, since nothing else could ever release the wait.
    void WaitForAllOperations();
    bool IsLoadingOrQueued();
    // Holds the loading thread outside any operation until UnlockPreloading.
    void LockPreloading();
    void UnlockPreloading();
    // Applied only while the thread runs (the thread layer ignores it otherwise).
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }
    int GetThreadPriority() const { return m_Thread.GetPriority(); }

    // Ends the thread after integrating what waits for the main thread, runs the completions of
    // finished operations and cancels the queued ones. The manager can be used again afterwards.
    void Stop();
    // Starts the thread when there is work, integrates loaded objects within the budget, runs a
    // pending main-thread half (force: even when its operation holds back activation) and the
    // completions of finished operations.
    void UpdateStep(bool force);

    // The main thread's per-step integration time for a thread priority.
    static double IntegrationBudgetSeconds(int priority);

private:
    static int ThreadEntry(void* manager);
    void ThreadLoop();
    // Index of the first operation of the highest priority; the queue mutex is held, the queue not empty.
    size_t SelectNextOperation() const;
    void CompleteFinishedOperations();
    void RunIntegrationRequest(bool force);

    Thread m_Thread;
    Semaphore m_IntegrationDone;
    // Re-created whenever the thread finds the queue empty, so stale signals are dropped; only
    // touched under the queue mutex, except by the loading thread's own wait.
    std::unique_ptr<Semaphore> m_Wake;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_IntegrationRequest{nullptr};
    std::atomic<bool> m_QuitRequested{false};
    // Set by the thread as its loop returns, before the thread layer clears its running flag.
    std::atomic<bool> m_LoopExited{false};
};

// Runs at each step after the queued objects are integrated: the texture area uploads there what
// the loading thread read. Nothing until installed.
using PreloadUploadHook = void (*)();
void SetPreloadUploadHook(PreloadUploadHook hook);

// The procedural texture system's part in loading, installed by its area. A level load raises the
// loading generation at its start and, near its end, waits until the materials it made are
// generated (the progress output, the load's object count); each preload step after the uploads
// pumps the system while they are not, `stopping` in the steps of a stop.
struct PreloadProceduralHooks
{
    void (*beginLevelLoad)();
    void (*waitForLevelLoad)(std::atomic<float>* progress, float objectCount);
    void (*preloadStep)(bool stopping);
};
PreloadProceduralHooks& GetPreloadProceduralHooks();
