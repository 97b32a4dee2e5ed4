// The network manager in one process: packets fed to its dispatch as if its peer had received
// them, and one real loopback connection with a kit peer of the test on the other side. Scripts'
// messages are seen by a probe component on an active game object.
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <cstring>

namespace
{
using ovrintest::NetworkManagerTest;
using ovrintest::NetworkManagerTestAddress;

// The logged number tells which byte the dispatch took as the message id: the first one, or the
// one behind a complete timestamp.
TEST_F(NetworkManagerTest, MessagesNoRuleHandlesAreLoggedUnhandled)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        int loggedID;
    };
    // Ten bytes is the shortest timestamped message: marker at 0, time at 1 to 8, inner id at 9.
    // The log must then name the inner id, 132.
    std::vector<uint8_t> timestamped(10, 0);
    timestamped[0] = kNetKitTimestamp;
    timestamped[9] = kNetMsgProxyInitRequest;
    // The first case has nine bytes, so no id can follow its timestamp and the marker itself, 27,
    // is reported. The others cover ids without a handler, both named and plain numbers.
    const Case cases[] = {
        {std::vector<uint8_t>{kNetKitTimestamp, 0, 0, 0, 0, 0, 0, 0, kNetMsgStateUpdate}, 27}, // under 10 bytes
        {timestamped, 132},
        {{kNetMsgProxyInitRequest, 0}, 132},
        {{kNetMsgProxyServerRelay}, 133},
        {{kNetMsgProxyClientRelay}, 134},
        {{108}, 108},
        {{253}, 253},
        {{254}, 254},
        {{200, 1, 2}, 200},
    };
    StartServer();
    const NetKitSystemAddress from = NetworkManagerTestAddress(9, 5123);
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        Feed(c.bytes, from);
        EXPECT_TRUE(log.HasMessageContaining("Unhandled message " + std::to_string(c.loggedID) + " from 10.0.0.9:5123"))
            << c.loggedID;
        // Exactly one entry: the packet is reported once and sets off no other message.
        EXPECT_EQ(log.EntryCount(), 1u);
    }
    EXPECT_EQ(m_Manager->GetConnectionCount(), 0);
}

// Each failure is a packet of the id byte alone, fed without starting a server or a connection.
// Scripts get that same id as the argument of OnFailedToConnect.
TEST_F(NetworkManagerTest, ConnectionFailuresReachScriptsWithTheKitID)
{
    struct Case
    {
        uint8_t id;
        const char* logged;
    };
    const Case cases[] = {
        {kNetKitConnectionAttemptFailed, "The connection request to 10.0.0.2:4000 failed."},
        {kNetKitAlreadyConnected, "Failed to connect to 10.0.0.2:4000 because this system is already connected."},
        {kNetKitNoFreeIncomingConnections, "The system we attempted to connect to is not accepting new connections."},
        {kNetKitPublicKeyMismatch, "We preset an RSA public key"},
        {kNetKitConnectionBanned, "We are banned from the system we attempted to connect to."},
        {kNetKitInvalidPassword, "The remote system is using a password and has refused our connection"},
    };
    for (const Case& c : cases)
    {
        // The probe's list grows across the loop, so it is emptied per case to let the comparison
        // below expect a single event.
        ovrintest::ProbeEvents().clear();
        ovrintest::LogCapture log;
        Feed({c.id}, NetworkManagerTestAddress(2));
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << int(c.id);
        EXPECT_EQ(Received("OnFailedToConnect"), std::vector<std::string>{"OnFailedToConnect:" + std::to_string(c.id)});
    }
}

