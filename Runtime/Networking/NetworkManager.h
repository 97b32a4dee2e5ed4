#pragma once
// NetworkManager: the project-wide owner of the legacy multiplayer connection (manager slot 13).
// It holds one kit peer, the table of connected players and their scope indices, and the view-ID
// batches; every frame it drains what the peer received and dispatches it by message id. All of it
// runs on the main thread.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitNatPunchthrough.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/AssetGUID.h"
#include "Runtime/Networking/NetworkBitSet.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ConnectionTester;
class NetworkView;
class PingTime;
class Transform;

// Seconds of the monotonic clock, for the subsystem's intervals and time-outs (a wall-clock change
// must not end them at once or never); tests give their own.
using NetworkClock = double (*)();
double NetworkMonotonicSeconds();
struct MessageIdentifier;

// Runs the scripts' OnNetworkInstantiate over a new hierarchy, depth first; the scripting layer
// installs it.
using NetworkInstantiateScriptNotifier = void (*)(Transform& root, uint64_t timestamp,
                                                  const NetKitSystemAddress& sender);
void SetNetworkInstantiateScriptNotifier(NetworkInstantiateScriptNotifier notifier);

// The engine's message ids, after the kit's own.
enum NetworkEngineMessageID : uint8_t
{
    kNetMsgStateUpdate = 127,
    kNetMsgInitialState = 128,
    kNetMsgClientInit = 129,
    kNetMsgRemoveRPCs = 130,
    kNetMsgRequestClientInit = 131,
    kNetMsgProxyInitRequest = 132,
    kNetMsgProxyServerRelay = 133,
    kNetMsgProxyClientRelay = 134,
    kNetMsgProxyRelayedFromClient = 135,
    kNetMsgProxyServiceRequest = 136,
};

enum NetworkPeerType
{
    kNetworkDisconnected = 0,
    kNetworkServer = 1,
    kNetworkClient = 2,
};

// A call the server keeps for players who join later.
struct RPCBufferEntry
{
    std::string name;
    NetworkViewID viewID; // all zero for a network instantiation
    int playerID = -1;    // the sender's, -1 when it had no entry
    int group = 0;
    std::vector<uint8_t> payload; // whole bytes, the added bits zero
    uint32_t bitCount = 0;
};

// The mode bits of a script call: the buffered bit over the target kind.
enum NetworkRPCMode
{
    kRPCTargetSelf = 0,
    kRPCTargetOthers = 1,
    kRPCTargetAll = 2,
    kRPCTargetPlayer = 3,
    kRPCTargetMask = 3,
    kRPCBuffered = 4,
};

struct NetworkPlayerEntry
{
    int playerID = -1;
    int scopeIndex = 0;
    NetKitSystemAddress address;
    int receivingGroupMask = ~0;
    int sendingGroupMask = ~0;
    bool disconnected = false;
    bool proxied = false;
    std::string guid; // the kit GUID as decimal text; empty for the server's entry on a client
};

class NetworkManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int kNetworkProtocolVersion = 1;
    // A group of 32 or more is never enabled.
    static constexpr int kGroupCount = 32;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;
    // Rebuilds the prefab-to-asset map from "m_AssetToPrefab".
    void AfterLoad(int mode) override;

    // A server's peer holds room for these beside its players: the master server, the
    // facilitator, the connection tester and the relay proxy.
    static constexpr int kServiceConnections = 4;

    // Our entries: a server on port (0: an ephemeral one) for up to maxConnections clients,
    // refusing those without the password (empty: none); a client connection to host:port. The
    // bind address (null: every interface) restricts the socket. Both end any connection first.
    // StartServer answers false when the port cannot be bound; Connect answers 0 when the attempt
    // started, -3 when it could not.
    bool StartServer(int maxConnections, uint16_t port, const char* password,
                     const char* bindAddress = nullptr);
    int Connect(const char* host, uint16_t port, const char* password, const char* bindAddress = nullptr);
    // A client connection to the server of the GUID through NAT punch-through: the peer connects to
    // the facilitator, which introduces it to the server, and then to the punched address. Answers
    // as Connect does. A server started with use NAT set keeps a connection to the facilitator.
    int ConnectThroughNat(NetKitGUID target, const char* password, const char* bindAddress = nullptr);

    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override { CleanupOnQuit(); }
    // Disconnects and restores the defaults, only while the application is quitting.
    void CleanupOnQuit();
    void Disconnect(uint32_t blockMs, bool reset = true);
    // Handles the current packet (see the message-id table in the source).
    void ProcessPacket(uint8_t id);
    // Feeds one received packet through the frame's dispatch as if the peer had received it.
    void ProcessReceivedPacket(NetKitPacket& packet);

    bool IsServer() const { return m_PeerType == kNetworkServer; }
    bool IsClient() const { return m_PeerType == kNetworkClient; }
    int GetPeerType() const { return m_PeerType; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetConnectionCount() const { return int(m_Players.size()); }
    std::vector<NetworkPlayerEntry> GetPlayers() const { return m_Players; }
    const NetworkPlayerEntry* FindPlayer(const NetKitSystemAddress& address) const;
    int GetPlayerIDFromAddress(const NetKitSystemAddress& address) const;
    NetKitSystemAddress GetPlayerAddress(int playerID) const;
    bool GetReceivingGroupEnabled(const NetKitSystemAddress& address, int group) const;
    bool GetSendingGroupEnabled(const NetKitSystemAddress& address, int group) const;
    // Bit g set: views of group g have their state sent.
    int GetSendingEnabledMask() const { return m_SendingEnabled; }
    NetKitSystemAddress GetOwnAddress() const;
    // A client's server (its proxy when it connected through one); unassigned elsewhere.
    const NetKitSystemAddress& GetServerAddress() const { return m_ServerAddress; }
    uint16_t GetPort() const;
    bool HasIncomingPassword() const;
    int GetMaxConnections() const { return m_MaxConnections; }
    NetKitPeer& GetPeer() { return *m_Peer; }
    uint64_t GetTimestamp() const;
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    void SetMinimumAllocatableViewIDs(int count) { m_MinimumAllocatableViewIDs = count; }

    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_SendRate; }
    void SetSendRate(float rate) { m_SendRate = rate; }
    float GetLastSendTime() const { return m_LastSendTime; }

    // Calls by name through the kit peer.
    void RegisterRPC(const std::string& name, NetKitRPCHandler handler);
    // The server's forwarding (target kinds 1 and 2) and buffering of an arriving call.
    void PerformRPCRelay(const std::string& name, int mode, const NetworkViewID& viewID, int group,
                         uint64_t timestamp, const NetKitSystemAddress& sender, const uint8_t* payload,
                         uint32_t bitCount);
    // Every player but the excepted one whose sending mask has the group, each with its own send.
    void BroadcastRPC(const std::string& name, const uint8_t* payload, uint32_t bitCount,
                      NetKitPriority priority, const NetKitSystemAddress& except, const uint64_t* timestamp,
                      int group);
    void PerformRPCSpecificTarget(const std::string& name, const uint8_t* payload, uint32_t bitCount,
                                  int playerID);
    void AddRPCToBuffer(const std::string& name, int playerID, const NetworkViewID& viewID, int group,
                        const uint8_t* payload, uint32_t bitCount);
    void SendRPCBuffer(const NetworkPlayerEntry& player);
    // Server: removes the buffered calls of the player (-1: any), the view (all zero: any) and the
    // groups of the mask. Client: asks the server to.
    void RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<RPCBufferEntry>& GetRPCBuffer() const { return m_RPCBuffer; }

    // The prefabs network instantiation may clone, by asset GUID; a GUID already present keeps its
    // first prefab.
    void AddAssetPrefab(const AssetGUID& guid, GameObject* prefab);
    const std::map<AssetGUID, PPtr<GameObject>>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    // Clones the prefab an instantiation record names at its position and rotation and gives its
    // views the record's view IDs, depth first; answers the clone's game object, or null.
    GameObject* NetworkInstantiate(NetKitBitStream& payload, const NetKitSystemAddress& sender,
                                   uint64_t timestamp);
    // One past the highest scene view ID of every view (1 without one), level prefix 0.
    NetworkViewID GetUnusedSceneViewID();
    // The view ID a scene view keeps: a usable scene view ID no other enabled view has, else a fresh one.
    NetworkViewID ValidateSceneViewID(NetworkView& view, const NetworkViewID& viewID);
    bool WasViewIDAllocatedByMe(const NetworkViewID& viewID);
    // A fresh allocated view ID of this peer (all zero, logged, when none is free or no connection
    // exists). A server gives itself batches; a client running below its minimum asks the server
    // for the batches it lacks.
    NetworkViewID AllocateViewID();

    // Sends a script call to the view's peers as the mode says (the buffered bit over the target
    // kind: 0 the server, 1 the others, 2 everyone, 3 the one player); the parameters are bits in
    // the stream's own form. Everyone includes this peer, whose scripts run it at once.
    void SendRPC(NetworkView& view, const std::string& name, int mode, int targetPlayerID,
                 const uint8_t* parameters, uint32_t parameterBits);
    // Clones the prefab here and on every peer with fresh view IDs, buffered for late joiners; the
    // prefab must be in the table. Answers the clone's root game object, or null.
    GameObject* Instantiate(GameObject& prefab, const Vector3f& position, const Quaternionf& rotation,
                            int group);
    // Destroys the view's game object here and on every peer.
    void Destroy(const NetworkViewID& viewID);
    int GetViewIDOwner(const NetworkViewID& viewID);

    // The first clear scope index, else a new one at the end; every view takes the player into
    // scope, and a reused index gets a fresh initial state.
    int AllocateScopeIndex();
    bool IsScopeIndexInUse(int index) const { return m_ScopeIndices.Test(index); }
    int GetScopeIndexCount() const { return m_ScopeIndices.Count(); }

    // A view is in at most one of the first two lists (one shared link); every view is in the third.
    void AddSynchronizedView(NetworkView& view);
    void AddNonSynchronizedView(NetworkView& view);
    void AddToAllViews(NetworkView& view);
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID);

    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool useNat) { m_UseNat = useNat; }
    NetKitGUID GetNatTargetGUID() const { return m_NatTargetGUID; }
    // A NAT ping is out: the first pong connects to its sender; none within 5 seconds is
    // "OnFailedToConnect" -5.
    void SetNatPingPending(bool pending);
    bool IsNatPingPending() const { return m_NatPingPending; }
    // The monotonic clock of the NAT ping's time-out unless a test gives its own (null restores it).
    void SetClock(NetworkClock clock) { m_Clock = clock != nullptr ? clock : &NetworkMonotonicSeconds; }
    // IP 0: resolved from the default facilitator host before use.
    void SetFacilitatorAddress(const NetKitSystemAddress& address) { m_FacilitatorAddress = address; }
    // The master server moved the facilitator: the current one is closed and becomes the old one;
    // a connection that was up is made to the new address at once, else it is used next time.
    void ChangeFacilitator(const NetKitSystemAddress& address);
    // Addresses the connection-ended rules ignore on a server.
    void SetOldMasterServerAddress(const NetKitSystemAddress& address) { m_OldMasterServerAddress = address; }
    void SetOldFacilitatorAddress(const NetKitSystemAddress& address) { m_OldFacilitatorAddress = address; }
    const NetKitSystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    const NetKitSystemAddress& GetConnectionTesterAddress() const { return m_ConnTesterAddress; }
    void SetConnectionTesterAddress(const NetKitSystemAddress& address) { m_ConnTesterAddress = address; }
    // Starts a connection test (ConnectionTester's states: 1 the NAT type, 2 the public address)
    // against the tester address, ending any running one; the manager polls it every frame.
    void StartConnectionTest(int testState, NetworkClock clock = nullptr);
    // The last status the tester reported (-1 before any).
    int GetLastTesterStatus() const { return m_LastTesterStatus; }
    // Queues a ping request (the queue takes a reference of its own); the update hands the queue's
    // front to the ping worker whenever it is idle, one request at a time.
    void QueuePing(PingTime& record);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    bool IsPingWorkerRunning() const { return m_PingWorker.IsRunning(); }
    // Waits for the request in flight (a second at most).
    void StopPingWorker();
    ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }
    const NetKitSystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    // IP 0: resolved from the default proxy host before use.
    void SetProxyAddress(const NetKitSystemAddress& address) { m_ProxyAddress = address; }
    // With use proxy a server asks the proxy for a relay service when it starts, and a client
    // reaches its server through the proxy.
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    // The port the proxy relays to this server (0: none yet).
    uint16_t GetRelayPort() const { return m_RelayPort; }

