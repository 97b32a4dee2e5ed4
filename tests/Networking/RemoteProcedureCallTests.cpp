// Calls by name: the kit's call messages, and the server's forwarding, buffer and removal of
// buffered calls, seen by kit peers of the test over loopback.
#include "Runtime/Networking/NetworkView.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <cstring>

namespace
{
using ovrintest::NetworkManagerTestAddress;

// Holds its own copies of the name and payload, so a test can compare a call after RecordCall has
// returned.
struct ReceivedCall
{
    std::string name;
    std::vector<uint8_t> payload;
    // The exact length of the input. The payload is rounded up to whole bytes, so a call of 12
    // bits has 12 here and two payload bytes.
    uint32_t bits = 0;
    uint64_t timestamp = 0;
};
// The handler is a plain function without a context pointer, so it reports through this one list.
// All peers of a test that register RecordCall share it, and it outlives each test: clear it
// before counting calls.
std::vector<ReceivedCall>& ReceivedCalls()
{
    static std::vector<ReceivedCall> calls;
    return calls;
}
void RecordCall(const NetKitRPCParameters& parameters)
{
    // Rounding up keeps a last partial byte: 12 bits give (12 + 7) / 8 = 2 bytes, 16 bits also 2,
    // and a call without parameters 0.
    ReceivedCall call{parameters.functionName,
                      std::vector<uint8_t>(parameters.input, parameters.input + (parameters.numberOfBitsOfData + 7) / 8),
                      parameters.numberOfBitsOfData, parameters.remoteTimestamp};
    ReceivedCalls().push_back(call);
}

// Hands raw packets straight to a peer's decoder, without a connection. HandleRPCPacket returns
// null when the handler ran and an error text otherwise; a refused packet must leave the record
// empty.
TEST(NetKitRPC, MalformedCallMessagesAreRefusedBeforeAnyAllocation)
{
    NetKitPeer peer;
    peer.RegisterRPC("Say", &RecordCall);
    // Builds a well-formed message with WriteRPCMessage and then patches its bit count, so a row
    // can claim more bits than it carries while everything around the count stays valid. The
    // optional timestamp takes nine bytes in front: one for the identifier, eight for the time.
    // After it come one message byte, a two-byte name length, the name and the count. For "Say"
    // the count is at 0 + 1 + 2 + 3 = 6, or at 15 with a timestamp.
    auto message = [](const std::string& name, uint32_t claimedBits, uint32_t realBytes, bool timestamp) {
        NetKitBitStream stream;
        const uint64_t time = 1500;
        const std::vector<uint8_t> payload(realBytes, 0xAB);
        NetKitPeer::WriteRPCMessage(stream, name, payload.data(), realBytes * 8, timestamp ? &time : nullptr);
        std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        // Overwrite the bit count with the claimed one.
        const size_t countAt = (timestamp ? 9 : 0) + 1 + 2 + name.size();
        // The count is stored most significant byte first: a claim of 17 becomes 0, 0, 0, 17.
        for (int i = 0; i < 4; ++i)
            bytes[countAt + i] = uint8_t(claimedBits >> (24 - 8 * i));
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error; // null: the call runs
    };
    // The claim of 17 bits is one more than the two real bytes hold. 0xFFFFFFFF is the claim for
    // which rounding up to bytes in 32 bits would wrap: adding 7 gives 6, which is 0 whole bytes.
    // The rows written out as bytes break the header itself, which the builder cannot do.
    const Case cases[] = {
        {"a whole call", message("Say", 16, 2, false), nullptr},
        {"a timestamped call", message("Say", 8, 1, true), nullptr},
        {"more bits than the packet holds", message("Say", 17, 2, false), "holds fewer bits than it says"},
        {"a hostile bit count", message("Say", 0xFFFFFFFFu, 2, false), "holds fewer bits than it says"},
        {"a name longer than the packet", {kNetKitRemoteProcedureCall, 0xFF, 0xFF, 'S'}, "Malformed remote procedure call"},
        {"an empty name", {kNetKitRemoteProcedureCall, 0, 0, 0, 0, 0, 0}, "Malformed remote procedure call"},
        {"a short timestamp", {kNetKitTimestamp, 0, 0}, "Truncated timestamp"},
        {"an unregistered name", message("Shout", 0, 0, false), "'Shout' is not registered"},
    };
    for (const Case& c : cases)
    {
        ReceivedCalls().clear();
        const char* error = peer.HandleRPCPacket(c.bytes.data(), uint32_t(c.bytes.size()), NetworkManagerTestAddress(1));
        if (c.error == nullptr)
        {
            EXPECT_EQ(error, nullptr) << c.name;
            // Must stop the test on failure, as the next line reads the first element.
            ASSERT_EQ(ReceivedCalls().size(), 1u) << c.name;
            EXPECT_EQ(ReceivedCalls()[0].name, "Say");
        }
        else
        {
            ASSERT_NE(error, nullptr) << c.name;
            // Matches a part of the text, so the rows need not repeat the whole wording.
            EXPECT_NE(std::string(error).find(c.error), std::string::npos) << c.name << ": " << error;
            EXPECT_TRUE(ReceivedCalls().empty()) << c.name;
        }
    }
    // Holds because the last row is a refused call and the loop clears the list at the start of
    // each row. An accepted call added as the last row would leave one entry here.
    EXPECT_EQ(ReceivedCalls().size(), 0u);
}

// Adds to the loopback fixture a known set of buffered calls and a view of what is left of them.
// The tests drive m_Manager as the server, either directly or through Feed with a made-up sender
// address.
class RemoteProcedureCallTest : public ovrintest::NetworkLoopbackTest
{
protected:
    // The list of received calls is static, so calls of an earlier test would otherwise be counted
    // in this one.
    void SetUp() override
    {
        NetworkLoopbackTest::SetUp();
        ReceivedCalls().clear();
    }
    // Fills the buffer with four calls that differ in what can select them: "A" and "B" share view
    // 60 but not player or group, "Instantiate" has no view of its own, and "C" has group 33,
    // which has no bit in a 32-bit mask. Call it after StartServer, which empties the buffer.
    void AddEntries()
    {
        const uint8_t payload[] = {1, 2};
        struct Entry
        {
            const char* name;
            NetworkViewID view;
            int player;
            int group;
        };
        const Entry entries[] = {{"A", NetworkViewID::Allocated(60), 1, 0},
                                 {"B", NetworkViewID::Allocated(60), 2, 1},
                                 {"Instantiate", NetworkViewID(), 1, 0},
                                 {"C", NetworkViewID::Allocated(61), 1, 33}};
        for (const Entry& entry : entries)
            m_Manager->AddRPCToBuffer(entry.name, entry.player, entry.view, entry.group, payload, 16);
    }
    // Keeps the buffer's order, so comparing with a list also checks that removal leaves the
    // remaining calls in their order.
    std::vector<std::string> BufferNames() const
    {
        std::vector<std::string> names;
        for (const RPCBufferEntry& entry : m_Manager->GetRPCBuffer())
            names.push_back(entry.name);
        return names;
    }

};

// Player -1 and a default view ID stand for any player and any view, and bit n of the mask selects
// group n. The conditions combine: with player 1 and a full mask, "A" and "Instantiate" go, "B"
// stays as player 2's, and "C" stays although it is player 1's, because no mask bit reaches its
// group.
TEST_F(RemoteProcedureCallTest, RemovingBufferedCallsByPlayerViewAndGroup)
{
    struct Case
    {
        const char* name;
        int player;
        NetworkViewID view;
        uint32_t mask;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"everything", -1, NetworkViewID(), ~0u, {"C"}}, // group 33 never matches
        {"by view: instantiations stay", -1, NetworkViewID::Allocated(60), ~0u, {"Instantiate", "C"}},
        {"by player: instantiations go", 1, NetworkViewID(), ~0u, {"B", "C"}},
        {"by group", -1, NetworkViewID(), 1u << 1, {"A", "Instantiate", "C"}},
    };
    for (const Case& c : cases)
    {
        // A fresh server each time: its start empties the buffer.
        StartServer();
        AddEntries();
        m_Manager->RemoveRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(BufferNames(), c.left) << c.name;
    }
}