// Walks one client through its whole life: connect, ask for initialisation, get a player entry,
// leave. The manager and the client share this thread, so each wait has to service both.
TEST_F(NetworkManagerTest, AServerAndAKitClientConnectOverLoopback)
{
    StartServer();
    NetKitPeer client;
    ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(client.Connect("127.0.0.1", m_Manager->GetPort(), "", 0));

    // Services both sides until the client sees a packet of the wanted id (none after the limit).
    auto await = [&](uint8_t wanted) {
        // Keeps the first packet whose leading byte matches and drops the rest, including any
        // drained after the match in the same round. A message is therefore only safe to wait for
        // if it cannot arrive during an earlier wait.
        std::vector<uint8_t> bytes;
        const uint64_t deadline = NetKitPeer::GetTime() + 10000;
        while (bytes.empty() && NetKitPeer::GetTime() < deadline)
        {
            m_Manager->NetworkUpdate();
            while (NetKitPacket* packet = client.Receive())
            {
                if (bytes.empty() && packet->data[0] == wanted)
                    bytes.assign(packet->data, packet->data + packet->length);
                client.DeallocatePacket(packet);
            }
        }
        return bytes;
    };
    ASSERT_FALSE(await(kNetKitConnectionRequestAccepted).empty());
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", m_Manager->GetPort(), serverAddress));
    // Sent only after the acceptance was seen, so the reply cannot have been thrown away by the
    // first await.
    NetKitBitStream request;
    request.Write(uint8_t(kNetMsgRequestClientInit));
    request.Write(int32_t(1));
    ASSERT_TRUE(client.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, serverAddress, false));

    const std::vector<uint8_t> reply = await(kNetMsgClientInit);
    ASSERT_FALSE(reply.empty());
    NetKitBitStream stream(reply.data(), uint32_t(reply.size()));
    // Skips the message id byte; the seven 32-bit fields follow it directly.
    stream.IgnoreBits(8);
    int32_t fields[7] = {};
    for (int32_t& field : fields)
        ASSERT_TRUE(stream.Read(field));
    // Version, the server's ID, the new ID, batch size and count, then batches 0 and 1.
    EXPECT_EQ(std::vector<int32_t>(fields, fields + 7), (std::vector<int32_t>{1, 0, 1, 50, 2, 0, 1}));
    // Nothing may trail the two batch indices, so the announced count of 2 matches what was sent.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    ASSERT_EQ(m_Manager->GetConnectionCount(), 1);
    const NetworkPlayerEntry player = m_Manager->GetPlayers()[0];
    EXPECT_EQ(player.playerID, 1);
    // Scope indices start at 0 while player IDs start at 1, because 0 is the server's own ID.
    EXPECT_EQ(player.scopeIndex, 0);
    EXPECT_EQ(player.guid, client.GetMyGUID().ToString());
    EXPECT_EQ(Received("OnPlayerConnected"), std::vector<std::string>{"OnPlayerConnected:1"});

    client.CloseConnection(serverAddress, true);
    // The close is only noticed while packets are exchanged, so both sides are serviced until the
    // server has dropped the player or the time is up.
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    while (m_Manager->GetConnectionCount() > 0 && NetKitPeer::GetTime() < deadline)
    {
        m_Manager->NetworkUpdate();
        while (NetKitPacket* packet = client.Receive())
            client.DeallocatePacket(packet);
    }
    EXPECT_EQ(m_Manager->GetConnectionCount(), 0);
    EXPECT_EQ(Received("OnPlayerDisconnected"), std::vector<std::string>{"OnPlayerDisconnected:1"});
    client.Shutdown(0);
}

// Player IDs are not reused but scope indices are: a newcomer takes the index that was freed and
// an ID above those handed out so far.
TEST_F(NetworkManagerTest, ALeavingPlayersScopeIndexGoesToTheNextPlayerWithAFreshID)
{
    StartServer();
    ovrintest::LogCapture log; // the replies to made-up addresses cannot be sent
    // These four get IDs 1 to 4 with scope indices 0 to 3; when player 3 leaves, index 2 becomes
    // free.
    for (uint8_t i = 1; i <= 4; ++i)
        Feed(InitRequest(), NetworkManagerTestAddress(i));
    Feed({kNetKitDisconnectionNotification}, NetworkManagerTestAddress(3));
    Feed(InitRequest(), NetworkManagerTestAddress(5));
    std::vector<std::pair<int, int>> idAndScope;
    for (const NetworkPlayerEntry& player : m_Manager->GetPlayers())
        idAndScope.emplace_back(player.playerID, player.scopeIndex);
    // The newcomer stands at the end of the table, as ID 5 with the freed index 2, and the
    // remaining players keep their order and indices.
    EXPECT_EQ(idAndScope, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {4, 3}, {5, 2}}));
    EXPECT_EQ(Received("OnPlayerDisconnected"), std::vector<std::string>{"OnPlayerDisconnected:3"});
    // One failure per request, yet the players are in the table: an undeliverable reply does not
    // undo the entry. The batches of the player who left are not handed on either. With 50 IDs to
    // a batch, ID 410 lies in batch 8 counted from 0, the first of player 5's two.
    EXPECT_EQ(log.CountMessagesContaining("Failed to send initialization message to new client"), 5u);
    // Each player got two batches of its own: player 5 the ninth and tenth.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().FindOwner(410, 0), 5);

    // A player unknown to the table.
    Feed({kNetKitConnectionLost}, NetworkManagerTestAddress(77));
    EXPECT_TRUE(log.HasMessageContaining("A client which was not in the connected player list disconnected."));
}

