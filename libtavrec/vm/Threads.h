#pragma once
// Managed threads: every native thread that runs managed code owns one System.Threading.Thread
// object, found again through a thread-local slot. The registry keeps the attached threads in
// order, their thread-static blocks, and carries interrupt and abort requests to them as
// callbacks queued on their native threads.

#include "libtavrec/vm/corlib/Threading.h"

#include <cstddef>
#include <cstdint>
#include "libtavrec/gc/ScannedContainers.h"

namespace tavrec::vm::Thread
{
using ThreadObject = corlib::ThreadObject;

// System.Threading.ThreadState bits the runtime sets.
enum StateBits : int32_t
{
    kStateBackground = 4,
    kStateWaitSleepJoin = 32,
};

// Slots per thread for thread-static fields; registering more is fatal.
constexpr int32_t kMaxStaticSlots = 2048;

// The calling thread's object, attaching the thread (collector, OS record, managed object) on the
// first call; later calls return the same object.
ThreadObject* AttachCurrent();
// Null when the calling thread is not attached.
ThreadObject* Current();
void InitializeLock(ThreadObject* thread);
// Registers the calling native thread as this thread object.
void Initialize(ThreadObject* thread);
// On the thread itself: leaves the collector and the thread list, frees the thread-static blocks,
// the frame stack and the OS record the attach made. The lock stays until the object's finalizer.
void Detach(ThreadObject* thread);
// Frees the thread's serialized culture copies (both cleared), under its state lock: at detach and
// from the object's finalizer.
void ReleaseSerializedCultures(ThreadObject* thread);

// Holds the thread's state lock ("synch_cs") for a scope. It lives as long as the object (freed by
// its finalizer), so a thread that detaches meanwhile is still guarded.
class StateLock
{
public:
    explicit StateLock(ThreadObject* thread);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    std::recursive_mutex* m_Mutex;
};
int32_t GetState(ThreadObject* thread);
void SetState(ThreadObject* thread, int32_t bits);
void ClrState(ThreadObject* thread, int32_t bits);

// Marks an interrupt pending and queues its delivery on the thread: its next wait made in
// WaitSleepJoin (a sleep, a join, a wait-handle or monitor wait) ends with
// System.Threading.ThreadInterruptedException.
void RequestInterrupt(ThreadObject* thread);
void RunPendingInterrupt();
// Queues ThrowAbortException on the thread: its next alertable wait unwinds its native frames.
void RequestAbort(ThreadObject* thread);
struct TempAbortWorkaroundException
{
};
[[noreturn]] void ThrowAbortException();

// Starts a native thread on function(argument). Its OS record is freed once the thread has ended
// (at a later start or at shut-down), so the thread body never frees what it runs on. Null when
// the platform refuses.
os::Thread* StartNativeThread(void (*function)(void*), void* argument);
void ReleaseFinishedNativeThreads();
// Runs a script thread: attaches a new native thread as the object, invokes the start delegate
// (no arguments), reports an exception that escapes it as unhandled, and detaches. False when no
// native thread could be started. The native thread goes to *started when given; the thread
// object owns it: it stays valid, and joinable any number of times, until the object's finalizer
// frees it (ReleaseFinalizedObject).
bool StartManaged(ThreadObject* thread, TavrecMulticastDelegate* start, os::Thread** started = nullptr);
// From the thread object's finalizer, once nothing reaches the object: frees what it owns (its
// lock, its culture copies, the native thread StartManaged made for it). A second call frees
// nothing more.
void ReleaseFinalizedObject(ThreadObject* thread);
// For tests: the native threads StartManaged made that no finalizer has freed yet.
size_t GetManagedNativeThreadCount();

// A thread-static slot of size bytes: every attached thread, and each that attaches later, gets
// its own zeroed block for it.
int32_t RegisterStaticSlot(int32_t size);
// The calling thread's block for an index RegisterStaticSlot returned (the thread attaches when it
// has not).
void* GetStaticData(int32_t index);

// At shut-down: waits until every other attached thread except the finalizer has left, asking the
// background ones to abort every 10 ms. Gives up after the shut-down time-out, logging the
// threads left; true when none is left.
bool EndOtherThreads();
void SetShutdownTimeout(uint32_t milliseconds);

// Sets WaitSleepJoin on the calling thread when it is attached (and, when deliverInterrupt, delivers
// an interrupt requested meanwhile: it may raise); returns the thread for the end, or null.
ThreadObject* BeginWaitSleepJoin(bool deliverInterrupt = true);
void EndWaitSleepJoin(ThreadObject* thread);

// Sets WaitSleepJoin on the calling thread (when attached) for the scope of a wait.
class WaitSleepJoinScope
{
public:
    WaitSleepJoinScope();
    ~WaitSleepJoinScope();
    WaitSleepJoinScope(const WaitSleepJoinScope&) = delete;
    WaitSleepJoinScope& operator=(const WaitSleepJoinScope&) = delete;

private:
    ThreadObject* m_Thread; // managed-pointer-lint: allowed (on the stack only; attached threads are in the scanned list)
};

// For tests and diagnostics: the attached threads, in order of registration.
gc::ScannedVector<ThreadObject*> GetAttachedThreads();
}
