// Finalizer registration and the finalizer thread: the collector finalizes on demand, so every
// finalizer runs on this one thread, woken by the collector's notifier.

#include "libtavrec/gc/GarbageCollector.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Object.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrec::gc
{
namespace
{
// SHIM until the runtime's operating-system layer lands: a semaphore of maximum 1 and a
// manual-reset event over the standard library, and a std::thread for the finalizer thread.
class BinarySemaphoreShim
{
public:
    void Post()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Count = 1; // a post beyond the maximum of 1 is dropped
        m_Condition.notify_one();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [this] { return m_Count > 0; });
        m_Count = 0;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_Count = 0;
};

class ManualResetEventShim
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Signalled = true;
        m_Condition.notify_all();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Signalled = false;
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [this] { return m_Signalled; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Signalled = false;
};

std::atomic<bool> s_StopFlag{false};
BinarySemaphoreShim s_WakeUp;
ManualResetEventShim s_Started;
ManualResetEventShim s_Done;
std::thread s_FinalizerThread;
std::atomic<std::thread::id> s_FinalizerThreadId{};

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

void FinalizerThreadMain()
{
    int marker = 0;
    RegisterThread(&marker);
    s_FinalizerThreadId.store(std::this_thread::get_id());
    s_Started.Set();
    while (!s_StopFlag.load())
    {
        s_WakeUp.Wait();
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
    s_WakeUp.Post();
}

void StartFinalizerThread()
{
    Initialize();
    if (s_FinalizerThread.joinable())
        return;
    s_StopFlag.store(false);
    s_FinalizerThread = std::thread(FinalizerThreadMain);
    s_Started.Wait();
}

void StopFinalizerThread()
{
    if (!s_FinalizerThread.joinable())
        return;
    s_StopFlag.store(true);
    s_WakeUp.Post();
    s_FinalizerThread.join();
    s_FinalizerThreadId.store(std::thread::id{});
}

bool IsFinalizerThread()
{
    return s_FinalizerThreadId.load() == std::this_thread::get_id();
}

void WaitForPendingFinalizers()
{
    if (!HasPendingFinalizers() || IsFinalizerThread() || !s_FinalizerThread.joinable())
        return;
    s_Done.Reset();
    s_WakeUp.Post();
    s_Done.Wait();
}
}
