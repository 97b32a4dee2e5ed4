// View IDs and the manager's built-in calls: network instantiation (view IDs depth first, the counts
// that do not match, hostile counts refused, the prefab and component look-ups, forwarding and
// buffering), the view-ID batch calls, remote destruction and fresh scene view IDs.

#include "tests/Networking/NetworkManagerTestFixture.h"

#include "Runtime/Networking/AssetGUID.h"

#include <algorithm>

namespace
{
using ovrintest::LogCapture;

const AssetGUID kInstantiatePrefabGUID{{11, 22, 33, 44}};

// An instantiation record as a sender writes it.
NetKitBitStream& WriteInstantiation(NetKitBitStream& stream, const AssetGUID& guid, uint8_t componentIndex,
                                    int32_t count, const std::vector<NetworkViewID>& ids, int32_t group = 0)
{
    stream.Write(group);
    for (uint32_t word : guid.data)
        stream.Write(word);
    stream.Write(componentIndex);
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        stream.Write(value);
    stream.Write(count);
    for (const NetworkViewID& id : ids)
        id.Write(stream);
    return stream;
}

std::vector<NetworkViewID> AllocatedIDs(std::initializer_list<uint32_t> ids)
{
    std::vector<NetworkViewID> out;
    for (uint32_t id : ids)
        out.push_back(NetworkViewID::Allocated(id));
    return out;
}

class NetworkInstantiationTest : public ovrintest::NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        // Root with two views, a child with one: depth first they are root's two, then the child's.
        GameObject& root = m_Sweeper.MakeGameObject("Prefab");
        GameObject& child = m_Sweeper.MakeGameObject("PrefabChild", true, &root);
        std::string error;
        for (GameObject* owner : {&root, &root, &child})
        {
            auto* view = static_cast<NetworkView*>(AddComponentChecked(*owner, NetworkView::kClassID, nullptr, error));
            view->SetViewID(NetworkViewID::Allocated(900));
            prefabViews.push_back(view);
        }
        prefab = &root;
        m_Manager->AddAssetPrefab(kInstantiatePrefabGUID, prefab);
    }
    void TearDown() override
    {
        for (int32_t id : clones)
            if (GameObject* clone = StillAlive<GameObject>(id))
                DestroyObjectImmediate(clone);
        NetworkManagerTest::TearDown();
    }
    // The clone's game object holding the view of that ID (remembered for the tear-down); an ID no
    // view has is logged by the look-up.
    GameObject* CloneWithView(uint32_t id)
    {
        NetworkView* view = m_Manager->ViewIDToNetworkView(NetworkViewID::Allocated(id));
        if (view == nullptr)
            return nullptr;
        Transform* root = &view->GetGameObjectPtr()->FindTransform()->GetRoot();
        clones.push_back(root->GetGameObjectPtr()->GetInstanceID());
        return view->GetGameObjectPtr();
    }
    void Instantiate(NetKitBitStream& record)
    {
        record.SetReadOffset(0);
        m_Manager->NetworkInstantiate(record, NetKitSystemAddress::Unassigned(), 0);
    }
    // A player on the server, its address the sender of calls.
    NetKitSystemAddress JoinPlayer()
    {
        StartServer();
        const NetKitSystemAddress player = ovrintest::NetworkManagerTestAddress(7);
        LogCapture quiet;
        Feed(InitRequest(), player);
        return player;
    }
    const char* Call(const char* name, const NetKitBitStream& payload, const NetKitSystemAddress& sender)
    {
        NetKitBitStream message;
        const uint64_t timestamp = 1000;
        NetKitPeer::WriteRPCMessage(message, name, payload.GetData(), payload.GetNumberOfBitsUsed(), &timestamp);
        return m_Manager->GetPeer().HandleRPCPacket(message.GetData(), message.GetNumberOfBytesUsed(), sender);
    }

    GameObject* prefab = nullptr;
    std::vector<NetworkView*> prefabViews;
    std::vector<int32_t> clones;
};

constexpr const char* kInstantiateMismatch =
    "Network.Instantiate received non-matching number of view id's as contained in prefab";

