#pragma once
// Object locks: a monitor record is attached to an object's monitor word while the object is held
// or waited on, and recycled through a lock-free free list afterwards. Entering, leaving and
// pulsing take no process-wide lock; a blocked thread waits only on its record's semaphore or on
// its own wait node's event.

#include "libtavrec/os/Semaphore.h"
#include "libtavrec/vm/Object.h"

#include <cstdint>

namespace tavrec::vm::Monitor
{
// Time-out that never runs out.
constexpr int32_t kInfinite = -1;

// True when the calling thread now owns the object's monitor; false when the time-out ran out
// (0: try once). The time-out bounds the whole call on the monotonic clock, however often the
// thread is woken in between.
bool Enter(TavrecObjectHeader* object, int32_t timeoutMs);
inline void EnterInfinite(TavrecObjectHeader* object) { Enter(object, kInfinite); }
// Each of these raises System.Threading.SynchronizationLockException unless the calling thread
// owns the monitor: "Object is not locked." or "Object has not been locked by this thread.".
void Exit(TavrecObjectHeader* object);
// Wakes the most recently queued waiter (last in, first out); nothing when none waits.
void Pulse(TavrecObjectHeader* object);
void PulseAll(TavrecObjectHeader* object);
// Releases the lock completely, waits for a pulse or the time-out, and takes the lock back with
// its former recursion before returning or rethrowing (an interruption raises inside the wait).
// False only when the wait timed out.
bool Wait(TavrecObjectHeader* object, int32_t timeoutMs);
// True when some thread, whichever, owns the object's monitor.
bool IsLocked(TavrecObjectHeader* object);

// What the lock needs of the rest of the runtime, installed by start-up (so the protocol itself
// links with the OS layer alone): raising SynchronizationLockException (must not return), and
// marking the calling thread WaitSleepJoin around a blocking wait (the begin returns a token the
// end gets back; when the wait is interruptible, an interruption requested earlier may raise from
// the begin, otherwise it stays requested).
struct Hooks
{
    void (*raiseLockError)(const char* message) = nullptr;
    void* (*beginWait)(bool interruptible) = nullptr;
    void (*endWait)(void* token) = nullptr;
};
void SetHooks(const Hooks& hooks);

// For tests: the clock Enter keeps its deadline on, and the wait for a contended monitor's release
// on the record's entry semaphore (a fake may return early, as a wake-up that finds the monitor
// still held does). A null member restores the monotonic clock or the semaphore's own wait.
struct EntryWaitSeam
{
    uint64_t (*nowMs)() = nullptr;
    os::WaitStatus (*waitForRelease)(os::Semaphore& entry, uint32_t timeoutMs) = nullptr;
};
void SetEntryWaitSeam(const EntryWaitSeam& seam);

// For tests: the calling thread's recursion count on the object (0 when it does not own it), and
// the number of threads blocked entering it.
int32_t GetRecursion(TavrecObjectHeader* object);
int32_t GetEnteringCount(TavrecObjectHeader* object);
}
