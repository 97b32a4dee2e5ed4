// Two kit peers in one process on 127.0.0.1 ephemeral ports, serviced in turn on the test's thread
// until the awaited packet arrives (bounded, no sleeps).
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Holds a copy of a packet that outlives it: AwaitPacket fills this before it hands the kit's
// packet back, so a test can still read the sender and the bytes afterwards.
struct ReceivedPacket
{
    NetKitSystemAddress from;
    NetKitGUID guid;
    std::vector<uint8_t> bytes;
};

// Bounds each wait, not a whole test: every AwaitPacket and PeerPair::Connect call computes a
// fresh deadline from it, so 300 awaited messages get up to 10 seconds each.
constexpr uint64_t kWaitLimitMs = 10000;

// Services every peer, keeping what each received, until one packet of the wanted first byte
// reaches the peer watched (answers it) or the limit passes (answers none).
std::unique_ptr<ReceivedPacket> AwaitPacket(NetKitPeer& watched, uint8_t firstByte, std::vector<NetKitPeer*> others = {})
{
    const uint64_t deadline = NetKitPeer::GetTime() + kWaitLimitMs;
    while (NetKitPeer::GetTime() < deadline)
    {
        // What the other peers receive is thrown away unread. A test that needs a packet from one
        // of them has to pass that peer as the watched one instead.
        for (NetKitPeer* other : others)
        {
            while (NetKitPacket* packet = other->Receive())
                other->DeallocatePacket(packet);
        }
        while (NetKitPacket* packet = watched.Receive())
        {
            auto received = std::make_unique<ReceivedPacket>();
            received->from = packet->systemAddress;
            received->guid = packet->guid;
            received->bytes.assign(packet->data, packet->data + packet->length);
            // bitSize counts bits and length counts bytes, so a 5-byte message must report 40. A
            // mismatch is recorded as a failure, but the wait goes on.
            EXPECT_EQ(packet->bitSize, packet->length * 8);
            watched.DeallocatePacket(packet);
            // Packets with another first byte are already released here and are lost to later
            // calls. Packets queued behind the match stay in the peer, because the function
            // returns at once; this lets a test collect a series one call at a time.
            if (received->bytes[0] == firstByte)
                return received;
        }
        NetKitPeer::Sleep(0);
    }
    return nullptr;
}

// A started server and client that are not yet connected; a test calls Connect for that. Both bind
// to port 0, so no test depends on a fixed port being free.
struct PeerPair
{
    NetKitPeer server;
    NetKitPeer client;
    uint16_t serverPort = 0;

