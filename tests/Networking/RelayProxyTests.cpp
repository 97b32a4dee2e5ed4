// The relay proxy from the server's side: the relay service it asks the proxy for (136), clients
// that reach it only through the proxy (135 from the proxy, replies behind 134), and relayed
// messages from anyone but that proxy, or too short to hold the client's message, refused.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "tests/Networking/NetTestProcess.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovrintest::NetworkLoopbackTest;
using ovrintest::NetworkManagerTest;
using ovrintest::NetworkManagerTestAddress;

namespace
{
std::vector<uint8_t> RelayTestBytes(const NetKitBitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// 135: the client's address, then its message.
std::vector<uint8_t> Relayed(const NetKitSystemAddress& client, const std::vector<uint8_t>& message)
{
    NetKitBitStream stream;
    stream.Write(uint8_t(kNetMsgProxyRelayedFromClient));
    stream.Write(client);
    stream.WriteBytes(message.data(), uint32_t(message.size()));
    return RelayTestBytes(stream);
}

std::vector<uint8_t> RelayServiceReply(uint16_t port)
{
    NetKitBitStream stream;
    stream.Write(uint8_t(kNetMsgProxyServiceRequest));
    stream.Write(int32_t(1));
    stream.Write(port);
    return RelayTestBytes(stream);
}
} // namespace

TEST_F(NetworkManagerTest, RelayedMessagesCountOnlyFromTheRelayProxyAndWhole)
{
    ovrintest::LogCapture log;
    const NetKitSystemAddress proxy = NetworkManagerTestAddress(5, 10746);
    const NetKitSystemAddress client = NetworkManagerTestAddress(8);
    m_Manager->SetUseProxy(true);
    m_Manager->SetProxyAddress(proxy);
    StartServer();
    // Before any relay service, even the proxy's relayed messages are refused.
    Feed(Relayed(client, {131, 0, 0, 0, 1, 0, 0, 0, 1}), proxy);
    EXPECT_EQ(m_Manager->GetConnectionCount(), 0);

    Feed(RelayServiceReply(0), proxy);
    EXPECT_EQ(Received("OnServerInitialized"), std::vector<std::string>{"OnServerInitialized:-1"});
    EXPECT_EQ(m_Manager->GetRelayPort(), 0);
    Feed(RelayServiceReply(777), NetworkManagerTestAddress(6));
    EXPECT_TRUE(log.HasMessageContaining("Unhandled message 136 from 10.0.0.6:4000"));
    Feed(RelayServiceReply(777), proxy);
    EXPECT_EQ(Received("OnServerInitialized"),
              (std::vector<std::string>{"OnServerInitialized:-1", "OnServerInitialized:-2"}));
    EXPECT_EQ(m_Manager->GetRelayPort(), 777);

    // A client joins through the proxy: a proxied entry of the client's address.
    Feed(Relayed(client, {131, 0, 0, 0, 1, 0, 0, 0, 1}), proxy);
    ASSERT_EQ(m_Manager->GetConnectionCount(), 1);
    EXPECT_TRUE(m_Manager->GetPlayers()[0].proxied);
    EXPECT_EQ(m_Manager->GetPlayers()[0].address, client);
    EXPECT_TRUE(log.HasMessageContaining("Registering new proxied client 10.0.0.8:4000"));

    struct Case
    {
        std::vector<uint8_t> bytes;
        NetKitSystemAddress from;
        const char* logged;
    };
    std::vector<uint8_t> timestamped = {kNetKitTimestamp, 0, 0, 0, 0, 0, 0, 0, 9, kNetMsgStateUpdate, 0};
    const Case cases[] = {
        {{kNetMsgProxyRelayedFromClient, 1, 2, 3}, proxy, "Unhandled relayed message -1 from 10.0.0.5:10746"},
        {Relayed(client, {kNetKitTimestamp, 1, 2}), proxy,
         "Unhandled relayed message -1 from 10.0.0.5:10746"},
        // Stamped outside the relay header: its bytes 1 to 6 are the time, not a client's address.
        {{kNetKitTimestamp, 0, 0, 0, 0, 0, 0, kNetKitDisconnectionNotification, 0, kNetMsgProxyRelayedFromClient, 0, 0, 0, 0, 0, 0,
          kNetKitDisconnectionNotification},
         proxy, "Unhandled relayed message -1 from 10.0.0.5:10746"},
        {Relayed(client, {kNetMsgRemoveRPCs, 0, 0, 0, 0}), proxy,
         "Unhandled relayed message 130 from 10.0.0.5:10746"},
        {Relayed(client, timestamped), proxy,
         "Received state update with a truncated view id from 10.0.0.8:4000"},
        {Relayed(client, {kNetKitRemoteProcedureCall, 0}), proxy, "Error receiving proxy RPC:"},
        // A connected player speaking for another is refused, whatever it names.
        {Relayed(client, {kNetKitDisconnectionNotification}), NetworkManagerTestAddress(6),
         "Unhandled relayed message 19 from 10.0.0.6:4000"},
    };
    for (const Case& c : cases)
    {
        Feed(c.bytes, c.from);
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
    }
    EXPECT_TRUE(log.HasMessageContaining("State update from client 10.0.0.8:4000, through proxy"));
    EXPECT_FALSE(log.HasMessageContaining("A proxied client has disconnected")) << "no time read as a client";
    EXPECT_EQ(m_Manager->GetConnectionCount(), 1);

    Feed(Relayed(client, {kNetKitDisconnectionNotification}), proxy);
    EXPECT_EQ(m_Manager->GetConnectionCount(), 0);
    EXPECT_TRUE(log.HasMessageContaining(
        "A proxied client has disconnected from this server. Player ID 1, IP 10.0.0.8:4000"));
}

namespace
{
// A server with use proxy, its relay service on the proxy double.
class RelayProxyLoopbackTest : public NetworkLoopbackTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        m_ProxyAddress = ovrintest::LoopbackDoubleAddress(m_Proxy);
        m_Manager->SetUseProxy(true);
        m_Manager->SetProxyAddress(m_ProxyAddress);
        StartServer();
    }
    ovrintest::NetTestProcess m_Proxy{"NetworkProxyDouble"};
    NetKitSystemAddress m_ProxyAddress;
};
} // namespace

