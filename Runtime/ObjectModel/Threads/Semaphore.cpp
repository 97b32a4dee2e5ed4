/*
 * Wraps an unnamed POSIX semaphore: each call checks its result and passes errno with a fixed line
 * number to one logging function. Both waits use the same retry loop and differ only in how they
 * end on a real error.
 */
#include "Runtime/ObjectModel/Threads/Semaphore.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdlib>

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

Semaphore::Semaphore()
{
    // The zeros mean sharing among this process's threads only and no initial grant, so a first
    // Wait blocks until a Signal.
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        LogSemaphoreFailure("open", errno, kOpenLine);
}

Semaphore::~Semaphore()
{
    if (sem_destroy(&m_Semaphore) != 0)
        LogSemaphoreFailure("close", errno, kCloseLine);
}

void Semaphore::Wait()
{
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno == EINTR)
            continue;
        LogSemaphoreFailure("wait on", errno, kWaitLine);
        return;
    }
}

void Semaphore::WaitOrAbort()
{
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno == EINTR)
            continue;
        LogSemaphoreFailure("wait on", errno, kWaitLine);
        abort();
    }
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        LogSemaphoreFailure("post to", errno, kPostLine);
}
