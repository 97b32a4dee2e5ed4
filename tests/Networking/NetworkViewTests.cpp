// Network views on a server whose players sit at made-up addresses: each send the view attempts is
// seen as the kit's refusal ("Failed to send ..."), so who gets an initial state and who an update
// shows without a network. States packed by one view are fed back to the manager as received.
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Networking/NetworkManagerTestFixture.h"
#include "tests/Support/SceneTestSupport.h"

#include <cstring>

namespace
{
using ovrintest::NetworkManagerTestAddress;

// Drives a server's views without a network: players are added by feeding requests from chosen
// addresses, and sends are counted from the log lines of their failure. Tests that need a real
// connection derive from it or use the loopback fixture.
class NetworkViewTest : public ovrintest::NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        StartServer();
    }
    // Players join in the order given, which decides their player IDs, scope indices and ID
    // batches. The argument is only the last byte of the address.
    void AddPlayers(std::initializer_list<uint8_t> lastBytes)
    {
        ovrintest::LogCapture log; // the replies cannot be sent
        for (uint8_t last : lastBytes)
            Feed(InitRequest(), NetworkManagerTestAddress(last));
    }
    NetworkView& MakeView(const char* name, NetworkViewID id) { return ovrintest::MakeNetworkView(m_Sweeper, name, id); }
    // The sends one SendToAllButOwner attempted: initial states and updates; the log lines are
    // kept for the test.
    std::pair<size_t, size_t> Sends(NetworkView& view)
    {
        ovrintest::LogCapture log;
        view.SendToAllButOwner();
        // The capture ends with this function, so its lines are copied out for Logged to search
        // later.
        for (const ovrintest::CapturedLogEntry& entry : log.Entries())
            m_Logged.push_back(entry.message);
        return {log.CountMessagesContaining("Failed to send initial update"),
                log.CountMessagesContaining("Failed to send state update")};
    }
    // Looks for the text as a part of the lines from the Sends calls so far, not just the last
    // one.
    bool Logged(const std::string& text) const
    {
        for (const std::string& message : m_Logged)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }
    // A state as the view sends it: delta-compressed against an empty baseline, or plain.
    static std::vector<uint8_t> Packed(NetworkView& view, uint8_t id, bool delta = true)
    {
        NetKitBitStream stream;
        std::vector<uint8_t> newState;
        // The new-state buffer selects the delta form; the null after it means there is no earlier
        // state to compare with. Without the buffer the state is written plain.
        view.Pack(stream, delta ? &newState : nullptr, nullptr, 0, id);
        // Whole bytes are copied, including a partly used last one, as a packet would carry them.
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }

    std::vector<std::string> m_Logged;
};

TEST_F(NetworkViewTest, UpdatesGoOnlyWhenMovedAndNewPlayersGetAnInitialStateAtOnce)
{
    AddPlayers({1, 2});
    NetworkView& view = MakeView("Moving", NetworkViewID::Scene(1));
    Transform& transform = *view.GetGameObject().FindTransform();
    using Sent = std::pair<size_t, size_t>;
    // Neither player has had a state from this view, so both get an initial one and no update.
    EXPECT_EQ(Sends(view), Sent(2, 0));
    EXPECT_EQ(Sends(view), Sent(0, 0)); // unmoved
    transform.SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(Sends(view), Sent(0, 2));
    // The move is 0.000009 on one axis. It counts as no change, so tiny jitter costs no traffic.
    transform.SetLocalPosition(Vector3f(1.000009f, 2, 3)); // under the threshold
    EXPECT_EQ(Sends(view), Sent(0, 0));
    AddPlayers({3});
    // Only the newcomer is served; the two older players have their initial state and nothing has
    // moved enough for an update.
    EXPECT_EQ(Sends(view), Sent(1, 0));
    // After player 2 leaves, player 4 reuses its scope index and still gets an initial state.
    Feed({kNetKitDisconnectionNotification}, NetworkManagerTestAddress(2));
    AddPlayers({4});
    // Indices are given from 0, so players 1, 2 and 3 had 0, 1 and 2, and the departure freed
    // index 1.
    EXPECT_EQ(m_Manager->GetPlayers().back().scopeIndex, 1);
    // What the view remembers per scope index must be forgotten when a player leaves; otherwise
    // player 4 would pass for one already served and get updates with no state to build on.
    EXPECT_EQ(Sends(view), Sent(1, 0));
}