    explicit PeerPair(uint16_t maxIncoming = 4, const char* password = "")
    {
        EXPECT_TRUE(server.Startup(8, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(maxIncoming);
        server.SetIncomingPassword(password, uint32_t(std::strlen(password)));
        EXPECT_TRUE(client.Startup(2, 0, "127.0.0.1"));
        // The port is known only once Startup has bound the socket, so it has to be read back here
        // rather than chosen beforehand.
        serverPort = server.GetOwnAddress().port;
    }
    // Connects and answers the client's outcome id (0 when none arrived).
    uint8_t Connect(const char* password = "")
    {
        // A true result means only that the attempt has begun. Acceptance or refusal arrives later
        // as a packet, which the loop below waits for.
        EXPECT_TRUE(client.Connect("127.0.0.1", serverPort, password, uint32_t(std::strlen(password))));
        const uint64_t deadline = NetKitPeer::GetTime() + kWaitLimitMs;
        while (NetKitPeer::GetTime() < deadline)
        {
            while (NetKitPacket* packet = server.Receive())
            {
                // The server may report the new connection before the client learns its outcome.
                // Its ids are kept so that a test can still check a notice this loop has consumed.
                serverSaw.push_back(packet->data[0]);
                server.DeallocatePacket(packet);
            }
            // The first packet the client receives is taken as the outcome, whatever its id, so an
            // unexpected packet shows up as a wrong outcome instead of being skipped.
            if (NetKitPacket* packet = client.Receive())
            {
                const uint8_t id = packet->data[0];
                client.DeallocatePacket(packet);
                return id;
            }
        }
        return 0;
    }
    std::vector<uint8_t> serverSaw;
};
} // namespace

TEST(NetKitPeer, HandshakeOutcomesAreTheKitsIds)
{
    struct Case
    {
        const char* name;
        const char* serverPassword;
        const char* clientPassword;
        uint16_t maxIncoming;
        uint8_t outcome;
    };
    // The wrong passwords fail in different ways. "open" is a prefix of "open sesame", so a
    // comparison that stopped at the shorter length would accept it; "open sesamf" has the same 11
    // characters, so a check of the length alone would accept it.
    const Case cases[] = {
        {"no password", "", "", 4, kNetKitConnectionRequestAccepted},
        {"the right password", "open sesame", "open sesame", 4, kNetKitConnectionRequestAccepted},
        {"a wrong password", "open sesame", "open", 4, kNetKitInvalidPassword},
        {"a password wrong in its last letter", "open sesame", "open sesamf", 4, kNetKitInvalidPassword},
        {"a password where none is set", "", "x", 4, kNetKitInvalidPassword},
        {"no password where one is set", "secret", "", 4, kNetKitInvalidPassword},
        {"no incoming connections allowed", "", "", 0, kNetKitNoFreeIncomingConnections},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own pair, so the connection counts checked below start from zero and
        // no password carries over.
        PeerPair pair(c.maxIncoming, c.serverPassword);
        EXPECT_EQ(pair.Connect(c.clientPassword), c.outcome) << c.name;
        const bool accepted = c.outcome == kNetKitConnectionRequestAccepted;
        NetKitSystemAddress serverAddress;
        ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
        EXPECT_EQ(pair.client.IsConnected(serverAddress), accepted) << c.name;
        if (accepted)
        {
            EXPECT_EQ(pair.client.GetGuidFromSystemAddress(serverAddress), pair.server.GetMyGUID()) << c.name;
            // The server reports the new connection, with the client's GUID.
            if (pair.serverSaw.empty())
            {
                // Reached when the client had its outcome before the server's notice was read.
                // Only this path can compare GUIDs, since serverSaw keeps nothing but the ids.
                auto incoming = AwaitPacket(pair.server, kNetKitNewIncomingConnection, {&pair.client});
                ASSERT_NE(incoming, nullptr) << c.name;
                EXPECT_EQ(incoming->guid, pair.client.GetMyGUID()) << c.name;
            }
            else
            {
                EXPECT_EQ(pair.serverSaw[0], kNetKitNewIncomingConnection) << c.name;
            }
            EXPECT_EQ(pair.server.GetConnectionCount(), 1u) << c.name;
        }
        else
        {
            // A refused peer never shows up as a connection on the server.
            for (uint8_t id : pair.serverSaw)
                EXPECT_NE(id, kNetKitNewIncomingConnection) << c.name;
            EXPECT_EQ(pair.server.GetConnectionCount(), 0u) << c.name;
        }
    }
}

TEST(NetKitPeer, GUIDsAreRandomAndNeverUnassigned)
{
    NetKitPeer first;
    NetKitPeer second;
    // Neither peer has been started, so the GUID must exist from construction on.
    EXPECT_NE(first.GetMyGUID(), second.GetMyGUID());
    EXPECT_NE(first.GetMyGUID().g, NetKitGUID::kUnassigned);
}

TEST(NetKitPeer, ConnectionLimitCountsEstablishedPlayers)
{
    // With a limit of 1, the pair's own client takes the only place, and the late peer must be
    // turned away even though its request is otherwise valid.
    PeerPair pair(1);
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitPeer late;
    ASSERT_TRUE(late.Startup(2, 0, "127.0.0.1"));
    ASSERT_TRUE(late.Connect("127.0.0.1", pair.serverPort, "", 0));
    auto outcome = AwaitPacket(late, kNetKitNoFreeIncomingConnections, {&pair.server, &pair.client});
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(pair.server.GetConnectionCount(), 1u);
}

TEST(NetKitPeer, ConnectingTwiceReportsAlreadyConnected)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    // Connect also expects the client's second attempt to begin successfully, so the repeat is
    // reported through a packet and not through the return value.
    EXPECT_EQ(pair.Connect(), kNetKitAlreadyConnected);
}

