#pragma once
// A lock made of an atomic counter that only reaches the kernel semaphore under contention. Not
// recursive: a second Wait by the holder blocks until someone signals.

#include "Runtime/ObjectModel/Threads/Semaphore.h"

#include <atomic>

class LightweightSemaphore
{
public:
    LightweightSemaphore() = default;
    LightweightSemaphore(const LightweightSemaphore&) = delete;
    LightweightSemaphore& operator=(const LightweightSemaphore&) = delete;

    void Wait();
    void Signal();
    // Threads that hold the lock or wait for it.
    int Count() const { return m_Count.load(); }

private:
    std::atomic<int> m_Count{0};
    Semaphore m_Kernel;
};
