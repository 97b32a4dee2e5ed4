// View IDs and the network manager's four built-in calls: network instantiation of a prefab on
// every peer, the request for and delivery of a further view-ID batch, and the destruction of a
// networked object on every peer.

#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// These four names are the wire keys of the built-in calls. A peer finds its handler by the same
// text the sender passed, so changing one cuts off peers that still use the old name.
constexpr const char* kRPCNetworkInstantiateName = "__RPCNetworkInstantiate";
constexpr const char* kRPCRequestViewIDBatchName = "__RPCRequestViewIDBatch";
constexpr const char* kRPCReceiveViewIDBatchName = "__RPCReceiveViewIDBatch";
constexpr const char* kRPCNetworkDestroyName = "__RPCNetworkDestroy";
// The prefab game object itself rather than one of its components.
constexpr uint8_t kInstantiateWholePrefab = 255;
// The shortest compact view ID.
constexpr uint32_t kInstantiateViewIDMinimumBits = 16;
// View IDs of a record decoded on the stack up to this many bytes (rounded to 16), else the heap.
constexpr size_t kInstantiateStackViewIDBytes = 1984;

// Null until SetNetworkInstantiateScriptNotifier is called, in which case NetworkInstantiate skips
// the notification. There is a single slot, so a second call replaces the first notifier.
NetworkInstantiateScriptNotifier s_InstantiateNotifier = nullptr;

