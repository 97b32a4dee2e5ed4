// The thread pools and asynchronous delegate calls.

#include "libtavrec/vm/ThreadPool.h"

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/gc/ScannedRemoval.h"
#include "libtavrec/gc/StackClearing.h"
#include "libtavrec/os/Semaphore.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Monitor.h"
#include "libtavrec/vm/SocketPolling.h"
#include "libtavrec/vm/Threads.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/vm/system/Sockets.h"

#include <alloca.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <unistd.h>

namespace tavrec::vm
{
namespace
{
using corlib::AsyncResult;
using corlib::MonoAsyncCall;

constexpr uint32_t kSemaphoreMaximum = 2147483647;

struct ThreadPoolRecord
{
    explicit ThreadPoolRecord(const char* poolName)
        : name(poolName)
    {
    }
    const char* name;
    std::atomic<int32_t> minimum{0};
    std::atomic<int32_t> maximum{4};
    std::atomic<int32_t> idle{0};
    std::atomic<uint32_t> idleTimeoutMs{2000};
    os::Semaphore wake = os::Semaphore::Create(0, kSemaphoreMaximum);
    // Guards the queue and the worker list; held only for list operations.
    std::mutex lock;
    std::condition_variable workersChanged;
    std::deque<AsyncResult*, gc::ScannedAllocator<AsyncResult*>> queue;
    gc::ScannedVector<Thread::ThreadObject*> workers;
    int32_t starting = 0; // started, not yet in the worker list: they count against the maximum
};

ThreadPoolRecord& Pool(ThreadPool::PoolKind kind)
{
    static ThreadPoolRecord* pools[] = {new ThreadPoolRecord("Worker Pool"), new ThreadPoolRecord("Async I/O Pool")};
    return *pools[kind];
}

std::atomic<bool> s_StartingStopped{false};
constexpr uint32_t kStartingWorkersWaitMs = 5000;

TavrecClass* s_SocketAsyncCallClass = nullptr;
TavrecClass* s_WriteDelegateClass = nullptr;
TavrecClass* s_ReadDelegateClass = nullptr;

bool IsSocketCall(const TavrecMulticastDelegate* delegate)
{
    return ThreadPool::IsNestedDelegateClass(delegate, "SocketAsyncCall", "Socket", true, &s_SocketAsyncCallClass);
}

bool IsByReference(const TavrecParameter& parameter)
{
    return parameter.type->byReference != 0;
}

bool IsValueParameter(const TavrecParameter& parameter)
{
    const TavrecClass* klass = Type::GetClass(parameter.type);
    return klass != nullptr && klass->isValueType;
}

// A Nullable argument travels boxed as its T (null for no value), never in the Nullable's layout.
TavrecClass* NullableClassOf(const TavrecParameter& parameter)
{
    TavrecClass* klass = Type::GetClass(parameter.type);
    return klass != nullptr && Class::IsNullable(klass) ? klass : nullptr;
}

// The managed exception a delegate call raises, null when none: the caller records it.
template <class Call>
TavrecException* ExceptionOf(Call call)
{
    try
    {
        call();
        return nullptr;
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return wrapper.GetException();
    }
}

// Any other call: its boxed arguments (kept by the result's handle) through the invoker, with
// by-reference values gathered for EndInvoke.
TavrecObjectHeader* RunBoxedCall(AsyncResult* result, TavrecException** exception)
{
    TavrecMulticastDelegate* delegate = result->async_delegate;
    MonoAsyncCall* call = result->object_data;
    auto* arguments = reinterpret_cast<ArrayOf<TavrecObjectHeader*>*>(gc::GCHandle::GetTarget(result->data));
    const TavrecMethod* method = delegate->method;
    int32_t byReferenceCount = 0;
    for (uint8_t i = 0; i < method->parameterCount; ++i)
        byReferenceCount += IsByReference(method->parameters[i]) ? 1 : 0;
    ArrayOf<ObjectRef>* outArguments = nullptr;
    if (byReferenceCount > 0)
    {
        outArguments = ArrayOf<ObjectRef>::New(byReferenceCount);
        call->out_args = outArguments;
    }
    // Addresses inside objects the argument arrays keep alive, or of Nullable values on this stack.
    std::vector<void*> pointers(method->parameterCount);
    bool nullableByReference = false;
    for (int32_t i = 0, j = 0; i < method->parameterCount; ++i)
    {
        const TavrecParameter& parameter = method->parameters[i];
        TavrecObjectHeader* argument = arguments->Data()[i];
        if (TavrecClass* nullable = NullableClassOf(parameter))
        {
            void* storage = alloca(Class::GetValueDataSize(nullable));
            Object::UnboxNullable(argument, nullable, storage);
            pointers[i] = storage;
            nullableByReference |= IsByReference(parameter);
        }
        else if (IsValueParameter(parameter))
            pointers[i] = Object::UnboxedData(argument);
        else if (IsByReference(parameter))
            pointers[i] = &outArguments->Data()[j];
        else
            pointers[i] = &arguments->Data()[i]; // the invoker reads every argument through its address
        if (IsByReference(parameter))
            outArguments->Data()[j++] = argument; // a value type's box is written in place
    }
    TavrecObjectHeader* returned = Runtime::Invoke(method, delegate->target, pointers.data(), exception);
    if (nullableByReference)
        for (int32_t i = 0, j = 0; i < method->parameterCount; ++i)
        {
            const TavrecParameter& parameter = method->parameters[i];
            if (!IsByReference(parameter))
                continue;
            if (TavrecClass* nullable = NullableClassOf(parameter))
                outArguments->Data()[j] = Object::BoxValue(nullable, pointers[i]);
            ++j;
        }
    gc::GCHandle::Free(result->data);
    result->data = 0;
    return returned;
}

// Runs the delegate of one queued result and completes it.
void RunItem(AsyncResult* result)
{
    TavrecMulticastDelegate* delegate = result->async_delegate;
    MonoAsyncCall* call = result->object_data;
    const bool socketCall = IsSocketCall(delegate);
    TavrecException* exception = nullptr;
    TavrecObjectHeader* returned = nullptr;
    if (socketCall)
    {
        SocketPollingThread::Transfer(result); // nothing when the call completed directly
        // Its record the only argument, no result: the worker is called through the delegate's
        // own entry, with no argument vector and no reflective invoke.
        auto* record = reinterpret_cast<system::SocketAsyncResult*>(result->async_state.Get());
        exception = ExceptionOf([&] { static_cast<system::SocketAsyncCall*>(delegate)->Invoke(record); });
        if (call == nullptr && exception != nullptr)
            result->object_data = call = New<MonoAsyncCall>();
    }
    else
        returned = RunBoxedCall(result, &exception);
    if (call != nullptr)
    {
        call->res = returned;
        call->msg = exception;
    }
    __atomic_store_n(&result->completed, true, __ATOMIC_SEQ_CST);
    // The caller's AsyncCallback, called as a delegate: every entry of a combined one runs.
    if (auto* callback = call != nullptr ? static_cast<corlib::AsyncCallback*>(call->cb_target.Get()) : nullptr)
        call->msg = ExceptionOf([&] { callback->Invoke(ObjectRef(result)); });
    Monitor::EnterInfinite(result);
    if (corlib::WaitHandle* handle = result->handle)
        os::Event::FromObject(handle->safe_wait_handle->handle).Set();
    Monitor::Exit(result);
    if (socketCall)
        SocketPollingThread::ReleaseSocket(result);
}

// A socket item, then the calls its completion started on ready sockets, each after the last.
void RunQueuedItem(AsyncResult* result)
{
    if (!IsSocketCall(result->async_delegate))
    {
        RunItem(result);
        return;
    }
    SocketPollingThread::DirectCompletions direct;
    for (AsyncResult* next = result; next != nullptr; next = direct.Take())
        RunItem(next);
}

AsyncResult* TakeItem(ThreadPoolRecord& pool)
{
    std::lock_guard<std::mutex> lock(pool.lock);
    if (pool.queue.empty())
        return nullptr;
    return gc::TakeFront(pool.queue);
}

// Counts the worker idle for the scope of its wait, on every way out (an abort raises inside).
class IdleScope
{
public:
    explicit IdleScope(ThreadPoolRecord& pool)
        : m_Pool(pool)
    {
        m_Pool.idle.fetch_add(1);
    }
    ~IdleScope() { m_Pool.idle.fetch_sub(1); }
    IdleScope(const IdleScope&) = delete;
    IdleScope& operator=(const IdleScope&) = delete;

private:
    ThreadPoolRecord& m_Pool;
};

void RemoveWorker(ThreadPoolRecord& pool, Thread::ThreadObject* thread)
{
    pool.workers.erase(std::remove(pool.workers.begin(), pool.workers.end(), thread), pool.workers.end());
    pool.workersChanged.notify_all();
}

// Returns when the worker has left the worker list as surplus.
void WorkerLoop(ThreadPoolRecord& pool, Thread::ThreadObject* self)
{
    bool waited = false;
    for (;;)
    {
        if (AsyncResult* result = TakeItem(pool))
        {
            waited = false;
            RunQueuedItem(result);
            continue;
        }
        std::optional<IdleScope> idle;
        {
            // Decided under the pool lock, so an item queued meanwhile is seen here or starts a worker.
            std::lock_guard<std::mutex> lock(pool.lock);
            const bool surplus = static_cast<int32_t>(pool.workers.size()) > pool.minimum.load();
            if (!pool.queue.empty())
                continue;
            if (surplus && waited)
            {
                RemoveWorker(pool, self);
                return;
            }
            waited = surplus;
            // Counted idle under the lock too: a lowered minimum (SetPoolLimits, which counts under it)
            // then wakes this worker even when it decided just before that it was needed.
            idle.emplace(pool);
        }
        // Never unbounded: another idle worker can take a wake meant for this one (the semaphore
        // counts posts, it does not broadcast), so each looks again at least once an idle time.
        gc::ClearStackBelowCaller();
        pool.wake.Wait(pool.idleTimeoutMs.load(), true);
    }
}

void WorkerMain(void* argument)
{
    ThreadPoolRecord& pool = *static_cast<ThreadPoolRecord*>(argument);
    Domain::GetOrCreate();
    Thread::ThreadObject* self = Thread::AttachCurrent();
    Thread::SetState(self, Thread::kStateBackground);
    self->threadpool_thread = true;
    size_t count;
    {
        std::lock_guard<std::mutex> lock(pool.lock);
        pool.workers.push_back(self);
        pool.starting -= 1;
        count = pool.workers.size();
        pool.workersChanged.notify_all();
    }
    char name[2048];
    std::snprintf(name, sizeof(name), "%s Thread #%i", pool.name, static_cast<int>(count - 1));
    self->system_thread_handle->SetName(name);
    try
    {
        WorkerLoop(pool, self);
    }
    catch (const Thread::TempAbortWorkaroundException&)
    {
        std::lock_guard<std::mutex> lock(pool.lock);
        RemoveWorker(pool, self);
    }
    Thread::Detach(self);
}

bool IsPoolThread()
{
    // The polling thread carries the pool flag but is no pool worker: counted as one, every
    // socket it hands over would start a worker past the maximum.
    Thread::ThreadObject* current = Thread::Current();
    return current != nullptr && current->threadpool_thread && current != SocketPollingThread::GetThread();
}

[[noreturn]] void ThrowEndInvokeTwice()
{
    Exception::Throw(Exception::CreateInvalidOperation("Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!"));
}
}

int32_t ThreadPool::Initialize()
{
    s_StartingStopped.store(false);
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const int32_t size = std::max<int32_t>(1, static_cast<int32_t>(processors) - 1);
    for (PoolKind kind : {kWorkerPool, kIoPool})
        SetPoolLimits(kind, size, size);
    return size;
}

void ThreadPool::StopStartingWorkers()
{
    s_StartingStopped.store(true);
    // A worker started just before is not attached yet, so the shut-down's end of the other
    // threads would miss it: wait (bounded) until each has joined its pool's list.
    for (PoolKind kind : {kWorkerPool, kIoPool})
    {
        ThreadPoolRecord& pool = Pool(kind);
        std::unique_lock<std::mutex> lock(pool.lock);
        pool.workersChanged.wait_for(lock, std::chrono::milliseconds(kStartingWorkersWaitMs), [&] { return pool.starting == 0; });
    }
}

ThreadPool::Limits ThreadPool::GetLimits()
{
    ThreadPoolRecord& worker = Pool(kWorkerPool);
    ThreadPoolRecord& io = Pool(kIoPool);
    return {worker.minimum.load(), worker.maximum.load(), io.minimum.load(), io.maximum.load(), worker.idle.load(), io.idle.load()};
}

void ThreadPool::SetPoolLimits(PoolKind kind, int32_t minimum, int32_t maximum)
{
    ThreadPoolRecord& pool = Pool(kind);
    pool.minimum.store(minimum);
    pool.maximum.store(maximum);
    // Idle workers look again: some may be surplus now.
    std::lock_guard<std::mutex> lock(pool.lock);
    if (const int32_t idle = pool.idle.load(); idle > 0)
        pool.wake.Post(static_cast<uint32_t>(idle));
}

void ThreadPool::SetIdleTimeout(PoolKind pool, uint32_t milliseconds)
{
    Pool(pool).idleTimeoutMs.store(milliseconds);
}

int32_t ThreadPool::GetWorkerCount(PoolKind kind)
{
    ThreadPoolRecord& pool = Pool(kind);
    std::lock_guard<std::mutex> lock(pool.lock);
    return static_cast<int32_t>(pool.workers.size());
}

bool ThreadPool::WaitForWorkerCount(PoolKind kind, int32_t count, uint32_t timeoutMs)
{
    ThreadPoolRecord& pool = Pool(kind);
    std::unique_lock<std::mutex> lock(pool.lock);
    return pool.workersChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return static_cast<int32_t>(pool.workers.size()) == count; });
}

