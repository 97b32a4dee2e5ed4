// The socket polling thread.

#include "libtavrec/vm/SocketPolling.h"

#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/gc/ScannedRemoval.h"
#include "libtavrec/gc/StackClearing.h"
#include "libtavrec/os/Event.h"
#include "libtavrec/os/Poll.h"
#include "libtavrec/os/Semaphore.h"
#include "libtavrec/os/Socket.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/ThreadPool.h"
#include "libtavrec/vm/Threads.h"
#include "libtavrec/vm/system/Sockets.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

namespace tavrec::vm
{
namespace
{
using corlib::AsyncResult;
using system::SocketAsyncResult;

// Pause after a failed poll, doubled with each failure in a row: 10, 20, 40, 80, 160, 320, 640 and
// then 1000 ms.
constexpr uint32_t kFirstBackoffMs = 10;
constexpr uint32_t kLongestBackoffMs = 1000;

struct SocketPollingRecord
{
    // Guards the request list and the start of the thread.
    std::mutex lock;
    // Calls handed over but not yet taken by the polling thread. The scanned allocator lets the
    // collector see the results while they wait here.
    std::deque<AsyncResult*, gc::ScannedAllocator<AsyncResult*>> requests;
    // Written once, under the lock, and not cleared afterwards; read without the lock by the code
    // that wakes the thread.
    std::atomic<os::Thread*> thread{nullptr};
    std::atomic<corlib::ThreadObject*> threadObject{nullptr};
    os::Event started = os::Event::Create(true, false);
    std::atomic<SocketPollingThread::PollFunction> poll{&os::Poll};
};

// Created on first use and never deleted, so the polling thread can use it until the process ends.
SocketPollingRecord& Record()
{
    static SocketPollingRecord* record = new SocketPollingRecord();
    return *record;
}

SocketAsyncResult* CallOf(AsyncResult* result)
{
    return reinterpret_cast<SocketAsyncResult*>(result->async_state.Get());
}

// Chooses what poll waits for: incoming data or connections count as readable, while a finished
// connect or room to send counts as writable.
short EventsFor(int32_t operation)
{
    switch (operation)
    {
    case system::kSocketAccept:
    case system::kSocketReceive:
    case system::kSocketReceiveFrom:
    case system::kSocketUsedInManaged1:
    case system::kSocketUsedInProcess:
        return POLLIN;
    case system::kSocketConnect:
    case system::kSocketSend:
    case system::kSocketSendTo:
    case system::kSocketUsedInManaged2:
        return POLLOUT;
    default:
        return 0; // only an error or hang-up reports it
    }
}

// Runs on the polling thread as a queued callback. The exception unwinds the wait that thread is
// in and is caught in RunLoop, which then starts a new round.
void ThrowInterrupted()
{
    throw SocketPollingThread::PollingInterruptedException{};
}

// Wakes the thread so that it looks at its poll set again: a call whose socket was closed ends.
void OnSocketClosed()
{
    if (os::Thread* thread = Record().thread.load())
        thread->QueueCallback(&ThrowInterrupted);
}

AsyncResult* TakeRequest(SocketPollingRecord& record)
{
    std::lock_guard<std::mutex> lock(record.lock);
    if (record.requests.empty())
        return nullptr;
    return gc::TakeFront(record.requests);
}

bool HasRequests(SocketPollingRecord& record)
{
    std::lock_guard<std::mutex> lock(record.lock);
    return !record.requests.empty();
}

// The poll set: parallel arrays, the results in collector-scanned storage.
struct PollSet
{
    // entries[i] and pending[i] describe the same call, so both arrays must be changed together
    // and in the same order.
    std::vector<pollfd> entries;
    gc::ScannedVector<AsyncResult*> pending;

