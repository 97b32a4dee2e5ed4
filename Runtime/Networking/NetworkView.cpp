/*
 * Sends the state of one observed component to other players and applies the state they send back,
 * and receives remote calls aimed at a view. Outgoing state runs from Send, which sorts players
 * into updates and initial states, through SendToPlayers to Pack; incoming state enters at Unpack.
 * Both directions choose a serializer by the observed component's class and, in delta mode, keep
 * the last state as the baseline for the next. A player's initial state must come before its
 * updates, because a delta is refused until one has arrived. Scripts run during packing and
 * unpacking and may destroy the view, so the code checks that it is still alive before touching
 * members again.
 */
#include "Runtime/Networking/NetworkView.h"

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/StateSynchronisation.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <string>
#include <utility>

OVRIN_IMPLEMENT_OBJECT_CLASS(NetworkView)

namespace
{
constexpr int kRigidbodyClassID = 54;
constexpr int kAnimationClassID = 111;
constexpr uint32_t kNetworkViewIDMetaFlags = 16;
// The mode takes three bits on the wire, values 0 to 7. ReceiveRPC reads and rewrites it with this
// same width; a different width on either side would shift everything after it.
constexpr uint32_t kRPCModeBits = 3;

// Null until SetNetworkRPCScriptInvoker is called; InvokeRPCOnScripts then reports the function as
// not found.
NetworkRPCScriptInvoker s_RPCScriptInvoker = nullptr;

// The all-zero address marks an owner whose address this peer does not know, such as another
// player's view seen from a client.
NetKitSystemAddress NetworkViewUnknownOwner()
{
    NetKitSystemAddress address;
    address.binaryAddress = 0;
    address.port = 0;
    return address;
}

// The observed kinds a view packs, in the order it tests them.
enum class NetworkObservedKind
{
    // Nothing is observed. Pack treats this as a quiet no-change, while kUnsupported logs an
    // error.
    kNone,
    kRigidbody,
    kTransform,
    kAnimation,
    kScript,
    kUnsupported,
};

// The first match wins, and derived classes count as their base. A null component is handled
// before its class ID is read, so callers may pass the result of GetObserved unchecked.
NetworkObservedKind NetworkObservedKindOf(const Component* observed)
{
    if (observed == nullptr)
        return NetworkObservedKind::kNone;
    const int classID = observed->GetClassID();
    if (IsDerivedFromClassID(classID, kRigidbodyClassID))
        return NetworkObservedKind::kRigidbody;
    if (IsDerivedFromClassID(classID, Transform::kClassID))
        return NetworkObservedKind::kTransform;
    if (IsDerivedFromClassID(classID, kAnimationClassID))
        return NetworkObservedKind::kAnimation;
    if (IsDerivedFromClassID(classID, kMonoBehaviourClassID))
        return NetworkObservedKind::kScript;
    return NetworkObservedKind::kUnsupported;
}

// The packer decides the direction, so one call serves Pack and Unpack; only the transform has
// separate functions for the two. The kind must come from NetworkObservedKindOf for the same
// component, since the cast to Transform relies on it. When packing, the result tells
// SendToPlayers whether anything changed; Unpack ignores it.
bool NetworkViewSerializeObserved(Component& observed, NetworkObservedKind kind, BitstreamPacker& packer,
                                  const NetworkMessageInfo& info)
{
    switch (kind)
    {
    case NetworkObservedKind::kRigidbody:
        return SerializeRigidbodyState(observed, packer);
    case NetworkObservedKind::kTransform:
        return packer.IsReading() ? UnpackTransformState(static_cast<Transform&>(observed), packer)
                                  : PackTransformState(static_cast<Transform&>(observed), packer);
    case NetworkObservedKind::kAnimation:
        return SerializeAnimationState(observed, packer);
    case NetworkObservedKind::kScript:
        return SerializeScriptState(observed, packer, info);
    default:
        return false;
    }
}
} // namespace

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_OwnerAddress(NetworkViewUnknownOwner()), m_ListNode(this), m_AllViewsNode(this)
{
}

NetworkView::~NetworkView() = default;

// Besides the base class data, only the mode, the observed component and the view ID are
// transferred. Scope, initial-state flags and baselines belong to the running session and are left
// out.
template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kNetworkViewIDMetaFlags);
}

