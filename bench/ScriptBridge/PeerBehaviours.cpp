/*
 * Keeps the empty override and the listener's counter in a separate translation unit, so benchmark
 * loops make real calls to them.
 */
#include "bench/ScriptBridge/PeerBehaviours.h"

namespace
{
struct EmptyPeerBehaviour : PeerBehaviour
{
    void Update() override {}
};
}

PeerBehaviour::~PeerBehaviour() = default;

PeerBehaviour* NewEmptyPeerBehaviour()
{
    return new EmptyPeerBehaviour();
}

namespace
{
int32_t s_PeerListenerTicks = 0;
}

void PeerListenerTick()
{
    ++s_PeerListenerTicks;
}

int32_t PeerListenerTicks()
{
    return s_PeerListenerTicks;
}
