#pragma once
// The kit's NAT punch-through client, a plugin of a peer connected to a facilitator. A client asks
// the facilitator to introduce it to a target GUID (67: the target's 64-bit GUID); the facilitator
// answers either side with an introduction (68: the other side's address in the inverted form,
// its GUID, and a byte that is 1 for the side that asked), or the asker with an outcome: 69 or 71
// (the target's GUID: not connected to the facilitator, connection to it lost) or 73 (one bit, set
// for the side that asked: the attempt failed). On an introduction the plugin sends a punch
// datagram to the other side, opening this side's NAT mapping towards it, and hands the
// application 74 instead: from the other side's address and GUID, its second byte the asker flag.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitPeer.h"

class NetKitNatPunchthroughClient : public NetKitPlugin
{
public:
    // False when the peer is not connected to the facilitator or the request could not be sent.
    bool OpenNAT(NetKitPeer& peer, NetKitGUID target, const NetKitSystemAddress& facilitator);
    bool OnReceive(NetKitPeer& peer, NetKitPacket& packet) override;
};
