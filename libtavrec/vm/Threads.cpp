// The registry of attached threads: attach and detach, thread-static blocks, state bits, interrupt
// and abort requests, and the bounded wait for the other threads at shut-down.

#include "libtavrec/vm/Threads.h"

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/os/ThreadLocalSlot.h"
#include "libtavrec/os/Time.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/UnhandledException.h"
#include "libtavrec/gc/Root.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace tavrec::vm
{
namespace
{
constexpr size_t kFrameStackCapacity = 1024;
constexpr uint32_t kEndThreadsSliceMs = 10;

// Guards the thread list and the slot sizes; never held while waiting for a thread, and never
// taken while a thread's own lock is held. The list is scanned by the collector: it keeps every
// attached thread object alive (objects never move, so no pinned handle is needed).
std::mutex s_ThreadsLock;
std::condition_variable s_ThreadLeft;
gc::ScannedVector<Thread::ThreadObject*> s_Threads;
std::vector<int32_t> s_StaticSlotSizes;
std::atomic<uint32_t> s_ShutdownTimeoutMs{5000};

os::ThreadLocalSlot& CurrentSlot()
{
    static os::ThreadLocalSlot slot;
    return slot;
}

bool IsListed(Thread::ThreadObject* thread)
{
    return std::find(s_Threads.begin(), s_Threads.end(), thread) != s_Threads.end();
}

// Gives the thread a block for every registered slot it lacks; the caller holds the threads lock.
void AllocateStaticData(Thread::ThreadObject* thread)
{
    if (thread->static_data.Get() == nullptr)
        thread->static_data = static_cast<void**>(std::calloc(Thread::kMaxStaticSlots, sizeof(void*)));
    void** slots = thread->static_data;
    for (size_t i = 0; i < s_StaticSlotSizes.size(); ++i)
        if (slots[i] == nullptr)
            slots[i] = gc::AllocateUncollectable(static_cast<size_t>(s_StaticSlotSizes[i]));
}

void FreeStaticData(Thread::ThreadObject* thread)
{
    void** slots = thread->static_data;
    if (slots == nullptr)
        return;
    for (size_t i = 0; i < s_StaticSlotSizes.size(); ++i)
        if (slots[i] != nullptr)
            gc::FreeUncollectable(slots[i]);
    std::free(slots);
    thread->static_data = nullptr;
}

std::string DescribeThread(Thread::ThreadObject* thread)
{
    std::string name = thread->name.Get() != nullptr ? String::ToUtf8(thread->name) : std::string("(unnamed)");
    return "'" + name + "' (" + ((thread->state & Thread::kStateBackground) ? "background" : "foreground") + ")";
}

bool IsFinalizer(Thread::ThreadObject* thread)
{
    const os::Thread* native = thread->system_thread_handle;
    return native != nullptr && gc::GetFinalizerThreadId() != 0 &&
           static_cast<uint64_t>(native->Native()->handle.load()) == gc::GetFinalizerThreadId();
}
}

Thread::ThreadObject* Thread::Current()
{
    return static_cast<ThreadObject*>(CurrentSlot().GetValue());
}

Thread::ThreadObject* Thread::AttachCurrent()
{
    if (ThreadObject* current = Current())
        return current;
    int stackMarker = 0;
    gc::RegisterThread(&stackMarker);
    const bool adopted = os::Thread::CurrentOrNull() == nullptr;
    os::Thread* native = os::Thread::GetCurrent();
    auto* thread = static_cast<ThreadObject*>(Object::Allocate(ClassOf<ThreadObject>()));
    thread->system_thread_handle = native;
    thread->owns_system_thread = adopted;
    InitializeLock(thread);
    Initialize(thread);
    return thread;
}

Thread::StateLock::StateLock(ThreadObject* thread)
    : m_Mutex(thread->synch_cs)
{
    if (m_Mutex != nullptr)
        m_Mutex->lock();
}

Thread::StateLock::~StateLock()
{
    if (m_Mutex != nullptr)
        m_Mutex->unlock();
}

void Thread::InitializeLock(ThreadObject* thread)
{
    if (thread->synch_cs.Get() == nullptr)
        thread->synch_cs = new std::recursive_mutex();
}

void Thread::Initialize(ThreadObject* thread)
{
    CurrentSlot().SetValue(thread);
    auto* frames = new corlib::ThreadFrameStack();
    frames->reserve(kFrameStackCapacity);
    thread->unused6 = frames;
    {
        std::lock_guard<std::mutex> lock(s_ThreadsLock);
        s_Threads.push_back(thread);
        AllocateStaticData(thread);
    }
    if (thread->name.Get() != nullptr && thread->system_thread_handle.Get() != nullptr)
        thread->system_thread_handle->SetName(String::ToUtf8(thread->name).c_str());
    if (thread->interruption_requested != 0)
        RequestInterrupt(thread);
}

void Thread::Detach(ThreadObject* thread)
{
    if (thread == nullptr || thread != Current())
    {
        std::fputs("Thread::Detach: a thread detaches only itself\n", stderr);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_ThreadsLock);
        s_Threads.erase(std::find(s_Threads.begin(), s_Threads.end(), thread));
        FreeStaticData(thread);
    }
    s_ThreadLeft.notify_all();
    delete thread->unused6.Get();
    thread->unused6 = nullptr;
    ReleaseSerializedCultures(thread);
    // The lock stays for the object's life (name and state calls from other threads take it); the
    // handle is cleared under it, so that they never use an OS record freed here or at a later start.
    os::Thread* native;
    {
        StateLock lock(thread);
        native = thread->system_thread_handle;
        thread->system_thread_handle = nullptr;
    }
    if (thread->owns_system_thread)
    {
        os::ThreadLocalSlot::CurrentThread().SetValue(nullptr);
        os::Thread::Destroy(native);
    }
    CurrentSlot().SetValue(nullptr);
    gc::UnregisterThread();
}