bool ThreadPool::IsNestedDelegateClass(const TavrecMulticastDelegate* delegate, const char* name, const char* outerName, bool systemImage,
                                       TavrecClass** cache)
{
    TavrecClass* klass = delegate->klass;
    if (*cache == nullptr)
    {
        const char* image = klass->image != nullptr ? klass->image->name : "";
        const bool imageMatches = !systemImage || std::strcmp(image, "System") == 0 || std::strcmp(image, "System.dll") == 0;
        if (std::strcmp(klass->name, name) == 0 && imageMatches && klass->declaringClass != nullptr &&
            std::strcmp(klass->declaringClass->name, outerName) == 0)
            __atomic_store_n(cache, klass, __ATOMIC_RELEASE);
    }
    return klass == __atomic_load_n(cache, __ATOMIC_ACQUIRE);
}

void ThreadPool::QueueItem(PoolKind kind, AsyncResult* result)
{
    ThreadPoolRecord& pool = Pool(kind);
    bool startWorker;
    {
        std::lock_guard<std::mutex> lock(pool.lock);
        pool.queue.push_back(result);
        // A pool item that queues more work and waits for it always gets a fresh worker.
        const int32_t workers = static_cast<int32_t>(pool.workers.size()) + pool.starting;
        startWorker = !s_StartingStopped.load() && ((pool.idle.load() == 0 && workers < pool.maximum.load()) || IsPoolThread());
        if (startWorker)
            pool.starting += 1;
    }
    if (startWorker && Thread::StartNativeThread(&WorkerMain, &pool) == nullptr)
    {
        std::lock_guard<std::mutex> lock(pool.lock);
        pool.starting -= 1;
        startWorker = false;
    }
    if (!startWorker)
        pool.wake.Post(1); // refused at the maximum: the item waits for the next worker that looks
}