// Sends the removal as a network message instead of calling RemoveRPCs. The sender's address
// decides the player: -1 narrows to the sender's own calls, while naming another player or the
// server's ID 0 is refused with a log line and leaves the buffer as it was.
TEST_F(RemoteProcedureCallTest, ARemoveRequestFromAPlayerReachesOnlyTheCallsItBuffered)
{
    const NetKitSystemAddress player1 = NetworkManagerTestAddress(7);
    constexpr const char* kRefused = "Command was ignored.";
    struct Case
    {
        const char* name;
        NetKitSystemAddress from;
        int player;
        NetworkViewID view;
        std::vector<std::string> left;
        bool refused;
    };
    const Case cases[] = {
        // "A", "Instantiate" and "C" are player 1's, "B" player 2's; "C" is of group 33.
        {"everything of any player: its own", player1, -1, NetworkViewID(), {"B", "C"}, false},
        {"its own by ID", player1, 1, NetworkViewID(), {"B", "C"}, false},
        {"by view: only its own call of the view", player1, -1, NetworkViewID::Allocated(60), {"B", "Instantiate", "C"}, false},
        {"another player's", player1, 2, NetworkViewID(), {"A", "B", "Instantiate", "C"}, true},
        {"the server's", player1, 0, NetworkViewID(), {"A", "B", "Instantiate", "C"}, true},
        {"a sender that is no player", NetworkManagerTestAddress(9), -1, NetworkViewID(), {"A", "B", "Instantiate", "C"}, true},
    };
    for (const Case& c : cases)
    {
        // A fresh server each time: its start empties the buffer.
        StartServer();
        {
            // Takes the log of the joining handshake in a scope of its own, so the capture further
            // down holds just what the remove request caused.
            ovrintest::LogCapture quiet;
            Feed(InitRequest(), player1);
        }
        // The rows rest on this ID: AddEntries gives "A", "Instantiate" and "C" to player 1, and
        // they must belong to this sender.
        ASSERT_EQ(m_Manager->GetPlayerIDFromAddress(player1), 1);
        AddEntries();
        // The message is its identifier, a 32-bit player, the compact view ID and a 32-bit group
        // mask. Both view IDs used here take the 16-bit form, which makes 11 bytes in all.
        NetKitBitStream message;
        message.Write(uint8_t(kNetMsgRemoveRPCs));
        message.Write(int32_t(c.player));
        ASSERT_TRUE(c.view.Write(message));
        message.Write(~0u);
        ovrintest::LogCapture log;
        Feed(message, c.from);
        EXPECT_EQ(BufferNames(), c.left) << c.name;
        EXPECT_EQ(log.HasMessageContaining(kRefused), c.refused) << c.name;
    }
    {
        ovrintest::LogCapture log;
        // Two bytes after the identifier are too few for the 32-bit player, so decoding fails at
        // the first field.
        Feed({kNetMsgRemoveRPCs, 0, 0}, player1);
        EXPECT_TRUE(log.HasMessageContaining("Malformed remove RPCs command from 10.0.0.7:4000"));
    }
    // Not a server: there is no buffer, and the request is not sent on as this peer's own.
    m_Manager->Disconnect(0);
    ovrintest::LogCapture log;
    // A complete request in raw bytes: player -1, sixteen zero bits for the default view ID, and a
    // full mask. Since it would decode, the outcome depends on the manager's role and not on the
    // message.
    Feed({kNetMsgRemoveRPCs, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, player1);
    EXPECT_TRUE(log.HasMessageContaining("Unhandled message 130 from 10.0.0.7:4000"));
    EXPECT_FALSE(log.HasMessageContaining("remove RPCs")) << log.ConsoleText();
}

// Follows one call through the server: relayed at once to a connected player, kept in the buffer,
// and replayed to a player who joins later. It then checks calls addressed to one player by ID.
TEST_F(RemoteProcedureCallTest, ForwardedCallsKeepTheirTimeAndBufferedOnesReachLateJoiners)
{
    NetKitPeer& early = Join(&RecordCall);
    (void)early;
    const uint8_t payload[] = {0x12, 0x50}; // 12 bits, the last four at the top of their byte
    // From a made-up sender, so the one connected player is among the others.
    const uint64_t sentAt = m_Manager->GetTimestamp() - 250;
    m_Manager->PerformRPCRelay("Say", kRPCTargetOthers | kRPCBuffered, NetworkViewID::Allocated(60), 0, sentAt,
                               NetworkManagerTestAddress(1), payload, 12);
    // Neither this call nor the next may reach the client or add to the buffer, so the counts of
    // one below cover them too.
    m_Manager->PerformRPCRelay("Say", kRPCTargetSelf, NetworkViewID::Allocated(60), 0, sentAt,
                               NetworkManagerTestAddress(1), payload, 12);
    m_Manager->PerformRPCRelay("Say", kRPCTargetPlayer, NetworkViewID::Allocated(60), 0, sentAt,
                               NetworkManagerTestAddress(1), payload, 12);
    Pump([&] { return !ReceivedCalls().empty(); });
    ASSERT_EQ(ReceivedCalls().size(), 1u); // targets 0 and 3 are not forwarded
    EXPECT_EQ(ReceivedCalls()[0].bits, 12u);
    EXPECT_EQ(ReceivedCalls()[0].payload, (std::vector<uint8_t>{0x12, 0x50}));
    // The sender's time, read in the receiver's clock (one process: the same clock, within the
    // round-trip estimate).
    EXPECT_NEAR(double(ReceivedCalls()[0].timestamp), double(sentAt), 100.0);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    // The made-up sender is no connected player, so its buffered call is recorded under -1.
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].playerID, -1);

    ReceivedCalls().clear();
    // Taken before the join, so a replay stamped on sending cannot be earlier, apart from the
    // clock estimate. The original sentAt lies at least 250 before this and would fail the check
    // below even with its 100 of slack.
    const uint64_t joinedAt = m_Manager->GetTimestamp();
    Join(&RecordCall);
    Pump([&] { return !ReceivedCalls().empty(); });
    // Both clients record into the same list, so a count of one also shows that the early player
    // did not get the call again.
    ASSERT_EQ(ReceivedCalls().size(), 1u);
    EXPECT_EQ(ReceivedCalls()[0].name, "Say");
    EXPECT_EQ(ReceivedCalls()[0].payload, (std::vector<uint8_t>{0x12, 0x50}));
    // A replayed call carries the time the server sent it.
    EXPECT_GE(double(ReceivedCalls()[0].timestamp) + 100.0, double(joinedAt));

    // A call for one player goes to that player alone; an unknown player is an error.
    ReceivedCalls().clear();
    // Player 2 is the client that joined second. Had both clients run the call, the shared list
    // would hold two entries.
    m_Manager->PerformRPCSpecificTarget("Say", payload, 12, 2);
    Pump([&] { return !ReceivedCalls().empty(); });
    EXPECT_EQ(ReceivedCalls().size(), 1u);
    ovrintest::LogCapture log;
    m_Manager->PerformRPCSpecificTarget("Say", payload, 12, 9);
    EXPECT_TRUE(log.HasMessageContaining("Couldn't relay RPC call 'Say' because the player 9 is not connected"));
}

