// Finalizer registration and the finalizer thread: the collector finalizes on demand, so every
// finalizer runs on this one thread, woken by the collector's notifier.

#include "libtavrec/gc/GarbageCollector.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Threads.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/os/Semaphore.h"
#include "libtavrec/os/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavrec::gc
{
namespace
{
std::atomic<bool> s_StopFlag{false};
// Created before start-up and kept for the process: a post beyond the maximum of 1 is dropped, so
// notifications during a pass merge into one further pass.
os::Semaphore s_WakeUp = os::Semaphore::Create(0, 1);
os::Event s_Started = os::Event::Create(false, false);
os::Thread* s_FinalizerThread = nullptr;
// Waits for finalizers are numbered; a pass completes the requests made before it began, so a
// waiter never returns while a finalizer it may be waiting for still runs.
std::mutex s_PassLock;
std::condition_variable s_PassDone;
uint64_t s_PassesRequested = 0;
uint64_t s_PassesCompleted = 0;
std::atomic<uint64_t> s_FinalizerThreadId{0};

void RunFinalizer(void* object, void*)
{
    auto* managed = static_cast<TavrecObjectHeader*>(object);
    const TavrecMethod* finalizer = vm::Class::GetFinalizer(managed->klass);
    if (finalizer == nullptr || finalizer->invoker == nullptr)
        return; // re-registered objects whose class has no finalizer: nothing to call
    try
    {
        finalizer->invoker(finalizer, managed, nullptr);
    }
    catch (const TavrecExceptionWrapper&)
    {
        // a finalizer that throws does not stop the others
    }
}

void FinalizerThreadMain(void*)
{
    int marker = 0;
    RegisterThread(&marker);
    // Attached like every thread that runs managed code, once the class library is there.
    vm::Thread::ThreadObject* thread = nullptr;
    if (vm::ClassOf<vm::Thread::ThreadObject>()->name != nullptr)
    {
        thread = vm::Thread::AttachCurrent();
        vm::Thread::SetState(thread, vm::Thread::kStateBackground);
    }
    s_FinalizerThreadId.store(os::Thread::CurrentThreadId());
    s_Started.Set();
    while (!s_StopFlag.load())
    {
        s_WakeUp.Wait(false);
        uint64_t requested;
        {
            std::lock_guard<std::mutex> lock(s_PassLock);
            requested = s_PassesRequested;
        }
        InvokeFinalizers();
        {
            std::lock_guard<std::mutex> lock(s_PassLock);
            s_PassesCompleted = requested;
        }
        s_PassDone.notify_all();
    }
    if (thread != nullptr)
        vm::Thread::Detach(thread);
    UnregisterThread();
}
}

void RegisterFinalizer(TavrecObjectHeader* object)
{
    if (object == nullptr)
        vm::Exception::Throw(vm::Exception::CreateArgumentNull("obj"));
    GC_register_finalizer_no_order(object, RunFinalizer, nullptr, nullptr, nullptr);
}

void SuppressFinalizer(TavrecObjectHeader* object)
{
    if (object == nullptr)
        vm::Exception::Throw(vm::Exception::CreateArgumentNull("obj"));
    GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

int32_t InvokeFinalizers()
{
    return GC_invoke_finalizers();
}

bool HasPendingFinalizers()
{
    return GC_should_invoke_finalizers() != 0;
}

void NotifyFinalizers()
{
    s_WakeUp.Post(1);
}

void StartFinalizerThread()
{
    Initialize();
    if (s_FinalizerThread != nullptr)
        return;
    s_StopFlag.store(false);
    s_FinalizerThread = os::Thread::Create();
    s_FinalizerThread->Run(&FinalizerThreadMain, nullptr);
    s_Started.Wait(false);
}

void StopFinalizerThread()
{
    if (s_FinalizerThread == nullptr)
        return;
    s_StopFlag.store(true);
    s_WakeUp.Post(1);
    s_FinalizerThread->Join();
    os::Thread::Destroy(s_FinalizerThread);
    s_FinalizerThread = nullptr;
    s_FinalizerThreadId.store(0);
    {
        std::lock_guard<std::mutex> lock(s_PassLock);
        s_PassesCompleted = s_PassesRequested;
    }
    s_PassDone.notify_all();
}

uint64_t GetFinalizerThreadId()
{
    return s_FinalizerThreadId.load();
}

bool IsFinalizerThread()
{
    return s_FinalizerThreadId.load() == os::Thread::CurrentThreadId();
}

void WaitForPendingFinalizers()
{
    // Nothing pending may still mean the last finalizer is running: every wait takes a full pass.
    if (IsFinalizerThread() || s_FinalizerThread == nullptr)
        return;
    std::unique_lock<std::mutex> lock(s_PassLock);
    const uint64_t ticket = ++s_PassesRequested;
    s_WakeUp.Post(1);
    s_PassDone.wait(lock, [ticket] { return s_PassesCompleted >= ticket; });
}
}
