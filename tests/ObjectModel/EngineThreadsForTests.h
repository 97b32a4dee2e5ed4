#pragma once
// Runs one routine on several engine threads at once and joins them all.

#include "Runtime/ObjectModel/Threads/Thread.h"

#include <vector>

namespace ovrintest
{
// False when a thread could not be started or a routine answered other than 0 (all are joined).
inline bool RunOnEngineThreads(int count, Thread::Routine routine, void* context)
{
    std::vector<Thread> threads(count);
    bool succeeded = true;
    for (Thread& thread : threads)
        succeeded = thread.Run(routine, context) && succeeded;
    for (Thread& thread : threads)
    {
        thread.WaitForExit();
        succeeded = thread.GetExitCode() == 0 && succeeded;
    }
    return succeeded;
}
}