TEST_F(NetworkViewTest, WhoIsSentTheState)
{
    // owner is the last address byte of a player; initials is the number of players a first send
    // should try to reach.
    struct Case
    {
        const char* name;
        uint8_t owner; // 0: the server
        int group;
        size_t initials;
    };
    // With three players, an owner among them leaves 3 - 1 = 2 receivers. Groups 31 and 32 are the
    // two sides of the border: 31 is still sent, 32 is not.
    const Case cases[] = {
        {"every player", 0, 0, 3},
        {"all but the owner", 2, 0, 2},
        {"group 31", 0, 31, 3},
        {"group 32 never", 0, 32, 0},
        {"group 256 as group 0", 0, 256, 3},
    };
    AddPlayers({1, 2, 3});
    uint32_t id = 1;
    for (const Case& c : cases)
    {
        // Each case takes a new view with its own scene ID, so no initial state sent in an earlier
        // case can hide one here.
        NetworkView& view = MakeView(c.name, NetworkViewID::Scene(id++));
        if (c.owner != 0)
            view.SetOwnerAddress(NetworkManagerTestAddress(c.owner));
        view.SetGroup(c.group);
        EXPECT_EQ(Sends(view).first, c.initials) << c.name;
    }
}

TEST_F(NetworkViewTest, ScopeBeyondTheSetCountsAsInScope)
{
    NetworkView& view = MakeView("Scoped", NetworkViewID::Scene(1));
    // Nothing has been set yet, so any index lies beyond the set and counts as in scope.
    EXPECT_TRUE(view.GetScope(5));
    view.SetScope(2, false);
    EXPECT_FALSE(view.GetScope(2));
    // The set grew with the bits below clear; beyond it a player is in scope again.
    EXPECT_FALSE(view.GetScope(4));
    // Index 4 is inside the grown set and 9 outside it, so clearing one player can also put
    // neighbours with no explicit setting out of scope.
    EXPECT_TRUE(view.GetScope(9));
    // Out of scope: no state at all.
    AddPlayers({1});
    // The only player has scope index 0. Being out of scope holds back the initial state as well
    // as the updates.
    view.SetScope(0, false);
    EXPECT_EQ(Sends(view), (std::pair<size_t, size_t>(0, 0)));
}

