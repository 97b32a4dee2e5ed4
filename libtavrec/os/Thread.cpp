#include "libtavrec/os/Thread.h"

#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/ThreadLocalSlot.h"
#include "libtavrec/os/WaitObject.h"

#include <csignal>
#include <cstring>
#include <mutex>

namespace tavrec::os
{
namespace
{
constexpr size_t kMaxThreadNameBytes = 15;

std::atomic<void (*)()> g_OnThreadStart{nullptr};
std::atomic<void (*)()> g_OnThreadExit{nullptr};
struct sigaction g_PreviousInterruptAction
{
};

struct StartRecord
{
    Thread* thread;
    ThreadFunction function;
    void* argument;
};

// SIGUSR1 only interrupts a blocking call so that the interrupted loop runs queued callbacks.
void OnInterruptSignal(int signalNumber, siginfo_t* info, void* context)
{
    const struct sigaction& previous = g_PreviousInterruptAction;
    if (previous.sa_flags & SA_SIGINFO)
    {
        if (previous.sa_sigaction != nullptr)
            previous.sa_sigaction(signalNumber, info, context);
    }
    else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
             previous.sa_handler != nullptr)
    {
        previous.sa_handler(signalNumber);
    }
}

// Installed once; no SA_RESTART, so blocking calls fail with EINTR instead of resuming.
void InstallInterruptHandler()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sigaction action
                       {
                       };
                       action.sa_sigaction = OnInterruptSignal;
                       action.sa_flags = SA_SIGINFO;
                       sigemptyset(&action.sa_mask);
                       sigaction(SIGUSR1, &action, &g_PreviousInterruptAction);
                   });
}

void* ThreadEntry(void* argument)
{
    auto* native = static_cast<NativeThread*>(argument);
    native->handle.store(pthread_self());
    native->state.store(kThreadRunning);
    native->startFunction(native->startArgument);
    native->state.store(kThreadFinished);
    return nullptr;
}

NativeThread* NewNativeThread()
{
    return new NativeThread();
}

// The slot's value is set once per thread (by the trampoline or by adoption).
Thread* SlotThread()
{
    return static_cast<Thread*>(ThreadLocalSlot::CurrentThread().GetValue());
}

// A sleeping thread waits on this event, which nobody sets.
Event& SleepEvent()
{
    static Event event = Event::Create(false, false);
    return event;
}
}

void Thread::Init()
{
    InstallInterruptHandler();
    GetCurrent();
}

void Thread::SetHooks(const ThreadHooks& hooks)
{
    g_OnThreadStart.store(hooks.onStart);
    g_OnThreadExit.store(hooks.onExit);
}

Thread* Thread::Create()
{
    return new Thread(NewNativeThread(), Event::Create(true, false));
}

void Thread::Destroy(Thread* thread)
{
    if (thread == nullptr)
        return;
    NativeThread* native = thread->m_Native;
    // The platform thread still touches its record after the join event is set: wait for it to end
    // (which also releases its stack), unless it is destroying itself.
    if (native->startedHere)
    {
        const pthread_t handle = native->handle.load();
        if (pthread_equal(handle, pthread_self()))
            pthread_detach(handle);
        else
            pthread_join(handle, nullptr);
    }
    pthread_mutex_destroy(&native->queueLock);
    delete native;
    thread->m_JoinEvent.Destroy();
    delete thread;
}

int32_t Thread::Run(ThreadFunction function, void* argument)
{
    auto* record = new StartRecord{this, function, argument};
    m_Native->startFunction = StartTrampoline;
    m_Native->startArgument = record;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
    {
        delete record;
        return kErrorGenFailure;
    }
    pthread_t handle{};
    const bool created = pthread_create(&handle, &attributes, ThreadEntry, m_Native) == 0;
    const bool released = pthread_attr_destroy(&attributes) == 0;
    if (!created)
    {
        delete record;
        return kErrorGenFailure;
    }
    m_Native->handle.store(handle);
    m_Native->startedHere = true;
    return released ? kErrorSuccess : kErrorGenFailure;
}

