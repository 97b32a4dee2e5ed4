/*
 * Asks a facilitator to introduce this peer to a target, and turns the introduction that later
 * arrives into the success packet the application sees. OnReceive runs for packets leaving the
 * peer's queue, so both the asker and the target punch from here.
 */
#include "Platform/NetKit/NetKitNatPunchthrough.h"

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"

bool NetKitNatPunchthroughClient::OpenNAT(NetKitPeer& peer, NetKitGUID target,
                                          const NetKitSystemAddress& facilitator)
{
    if (!peer.IsConnected(facilitator))
        return false;
    NetKitBitStream request;
    request.Write(uint8_t(kNetKitNatPunchthroughRequest));
    request.Write(target.g);
    return peer.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, facilitator, false);
}

bool NetKitNatPunchthroughClient::OnReceive(NetKitPeer& peer, NetKitPacket& packet)
{
    if (packet.length == 0 || packet.data[0] != kNetKitNatIntroduction)
        return false;
    NetKitBitStream stream(packet.data + 1, packet.length - 1);
    NetKitSystemAddress other;
    NetKitGUID guid;
    uint8_t asked = 0;
    // A malformed introduction is dropped: nothing could be punched from it.
    if (!stream.Read(other) || !stream.Read(guid.g) || !stream.Read(asked))
        return true;
    peer.SendPunchDatagram(other);
    packet.systemAddress = other;
    packet.guid = guid;
    // The introduction's fields have been read out by now, so its storage can be replaced; data
    // must then point at the new bytes. Returning false passes the rewritten packet on.
    packet.storage = {uint8_t(kNetKitNatPunchthroughSucceeded), uint8_t(asked != 0 ? 1 : 0)};
    packet.data = packet.storage.data();
    packet.length = 2;
    packet.bitSize = 16;
    return false;
}
