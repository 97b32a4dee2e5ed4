/*
 * Serves the class library's calls on mutexes, events and semaphores by turning IntPtr handles
 * into operating-system wait objects and acting on them by their kind. Creation hands out a raw
 * object, which stays valid until CloseEvent_internal destroys it. A wait on one handle blocks in
 * the platform, while waits on an array copy the native handles out first and then poll them with
 * zero time-outs against a PollDeadline. Argument errors leave as managed exceptions, and the
 * table at the end pairs managed signatures with these functions.
 */
#include "libtavrec/icalls/WaitHandleCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/os/Mutex.h"
#include "libtavrec/os/Semaphore.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/os/Time.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Threads.h"
#include "libtavrec/vm/corlib/Threading.h"

#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

// The poll interval of WaitAny and WaitAll, which test each handle in turn instead of blocking on
// several at once.
constexpr uint32_t kPollMs = 10;

// Used for a single blocking wait; the polling waits leave -1 to PollDeadline instead. 0 stays 0,
// which tests the handle once without blocking.
uint32_t PlatformWaitTimeout(int32_t timeoutMs)
{
    return timeoutMs == -1 ? os::kInfiniteTimeout : static_cast<uint32_t>(timeoutMs);
}

// Waits at most the time-out, alertable, and takes what the kind takes. Only a time-out is a
// failure for events and semaphores.
bool Wait(os::WaitObject* handle, uint32_t timeoutMs)
{
    // A mutex goes through its own TryLock, whose result is already a yes or no. The generic wait
    // below returns a status, of which kWaitTimedOut alone counts as failure.
    if (handle->kind == os::kWaitKindMutex)
        return os::Mutex::FromObject(static_cast<os::MutexWaitObject*>(handle)).TryLock(timeoutMs, true);
    return handle->Wait(timeoutMs, true) != os::kWaitTimedOut;
}

// Gives back one unit of whatever the object is: a mutex is unlocked, a semaphore gains one count,
// an event is set.
void Signal(os::WaitObject* handle)
{
    switch (handle->kind)
    {
    case os::kWaitKindMutex:
        os::Mutex::FromObject(static_cast<os::MutexWaitObject*>(handle)).Unlock();
        break;
    case os::kWaitKindSemaphore:
        os::Semaphore::FromObject(static_cast<os::SemaphoreWaitObject*>(handle)).Post(1);
        break;
    // Kinds other than mutex and semaphore are handled as events, so a new kind needs its own case
    // here and a look at Wait.
    default:
        os::Event::FromObject(handle).Set();
        break;
    }
}

// Lets the create calls share one rule: a null name passes, and a name raises the unsupported
// error before an object is created, so nothing has to be released. The file, line and short name
// are passed through to the error as given.
void RefuseName(TavrecString* name, const char* sourceFile, int line, const char* shortName, const char* reason)
{
    if (name != nullptr)
        InternalCalls::RaiseUnsupported(sourceFile, line, shortName, reason);
}

// Returns its argument so that the check can sit inside the expression that uses the handle. It
// relies on Throw not returning.
os::WaitObject* NonNull(os::WaitObject* handle)
{
    if (handle == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("handle"));
    return handle;
}

// The native handles of a WaitHandle[], in order.
std::vector<os::WaitObject*> NativeHandles(TavrecArray* handles)
{
    if (handles == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("waitHandles"));
    // The whole array is checked before a wait starts, so a bad element at the end raises while no
    // handle has been acquired yet.
    std::vector<os::WaitObject*> natives;
    for (int32_t i = 0; i < int32_t(handles->maxLength); ++i)
    {
        // The array holds object references, so the element size is that of a pointer and the slot
        // address has to be dereferenced once to reach the WaitHandle.
        auto* element = *static_cast<corlib::WaitHandle**>(Array::GetElementAddress(handles, sizeof(void*), size_t(i)));
        // A null element, an element without a safe handle and a safe handle around null all end
        // in the same exception.
        corlib::SafeWaitHandle* safe = element != nullptr ? element->safe_wait_handle.Get() : nullptr;
        if (safe == nullptr || safe->handle.Get() == nullptr)
            Exception::Throw(Exception::CreateArgumentNull("waitHandles"));
        natives.push_back(safe->handle);
    }
    return natives;
}

// Measures a polling wait on the monotonic clock, so that a clock step neither ends it early nor
// stretches it.
class PollDeadline
{
public:
    // The clock starts at construction, so build this right before the polling loop.
    explicit PollDeadline(int32_t timeoutMs) : m_TimeoutMs(timeoutMs), m_StartMs(os::Time::MonotonicMs()) {}
    // -1 is tested first because it means no limit and would turn into a huge number in the
    // unsigned comparison. With a time-out of 0 the elapsed time satisfies >= at once, which gives
    // a single pass over the handles.
    bool Passed() const { return m_TimeoutMs != -1 && os::Time::MonotonicMs() - m_StartMs >= uint64_t(m_TimeoutMs); }

private:
    int32_t m_TimeoutMs;
    uint64_t m_StartMs;
};
}