TEST_F(NetworkViewTest, ReceivedStatesApplyOnlyFromTheOwnerAndAfterAnInitialState)
{
    AddPlayers({1, 2});
    NetworkView& source = MakeView("Source", NetworkViewID::Allocated(60));
    NetworkView& target = MakeView("Target", NetworkViewID::Allocated(61));
    // Player 1 owns batch 1 (IDs 50 to 99): the server's view of its object.
    EXPECT_EQ(target.GetOwnerAddress(), NetworkManagerTestAddress(1));
    Transform& moved = *source.GetGameObject().FindTransform();
    Transform& applied = *target.GetGameObject().FindTransform();
    // The target stays where it was made, so finding it at this position proves that a packet was
    // applied.
    moved.SetLocalPosition(Vector3f(4, 5, 6));
    // The source stands for the view on the owner's peer: it packs under the target's ID and,
    // disabled, is not found by it.
    source.SetEnabled(false);
    source.SetViewID(NetworkViewID::Allocated(61));

    // from is the last address byte of the sender, logged a text that must appear or null for no
    // check, and moves whether the target stands at the source's position after the step.
    struct Step
    {
        const char* name;
        uint8_t id;
        uint8_t from;
        const char* logged;
        bool moves;
    };
    // The order matters. The accepted initial state comes last, because after it a delta would no
    // longer be refused and the target would already be at the position looked for.
    const Step steps[] = {
        {"a delta before any initial state", kNetMsgStateUpdate, 1, "but no initial state has ever been sent", false},
        {"from a player that does not own it", kNetMsgInitialState, 2, "which does not own it. Packet was ignored.",
         false},
        {"the initial state from the owner", kNetMsgInitialState, 1, nullptr, true},
    };
    for (const Step& step : steps)
    {
        ovrintest::LogCapture log;
        Feed(Packed(source, step.id), NetworkManagerTestAddress(step.from));
        if (step.logged != nullptr)
            EXPECT_TRUE(log.HasMessageContaining(step.logged)) << step.name;
        // Compares two truth values, so a refused packet that moved the target fails just like an
        // accepted one that did not.
        EXPECT_EQ(applied.GetLocalPosition() == Vector3f(4, 5, 6), step.moves) << step.name;
    }
    EXPECT_TRUE(target.HasReceivedInitialState());

    // Unreliable views take updates without an initial state.
    NetworkView& unreliable = MakeView("Unreliable", NetworkViewID::Allocated(62));
    // The mode of the receiving view decides this: the same message type was refused by the target
    // above until it had an initial state.
    unreliable.SetStateSynchronization(NetworkView::kUnreliable);
    source.SetViewID(NetworkViewID::Allocated(62));
    // Packed plain, since an unreliable view cannot count on an earlier state having arrived to
    // apply a delta to.
    Feed(Packed(source, kNetMsgStateUpdate, false), NetworkManagerTestAddress(1));
    EXPECT_EQ(unreliable.GetGameObject().FindTransform()->GetLocalPosition(), Vector3f(4, 5, 6));
}

TEST_F(NetworkViewTest, AnUnsupportedObservedComponentSendsItsInitialStateWithTheHeaderAlone)
{
    AddPlayers({1});
    NetworkView& view = MakeView("Camera", NetworkViewID::Scene(1));
    std::string error;
    // The probe component is not a kind the view can synchronise, so it reaches the branch that
    // has no state to write.
    view.SetObserved(AddComponentChecked(view.GetGameObject(), ComponentRuleProbe::kClassID, nullptr, error));
    // The initial state is still attempted and noted as sent, so the second pass has nothing left
    // to send.
    EXPECT_EQ(Sends(view), (std::pair<size_t, size_t>(1, 0)));
    EXPECT_EQ(Sends(view), (std::pair<size_t, size_t>(0, 0)));
    EXPECT_TRUE(Logged(
        "Network View synchronization of  ComponentRuleProbe is not supported. Pack the state manually from a script."));

    NetKitBitStream header;
    // False means that no state was written, but the header already in the stream stays: 8 + 64 +
    // 8 + 16 = 96 bits. A caller cannot take false to mean an empty stream.
    EXPECT_FALSE(view.Pack(header, nullptr, nullptr, 0, kNetMsgInitialState));
    // 27, the 64-bit time, 128 and the 16-bit compact scene ID.
    EXPECT_EQ(header.GetNumberOfBitsUsed(), 8u + 64u + 8u + 16u);
}
} // namespace

