#pragma once
// The kit's NAT type detection client, a plugin of a peer connected to a connection tester: it asks
// the tester (107) which kind of NAT this peer is behind, and the tester answers 108 with the
// kit's NAT type code in the next byte (0 none, 1 full cone, 2 address restricted, 3 port
// restricted, 4 symmetric), which reaches the application as it is.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitPeer.h"

class NetKitNatTypeDetectionClient : public NetKitPlugin
{
public:
    // False when the peer is not connected to the tester or the request could not be sent.
    bool DetectNATType(NetKitPeer& peer, const NetKitSystemAddress& tester);
    bool OnReceive(NetKitPeer&, NetKitPacket&) override { return false; }
};
