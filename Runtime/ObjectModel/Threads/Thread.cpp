#include "Runtime/ObjectModel/Threads/Thread.h"

#include <atomic>

namespace
{
// Written once before other engine threads start, read afterwards; atomic so that a late
// RecordMainThreadID is still a clean publication.
std::atomic<ThreadID> g_MainThreadID{pthread_self()};
}

ThreadID CurrentThreadID()
{
    return pthread_self();
}

void RecordMainThreadID()
{
    g_MainThreadID.store(pthread_self(), std::memory_order_release);
}

ThreadID MainThreadID()
{
    return g_MainThreadID.load(std::memory_order_acquire);
}

bool IsMainThread()
{
    return pthread_equal(CurrentThreadID(), MainThreadID()) != 0;
}
