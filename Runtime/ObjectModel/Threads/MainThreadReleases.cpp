#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include <vector>

namespace
{
struct QueuedRelease
{
    MainThreadReleaseFunction release;
    void* record;
};

// Never destroyed: a finaliser may queue while static objects are torn down.
Mutex& ReleaseQueueLock()
{
    static Mutex* lock = new Mutex();
    return *lock;
}
std::vector<QueuedRelease>& ReleaseQueue()
{
    static auto* queue = new std::vector<QueuedRelease>();
    return *queue;
}
}

void ReleaseOnMainThread(MainThreadReleaseFunction release, void* record)
{
    if (IsMainThread())
    {
        release(record);
        return;
    }
    MutexLock lock(ReleaseQueueLock());
    ReleaseQueue().push_back({release, record});
}

size_t RunQueuedMainThreadReleases()
{
    size_t ran = 0;
    for (;;)
    {
        std::vector<QueuedRelease> batch;
        {
            MutexLock lock(ReleaseQueueLock());
            batch.swap(ReleaseQueue());
        }
        if (batch.empty())
            return ran;
        // Outside the lock: a release may queue another (a record holding the last reference of one).
        for (const QueuedRelease& queued : batch)
            queued.release(queued.record);
        ran += batch.size();
    }
}