// Runs a record made by NetworkManager::Instantiate on another peer. Only the group is read ahead
// here, because it decides whether the sender may instantiate at all. The full record is then
// built locally and passed on to the others from the original input, not from the local stream.
void RPCNetworkInstantiate(const NetKitRPCParameters& call)
{
    NetworkManager& manager = GetNetworkManager();
    NetKitBitStream payload;
    payload.SetBits(call.input, call.numberOfBitsOfData);
    int32_t group = 0;
    payload.Read(group);
    const NetworkPlayerEntry* player = manager.FindPlayer(call.sender);
    if (player == nullptr || !manager.GetReceivingGroupEnabled(call.sender, group))
    {
        // Ignored entirely: neither run, forwarded nor buffered.
        NetworkInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // NetworkInstantiate reads the group itself as the first field, so the peek above has to be
    // undone. Without the rewind every later field would be decoded 32 bits too late.
    payload.SetReadOffset(0);
    manager.NetworkInstantiate(payload, call.sender, call.remoteTimestamp);
    // The instantiated scripts may have ended the connection: the manager is looked up again.
    NetworkManager* after = GetNetworkManagerPtr();
    if (after == nullptr)
        return;
    // kRPCBuffered lets a client's instantiation be kept as well as forwarded. The client sends
    // only to the server and does no buffering of its own, unlike the server branch of
    // Instantiate, which fills the buffer directly.
    after->PerformRPCRelay(kRPCNetworkInstantiateName, kRPCTargetAll | kRPCBuffered, NetworkViewID(), group,
                           call.remoteTimestamp, call.sender, call.input, call.numberOfBitsOfData);
}

// Answers the request that AllocateViewID sends from a client running short. The request has no
// payload: the player is identified by the sender's address alone, and the new batch is recorded
// under that player's ID, which is what later ownership lookups rely on.
void RPCRequestViewIDBatch(const NetKitRPCParameters& call)
{
    NetworkManager& manager = GetNetworkManager();
    const int playerID = manager.GetPlayerIDFromAddress(call.sender);
    if (playerID == -1)
    {
        NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    NetworkViewIDAllocator& allocator = manager.GetViewIDAllocator();
    // A batch whose IDs no message could carry is of no use to the player; refusing it bounds the
    // table a player's requests make the server grow, and keeps every batch's IDs from wrapping
    // onto another's.
    const uint64_t batchSize = uint64_t(std::max(allocator.GetBatchSize(), 0));
    // The one added counts the batch about to be made: with 3 batches handed out and a size of 50,
    // 4 * 50 = 200 is compared with the limit. The product is taken in 64 bits because 70000 *
    // 70000 would already wrap in 32 and slip under the limit.
    if ((uint64_t(allocator.GetBatchOwners().size()) + 1) * batchSize > NetworkViewID::kAllocatedIDLimit)
    {
        NetworkError(nullptr, "Refused an RPC batch to player %d: its view IDs would not fit a message", playerID);
        return;
    }
    const uint32_t batch = allocator.AllocateBatch(playerID);
    NetKitBitStream payload;
    // Only the batch number travels, neither the IDs nor the batch size. Both ends therefore need
    // the same batch size to agree on which IDs the number covers.
    payload.Write(batch);
    if (manager.GetPeer().RPC(kRPCReceiveViewIDBatchName, payload.GetData(), payload.GetNumberOfBitsUsed(),
                              kNetKitHighPriority, kNetKitReliableOrdered, 0, call.sender, false, nullptr))
        NetworkLog(nullptr, "Sent batch %d of size %d to %d\n", int(batch), allocator.GetBatchSize(), playerID);
    else
        NetworkError(nullptr, "Failed to send RPC batch to client!");
}

// Completes the exchange begun in AllocateViewID: the batch joins the free IDs and one awaited
// answer is ticked off. AllocateViewID sends no new request until that count is back at zero.
void RPCReceiveViewIDBatch(const NetKitRPCParameters& call)
{
    NetworkManager& manager = GetNetworkManager();
    NetKitBitStream payload;
    payload.SetBits(call.input, call.numberOfBitsOfData);
    uint32_t batch = 0;
    // Batches come from the server alone.
    if (!payload.Read(batch) || call.sender != manager.GetServerAddress())
    {
        NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    NetworkViewIDAllocator& allocator = manager.GetViewIDAllocator();
    allocator.FeedAvailableBatch(batch);
    allocator.SetAwaitedBatches(allocator.GetAwaitedBatches() - 1);
}

// Handles Network.Destroy on a receiving peer. The sender's right to destroy is checked before
// anything is touched, then the local object goes, and a server passes the message on so that
// clients, which accept it from the server alone, can act on it.
void RPCNetworkDestroy(const NetKitRPCParameters& call)
{
    NetKitBitStream payload;
    payload.SetBits(call.input, call.numberOfBitsOfData);
    NetworkViewID viewID;
    if (!viewID.Read(payload))
    {
        NetworkError(nullptr, "Received Network.Destroy without its view ID");
        return;
    }
    NetworkManager& receiver = GetNetworkManager();
    // A client believes the server alone; the server believes a player only for views it allocated.
    const bool trusted = receiver.IsServer()
                             ? receiver.GetPlayerIDFromAddress(call.sender) != -1 &&
                                   receiver.GetViewIDOwner(viewID) == receiver.GetPlayerIDFromAddress(call.sender)
                             : call.sender == receiver.GetServerAddress();
    // On the server the sender must also be a listed player. Without that test an unknown sender,
    // whose player ID is -1, would match any view whose owner lookup gave -1 too.
    if (!trusted)
    {
        NetworkError(nullptr,
                     "Network.Destroy of view '%s' was received from %s, which does not own it. Call was ignored.",
                     viewID.ToString().c_str(), call.sender.ToString().c_str());
        return;
    }
    NetworkLog(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // The group has to be copied out before the object is destroyed, since the view dies with its
    // game object and the broadcast below still needs the value. It stays 0 when the view is not
    // found here.
    int group = 0;
    if (NetworkView* view = receiver.ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        // The whole game object goes, not just the view, and the view pointer must not be used
        // after this line.
        DestroyObjectImmediate(view->GetGameObjectPtr());
    }
    else
        NetworkError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                     viewID.ToString().c_str());
    // The destroyed objects' handlers may have ended the connection: the manager is looked up again.
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && manager->IsServer())
        manager->BroadcastRPC(kRPCNetworkDestroyName, call.input, call.numberOfBitsOfData, kNetKitHighPriority,
                              call.sender, nullptr, group);
}

// A temporary array of view IDs, on the stack when small.
class InstantiateViewIDs
{
public:
    // The limit is itself a multiple of 16, so rounding up never sends a fitting array to the
    // heap. If an ID took 8 bytes, 248 of them would fill the 1984 bytes exactly and stay on the
    // stack, while 249 would round to 2000 and be allocated.
    explicit InstantiateViewIDs(size_t count)
    {
        if ((count * sizeof(NetworkViewID) + 15) / 16 * 16 > kInstantiateStackViewIDBytes)
        {
            m_Heap = std::make_unique<NetworkViewID[]>(count);
            m_IDs = m_Heap.get();
        }
    }
    NetworkViewID* Data() { return m_IDs; }

private:
    NetworkViewID m_Stack[kInstantiateStackViewIDBytes / sizeof(NetworkViewID)];
    std::unique_ptr<NetworkViewID[]> m_Heap;
    // Points into the object itself unless the constructor redirects it to the heap, so an
    // instance has to stay where it was built.
    NetworkViewID* m_IDs = m_Stack;
};
} // namespace

void SetNetworkInstantiateScriptNotifier(NetworkInstantiateScriptNotifier notifier)
{
    s_InstantiateNotifier = notifier;
}

// Installs the receiving side of the calls that Instantiate, AllocateViewID and Destroy send. A
// peer that has not run this has no handlers for them.
void NetworkManager::RegisterBuiltinRPCs()
{
    RegisterRPC(kRPCNetworkInstantiateName, &RPCNetworkInstantiate);
    RegisterRPC(kRPCRequestViewIDBatchName, &RPCRequestViewIDBatch);
    RegisterRPC(kRPCReceiveViewIDBatchName, &RPCReceiveViewIDBatch);
    RegisterRPC(kRPCNetworkDestroyName, &RPCNetworkDestroy);
}

// The GUID table is the source and the reverse table is derived from it, keyed by instance ID.
// Clearing first drops entries of the previous table, which would otherwise let Instantiate send a
// GUID that is no longer listed.
void NetworkManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_PrefabToAsset.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset.emplace(prefab.GetInstanceID(), guid);
}