AsyncResult* ThreadPool::QueueAsyncCall(TavrecMulticastDelegate* delegate, TavrecObjectHeader* const* parameters,
                                        TavrecMulticastDelegate* callback, TavrecObjectHeader* state)
{
    static TavrecClass* s_ProcessReadHandler = nullptr;
    if (IsNestedDelegateClass(delegate, "AsyncReadHandler", "Process", false, &s_ProcessReadHandler))
        InternalCalls::RaiseUnsupported("libtavrec/vm/ThreadPool", 767, "AsyncReadHandler",
                                        "Async Process operations are not supported by Tavrec");
    auto result = New<AsyncResult>();
    result->async_delegate = delegate;
    result->async_state = state;
    const bool socketCall = IsSocketCall(delegate);
    // A socket call without a callback has nothing for a call record to carry until its worker
    // throws: the record is made then, so a receive makes none.
    if (!socketCall || callback != nullptr)
    {
        auto call = New<MonoAsyncCall>();
        call->cb_target = callback;
        call->state = state;
        result->object_data = call;
    }
    if (socketCall)
    {
        // Without arguments: no vector, no handle to keep it.
        if (SocketPollingThread::Prepare(result))
            QueueItem(kIoPool, result);
        return result;
    }
    const int32_t count = delegate->method->parameterCount;
    auto arguments = ArrayOf<TavrecObjectHeader*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        arguments->Data()[i] = parameters[i];
    result->data = gc::GCHandle::New(arguments, true);
    if (IsNestedDelegateClass(delegate, "WriteDelegate", "FileStream", false, &s_WriteDelegateClass) ||
        IsNestedDelegateClass(delegate, "ReadDelegate", "FileStream", false, &s_ReadDelegateClass))
        QueueItem(kIoPool, result);
    else
        QueueItem(kWorkerPool, result);
    return result;
}

