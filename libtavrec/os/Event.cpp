#include "libtavrec/os/Event.h"

namespace tavrec::os
{
Event Event::Create(bool manualReset, bool initiallySignalled)
{
    return Event(WaitObject::Create(manualReset ? kWaitKindManualResetEvent : kWaitKindAutoResetEvent,
                                    initiallySignalled ? 1 : 0));
}

void Event::Destroy()
{
    WaitObject::Destroy(m_Object);
    m_Object = nullptr;
}

int32_t Event::Set()
{
    pthread_mutex_lock(&m_Object->lock);
    m_Object->state = 1;
    if (m_Object->waiters != 0)
        pthread_cond_broadcast(&m_Object->condition);
    pthread_mutex_unlock(&m_Object->lock);
    return 0;
}

int32_t Event::Reset()
{
    pthread_mutex_lock(&m_Object->lock);
    m_Object->state = 0;
    pthread_mutex_unlock(&m_Object->lock);
    return 0;
}
}