// The end of a connection to a former service must not be taken for a player leaving.
TEST_F(NetworkManagerTest, AServerIgnoresTheEndOfItsOldServiceConnections)
{
    StartServer();
    {
        ovrintest::LogCapture log;
        Feed(InitRequest(), NetworkManagerTestAddress(1));
    }
    // The player's own address is used on purpose. The entry can only survive if the service
    // address is checked before the player is removed.
    m_Manager->SetOldMasterServerAddress(NetworkManagerTestAddress(1));
    Feed({kNetKitDisconnectionNotification}, NetworkManagerTestAddress(1));
    EXPECT_EQ(m_Manager->GetConnectionCount(), 1);
    // Reset so that the next step rests on the facilitator address alone.
    m_Manager->SetOldMasterServerAddress(NetKitSystemAddress::Unassigned());
    m_Manager->SetOldFacilitatorAddress(NetworkManagerTestAddress(1));
    Feed({kNetKitConnectionLost}, NetworkManagerTestAddress(1));
    EXPECT_EQ(m_Manager->GetConnectionCount(), 1);
    Feed({kNetKitConnectionLost}, m_Manager->GetConnectionTesterAddress());
    EXPECT_EQ(m_Manager->GetConnectionCount(), 1);
    EXPECT_TRUE(Received("OnPlayerDisconnected").empty());
}

// The manager becomes a client purely from the reply it is fed; no Connect call comes first.
TEST_F(NetworkManagerTest, AClientTakesItsInitialisationAndLosesItsServer)
{
    NetKitBitStream reply;
    reply.Write(uint8_t(kNetMsgClientInit));
    // In order: the ignored first value, the server's ID 0, the new player ID 7, 50 IDs to a
    // batch, a count of 2, then batches 4 and 7.
    for (int32_t value : {99, 0, 7, 50, 2, 4, 7})
        reply.Write(value);
    const NetKitSystemAddress server = NetworkManagerTestAddress(1, 25000);
    Feed(reply, server);
    EXPECT_TRUE(m_Manager->IsClient());
    EXPECT_EQ(m_Manager->GetPlayerID(), 7);
    EXPECT_EQ(m_Manager->GetSendingEnabledMask(), ~0);
    // The first int32 is ignored: the client keeps its own minimum.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetMinimumAvailable(), 100);
    // ID 360 lies in batch 7 (360 / 50 = 7), which the reply gave to this player. ID 10 lies in
    // batch 0, which the reply did not list, and so it counts as the server's.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().FindOwner(360, 0), 7);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().FindOwner(10, 0), 0);
    ASSERT_EQ(m_Manager->GetConnectionCount(), 1);
    // A client's table holds one entry, for the server, with ID 0 and no guid.
    EXPECT_EQ(m_Manager->GetPlayers()[0].playerID, 0);
    EXPECT_TRUE(m_Manager->GetPlayers()[0].guid.empty());
    EXPECT_EQ(Received("OnConnectedToServer"), std::vector<std::string>{"OnConnectedToServer"});

    // Any address but the proxy's ending is the loss of the server, reported with the kit's id.
    Feed({kNetKitConnectionLost}, NetworkManagerTestAddress(8));
    EXPECT_EQ(m_Manager->GetPeerType(), kNetworkDisconnected);
    EXPECT_EQ(m_Manager->GetConnectionCount(), 0);
    EXPECT_EQ(Received("OnDisconnectedFromServer"), std::vector<std::string>{"OnDisconnectedFromServer:20"});
}

