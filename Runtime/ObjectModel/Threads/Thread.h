#pragma once
// Engine threads: a routine started on a new thread with the engine's per-thread set-up around it
// (its temporary-memory allocator), joined by its owner, with engine priorities mapped onto the
// scheduler's range. Also the thread identity functions and sleep.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <pthread.h>

using ThreadID = pthread_t;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// Thread::WaitForExit modes.
enum ThreadExitMode
{
    kJoinOnly = 0,
    kRequestQuitAndJoin = 1,
};

class Thread
{
public:
    using Routine = int (*)(void* userData);

    Thread();
    // The owner joins before destroying.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the routine on a new thread (stackSize 0: the system default). A thread that cannot be
    // created is logged and answered with false; the Thread is then idle again.
    bool Run(Routine routine, void* userData, uint32_t stackSize = 0, int processorHint = 0);
    // kRequestQuitAndJoin sets the quit flag for routines that loop on IsQuitRequested first.
    void WaitForExit(int mode = kJoinOnly);
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    // The name is not copied; it is given to the system thread (shortened to its limit) at start.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitRequested() const { return m_QuitRequested.load(); }
    // The routine's result once joined.
    int GetExitCode() const { return m_ExitCode; }

    // The scheduler parameter that an engine priority maps to, for a policy range [min, max] and the
    // thread's default parameter.
    static int SchedulerPriorityFor(int priority, int minimum, int maximum, int defaultPriority);

private:
    static void* EntryTrampoline(void* thread);
    bool CreatePthread(uint32_t stackSize, int processorHint);
    void Join();
    void ApplyPriority();

    pthread_t m_Thread{};
    bool m_HasThread = false;
    int m_DefaultPriority = 0;
    int m_ProcessorHint = 0;
    void* m_UserData = nullptr;
    Routine m_Routine = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    std::atomic<bool> m_HandlePublished{false};
    int m_Priority = kNormalPriority;
    int m_ExitCode = 0;
    const char* m_Name = nullptr;
};

// The calling thread's handle.
ThreadID CurrentThreadID();
// Stores the calling thread as the main thread. Static initialisation already records the thread
// that runs it, so this only matters for a host that starts the engine on another thread.
void RecordMainThreadID();
ThreadID MainThreadID();
bool IsMainThread();

// Names the calling thread for debuggers and tools; Linux keeps at most 15 bytes of it.
void SetCurrentThreadName(const char* name);
// The longest prefix of name that fits the system's thread-name limit without splitting a UTF-8
// sequence, written to buffer (which holds kThreadNameLimit + 1 bytes).
const int kThreadNameLimit = 15;
void ShortenThreadName(const char* name, char (&buffer)[kThreadNameLimit + 1]);

void ThreadSleep(double seconds);
// The interval ThreadSleep asks the system for: whole seconds from the single-precision value,
// the fraction to whole microseconds.
timespec SleepInterval(double seconds);