TEST_F(RelayProxyLoopbackTest, AClientJoinsAndLeavesThroughTheProxyAndAForgedRelayChangesNothing)
{
    ovrintest::LogCapture log;
    Pump([&] { return !Received("OnServerInitialized").empty(); });
    EXPECT_EQ(Received("OnServerInitialized"), std::vector<std::string>{"OnServerInitialized:-2"});
    EXPECT_EQ(m_Manager->GetRelayPort(), 41000);

    // A kit client of the proxy names the server; the server's reply comes back through the proxy.
    m_Clients.push_back(std::make_unique<NetKitPeer>());
    NetKitPeer& proxied = *m_Clients.back();
    ASSERT_TRUE(proxied.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(proxied.Connect("127.0.0.1", m_ProxyAddress.port, "", 0));
    bool initialised = false;
    m_OnPacket = [&](size_t, uint8_t id, const NetKitPacket& packet)
    {
        if (id == kNetKitConnectionRequestAccepted)
        {
            NetKitBitStream request;
            request.Write(uint8_t(kNetMsgProxyInitRequest));
            request.Write(int32_t(1));
            request.Write(ServerAddress());
            request.WriteBit(false);
            request.WriteBit(false);
            request.Write(int32_t(1));
            proxied.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.systemAddress,
                         false);
        }
        if (id == kNetMsgClientInit)
            initialised = packet.systemAddress == m_ProxyAddress;
    };
    Pump([&] { return initialised; });
    ASSERT_TRUE(initialised);
    ASSERT_EQ(m_Manager->GetConnectionCount(), 1);
    const NetworkPlayerEntry player = m_Manager->GetPlayers()[0];
    EXPECT_TRUE(player.proxied);
    EXPECT_EQ(player.address, proxied.GetOwnAddress());

    // A client connected straight to the server names the proxied player in a forged relay.
    m_OnPacket = nullptr;
    NetKitPeer& direct = Join();
    const size_t players = m_Manager->GetPlayers().size();
    const std::vector<uint8_t> forged = Relayed(player.address, {kNetKitDisconnectionNotification});
    direct.Send(forged.data(), uint32_t(forged.size() * 8), kNetKitHighPriority, kNetKitReliableOrdered, 0,
                ServerAddress(), false);
    Pump([&] { return log.HasMessageContaining("Unhandled relayed message 19 from"); });
    EXPECT_TRUE(log.HasMessageContaining("Unhandled relayed message 19 from 127.0.0.1:" +
                                         std::to_string(direct.GetOwnAddress().port)));
    EXPECT_EQ(m_Manager->GetPlayers().size(), players);

    // The proxied client leaves: the proxy tells the server.
    proxied.Shutdown(100);
    Pump([&] { return m_Manager->GetPlayers().size() == players - 1; });
    EXPECT_TRUE(log.HasMessageContaining("A proxied client has disconnected from this server. Player ID 1"));
}

