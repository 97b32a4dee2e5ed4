#pragma once
// The peer of the networking benchmarks: two ENet hosts on 127.0.0.1 a user would connect by
// hand, with as many channels as the kit opens (so both sides' packets carry the same per-channel
// state). The kit's ordering channel 0 is ENet's channel 2.

#include "Platform/NetKit/NetKitPeer.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct RawENetHosts
{
    static constexpr size_t kChannels = 34;
    static constexpr uint8_t kOrderingChannel = 2;
    static constexpr uint64_t kConnectLimitMs = 10000;

    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    ENetPeer* toClient = nullptr;

    RawENetHosts()
    {
        if (enet_initialize() != 0)
            Fail("ENet does not start");
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        server = enet_host_create(&address, 4, kChannels, 0, 0);
        client = enet_host_create(&address, 1, kChannels, 0, 0);
        if (server == nullptr || client == nullptr)
            Fail("the raw ENet hosts cannot bind 127.0.0.1");
        ENetAddress serverAddress = server->address;
        enet_address_set_host_ip(&serverAddress, "127.0.0.1");
        toServer = enet_host_connect(client, &serverAddress, kChannels, 0);
        ENetEvent event;
        const uint64_t deadline = NetKitPeer::GetTime() + kConnectLimitMs;
        while ((toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED) &&
               NetKitPeer::GetTime() < deadline)
        {
            while (enet_host_service(server, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    toClient = event.peer;
            }
            while (enet_host_service(client, &event, 0) > 0)
            {
            }
        }
        if (toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED)
            Fail("the raw ENet hosts never connected");
    }
    ~RawENetHosts()
    {
        enet_host_destroy(client);
        enet_host_destroy(server);
        enet_deinitialize();
    }
    RawENetHosts(const RawENetHosts&) = delete;
    RawENetHosts& operator=(const RawENetHosts&) = delete;

    // Reliable on the kit's ordering channel 0, flushed at once.
    static void SendBytes(ENetHost* host, ENetPeer* peer, const std::vector<uint8_t>& bytes)
    {
        enet_peer_send(peer, kOrderingChannel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }

    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "RawENetHosts: %s\n", what);
        std::abort();
    }
};