// Without names there is no existing object to open, so created is true whenever this returns. The
// same holds for events and semaphores.
os::WaitObject* WaitHandleCalls::CreateMutex_internal(bool initiallyOwned, TavrecString* name, bool* created)
{
    *created = true;
    RefuseName(name, "libtavrec/icalls/mscorlib/System.Threading/Mutex", 26, "Mutex::CreateMutex_internal",
               "Named mutexes are not supported");
    return os::Mutex::Create(initiallyOwned).Object();
}

bool WaitHandleCalls::ReleaseMutex_internal(os::WaitObject* handle)
{
    os::Mutex mutex = os::Mutex::FromObject(static_cast<os::MutexWaitObject*>(NonNull(handle)));
    // Ownership is asked before unlocking, so a foreign mutex is left as it is and the caller gets
    // a plain false.
    if (!mutex.IsOwnedByCaller())
        return false; // the class library throws ApplicationException for this
    mutex.Unlock();
    return true;
}

os::WaitObject* WaitHandleCalls::CreateEvent_internal(bool manualReset, bool initiallySet, TavrecString* name, bool* created)
{
    *created = true;
    RefuseName(name, "libtavrec/icalls/mscorlib/System.Threading/NativeEventCalls", 44, "NativeEventCalls::CreateEvent_internal",
               "Named events are not supported.");
    return os::Event::Create(manualReset, initiallySet).Object();
}

bool WaitHandleCalls::SetEvent_internal(os::WaitObject* handle)
{
    os::Event::FromObject(NonNull(handle)).Set();
    return true;
}

bool WaitHandleCalls::ResetEvent_internal(os::WaitObject* handle)
{
    os::Event::FromObject(NonNull(handle)).Reset();
    return true;
}

void WaitHandleCalls::CloseEvent_internal(os::WaitObject* handle)
{
    // Null is accepted here, unlike in the other handle calls. After Destroy the handle must not
    // be used again.
    if (handle != nullptr)
        os::WaitObject::Destroy(handle);
}

os::WaitObject* WaitHandleCalls::CreateSemaphore_internal(int32_t initialCount, int32_t maximumCount, TavrecString* name,
                                                          bool* created)
{
    *created = true;
    RefuseName(name, "libtavrec/icalls/System/System.Threading/Semaphore", 24, "Semaphore::CreateSemaphore_internal",
               "Named semaphores are not supported.");
    // Both range checks come before the casts to unsigned, where -1 would become 4294967295. The
    // maximum is checked first so that the second test compares with a valid bound: initial 3 with
    // maximum 2 is refused as initialCount.
    if (maximumCount < 1)
        Exception::Throw(Exception::CreateArgument("maximumCount", "The maximum count must be positive."));
    if (initialCount < 0 || initialCount > maximumCount)
        Exception::Throw(Exception::CreateArgument("initialCount", "The initial count must lie between 0 and the maximum."));
    return os::Semaphore::Create(uint32_t(initialCount), uint32_t(maximumCount)).Object();
}

int32_t WaitHandleCalls::ReleaseSemaphore_internal(os::WaitObject* handle, int32_t releaseCount, bool* failed)
{
    // Post fills this in. With a count of 2 and a maximum of 5, releasing 3 returns 2 and leaves
    // 5, while releasing 4 sets failed and returns 0.
    uint32_t previous = 0;
    // A count below 1 releases nothing: refused like one past the maximum.
    *failed = releaseCount < 1 ||
              !os::Semaphore::FromObject(static_cast<os::SemaphoreWaitObject*>(NonNull(handle))).Post(uint32_t(releaseCount), &previous);
    return *failed ? 0 : int32_t(previous);
}

bool WaitHandleCalls::WaitOne_internal(os::WaitObject* handle, int32_t timeoutMs, bool /*exitContext*/)
{
    NonNull(handle);
    Thread::WaitSleepJoinScope state; // delivers a pending interruption first
    return Wait(handle, PlatformWaitTimeout(timeoutMs));
}

int32_t WaitHandleCalls::WaitAny_internal(TavrecArray* handles, int32_t timeoutMs, bool /*exitContext*/)
{
    const std::vector<os::WaitObject*> natives = NativeHandles(handles);
    // The array is checked before the time-out, so a null handle raises even when the time-out is
    // below -1.
    if (timeoutMs < -1)
        return kWaitTimeout;
    Thread::WaitSleepJoinScope state;
    const PollDeadline deadline(timeoutMs);
    for (;;)
    {
        // Handles are tried in array order, so the lowest index wins when several are signalled.
        // The pass stops at the first success, which leaves later handles untaken.
        for (size_t i = 0; i < natives.size(); ++i)
            if (Wait(natives[i], 0))
                return int32_t(i);
        // Checked after a full pass, so even a time-out of 0 tests the handles once. With 25 ms
        // the passes fall near 0, 10, 20 and 30 ms, and the last one ends the wait. An empty array
        // has nothing to succeed and runs until the deadline.
        if (deadline.Passed())
            return kWaitTimeout;
        os::Thread::Sleep(kPollMs, true);
    }
}

