#include "libtavrec/os/Mutex.h"

#include "libtavrec/os/Thread.h"

namespace tavrec::os
{
Mutex Mutex::Create(bool initiallyOwned)
{
    Mutex mutex(static_cast<MutexWaitObject*>(WaitObject::Create(kWaitKindMutex, 1)));
    if (initiallyOwned)
        mutex.Lock(false);
    return mutex;
}

void Mutex::Destroy()
{
    WaitObject::Destroy(m_Object);
    m_Object = nullptr;
}

bool Mutex::LockRecursively()
{
    if (m_Object->owner.load(std::memory_order_relaxed) != Thread::GetCurrent())
        return false;
    m_Object->recursion += 1;
    return true;
}

void Mutex::Lock(bool alertable)
{
    TryLock(kInfiniteTimeout, alertable);
}

bool Mutex::TryLock(uint32_t timeoutMs, bool alertable)
{
    if (LockRecursively())
        return true;
    if (m_Object->Wait(timeoutMs, alertable) != kWaitSignalled)
        return false;
    m_Object->owner.store(Thread::GetCurrent(), std::memory_order_relaxed);
    m_Object->recursion = 1;
    return true;
}

bool Mutex::IsOwnedByCaller() const
{
    const Thread* current = Thread::CurrentOrNull();
    return current != nullptr && m_Object->owner.load(std::memory_order_relaxed) == current;
}

void Mutex::Unlock()
{
    // An unlock of a free mutex would wrap the count and wedge the mutex, and one from another
    // thread would take the owner's lock from under it: both release nothing.
    if (m_Object->recursion == 0 || !IsOwnedByCaller())
        return;
    m_Object->recursion -= 1;
    if (m_Object->recursion != 0)
        return;
    pthread_mutex_lock(&m_Object->lock);
    m_Object->state = 1;
    m_Object->owner.store(nullptr, std::memory_order_relaxed);
    if (m_Object->waiters != 0)
        pthread_cond_signal(&m_Object->condition);
    pthread_mutex_unlock(&m_Object->lock);
}
}
