#pragma once
// The two thread pools ("Worker Pool", "Async I/O Pool") and asynchronous delegate calls: every
// BeginInvoke queues an AsyncResult, a pool worker runs the delegate and completes it, and
// EndInvoke waits for it and hands back the result, the by-reference values and any exception.

#include "libtavrec/vm/corlib/Threading.h"

#include <cstdint>

namespace tavrec::vm::ThreadPool
{
enum PoolKind : int32_t
{
    kWorkerPool = 0,
    kIoPool = 1,
};

// Sizes both pools to the processor count less one, at least 1; returns that size.
int32_t Initialize();
// From the start of shut-down on no worker is started: an item queued then (a socket completion
// from the polling thread) stays queued, as a worker started after the other threads were ended
// would outlive the runtime. Returns once the workers already starting are attached (bounded).
void StopStartingWorkers();
struct Limits
{
    int32_t workerMinimum, workerMaximum, ioMinimum, ioMaximum, workerIdle, ioIdle;
};
Limits GetLimits();

// BeginInvoke: parameters holds one reference per parameter of the delegate's method (values boxed).
corlib::AsyncResult* QueueAsyncCall(TavrecMulticastDelegate* delegate, TavrecObjectHeader* const* parameters,
                                    TavrecMulticastDelegate* callback, TavrecObjectHeader* state);
// EndInvoke: outValues holds one address per by-reference parameter, in parameter order (null
// when there are none). Rethrows the call's exception; a second call throws
// System.InvalidOperationException.
TavrecObjectHeader* WaitAsyncResult(corlib::AsyncResult* result, void* const* outValues);
void QueueItem(PoolKind pool, corlib::AsyncResult* result);

// Whether the delegate's class is the one named, nested in the outer class (in the image "System"
// or "System.dll" when asked); the class found is kept in the cache slot.
bool IsNestedDelegateClass(const TavrecMulticastDelegate* delegate, const char* name, const char* outerName, bool systemImage,
                           TavrecClass** cache);

// Tuning, for tests: limits and the time an idle surplus worker waits before it exits (2000 ms).
void SetPoolLimits(PoolKind pool, int32_t minimum, int32_t maximum);
void SetIdleTimeout(PoolKind pool, uint32_t milliseconds);
int32_t GetWorkerCount(PoolKind pool);
// Waits (without polling) until the pool holds that many workers; false after the time-out.
bool WaitForWorkerCount(PoolKind pool, int32_t count, uint32_t timeoutMs);
}