void Thread::StartTrampoline(void* startRecord)
{
    auto* record = static_cast<StartRecord*>(startRecord);
    Thread* thread = record->thread;
    ThreadLocalSlot::CurrentThread().SetValue(thread);
    const ThreadFunction function = record->function;
    void* const argument = record->argument;
    delete record;

    thread->m_JoinEvent.Reset();
    if (auto onStart = g_OnThreadStart.load())
        onStart();
    function(argument);
    if (auto onExit = g_OnThreadExit.load())
        onExit();
    thread->m_JoinEvent.Set();
}

int32_t Thread::Join(uint32_t timeoutMs)
{
    return m_JoinEvent.Wait(timeoutMs, true) == kWaitSignalled ? 0 : 1;
}

Thread* Thread::GetCurrent()
{
    if (Thread* current = SlotThread())
        return current;
    NativeThread* native = NewNativeThread();
    native->handle.store(pthread_self());
    auto* thread = new Thread(native, Event::Create(false, false));
    ThreadLocalSlot::CurrentThread().SetValue(thread);
    return thread;
}

Thread* Thread::CurrentOrNull()
{
    return SlotThread();
}

uint64_t Thread::CurrentThreadId()
{
    return static_cast<uint64_t>(pthread_self());
}

std::string ShortenThreadName(const char* name)
{
    size_t length = strnlen(name, kMaxThreadNameBytes + 1);
    if (length > kMaxThreadNameBytes)
    {
        length = kMaxThreadNameBytes;
        // Back up over continuation bytes so that the cut falls before a lead byte.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            length -= 1;
    }
    return std::string(name, length);
}

void Thread::SetName(const char* name)
{
    if (name == nullptr)
        return;
    const std::string shortName = ShortenThreadName(name);
    // Only the caller or a thread this layer started (whose handle stays valid until Destroy) can be
    // named safely; an adopted thread other than the caller may have ended already.
    const pthread_t handle = m_Native->handle.load();
    if (pthread_equal(handle, pthread_self()) || m_Native->startedHere)
        pthread_setname_np(handle, shortName.c_str());
}

void Thread::QueueCallback(ThreadCallback callback)
{
    pthread_mutex_lock(&m_Native->queueLock);
    m_Native->callbackQueue.push_back(callback);
    pthread_mutex_unlock(&m_Native->queueLock);

    if (WaitObject::WakeMarkedWaiter(m_Native->waitingOn))
        return;
    // Not in an alertable wait: interrupt whatever blocking call it is in. The queue was filled
    // first, so a thread about to block sees the callback before it blocks.
    const pthread_t handle = m_Native->handle.load();
    if (m_Native->state.load() != kThreadFinished && handle != pthread_t{})
    {
        InstallInterruptHandler();
        pthread_kill(handle, SIGUSR1);
    }
}

bool Thread::HasQueuedCallbacks()
{
    pthread_mutex_lock(&m_Native->queueLock);
    const bool any = !m_Native->callbackQueue.empty();
    pthread_mutex_unlock(&m_Native->queueLock);
    return any;
}

void Thread::RunQueuedCallbacks()
{
    for (;;)
    {
        pthread_mutex_lock(&m_Native->queueLock);
        if (m_Native->callbackQueue.empty())
        {
            pthread_mutex_unlock(&m_Native->queueLock);
            return;
        }
        const ThreadCallback callback = m_Native->callbackQueue.front();
        m_Native->callbackQueue.pop_front();
        pthread_mutex_unlock(&m_Native->queueLock);
        callback();
    }
}

void Thread::Sleep(uint32_t ms, bool alertable)
{
    SleepEvent().Wait(ms, alertable);
}

void StartupHook() {}
void ShutdownHook() {}
}