bool WaitHandleCalls::WaitAll_internal(TavrecArray* handles, int32_t timeoutMs, bool /*exitContext*/)
{
    std::vector<os::WaitObject*> remaining = NativeHandles(handles);
    if (timeoutMs < -1)
        return false;
    Thread::WaitSleepJoinScope state;
    const PollDeadline deadline(timeoutMs);
    for (;;)
    {
        // Testing a handle also acquires it, so it is dropped from the list on success and not
        // tested again. The predicate runs once per element and pass. A semaphore listed twice
        // therefore has to give two counts.
        std::erase_if(remaining, [](os::WaitObject* handle) { return Wait(handle, 0); });
        // An empty array succeeds here on the first pass.
        if (remaining.empty())
            return true;
        if (deadline.Passed())
            return false;
        os::Thread::Sleep(kPollMs, true);
    }
}

// The signal is given before the wait begins and stays given when the wait times out.
bool WaitHandleCalls::SignalAndWait_Internal(os::WaitObject* toSignal, os::WaitObject* toWaitOn, int32_t timeoutMs, bool exitContext)
{
    Signal(NonNull(toSignal));
    return WaitOne_internal(toWaitOn, timeoutMs, exitContext);
}

namespace
{
using namespace WaitHandleCalls;

// Shared by the mutex and event rows below, whose open calls have the same parameters. It answers
// null where the semaphore's open call raises.
os::WaitObject* OpenNothing(TavrecString*, int32_t, int32_t*)
{
    return nullptr;
}

[[noreturn]] os::WaitObject* OpenSemaphore_internal(TavrecString*, int32_t, int32_t*)
{
    InternalCalls::RaiseUnsupported("libtavrec/icalls/System/System.Threading/Semaphore", 42, "Semaphore::OpenSemaphore_internal",
                                    "Named semaphores are not supported.");
}

// The key text includes the parameter types, so a changed managed signature needs its row changed
// along with the native function.
const ImplementedCalls s_WaitHandleCalls{
    {"System.Threading.Mutex::CreateMutex_internal(System.Boolean,System.String,System.Boolean&)", Call(&CreateMutex_internal)},
    {"System.Threading.Mutex::ReleaseMutex_internal(System.IntPtr)", Call(&ReleaseMutex_internal)},
    {"System.Threading.Mutex::OpenMutex_internal(System.String,System.Security.AccessControl.MutexRights,System.IO.MonoIOError&)",
     Call(&OpenNothing)},
    {"System.Threading.NativeEventCalls::CreateEvent_internal(System.Boolean,System.Boolean,System.String,System.Boolean&)",
     Call(&CreateEvent_internal)},
    {"System.Threading.NativeEventCalls::SetEvent_internal(System.IntPtr)", Call(&SetEvent_internal)},
    {"System.Threading.NativeEventCalls::ResetEvent_internal(System.IntPtr)", Call(&ResetEvent_internal)},
    {"System.Threading.NativeEventCalls::CloseEvent_internal(System.IntPtr)", Call(&CloseEvent_internal)},
    {"System.Threading.NativeEventCalls::OpenEvent_internal(System.String,System.Security.AccessControl.EventWaitHandleRights,System.IO.MonoIOError&)",
     Call(&OpenNothing)},
    {"System.Threading.Semaphore::CreateSemaphore_internal(System.Int32,System.Int32,System.String,System.Boolean&)",
     Call(&CreateSemaphore_internal)},
    {"System.Threading.Semaphore::ReleaseSemaphore_internal(System.IntPtr,System.Int32,System.Boolean&)", Call(&ReleaseSemaphore_internal)},
    {"System.Threading.Semaphore::OpenSemaphore_internal(System.String,System.Security.AccessControl.SemaphoreRights,System.IO.MonoIOError&)",
     Call(&OpenSemaphore_internal)},
    {"System.Threading.WaitHandle::WaitOne_internal(System.IntPtr,System.Int32,System.Boolean)", Call(&WaitOne_internal)},
    {"System.Threading.WaitHandle::WaitAny_internal(System.Threading.WaitHandle[],System.Int32,System.Boolean)", Call(&WaitAny_internal)},
    {"System.Threading.WaitHandle::WaitAll_internal(System.Threading.WaitHandle[],System.Int32,System.Boolean)", Call(&WaitAll_internal)},
    {"System.Threading.WaitHandle::SignalAndWait_Internal(System.IntPtr,System.IntPtr,System.Int32,System.Boolean)",
     Call(&SignalAndWait_Internal)},
};
}
}