void NetworkManager::AddAssetPrefab(const AssetGUID& guid, GameObject* prefab)
{
    // The reverse entry is added only if the GUID was new. A repeated GUID keeps its first prefab,
    // and the second prefab must not gain a reverse entry that would make receivers spawn the
    // first one in its place.
    if (m_AssetToPrefab.emplace(guid, PPtr<GameObject>(prefab)).second)
        m_PrefabToAsset.emplace(prefab != nullptr ? prefab->GetInstanceID() : 0, guid);
}

// Walks the hierarchy depth first, an object's own components before its children. With assign
// false it counts the views; with assign true it hands out IDs and counts down. Sender and
// receiver must walk in the same order, as the IDs carry no hint of their view: for a root and two
// children with one view each, IDs A, B, C go to the root, the first child and the second child.
void AssignViewIDsRecursive(Transform& transform, const NetworkViewID*& cursor, int& count, bool assign)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            NetworkView* view = ObjectCast<NetworkView>(gameObject->GetComponentAtIndex(i));
            if (view == nullptr)
                continue;
            if (!assign)
            {
                ++count;
                continue;
            }
            if (count <= 0)
            {
                // Marks that the IDs ran out, which the caller can tell from an exact match (0) or
                // a surplus (above 0). The value stays -1 while the walk goes on through siblings,
                // because each further view ends up here again and the cursor is never read past
                // its end.
                count = -1;
                return;
            }
            view->SetViewID(*cursor);
            ++cursor;
            --count;
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            AssignViewIDsRecursive(*child, cursor, count, assign);
}

