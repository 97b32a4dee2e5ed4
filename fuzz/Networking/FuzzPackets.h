#pragma once
// A received packet of the fuzz input handed to the network manager's dispatch.
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/NetworkManager.h"

#include <cstddef>
#include <cstdint>

inline void FeedNetworkFuzzPacket(NetworkManager& manager, const NetKitSystemAddress& sender,
                                  const uint8_t* bytes, size_t length)
{
    NetKitPacket packet;
    packet.systemAddress = sender;
    packet.guid.g = 1;
    // Exactly the packet's bytes in their own block: a read past them is the sanitizer's to see.
    packet.storage.assign(bytes, bytes + length);
    packet.data = packet.storage.data();
    packet.length = uint32_t(length);
    packet.bitSize = packet.length * 8;
    manager.ProcessReceivedPacket(packet);
}