private:
    void MsgStateUpdate(const NetKitSystemAddress& sender);
    // relayedClient: a request the proxy relayed for that client, m_Stream left before its
    // protocol version.
    void HandleClientInitRequest(const NetKitSystemAddress* relayedClient = nullptr);
    void HandleRelayServiceReply();
    void HandleRelayedMessage();
    void SendRelayServiceRequest();
    void MsgClientInit();
    void MsgRemoveRPCs();
    void ProcessRPC();
    bool SendRPCTo(const NetworkPlayerEntry& player, const std::string& name, const uint8_t* payload,
                   uint32_t bitCount, NetKitPriority priority, const uint64_t* timestamp);
    void ClientDisconnected(const NetKitSystemAddress& address);
    void HandleConnectionAccepted();
    void HandleNewIncomingConnection();
    void HandleConnectionEnded();
    bool ConnectToFacilitator();
    int ConnectThroughProxy(const char* host, uint16_t port, const std::string& password,
                            const char* bindAddress);
    void SendProxiedInitRequest();
    void HandleNatOutcome(uint8_t id);
    void SendStates(float now);
    void LogUnhandled(uint8_t id);
    void RegisterBuiltinRPCs();

    int m_PeerType = kNetworkDisconnected;
    float m_SendRate = 15.0f;
    float m_LastSendTime = -1.0f;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_MinimumAllocatableViewIDs = 100;
    std::unique_ptr<NetKitPeer> m_Peer;
    NetKitPacket* m_Packet = nullptr;
    NetKitBitStream m_Stream;
    NetKitSystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    std::vector<RPCBufferEntry> m_RPCBuffer;
    std::vector<NetworkPlayerEntry> m_Players;
    int m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    int m_SendingEnabled = 0;
    bool m_UseNat = false;
    NetKitGUID m_NatTargetGUID;
    NetKitNatPunchthroughClient m_NatPunchthrough;
    bool m_NatPingPending = false;
    double m_NatPingStart = 0;
    NetworkClock m_Clock = &NetworkMonotonicSeconds;
    NetKitSystemAddress m_FacilitatorAddress;
    NetKitSystemAddress m_OldMasterServerAddress;
    NetKitSystemAddress m_OldFacilitatorAddress;
    NetworkBitSet m_ScopeIndices;
    List<NetworkView> m_SynchronizedViews;
    List<NetworkView> m_NonSynchronizedViews;
    List<NetworkView> m_AllViews;
    NetKitSystemAddress m_ConnTesterAddress;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    std::deque<PingTime*> m_PingQueue;
    Thread m_PingWorker;
    int m_LastTesterStatus = -1;
    int m_MaxConnections = 0;
    NetKitSystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    // The proxy whose relay service this server set up: the only sender whose relayed messages
    // (135) speak for clients.
    NetKitSystemAddress m_RelayProxy;
    std::map<AssetGUID, PPtr<GameObject>> m_AssetToPrefab;
    std::map<int32_t, AssetGUID> m_PrefabToAsset;
};