// Builds the object described by a record, both for remote calls and for the local copy in
// Instantiate. The record is decoded and checked in full before anything is cloned, so a malformed
// one leaves no trace in the scene. Returns null on a bad record, an unknown prefab, or when
// scripts destroyed the new object while it woke.
GameObject* NetworkManager::NetworkInstantiate(NetKitBitStream& payload, const NetKitSystemAddress& sender,
                                               uint64_t timestamp)
{
    BitstreamPacker packer(payload, true);
    int32_t group = 0;
    AssetGUID guid;
    char componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    int32_t count = 0;
    // The fields must be read in exactly the order Instantiate writes them: group, GUID words,
    // component index, position, rotation, view count, view IDs. The stream holds no field tags,
    // so a change on one side must be made on the other.
    packer.Serialize(group);
    for (uint32_t& word : guid.data)
    {
        int32_t value = 0;
        packer.Serialize(value);
        word = uint32_t(value);
    }
    packer.Serialize(componentIndex);
    packer.Serialize(position, 0.0f);
    packer.Serialize(rotation, 0.0f);
    packer.Serialize(count);
    if (!packer.IsOk())
    {
        NetworkError(nullptr, "Network.Instantiate received a truncated instantiation record from %s",
                     sender.ToString().c_str());
        return nullptr;
    }
    // The count comes from the sender: it must fit the view IDs the record can still hold.
    if (count < 0 || uint64_t(count) * kInstantiateViewIDMinimumBits > payload.GetNumberOfUnreadBits())
    {
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
        return nullptr;
    }
    InstantiateViewIDs viewIDs{size_t(count)};
    for (int32_t i = 0; i < count; ++i)
        packer.Serialize(viewIDs.Data()[i]);
    // The count test above assumed the shortest form of an ID. Longer ones can still run past the
    // end of the record, which shows only after they are read.
    if (!packer.IsOk())
    {
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
        return nullptr;
    }

    const auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    GameObject* prefab = found->second.Resolve();
    if (prefab == nullptr)
    {
        NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // The index travels as a char, which may be signed: the whole-prefab value 255 would then read
    // as -1 and never equal the constant without this cast.
    const uint8_t index = uint8_t(componentIndex);
    if (index != kInstantiateWholePrefab)
    {
        if (index >= prefab->GetComponentCount())
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentAtIndex(index);
    }
    TempRemapTable clones;
    Object* clone = CloneObjectAtPositionRotation(*source, position, rotation, clones);
    // Cloning a component yields the component's copy, not its game object, so the owner is
    // fetched in that case. IDs are then assigned from that object's transform downwards.
    GameObject* cloneObject = ObjectCast<GameObject>(clone);
    if (cloneObject == nullptr)
        if (Component* component = ObjectCast<Component>(clone))
            cloneObject = component->GetGameObjectPtr();
    Transform* root = cloneObject != nullptr ? cloneObject->FindTransform() : nullptr;
    if (root == nullptr)
        return nullptr;
    // Kept because the pointer may dangle once scripts have run; from there on the root is reached
    // only through this ID.
    const int32_t rootID = root->GetInstanceID();
    const NetworkViewID* cursor = viewIDs.Data();
    int remaining = count;
    // The IDs must be in place before AwakeClonedObjects, so that scripts waking up already find
    // their views under the shared network IDs.
    AssignViewIDsRecursive(*root, cursor, remaining, true);
    // Five IDs for three views leave 2, two IDs for three views leave -1. Either way the mismatch
    // is only logged and the clone is still woken.
    if (remaining != 0)
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    AwakeClonedObjects(clones);
    // Waking runs scripts, which may destroy what was made: the root is looked up again.
    if (Transform* alive = StillAlive<Transform>(rootID); alive != nullptr && s_InstantiateNotifier != nullptr)
        s_InstantiateNotifier(*alive, timestamp, sender);
    // The notifier may run scripts as well, so the lookup made before it no longer proves that the
    // root exists.
    Transform* alive = StillAlive<Transform>(rootID);
    return alive != nullptr ? alive->GetGameObjectPtr() : nullptr;
}

// Takes one more than the highest scene ID in use and does not fill gaps: 1, 2 and 7 give 8.
// Allocated IDs are left out, since they are numbered separately. With no scene views the result
// is 1, which keeps 0 free as the unset value that ValidateSceneViewID rejects.
NetworkViewID NetworkManager::GetUnusedSceneViewID()
{
    uint32_t highest = 0;
    m_AllViews.VisitAllowingRemoval([&highest](NetworkView* view) {
        const NetworkViewID id = view->GetViewID();
        if (id.m_Type == NetworkViewID::kSceneID && id.m_ID > highest)
            highest = id.m_ID;
    });
    return NetworkViewID::Scene(highest + 1);
}

// Returns the given ID if it is a scene ID, not 0 and held by no other listed view; otherwise a
// fresh one. If two views claim 5 and the highest scene ID is 9, the one being validated gets 10.
// The view itself is passed over in the search, so one already listed does not clash with its own
// ID.
NetworkViewID NetworkManager::ValidateSceneViewID(NetworkView& view, const NetworkViewID& viewID)
{
    bool taken = false;
    for (List<NetworkView>* list : {&m_SynchronizedViews, &m_NonSynchronizedViews})
        list->VisitAllowingRemoval([&](NetworkView* other) {
            if (other != &view && other->GetViewID() == viewID)
                taken = true;
        });
    if (viewID.m_Type == NetworkViewID::kSceneID && viewID.m_ID != 0 && !taken)
        return viewID;
    LogStringFormat("Fixing invalid scene view ID %s", viewID.ToString().c_str());
    return GetUnusedSceneViewID();
}

bool NetworkManager::WasViewIDAllocatedByMe(const NetworkViewID& viewID)
{
    return GetViewIDOwner(viewID) == m_PlayerID;
}

int NetworkManager::GetViewIDOwner(const NetworkViewID& viewID)
{
    return m_ViewIDAllocator.FindOwner(viewID.m_ID, viewID.m_Type);
}

// Hands out one ID from the local pool. A server refills an empty pool on the spot, while a client
// has to ask the server and wait, so it asks early, as soon as it drops below its minimum. Returns
// a default view ID on failure, which callers have to expect.
NetworkViewID NetworkManager::AllocateViewID()
{
    if (!IsServer() && !IsClient())
    {
        NetworkError(nullptr, "Can't allocate a view ID since no connection was started.");
        return NetworkViewID();
    }
    if (IsServer() && m_ViewIDAllocator.CountFree() == 0)
        m_ViewIDAllocator.AllocateServerBatch();
    uint32_t id = 0;
    bool taken = m_ViewIDAllocator.TakeFreeID(id);
    // The all-zero ID stands for "any view" and for instantiations: it is never handed out.
    if (taken && id == 0)
    {
        // Discarding 0 may have used up the last free ID, as with a batch of one, so the server's
        // refill is repeated before the second take.
        if (IsServer() && m_ViewIDAllocator.CountFree() == 0)
            m_ViewIDAllocator.AllocateServerBatch();
        taken = m_ViewIDAllocator.TakeFreeID(id);
    }
    // A client short of IDs asks for the batches that bring it back to its minimum, once.
    const int free = int(m_ViewIDAllocator.CountFree());
    const int batchSize = m_ViewIDAllocator.GetBatchSize();
    if (IsClient() && free < m_MinimumAllocatableViewIDs && m_ViewIDAllocator.GetAwaitedBatches() == 0 && batchSize > 0)
    {
        // Rounds the shortage up to whole batches. With a minimum of 100, 30 free and batches of
        // 50, (100 - 30 - 1) / 50 + 1 = 2; a shortage of exactly 50 gives 1. The condition above
        // guarantees a shortage of at least 1 and a divisor above 0.
        const int wanted = (m_MinimumAllocatableViewIDs - free - 1) / batchSize + 1;
        for (int i = 0; i < wanted; ++i)
            if (!m_Peer->RPC(kRPCRequestViewIDBatchName, nullptr, 0, kNetKitHighPriority, kNetKitReliableOrdered, 0,
                             m_ServerAddress, false, nullptr))
                NetworkError(nullptr, "Failed to request a view ID batch from the server");
        m_ViewIDAllocator.SetAwaitedBatches(wanted);
    }
    if (!taken)
    {
        NetworkError(nullptr, "Failed to allocate view ID: no free view ID is left until the server sends a batch");
        return NetworkViewID();
    }
    return NetworkViewID::Allocated(id);
}

// Writes a record, runs it locally through NetworkInstantiate, then sends the same bits to the
// others, so that all copies come from one description. Requires a prefab from the prefab table
// and a running connection. Returns null if scripts ended the connection or destroyed the clone.
GameObject* NetworkManager::Instantiate(GameObject& prefab, const Vector3f& position, const Quaternionf& rotation,
                                        int group)
{
    const auto asset = m_PrefabToAsset.find(prefab.GetInstanceID());
    Transform* prefabRoot = prefab.FindTransform();
    if (asset == m_PrefabToAsset.end() || prefabRoot == nullptr)
    {
        NetworkError(&prefab, "Network.Instantiate of '%s' failed because the prefab is not in the network manager's prefab table",
                     prefab.GetName());
        return nullptr;
    }
    if (!IsServer() && !IsClient())
    {
        NetworkError(&prefab, "Can't instantiate '%s' on the network since no connection was started.", prefab.GetName());
        return nullptr;
    }
    int count = 0;
    const NetworkViewID* unused = nullptr;
    // A counting pass over the prefab: the cursor is neither read nor moved, so null will do. The
    // count has to be known first because it precedes the IDs in the record.
    AssignViewIDsRecursive(*prefabRoot, unused, count, false);
    NetKitBitStream record;
    {
        BitstreamPacker packer(record, false);
        packer.Serialize(group);
        for (uint32_t word : asset->second.data)
        {
            int32_t value = int32_t(word);
            packer.Serialize(value);
        }
        char wholePrefab = char(kInstantiateWholePrefab);
        packer.Serialize(wholePrefab);
        // Serialize serves reading and writing alike and takes its argument by reference, so the
        // constant inputs are copied to locals first.
        Vector3f at = position;
        Quaternionf turn = rotation;
        packer.Serialize(at, 0.0f);
        packer.Serialize(turn, 0.0f);
        packer.Serialize(count);
        for (int i = 0; i < count; ++i)
        {
            NetworkViewID id = AllocateViewID();
            packer.Serialize(id);
        }
    }
    // One timestamp is used for the local run and for the message, so the notifier here and the
    // receivers refer to the same moment.
    const uint64_t now = GetTimestamp();
    record.SetReadOffset(0);
    GameObject* clone = NetworkInstantiate(record, GetOwnAddress(), now);
    // Only the ID is carried past the sending below; the pointer is not used again, and the result
    // is looked up afresh at the end.
    const int32_t cloneID = clone != nullptr ? clone->GetInstanceID() : 0;
    // The new scripts may have ended the connection.
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || (!manager->IsServer() && !manager->IsClient()))
        return nullptr;
    // A client sends to the server alone, whose handler forwards and buffers the call. A server
    // has nobody to do that for it, so it broadcasts and buffers by itself.
    if (manager->IsClient())
    {
        if (!manager->m_Peer->RPC(kRPCNetworkInstantiateName, record.GetData(), record.GetNumberOfBitsUsed(),
                                  kNetKitHighPriority, kNetKitReliableOrdered, 0, manager->m_ServerAddress, false, &now))
            NetworkError(nullptr, "Couldn't send RPC function '%s'\n", kRPCNetworkInstantiateName);
    }
    else
    {
        manager->BroadcastRPC(kRPCNetworkInstantiateName, record.GetData(), record.GetNumberOfBitsUsed(),
                              kNetKitHighPriority, GetOwnAddress(), &now, group);
        manager->AddRPCToBuffer(kRPCNetworkInstantiateName, m_PlayerID, NetworkViewID(), group, record.GetData(),
                                record.GetNumberOfBitsUsed());
    }
    return StillAlive<GameObject>(cloneID);
}

