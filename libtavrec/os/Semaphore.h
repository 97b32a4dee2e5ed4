#pragma once
// A counting semaphore with a maximum over a wait object.

#include "libtavrec/os/WaitObject.h"

namespace tavrec::os
{
class Semaphore
{
public:
    Semaphore() = default;
    static Semaphore Create(uint32_t initialCount, uint32_t maximumCount);
    void Destroy();

    // Adds releaseCount; refuses (false, nothing changed) past the maximum or the 32-bit range.
    // The count before the post goes to previousCount when it is given.
    bool Post(uint32_t releaseCount, uint32_t* previousCount = nullptr);
    WaitStatus Wait(bool alertable) { return Wait(kInfiniteTimeout, alertable); }
    WaitStatus Wait(uint32_t timeoutMs, bool alertable) { return m_Object->Wait(timeoutMs, alertable); }

    SemaphoreWaitObject* Object() const { return m_Object; }
    // The semaphore whose record this is (a record a Semaphore made).
    static Semaphore FromObject(SemaphoreWaitObject* object) { return Semaphore(object); }

private:
    explicit Semaphore(SemaphoreWaitObject* object) : m_Object(object) {}
    SemaphoreWaitObject* m_Object = nullptr;
};
}