// Transfer is a template defined in this source file, so the versions other code links against
// have to be instantiated here.
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NetworkView)
OVRIN_INSTANTIATE_TRANSFER(NetworkView)

void NetworkView::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Loading only adds the view to the list of all views. The list that depends on the
    // synchronization mode is joined separately, through AddToManager.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->AddToAllViews(*this);
}

void NetworkView::Reset()
{
    Super::Reset();
    // An observed component that is already set is kept; otherwise the view falls back to the
    // transform of its own game object, or stays empty when it has no game object.
    if (GetObserved() == nullptr)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            SetObserved(gameObject->FindTransform());
    }
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // The mode picks the list, so a listed view must be listed again when its mode changes;
    // SetStateSynchronization does that.
    if (m_StateSynchronization != kNoStateSynchronization)
        manager->AddSynchronizedView(*this);
    else
        manager->AddNonSynchronizedView(*this);
}

void NetworkView::RemoveFromManager()
{
    // Leaves only the mode-dependent list; the node for the list of all views is not touched.
    m_ListNode.RemoveFromList();
}

void NetworkView::SetStateSynchronization(int mode)
{
    m_StateSynchronization = mode;
    // A view that is in no list stays out: changing its mode must not register it as a side
    // effect.
    if (m_ListNode.IsInList())
    {
        m_ListNode.RemoveFromList();
        AddToManager();
    }
}

Component* NetworkView::GetObserved() const
{
    return m_Observed.Resolve();
}

void NetworkView::SetObserved(Component* observed)
{
    m_Observed = PPtr<Component>(observed);
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager& manager = GetNetworkManager();
    NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
               viewID.ToString().c_str());
    // The owner's address follows from who allocated the ID: this peer's own address if it is the
    // owner, the player's address if this peer is the server, and the unknown address on a client
    // looking at another player's view.
    NetworkViewIDAllocator& allocator = manager.GetViewIDAllocator();
    const int owner = allocator.FindOwner(viewID.m_ID, viewID.m_Type);
    if (owner == manager.GetPlayerID())
        m_OwnerAddress = manager.GetOwnAddress();
    else if (manager.IsServer())
        m_OwnerAddress = manager.GetPlayerAddress(owner);
    else
        m_OwnerAddress = NetworkViewUnknownOwner();
    // Scope indexes added here start in scope, so players see the view unless SetScope takes them
    // out.
    m_Scope.Resize(manager.GetScopeIndexCount(), true);
    m_ViewID = viewID;
}

// Not a pure read: an index not seen before is recorded as in scope and reported as such. A
// negative index is never in scope.
bool NetworkView::GetScope(int index)
{
    if (index < 0)
        return false;
    if (index >= m_Scope.Count())
    {
        SetScope(index, true);
        return true;
    }
    return m_Scope.Test(index);
}

