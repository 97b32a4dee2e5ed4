/*
 * Queues a one-byte request to a connected tester; the answer arrives later as an ordinary packet
 * from the peer's Receive.
 */
#include "Platform/NetKit/NetKitNatTypeDetection.h"

#include "Platform/NetKit/NetKitMessageIDs.h"

bool NetKitNatTypeDetectionClient::DetectNATType(NetKitPeer& peer, const NetKitSystemAddress& tester)
{
    const uint8_t request = kNetKitNatTypeDetectionRequest;
    return peer.IsConnected(tester) &&
           peer.Send(&request, 8, kNetKitHighPriority, kNetKitReliableOrdered, 0, tester, false);
}