TEST_F(NetworkInstantiationTest, ViewIDsGoDepthFirstAndACountThatDoesNotMatchIsLogged)
{
    struct Case
    {
        std::vector<uint32_t> ids;
        std::vector<uint32_t> expected; // the clone's views in depth-first order
        bool mismatch;
    };
    const Case cases[] = {
        {{10, 11, 12}, {10, 11, 12}, false},
        // Too few: the third view keeps the prefab's ID.
        {{20, 21}, {20, 21, 900}, true},
        // Too many: the fourth goes to no view.
        {{30, 31, 32, 33}, {30, 31, 32}, true},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream record;
        std::vector<NetworkViewID> ids;
        for (uint32_t id : c.ids)
            ids.push_back(NetworkViewID::Allocated(id));
        WriteInstantiation(record, kInstantiatePrefabGUID, 255, int32_t(ids.size()), ids);
        LogCapture log;
        Instantiate(record);
        EXPECT_EQ(log.HasMessageContaining(kInstantiateMismatch), c.mismatch) << c.ids.size();
        GameObject* clone = CloneWithView(c.ids[0]);
        ASSERT_NE(clone, nullptr) << c.ids.size();
        std::vector<uint32_t> got;
        std::vector<GameObject*> order = {clone, clone->FindTransform()->GetChild(0)->GetGameObjectPtr()};
        for (GameObject* owner : order)
            for (int i = 0; i < owner->GetComponentCount(); ++i)
                if (auto* view = ObjectCast<NetworkView>(owner->GetComponentAtIndex(i)))
                    got.push_back(view->GetViewID().m_ID);
        EXPECT_EQ(got, c.expected) << c.ids.size();
        EXPECT_EQ(clone->FindTransform()->GetPosition().y, 2.0f);
    }
}

TEST_F(NetworkInstantiationTest, RecordsThatCannotBeUsedCreateNothing)
{
    struct Case
    {
        const char* what;
        AssetGUID guid;
        uint8_t componentIndex;
        int32_t count;
        std::vector<NetworkViewID> ids;
        const char* error;
    };
    const Case cases[] = {
        // Counts from the sender are refused before any allocation.
        {"negative count", kInstantiatePrefabGUID, 255, -1, {}, kInstantiateMismatch},
        {"count beyond the record", kInstantiatePrefabGUID, 255, 1 << 30, AllocatedIDs({40}), kInstantiateMismatch},
        {"count beyond the IDs", kInstantiatePrefabGUID, 255, 2, AllocatedIDs({41}), kInstantiateMismatch},
        {"unknown GUID", AssetGUID{{5, 5, 5, 5}}, 255, 1, AllocatedIDs({42}),
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
        // The prefab root has a transform and two views: index 3 is one past the last.
        {"component index out of bounds", kInstantiatePrefabGUID, 3, 1, AllocatedIDs({43}),
         "Network.Instantiate component index is out of bounds."},
    };
    for (const Case& c : cases)
    {
        NetKitBitStream record;
        WriteInstantiation(record, c.guid, c.componentIndex, c.count, c.ids);
        LogCapture log;
        Instantiate(record);
        EXPECT_TRUE(log.HasMessageContaining(c.error)) << c.what;
        EXPECT_EQ(CloneWithView(c.ids.empty() ? 40 : c.ids[0].m_ID), nullptr) << c.what;
    }
    // A record cut short.
    NetKitBitStream cut;
    cut.Write(int32_t(0));
    LogCapture log;
    Instantiate(cut);
    EXPECT_TRUE(log.HasMessageContaining("Network.Instantiate received a truncated instantiation record"));
}

TEST_F(NetworkInstantiationTest, AComponentIndexClonesThatComponentsGameObject)
{
    NetKitBitStream record;
    // Index 1: the root's first view; the clone is still the whole game object.
    WriteInstantiation(record, kInstantiatePrefabGUID, 1, 3, AllocatedIDs({50, 51, 52}));
    LogCapture log;
    Instantiate(record);
    EXPECT_FALSE(log.HasMessageContaining(kInstantiateMismatch));
    EXPECT_NE(CloneWithView(50), nullptr);
}

TEST_F(NetworkInstantiationTest, TheServerForwardsAndBuffersInstantiationsEvenOfUnknownPrefabs)
{
    const NetKitSystemAddress player = JoinPlayer();
    NetKitBitStream known;
    WriteInstantiation(known, kInstantiatePrefabGUID, 255, 3, AllocatedIDs({60, 61, 62}));
    EXPECT_EQ(Call("__RPCNetworkInstantiate", known, player), nullptr);
    EXPECT_NE(CloneWithView(60), nullptr);
    NetKitBitStream unknown;
    WriteInstantiation(unknown, AssetGUID{{1, 1, 1, 1}}, 255, 1, AllocatedIDs({63}));
    {
        LogCapture log;
        EXPECT_EQ(Call("__RPCNetworkInstantiate", unknown, player), nullptr);
    }
    const std::vector<RPCBufferEntry>& buffer = m_Manager->GetRPCBuffer();
    ASSERT_EQ(buffer.size(), 2u);
    for (const RPCBufferEntry& entry : buffer)
    {
        EXPECT_EQ(entry.name, "__RPCNetworkInstantiate");
        EXPECT_EQ(entry.viewID, NetworkViewID()) << "all zero";
        EXPECT_EQ(entry.playerID, 1);
    }
    // Removing by a view ID leaves them; by the player with the all-zero view ID removes them.
    m_Manager->RemoveRPCs(-1, NetworkViewID::Allocated(60), ~0u);
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 2u);
    m_Manager->RemoveRPCs(1, NetworkViewID(), ~0u);
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());

    // A sender without a player entry, or whose receiving mask lacks the group, is ignored entirely.
    NetKitBitStream stranger;
    WriteInstantiation(stranger, kInstantiatePrefabGUID, 255, 3, AllocatedIDs({70, 71, 72}));
    EXPECT_EQ(Call("__RPCNetworkInstantiate", stranger, ovrintest::NetworkManagerTestAddress(9)), nullptr);
    EXPECT_EQ(CloneWithView(70), nullptr);
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
}