// The reply has to be checked in full before any of it is applied; otherwise a bad count could
// leave a player ID set without a connection.
TEST_F(NetworkManagerTest, AMalformedInitialisationReplyChangesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> fields;
    };
    // The first stops before the batch size. The last announces 2^30 indices but carries one; at
    // four bytes each that is 2^32 bytes, which would wrap to 0 in 32-bit arithmetic, so the count
    // has to be compared without such a product.
    const Case cases[] = {
        {"truncated header", {1, 0, 7}},
        {"negative count", {1, 0, 7, 50, -1}},
        {"count beyond the packet", {1, 0, 7, 50, 1 << 30, 4}},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream reply;
        reply.Write(uint8_t(kNetMsgClientInit));
        for (int32_t value : c.fields)
            reply.Write(value);
        ovrintest::LogCapture log;
        Feed(reply, NetworkManagerTestAddress(1));
        EXPECT_TRUE(log.HasMessageContaining("Malformed initialization reply")) << c.name;
        EXPECT_EQ(m_Manager->GetPeerType(), kNetworkDisconnected) << c.name;
        EXPECT_EQ(m_Manager->GetPlayerID(), -1) << c.name;
        EXPECT_EQ(m_Manager->GetConnectionCount(), 0) << c.name;
    }
}

// A last send time of -1 means that no state was sent yet.
TEST_F(NetworkManagerTest, StateIsSentOnlyWithARateAndSomeoneToSendTo)
{
    struct Case
    {
        float sendRate;
        bool withPlayer;
        bool sends;
    };
    // The cases share one manager, and the one that sends stands last so that the time it sets
    // cannot show up in the others.
    const Case cases[] = {{15.0f, false, false}, {0.0f, true, false}, {15.0f, true, true}};
    for (const Case& c : cases)
    {
        StartServer();
        if (c.withPlayer)
        {
            ovrintest::LogCapture log;
            Feed(InitRequest(), NetworkManagerTestAddress(1));
        }
        m_Manager->SetSendRate(c.sendRate);
        m_Manager->NetworkUpdate();
        EXPECT_EQ(m_Manager->GetLastSendTime() != -1.0f, c.sends) << c.sendRate << " " << c.withPlayer;
    }
}

// A new player starts with its groups enabled in both directions, so a false here comes from the
// group number and not from a cleared bit.
TEST_F(NetworkManagerTest, GroupsOf32AndAboveAreNeverEnabled)
{
    StartServer();
    {
        ovrintest::LogCapture log;
        Feed(InitRequest(), NetworkManagerTestAddress(1));
    }
    const NetKitSystemAddress player = NetworkManagerTestAddress(1);
    // The results fit a group cut to its low eight bits and then held against the 32 bits of the
    // mask: 256 becomes 0 and is enabled, 288 becomes 32 and is not.
    const std::pair<int, bool> cases[] = {{0, true}, {31, true}, {32, false}, {255, false}, {256, true}, {288, false}};
    for (const auto& [group, enabled] : cases)
    {
        EXPECT_EQ(m_Manager->GetReceivingGroupEnabled(player, group), enabled) << group;
        EXPECT_EQ(m_Manager->GetSendingGroupEnabled(player, group), enabled) << group;
    }
    ovrintest::LogCapture log;
    // An address without a player entry gets false even for group 0, and the failed look-up is
    // logged.
    EXPECT_FALSE(m_Manager->GetReceivingGroupEnabled(NetworkManagerTestAddress(2), 0));
    EXPECT_FALSE(m_Manager->GetSendingGroupEnabled(NetworkManagerTestAddress(2), 0));
    EXPECT_TRUE(log.HasMessageContaining("NetworkPlayer instance not found for address 10.0.0.2:4000"));
}