// Destroys the local object first and then tells the other peers. The message is sent even if no
// such view exists here, and without a connection only the local part takes place.
void NetworkManager::Destroy(const NetworkViewID& viewID)
{
    NetKitBitStream payload;
    // Encoded before anything is destroyed: if the ID cannot be sent, the local object is kept
    // too, instead of vanishing here and living on elsewhere.
    if (!viewID.Write(payload))
    {
        NetworkError(nullptr, "Can't destroy the view %s on the network: its view ID does not fit a message",
                     viewID.ToString().c_str());
        return;
    }
    int group = 0;
    if (NetworkView* view = ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        DestroyObjectImmediate(view->GetGameObjectPtr());
    }
    // Destruction can run handlers that end the connection or remove the manager, so members of
    // this object are not used from here on.
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (manager->IsClient())
    {
        if (!manager->m_Peer->RPC(kRPCNetworkDestroyName, payload.GetData(), payload.GetNumberOfBitsUsed(),
                                  kNetKitHighPriority, kNetKitReliableOrdered, 0, manager->m_ServerAddress, false, nullptr))
            NetworkError(nullptr, "Couldn't send RPC function '%s'\n", kRPCNetworkDestroyName);
    }
    else if (manager->IsServer())
        manager->BroadcastRPC(kRPCNetworkDestroyName, payload.GetData(), payload.GetNumberOfBitsUsed(),
                              kNetKitHighPriority, manager->GetOwnAddress(), nullptr, group);
}