TEST_F(NetworkInstantiationTest, RemoteDestructionRemovesTheViewsGameObject)
{
    NetworkView& target = ovrintest::MakeNetworkView(m_Sweeper, "Doomed", NetworkViewID::Allocated(80));
    const int32_t targetObject = target.GetGameObjectPtr()->GetInstanceID();
    NetKitBitStream payload;
    NetworkViewID::Allocated(80).Write(payload);
    EXPECT_EQ(Call("__RPCNetworkDestroy", payload, NetKitSystemAddress::Unassigned()), nullptr);
    EXPECT_EQ(StillAlive<GameObject>(targetObject), nullptr);

    LogCapture log;
    EXPECT_EQ(Call("__RPCNetworkDestroy", payload, NetKitSystemAddress::Unassigned()), nullptr);
    EXPECT_TRUE(log.HasMessageContaining(
        "Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 80' could not be located."));
}

TEST_F(NetworkInstantiationTest, RemoteDestructionIsBelievedOnlyFromTheViewsOwnerOrTheServer)
{
    const NetKitSystemAddress owner = JoinPlayer();
    const NetKitSystemAddress other = ovrintest::NetworkManagerTestAddress(8);
    {
        LogCapture quiet;
        Feed(InitRequest(), other);
    }
    ASSERT_EQ(m_Manager->GetPlayerIDFromAddress(other), 2);
    // The first ID of each player's first batch.
    auto firstIDOf = [&](int player) {
        const auto& owners = m_Manager->GetViewIDAllocator().GetBatchOwners();
        const size_t batch = size_t(std::find(owners.begin(), owners.end(), player) - owners.begin());
        EXPECT_LT(batch, owners.size()) << player;
        return NetworkViewID::Allocated(uint32_t(batch * m_Manager->GetViewIDAllocator().GetBatchSize() + 1));
    };
    constexpr const char* kRefused = "which does not own it. Call was ignored.";
    struct Case
    {
        const char* name;
        NetworkViewID view;
        NetKitSystemAddress from;
        bool believed;
    };
    const Case cases[] = {
        {"the owner's own view", firstIDOf(1), owner, true},
        {"another player's view", firstIDOf(2), owner, false},
        {"a scene view", NetworkViewID::Scene(3), owner, false},
        {"a sender that is no player", firstIDOf(1), ovrintest::NetworkManagerTestAddress(9), false},
    };
    for (const Case& c : cases)
    {
        NetworkView& target = ovrintest::MakeNetworkView(m_Sweeper, "Target", c.view);
        const int32_t targetObject = target.GetGameObjectPtr()->GetInstanceID();
        NetKitBitStream payload;
        c.view.Write(payload);
        LogCapture log;
        EXPECT_EQ(Call("__RPCNetworkDestroy", payload, c.from), nullptr) << c.name;
        EXPECT_EQ(StillAlive<GameObject>(targetObject) == nullptr, c.believed) << c.name;
        EXPECT_EQ(log.HasMessageContaining(kRefused), !c.believed) << c.name;
        if (GameObject* left = StillAlive<GameObject>(targetObject))
            DestroyObjectImmediate(left);
    }

    // A client believes its server alone.
    m_Manager->Disconnect(0);
    NetworkView& target = ovrintest::MakeNetworkView(m_Sweeper, "Target", NetworkViewID::Allocated(80));
    const int32_t targetObject = target.GetGameObjectPtr()->GetInstanceID();
    NetKitBitStream payload;
    NetworkViewID::Allocated(80).Write(payload);
    LogCapture log;
    EXPECT_EQ(Call("__RPCNetworkDestroy", payload, ovrintest::NetworkManagerTestAddress(9)), nullptr);
    EXPECT_NE(StillAlive<GameObject>(targetObject), nullptr);
    EXPECT_TRUE(log.HasMessageContaining(kRefused));
}