TEST(NetKitPeer, AnAttemptNobodyAnswersFails)
{
    NetKitPeer silent;
    ASSERT_TRUE(silent.Startup(2, 0, "127.0.0.1"));
    // Borrowing the port of a peer that really held it gives a port that was free a moment ago,
    // without guessing a number.
    const uint16_t deadPort = silent.GetOwnAddress().port;
    silent.Shutdown(0); // the port now answers nothing

    NetKitPeer client;
    ASSERT_TRUE(client.Startup(2, 0, "127.0.0.1"));
    ASSERT_TRUE(client.Connect("127.0.0.1", deadPort, "", 0, 3, 100));
    EXPECT_NE(AwaitPacket(client, kNetKitConnectionAttemptFailed), nullptr);
    // A name that cannot be resolved fails in the call itself, unlike the unanswered attempt
    // above, which begins and reports its failure later by packet.
    EXPECT_FALSE(client.Connect("no such host name.invalid", 1, "", 0));
}

TEST(NetKitPeer, ClosingAConnectionNotifiesTheOtherSide)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    // Passing true asks for the other side to be told. The client's own view changes at once,
    // before either peer is serviced again, while the server learns of it only from the packet
    // awaited below.
    pair.client.CloseConnection(serverAddress, true);
    EXPECT_FALSE(pair.client.IsConnected(serverAddress));
    auto ended = AwaitPacket(pair.server, kNetKitDisconnectionNotification, {&pair.client});
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->guid, pair.client.GetMyGUID());
    EXPECT_EQ(pair.server.GetConnectionCount(), 0u);
}

TEST(NetKitPeer, ReliableOrderedMessagesArriveCompleteAndInOrder)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    constexpr uint32_t kMessages = 300;
    for (uint32_t i = 0; i < kMessages; ++i)
    {
        NetKitBitStream message;
        message.Write<uint8_t>(200);
        message.Write<uint32_t>(i);
        // Ordering channels 0 and 5 and the unordered reliable channel all deliver every message.
        const NetKitReliability reliability = i % 3 == 2 ? kNetKitReliable : kNetKitReliableOrdered;
        // The remainder of i by 3 picks the route: 0, 3, 6 go ordered on channel 0; 1, 4, 7
        // ordered on channel 5; 2, 5, 8 reliable without order. Each route carries 100 of the 300
        // messages.
        ASSERT_TRUE(pair.client.Send(message, kNetKitHighPriority, reliability, uint8_t(i % 3 == 1 ? 5 : 0), serverAddress, false));
    }
    // Holds the last index plus one for each route, so 0 means nothing has arrived yet. After
    // index 3 the entry is 4; a late index 0 would give 1, which is below 4 and fails. The third
    // entry stays unused, since that route promises no order.
    std::vector<uint32_t> perChannelLast(3, 0);
    // Catches duplicates, and losses with them: 300 arrivals, each below 300 and none seen before,
    // must be all the messages.
    std::vector<uint8_t> seen(kMessages, 0);
    for (uint32_t received = 0; received < kMessages; ++received)
    {
        auto packet = AwaitPacket(pair.server, 200, {&pair.client});
        ASSERT_NE(packet, nullptr) << received;
        // One byte of id and four of index.
        ASSERT_EQ(packet->bytes.size(), 5u);
        NetKitBitStream stream(packet->bytes.data(), uint32_t(packet->bytes.size()));
        uint8_t id = 0;
        uint32_t index = 0;
        ASSERT_TRUE(stream.Read(id) && stream.Read(index));
        // Has to stop the test rather than merely record a failure, because index is used as a
        // subscript into seen right after.
        ASSERT_LT(index, kMessages);
        EXPECT_EQ(seen[index], 0) << index;
        seen[index] = 1;
        if (index % 3 != 2)
        {
            EXPECT_GE(index + 1, perChannelLast[index % 3]) << index; // ordered within its channel
            perChannelLast[index % 3] = index + 1;
        }
    }
}