    void Add(AsyncResult* result)
    {
        SocketAsyncResult* call = CallOf(result);
        entries.push_back({call->handle->Descriptor(), EventsFor(call->operation), 0});
        pending.push_back(result);
    }
    // Hands the entry to the pool; its call fails with the error when one is given.
    void Complete(size_t index, int32_t error)
    {
        // Copied out before the erase, after which this index names the next call.
        AsyncResult* result = pending[index];
        if (error != 0)
            CallOf(result)->error = error;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
        gc::EraseAt(pending, index);
        // Queued last: a pool worker may pick the call up at once, so its error must already be
        // set and its entry gone from the set.
        ThreadPool::QueueItem(ThreadPool::kIoPool, result);
    }
    // Drops the calls without completing them, giving back the socket reference that Prepare took
    // for each.
    void ReleaseAll()
    {
        for (AsyncResult* result : pending)
            SocketPollingThread::ReleaseSocket(result);
        entries.clear();
        gc::ClearAll(pending);
    }
};

// Nothing posts it: the polling thread sleeps on it until an interruption. Destroyed however the
// loop ends (the shut-down's abort leaves it by an exception).
class SleepSemaphore
{
public:
    SleepSemaphore() : m_Semaphore(os::Semaphore::Create(0, 1)) {}
    ~SleepSemaphore() { m_Semaphore.Destroy(); }
    SleepSemaphore(const SleepSemaphore&) = delete;
    SleepSemaphore& operator=(const SleepSemaphore&) = delete;
    os::WaitStatus Wait(uint32_t timeoutMs, bool alertable) { return m_Semaphore.Wait(timeoutMs, alertable); }

private:
    os::Semaphore m_Semaphore;
};

// Each round takes over new requests, fails calls whose socket has closed, polls the rest and
// hands the ready ones to the pool. The poll set and the back-off live outside the try block, so
// an interruption loses neither.
void RunLoop(SocketPollingRecord& record)
{
    SleepSemaphore sleep;
    record.started.Set();
    PollSet set;
    uint32_t backoffMs = 0;
    for (;;)
    {
        try
        {
            for (;;)
            {
                // A request added just after this test is not missed: AddRequest pushes it first
                // and then queues a callback, which interrupts the alertable wait below.
                if (set.pending.empty() && !HasRequests(record))
                {
                    gc::ClearStackBelowCaller();
                    sleep.Wait(os::kInfiniteTimeout, true);
                }
                while (AsyncResult* result = TakeRequest(record))
                    set.Add(result);
                // A socket closed while its call was pending would never become ready.
                for (size_t i = 0; i < set.pending.size();)
                {
                    if (CallOf(set.pending[i])->handle->IsClosed())
                        set.Complete(i, system::kSocketErrorConnectionAborted);
                    else
                        ++i;
                }
                // With no call left there is nothing to poll for, so the thread goes back to sleep
                // on the semaphore.
                if (set.pending.empty())
                    continue;
                // No timeout: the call returns when a socket is ready or poll fails, and a new
                // request or a closed socket interrupts it. The function is loaded anew each
                // round, so a replacement takes effect at the next poll.
                const int ready = record.poll.load()(set.entries.data(), set.entries.size(), -1);
                if (ready < 0)
                {
                    // Saved at once, because the calls that follow may change errno.
                    const int error = errno;
                    backoffMs = backoffMs == 0 ? kFirstBackoffMs : std::min(backoffMs * 2, kLongestBackoffMs);
                    std::fprintf(stderr, "Socket I/O Polling Thread: poll failed (%s): %zu pending call(s) fail, next poll in %u ms\n",
                                 std::strerror(error), set.pending.size(), backoffMs);
                    // Fails the calls instead of keeping them, so their callers get an answer even
                    // if poll goes on failing. Completing index 0 repeatedly empties the set.
                    while (!set.pending.empty())
                        set.Complete(0, system::kSocketErrorConnectionAborted);
                    // Alertable, so a new request cuts the pause short; backoffMs keeps its value,
                    // and another failure still doubles it.
                    sleep.Wait(backoffMs, true);
                    continue;
                }
                backoffMs = 0;
                // The index moves on only past entries that stay: with entries 0 and 1 both ready,
                // completing 0 shifts 1 into its place, and the next pass must look at 0 again.
                for (size_t i = 0; i < set.entries.size();)
                {
                    if (set.entries[i].revents != 0)
                        set.Complete(i, 0);
                    else
                        ++i;
                }
            }
        }
        catch (const SocketPollingThread::PollingInterruptedException&)
        {
            // new requests or a closed socket: look again
        }
        catch (...)
        {
            // Reached by anything but an interruption, such as the shut-down's abort. No worker
            // will get these calls, so their sockets are released here.
            set.ReleaseAll();
            throw;
        }
    }
}

void PollingThreadMain(void* argument)
{
    SocketPollingRecord& record = *static_cast<SocketPollingRecord*>(argument);
    Domain::GetOrCreate();
    Thread::ThreadObject* self = Thread::AttachCurrent();
    Thread::SetState(self, Thread::kStateBackground);
    self->system_thread_handle->SetName("Socket I/O Polling Thread");
    self->threadpool_thread = true;
    // Published only after the thread is attached and set up, and cleared before Detach, so
    // GetThread does not hand out an object that is already detached.
    record.threadObject.store(self);
    try
    {
        RunLoop(record);
    }
    catch (const Thread::TempAbortWorkaroundException&)
    {
        // shut-down
    }
    record.threadObject.store(nullptr);
    Thread::Detach(self);
}
}

namespace
{
// The innermost DirectCompletions scope of this thread, or null outside any. Scopes form a chain
// through m_Outer.
thread_local SocketPollingThread::DirectCompletions* t_DirectCompletions = nullptr;

bool MovesBytes(int32_t operation)
{
    return operation == system::kSocketSend || operation == system::kSocketReceive;
}

// The transfer without waiting, whatever the socket's blocking mode; false when it would block.
bool TransferIfReady(SocketAsyncResult* call)
{
    // The final false argument asks for a transfer that does not wait. On would-block the call's
    // fields stay untouched and it can still go to the polling thread; any other error counts as
    // the call's result.
    int32_t error = 0;
    const int32_t total =
        call->operation == system::kSocketSend
            ? system::Send_internal(call->handle, call->Buffer, call->Offset, call->Size, call->SockFlags, &error, false)
            : system::Receive_internal(call->handle, call->Buffer, call->Offset, call->Size, call->SockFlags, &error, false);
    if (error == os::kSocketErrorWouldBlock)
        return false;
    call->total = total;
    call->error = error;
    // Tells Transfer that the bytes have already moved; otherwise the worker would send or receive
    // a second time.
    call->transferred = true;
    return true;
}
}

SocketPollingThread::DirectCompletions::DirectCompletions()
    : m_Outer(t_DirectCompletions)
{
    t_DirectCompletions = this;
}

// Scopes must end in the reverse order of their creation, since each puts back the one it found. A
// call nobody took still holds the socket reference from Prepare, which is released here.
SocketPollingThread::DirectCompletions::~DirectCompletions()
{
    t_DirectCompletions = m_Outer;
    if (AsyncResult* abandoned = Take())
        ReleaseSocket(abandoned);
}

// Empties the slot, so the caller now owns the call and its socket reference, and the scope can
// hold another one.
AsyncResult* SocketPollingThread::DirectCompletions::Take()
{
    AsyncResult* ready = m_Ready;
    m_Ready = nullptr;
    return ready;
}

bool SocketPollingThread::DirectCompletions::HeldByThisThread(const AsyncResult* result)
{
    const DirectCompletions* direct = t_DirectCompletions;
    return direct != nullptr && result != nullptr && direct->m_Ready == result;
}

bool SocketPollingThread::DirectCompletions::TryTransfer(AsyncResult* result)
{
    SocketAsyncResult* call = CallOf(result);
    // The transfer is tested last because it has an effect: the other conditions must hold before
    // any bytes move. Take does not lower m_Count, so the limit covers the whole life of the
    // scope, not the calls held at one time.
    if (m_Ready != nullptr || m_Count >= kMostDirectCompletions || !MovesBytes(call->operation) || call->handle->IsClosed() ||
        !TransferIfReady(call))
        return false;
    m_Ready = result;
    m_Count += 1;
    return true;
}

// True leaves the call with the caller, as there is nothing to poll for. False means it was passed
// on: either completed directly and held by this thread's scope, or queued for the polling thread.
bool SocketPollingThread::Prepare(AsyncResult* result)
{
    SocketAsyncResult* call = CallOf(result);
    call->ares = result;
    if (call->handle.Get() == nullptr)
    {
        call->error = system::kSocketErrorConnectionAborted;
        // Gives the call a closed socket in place of null, so the code that later asks the handle
        // whether it is closed, or releases it, needs no special case.
        call->handle = os::Socket::Create(); // released by the worker like any other
        call->handle->Close();
        return true;
    }
    // Keeps the socket object alive while the call is pending; ReleaseSocket gives this reference
    // back.
    call->handle->AddRef();
    // A blocking connect, and operations numbered from kSocketDisconnect up, do not wait for
    // readiness and skip the polling thread.
    if ((call->operation == system::kSocketConnect && call->blocking) || call->operation >= system::kSocketDisconnect)
        return true;
    if (DirectCompletions* direct = t_DirectCompletions; direct != nullptr && direct->TryTransfer(result))
        return false;
    // Must come before AddRequest, which can only wake a thread that is already recorded.
    EnsureStarted();
    AddRequest(result);
    return false;
}

void SocketPollingThread::EnsureStarted()
{
    SocketPollingRecord& record = Record();
    if (record.thread.load() != nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(record.lock);
        // Tested again under the lock, so two first callers cannot start two threads.
        if (record.thread.load() == nullptr)
        {
            os::Socket::SetCloseObserver(&OnSocketClosed);
            record.thread.store(Thread::StartNativeThread(&PollingThreadMain, &record));
        }
    }
    // Waits outside the lock until RunLoop has signalled that it is running.
    record.started.Wait(false);
}

void SocketPollingThread::AddRequest(AsyncResult* result)
{
    SocketPollingRecord& record = Record();
    {
        std::lock_guard<std::mutex> lock(record.lock);
        // The request must be in the list before the callback is queued, or the woken thread could
        // find nothing and go back to sleep.
        record.requests.push_back(result);
    }
    if (os::Thread* thread = record.thread.load())
        thread->QueueCallback(&ThrowInterrupted);
}

// Moves the bytes of a send or receive once its socket is ready. A call that already failed or was
// transferred directly is left alone, and for other operations this only marks the call as
// transferred.
void SocketPollingThread::Transfer(AsyncResult* result)
{
    SocketAsyncResult* call = CallOf(result);
    if (call->error != 0 || call->transferred)
        return;
    // Closed after the polling thread handed the call over (closing makes a socket ready): the
    // answer a call gets whose socket closed while it waited.
    if (call->handle->IsClosed())
    {
        call->error = system::kSocketErrorConnectionAborted;
        return;
    }
    if (call->operation == system::kSocketSend)
        call->total = system::Send_internal(call->handle, call->Buffer, call->Offset, call->Size, call->SockFlags, &call->error);
    else if (call->operation == system::kSocketReceive)
        call->total = system::Receive_internal(call->handle, call->Buffer, call->Offset, call->Size, call->SockFlags, &call->error);
    call->transferred = true;
}

// Does nothing when the call has no socket. Must run once for each reference taken, since a second
// call would release someone else's.
void SocketPollingThread::ReleaseSocket(AsyncResult* result)
{
    if (os::Socket* handle = CallOf(result)->handle)
        handle->Release();
}

// Null before the polling thread has set itself up and again after it has ended.
corlib::ThreadObject* SocketPollingThread::GetThread()
{
    return Record().threadObject.load();
}

// Null restores os::Poll. A poll already in progress is not affected.
void SocketPollingThread::SetPollFunction(PollFunction poll)
{
    Record().poll.store(poll != nullptr ? poll : &os::Poll);
}
}
