/*
 * Starts a pthread and brackets the caller's routine with allocator set-up and tear-down. Run
 * resets the flags and stores the routine, CreatePthread makes the thread, and EntryTrampoline
 * holds the new thread back until its handle is published. Atomic flags carry the running state,
 * the quit request and the handle's publication between owner and thread. WaitForExit ends the
 * sequence, after which the same object can Run again. The rest covers priority mapping, thread
 * identity, names and sleep.
 */
#include "Runtime/ObjectModel/Threads/Thread.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sched.h>

namespace
{
// Written once before other engine threads start, read afterwards; atomic so that a late
// RecordMainThreadID is still a clean publication.
std::atomic<ThreadID> g_MainThreadID{pthread_self()};

// The log lines under which thread failures are reported.
const int kSelfJoinLine = 103;
const int kJoinErrorLine = 110;
const int kGetSchedLine = 133;
const int kSetSchedLine = 170;
const int kCreateLine = 80;

void LogThreadError(const char* message, int line)
{
    LogEngineMessage(message, 0, "", line, kLogModeError);
}
}

Thread::Thread() = default;

Thread::~Thread() = default;

bool Thread::Run(Routine routine, void* userData, uint32_t stackSize, int processorHint)
{
    m_QuitRequested.store(false);
    m_HandlePublished.store(false);
    m_UserData = userData;
    m_Routine = routine;
    // Set before creation, because a short routine may clear it before pthread_create even
    // returns; a later store would mark a finished thread as running.
    m_Running.store(true);
    if (!CreatePthread(stackSize, processorHint))
    {
        m_Running.store(false);
        return false;
    }
    // The priority outlives a run, while a new pthread starts at the default, so it is applied
    // again.
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    return true;
}

bool Thread::CreatePthread(uint32_t stackSize, int processorHint)
{
    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    int error = 0;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        error = pthread_attr_setstacksize(&attributes, stackSize);
        usedAttributes = &attributes;
    }
    // A refused stack size, such as one below the system minimum, skips creation and is reported
    // as a creation failure.
    if (error == 0)
        error = pthread_create(&m_Thread, usedAttributes, EntryTrampoline, this);
    if (usedAttributes != nullptr)
        pthread_attr_destroy(usedAttributes);
    if (error != 0)
    {
        LogThreadError(
            FormatLogMessage("Could not create thread '%s' (error %d)", m_Name ? m_Name : "", error).c_str(),
            kCreateLine);
        return false;
    }
    m_HasThread = true;
    m_HandlePublished.store(true);
    m_ProcessorHint = processorHint;
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;
    return true;
}

void* Thread::EntryTrampoline(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    // The routine may use its own Thread (even join it): wait until Run has stored the handle.
    while (!thread->m_HandlePublished.load())
        sched_yield();
    EngineMemoryManager::Instance().InitThreadAllocators(0);
    if (thread->m_Name != nullptr)
        SetCurrentThreadName(thread->m_Name);
    const int result = thread->m_Routine(thread->m_UserData);
    // Stored before the running flag is cleared, so whoever sees the flag false also reads the
    // final code.
    thread->m_ExitCode = result;
    // The owner may destroy the Thread as soon as it sees running cleared: touch nothing after.
    thread->m_Running.store(false);
    EngineMemoryManager::Instance().DestroyAllocators();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

void Thread::WaitForExit(int mode)
{
    // The flag has to be raised before joining, or a routine looping on it would never end and the
    // join would block.
    if (m_Running.load() && mode == kRequestQuitAndJoin)
        m_QuitRequested.store(true);
    Join();
    m_Running.store(false);
}

void Thread::Join()
{
    const bool self = m_HasThread && pthread_equal(m_Thread, pthread_self());
    if (self)
        LogThreadError(
            FormatLogMessage("***Thread '%s' tried to join itself!***", m_Name ? m_Name : "").c_str(),
            kSelfJoinLine);
    if (!m_HasThread)
        return;
    const int error = pthread_join(m_Thread, nullptr);
    if (error != 0)
        LogThreadError(FormatLogMessage("Error joining threads: %d", error).c_str(), kJoinErrorLine);
    // Nobody can join a thread whose handle is forgotten: let the system reclaim it on exit.
    if (self)
        pthread_detach(m_Thread);
    m_HasThread = false;
}

void Thread::SetPriority(int priority)
{
    if (!m_Running.load() || priority == m_Priority)
        return;
    m_Priority = priority;
    ApplyPriority();
}

// Below normal lies halfway between minimum and default: a range of 1 to 99 with a default of 51
// gives 1 + 50 / 2 = 26. Values outside the enum fall to the minimum, as low does.
int Thread::SchedulerPriorityFor(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

void Thread::ApplyPriority()
{
    if (!m_HasThread)
        return;
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        LogThreadError("pthread_getschedparam(m_Thread, &policy, &param)", kGetSchedLine);
    const int target = SchedulerPriorityFor(m_Priority, sched_get_priority_min(policy),
                                            sched_get_priority_max(policy), m_DefaultPriority);
    // Under Linux's SCHED_OTHER the range is 0 to 0, so every engine priority ends here with
    // nothing to change.
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &parameters) != 0)
        LogThreadError("pthread_setschedparam(m_Thread, policy, &param)", kSetSchedLine);
}

ThreadID CurrentThreadID()
{
    return pthread_self();
}

void RecordMainThreadID()
{
    g_MainThreadID.store(pthread_self(), std::memory_order_release);
}

ThreadID MainThreadID()
{
    return g_MainThreadID.load(std::memory_order_acquire);
}

bool IsMainThread()
{
    return pthread_equal(CurrentThreadID(), MainThreadID()) != 0;
}

void ShortenThreadName(const char* name, char (&buffer)[kThreadNameLimit + 1])
{
    // Looks one byte past the limit to tell a full name from a long one. For 14 ASCII letters and
    // a two-byte character it finds 16, and the cut moves from 15 back to 14.
    size_t length = strnlen(name, kThreadNameLimit + 1);
    if (length > static_cast<size_t>(kThreadNameLimit))
    {
        length = kThreadNameLimit;
        // Back off continuation bytes so that the cut falls before a whole character.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(buffer, name, length);
    buffer[length] = '\0';
}

void SetCurrentThreadName(const char* name)
{
    char shortened[kThreadNameLimit + 1];
    ShortenThreadName(name, shortened);
    pthread_setname_np(pthread_self(), shortened);
}

timespec SleepInterval(double seconds)
{
    const float single = static_cast<float>(seconds);
    // Rounds down: a negative value is lowered by just under one before truncation, so -0.5 gives
    // -1 and leaves a fraction of 0.5.
    const long whole = single >= 0.0f ? static_cast<long>(single) : static_cast<long>(single - 0.99999994f);
    const double fraction = seconds - static_cast<double>(whole);
    long microseconds = static_cast<long>(fraction * 1000000.0);
    // The single-precision whole part may round past the value: keep the interval valid.
    if (microseconds < 0)
        microseconds = 0;
    // For example, 16777217.0 becomes 16777216 as a float, leaving a fraction of 1.0 and 1000000
    // microseconds, too many for tv_nsec.
    if (microseconds > 999999)
        microseconds = 999999;
    timespec interval{};
    interval.tv_sec = whole;
    interval.tv_nsec = microseconds * 1000;
    return interval;
}

void ThreadSleep(double seconds)
{
    // nanosleep writes the unslept time back into remaining; errors other than EINTR, such as a
    // negative interval, end the loop.
    timespec remaining = SleepInterval(seconds);
    // Signals (the collector's among them) cut sleeps short; sleep out the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}