namespace
{
// A manager connected as a client to a kit server of the test over loopback.
class NetworkViewClientTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        // Calls the base of the parent class on purpose: the parent's own SetUp would start the
        // manager as a server, and here it has to connect as a client.
        NetworkManagerTest::SetUp();
        // Port 0 lets the system pick a free one, so the real port is read back from the server
        // for Connect.
        ASSERT_TRUE(m_Server.Startup(4, 0, "127.0.0.1"));
        m_Server.SetMaximumIncomingConnections(4);
        ASSERT_EQ(m_Manager->Connect("127.0.0.1", m_Server.GetOwnAddress().port, "", "127.0.0.1"), 0);
        // The manager asks for its initialisation (131); the server answers with ID 7 and batches 4 and 5.
        const uint64_t deadline = NetKitPeer::GetTime() + 10000;
        // Manager and server share this thread, so the loop has to run both in turn; waiting on
        // one alone would never finish the handshake. The deadline turns a lost connection into a
        // failure instead of a hang.
        while (!m_Manager->IsClient() && NetKitPeer::GetTime() < deadline)
        {
            m_Manager->NetworkUpdate();
            while (NetKitPacket* packet = m_Server.Receive())
            {
                if (packet->data[0] == kNetMsgRequestClientInit)
                {
                    // Kept for the test that later closes the connection from the server's side.
                    m_ClientAddress = packet->systemAddress;
                    NetKitBitStream reply;
                    reply.Write(uint8_t(kNetMsgClientInit));
                    // The loop variable's type fixes each value at 32 bits in the message. With
                    // batches of 50, batches 4 and 5 give this client IDs 200 to 299.
                    for (int32_t value : {1, 0, 7, 50, 2, 4, 5})
                        reply.Write(value);
                    m_Server.Send(reply, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet->systemAddress, false);
                }
                // Each packet received is given back to the peer that delivered it, whether it was
                // answered or not.
                m_Server.DeallocatePacket(packet);
            }
        }
        // Checked after the loop because it also ends at the deadline. A failed ASSERT here keeps
        // the test body from running without a connection.
        ASSERT_TRUE(m_Manager->IsClient());
        NetKitSystemAddress::FromHost("127.0.0.1", m_Server.GetOwnAddress().port, m_ServerAddress);
    }
    void TearDown() override
    {
        m_Server.Shutdown(0);
        NetworkManagerTest::TearDown();
    }

    NetKitPeer m_Server;
    NetKitSystemAddress m_ServerAddress;
    NetKitSystemAddress m_ClientAddress;
};

