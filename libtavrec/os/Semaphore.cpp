#include "libtavrec/os/Semaphore.h"

namespace tavrec::os
{
Semaphore Semaphore::Create(uint32_t initialCount, uint32_t maximumCount)
{
    auto* object = static_cast<SemaphoreWaitObject*>(WaitObject::Create(kWaitKindSemaphore, initialCount));
    object->maximum = maximumCount;
    return Semaphore(object);
}

void Semaphore::Destroy()
{
    WaitObject::Destroy(m_Object);
    m_Object = nullptr;
}

bool Semaphore::Post(uint32_t releaseCount, uint32_t* previousCount)
{
    pthread_mutex_lock(&m_Object->lock);
    const uint32_t previous = m_Object->state;
    const uint64_t next = static_cast<uint64_t>(previous) + releaseCount;
    const bool accepted = next <= m_Object->maximum;
    if (accepted)
    {
        m_Object->state = static_cast<uint32_t>(next);
        pthread_cond_signal(&m_Object->condition);
    }
    pthread_mutex_unlock(&m_Object->lock);
    if (accepted && previousCount != nullptr)
        *previousCount = previous;
    return accepted;
}
}
