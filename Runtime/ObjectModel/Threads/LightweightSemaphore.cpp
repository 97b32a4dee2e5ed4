/*
 * Counts the holder and waiters together, so only contended calls touch the kernel semaphore.
 */
#include "Runtime/ObjectModel/Threads/LightweightSemaphore.h"

void LightweightSemaphore::Wait()
{
    if (m_Count.fetch_add(1) + 1 == 1)
        return;
    m_Kernel.Wait();
}

void LightweightSemaphore::Signal()
{
    if (m_Count.fetch_sub(1) - 1 == 0)
        return;
    m_Kernel.Signal();
}