TEST_F(NetworkViewClientTest, AClientTakesStateOnlyFromItsServerAndNeverForItsOwnViews)
{
    EXPECT_EQ(m_Manager->GetPlayerID(), 7);
    EXPECT_EQ(Received("OnConnectedToServer"), std::vector<std::string>{"OnConnectedToServer"});
    // 210 / 50 is batch 4, one of the client's own, while 10 / 50 is batch 0, which it was never
    // given and so counts as the server's.
    NetworkView& own = MakeView("Own", NetworkViewID::Allocated(210));
    NetworkView& servers = MakeView("Servers", NetworkViewID::Allocated(10));
    EXPECT_EQ(own.GetOwnerAddress(), m_Manager->GetOwnAddress());
    // For a view of the server a client holds an unassigned address, not the one it is connected
    // to, so the two must not be compared to recognise the owner.
    EXPECT_EQ(servers.GetOwnerAddress().binaryAddress, 0u);
    NetworkView& source = MakeView("Source", NetworkViewID::Allocated(1));
    // Disabled, so that an arriving state finds the real view and not this one, which takes the
    // same ID in each case below.
    source.SetEnabled(false);
    source.GetGameObject().FindTransform()->SetLocalPosition(Vector3f(7, 8, 9));

    struct Case
    {
        const char* name;
        uint32_t viewID;
        bool fromServer;
        const char* logged;
        bool moves;
    };
    // The accepted state comes last: once it has moved the server's view, the refused case before
    // it could no longer be told apart.
    const Case cases[] = {
        {"its own view", 210, true, "State update for an object this players owns has been received.", false},
        // Only the server has an entry: anyone else fails the group test first.
        {"not from the server", 10, false, "ignored it because the channel 0 is disabled", false},
        {"the server's view from the server", 10, true, nullptr, true},
    };
    for (const Case& c : cases)
    {
        source.SetViewID(NetworkViewID::Allocated(c.viewID));
        ovrintest::LogCapture log;
        // The state is an initial one in each case, so a refusal is due to the owner or the sender
        // and not to a missing first state.
        Feed(Packed(source, kNetMsgInitialState), c.fromServer ? m_ServerAddress : NetworkManagerTestAddress(1));
        if (c.logged != nullptr)
            EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.name;
        NetworkView& target = c.viewID == 210 ? own : servers;
        EXPECT_EQ(target.GetGameObject().FindTransform()->GetLocalPosition() == Vector3f(7, 8, 9), c.moves) << c.name;
    }

    // A client sends to its server whatever the groups.
    own.SetGroup(40);
    // The connection event is dropped here, so the check at the end sees only what the
    // disconnection adds.
    ovrintest::ProbeEvents().clear();
    m_Logged.clear();
    {
        ovrintest::LogCapture log;
        own.Send(m_ServerAddress, false);
        EXPECT_EQ(log.CountMessagesContaining("Sending generic initial state update, broadcast off, view ID 'AllocatedID: 210'"), 1u);
        // The address is that of a running server, so unlike in the tests with invented players a
        // failure line would be a real one.
        EXPECT_EQ(log.CountMessagesContaining("Failed to send"), 0u);
    }

    // The server going away is the end of the connection for scripts.
    m_Server.CloseConnection(m_ClientAddress, true);
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    // The manager stops being a client only when its update handles the notification, so it is run
    // until then.
    while (m_Manager->IsClient() && NetKitPeer::GetTime() < deadline)
        m_Manager->NetworkUpdate();
    EXPECT_EQ(Received("OnDisconnectedFromServer"), std::vector<std::string>{"OnDisconnectedFromServer:19"});
    EXPECT_EQ(m_Manager->GetConnectionCount(), 0);
}
} // namespace

namespace
{
TEST_F(NetworkViewClientTest, AClientsRemovalOfBufferedCallsGoesToTheServer)
{
    const uint8_t payload[] = {1};
    // The entry has the same player and view as the removal below; were the client to remove calls
    // itself, this one would be the match. The length is in bits: 8 for the single byte.
    m_Manager->AddRPCToBuffer("Kept", 7, NetworkViewID::Allocated(210), 0, payload, 8);
    {
        // A view ID beyond the compact form would reach the server as another view's: nothing goes out.
        ovrintest::LogCapture log;
        // The refusal must show in both ways: the reason is logged, and the line that confirms
        // sending is absent.
        m_Manager->RemoveRPCs(7, NetworkViewID::Allocated(1u << 29), 5);
        EXPECT_TRUE(log.HasMessageContaining("the view ID AllocatedID: 536870912 does not fit a message"));
        EXPECT_FALSE(log.HasMessageContaining("Sent remove RPCs player command to server"));
    }
    {
        ovrintest::LogCapture log;
        m_Manager->RemoveRPCs(7, NetworkViewID::Allocated(210), 5);
        EXPECT_TRUE(log.HasMessageContaining("Sent remove RPCs player command to server"));
    }
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u); // nothing removed here
    std::vector<uint8_t> received;
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    while (received.empty() && NetKitPeer::GetTime() < deadline)
    {
        m_Manager->NetworkUpdate();
        while (NetKitPacket* packet = m_Server.Receive())
        {
            // Other messages may arrive from the client first, so packets are told apart by their
            // first byte and only the removal is kept.
            if (packet->data[0] == kNetMsgRemoveRPCs)
                received.assign(packet->data, packet->data + packet->length);
            m_Server.DeallocatePacket(packet);
        }
    }
    ASSERT_FALSE(received.empty());
    NetKitBitStream stream(received.data(), uint32_t(received.size()));
    // Skips the message's own ID byte; the player, the view and the group mask follow in that
    // order.
    stream.IgnoreBits(8);
    int32_t player = 0;
    NetworkViewID view;
    uint32_t mask = 0;
    ASSERT_TRUE(stream.Read(player) && view.Read(stream) && stream.Read(mask));
    EXPECT_EQ(player, 7);
    EXPECT_EQ(view, NetworkViewID::Allocated(210));
    // The mask arrives as it was given; the client does not narrow it before sending.
    EXPECT_EQ(mask, 5u);
}

