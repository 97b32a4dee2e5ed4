#pragma once
// Counted records (asynchronous operations, web requests) that a managed finaliser gives up. The
// finaliser runs on the script runtime's own thread while the main thread may still use the record:
// dropping the last reference there would destroy it under the main thread's hands, so a release
// from another thread waits here until the main thread runs it.

#include <cstddef>

using MainThreadReleaseFunction = void (*)(void* record);

// On the main thread: release(record) at once. On any other thread: queued for the main thread.
void ReleaseOnMainThread(MainThreadReleaseFunction release, void* record);

// The same for a record with a Release member (AsyncOperation and its kind).
template <class Record> void ReleaseOnMainThread(Record* record)
{
    if (record != nullptr)
        ReleaseOnMainThread([](void* queued) { static_cast<Record*>(queued)->Release(); }, record);
}

// Main thread, once per frame: runs the queued releases in the order they were queued, those a
// release queues meanwhile included. Answers how many ran.
size_t RunQueuedMainThreadReleases();
