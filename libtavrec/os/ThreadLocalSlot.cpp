/*
 * Wraps pthread thread-specific keys and shares two process-wide slots, each made on first use:
 * one for a thread's Thread record, one for its last error code.
 */
#include "libtavrec/os/ThreadLocalSlot.h"

#include "libtavrec/os/ErrorCodes.h"

namespace tavrec::os
{
ThreadLocalSlot::ThreadLocalSlot() : m_Valid(pthread_key_create(&m_Key, nullptr) == 0) {}

int32_t ThreadLocalSlot::SetValue(void* value)
{
    if (!m_Valid || pthread_setspecific(m_Key, value) != 0)
        return kErrorGenFailure;
    return kErrorSuccess;
}

void* ThreadLocalSlot::GetValue() const
{
    return m_Valid ? pthread_getspecific(m_Key) : nullptr;
}

// Both slots live until the process ends (no destructor runs while other threads may still use them).
ThreadLocalSlot& ThreadLocalSlot::CurrentThread()
{
    static ThreadLocalSlot* slot = new ThreadLocalSlot();
    return *slot;
}

static ThreadLocalSlot& LastErrorSlot()
{
    static ThreadLocalSlot* slot = new ThreadLocalSlot();
    return *slot;
}

void LastError::Set(int32_t code)
{
    // The code travels inside the pointer value itself, so nothing is allocated, and a thread that
    // never set one reads null, which converts back to 0.
    LastErrorSlot().SetValue(reinterpret_cast<void*>(static_cast<intptr_t>(code)));
}

int32_t LastError::Get()
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(LastErrorSlot().GetValue()));
}
}
