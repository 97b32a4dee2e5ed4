#pragma once
// A lock for critical sections of a few dozen instructions (the heap allocators' bookkeeping): one
// atomic exchange to take it, a plain release store to give it back. Not recursive. A waiter spins
// briefly, then yields its core, so a holder that was preempted on a loaded machine gets to run.
// While the process has a single thread nothing can contend, and the take is a plain store, as the
// system heap's own locks then skip their atomic operations too.

#include <atomic>

#include <sched.h>
#include <sys/single_threaded.h>

class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock()
    {
        while (!TryLock())
            WaitUntilFree();
    }
    // False, and nothing held, when another thread holds it. A caller whose fast path makes no
    // call can leave waiting to a slower path and save no registers for it.
    bool TryLock()
    {
        // A thread made later starts after this store; the release then still is a plain store.
        if (__libc_single_threaded && !m_Held.load(std::memory_order_relaxed))
        {
            m_Held.store(true, std::memory_order_relaxed);
            return true;
        }
        return !m_Held.exchange(true, std::memory_order_acquire);
    }
    void Unlock() { m_Held.store(false, std::memory_order_release); }

private:
    void WaitUntilFree()
    {
        for (int spin = 0; m_Held.load(std::memory_order_relaxed); ++spin)
        {
            if (spin < 64)
                __builtin_ia32_pause();
            else
                sched_yield();
        }
    }

    std::atomic<bool> m_Held{false};
};

// Holds a SpinLock for the lifetime of the scope.
class SpinLockHold
{
public:
    explicit SpinLockHold(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~SpinLockHold() { m_Lock.Unlock(); }
    SpinLockHold(const SpinLockHold&) = delete;
    SpinLockHold& operator=(const SpinLockHold&) = delete;

private:
    SpinLock& m_Lock;
};
