#pragma once
// Engine threads and the thread identity functions that the log, the memory manager and the
// allocators compare against.

#include <pthread.h>

using ThreadID = pthread_t;

// The calling thread's handle.
ThreadID CurrentThreadID();
// Stores the calling thread as the main thread. Static initialisation already records the thread
// that runs it, so this only matters for a host that starts the engine on another thread.
void RecordMainThreadID();
ThreadID MainThreadID();
bool IsMainThread();
