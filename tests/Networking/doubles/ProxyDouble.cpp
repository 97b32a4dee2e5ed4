// A relay proxy for the tests: a server asks it for a relay service (136) and gets a relay port;
// a client names its server in an initialisation request (132), and from then on the proxy passes
// the client's messages to the server behind 135 and its address (a leading 133 dropped), and the
// server's messages for a client (134 and the client's address first) to that client. Bound to an
// ephemeral 127.0.0.1 port, which it prints as "port <n>"; then it reads commands line by line
// from standard input, each answer ending with "ok" (or "error <why>"):
//   relayport <n>   the port the next relay service replies give (0: none available)
//   relayed         "relayed <n>": the client messages passed to servers so far
//   quit

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "tests/Networking/doubles/DoubleLoop.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace
{
constexpr uint8_t kProxyInitRequest = 132;
constexpr uint8_t kProxyServerRelay = 133;
constexpr uint8_t kProxyClientRelay = 134;
constexpr uint8_t kProxyRelayedFromClient = 135;
constexpr uint8_t kProxyServiceRequest = 136;
constexpr uint8_t kRequestClientInit = 131;
constexpr int32_t kProxyVersion = 1;

struct ProxyKey
{
    uint32_t ip;
    uint16_t port;
    bool operator<(const ProxyKey& other) const { return ip != other.ip ? ip < other.ip : port < other.port; }
};
ProxyKey KeyOf(const NetKitSystemAddress& address)
{
    return {address.binaryAddress, address.port};
}

struct ProxyState
{
    NetKitPeer peer;
    std::map<ProxyKey, NetKitSystemAddress> serverOfClient;
    uint16_t relayPort = 41000;
    int relayed = 0;
};

void ProxySend(ProxyState& state, const NetKitBitStream& stream, const NetKitSystemAddress& to)
{
    state.peer.Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, to, false);
}

void RelayToServer(ProxyState& state, const NetKitSystemAddress& client, const uint8_t* message,
                   uint32_t length)
{
    const auto found = state.serverOfClient.find(KeyOf(client));
    if (found == state.serverOfClient.end() || length == 0)
        return;
    NetKitBitStream relayed;
    relayed.Write(kProxyRelayedFromClient);
    relayed.Write(client);
    relayed.WriteBytes(message, length);
    ProxySend(state, relayed, found->second);
    ++state.relayed;
}

void ProxyHandle(ProxyState& state, const NetKitPacket& packet)
{
    const uint8_t id = packet.data[0];
    NetKitBitStream stream(packet.data + 1, packet.length - 1);
    if (id == kProxyServiceRequest)
    {
        NetKitBitStream reply;
        reply.Write(kProxyServiceRequest);
        reply.Write(kProxyVersion);
        reply.Write(state.relayPort);
        ProxySend(state, reply, packet.systemAddress);
        return;
    }
    if (id == kProxyInitRequest)
    {
        int32_t version = 0;
        NetKitSystemAddress server;
        if (!stream.Read(version) || !stream.Read(server))
            return;
        state.serverOfClient[KeyOf(packet.systemAddress)] = server;
        const uint8_t init[] = {kRequestClientInit, 0, 0, 0, uint8_t(kProxyVersion), 0, 0, 0, 1};
        RelayToServer(state, packet.systemAddress, init, sizeof init);
        return;
    }
    if (id == kProxyClientRelay)
    {
        NetKitSystemAddress client;
        if (!stream.Read(client))
            return;
        const uint32_t offset = 7;
        if (packet.length > offset)
            state.peer.Send(packet.data + offset, (packet.length - offset) * 8, kNetKitHighPriority,
                            kNetKitReliableOrdered, 0, client, false);
        return;
    }
    if (id == kNetKitDisconnectionNotification || id == kNetKitConnectionLost)
    {
        const uint8_t gone[] = {kNetKitDisconnectionNotification};
        RelayToServer(state, packet.systemAddress, gone, sizeof gone);
        state.serverOfClient.erase(KeyOf(packet.systemAddress));
        return;
    }
    if (id == kNetKitNewIncomingConnection)
        return;
    // Anything else from a client goes to its server, a leading 133 dropped.
    const uint32_t skip = id == kProxyServerRelay ? 1 : 0;
    RelayToServer(state, packet.systemAddress, packet.data + skip, packet.length - skip);
}

void ProxyService(ProxyState& state)
{
    while (NetKitPacket* packet = state.peer.Receive())
    {
        ProxyHandle(state, *packet);
        state.peer.DeallocatePacket(packet);
    }
}

bool ProxyCommand(ProxyState& state, const std::string& text)
{
    std::istringstream words(text);
    std::string command;
    words >> command;
    if (command == "quit")
        return false;
    if (command == "relayport")
    {
        unsigned port = 0;
        words >> port;
        state.relayPort = uint16_t(port);
    }
    else if (command == "relayed")
        std::printf("relayed %d\n", state.relayed);
    else
        return DoubleUnknownCommand(command);
    return DoubleOk();
}
} // namespace

int main()
{
    ProxyState state;
    return RunDouble(
        state.peer, [&] { ProxyService(state); },
        [&](const std::string& line) { return ProxyCommand(state, line); });
}
