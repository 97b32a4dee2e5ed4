// One call round trip ("Ping" with one int, answered by "Pong") relayed through a proxy, against
// the same round trip direct, all kit peers on 127.0.0.1 serviced in turn without waiting. The
// proxy does what the proxy double does: a client's message goes to the server behind 135 and the
// client's address, the server's answer comes back behind 134 and is passed on. Reported, no goal:
// the relay costs a hop of its own.

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "bench/Support/BenchRatio.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Times 2,000 Ping and Pong round trips over two routes that share one server peer.
// BM_RelayedRPCRoundTrips connects the four peers once and registers the handlers, then RoundTrips
// sends each Ping and polls server, proxy and client in turn until the Pong handler raises the
// shared answered counter. On the relayed route the proxy wraps the call with its caller's
// address, the server unwraps it and answers that address through the proxy, and the proxy strips
// the wrapping again. The handlers reach the peers through a global pointer, which has to be set
// before a call is handled.
constexpr int kRelayedRoundTrips = 2000;
constexpr uint8_t kRelayClientRelay = 134;
constexpr uint8_t kRelayRelayedFromClient = 135;
// One id byte plus the six bytes of a written system address, so the inner message starts at byte
// 7. A 20-byte call travels as 27 bytes between proxy and server.
constexpr uint32_t kRelayedOffset = 7;

[[noreturn]] void FailRelayedBench(const char* what)
{
    std::fprintf(stderr, "RelayedRPCBench: %s\n", what);
    std::abort();
}

// Each address is recorded from the side that uses it, because a peer is addressed by what its
// counterpart sees. The answered counter is shared by both routes, which works because they run
// one after the other.
struct RelayedPeers
{
    NetKitPeer server, proxy, relayedClient, directClient;
    NetKitSystemAddress proxyAsServerSees, serverAsProxySees, serverAsClientSees;
    NetKitSystemAddress relayedClientAsProxySees, directClientAsServerSees;
    int answered = 0;
};
// The RPC handlers are plain functions that receive only the call's parameters, so they find the
// peers here.
RelayedPeers* g_RelayedPeers = nullptr;

// Connects one peer to another and returns the target's address as the caller sees it, filling in
// the reverse view through the last parameter. That parameter has to be unassigned on entry, since
// the loop takes an assigned address as proof that the target saw the connection.
NetKitSystemAddress ConnectRelayedPeers(NetKitPeer& from, NetKitPeer& to, NetKitSystemAddress& fromAsToSees)
{
    if (!from.Connect("127.0.0.1", to.GetOwnAddress().port, "", 0))
        FailRelayedBench("a kit peer cannot connect");
    NetKitSystemAddress toAsFromSees;
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    // Both ends are polled in each pass until each has reported the connection; other packets
    // arriving meanwhile are released unread.
    while ((toAsFromSees.IsUnassigned() || fromAsToSees.IsUnassigned()) && NetKitPeer::GetTime() < deadline)
    {
        if (NetKitPacket* packet = from.Receive())
        {
            if (packet->data[0] == kNetKitConnectionRequestAccepted)
                toAsFromSees = packet->systemAddress;
            from.DeallocatePacket(packet);
        }
        if (NetKitPacket* packet = to.Receive())
        {
            if (packet->data[0] == kNetKitNewIncomingConnection)
                fromAsToSees = packet->systemAddress;
            to.DeallocatePacket(packet);
        }
    }
    if (toAsFromSees.IsUnassigned() || fromAsToSees.IsUnassigned())
        FailRelayedBench("the kit peers never connected");
    return toAsFromSees;
}

void SendRelayedCall(NetKitPeer& peer, const char* name, int32_t value, const NetKitSystemAddress& target)
{
    NetKitBitStream payload;
    payload.Write(value);
    peer.RPC(name, payload.GetData(), payload.GetNumberOfBitsUsed(), kNetKitHighPriority,
             kNetKitReliableOrdered, 0, target, false, nullptr);
}

int32_t RelayedCallValue(const NetKitRPCParameters& parameters)
{
    // The payload size comes in bits and is rounded up to whole bytes: the 32 bits of one int give
    // (32 + 7) / 8 = 4.
    NetKitBitStream payload(parameters.input, (parameters.numberOfBitsOfData + 7) / 8);
    int32_t value = 0;
    payload.Read(value);
    return value;
}

// The server answers a relayed caller through the proxy, a direct one directly.
void AnswerRelayedPing(const NetKitRPCParameters& parameters)
{
    RelayedPeers& peers = *g_RelayedPeers;
    NetKitBitStream payload;
    payload.Write(RelayedCallValue(parameters) + 1);
    // A relayed call carries the address that ServiceRelayedServer read from its header, so it
    // never matches the direct client unless that header names it. The relay branch passes the
    // proxy as target and the caller's address as the one the proxy must forward to.
    if (parameters.sender == peers.directClientAsServerSees)
        peers.server.RPC("Pong", payload.GetData(), payload.GetNumberOfBitsUsed(), kNetKitHighPriority,
                         kNetKitReliableOrdered, 0, parameters.sender, false, nullptr);
    else
        peers.server.RPCThroughRelay("Pong", payload.GetData(), payload.GetNumberOfBitsUsed(),
                                     kNetKitHighPriority, kNetKitReliableOrdered, 0, peers.proxyAsServerSees,
                                     nullptr, kRelayClientRelay, parameters.sender);
}

void TakeRelayedPong(const NetKitRPCParameters& parameters)
{
    KeepValue(RelayedCallValue(parameters));
    // This increment is what ends the wait in RoundTrips.
    ++g_RelayedPeers->answered;
}