void NetworkView::SetScope(int index, bool inScope)
{
    if (index < 0)
        return;
    const bool grown = index >= m_Scope.Count();
    // Indexes skipped by the growth start out of scope. With 2 entries and index 5, the set grows
    // to 6 and indexes 2 to 4 are out, while 5 takes the given value.
    if (grown)
        m_Scope.Resize(index + 1, false);
    m_Scope.Set(index, inScope);
    NetworkInfo(this, grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                index, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

void NetworkView::SetInitState(int index, bool sent)
{
    if (index < 0)
        return;
    if (index < m_InitStates.Count())
    {
        m_InitStates.Set(index, sent);
        NetworkInfo(this, "Initial state being sent to index %d", index);
        return;
    }
    // Clearing a flag beyond the end has nothing to record, so the set grows only for a flag being
    // set.
    if (!sent)
        return;
    m_InitStates.Resize(index + 1, false);
    m_InitStates.Set(index, true);
}

// Resets the sending side only: the flag for a received initial state and both baselines keep
// their values.
void NetworkView::ClearInitState()
{
    m_InitStates.Clear();
    m_OwnerAddress.binaryAddress = 0;
}

// Builds one message: timestamp marker, 64-bit time, message ID, view ID, then the state. Returns
// whether the state is worth sending as an update. A null newState and baseline give a plain state
// instead of a delta.
bool NetworkView::Pack(NetKitBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                       uint32_t baselineSize, uint8_t messageID)
{
    Component* observed = GetObserved();
    const NetworkObservedKind kind = NetworkObservedKindOf(observed);
    stream.Reset();
    stream.Write(uint8_t(kNetKitTimestamp));
    stream.Write(uint64_t(GetNetworkManager().GetTimestamp()));
    stream.Write(messageID);
    if (!m_ViewID.Write(stream))
    {
        // Written cut short it would read back as another view's ID: nothing goes out.
        NetworkError(this, "Cannot pack the state of view '%s': its view ID does not fit a message",
                     m_ViewID.ToString().c_str());
        // The empty stream is the signal SendToPlayers checks to send nothing, even for an initial
        // state, which ignores the returned value.
        stream.Reset();
        return false;
    }
    BitstreamPacker packer(stream, newState, baseline, baselineSize, false);
    // The header is already in the stream, so an initial state for a view that observes nothing
    // still goes out, as a header alone.
    if (kind == NetworkObservedKind::kNone)
        return false;
    if (kind == NetworkObservedKind::kUnsupported)
    {
        NetworkError(this, "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                     Object::ClassIDToName(observed->GetClassID()).c_str());
        return false;
    }
    // Packing its own state, a view tells the script no time and no sender.
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    return NetworkViewSerializeObserved(*observed, kind, packer, info);
}

// Packs once and sends the same bytes to each player in the list. Returns false only when the view
// was destroyed while packing; having nothing to send still returns true.
bool NetworkView::SendToPlayers(const std::vector<std::pair<NetKitSystemAddress, bool>>& players, bool initial)
{
    NetworkManager& manager = GetNetworkManager();
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    // Taken before packing, because afterwards the view may be gone and its members can't be read
    // to find out.
    const int32_t instanceID = GetInstanceID();
    // The baseline is held here while a script packs against it: the script may destroy the view.
    std::vector<uint8_t> baseline = std::move(m_LastSentState);
    std::vector<uint8_t> newState;
    NetKitBitStream stream;
    const uint8_t messageID = initial ? kNetMsgInitialState : kNetMsgStateUpdate;
    bool changed;
    if (delta)
    {
        newState.reserve(baseline.size());
        // An initial state is packed without a baseline, so a receiver that has nothing yet can
        // read it.
        changed = initial ? Pack(stream, &newState, nullptr, 0, messageID)
                          : Pack(stream, &newState, baseline.data(), uint32_t(baseline.size()), messageID);
    }
    else
        changed = Pack(stream, nullptr, nullptr, 0, messageID);
    if (!IsStillAlive(this, instanceID))
        return false;
    // An initial state always goes out; an update only when something changed; nothing when the
    // view's ID could not be written.
    if ((!initial && !changed) || stream.GetNumberOfBitsUsed() == 0)
    {
        // The baseline was moved out above. Without putting it back, the next delta would be
        // packed against an empty state.
        m_LastSentState = std::move(baseline);
        return true;
    }
    // A delta builds on the one before it, so none may be lost or reordered. A full update may be
    // dropped, since a later one replaces it.
    const NetKitReliability reliability = initial || delta ? kNetKitReliableOrdered : kNetKitUnreliableSequenced;
    for (const auto& [address, proxied] : players)
    {
        if (proxied)
        {
            NetKitBitStream relayed;
            relayed.Write(uint8_t(kNetMsgProxyClientRelay));
            relayed.Write(address);
            // The relay header goes in front of the finished message, which is copied in whole
            // bytes with its own header intact.
            relayed.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
            if (!manager.GetPeer().Send(relayed, kNetKitHighPriority, reliability, 0, manager.GetProxyAddress(), false))
                NetworkError(this, initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
            NetworkLog(this,
                       initial ? "Sending initial state relay message through proxy, destination is %s"
                               : "Sending state update relay message through proxy, destination is %s",
                       address.ToString().c_str());
        }
        else if (manager.IsClient() && manager.GetUseProxy())
        {
            // A client behind the proxy: the proxy passes what follows 133 on to the server.
            NetKitBitStream relayed;
            relayed.Write(uint8_t(kNetMsgProxyServerRelay));
            relayed.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
            if (!manager.GetPeer().Send(relayed, kNetKitHighPriority, reliability, 0, address, false))
                NetworkError(this, initial ? "Failed to send initial update" : "Failed to send state update");
        }
        else if (!manager.GetPeer().Send(stream, kNetKitHighPriority, reliability, 0, address, false))
            NetworkError(this, initial ? "Failed to send initial update" : "Failed to send state update");
    }
    // What was just sent becomes the baseline for the next delta. Other modes keep none.
    m_LastSentState = delta ? std::move(newState) : std::vector<uint8_t>();
    return true;
}

// With broadcast on, the target is the one player left out; with it off, the target is the only
// one picked. A client skips both the address and the group test and takes each entry in its
// player list, subject to scope.
void NetworkView::Send(const NetKitSystemAddress& target, bool broadcast)
{
    NetworkManager& manager = GetNetworkManager();
    std::vector<std::pair<NetKitSystemAddress, bool>> updates;
    std::vector<std::pair<NetKitSystemAddress, bool>> initials;
    for (const NetworkPlayerEntry& player : manager.GetPlayers())
    {
        const bool addressPicked = broadcast ? player.address != target : player.address == target;
        const bool taken =
            (addressPicked && manager.GetSendingGroupEnabled(player.address, m_Group)) || manager.IsClient();
        if (!taken || !GetScope(player.scopeIndex))
            continue;
        if (GetInitState(player.scopeIndex))
            updates.emplace_back(player.address, player.proxied);
        else
        {
            initials.emplace_back(player.address, player.proxied);
            SetInitState(player.scopeIndex, true);
        }
    }
    if (!updates.empty())
    {
        // False means the view was destroyed while packing, so the pending initial states are
        // dropped and no member is read again.
        if (!SendToPlayers(updates, false))
            return;
        NetworkLog(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                   m_ViewID.ToString().c_str());
    }
    if (!initials.empty())
    {
        SendToPlayers(initials, true);
        NetworkLog(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                   m_ViewID.ToString().c_str());
    }
}

void NetworkView::Unpack(NetKitBitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    if (messageID == kNetMsgInitialState)
    {
        m_InitialStateReceived = true;
        // The sender packs an initial state against no baseline, so an old one here would make the
        // two sides disagree.
        m_LastReceivedState.clear();
    }
    else if (!m_InitialStateReceived && delta)
    {
        NetworkError(this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                     m_ViewID.ToString().c_str());
        // A delta can't be read without the state it builds on. In the other modes each message
        // stands alone, so updates are accepted without an initial state.
        return;
    }
    const int32_t instanceID = GetInstanceID();
    // Held here while a script reads against it: the script may destroy the view.
    const std::vector<uint8_t> baseline = std::move(m_LastReceivedState);
    // In delta mode the new state starts zeroed at the baseline's size; in other modes it stays
    // empty, and so does the baseline stored at the end.
    std::vector<uint8_t> newState(delta ? baseline.size() : 0, 0);
    {
        // The packer holds a pointer to newState, so it lives in this inner block and is gone
        // before newState is moved into the member.
        BitstreamPacker packer = delta ? BitstreamPacker(stream, &newState, baseline.data(), uint32_t(baseline.size()), true)
                                       : BitstreamPacker(stream, true);
        Component* observed = GetObserved();
        const NetworkObservedKind kind = NetworkObservedKindOf(observed);
        if (kind == NetworkObservedKind::kNone)
            LogStringObject("Receiving state for an object whose network view exists but the observed object no longer exists",
                            GetInstanceID());
        else if (kind == NetworkObservedKind::kUnsupported)
            ErrorStringObject("Network View synchronization error. Received packet but the observed class is not "
                              "supported as a synchronization type",
                              GetInstanceID());
        else
            NetworkViewSerializeObserved(*observed, kind, packer, info);
    }
    if (!IsStillAlive(this, instanceID))
        return;
    NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    m_LastReceivedState = std::move(newState);
}

void SetNetworkRPCScriptInvoker(NetworkRPCScriptInvoker invoker)
{
    s_RPCScriptInvoker = invoker;
}

// Each name is registered with the same handler; ReceiveRPC tells calls apart by the function name
// they carry.
void NetworkView::RegisterRPCName(const char* name)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPC(name, &NetworkView::ReceiveRPC);
}

// Has no view to start with: it is looked up from the ID at the head of the message. After the ID
// come the mode bits, then for a call to one player a relay bit, then the player ID if that bit is
// set, and last the arguments.
void NetworkView::ReceiveRPC(const NetKitRPCParameters& call)
{
    NetworkManager& manager = GetNetworkManager();
    NetKitBitStream stream;
    stream.SetBits(call.input, call.numberOfBitsOfData);
    NetworkViewID viewID;
    uint8_t mode = 0;
    if (!viewID.Read(stream) || !stream.ReadBits(&mode, kRPCModeBits))
    {
        NetworkError(nullptr, "Received RPC '%s' too short for its view ID and mode", call.functionName);
        return;
    }
    const int target = mode & kRPCTargetMask;
    NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", call.functionName, target,
               call.sender.ToString().c_str());
    bool relay = false;
    // A message that ends after the mode has no relay bit and counts as already delivered.
    if (target == kRPCTargetPlayer && stream.GetNumberOfUnreadBits() > 0)
        stream.ReadBit(relay);
    if (relay)
    {
        int32_t playerID = 0;
        if (!stream.Read(playerID))
        {
            NetworkError(nullptr, "Received RPC '%s' without its target player", call.functionName);
            return;
        }
        NetworkLog(nullptr, "Relay RPC to specifc target - player ID %s", std::to_string(playerID).c_str());
        // Passed on as it came, the relay done; this peer runs nothing.
        NetKitBitStream relayed;
        // The message is rebuilt without the player ID and with the relay bit cleared, so the
        // target player runs the call instead of passing it on again.
        viewID.Write(relayed);
        relayed.WriteBits(&mode, kRPCModeBits);
        relayed.WriteBit(false);
        const uint32_t rest = stream.GetNumberOfUnreadBits();
        // Rounds up to whole bytes: 13 remaining bits give 20 / 8 = 2 bytes, and 16 bits give 23 /
        // 8 = 2. The exact bit count is still what gets copied.
        std::vector<uint8_t> bits((rest + 7) / 8, 0);
        if (rest > 0)
        {
            stream.ReadStreamBits(bits.data(), rest);
            relayed.WriteStreamBits(bits.data(), rest);
        }
        manager.PerformRPCSpecificTarget(call.functionName, relayed.GetData(), relayed.GetNumberOfBitsUsed(), playerID);
        return;
    }
    NetworkView* view = manager.ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkError(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                     call.functionName, viewID.ToString().c_str());
        return;
    }
    // Tested before the relay, so a disabled group stops both passing the call on and running it
    // here.
    if (!manager.GetReceivingGroupEnabled(call.sender, view->GetGroup()))
    {
        NetworkInfo(view, "RPC %s is ignored since the group of the network view is disabled.", call.functionName);
        return;
    }
    const int32_t viewInstance = view->GetInstanceID();
    // The original input is handed on, not the stream, whose read position is already past the
    // header.
    manager.PerformRPCRelay(call.functionName, mode, viewID, view->GetGroup(), call.remoteTimestamp, call.sender,
                            call.input, call.numberOfBitsOfData);
    // Sends run nothing of ours, but look the view up again before it is used.
    view = ObjectCast<NetworkView>(Object::FindByInstanceIDUnlocked(viewInstance));
    if (view == nullptr)
        return;
    // The stream now stands at the first argument, which is where the script invoker starts
    // reading.
    InvokeRPCOnScripts(*view, call.functionName, stream, call.sender, viewID, call.remoteTimestamp);
}

bool NetworkView::InvokeRPCOnScripts(NetworkView& view, const char* name, NetKitBitStream& stream,
                                     const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp)
{
    // The invoker's result is returned as it is; without an invoker the call is logged as failed
    // and false is returned.
    if (s_RPCScriptInvoker != nullptr)
        return s_RPCScriptInvoker(view, name, stream, sender, viewID, timestamp);
    // Without the scripting layer no script has the method.
    GameObject* gameObject = view.GetGameObjectPtr();
    ErrorStringObjectFormat(view.GetInstanceID(),
                            "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                            name, gameObject != nullptr ? gameObject->GetName() : "");
    return false;
}

void AddClassCallbacks_NetworkView()
{
    RegisterClassCallbacks(NetworkView::kClassID, &NetworkView::RegisterClass, nullptr, nullptr, nullptr);
}
