#pragma once
// A recursive lock for locks taken around every object made and destroyed: the uncontended take
// and release are one atomic operation each, inline, where the engine's Mutex calls into the
// system's recursive mutex, and while the process has a single thread (nothing can contend) plain
// stores, as the system heap's own locks then do. A waiter sleeps on the state word until the
// holder releases it.

#include <atomic>
#include <cstdint>

#include <sys/single_threaded.h>

class RecursiveLock
{
public:
    constexpr RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Lock()
    {
        const uintptr_t self = CurrentThreadTag();
        // Only this thread ever stores its own tag, and it clears it before releasing.
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        int state = kFree;
        if (__libc_single_threaded && m_State.load(std::memory_order_relaxed) == kFree)
            m_State.store(kHeld, std::memory_order_relaxed); // a thread made later starts after it
        else if (!m_State.compare_exchange_strong(state, kHeld, std::memory_order_acquire,
                                                  std::memory_order_relaxed))
            WaitAndTake();
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }

    // True when the lock was taken (or is this thread's already); false at once while another holds it.
    bool TryLock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return true;
        }
        int state = kFree;
        if (!m_State.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
        return true;
    }

    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        m_Owner.store(0, std::memory_order_relaxed);
        // A single thread has no waiter to wake: every waiter is a thread of its own.
        if (__libc_single_threaded)
            m_State.store(kFree, std::memory_order_release);
        else if (m_State.exchange(kFree, std::memory_order_release) == kHeldWithWaiters)
            m_State.notify_one();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;
    static constexpr int kHeldWithWaiters = 2;

    static uintptr_t CurrentThreadTag()
    {
        static thread_local const char t_Tag = 0;
        return reinterpret_cast<uintptr_t>(&t_Tag);
    }

    [[gnu::noinline]] void WaitAndTake()
    {
        // Marked as waited for, so that the holder's release wakes a sleeper.
        while (m_State.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree)
            m_State.wait(kHeldWithWaiters, std::memory_order_relaxed);
    }

    std::atomic<int> m_State{kFree};
    std::atomic<uintptr_t> m_Owner{0};
    uint32_t m_Depth = 0;
};

// Holds a RecursiveLock for the lifetime of the scope.
class RecursiveLockHold
{
public:
    explicit RecursiveLockHold(RecursiveLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~RecursiveLockHold() { m_Lock.Unlock(); }
    RecursiveLockHold(const RecursiveLockHold&) = delete;
    RecursiveLockHold& operator=(const RecursiveLockHold&) = delete;

private:
    RecursiveLock& m_Lock;
};