TEST_F(NetworkInstantiationTest, BatchesComeOnlyFromTheServerAndGoOnlyToPlayers)
{
    {
        // On the server: a stranger is refused, a player gets a batch of its own.
        const NetKitSystemAddress player = JoinPlayer();
        LogCapture log;
        EXPECT_EQ(Call("__RPCRequestViewIDBatch", NetKitBitStream(), ovrintest::NetworkManagerTestAddress(9)), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("Failed to send RPC batch to because he is not in the player list!"));
        const size_t before = m_Manager->GetViewIDAllocator().GetBatchOwners().size();
        Call("__RPCRequestViewIDBatch", NetKitBitStream(), player);
        ASSERT_EQ(m_Manager->GetViewIDAllocator().GetBatchOwners().size(), before + 1);
        EXPECT_EQ(m_Manager->GetViewIDAllocator().GetBatchOwners().back(), 1);
    }
    // Not from the server (a client's server address is its own record): refused, as is a short index.
    NetKitBitStream batch;
    batch.Write(int32_t(6));
    LogCapture log;
    EXPECT_EQ(Call("__RPCReceiveViewIDBatch", batch, ovrintest::NetworkManagerTestAddress(9)), nullptr);
    EXPECT_EQ(Call("__RPCReceiveViewIDBatch", NetKitBitStream(), m_Manager->GetServerAddress()), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("Failed receiving RPC batch index"), 2u);
    EXPECT_TRUE(m_Manager->GetViewIDAllocator().GetOwnBatches().empty());
}

// A player asking for batch after batch is refused once a batch's IDs would pass what a message can
// carry: the server's table stops growing there and no batch's IDs wrap onto another's.
TEST_F(NetworkInstantiationTest, BatchRequestsStopWhereTheirIDsWouldNoLongerFitAMessage)
{
    const NetKitSystemAddress player = JoinPlayer();
    NetworkViewIDAllocator& allocator = m_Manager->GetViewIDAllocator();
    // Batches of 2^27 IDs: four reach the compact form's limit of 2^29.
    allocator.Initialize(1 << 27, 100, 0, 0);
    LogCapture log;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Call("__RPCRequestViewIDBatch", NetKitBitStream(), player), nullptr);
    EXPECT_EQ(allocator.GetBatchOwners(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(log.CountMessagesContaining("Refused an RPC batch to player 1: its view IDs would not fit a message"), 2u);
}

TEST_F(NetworkInstantiationTest, FreshSceneViewIDsFollowTheHighestAndInvalidOnesAreReplaced)
{
    for (NetworkView* view : prefabViews)
        view->SetViewID(NetworkViewID::Allocated(900));
    EXPECT_EQ(m_Manager->GetUnusedSceneViewID(), NetworkViewID::Scene(1)) << "no scene views";
    NetworkView& first = ovrintest::MakeNetworkView(m_Sweeper, "First", NetworkViewID::Scene(5));
    ovrintest::MakeNetworkView(m_Sweeper, "Second", NetworkViewID::Scene(9));
    EXPECT_EQ(m_Manager->GetUnusedSceneViewID(), NetworkViewID::Scene(10));

    EXPECT_EQ(m_Manager->ValidateSceneViewID(first, NetworkViewID::Scene(5)), NetworkViewID::Scene(5));
    struct Case
    {
        NetworkViewID given;
        const char* text;
    };
    const Case cases[] = {
        {NetworkViewID::Scene(0), "Fixing invalid scene view ID SceneID: 0 Level Prefix: 0"},
        {NetworkViewID::Allocated(5), "Fixing invalid scene view ID AllocatedID: 5"},
        {NetworkViewID::Scene(9), "Fixing invalid scene view ID SceneID: 9 Level Prefix: 0"}, // another view's
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(m_Manager->ValidateSceneViewID(first, c.given), NetworkViewID::Scene(10)) << c.text;
        EXPECT_TRUE(log.HasMessageContaining(c.text)) << c.text;
    }
}
} // namespace
