#pragma once
// The native routines behind the class library's wait handles: mutexes, events and semaphores,
// and waiting on one, any or all of them. A managed handle (IntPtr) is the operating-system layer's
// wait record itself, whose kind says which of the three it is.

#include <cstdint>

struct TavrecArray;
struct TavrecString;

namespace tavrec::os
{
struct WaitObject;
}

namespace tavrec::icalls::WaitHandleCalls
{
// WaitAny_internal's result when no handle became signalled in time.
constexpr int32_t kWaitTimeout = 258;

os::WaitObject* CreateMutex_internal(bool initiallyOwned, TavrecString* name, bool* created);
// False, releasing nothing, when the calling thread does not own the mutex.
bool ReleaseMutex_internal(os::WaitObject* handle);
os::WaitObject* CreateEvent_internal(bool manualReset, bool initiallySet, TavrecString* name, bool* created);
bool SetEvent_internal(os::WaitObject* handle);
bool ResetEvent_internal(os::WaitObject* handle);
void CloseEvent_internal(os::WaitObject* handle);
os::WaitObject* CreateSemaphore_internal(int32_t initialCount, int32_t maximumCount, TavrecString* name, bool* created);
// The count before the release; 0 with failed set when it would pass the maximum.
int32_t ReleaseSemaphore_internal(os::WaitObject* handle, int32_t releaseCount, bool* failed);

// Time-outs in milliseconds, -1 without limit. Every wait is alertable and marks the caller
// WaitSleepJoin; a pending interruption ends it with ThreadInterruptedException.
bool WaitOne_internal(os::WaitObject* handle, int32_t timeoutMs, bool exitContext);
// handles: System.Threading.WaitHandle[]. The index of a signalled one, or kWaitTimeout.
int32_t WaitAny_internal(TavrecArray* handles, int32_t timeoutMs, bool exitContext);
// Handles that succeed stay acquired, even when the whole wait finally times out.
bool WaitAll_internal(TavrecArray* handles, int32_t timeoutMs, bool exitContext);
bool SignalAndWait_Internal(os::WaitObject* toSignal, os::WaitObject* toWaitOn, int32_t timeoutMs, bool exitContext);
}
