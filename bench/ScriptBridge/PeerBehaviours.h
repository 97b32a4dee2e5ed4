#pragma once
// The C++ peer of a script behaviour: a base whose virtual call sites see no derived class (the
// overrider lives only in PeerBehaviours.cpp), so the compiler can neither call it directly nor
// guess it, and every call loads the object's vtable. On glibc's heap.

#include "bench/Support/GlibcAllocator.h"

#include <cstdint>

struct PeerBehaviour : GlibcHeapObject
{
    virtual ~PeerBehaviour();
    virtual void Update() = 0;
};

// A behaviour whose Update does nothing, as an empty script Update.
PeerBehaviour* NewEmptyPeerBehaviour();

// The peer of an event listener: counts its calls, out of line.
void PeerListenerTick();
int32_t PeerListenerTicks();