TEST_F(NetworkViewTest, StoredFieldsRoundTrip)
{
    NetworkView& stored = MakeView("Stored", NetworkViewID::Scene(12));
    stored.SetStateSynchronization(NetworkView::kUnreliable);
    // Starts with a different ID and the default synchronisation, so equality afterwards can only
    // come from the bytes read.
    NetworkView& read = MakeView("Read", NetworkViewID::Allocated(3));
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    EXPECT_EQ(read.GetStateSynchronization(), NetworkView::kUnreliable);
    // The observed component is stored as a reference, so the second view ends up observing the
    // first one's component and not its own.
    EXPECT_EQ(read.GetObserved(), stored.GetObserved());
    EXPECT_EQ(read.GetViewID(), NetworkViewID::Scene(12));

    // The manager stores its debug level, send rate and prefab table, in that order.
    m_Manager->SetDebugLevel(1);
    m_Manager->SetSendRate(30.0f);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(*m_Manager);
    // Three fields of 4 bytes: the debug level at 0, the send rate at 4 and the number of prefabs
    // at 8. Changing a field or its order changes the stored format.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 1);
    float rate = 0;
    // Copied as bytes, because the buffer holds no float object that could be read through a cast
    // pointer.
    std::memcpy(&rate, bytes.data() + 4, 4);
    EXPECT_EQ(rate, 30.0f);
    EXPECT_EQ(bytes[8], 0) << "no prefab";

    // A pair: the GUID's four words, then the prefab reference; read back in GUID order.
    GameObject& prefab = m_Sweeper.MakeGameObject("Prefab");
    m_Manager->AddAssetPrefab(AssetGUID{{9, 8, 7, 6}}, &prefab);
    m_Manager->AddAssetPrefab(AssetGUID{{1, 2, 3, 4}}, &prefab);
    // A GUID already in the table keeps its first prefab, so this call must neither replace it
    // with null nor add a third entry.
    m_Manager->AddAssetPrefab(AssetGUID{{9, 8, 7, 6}}, nullptr);
    const std::vector<uint8_t> withPrefabs = ovrintest::WriteObject(*m_Manager);
    // Read from offset 8: the count, then the four words of the first GUID. GUID {1, 2, 3, 4} was
    // added second but is written first, so words[1] is 1 and words[4] is 4.
    uint32_t words[5] = {};
    std::memcpy(words, withPrefabs.data() + 8, sizeof(words));
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 1u) << "the smaller GUID first";
    EXPECT_EQ(words[4], 4u);
    auto* copy = CreateObjectFromCode<NetworkManager>();
    ovrintest::ReadObject(*copy, withPrefabs);
    ASSERT_EQ(copy->GetAssetToPrefab().size(), 2u);
    EXPECT_EQ(copy->GetAssetToPrefab().at(AssetGUID{{9, 8, 7, 6}}).Resolve(), &prefab) << "the first prefab kept";
    // The copy was created directly and not through the fixture's sweeper, so the test deletes it
    // itself.
    Object::DeleteObject(copy);
}
} // namespace