TEST_F(RemoteProcedureCallTest, ACallMessageTheManagerCannotDecodeIsLogged)
{
    ovrintest::LogCapture log;
    // The bytes are the message identifier, the name length 3 in two bytes, the name and a bit
    // count of 0. The packet is well formed; it fails because the name is unknown to the manager's
    // peer.
    Feed({kNetKitRemoteProcedureCall, 0, 3, 'S', 'a', 'y', 0, 0, 0, 0}, NetworkManagerTestAddress(1));
    EXPECT_TRUE(log.HasMessageContaining("Remote procedure call 'Say' is not registered"));
}
} // namespace

namespace
{
// A client asks the server to pass a call to one player. The server must take the target's ID out
// of the payload, clear the flag that announced it, and send on everything else bit for bit.
TEST_F(RemoteProcedureCallTest, ACallForOnePlayerIsPassedOnWithItsRelayDoneAndNotRunHere)
{
    Join(&RecordCall); // player 1
    // Makes the name known to the manager's side, so the fed message gets past the check that the
    // preceding test sees fail.
    NetworkView::RegisterRPCName("Say");
    NetKitBitStream payload;
    ASSERT_TRUE(NetworkViewID::Allocated(60).Write(payload));
    const uint8_t mode = kRPCTargetPlayer | kRPCBuffered;
    payload.WriteBits(&mode, 3);
    // Announces the target ID that follows. With a view ID of 16 bits the payload is 16 + 3 + 1 +
    // 32 + 32 + 1 = 85 bits.
    payload.WriteBit(true);
    payload.Write(int32_t(1));
    payload.Write(int32_t(0x01020304)); // the parameters
    // One bit after the parameters leaves the payload at an odd length, so a relay that rounded to
    // bytes or lost the tail would show.
    payload.WriteBit(true);
    NetKitBitStream message;
    NetKitPeer::WriteRPCMessage(message, "Say", payload.GetData(), payload.GetNumberOfBitsUsed(), nullptr);
    Feed(message, NetworkManagerTestAddress(5));
    Pump([&] { return !ReceivedCalls().empty(); });
    ASSERT_EQ(ReceivedCalls().size(), 1u);

    NetKitBitStream expected;
    NetworkViewID::Allocated(60).Write(expected);
    expected.WriteBits(&mode, 3);
    // The flag is now clear and no ID follows, so the receiver gets 85 - 32 = 53 bits. The mode
    // bits still name the original target.
    expected.WriteBit(false);
    expected.Write(int32_t(0x01020304));
    expected.WriteBit(true);
    EXPECT_EQ(ReceivedCalls()[0].bits, expected.GetNumberOfBitsUsed());
    EXPECT_EQ(ReceivedCalls()[0].payload,
              std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()));
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty()); // a relay is never buffered
}
} // namespace