// Gives the network views of a hierarchy view IDs from the cursor, depth first (assign), or counts
// them (count grows by one per view). Assigning ends with count 0 for an exact match, -1 for too few
// IDs and above 0 for too many.
void AssignViewIDsRecursive(Transform& transform, const NetworkViewID*& cursor, int& count, bool assign);

NetworkManager* GetNetworkManagerPtr();
NetworkManager& GetNetworkManager();

// The subsystem's three log levels, gated by the manager's debug level: errors always, Info from
// level 1, Log at level 2. The object, when given, is the entry's context.
void NetworkError(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkInfo(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLog(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Engine messages with or without their one int argument, to every active game object.
void BroadcastNetworkMessage(const MessageIdentifier& message, int value);
void BroadcastNetworkMessage(const MessageIdentifier& message);

// Fills up to ten 16-byte slots of output (160 bytes) with this machine's IPv4 addresses as dotted
// text, never 127.0.0.1; answers their number.
int GetLocalIPv4Addresses(char* output);
// Gives an address whose IP is 0 the IP of hostName, keeping its port; logs errorText as an error
// when the name does not resolve. An address with an IP is left as it is.
void ResolveDefaultHostAddress(NetKitSystemAddress& address, const char* hostName, const char* secondHostName,
                               const char* errorText);

void AddClassCallbacks_NetworkManager();