TEST(NetKitPeer, SendsThatCannotBeQueuedFail)
{
    PeerPair pair;
    const uint8_t message[] = {200, 1};
    NetKitSystemAddress nobody;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", 1, nobody));
    EXPECT_FALSE(pair.client.Send(message, 16, kNetKitHighPriority, kNetKitReliableOrdered, 0, nobody, false));
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    EXPECT_FALSE(pair.client.Send(message, 0, kNetKitHighPriority, kNetKitReliableOrdered, 0, serverAddress, false));
    // The number of channels is itself the first channel out of range, as channels count from 0.
    EXPECT_FALSE(pair.client.Send(message, 16, kNetKitHighPriority, kNetKitReliableOrdered, kNetKitOrderingChannels, serverAddress, false));
    EXPECT_FALSE(pair.client.Send(message, 16, kNetKitHighPriority, NetKitReliability(9), 0, serverAddress, false));
    // A broadcast to all but the only connection reaches nobody.
    EXPECT_FALSE(pair.client.Send(message, 16, kNetKitHighPriority, kNetKitReliableOrdered, 0, serverAddress, true));
    // In a broadcast the address names the peer to leave out. The unassigned address leaves out
    // nobody, so the server is reached and the send succeeds.
    EXPECT_TRUE(pair.client.Send(message, 16, kNetKitHighPriority, kNetKitReliableOrdered, 0, NetKitSystemAddress::Unassigned(), true));
    pair.client.Shutdown(0);
    EXPECT_FALSE(pair.client.IsActive());
    EXPECT_FALSE(pair.client.Send(message, 16, kNetKitHighPriority, kNetKitReliableOrdered, 0, serverAddress, false));
}

TEST(NetKitPeer, TimestampsArriveInTheReceiversClock)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    // Both peers share this process's clock, so the offset is at most a round trip.
    EXPECT_LE(std::abs(pair.client.GetClockOffset(serverAddress)), 600);
    const uint64_t sent = NetKitPeer::GetTime();
    NetKitBitStream message;
    // The timestamp id must come first, followed by the 8-byte time and then the message's own id:
    // byte 0, bytes 1 to 8 and byte 9, 10 bytes in all.
    message.Write<uint8_t>(kNetKitTimestamp);
    message.Write<uint64_t>(sent);
    message.Write<uint8_t>(201);
    ASSERT_TRUE(pair.client.Send(message, kNetKitHighPriority, kNetKitReliableOrdered, 0, serverAddress, false));
    auto packet = AwaitPacket(pair.server, kNetKitTimestamp, {&pair.client});
    ASSERT_NE(packet, nullptr);
    ASSERT_EQ(packet->bytes.size(), 10u);
    EXPECT_EQ(packet->bytes[9], 201);
    NetKitBitStream stream(packet->bytes.data(), 10);
    stream.IgnoreBits(8);
    uint64_t received = 0;
    ASSERT_TRUE(stream.Read(received));
    const int64_t senderOffset = pair.server.GetClockOffset(pair.client.GetOwnAddress());
    // The receiver sees the sent time less its offset to the sender. With 5000 sent and an offset
    // of 3 it reads 4997; with -3 the unsigned subtraction wraps around and gives 5003.
    EXPECT_EQ(received, sent - uint64_t(senderOffset));
}

