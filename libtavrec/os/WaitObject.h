#pragma once
// The one waitable record behind mutexes, events and semaphores, and the wait routine they share.

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace tavrec::os
{
class Thread;

enum WaitStatus : int32_t
{
    kWaitSignalled = 0,
    kWaitFailed = 1,
    kWaitTimedOut = 2,
};

enum WaitKind : int32_t
{
    kWaitKindMutex = 0,
    kWaitKindManualResetEvent = 1,
    kWaitKindAutoResetEvent = 2,
    kWaitKindSemaphore = 3,
};

// Time-out value that never runs out.
constexpr uint32_t kInfiniteTimeout = 0xFFFFFFFFu;

struct WaitObject
{
    // Creates the record of a kind; mutexes and semaphores get their larger records.
    static WaitObject* Create(WaitKind kind, uint32_t initialState);
    // Destroys the record under the global wait lock, so a queued callback never wakes a dead condition.
    static void Destroy(WaitObject* object);

    // Waits until the object is signalled and takes what its kind takes. An alertable wait runs the
    // callbacks queued to the calling thread while it waits and then goes on waiting.
    WaitStatus Wait(uint32_t timeoutMs, bool alertable);
    // Wakes every thread blocked on the object a thread is marked as waiting on, so that it runs its
    // queued callbacks; false when the thread is in no alertable wait.
    static bool WakeMarkedWaiter(const std::atomic<WaitObject*>& waitingOn);

    WaitKind kind;
    pthread_mutex_t lock;
    pthread_cond_t condition;
    uint32_t state; // mutex: 1 free; events: 1 signalled; semaphore: the count
    uint32_t waiters;

protected:
    WaitObject() = default;
    // Takes what the kind takes from a signalled object; the caller holds the lock.
    WaitStatus Take();
    ~WaitObject() = default;
};

struct MutexWaitObject : WaitObject
{
    // Read without the lock by the owner test; only the owner changes it after a successful wait.
    std::atomic<Thread*> owner{nullptr};
    uint32_t recursion = 0;
};

struct SemaphoreWaitObject : WaitObject
{
    uint32_t maximum = 0;
};
}
