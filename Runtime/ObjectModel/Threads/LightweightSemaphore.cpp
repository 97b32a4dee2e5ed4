#include "Runtime/ObjectModel/Threads/LightweightSemaphore.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cerrno>

namespace
{
// The log lines under which semaphore failures are reported.
const int kOpenLine = 36;
const int kCloseLine = 46;
const int kWaitLine = 56;
const int kPostLine = 66;
}

void LogSemaphoreFailure(const char* operation, int error, int line)
{
    LogEngineMessage(FormatLogMessage("Failed to %s a semaphore (errno:%d)\n", operation, error).c_str(), 0,
                     "", line, kLogModeError);
}

LightweightSemaphore::LightweightSemaphore()
{
    if (sem_init(&m_Kernel, 0, 0) != 0)
        LogSemaphoreFailure("open", errno, kOpenLine);
}

LightweightSemaphore::~LightweightSemaphore()
{
    if (sem_destroy(&m_Kernel) != 0)
        LogSemaphoreFailure("close", errno, kCloseLine);
}

void LightweightSemaphore::Wait()
{
    if (m_Count.fetch_add(1) + 1 == 1)
        return;
    // A signal (the collector stops the world with them) interrupts the wait; that is no grant.
    while (sem_wait(&m_Kernel) != 0)
    {
        if (errno == EINTR)
            continue;
        LogSemaphoreFailure("wait on", errno, kWaitLine);
        return;
    }
}

void LightweightSemaphore::Signal()
{
    if (m_Count.fetch_sub(1) - 1 == 0)
        return;
    if (sem_post(&m_Kernel) != 0)
        LogSemaphoreFailure("post to", errno, kPostLine);
}
