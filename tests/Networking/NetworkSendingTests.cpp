// The sending side on a server, seen by kit clients of the test over loopback: view IDs allocated
// from the server's own batches, script calls by mode (forwarded, buffered, run here), and network
// instantiation and destruction sent to every player.
#include "Runtime/Networking/AssetGUID.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

namespace
{
// One call as a client received it. bits is kept beside payload because the payload is rounded up
// to whole bytes and its length no longer tells where the data ends.
struct SentCall
{
    std::string name;
    std::vector<uint8_t> payload;
    uint32_t bits = 0;
};
// One list shared by the clients and the tests of this file, so a call that reaches two clients
// adds two entries. It lives as long as the process, which is why SetUp empties it.
std::vector<SentCall>& SentCalls()
{
    static std::vector<SentCall> calls;
    return calls;
}
void RecordSentCall(const NetKitRPCParameters& parameters)
{
    // The data is copied into the record, so the list does not depend on how long the kit keeps
    // its input buffer. Rounding up keeps a partly filled last byte: 51 bits give (51 + 7) / 8 = 7
    // bytes, where plain division would give 6.
    SentCalls().push_back({parameters.functionName,
                           std::vector<uint8_t>(parameters.input, parameters.input + (parameters.numberOfBitsOfData + 7) / 8),
                           parameters.numberOfBitsOfData});
}

class NetworkSendingTest : public ovrintest::NetworkLoopbackTest
{
protected:
    void SetUp() override
    {
        NetworkLoopbackTest::SetUp();
        SentCalls().clear();
    }
    NetKitPeer& JoinRecording()
    {
        NetKitPeer& client = Join(&RecordSentCall);
        // The two network object calls need the recorder under their own names; script calls such
        // as "Say" are covered by the one handed to Join.
        for (const char* name : {"__RPCNetworkInstantiate", "__RPCNetworkDestroy"})
            client.RegisterRPC(name, &RecordSentCall);
        return client;
    }
    void PumpUntilCalls(size_t count)
    {
        // Waits for at least count entries, so the tests check the exact size afterwards to catch
        // a surplus call.
        Pump([count] { return SentCalls().size() >= count; });
    }
};

TEST_F(NetworkSendingTest, TheServerAllocatesFromBatchesOfItsOwnAndNeverTheZeroID)
{
    std::vector<uint32_t> ids;
    // With batches of 50, batch 0 holds IDs 0 to 49. Zero is skipped, so it yields 49 IDs, and the
    // last two of the 51 (50 and 51) come from batch 1.
    for (int i = 0; i < 51; ++i)
        ids.push_back(m_Manager->AllocateViewID().m_ID);
    EXPECT_EQ(ids.front(), 1u) << "ID 0 stands for any view";
    EXPECT_EQ(ids.back(), 51u) << "a second batch once the first is used up";
    EXPECT_EQ(m_Manager->GetViewIDOwner(NetworkViewID::Allocated(51)), 0);
    EXPECT_TRUE(m_Manager->WasViewIDAllocatedByMe(NetworkViewID::Allocated(7)));
    // Without a connection the allocation gives the default ID and logs the reason. The capture
    // starts after Disconnect, so it holds only what the allocation logs.
    m_Manager->Disconnect(0);
    ovrintest::LogCapture log;
    EXPECT_EQ(m_Manager->AllocateViewID(), NetworkViewID());
    EXPECT_TRUE(log.HasMessageContaining("Can't allocate a view ID since no connection was started."));
}

TEST_F(NetworkSendingTest, ScriptCallsGoOutByModeAndBufferedOnesWaitForLateJoiners)
{
    JoinRecording();
    NetworkView& view = ovrintest::MakeNetworkView(m_Sweeper, "Caller", NetworkViewID::Allocated(60));
    NetKitBitStream parameters;
    parameters.Write(int32_t(42));
    m_Manager->SendRPC(view, "Say", kRPCTargetOthers | kRPCBuffered, -1, parameters.GetData(),
                       parameters.GetNumberOfBitsUsed());
    PumpUntilCalls(1);
    // This has to be an ASSERT: the next lines index the first entry.
    ASSERT_EQ(SentCalls().size(), 1u);
    NetKitBitStream payload;
    // Set by bit count, not by bytes, so the padding of the last byte is not taken for data.
    payload.SetBits(SentCalls()[0].payload.data(), SentCalls()[0].bits);
    NetworkViewID viewID;
    uint8_t mode = 0;
    int32_t said = 0;
    // The payload is the view ID, then the mode in 3 bits, then the caller's parameters. The reads
    // must keep this order, since each starts at the bit where the one before ended.
    ASSERT_TRUE(viewID.Read(payload) && payload.ReadBits(&mode, 3) && payload.Read(said));
    EXPECT_EQ(viewID, NetworkViewID::Allocated(60));
    EXPECT_EQ(mode, kRPCTargetOthers | kRPCBuffered);
    EXPECT_EQ(said, 42);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    // Player 0 is the server itself, the sender of this call.
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].playerID, 0);

    // A player who joins later gets the buffered call.
    SentCalls().clear();
    // The first client is still connected and writes to the same list, so a call repeated to it as
    // well could show up as a second entry.
    JoinRecording();
    PumpUntilCalls(1);
    ASSERT_EQ(SentCalls().size(), 1u);
    EXPECT_EQ(SentCalls()[0].name, "Say");
}