// The sender has no player entry here; the update still gets as far as the view look-up.
TEST_F(NetworkManagerTest, AStateUpdateForAMissingViewIsAnError)
{
    StartServer();
    struct Case
    {
        bool timestamped;
        bool truncated;
        const char* logged;
    };
    const Case cases[] = {
        {false, false, "Received state update for view id' AllocatedID: 5' but the NetworkView doesn't exist"},
        {true, false, "Received state update for view id' AllocatedID: 5' but the NetworkView doesn't exist"},
        {false, true, "truncated view id"},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream stream;
        if (c.timestamped)
        {
            // The optional prefix of nine bytes; the update must be read the same way with or
            // without it.
            stream.Write(uint8_t(kNetKitTimestamp));
            stream.Write(uint64_t(1500));
        }
        stream.Write(uint8_t(kNetMsgStateUpdate));
        // Without the view ID the message is its id byte alone, which must be reported as
        // truncated.
        if (!c.truncated)
            ASSERT_TRUE(NetworkViewID::Allocated(5).Write(stream));
        ovrintest::LogCapture log;
        Feed(stream, NetworkManagerTestAddress(1));
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
        // Two messages are expected for a missing view: one from the look-up itself and one from
        // the update that needed it.
        if (!c.truncated)
            EXPECT_TRUE(log.HasMessageContaining("View ID AllocatedID: 5 not found during lookup. Strange behaviour may occur"));
    }
}

// Runs the same server through both states: first without a quit request, where the clean-up must
// leave everything as it is, then with one.
TEST_F(NetworkManagerTest, CleanupOnQuitActsOnlyWhileQuitting)
{
    // The quit request is set on the input manager, so one has to be in its slot.
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetGameManagerSlot(kInputManagerSlot, input);
    StartServer();
    // A value other than the default of 100, so the checks can tell a kept setting from a reset
    // one.
    m_Manager->SetMinimumAllocatableViewIDs(500);
    m_Manager->CleanupOnQuit();
    EXPECT_TRUE(m_Manager->IsServer());
    EXPECT_EQ(m_Manager->GetMinimumAllocatableViewIDs(), 500);

    input->SetQuitRequested(true);
    // Quitting ends the server, shuts the peer down, restores the default minimum and tells
    // scripts about the disconnection.
    m_Manager->NetworkOnApplicationQuit();
    EXPECT_EQ(m_Manager->GetPeerType(), kNetworkDisconnected);
    EXPECT_FALSE(m_Manager->GetPeer().IsActive());
    EXPECT_EQ(m_Manager->GetMinimumAllocatableViewIDs(), 100);
    EXPECT_EQ(m_Manager->GetProxyAddress().port, 10746);
    EXPECT_EQ(m_Manager->GetFacilitatorAddress().port, 50005);
    EXPECT_EQ(Received("OnDisconnectedFromServer"), std::vector<std::string>{"OnDisconnectedFromServer:19"});
}

TEST(NetworkManagerHost, LocalAddressesLeaveOutLoopbackAndStopAtTen)
{
    // Ten slots of 16 bytes, each with room for the longest dotted address, 15 characters, and its
    // terminator.
    char output[160];
    // Filled with a visible character so that a slot the call never wrote reads as text and fails
    // the check for empty slots.
    std::memset(output, 'x', sizeof output);
    const int count = GetLocalIPv4Addresses(output);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 10);
    for (int i = 0; i < 10; ++i)
    {
        // The length is bounded by the slot, so a missing terminator cannot run into the next one.
        const std::string slot(output + i * 16, strnlen(output + i * 16, 16));
        EXPECT_NE(slot, "127.0.0.1");
        if (i >= count)
            EXPECT_TRUE(slot.empty()) << i;
        else
            EXPECT_FALSE(slot.empty()) << i;
    }
}

// A binary address of 0 stands for no IP yet, and only then is the host looked up.
TEST(NetworkManagerHost, ResolvingTheDefaultHostKeepsAnAddressThatHasAnIP)
{
    NetKitSystemAddress address = NetworkManagerTestAddress(3, 23466);
    const uint32_t before = address.binaryAddress;
    ResolveDefaultHostAddress(address, "127.0.0.1", nullptr, "no host");
    EXPECT_EQ(address.binaryAddress, before);

    // With the IP cleared the host is resolved, and the port 23466 is kept.
    address.binaryAddress = 0;
    ResolveDefaultHostAddress(address, "127.0.0.1", nullptr, "no host");
    EXPECT_EQ(address.ToString(), "127.0.0.1:23466");

    address.binaryAddress = 0;
    ovrintest::LogCapture log;
    // With neither host given there is nothing to resolve: the address stays 0 and the caller's
    // text is logged.
    ResolveDefaultHostAddress(address, nullptr, nullptr, "Failed to resolve the default host");
    EXPECT_EQ(address.binaryAddress, 0u);
    EXPECT_TRUE(log.HasMessageContaining("Failed to resolve the default host"));
}
} // namespace
