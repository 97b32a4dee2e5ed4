// Finalizer registration and the finalizer thread: the collector finalizes on demand, so every
// finalizer runs on this one thread, woken by the collector's notifier.

#include "libtavrec/gc/GarbageCollector.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Object.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/os/Semaphore.h"
#include "libtavrec/os/Thread.h"

#include <atomic>

namespace tavrec::gc
{
namespace
{
std::atomic<bool> s_StopFlag{false};
// Created before start-up and kept for the process: a post beyond the maximum of 1 is dropped, so
// notifications during a pass merge into one further pass.
os::Semaphore s_WakeUp = os::Semaphore::Create(0, 1);
os::Event s_Started = os::Event::Create(false, false);
os::Event s_Done = os::Event::Create(true, false);
os::Thread* s_FinalizerThread = nullptr;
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
    s_FinalizerThreadId.store(os::Thread::CurrentThreadId());
    s_Started.Set();
    while (!s_StopFlag.load())
    {
        s_WakeUp.Wait(false);
        InvokeFinalizers();
        s_Done.Set();
    }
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
}

bool IsFinalizerThread()
{
    return s_FinalizerThreadId.load() == os::Thread::CurrentThreadId();
}

void WaitForPendingFinalizers()
{
    if (!HasPendingFinalizers() || IsFinalizerThread() || s_FinalizerThread == nullptr)
        return;
    s_Done.Reset();
    s_WakeUp.Post(1);
    s_Done.Wait(false);
}
}