namespace
{
// Each call carries its index, so a lost, repeated or reordered call shows as a wrong value at
// some position.
TEST_F(RemoteProcedureCallTest, ReliableCallsArriveCompleteAndInOrderDespiteLossAndDelay)
{
    NetKitPeer& client = Join(&RecordCall);
    // Set after Join, so the connection itself is made under normal conditions and just the calls
    // meet the loss and delay.
    client.SetSimulatedConditions(0.1f, 50);
    constexpr int kCalls = 40;
    for (int32_t i = 0; i < kCalls; ++i)
    {
        NetKitBitStream payload;
        payload.Write(i);
        m_Manager->PerformRPCSpecificTarget("Say", payload.GetData(), payload.GetNumberOfBitsUsed(), 1);
    }
    Pump([&] { return ReceivedCalls().size() >= size_t(kCalls); });
    ASSERT_EQ(ReceivedCalls().size(), size_t(kCalls));
    for (int32_t i = 0; i < kCalls; ++i)
    {
        NetKitBitStream payload;
        // Rebuilds a stream from the recorded bytes with the exact bit count, so Read takes the
        // integer in the form in which Write stored it.
        payload.SetBits(ReceivedCalls()[size_t(i)].payload.data(), ReceivedCalls()[size_t(i)].bits);
        // Differs from every index sent, so a Read that left it untouched could not pass.
        int32_t value = -1;
        ASSERT_TRUE(payload.Read(value));
        EXPECT_EQ(value, i);
    }
}
} // namespace