void ServiceRelayedServer(RelayedPeers& peers)
{
    while (NetKitPacket* packet = peers.server.Receive())
    {
        // A bare call came straight from its sender, so the packet's own address is the caller's.
        if (packet->data[0] == kNetKitRemoteProcedureCall)
            peers.server.HandleRPCPacket(packet->data, packet->length, packet->systemAddress);
        else if (packet->data[0] == kRelayRelayedFromClient && packet->length > kRelayedOffset)
        {
            // The six bytes after the id hold the caller's address. It is handed on in place of
            // the packet's address, which is the proxy's, so that the answer finds its way back to
            // the caller.
            NetKitBitStream header(packet->data + 1, 6);
            NetKitSystemAddress client;
            header.Read(client);
            peers.server.HandleRPCPacket(packet->data + kRelayedOffset, packet->length - kRelayedOffset,
                                         client);
        }
        peers.server.DeallocatePacket(packet);
    }
}

void ServiceRelayedProxy(RelayedPeers& peers)
{
    while (NetKitPacket* packet = peers.proxy.Receive())
    {
        // The server's answer. The length test guarantees at least one byte behind the header and
        // keeps the subtraction below from wrapping. Send takes bits, so 27 bytes received become
        // (27 - 7) * 8 = 160 bits passed on.
        if (packet->data[0] == kRelayClientRelay && packet->length > kRelayedOffset)
        {
            NetKitBitStream header(packet->data + 1, 6);
            NetKitSystemAddress client;
            header.Read(client);
            peers.proxy.Send(packet->data + kRelayedOffset, (packet->length - kRelayedOffset) * 8,
                             kNetKitHighPriority, kNetKitReliableOrdered, 0, client, false);
        }
        else if (packet->data[0] == kNetKitRemoteProcedureCall)
        {
            // The order of these writes is the layout the server parses: id, address, then the
            // call unchanged with its own message id first.
            NetKitBitStream relayed;
            relayed.Write(kRelayRelayedFromClient);
            relayed.Write(packet->systemAddress);
            relayed.WriteBytes(packet->data, packet->length);
            peers.proxy.Send(relayed, kNetKitHighPriority, kNetKitReliableOrdered, 0, peers.serverAsProxySees,
                             false);
        }
        // Released last, because the sends above read from the packet's data.
        peers.proxy.DeallocatePacket(packet);
    }
}

// Serves both clients, since the proxy has already removed the wrapping and a relayed Pong looks
// like a direct one.
void ServiceRelayedClient(NetKitPeer& client)
{
    while (NetKitPacket* packet = client.Receive())
    {
        if (packet->data[0] == kNetKitRemoteProcedureCall)
            client.HandleRPCPacket(packet->data, packet->length, packet->systemAddress);
        client.DeallocatePacket(packet);
    }
}

void RoundTrips(RelayedPeers& peers, NetKitPeer& client, const NetKitSystemAddress& target)
{
    for (int i = 0; i < kRelayedRoundTrips; ++i)
    {
        // One call is in flight at a time: the next Ping leaves only after the counter has moved
        // past this value.
        const int before = peers.answered;
        SendRelayedCall(client, "Ping", i, target);
        while (peers.answered == before)
        {
            ServiceRelayedServer(peers);
            // The proxy is polled on the direct route too, so both timings include the same
            // service loop.
            ServiceRelayedProxy(peers);
            ServiceRelayedClient(client);
        }
    }
}

void BM_RelayedRPCRoundTrips(benchmark::State& state)
{
    static RelayedPeers peers;
    // The benchmark library may enter this function several times, so the peers and their
    // connections are kept and set up only on the first entry.
    static bool connected = false;
    g_RelayedPeers = &peers;
    if (!connected)
    {
        // Startup comes before connecting because the ports are read back from the started peers.
        if (!peers.server.Startup(4, 0, "127.0.0.1") || !peers.proxy.Startup(4, 0, "127.0.0.1") ||
            !peers.relayedClient.Startup(1, 0, "127.0.0.1") || !peers.directClient.Startup(1, 0, "127.0.0.1"))
            FailRelayedBench("the kit peers cannot bind 127.0.0.1");
        peers.server.SetMaximumIncomingConnections(4);
        peers.proxy.SetMaximumIncomingConnections(4);
        // The server dials the proxy, so the proxy holds a connection to it before a client's call
        // needs forwarding.
        peers.proxyAsServerSees = ConnectRelayedPeers(peers.server, peers.proxy, peers.serverAsProxySees);
        ConnectRelayedPeers(peers.relayedClient, peers.proxy, peers.relayedClientAsProxySees);
        peers.serverAsClientSees =
            ConnectRelayedPeers(peers.directClient, peers.server, peers.directClientAsServerSees);
        peers.server.RegisterRPC("Ping", &AnswerRelayedPing);
        peers.relayedClient.RegisterRPC("Pong", &TakeRelayedPong);
        peers.directClient.RegisterRPC("Pong", &TakeRelayedPong);
        connected = true;
    }
    const NetKitSystemAddress proxyAsClientSees = [&]
    {
        NetKitSystemAddress address;
        NetKitSystemAddress::FromHost("127.0.0.1", peers.proxy.GetOwnAddress().port, address);
        return address;
    }();
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        // The relayed route is timed as ours and the direct route as the peer, so the ratio is the
        // cost of relaying.
        oursSeconds += SecondsOf([&] { RoundTrips(peers, peers.relayedClient, proxyAsClientSees); });
        peerSeconds += SecondsOf([&] { RoundTrips(peers, peers.directClient, peers.serverAsClientSees); });
        ++iterations;
    }
    // Three iterations would count as 6,000 round trips for each side. The final 0 takes the place
    // of a goal.
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * kRelayedRoundTrips, 0);
}
} // namespace

BENCHMARK(BM_RelayedRPCRoundTrips)->Unit(benchmark::kMillisecond);