TEST(NetKitPeer, UnderLossAndDelayReliableMessagesArriveInOrderAndSequencedOnesOnlyMoveForward)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    // Set only after connecting, so the handshake is not exposed to the loss and the test measures
    // message delivery alone.
    pair.client.SetSimulatedConditions(0.1f, 50);
    pair.server.SetSimulatedConditions(0.1f, 50);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    constexpr uint32_t kMessages = 100;
    const uint64_t firstSent = NetKitPeer::GetTime();
    for (uint32_t i = 0; i < kMessages; ++i)
    {
        for (uint8_t id : {uint8_t(210), uint8_t(211)})
        {
            NetKitBitStream message;
            message.Write<uint8_t>(id);
            message.Write<uint32_t>(i);
            const NetKitReliability reliability = id == 210 ? kNetKitReliableOrdered : kNetKitUnreliableSequenced;
            ASSERT_TRUE(pair.client.Send(message, kNetKitHighPriority, reliability, 1, serverAddress, false));
        }
    }
    uint32_t nextReliable = 0;
    // Starts below every index, so that index 0 passes the strict comparison; it is signed for
    // that reason.
    int64_t lastSequenced = -1;
    uint64_t firstArrival = 0;
    const uint64_t deadline = NetKitPeer::GetTime() + kWaitLimitMs;
    // AwaitPacket would discard the ids it was not asked for, and here both streams have to be
    // checked as they interleave. The loop ends with the last reliable message, so sequenced ones
    // may still be missing.
    while (nextReliable < kMessages && NetKitPeer::GetTime() < deadline)
    {
        while (NetKitPacket* packet = pair.client.Receive())
            pair.client.DeallocatePacket(packet);
        while (NetKitPacket* packet = pair.server.Receive())
        {
            NetKitBitStream stream(packet->data, packet->length);
            uint8_t id = 0;
            uint32_t index = 0;
            const bool read = stream.Read(id) && stream.Read(index);
            // Released after the reads but before the assertion, which leaves the function when it
            // fails and would otherwise skip the release.
            pair.server.DeallocatePacket(packet);
            ASSERT_TRUE(read);
            if (firstArrival == 0)
                firstArrival = NetKitPeer::GetTime();
            if (id == 210)
            {
                // Demands the exact next index, so a gap, a repeat or a swap fails at once.
                ASSERT_EQ(index, nextReliable);
                ++nextReliable;
            }
            else if (id == 211)
            {
                // Gaps are allowed here: 4 followed by 7 passes, but a later 5 or a second 7
                // fails.
                EXPECT_GT(int64_t(index), lastSequenced);
                lastSequenced = index;
            }
        }
    }
    EXPECT_EQ(nextReliable, kMessages);
    EXPECT_GE(firstArrival - firstSent, 50u);
    pair.client.SetSimulatedConditions(0, 0);
    pair.server.SetSimulatedConditions(0, 0);
}

TEST(NetKitPeer, ATotalLossHoldsAReliableMessageUntilTheNetworkHeals)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    pair.server.SetSimulatedConditions(1.0f, 0);
    const uint8_t message[] = {212};
    ASSERT_TRUE(pair.client.Send(message, 8, kNetKitHighPriority, kNetKitReliableOrdered, 0, serverAddress, false));
    const uint64_t lossEnds = NetKitPeer::GetTime() + 300;
    while (NetKitPeer::GetTime() < lossEnds)
    {
        while (NetKitPacket* packet = pair.client.Receive())
            pair.client.DeallocatePacket(packet);
        NetKitPacket* packet = pair.server.Receive();
        // The server is serviced throughout the 300 ms, so silence comes from the simulated loss
        // and not from packets left unread.
        ASSERT_EQ(packet, nullptr);
    }
    pair.server.SetSimulatedConditions(0, 0);
    // The test does not send again; the message can arrive only because the client still holds it
    // and repeats it, so the client must be serviced during this wait.
    EXPECT_NE(AwaitPacket(pair.server, 212, {&pair.client}), nullptr);
}

TEST(NetKitPeer, ASilentRemoteIsLostAfterTheTimeout)
{
    PeerPair pair;
    ASSERT_EQ(pair.Connect(), kNetKitConnectionRequestAccepted);
    NetKitSystemAddress serverAddress;
    ASSERT_TRUE(NetKitSystemAddress::FromHost("127.0.0.1", pair.serverPort, serverAddress));
    // Far shorter than the 10 seconds AwaitPacket allows, so the loss is reported well before the
    // wait gives up.
    pair.client.SetTimeoutTime(300, serverAddress);
    // The server drops the client without a word: the client hears nothing more.
    pair.server.CloseConnection(pair.client.GetOwnAddress(), false);
    EXPECT_EQ(pair.server.GetConnectionCount(), 0u);
    auto lost = AwaitPacket(pair.client, kNetKitConnectionLost, {&pair.server});
    ASSERT_NE(lost, nullptr);
    // The report still identifies the remote by address and GUID, although the connection itself
    // is already gone when the packet is read.
    EXPECT_EQ(lost->from, serverAddress);
    EXPECT_EQ(lost->guid, pair.server.GetMyGUID());
    EXPECT_FALSE(pair.client.IsConnected(serverAddress));
}
