// 10,000 round trips of a call by name carrying one int ("Ping", answered by a "Pong" call back)
// between two kit peers on 127.0.0.1, against the same bytes ping-ponged over two raw ENet hosts a
// user would connect by hand. Both sides send reliable ordered on the same ENet channel, flush after
// each send and run the same service loop: each host serviced in turn without waiting. Ours adds
// what the kit does for every call: the message framing, the packet queue, the handler look-up by
// name and the payload's copy. Goal: within 1.3x.

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "bench/Networking/RawENetHosts.h"
#include "bench/Support/BenchRatio.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kRoundTrips = 10000;
constexpr uint64_t kConnectLimitMs = 10000;

[[noreturn]] void FailRoundTripBench(const char* what)
{
    std::fprintf(stderr, "RPCRoundTripBench: %s\n", what);
    std::abort();
}

// The kit's side: the handlers are plain functions, so the pair they answer through is file-scope.
struct KitPair
{
    NetKitPeer server;
    NetKitPeer client;
    NetKitSystemAddress serverAddress;
    NetKitSystemAddress clientAddress; // as the server sees it
    int answered = 0;

    KitPair()
    {
        if (!server.Startup(4, 0, "127.0.0.1") || !client.Startup(1, 0, "127.0.0.1"))
            FailRoundTripBench("the kit peers cannot bind 127.0.0.1");
        server.SetMaximumIncomingConnections(4);
        if (!client.Connect("127.0.0.1", server.GetOwnAddress().port, "", 0))
            FailRoundTripBench("the kit client cannot connect");
        bool clientConnected = false, serverConnected = false;
        const uint64_t deadline = NetKitPeer::GetTime() + kConnectLimitMs;
        while (!(clientConnected && serverConnected) && NetKitPeer::GetTime() < deadline)
        {
            if (NetKitPacket* packet = client.Receive())
            {
                if (packet->data[0] == kNetKitConnectionRequestAccepted)
                {
                    clientConnected = true;
                    serverAddress = packet->systemAddress;
                }
                client.DeallocatePacket(packet);
            }
            if (NetKitPacket* packet = server.Receive())
            {
                if (packet->data[0] == kNetKitNewIncomingConnection)
                {
                    serverConnected = true;
                    clientAddress = packet->systemAddress;
                }
                server.DeallocatePacket(packet);
            }
        }
        if (!(clientConnected && serverConnected))
            FailRoundTripBench("the kit peers never connected");
    }
};

KitPair* g_RoundTripKit = nullptr;

void SendKitCall(NetKitPeer& peer, const char* name, int32_t value, const NetKitSystemAddress& target)
{
    NetKitBitStream payload;
    payload.Write(value);
    peer.RPC(name, payload.GetData(), payload.GetNumberOfBitsUsed(), kNetKitHighPriority, kNetKitReliableOrdered, 0,
             target, false, nullptr);
}

int32_t ReadKitCallValue(const NetKitRPCParameters& parameters)
{
    NetKitBitStream payload(parameters.input, (parameters.numberOfBitsOfData + 7) / 8);
    int32_t value = 0;
    payload.Read(value);
    return value;
}

void AnswerKitPing(const NetKitRPCParameters& parameters)
{
    SendKitCall(g_RoundTripKit->server, "Pong", ReadKitCallValue(parameters) + 1, parameters.sender);
}

void TakeKitPong(const NetKitRPCParameters& parameters)
{
    KeepValue(ReadKitCallValue(parameters));
    ++g_RoundTripKit->answered;
}

void HandleKitPackets(NetKitPeer& peer)
{
    while (NetKitPacket* packet = peer.Receive())
    {
        if (packet->data[0] == kNetKitRemoteProcedureCall || packet->data[0] == kNetKitTimestamp)
        {
            if (const char* error = peer.HandleRPCPacket(packet->data, packet->length, packet->systemAddress))
                FailRoundTripBench(error);
        }
        peer.DeallocatePacket(packet);
    }
}

void KitRoundTrips(KitPair& kit)
{
    for (int i = 0; i < kRoundTrips; ++i)
    {
        const int answeredBefore = kit.answered;
        SendKitCall(kit.client, "Ping", i, kit.serverAddress);
        while (kit.answered == answeredBefore)
        {
            HandleKitPackets(kit.server);
            HandleKitPackets(kit.client);
        }
    }
}

// The peer: two ENet hosts connected directly, sending the very bytes of the kit's call messages.
struct RawENetPair : RawENetHosts
{
    std::vector<uint8_t> ping, pong;

    RawENetPair() : ping(CallBytes("Ping")), pong(CallBytes("Pong")) {}
    static std::vector<uint8_t> CallBytes(const char* name)
    {
        NetKitBitStream payload;
        payload.Write(int32_t(0));
        NetKitBitStream message;
        NetKitPeer::WriteRPCMessage(message, name, payload.GetData(), payload.GetNumberOfBitsUsed(), nullptr);
        return std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }
    static void SendCall(ENetHost* host, ENetPeer* peer, std::vector<uint8_t>& bytes, int32_t value)
    {
        std::memcpy(&bytes[bytes.size() - sizeof value], &value, sizeof value);
        SendBytes(host, peer, bytes);
    }
};

void RawRoundTrips(RawENetPair& raw)
{
    ENetEvent event;
    for (int i = 0; i < kRoundTrips; ++i)
    {
        RawENetPair::SendCall(raw.client, raw.toServer, raw.ping, i);
        bool answered = false;
        while (!answered)
        {
            while (enet_host_service(raw.server, &event, 0) > 0)
            {
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                int32_t value = 0;
                std::memcpy(&value, event.packet->data + event.packet->dataLength - sizeof value, sizeof value);
                enet_packet_destroy(event.packet);
                RawENetPair::SendCall(raw.server, raw.toClient, raw.pong, value + 1);
            }
            while (enet_host_service(raw.client, &event, 0) > 0)
            {
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                KeepValue(event.packet->data[event.packet->dataLength - 1]);
                enet_packet_destroy(event.packet);
                answered = true;
            }
        }
    }
}

void BM_RPCRoundTrips(benchmark::State& state)
{
    static KitPair kit;
    static RawENetPair raw;
    g_RoundTripKit = &kit;
    kit.server.RegisterRPC("Ping", &AnswerKitPing);
    kit.client.RegisterRPC("Pong", &TakeKitPong);
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] { KitRoundTrips(kit); });
        peerSeconds += SecondsOf([&] { RawRoundTrips(raw); });
        ++iterations;
    }
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * kRoundTrips, 1.3);
}
} // namespace

BENCHMARK(BM_RPCRoundTrips)->Unit(benchmark::kMillisecond);
