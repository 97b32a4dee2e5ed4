#pragma once
// Runs one routine on several engine threads at once and joins them all.

#include "Runtime/ObjectModel/Threads/Thread.h"

#include <vector>

namespace ovrintest
{
// False when a thread could not be started (the others are still joined).
inline bool RunOnEngineThreads(int count, Thread::Routine routine, void* context)
{
    std::vector<Thread> threads(count);
    bool started = true;
    for (Thread& thread : threads)
        started = thread.Run(routine, context) && started;
    for (Thread& thread : threads)
        thread.WaitForExit();
    return started;
}
}