namespace
{
// Shared by the test and the recording function, which is a plain function pointer and has no
// fixture to write to. The test empties it before each case.
std::vector<std::string>& InvokedCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Stands for the scripting layer: records the view, the call and its first int parameter.
bool RecordInvokedCall(NetworkView& view, const char* name, NetKitBitStream& stream, const NetKitSystemAddress&,
                       const NetworkViewID&, uint64_t timestamp)
{
    // Stays 0 if the payload holds no int, so a lost parameter shows in the recorded text as "(0)"
    // instead of "(42)".
    int32_t parameter = 0;
    stream.Read(parameter);
    InvokedCalls().push_back(std::string(view.GetGameObject().GetName()) + "." + name + "(" + std::to_string(parameter) +
                             ") at " + std::to_string(timestamp));
    return true;
}

TEST_F(NetworkViewTest, ArrivingCallsReachTheScriptsOfTheirView)
{
    AddPlayers({1, 2});
    MakeView("Target", NetworkViewID::Allocated(60));
    // Group 32 is past the last enabled one, so calls to this view are to be ignored.
    MakeView("Muted", NetworkViewID::Allocated(61)).SetGroup(32);
    NetworkView::RegisterRPCName("Say");
    // Builds a call as a player's peer would send it: view ID, 3-bit mode and one int as the
    // payload, wrapped with the name and a timestamp of 1500.
    auto call = [&](NetworkViewID viewID, uint8_t mode) {
        NetKitBitStream payload;
        viewID.Write(payload);
        payload.WriteBits(&mode, 3);
        payload.Write(int32_t(42));
        NetKitBitStream message;
        const uint64_t time = 1500;
        NetKitPeer::WriteRPCMessage(message, "Say", payload.GetData(), payload.GetNumberOfBitsUsed(), &time);
        return std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    };
    // invoked and buffered are the complete expected results, so the refused cases also prove that
    // nothing ran and nothing was kept.
    struct Case
    {
        const char* name;
        NetworkViewID viewID;
        uint8_t mode;
        bool withInvoker;
        const char* logged;
        std::vector<std::string> invoked;
        size_t buffered;
    };
    // In the third case player 1 is the sender, so the call is passed on to player 2, whose
    // address cannot be reached; hence the logged failure. It still runs here and is still
    // buffered.
    const Case cases[] = {
        {"an unknown view", NetworkViewID::Allocated(99), 0, true,
         "Could't invoke RPC function 'Say' because the networkView 'AllocatedID: 99' doesn't exist", {}, 0},
        {"a disabled group", NetworkViewID::Allocated(61), 0, true,
         "RPC Say is ignored since the group of the network view is disabled.", {}, 0},
        {"to all, buffered", NetworkViewID::Allocated(60), kRPCTargetAll | kRPCBuffered, true,
         "Couldn't send RPC function 'Say'", {"Target.Say(42) at 1500"}, 1},
        {"no scripting layer", NetworkViewID::Allocated(60), 0, false,
         "RPC call failed because the function 'Say' does not exist in any script attached to'Target'", {}, 0},
    };
    for (const Case& c : cases)
    {
        // Starting the server again empties the call buffer and the player list. Without it the
        // one call buffered in the third case would still be there in the fourth, which expects
        // none. The views are kept.
        StartServer();
        AddPlayers({1, 2});
        InvokedCalls().clear();
        SetNetworkRPCScriptInvoker(c.withInvoker ? &RecordInvokedCall : nullptr);
        ovrintest::LogCapture log;
        Feed(call(c.viewID, c.mode), NetworkManagerTestAddress(1));
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.name;
        EXPECT_EQ(InvokedCalls(), c.invoked) << c.name;
        EXPECT_EQ(m_Manager->GetRPCBuffer().size(), c.buffered) << c.name;
        // A buffered call is the sender's, with the view's ID.
        for (const RPCBufferEntry& entry : m_Manager->GetRPCBuffer())
            EXPECT_TRUE(entry.playerID == 1 && entry.viewID == c.viewID) << c.name;
    }
    // The invoker is global, so it is taken out again before other tests run.
    SetNetworkRPCScriptInvoker(nullptr);
}
} // namespace