TEST_F(NetworkSendingTest, InstantiationClonesHereAndReachesEveryPlayerAndDestructionFollows)
{
    JoinRecording();
    GameObject& prefab = m_Sweeper.MakeGameObject("Spawn");
    std::string error;
    AddComponentChecked(prefab, NetworkView::kClassID, nullptr, error);
    // The prefab must be in the table before Instantiate; the end of this test shows the refusal
    // otherwise.
    m_Manager->AddAssetPrefab(AssetGUID{{3, 1, 4, 1}}, &prefab);
    GameObject* clone = m_Manager->Instantiate(prefab, Vector3f(0, 5, 0), Quaternionf::identity, 0);
    ASSERT_NE(clone, nullptr);
    auto* cloneView = clone->QueryComponent<NetworkView>();
    ASSERT_NE(cloneView, nullptr);
    // Copied out of the view, because Destroy takes the clone and its view away.
    const NetworkViewID id = cloneView->GetViewID();
    EXPECT_TRUE(m_Manager->WasViewIDAllocatedByMe(id));
    // The instantiation is buffered too, so a later joiner can be sent the object.
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].name, "__RPCNetworkInstantiate");
    PumpUntilCalls(1);
    ASSERT_EQ(SentCalls().size(), 1u);
    EXPECT_EQ(SentCalls()[0].name, "__RPCNetworkInstantiate");

    // Taken while the clone exists; afterwards the pointer must not be used, and only the instance
    // ID can tell whether the object is gone.
    const int32_t cloneID = clone->GetInstanceID();
    m_Manager->Destroy(id);
    EXPECT_EQ(StillAlive<GameObject>(cloneID), nullptr);
    // The list was not cleared, so two entries are expected: the instantiation, then the
    // destruction.
    PumpUntilCalls(2);
    ASSERT_EQ(SentCalls().size(), 2u);
    EXPECT_EQ(SentCalls()[1].name, "__RPCNetworkDestroy");

    // A prefab outside the table is refused.
    GameObject& stray = m_Sweeper.MakeGameObject("Stray");
    ovrintest::LogCapture log;
    EXPECT_EQ(m_Manager->Instantiate(stray, Vector3f(0, 0, 0), Quaternionf::identity, 0), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("is not in the network manager's prefab table"));
}

// Written cut short, a view ID beyond the compact form would read back as another view's: a call
// on its view and its destruction go nowhere and say which view it was.
TEST_F(NetworkSendingTest, AViewIDBeyondTheCompactFormSendsNoCallAndNoDestruction)
{
    JoinRecording();
    // 1u << 29 is 536870912, the number the expected log lines quote.
    const NetworkViewID huge = NetworkViewID::Allocated(1u << 29);
    NetworkView& view = ovrintest::MakeNetworkView(m_Sweeper, "Huge", huge);
    const int32_t viewObjectID = view.GetGameObject().GetInstanceID();
    NetKitBitStream parameters;
    parameters.Write(int32_t(42));
    {
        // Each attempt has its own capture, so a message can only be matched to the call that
        // logged it.
        ovrintest::LogCapture log;
        m_Manager->SendRPC(view, "Say", kRPCTargetOthers | kRPCBuffered, -1, parameters.GetData(),
                           parameters.GetNumberOfBitsUsed());
        EXPECT_TRUE(log.HasMessageContaining("Can't send RPC function 'Say': the view ID AllocatedID: 536870912 "
                                             "does not fit a message"));
        // The refusal comes before the buffering as well; a buffered entry would otherwise be
        // replayed to later joiners.
        EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
    }
    {
        ovrintest::LogCapture log;
        m_Manager->Destroy(huge);
        EXPECT_TRUE(log.HasMessageContaining("Can't destroy the view AllocatedID: 536870912 on the network"));
        // The object on this side stays too, so server and players do not drift apart over a
        // destruction that was never sent.
        EXPECT_NE(StillAlive<GameObject>(viewObjectID), nullptr);
    }
    // Calls go out in order on one channel: the next one is the first the player hears.
    NetworkView& small = ovrintest::MakeNetworkView(m_Sweeper, "Small", NetworkViewID::Allocated(60));
    m_Manager->SendRPC(small, "Say", kRPCTargetOthers, -1, parameters.GetData(), parameters.GetNumberOfBitsUsed());
    PumpUntilCalls(1);
    // One entry carrying ID 60 shows that neither refused attempt reached the player ahead of it.
    ASSERT_EQ(SentCalls().size(), 1u);
    NetKitBitStream payload;
    payload.SetBits(SentCalls()[0].payload.data(), SentCalls()[0].bits);
    NetworkViewID sent;
    ASSERT_TRUE(sent.Read(payload));
    EXPECT_EQ(sent, NetworkViewID::Allocated(60));
}
} // namespace
