#pragma once
// A recursive mutex over a wait object, owned by the locking thread's runtime thread record.

#include "libtavrec/os/WaitObject.h"

namespace tavrec::os
{
class Mutex
{
public:
    Mutex() = default;
    // A mutex that is initially owned is locked by the creating thread (not alertable).
    static Mutex Create(bool initiallyOwned);
    void Destroy();

    // A failed wait leaves the mutex untouched and is not reported.
    void Lock(bool alertable);
    // True when the caller owned it already or got it within the time-out.
    bool TryLock(uint32_t timeoutMs, bool alertable);
    // Releases one level; a thread that does not own the mutex releases nothing.
    void Unlock();
    bool IsOwnedByCaller() const;

    MutexWaitObject* Object() const { return m_Object; }
    // The mutex whose record this is (a record a Mutex made).
    static Mutex FromObject(MutexWaitObject* object) { return Mutex(object); }

private:
    explicit Mutex(MutexWaitObject* object) : m_Object(object) {}
    bool LockRecursively();
    MutexWaitObject* m_Object = nullptr;
};

// Holds a mutex for a scope, not alertable.
class MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(false); }
    ~MutexLock() { m_Mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_Mutex;
};
}
