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