void Thread::ReleaseSerializedCultures(ThreadObject* thread)
{
    StateLock lock(thread);
    delete[] thread->serialized_culture_info.Get();
    thread->serialized_culture_info = nullptr;
    thread->serialized_culture_info_len = 0;
    delete[] thread->serialized_ui_culture_info.Get();
    thread->serialized_ui_culture_info = nullptr;
    thread->serialized_ui_culture_info_len = 0;
}

int32_t Thread::GetState(ThreadObject* thread)
{
    StateLock lock(thread);
    return thread->state;
}

void Thread::SetState(ThreadObject* thread, int32_t bits)
{
    StateLock lock(thread);
    thread->state |= bits;
}

void Thread::ClrState(ThreadObject* thread, int32_t bits)
{
    StateLock lock(thread);
    thread->state &= ~bits;
}

void Thread::RequestInterrupt(ThreadObject* thread)
{
    // The list lock keeps a detaching thread's lock and OS record alive while they are used.
    std::lock_guard<std::mutex> listLock(s_ThreadsLock);
    if (!IsListed(thread))
    {
        thread->interruption_requested = 1; // delivered when it attaches
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(*thread->synch_cs);
    thread->interruption_requested = 1;
    if (os::Thread* native = thread->system_thread_handle)
        native->QueueCallback(&RunPendingInterrupt);
}

void Thread::RunPendingInterrupt()
{
    ThreadObject* thread = Current();
    if (thread == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(*thread->synch_cs);
        if (thread->interruption_requested == 0 || (thread->state & kStateWaitSleepJoin) == 0)
            return;
        thread->interruption_requested = 0;
        thread->state &= ~kStateWaitSleepJoin;
    }
    Exception::Throw(Exception::CreateThreadInterrupted());
}

void Thread::RequestAbort(ThreadObject* thread)
{
    std::lock_guard<std::mutex> listLock(s_ThreadsLock);
    if (IsListed(thread) && thread->system_thread_handle.Get() != nullptr)
        thread->system_thread_handle->QueueCallback(&ThrowAbortException);
}

void Thread::ThrowAbortException()
{
    throw TempAbortWorkaroundException{};
}

int32_t Thread::RegisterStaticSlot(int32_t size)
{
    std::lock_guard<std::mutex> lock(s_ThreadsLock);
    if (s_StaticSlotSizes.size() >= static_cast<size_t>(kMaxStaticSlots))
    {
        std::fprintf(stderr, "fatal: more than %d thread-static slots registered: each thread has room for %d\n", kMaxStaticSlots,
                     kMaxStaticSlots);
        std::abort();
    }
    s_StaticSlotSizes.push_back(size);
    const int32_t index = static_cast<int32_t>(s_StaticSlotSizes.size() - 1);
    for (ThreadObject* thread : s_Threads)
    {
        if (thread->static_data.Get() == nullptr)
            thread->static_data = static_cast<void**>(std::calloc(kMaxStaticSlots, sizeof(void*)));
        thread->static_data[index] = gc::AllocateUncollectable(static_cast<size_t>(size));
    }
    return index;
}

void* Thread::GetStaticData(int32_t index)
{
    ThreadObject* thread = Current();
    if (thread == nullptr) [[unlikely]]
        thread = AttachCurrent();
    return thread->static_data[index];
}

void Thread::SetShutdownTimeout(uint32_t milliseconds)
{
    s_ShutdownTimeoutMs.store(milliseconds);
}

bool Thread::EndOtherThreads()
{
    ThreadObject* self = Current();
    const uint64_t deadline = os::Time::MonotonicMs() + s_ShutdownTimeoutMs.load();
    std::unique_lock<std::mutex> lock(s_ThreadsLock);
    for (;;)
    {
        gc::ScannedVector<ThreadObject*> others;
        for (ThreadObject* thread : s_Threads)
            if (thread != self && !IsFinalizer(thread))
                others.push_back(thread);
        if (others.empty())
            return true;
        if (os::Time::MonotonicMs() >= deadline)
        {
            std::string names;
            for (ThreadObject* thread : others)
                names += " " + DescribeThread(thread);
            std::fprintf(stderr, "Shut-down goes on with %zu attached thread(s) still running:%s\n", others.size(), names.c_str());
            return false;
        }
        // Background threads get a fresh abort request every slice; foreground ones end by themselves.
        for (ThreadObject* thread : others)
        {
            bool background;
            {
                std::lock_guard<std::recursive_mutex> stateLock(*thread->synch_cs);
                background = (thread->state & kStateBackground) != 0;
            }
            if (background && thread->system_thread_handle.Get() != nullptr)
                thread->system_thread_handle->QueueCallback(&ThrowAbortException);
        }
        s_ThreadLeft.wait_for(lock, std::chrono::milliseconds(kEndThreadsSliceMs));
    }
}

namespace
{
std::mutex s_NativeThreadsLock;
// Never destroyed: a background thread may still be running when the process exits (shut-down's end
// of the other threads is bounded), and its record stays reachable to the end.
std::vector<os::Thread*>& s_NativeThreads = *new std::vector<os::Thread*>();
// The native thread StartManaged made for each thread object, freed by the object's finalizer:
// the object's own handle is cleared when the thread detaches, long before. Keyed by the object's
// address, which must not keep it alive: its finalizer is what removes the entry.
std::unordered_map<uintptr_t, os::Thread*> s_ManagedRecords;

struct ManagedStart
{
    gc::Root<Thread::ThreadObject> thread;
    gc::Root<TavrecMulticastDelegate> start;
};

void ManagedThreadMain(void* argument)
{
    Thread::ThreadObject* thread;
    TavrecMulticastDelegate* start;
    {
        auto* record = static_cast<ManagedStart*>(argument);
        thread = record->thread;
        start = record->start;
        delete record;
    }
    int stackMarker = 0;
    gc::RegisterThread(&stackMarker);
    Thread::Initialize(thread);
    try
    {
        const TavrecMethod* invoke = Class::GetMethodFromName(start->klass, "Invoke", 0);
        TavrecException* exception = nullptr;
        Runtime::Invoke(invoke, start, nullptr, &exception);
        if (exception != nullptr)
            ReportUnhandledException(exception, true);
    }
    catch (const Thread::TempAbortWorkaroundException&)
    {
        // aborted at shut-down: ends like any other
    }
    Thread::Detach(thread);
}
}

os::Thread* Thread::StartNativeThread(void (*function)(void*), void* argument)
{
    ReleaseFinishedNativeThreads();
    os::Thread* native = os::Thread::Create();
    if (native->Run(function, argument) != 0)
    {
        os::Thread::Destroy(native);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_NativeThreadsLock);
    s_NativeThreads.push_back(native);
    return native;
}

void Thread::ReleaseFinishedNativeThreads()
{
    std::vector<os::Thread*> finished;
    {
        std::lock_guard<std::mutex> lock(s_NativeThreadsLock);
        auto ended = std::stable_partition(s_NativeThreads.begin(), s_NativeThreads.end(),
                                           [](os::Thread* native) { return native->Native()->state.load() != os::kThreadFinished; });
        finished.assign(ended, s_NativeThreads.end());
        s_NativeThreads.erase(ended, s_NativeThreads.end());
    }
    for (os::Thread* native : finished)
        os::Thread::Destroy(native); // joins: the thread has left its function already
}

bool Thread::StartManaged(ThreadObject* thread, TavrecMulticastDelegate* start, os::Thread** started)
{
    InitializeLock(thread);
    auto* record = new ManagedStart{thread, start};
    // Set before the thread runs, so that the new thread's record is known from its first step.
    os::Thread* native = os::Thread::Create();
    thread->system_thread_handle = native;
    thread->owns_system_thread = false;
    ReleaseFinishedNativeThreads();
    if (started != nullptr)
        *started = native;
    if (native->Run(&ManagedThreadMain, record) != 0)
    {
        thread->system_thread_handle = nullptr;
        if (started != nullptr)
            *started = nullptr;
        os::Thread::Destroy(native);
        delete record;
        return false;
    }
    // Not released when the thread ends: joins reach it through the thread object until its
    // finalizer frees it.
    std::lock_guard<std::mutex> lock(s_NativeThreadsLock);
    s_ManagedRecords.emplace(reinterpret_cast<uintptr_t>(thread), native);
    return true;
}

size_t Thread::GetManagedNativeThreadCount()
{
    std::lock_guard<std::mutex> lock(s_NativeThreadsLock);
    return s_ManagedRecords.size();
}

void Thread::ReleaseFinalizedObject(ThreadObject* thread)
{
    os::Thread* native = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_NativeThreadsLock);
        if (auto found = s_ManagedRecords.find(reinterpret_cast<uintptr_t>(thread)); found != s_ManagedRecords.end())
        {
            native = found->second;
            s_ManagedRecords.erase(found);
        }
    }
    if (native != nullptr)
        os::Thread::Destroy(native); // waits for the thread's last native steps after its detach
    ReleaseSerializedCultures(thread);
    delete thread->synch_cs.Get();
    thread->synch_cs = nullptr;
}

gc::ScannedVector<Thread::ThreadObject*> Thread::GetAttachedThreads()
{
    std::lock_guard<std::mutex> lock(s_ThreadsLock);
    return s_Threads;
}

Thread::ThreadObject* Thread::BeginWaitSleepJoin(bool deliverInterrupt)
{
    ThreadObject* thread = Current();
    if (thread == nullptr)
        return nullptr;
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> lock(*thread->synch_cs);
        thread->state |= kStateWaitSleepJoin;
        pending = thread->interruption_requested != 0;
    }
    // An interrupt requested while the thread was busy is delivered at the start of its next wait.
    if (pending && deliverInterrupt)
        RunPendingInterrupt();
    return thread;
}

void Thread::EndWaitSleepJoin(ThreadObject* thread)
{
    if (thread != nullptr)
        ClrState(thread, kStateWaitSleepJoin);
}

Thread::WaitSleepJoinScope::WaitSleepJoinScope()
    : m_Thread(BeginWaitSleepJoin())
{
}

Thread::WaitSleepJoinScope::~WaitSleepJoinScope()
{
    EndWaitSleepJoin(m_Thread);
}
}