namespace
{
int s_ProxyResolutions = 0;
bool ResolveProxyToLoopback(const char*, uint32_t& binaryAddress)
{
    ++s_ProxyResolutions;
    NetKitSystemAddress loopback;
    NetKitSystemAddress::FromHost("127.0.0.1", 0, loopback);
    binaryAddress = loopback.binaryAddress;
    return true;
}

// The server password a 132 carries, or "-" for none; "?" when it is not a 132.
std::string ProxiedInitPassword(const NetKitPacket& packet)
{
    NetKitBitStream stream(packet.data, packet.length);
    uint8_t id = 0;
    int32_t version = 0;
    NetKitSystemAddress server;
    bool hasPassword = false;
    if (!stream.Read(id) || id != kNetMsgProxyInitRequest || !stream.Read(version) || !stream.Read(server) ||
        !stream.ReadBit(hasPassword))
        return "?";
    if (!hasPassword)
        return "-";
    int32_t length = 0;
    std::string password;
    if (!stream.Read(length) || length < 0 || length > 64)
        return "?";
    password.resize(size_t(length));
    stream.ReadBytes(password.data(), uint32_t(length));
    return password;
}
} // namespace

TEST_F(NetworkManagerTest, TheProxyAddressIsResolvedOnceAndAnEmptyPasswordKeepsTheServerPassword)
{
    // The proxy's default host resolves (to loopback) once; a resolved address is not asked again.
    NetKitSetHostResolver(&ResolveProxyToLoopback);
    s_ProxyResolutions = 0;
    NetKitPeer proxy;
    ASSERT_TRUE(proxy.Startup(2, 0, "127.0.0.1"));
    proxy.SetMaximumIncomingConnections(2);
    NetKitSystemAddress unresolved;
    unresolved.binaryAddress = 0;
    unresolved.port = proxy.GetOwnAddress().port;
    m_Manager->SetUseProxy(true);
    m_Manager->SetProxyAddress(unresolved);

    std::vector<std::string> passwords;
    const auto connectAndHear = [&](const char* password)
    {
        EXPECT_EQ(m_Manager->Connect("127.0.0.1", 4000, password, "127.0.0.1"), 0);
        const size_t before = passwords.size();
        const uint64_t deadline = NetKitPeer::GetTime() + 10000;
        while (passwords.size() == before && NetKitPeer::GetTime() < deadline)
        {
            m_Manager->NetworkUpdate();
            while (NetKitPacket* packet = proxy.Receive())
            {
                if (packet->data[0] == kNetMsgProxyInitRequest)
                    passwords.push_back(ProxiedInitPassword(*packet));
                proxy.DeallocatePacket(packet);
            }
        }
    };
    connectAndHear("secret");
    connectAndHear("");
    NetKitSetHostResolver(nullptr);
    EXPECT_EQ(passwords, (std::vector<std::string>{"secret", "secret"}));
    EXPECT_EQ(s_ProxyResolutions, 1);
    EXPECT_EQ(m_Manager->GetProxyAddress(), proxy.GetOwnAddress());
}
