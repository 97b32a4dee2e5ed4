#pragma once
// Native threads of the runtime: creation, joining, naming, the current-thread record, and the
// callbacks other threads queue to a thread (run while it waits alertably or when its blocking
// call is interrupted by SIGUSR1).

#include "libtavrec/os/Event.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

namespace tavrec::os
{
struct WaitObject;

using ThreadCallback = void (*)();
using ThreadFunction = void (*)(void* argument);

enum NativeThreadState : int32_t
{
    kThreadCreated = 0,
    kThreadRunning = 1,
    kThreadFinished = 3,
};

// Installed by the runtime so that threads this layer starts register with the collector (or
// anything else per thread) without the layer depending on it. Either may be null.
struct ThreadHooks
{
    void (*onStart)() = nullptr; // on the new thread, before its function
    void (*onExit)() = nullptr;  // on the same thread, after its function returned
};

struct NativeThread
{
    std::atomic<pthread_t> handle{};
    std::atomic<int32_t> state{kThreadCreated};
    std::atomic<WaitObject*> waitingOn{nullptr}; // set only during an alertable wait
    ThreadFunction startFunction = nullptr;
    void* startArgument = nullptr;
    pthread_mutex_t queueLock = PTHREAD_MUTEX_INITIALIZER;
    std::deque<ThreadCallback> callbackQueue;
    bool startedHere = false; // a platform thread this layer created and must join
};

class Thread
{
public:
    // Installs the SIGUSR1 handler and adopts the calling thread; start-up calls it first.
    static void Init();
    static void SetHooks(const ThreadHooks& hooks);

    // A thread record with no platform thread yet and an unsignalled manual-reset join event.
    static Thread* Create();
    // Waits for a thread started by Run to end completely, then frees it with its join event.
    static void Destroy(Thread* thread);
    // Starts the platform thread on function(argument); 0, or 31 when it cannot be created.
    int32_t Run(ThreadFunction function, void* argument);
    // 0 once the thread's function has returned, 1 when the time-out ran out first.
    int32_t Join() { return Join(kInfiniteTimeout); }
    int32_t Join(uint32_t timeoutMs);

    // The calling thread's record, adopting the thread (auto-reset join event) when it has none.
    static Thread* GetCurrent();
    static Thread* CurrentOrNull();
    static uint64_t CurrentThreadId();

    // Names this record's platform thread, cut to what the platform allows.
    void SetName(const char* name);
    void SetPlatformHint(int32_t value) { (void)value; }

    // Appends a callback and wakes the thread: its alertable wait, or its blocking call (SIGUSR1).
    void QueueCallback(ThreadCallback callback);
    // Runs the queued callbacks first in, first out, without holding the queue lock.
    void RunQueuedCallbacks();
    bool HasQueuedCallbacks();

    // A timed wait on an event nobody sets; an alertable sleep runs queued callbacks and sleeps on.
    static void Sleep(uint32_t ms, bool alertable);

    NativeThread* Native() const { return m_Native; }
    Event JoinEvent() const { return m_JoinEvent; }

private:
    Thread(NativeThread* native, Event joinEvent) : m_Native(native), m_JoinEvent(joinEvent) {}
    static void StartTrampoline(void* startRecord);

    NativeThread* m_Native;
    Event m_JoinEvent;
};

// The longest platform thread name is 15 bytes: cuts a name to fit, never inside a UTF-8 sequence.
std::string ShortenThreadName(const char* name);

// Does nothing; start-up calls it after sizing its thread pools, shutdown calls the other.
void StartupHook();
void ShutdownHook();
}
