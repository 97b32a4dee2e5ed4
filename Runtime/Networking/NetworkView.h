#pragma once
// NetworkView: a game object's part in legacy multiplayer. It carries the object's view ID, names
// the one component whose state is synchronised, and keeps per player (by scope index) whether the
// player is in scope and has had its initial state. The network manager asks it to send each send
// interval and hands it the state messages that arrive.

#include "Platform/NetKit/NetKitAddress.h"
#include "Runtime/Networking/NetworkBitSet.h"
#include "Runtime/Networking/NetworkMessageInfo.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class NetKitBitStream;
class NetworkView;
struct NetKitRPCParameters;

// Offers an arriving call to the scripts of the view's game object, the stream standing at the
// call's parameters; the scripting layer installs it. Answers whether a script ran it.
using NetworkRPCScriptInvoker = bool (*)(NetworkView& view, const char* name, NetKitBitStream& stream,
                                         const NetKitSystemAddress& sender, const NetworkViewID& viewID,
                                         uint64_t timestamp);
void SetNetworkRPCScriptInvoker(NetworkRPCScriptInvoker invoker);

class NetworkView : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NetworkView, Behaviour, 148)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    enum StateSynchronization
    {
        kNoStateSynchronization = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Stores the ID and works out the owner: this peer when it allocated the ID, on the server the
    // owning player, else nobody known (IP 0). The scope set grows to every player, in scope.
    void SetViewID(const NetworkViewID& viewID);
    NetworkViewID GetViewID() const { return m_ViewID; }
    const NetKitSystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const NetKitSystemAddress& address) { m_OwnerAddress = address; }
    int GetGroup() const { return m_Group; }
    void SetGroup(int group) { m_Group = group; }
    int GetStateSynchronization() const { return m_StateSynchronization; }
    // Moves the view between the manager's lists when it is in one.
    void SetStateSynchronization(int mode);
    Component* GetObserved() const;
    void SetObserved(Component* observed);

    // A scope index beyond the set counts as in scope (and the set grows to hold it).
    bool GetScope(int index);
    void SetScope(int index, bool inScope);
    bool GetInitState(int index) const { return m_InitStates.Test(index); }
    void SetInitState(int index, bool sent);
    // Every player needs a new initial state; the owner is forgotten.
    void ClearInitState();

    // Sends the state to the players the address and broadcast flag pick: updates to those that
    // have had an initial state, initial states to the rest.
    void Send(const NetKitSystemAddress& target, bool broadcast);
    void SendToAllButOwner() { Send(m_OwnerAddress, true); }
    // Writes one state message (id 127 or 128); answers the packer's changed flag.
    bool Pack(NetKitBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline, uint32_t baselineSize,
              uint8_t messageID);
    // Applies a received state; the stream stands after the view ID.
    void Unpack(NetKitBitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);

    // Calls arrive under the names of script methods with the RPC attribute.
    static void RegisterRPCName(const char* name);
    // The kit's handler of every such call.
    static void ReceiveRPC(const NetKitRPCParameters& call);
    // Offers a call to the scripts of the view's game object, the stream standing at its
    // parameters; answers whether one ran it.
    static bool InvokeRPCOnScripts(NetworkView& view, const char* name, NetKitBitStream& stream,
                                   const NetKitSystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp);

    bool HasReceivedInitialState() const { return m_InitialStateReceived; }
    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }
    const std::vector<uint8_t>& GetLastReceivedState() const { return m_LastReceivedState; }

    ListNode<NetworkView>& GetListNode() { return m_ListNode; }
    ListNode<NetworkView>& GetAllViewsNode() { return m_AllViewsNode; }

private:
    // False when the observed script destroyed this view while its state was packed: the caller
    // must not touch it again.
    bool SendToPlayers(const std::vector<std::pair<NetKitSystemAddress, bool>>& players, bool initial);

    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    NetKitSystemAddress m_OwnerAddress;
    int m_Group = 0;
    int m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    NetworkBitSet m_InitStates;
    NetworkBitSet m_Scope;
    ListNode<NetworkView> m_ListNode;
    ListNode<NetworkView> m_AllViewsNode;
    bool m_InitialStateReceived = false;
};

void AddClassCallbacks_NetworkView();