namespace
{
using NetworkStateLoopbackTest = ovrintest::NetworkLoopbackTest;

TEST_F(NetworkStateLoopbackTest, StatesSentOverLoopbackUnpackIntoAMirror)
{
    Join();
    // A high rate, so that the pump need not wait long between two sends.
    m_Manager->SetSendRate(1000.0f);
    NetworkView& view = ovrintest::MakeNetworkView(m_Sweeper, "Sent", NetworkViewID::Scene(1));
    // Has the sender's ID so that it matches the packets' header.
    NetworkView& mirror = ovrintest::MakeNetworkView(m_Sweeper, "Mirror", NetworkViewID::Scene(1));
    mirror.SetEnabled(false); // not a view of the server: it stands for the client's
    Transform& moved = *view.GetGameObject().FindTransform();
    Transform& mirrored = *mirror.GetGameObject().FindTransform();
    std::vector<uint8_t> ids;
    // Plays the receiving client: the message type is noted, then the header is read again from
    // the start and the rest unpacked into the mirror. The header is the timestamp byte, the
    // 64-bit time, the message type and the view ID.
    m_OnPacket = [&](size_t, uint8_t id, const NetKitPacket& packet) {
        ids.push_back(id);
        NetKitBitStream stream(packet.data, packet.length);
        NetworkMessageInfo info;
        uint8_t first = 0;
        uint64_t time = 0;
        // An ASSERT in here leaves only this callback, not the test; the type is already noted by
        // then, so the pump still ends and the position check also fails.
        ASSERT_TRUE(stream.Read(first) && first == kNetKitTimestamp && stream.Read(time) && stream.Read(id));
        ASSERT_TRUE(info.viewID.Read(stream));
        EXPECT_EQ(info.viewID, NetworkViewID::Scene(1));
        mirror.Unpack(stream, info, id);
    };
    moved.SetLocalPosition(Vector3f(1, 2, 3));
    Pump([&] { return !ids.empty(); });
    // Exactly one message, and an initial one: the client has no state yet that an update could
    // build on.
    ASSERT_EQ(ids, std::vector<uint8_t>{kNetMsgInitialState});
    EXPECT_EQ(mirrored.GetLocalPosition(), Vector3f(1, 2, 3));

    // The second position changes only y, the third changes each axis. An update is a delta on the
    // state before, so an error in one step would carry over into the next.
    const Vector3f positions[] = {{4, 5, 6}, {4, 5.5f, 6}, {-1, 0, 0.25f}};
    for (const Vector3f& position : positions)
    {
        // Emptied before the move, so the pump waits for the new update and is not ended by the
        // previous one.
        ids.clear();
        moved.SetLocalPosition(position);
        Pump([&] { return !ids.empty(); });
        ASSERT_EQ(ids, std::vector<uint8_t>{kNetMsgStateUpdate});
        EXPECT_EQ(mirrored.GetLocalPosition(), position);
    }
    // Both sides must hold the same bytes as their baseline, or the next delta would be applied to
    // the wrong state.
    EXPECT_EQ(mirror.GetLastReceivedState(), view.GetLastSentState());
}
} // namespace

namespace
{
TEST_F(NetworkViewTest, AViewIDBeyondTheCompactFormIsNeverSent)
{
    AddPlayers({1});
    NetworkView& view = MakeView("Huge", NetworkViewID::Allocated(1u << 29));
    // The send is given up before the kit is asked, so not even a refusal by the kit is logged.
    EXPECT_EQ(Sends(view), (std::pair<size_t, size_t>(0, 0)));
    EXPECT_TRUE(Logged("Cannot pack the state of view 'AllocatedID: 536870912': its view ID does not fit a message"));
    NetKitBitStream stream;
    EXPECT_FALSE(view.Pack(stream, nullptr, nullptr, 0, kNetMsgInitialState));
    // The ID is checked before anything is written. Here false does mean an empty stream, unlike
    // for an unsupported component, where the header remains.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
}
} // namespace