TavrecObjectHeader* ThreadPool::WaitAsyncResult(AsyncResult* result, void* const* outValues)
{
    Monitor::EnterInfinite(result);
    if (result->endinvoke_called)
    {
        Monitor::Exit(result);
        ThrowEndInvokeTwice();
    }
    result->endinvoke_called = true;
    if (__atomic_load_n(&result->completed, __ATOMIC_SEQ_CST))
    {
        Monitor::Exit(result);
    }
    else
    {
        if (result->handle.Get() == nullptr)
            result->handle = New<corlib::ManualResetEvent>(false);
        corlib::WaitHandle* handle = result->handle; // kept alive by this frame
        os::WaitObject* platformHandle = handle->safe_wait_handle->handle;
        Monitor::Exit(result);
        Thread::WaitSleepJoinScope state;
        platformHandle->Wait(os::kInfiniteTimeout, true);
    }
    MonoAsyncCall* call = result->object_data;
    if (call == nullptr)
        return nullptr; // a socket call that threw nothing
    if (TavrecException* exception = call->msg)
        Exception::Throw(exception);
    if (ArrayOf<ObjectRef>* outArguments = call->out_args)
    {
        const TavrecMethod* method = result->async_delegate->method;
        for (int32_t i = 0, j = 0; i < method->parameterCount; ++i)
        {
            const TavrecParameter& parameter = method->parameters[i];
            if (!IsByReference(parameter))
                continue;
            TavrecObjectHeader* value = outArguments->Data()[j];
            if (TavrecClass* nullable = NullableClassOf(parameter))
                Object::UnboxNullable(value, nullable, outValues[j]);
            else if (IsValueParameter(parameter))
                std::memcpy(outValues[j], Object::UnboxedData(value), Class::GetValueDataSize(Type::GetClass(parameter.type)));
            else
                *static_cast<TavrecObjectHeader**>(outValues[j]) = value;
            ++j;
        }
    }
    return call->res;
}

TavrecObjectHeader* AsyncCalls::Begin(TavrecMulticastDelegate* delegate, TavrecObjectHeader* const* arguments,
                                      TavrecMulticastDelegate* callback, TavrecObjectHeader* state)
{
    return ThreadPool::QueueAsyncCall(delegate, arguments, callback, state);
}

TavrecObjectHeader* AsyncCalls::End(TavrecObjectHeader* result, void* const* outValues)
{
    auto* asyncResult = reinterpret_cast<AsyncResult*>(Exception::CheckedCast(result, ClassOf<AsyncResult>()));
    return ThreadPool::WaitAsyncResult(NotNull(asyncResult), outValues);
}
}
