#pragma once
// The engine's lock. Every engine mutex is recursive: the holder may lock it again and must unlock
// it as often (the pooled heap relies on this).

#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken.
    bool TryLock();
    // True when another thread holds the lock; the caller's own hold does not count.
    bool IsHeldElsewhere();

private:
    pthread_mutex_t m_Mutex;
};

// Holds a Mutex for the lifetime of the scope.
class MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexLock() { m_Mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_Mutex;
};
