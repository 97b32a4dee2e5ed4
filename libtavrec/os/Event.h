#pragma once
// A manual- or auto-reset event over a wait object; the owner creates and destroys it explicitly.

#include "libtavrec/os/WaitObject.h"

namespace tavrec::os
{
class Event
{
public:
    Event() = default;
    static Event Create(bool manualReset, bool initiallySignalled);
    void Destroy();

    // Signals the event and wakes every waiter; an auto-reset event still lets only one through.
    int32_t Set();
    int32_t Reset();
    WaitStatus Wait(bool alertable) { return Wait(kInfiniteTimeout, alertable); }
    WaitStatus Wait(uint32_t timeoutMs, bool alertable) { return m_Object->Wait(timeoutMs, alertable); }

    WaitObject* Object() const { return m_Object; }
    // The event whose record this is (a record an Event made).
    static Event FromObject(WaitObject* object) { return Event(object); }

private:
    explicit Event(WaitObject* object) : m_Object(object) {}
    WaitObject* m_Object = nullptr;
};
}
