/*
 * Runs one networking session over a single NetKitPeer, as server or client, directly, by NAT
 * punch-through or through a relay proxy. StartServer and the connect methods open the peer;
 * NetworkUpdate then drains its packets, ProcessPacket picks a handler by message id, and
 * SendStates sends the views' states. A client counts as connected once MsgClientInit has read the
 * reply written by HandleClientInitRequest. Handlers share m_Packet, set just while one packet is
 * handled, and m_Stream, one scratch stream for both reading and writing. Disconnect returns the
 * session to its empty state and runs before a new one is opened.
 */
#include "Runtime/Networking/NetworkManager.h"

#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkMessageInfo.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/PingWorker.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(NetworkManager)

namespace
{
// The default ports are paired with IP 0 at construction. ResolveDefaultHostAddress later fills in
// the IP alone, so the port chosen here survives the lookup.
constexpr uint16_t kDefaultFacilitatorPort = 50005;
// The facilitator an unset address (IP 0) is resolved from.
constexpr const char* kDefaultFacilitatorHost = "facilitator.ovrin.net";
// The relay proxy an unset address (IP 0) is resolved from.
constexpr const char* kDefaultProxyHost = "proxy.ovrin.net";
// Written at the head of both requests to the proxy, the client's in SendProxiedInitRequest and
// the server's in SendRelayServiceRequest.
constexpr int32_t kRelayRequestVersion = 1;
// A relayed message: byte 135, the client's address (48 bits), then the client's own message.
constexpr uint32_t kRelayedMessageOffset = 7;
// The connection tester an unset address (IP 0) is resolved from.
constexpr const char* kDefaultConnTesterHost = "connectiontester.ovrin.net";
// Compared with differences of m_Clock, so it is in that clock's seconds; NetworkUpdate gives up
// on the NAT ping once more than this has passed.
constexpr double kNatPingTimeoutSeconds = 5.0;
// Goes with kConnectIntervalMs to the connects towards the facilitator, the proxy and a
// punched-through server: 12 attempts at 500 ms come to about 6 seconds. The direct connect in
// Connect passes neither.
constexpr uint32_t kConnectAttempts = 12;
constexpr uint32_t kConnectIntervalMs = 500;
constexpr uint16_t kDefaultConnTesterPort = 10737;
constexpr uint16_t kDefaultProxyPort = 10746;
// All bits set, so as a sending mask it holds back no group; Disconnect puts 0 in its place, which
// holds back all of them.
constexpr int kAllGroups = ~0;
// A timestamped message: byte 27, 64 bits of time, then its own id at byte 9.
constexpr uint32_t kTimestampedHeaderBytes = 10;

// IP 0 means "not set": ResolveDefaultHostAddress looks up the default host for such an address
// and leaves one with another IP untouched.
NetKitSystemAddress NetworkManagerDefaultAddress(uint16_t port)
{
    NetKitSystemAddress address;
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

// Formats in two passes, first to measure and then into a string of exactly that size, so no
// message is cut off. A format error (negative length) or an empty result logs an empty text. The
// file and line logged are those of this helper, not of its caller.
void NetworkManagerLogV(int mode, const Object* context, const char* format, va_list arguments)
{
    va_list copy;
    // The measuring pass uses up the argument list it is given, so it works on a copy and leaves
    // the original for the second pass.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    LogEngineMessage(text.c_str(), 0, __FILE__, __LINE__, mode,
                     context != nullptr ? context->GetInstanceID() : 0);
}

// Uses the pointer accessor, so logging also works while no manager exists; the level is then 0,
// which silences NetworkInfo and NetworkLog but not NetworkError.
int NetworkManagerDebugLevel()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

// Wraps the group at 256 before testing its bit: group 257 becomes 1 and tests mask bit 1. A
// negative group stays negative after the remainder and, like one from kGroupCount up, gives
// false, so the shift never sees a negative count.
bool NetworkManagerGroupBit(int mask, int group)
{
    group %= 256;
    return group >= 0 && group < NetworkManager::kGroupCount && (mask & (1 << group)) != 0;
}
} // namespace

// Logs at any debug level, unlike NetworkInfo, which needs level 1, and NetworkLog, which needs
// level 2.
void NetworkError(const Object* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NetworkManagerLogV(kLogModeError, context, format, arguments);
    va_end(arguments);
}

void NetworkInfo(const Object* context, const char* format, ...)
{
    if (NetworkManagerDebugLevel() < 1)
        return;
    va_list arguments;
    va_start(arguments, format);
    NetworkManagerLogV(kLogModeNote, context, format, arguments);
    va_end(arguments);
}

void NetworkLog(const Object* context, const char* format, ...)
{
    if (NetworkManagerDebugLevel() < 2)
        return;
    va_list arguments;
    va_start(arguments, format);
    NetworkManagerLogV(kLogModeNote, context, format, arguments);
    va_end(arguments);
}

void BroadcastNetworkMessage(const MessageIdentifier& message, int value)
{
    MessageData data{kMessageParameterInteger, intptr_t(value), nullptr};
    BroadcastMessageToActiveObjects(message, data);
}

void BroadcastNetworkMessage(const MessageIdentifier& message)
{
    MessageData data{0, 0, nullptr};
    BroadcastMessageToActiveObjects(message, data);
}

// The result can be null, which callers here test for. GetNetworkManager dereferences its slot
// without a test, so it is for code that knows the manager exists.
NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(PeekGameManagerSlot(kNetworkManagerSlot));
}

NetworkManager& GetNetworkManager()
{
    return *static_cast<NetworkManager*>(GetGameManagerBySlot(kNetworkManagerSlot));
}

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Peer(std::make_unique<NetKitPeer>()),
      m_FacilitatorAddress(NetworkManagerDefaultAddress(kDefaultFacilitatorPort)),
      m_ConnTesterAddress(NetworkManagerDefaultAddress(kDefaultConnTesterPort)),
      m_ProxyAddress(NetworkManagerDefaultAddress(kDefaultProxyPort))
{
    // Runs in the constructor body, when m_Peer has already been created: RegisterRPC hands each
    // handler to that peer.
    RegisterBuiltinRPCs();
}

NetworkManager::~NetworkManager()
{
    // The worker is stopped first, so no ping thread is still running while the records left in
    // the queue are released. Each of those holds the one reference taken in QueuePing.
    StopPingWorker();
    for (PingTime* record : m_PingQueue)
        record->Release();
}

// The queue owns one reference per record. NetworkUpdate hands it on to the worker, or the
// destructor gives it up if the record was never started.
void NetworkManager::QueuePing(PingTime& record)
{
    record.Retain();
    m_PingQueue.push_back(&record);
}

void NetworkManager::StopPingWorker()
{
    m_PingWorker.WaitForExit(kRequestQuitAndJoin);
}

double NetworkMonotonicSeconds()
{
    return double(NetKitPeer::GetTime()) / 1000.0;
}

void NetworkManager::StartConnectionTest(int testState, NetworkClock clock)
{
    // The previous tester is destroyed before the next is built, so two never exist side by side.
    m_ConnectionTester.reset();
    ResolveDefaultHostAddress(
        m_ConnTesterAddress, kDefaultConnTesterHost, nullptr,
        "Cannot resolve connection tester address, you must be connected to the internet before "
        "performing this or set the address to something accessible to you.");
    m_ConnectionTester = std::make_unique<ConnectionTester>(m_ConnTesterAddress, testState, clock);
    // The status is copied out of the tester so that it outlives it: CleanupOnQuit drops the
    // tester, and the last status stays readable.
    m_LastTesterStatus = m_ConnectionTester->GetStatus();
}

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    // The name is spelled with a small r, unlike the member. It is what the transfer code receives
    // for this value, so it should not be changed along with the field.
    transfer.Transfer(m_SendRate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kMetaHidden);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NetworkManager)
OVRIN_INSTANTIATE_TRANSFER(NetworkManager)

bool NetworkManager::StartServer(int maxConnections, uint16_t port, const char* password,
                                 const char* bindAddress)
{
    // Any running session ends before the arguments are checked, so a call refused for its
    // connection count still leaves the manager disconnected. It also resets m_HighestPlayerID, on
    // which the numbering of the new session's players depends.
    Disconnect(0, true);
    // The count is narrowed to 16 bits below, so anything outside 0 to 65535 is refused instead of
    // wrapping to another number.
    if (maxConnections < 0 || maxConnections > 0xFFFF)
    {
        ErrorStringFormat("Invalid maximum connection count %d", maxConnections);
        return false;
    }
    // The peer is opened with kServiceConnections slots on top of the players', while the incoming
    // limit set below is the bare player count. That leaves room for the server's own outgoing
    // connections, such as those to the proxy and the facilitator.
    if (!m_Peer->Startup(uint16_t(maxConnections + kServiceConnections), port, bindAddress))
    {
        ErrorStringFormat("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    const std::string pass = password != nullptr ? password : "";
    m_Peer->SetMaximumIncomingConnections(uint16_t(maxConnections));
    m_Peer->SetIncomingPassword(pass.c_str(), uint32_t(pass.size()));
    m_MaxConnections = maxConnections;
    m_PeerType = kNetworkServer;
    // The server is player 0. Clients are numbered by incrementing m_HighestPlayerID, which
    // Disconnect has set to 0, so the first client becomes player 1.
    m_PlayerID = 0;
    m_SendingEnabled = kAllGroups;
    m_ViewIDAllocator = NetworkViewIDAllocator();
    NetworkInfo(nullptr, "Server initialized on port %u\n", unsigned(GetPort()));
    // From here on failures are logged and the method still returns true: the server is already
    // listening and can be reached directly without proxy or facilitator. The answers to both
    // connects arrive later, in HandleConnectionAccepted.
    if (m_UseProxy)
    {
        ResolveDefaultHostAddress(
            m_ProxyAddress, kDefaultProxyHost, nullptr,
            "Cannot resolve proxy address, make sure you are connected to the internet before "
            "connecting to a server.");
        if (m_ProxyAddress.binaryAddress == 0 ||
            !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port,
                             m_ProxyPassword.c_str(), uint32_t(m_ProxyPassword.size()), kConnectAttempts,
                             kConnectIntervalMs))
            ErrorStringFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
    }
    if (m_UseNat)
    {
        m_Peer->AttachPlugin(m_NatPunchthrough);
        if (!ConnectToFacilitator())
            ErrorStringFormat("Failed to connect to NAT facilitator at %s\n",
                              m_FacilitatorAddress.ToString().c_str());
    }
    return true;
}

// Opens the connection to the proxy alone and returns 0 once the request is out, or -2 on failure.
// The game server is not contacted here: when the proxy accepts, HandleConnectionAccepted calls
// SendProxiedInitRequest, which names the server to the proxy. Connect must have run Disconnect
// before, as this method does not.
int NetworkManager::ConnectThroughProxy(const char* host, uint16_t port, const std::string& password,
                                        const char* bindAddress)
{
    ResolveDefaultHostAddress(
        m_ProxyAddress, kDefaultProxyHost, nullptr,
        "Cannot resolve proxy address, make sure you are connected to the internet before "
        "connecting to a server.");
    NetKitSystemAddress server;
    // The checks run left to right and stop at the first failure, so the peer is not started when
    // the proxy has no IP or the host text does not parse.
    if (m_ProxyAddress.binaryAddress == 0 || !NetKitParseHostText(host, port, server) ||
        !m_Peer->Startup(1, 0, bindAddress) ||
        !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                         uint32_t(m_ProxyPassword.size()), kConnectAttempts, kConnectIntervalMs))
    {
        ErrorStringFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
        m_Peer->Shutdown(0);
        return -2;
    }
    NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
    // Kept for SendProxiedInitRequest, which writes both into its message. They are set after
    // Disconnect has cleared them, and MsgClientInit later replaces the address with the proxy's.
    m_ServerAddress = server;
    m_ServerPassword = password;
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// Asks the proxy to pass this client's request on to the server. The message holds the id, a
// version, the server's address, a password bit followed by length and bytes if it is set, the NAT
// bit and the version once more. Fields after the first single bit are no longer byte-aligned, so
// a reader must take them in this same order.
void NetworkManager::SendProxiedInitRequest()
{
    m_Stream.Reset();
    m_Stream.Write(uint8_t(kNetMsgProxyInitRequest));
    m_Stream.Write(kRelayRequestVersion);
    m_Stream.Write(m_ServerAddress);
    m_Stream.WriteBit(!m_ServerPassword.empty());
    if (!m_ServerPassword.empty())
    {
        m_Stream.Write(int32_t(m_ServerPassword.size()));
        m_Stream.WriteBytes(m_ServerPassword.data(), uint32_t(m_ServerPassword.size()));
    }
    m_Stream.WriteBit(m_UseNat);
    m_Stream.Write(kRelayRequestVersion);
    NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy",
                m_ServerAddress.ToString().c_str());
    // The message names m_ServerAddress but travels to the proxy, the one system this client is
    // connected to.
    if (!m_Peer->Send(m_Stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, m_ProxyAddress, false))
    {
        ErrorString("Failed to send client init to server.");
        return;
    }
    NetworkInfo(nullptr, "Connected to %s\n", m_ProxyAddress.ToString().c_str());
}

// Fills in the default facilitator if none is set, then asks the peer to connect. True means no
// more than that the request was started; acceptance, failure or loss comes back later as a
// packet.
bool NetworkManager::ConnectToFacilitator()
{
    ResolveDefaultHostAddress(
        m_FacilitatorAddress, kDefaultFacilitatorHost, nullptr,
        "Cannot resolve facilitator address, make sure you are connected to the internet before "
        "connecting to a server.");
    // An unresolved address (IP 0) is never dialled: on this system it would reach the local host.
    return m_FacilitatorAddress.binaryAddress != 0 &&
           m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "", 0,
                           kConnectAttempts, kConnectIntervalMs);
}

// Returns 0 once the facilitator has been dialled, or -3. The rest is driven by packets: the
// facilitator's acceptance starts OpenNAT towards m_NatTargetGUID, the punch-through notice makes
// HandleNatOutcome connect to the server with m_ServerPassword, and that server's acceptance leads
// to the client init request.
int NetworkManager::ConnectThroughNat(NetKitGUID target, const char* password, const char* bindAddress)
{
    Disconnect(0, true);
    // The facilitator's connection and the server's.
    if (!m_Peer->Startup(2, 0, bindAddress))
    {
        ErrorString(
            "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
            "existing connections.");
        return -3;
    }
    // Set after Disconnect, which clears m_ServerPassword, and before the facilitator is dialled,
    // because the handlers of its answer rely on all three values.
    m_UseNat = true;
    m_NatTargetGUID = target;
    m_ServerPassword = password != nullptr ? password : "";
    m_Peer->AttachPlugin(m_NatPunchthrough);
    if (!ConnectToFacilitator())
    {
        ErrorStringFormat("Failed to connect to NAT facilitator at %s\n",
                          m_FacilitatorAddress.ToString().c_str());
        m_Peer->Shutdown(0);
        return -3;
    }
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// Returns 0 when the request is under way, -2 for a failure on the proxy route and -3 for a
// failure on the direct one. Success here does not yet mean connected: m_PeerType stays
// disconnected until MsgClientInit has read the server's reply.
int NetworkManager::Connect(const char* host, uint16_t port, const char* password, const char* bindAddress)
{
    // Through the proxy an empty password keeps the server password set before.
    const std::string previousPassword = m_ServerPassword;
    Disconnect(0, true);
    // A leftover NAT mode is switched off, or HandleConnectionAccepted would take an acceptance
    // from the facilitator's address as the start of a punch-through.
    if (m_UseNat)
    {
        m_UseNat = false;
        m_Peer->DetachPlugin(m_NatPunchthrough);
    }
    const std::string pass = password != nullptr ? password : "";
    if (m_UseProxy)
        return ConnectThroughProxy(host, port, pass.empty() ? previousPassword : pass, bindAddress);
    if (!m_Peer->Startup(1, 0, bindAddress) ||
        !m_Peer->Connect(host != nullptr ? host : "", port, pass.c_str(), uint32_t(pass.size())))
    {
        ErrorStringFormat("Failed to connect to %s:%u", host != nullptr ? host : "", unsigned(port));
        m_Peer->Shutdown(0);
        return -3;
    }
    // Kept because a later connect can need it: the pong case in ProcessPacket passes it on when
    // it connects to the answering address.
    m_ServerPassword = pass;
    NetworkInfo(nullptr, "Running as client\n");
    return 0;
}

uint64_t NetworkManager::GetTimestamp() const
{
    return NetKitPeer::GetTime();
}

NetKitSystemAddress NetworkManager::GetOwnAddress() const
{
    return m_Peer->GetOwnAddress();
}

// Gives 0 while the peer is not running, so callers must not take 0 for a bound port.
uint16_t NetworkManager::GetPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetOwnAddress().port : 0;
}

bool NetworkManager::HasIncomingPassword() const
{
    return !m_Peer->GetIncomingPassword().empty();
}

// The pointer leads into m_Players, so it must not be kept across anything that adds or removes
// players, which includes broadcasts to scripts.
const NetworkPlayerEntry* NetworkManager::FindPlayer(const NetKitSystemAddress& address) const
{
    for (const NetworkPlayerEntry& player : m_Players)
    {
        if (player.address == address)
            return &player;
    }
    return nullptr;
}

// Gives -1 for an address that is not in the table. RemoveRPCs reads -1 as "any player", so a
// result from here must be checked before it is passed there, as MsgRemoveRPCs does.
int NetworkManager::GetPlayerIDFromAddress(const NetKitSystemAddress& address) const
{
    const NetworkPlayerEntry* player = FindPlayer(address);
    return player != nullptr ? player->playerID : -1;
}

NetKitSystemAddress NetworkManager::GetPlayerAddress(int playerID) const
{
    for (const NetworkPlayerEntry& player : m_Players)
    {
        if (player.playerID == playerID)
            return player.address;
    }
    return NetKitSystemAddress::Unassigned();
}

// An unknown address counts as disabled, so MsgStateUpdate also drops state updates from senders
// that are not in the player table.
bool NetworkManager::GetReceivingGroupEnabled(const NetKitSystemAddress& address, int group) const
{
    const NetworkPlayerEntry* player = FindPlayer(address);
    return player != nullptr && NetworkManagerGroupBit(player->receivingGroupMask, group);
}

bool NetworkManager::GetSendingGroupEnabled(const NetKitSystemAddress& address, int group) const
{
    const NetworkPlayerEntry* player = FindPlayer(address);
    if (player == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                    address.ToString().c_str());
        return false;
    }
    return NetworkManagerGroupBit(player->sendingGroupMask, group);
}

// Gives a new player an index under which each view keeps its scope and initial-state flags. The
// lowest free index is reused first: with indices 0 and 2 taken, index 1 is handed out. With 0 to
// 2 all taken, the set grows to 4 entries and index 3 is returned.
int NetworkManager::AllocateScopeIndex()
{
    int index = m_ScopeIndices.FindFirstClear();
    if (index >= 0)
    {
        m_ScopeIndices.Set(index, true);
        m_AllViews.VisitAllowingRemoval(
            [index](NetworkView* view)
            {
                // A reused index may still carry the flags of the player who held it before.
                // Clearing them marks the initial state as not yet sent to the newcomer.
                view->SetInitState(index, false);
                view->SetScope(index, true);
            });
        return index;
    }
    index = m_ScopeIndices.Count();
    m_ScopeIndices.Resize(index + 1, true);
    m_AllViews.VisitAllowingRemoval([index](NetworkView* view) { view->SetScope(index, true); });
    return index;
}

// This list and the non-synchronized one link the view through the same node, so a view can be in
// just one of them at a time. The list of all views has a node of its own and is independent of
// that choice.
void NetworkManager::AddSynchronizedView(NetworkView& view)
{
    m_SynchronizedViews.PushBack(view.GetListNode());
}

void NetworkManager::AddNonSynchronizedView(NetworkView& view)
{
    m_NonSynchronizedViews.PushBack(view.GetListNode());
}

void NetworkManager::AddToAllViews(NetworkView& view)
{
    m_AllViews.PushBack(view.GetAllViewsNode());
}

// Searches both lists in turn, so the cost grows with the number of enabled views. A miss is
// logged and returns null, which callers must handle.
NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID)
{
    // Disabled views are in neither list, and are not found.
    for (List<NetworkView>* list : {&m_SynchronizedViews, &m_NonSynchronizedViews})
    {
        for (ListNode<NetworkView>* node = list->First(); node != nullptr; node = list->Next(*node))
        {
            if (node->GetOwner()->GetViewID() == viewID)
                return node->GetOwner();
        }
    }
    ErrorStringFormat("View ID %s not found during lookup. Strange behaviour may occur",
                      viewID.ToString().c_str());
    return nullptr;
}

// Starts the timeout over on each call, also when the flag was already set. The wait ends by a
// pong, by the timeout in NetworkUpdate or by Disconnect.
void NetworkManager::SetNatPingPending(bool pending)
{
    m_NatPingPending = pending;
    m_NatPingStart = m_Clock();
}

// The per-frame step. Timeouts, pings and the connection test come before the inactive check and
// so run without a session too; packets are handled before states are sent, so what goes out
// reflects what has just come in.
void NetworkManager::NetworkUpdate()
{
    if (m_NatPingPending && m_Clock() - m_NatPingStart > kNatPingTimeoutSeconds)
    {
        m_NatPingPending = false;
        NetworkError(nullptr, "Unable to connect internally to NAT target(s), no response.");
        // The code -5 cannot be confused with the other failures broadcast under this message,
        // which carry a packet id and so are never negative.
        BroadcastNetworkMessage(kMsgOnFailedToConnect, -5);
    }
    if (!m_PingQueue.empty() && !m_PingWorker.IsRunning())
    {
        // The previous ping thread is done by now, as IsRunning was false; waiting for its exit
        // finishes it off before the same worker object is run again. One ping is in flight at a
        // time, and the others stay queued for later updates.
        m_PingWorker.WaitForExit();
        PingTime* record = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingWorker.SetName("OvrinPingWorker");
        // The queue's reference passes to the worker.
        if (!m_PingWorker.Run(&PingThreadRoutine, record))
            record->Release();
    }
    if (m_ConnectionTester)
        m_LastTesterStatus = m_ConnectionTester->Update();
    // Drains all waiting packets in one update. Each must go back to the peer through
    // DeallocatePacket, whatever its handler did.
    while (NetKitPacket* packet = m_Peer->Receive())
    {
        ProcessReceivedPacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
    // Tested after the packets, because a handler or a script it notified may have disconnected in
    // the meantime.
    if (!m_Peer->IsActive())
        return;
    const TimeManager* time = PeekTimeManager();
    const float now =
        time != nullptr ? float(time->GetRealtimeSinceStartup()) : float(NetKitPeer::GetTime() / 1000.0);
    SendStates(now);
    NetKitPeer::Sleep(0);
}

// Finds the message id that decides the handler: the first byte, or byte 9 when the first is the
// timestamp marker. Packets from the master server go to its own interface first, as their ids are
// not meant for ProcessPacket. Empty packets are dropped, since there is no id to read.
void NetworkManager::ProcessReceivedPacket(NetKitPacket& packet)
{
    if (packet.length == 0)
        return;
    uint8_t id = packet.data[0];
    // A timestamped packet too short to hold its own id stays id 27, and goes unhandled.
    if (id == kNetKitTimestamp && packet.length >= kTimestampedHeaderBytes)
        id = packet.data[kTimestampedHeaderBytes - 1];
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    if (master != nullptr && packet.systemAddress == master->GetMasterServerAddress())
    {
        master->ProcessPacket(packet);
        return;
    }
    // Handlers take the packet from this member instead of a parameter. It is borrowed for the
    // length of the call and cleared afterwards, because the caller frees the packet next.
    m_Packet = &packet;
    ProcessPacket(id);
    m_Packet = nullptr;
}

// With a send rate of 15 and a last send at 10.0, the next happens once now passes about 10.067.
// Disconnect sets the last time to -1, which lets a new session send at about the first chance at
// such a rate.
void NetworkManager::SendStates(float now)
{
    // With send rate 0 nothing is ever sent; with nobody to send to the clock stays as it was.
    if (m_SendRate <= 0.0f || m_Players.empty() || !(now > m_LastSendTime + 1.0f / m_SendRate))
        return;
    const NetKitSystemAddress own = GetOwnAddress();
    m_SynchronizedViews.VisitAllowingRemoval(
        [&](NetworkView* view)
        {
            if (!NetworkManagerGroupBit(m_SendingEnabled, view->GetGroup()))
                return;
            // A client sends just the views it owns, and to the server alone. The server sends
            // each view to everyone but its owner, which is how one client's movement reaches the
            // others.
            if (IsClient())
            {
                if (view->GetOwnerAddress() == own)
                    view->Send(m_ServerAddress, false);
            }
            else
                view->SendToAllButOwner();
        });
    // Set to the current time, not moved on by one interval, so a long stall is followed by a
    // single send and not by a burst to catch up.
    m_LastSendTime = now;
}

void NetworkManager::LogUnhandled(uint8_t id)
{
    NetworkError(nullptr, "Unhandled message %d from %s", int(id),
                 m_Packet->systemAddress.ToString().c_str());
}

void NetworkManager::ProcessPacket(uint8_t id)
{
    if (m_Packet == nullptr)
        return;
    const NetKitSystemAddress& sender = m_Packet->systemAddress;
    switch (id)
    {
    case kNetKitConnectedPong:
        return;
    case kNetKitConnectionRequestAccepted:
        HandleConnectionAccepted();
        return;
    case kNetKitConnectionAttemptFailed:
        ErrorStringFormat("The connection request to %s failed. Are you sure the server can be connected to?",
                          sender.ToString().c_str());
        // The packet id itself serves as the error code for scripts, here and in the other refusal
        // cases below.
        BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        return;
    case kNetKitAlreadyConnected:
        NetworkError(
            nullptr,
            "Failed to connect to %s because this system is already connected. This can occur when the "
            "network connection is disconnected too quickly for the remote system to receive the "
            "disconnect notification, for example when using Network.Disconnect(0).",
            sender.ToString().c_str());
        BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        return;
    case kNetKitNewIncomingConnection:
        HandleNewIncomingConnection();
        return;
    case kNetKitNoFreeIncomingConnections:
        ErrorString("The system we attempted to connect to is not accepting new connections.");
        BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        return;
    case kNetKitDisconnectionNotification:
    // Both endings share one handler, which takes the reason for the scripts from the packet's
    // first byte.
    case kNetKitConnectionLost:
        HandleConnectionEnded();
        return;
    case kNetKitPublicKeyMismatch:
        ErrorString(
            "We preset an RSA public key which does not match what the system we connected to is using.");
        BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        return;
    case kNetKitConnectionBanned:
        ErrorString("We are banned from the system we attempted to connect to.");
        BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        return;
    case kNetKitInvalidPassword:
        if (m_UseProxy && sender == m_ProxyAddress)
            ErrorString(
                "The proxy server is using a password and has refused our connection because we did not "
                "set it correctly.");
        else
            ErrorString(
                "The remote system is using a password and has refused our connection because we did not "
                "set the correct password.");
        BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        return;
    case kNetKitModifiedPacket:
        ErrorString("A packet has been tampered with in transit.");
        return;
    case kNetKitPong:
        LogStringFormat("Received pong from %s", sender.ToString().c_str());
        if (m_NatPingPending)
        {
            // The answering address is the target's: connect to it (the outcome is not looked at).
            m_NatPingPending = false;
            // Both values are copied first. Connect runs Disconnect, which clears m_ServerPassword
            // before the password argument is read, so passing the member's own text would connect
            // with an empty password.
            const NetKitSystemAddress target = sender;
            const std::string password = m_ServerPassword;
            Connect(target.ToString(false).c_str(), target.port, password.c_str());
        }
        return;
    case kNetKitNatTargetNotConnected:
    case kNetKitNatConnectionToTargetLost:
    case kNetKitNatPunchthroughFailed:
    case kNetKitNatPunchthroughSucceeded:
        HandleNatOutcome(id);
        return;
    case kNetMsgStateUpdate:
    case kNetMsgInitialState:
        // The packet is passed whole, id included, because MsgStateUpdate reads the id and an
        // optional timestamp itself.
        m_Stream.SetData(m_Packet->data, m_Packet->length);
        MsgStateUpdate(sender);
        return;
    case kNetMsgClientInit:
        MsgClientInit();
        return;
    case kNetMsgRequestClientInit:
        HandleClientInitRequest();
        return;
    case kNetKitRemoteProcedureCall:
        ProcessRPC();
        return;
    case kNetMsgRemoveRPCs:
        MsgRemoveRPCs();
        return;
    case kNetMsgProxyRelayedFromClient:
        HandleRelayedMessage();
        return;
    case kNetMsgProxyServiceRequest:
        HandleRelayServiceReply();
        return;
    default:
        // 132 to 134 are only ever sent, 135 and 136 belong to the relay proxy, and 108, 253 and
        // 254 only to the connection tester's own peer.
        LogUnhandled(id);
        return;
    }
}

// The byte after the id means different things: a flag byte for success, a single flag bit for
// failure, and the target's GUID for the two remaining outcomes. The flag tells whether this end
// asked for the punch-through; scripts hear of a failed one just when it did.
void NetworkManager::HandleNatOutcome(uint8_t id)
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    NetKitBitStream stream(m_Packet->data, m_Packet->length);
    stream.IgnoreBits(8);
    if (id == kNetKitNatPunchthroughSucceeded)
    {
        uint8_t asked = 0;
        stream.Read(asked);
        // The other side asked, so it will do the connecting. Here, its attempt shows up later as
        // a new incoming connection.
        if (asked == 0)
        {
            NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n",
                        sender.ToString().c_str());
            return;
        }
        // Only a punch-through this client asked for leads anywhere: an unasked-for notice must not
        // make the peer connect to an address of the sender's choosing.
        if (!m_UseNat || IsServer())
        {
            NetworkError(nullptr, "Unhandled message %d from %s", int(id), sender.ToString().c_str());
            return;
        }
        NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
        // Recorded already now, and set again by HandleConnectionAccepted once the init request
        // has been sent to the server.
        m_ServerAddress = sender;
        if (!m_Peer->Connect(sender.ToString(false).c_str(), sender.port, m_ServerPassword.c_str(),
                             uint32_t(m_ServerPassword.size()), kConnectAttempts, kConnectIntervalMs))
            ErrorString(
                "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                "existing connections.");
        return;
    }
    if (id == kNetKitNatPunchthroughFailed)
    {
        bool asked = false;
        if (stream.ReadBit(asked) && asked)
        {
            ErrorStringFormat("Initiating NAT punchthrough attempt to target %s failed\n",
                              m_Packet->guid.ToString().c_str());
            BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
        }
        else
            ErrorStringFormat("Receiving NAT punchthrough attempt from target %s failed\n",
                              m_Packet->guid.ToString().c_str());
        return;
    }
    NetKitGUID target;
    stream.Read(target.g);
    if (id == kNetKitNatTargetNotConnected)
        ErrorStringFormat("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                          sender.ToString().c_str());
    else
        ErrorStringFormat("Connection to target %s lost\n", target.ToString().c_str());
    BroadcastNetworkMessage(kMsgOnFailedToConnect, id);
}

// Sorts out who has accepted, as the next step depends on it: the facilitator starts the
// punch-through for a client, the proxy gets a relay request, and anyone else is taken as the game
// server. The tests use !IsServer() and not IsClient(), because a client that is still connecting
// has no client state until MsgClientInit.
void NetworkManager::HandleConnectionAccepted()
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    if (m_UseNat && sender == m_FacilitatorAddress && !IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString().c_str());
        NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_NatTargetGUID.ToString().c_str(),
                    sender.ToString().c_str());
        m_NatPunchthrough.OpenNAT(*m_Peer, m_NatTargetGUID, m_FacilitatorAddress);
        return;
    }
    if (sender == m_FacilitatorAddress && IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress && IsServer())
    {
        SendRelayServiceRequest();
        return;
    }
    // A server has already left through the branch above, so this is a client whose real server
    // lies behind the proxy.
    if (m_UseProxy && sender == m_ProxyAddress)
    {
        SendProxiedInitRequest();
        return;
    }
    // A client reached its server: ask for its player ID and view-ID batches.
    m_Stream.Reset();
    m_Stream.Write(uint8_t(kNetMsgRequestClientInit));
    m_Stream.Write(int32_t(kNetworkProtocolVersion));
    if (!m_Peer->Send(m_Stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, sender, false))
    {
        ErrorString("Failed to send client init to server.");
        return;
    }
    // Stored after a successful send; SendStates, SendRPC and RemoveRPCs on this client all send
    // to this address.
    m_ServerAddress = sender;
    NetworkInfo(nullptr, "Connected to %s\n", sender.ToString().c_str());
}

void NetworkManager::HandleNewIncomingConnection()
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    // Checked before the server test, because the connection tester dials in to see whether this
    // machine can be reached, and that also has to work when no server is running.
    if (sender == m_ConnTesterAddress)
    {
        if (m_ConnectionTester)
        {
            m_ConnectionTester->ReachedGamePeer();
            m_LastTesterStatus = m_ConnectionTester->GetStatus();
        }
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "New connection established (%s)", sender.ToString().c_str());
        return;
    }
    m_Peer->CloseConnection(sender, true);
    NetworkError(nullptr, "New incoming connection but not a server.");
}

// Checks service addresses before players, so that losing a tester, facilitator or proxy is not
// mistaken for a player leaving. What remains is a client of this server or, when this is not a
// server, the server itself.
void NetworkManager::HandleConnectionEnded()
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    const int reason = m_Packet->data[0];
    // ChangeFacilitator closes the old connection on purpose; its late notice is ignored here, or
    // it would reach ClientDisconnected as an unknown player.
    if (IsServer() && (sender == m_OldMasterServerAddress || sender == m_OldFacilitatorAddress))
        return;
    if (sender == m_ConnTesterAddress)
        return;
    if (IsServer() && sender == m_FacilitatorAddress)
    {
        if (ConnectToFacilitator())
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ErrorStringFormat("Failed to reconnect to NAT facilitator at %s\n",
                              m_FacilitatorAddress.ToString().c_str());
        return;
    }
    if (m_UseProxy && sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            BroadcastNetworkMessage(kMsgOnDisconnectedFromServer, reason);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerIDFromAddress(sender), sender.ToString().c_str());
        ClientDisconnected(sender);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    BroadcastNetworkMessage(kMsgOnDisconnectedFromServer, reason);
    // A handler may have disconnected already; the table is emptied either way.
    m_PeerType = kNetworkDisconnected;
    m_Players.clear();
}

// Registers a player and answers with what it needs to start. A null relayedClient means the
// request came directly, and the stream is loaded from the packet; otherwise HandleRelayedMessage
// has left m_Stream just before the version. Sender is then the proxy, which gets the reply, while
// the player entry holds the client's own address.
void NetworkManager::HandleClientInitRequest(const NetKitSystemAddress* relayedClient)
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    if (!IsServer())
    {
        LogUnhandled(kNetMsgRequestClientInit);
        return;
    }
    if (relayedClient == nullptr)
    {
        m_Stream.SetData(m_Packet->data, m_Packet->length);
        m_Stream.IgnoreBits(8);
    }
    int32_t version = 0;
    if (!m_Stream.Read(version))
    {
        NetworkError(nullptr, "Malformed client initialization request from %s", sender.ToString().c_str());
        return;
    }
    // IDs count upward and are not reused after a player leaves, so an ID names one player for the
    // whole session. A malformed request has returned before this and uses up no ID.
    const int playerID = ++m_HighestPlayerID;
    NetworkLog(nullptr, "Network protocol version %d connected", int(version));

    NetworkPlayerEntry player;
    player.playerID = playerID;
    player.scopeIndex = AllocateScopeIndex();
    player.address = relayedClient != nullptr ? *relayedClient : sender;
    player.proxied = relayedClient != nullptr;
    player.guid = m_Packet->guid.ToString();
    // The entry is in the table before the scripts are told, so a handler of the player-connected
    // message can already look the player up.
    m_Players.push_back(player);

    const int batchSize = m_ViewIDAllocator.GetBatchSize();
    // Rounds up to whole batches: with 100 IDs wanted and batches of 50, 99 / 50 + 1 gives 2, and
    // 101 wanted gives 3. A batch size of 0 gives no batches and avoids dividing by zero.
    const int batchCount = batchSize > 0 ? (m_MinimumAllocatableViewIDs - 1) / batchSize + 1 : 0;
    // The request has been read completely by now; the same stream is reused for the reply, so
    // nothing of the request can be read after this.
    m_Stream.Reset();
    // For a relayed client the reply is wrapped: the relay id and the client's address come first,
    // so the proxy knows whom to pass it to. The part from the init id on is the same as for a
    // direct client.
    if (relayedClient != nullptr)
    {
        NetworkInfo(nullptr, "Registering new proxied client %s", relayedClient->ToString().c_str());
        m_Stream.Write(uint8_t(kNetMsgProxyClientRelay));
        m_Stream.Write(*relayedClient);
    }
    // The order from here to the batches must match the reads in MsgClientInit: version, server's
    // player ID, new player's ID, batch size, batch count, then that many 32-bit batches.
    m_Stream.Write(uint8_t(kNetMsgClientInit));
    m_Stream.Write(int32_t(kNetworkProtocolVersion));
    m_Stream.Write(int32_t(m_PlayerID));
    m_Stream.Write(int32_t(playerID));
    m_Stream.Write(int32_t(batchSize));
    m_Stream.Write(int32_t(batchCount));
    for (int i = 0; i < batchCount; ++i)
        m_Stream.Write(int32_t(m_ViewIDAllocator.AllocateBatch(playerID)));
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", batchCount, batchSize, playerID);

    if (m_Peer->Send(m_Stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, sender, false))
        NetworkInfo(nullptr, "Sent initalization to player %d", playerID);
    else
        ErrorString("Failed to send initialization message to new client");
    // Replayed after the init message on the same reliable ordered channel, so the client knows
    // its own player ID before the first buffered call reaches it.
    SendRPCBuffer(player);
    BroadcastNetworkMessage(kMsgOnPlayerConnected, playerID);
}

// A server's request to the proxy for a relay port. The answer returns under the same message id
// and is read by HandleRelayServiceReply.
void NetworkManager::SendRelayServiceRequest()
{
    if (!m_UseProxy)
    {
        ErrorString("Connected to proxy server but proxy support not enabled.");
        return;
    }
    m_Stream.Reset();
    m_Stream.Write(uint8_t(kNetMsgProxyServiceRequest));
    m_Stream.Write(kRelayRequestVersion);
    if (!m_Peer->Send(m_Stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, m_ProxyAddress, false))
        ErrorString("Failed to send server init to proxy server.");
    else
        NetworkInfo(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
}

void NetworkManager::HandleRelayServiceReply()
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    // Only the proxy this server asked answers for it.
    if (!IsServer() || !m_UseProxy || sender != m_ProxyAddress)
    {
        LogUnhandled(kNetMsgProxyServiceRequest);
        return;
    }
    m_Stream.SetData(m_Packet->data, m_Packet->length);
    m_Stream.IgnoreBits(8);
    int32_t version = 0;
    uint16_t port = 0;
    if (!m_Stream.Read(version) || !m_Stream.Read(port))
    {
        NetworkError(nullptr, "Malformed relay service reply from %s", sender.ToString().c_str());
        return;
    }
    NetworkLog(nullptr, "Proxy version %d", int(version));
    // Port 0 is the proxy's way of saying no. Scripts then get -1 under the server-initialized
    // message, and -2 when the relay is ready.
    if (port == 0)
    {
        NetworkLog(nullptr,
                   "Failed to initialize relay service from proxy server. No available ports reported.");
        BroadcastNetworkMessage(kMsgOnServerInitialized, -1);
        return;
    }
    m_RelayPort = port;
    // From now on HandleRelayedMessage accepts relayed traffic from this address; until it is set,
    // and again after Disconnect, such messages are refused.
    m_RelayProxy = sender;
    NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.",
               unsigned(port));
    BroadcastNetworkMessage(kMsgOnServerInitialized, -2);
}

// Unwraps what the proxy forwards and treats it as if the client had sent it directly. The
// client's address from the wrapper takes the place of the packet's sender in the calls that
// follow.
void NetworkManager::HandleRelayedMessage()
{
    const NetKitSystemAddress proxy = m_Packet->systemAddress;
    const uint32_t length = m_Packet->length;
    const uint8_t* data = m_Packet->data;
    // The inner id: byte 7, or byte 16 behind a timestamp; a packet too short for it has none, and
    // so has one stamped outside (the proxy never stamps its own), whose fixed offsets would read
    // the time as the client's address.
    int inner = length > kRelayedMessageOffset && data[0] == kNetMsgProxyRelayedFromClient ? data[kRelayedMessageOffset] : -1;
    if (inner == kNetKitTimestamp)
        inner = length > kRelayedMessageOffset + 9 ? data[kRelayedMessageOffset + 9] : -1;
    // A relayed message speaks for another player: it is believed only from the proxy whose relay
    // service this server set up, and only when it holds the client's message whole.
    if (!IsServer() || m_RelayProxy.IsUnassigned() || proxy != m_RelayProxy || inner < 0)
    {
        NetworkError(nullptr, "Unhandled relayed message %d from %s", inner, proxy.ToString().c_str());
        return;
    }
    m_Stream.SetData(data, length);
    m_Stream.IgnoreBits(8);
    NetKitSystemAddress client;
    // One id byte and the 48-bit address leave the stream at byte 7, the start of the client's
    // message.
    m_Stream.Read(client);
    switch (inner)
    {
    case kNetKitRemoteProcedureCall:
        if (const char* error =
                m_Peer->HandleRPCPacket(data + kRelayedMessageOffset, length - kRelayedMessageOffset, client))
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
        return;
    case kNetKitDisconnectionNotification:
        NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerIDFromAddress(client), client.ToString().c_str());
        ClientDisconnected(client);
        return;
    case kNetMsgStateUpdate:
    case kNetMsgInitialState:
        NetworkLog(nullptr, "State update from client %s, through proxy", client.ToString().c_str());
        // The wrapper is cut off because MsgStateUpdate expects the message id, or the timestamp
        // marker, at the very start of the stream.
        m_Stream.SetData(data + kRelayedMessageOffset, length - kRelayedMessageOffset);
        MsgStateUpdate(client);
        return;
    case kNetMsgRequestClientInit:
    {
        int32_t version = 0;
        // Skips the inner id. Two versions follow: the one read here is just logged, and
        // HandleClientInitRequest reads the second from where this one ends.
        m_Stream.IgnoreBits(8);
        if (!m_Stream.Read(version))
        {
            NetworkError(nullptr, "Unhandled relayed message %d from %s", inner, proxy.ToString().c_str());
            return;
        }
        NetworkLog(nullptr, "Proxy version %d", int(version));
        HandleClientInitRequest(&client);
        return;
    }
    default:
        NetworkError(nullptr, "Unhandled relayed message %d from %s", inner, proxy.ToString().c_str());
        return;
    }
}

// The client's side of the reply from HandleClientInitRequest, and the point where it becomes
// connected. State, player ID and server entry are all in place before scripts hear of the
// connection, so their handlers can use the network at once.
void NetworkManager::MsgClientInit()
{
    const NetKitSystemAddress sender = m_Packet->systemAddress;
    m_Stream.SetData(m_Packet->data, m_Packet->length);
    m_Stream.IgnoreBits(8);
    int32_t ignored = 0, serverPlayerID = 0, ownPlayerID = 0, batchSize = 0, batchCount = 0;
    const bool header = m_Stream.Read(ignored) && m_Stream.Read(serverPlayerID) &&
                        m_Stream.Read(ownPlayerID) && m_Stream.Read(batchSize) && m_Stream.Read(batchCount);
    // The count comes from the network: it must fit what the packet still holds.
    if (!header || batchCount < 0 || uint64_t(batchCount) * 32 > m_Stream.GetNumberOfUnreadBits())
    {
        NetworkError(nullptr, "Malformed initialization reply from %s", sender.ToString().c_str());
        return;
    }
    m_PlayerID = ownPlayerID;
    m_ViewIDAllocator.Initialize(batchSize, m_MinimumAllocatableViewIDs, serverPlayerID, ownPlayerID);
    for (int32_t i = 0; i < batchCount; ++i)
    {
        uint32_t batch = 0;
        m_Stream.Read(batch);
        m_ViewIDAllocator.FeedAvailableBatch(batch);
    }

    NetworkPlayerEntry server;
    server.playerID = serverPlayerID;
    server.scopeIndex = 0;
    // On a client the table holds the server. The address is the one packets arrive from, behind a
    // proxy the proxy's, because MsgStateUpdate looks its sender up by it.
    server.address = sender;
    m_Players.push_back(server);

    m_PeerType = kNetworkClient;
    m_SendingEnabled = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    BroadcastNetworkMessage(kMsgOnConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", int(m_PlayerID));
}

// Expects m_Stream at the message id. Reads an optional timestamp, the id and the view ID, then
// checks in turn that the view exists, that its group is enabled for the sender and that the
// sender may change it. Only then does the view read the rest from the stream where this method
// stopped.
void NetworkManager::MsgStateUpdate(const NetKitSystemAddress& sender)
{
    NetworkMessageInfo info;
    uint8_t id = 0;
    m_Stream.Read(id);
    if (id == kNetKitTimestamp)
    {
        uint64_t time = 0;
        if (m_Stream.Read(time))
            info.timestamp = double(time) / 1000.0;
        m_Stream.Read(id);
    }
    if (!info.viewID.Read(m_Stream))
    {
        NetworkError(nullptr, "Received state update with a truncated view id from %s",
                     sender.ToString().c_str());
        return;
    }
    info.sender = GetPlayerIDFromAddress(sender);
    NetworkView* view = ViewIDToNetworkView(info.viewID);
    if (view == nullptr)
    {
        NetworkError(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist",
                     info.viewID.ToString().c_str());
        return;
    }
    if (!GetReceivingGroupEnabled(sender, view->GetGroup()))
    {
        NetworkInfo(
            view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
            info.viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    if (IsClient())
    {
        // On a client, an owner address with a nonzero IP is taken to mean that the view is its
        // own, so updates for it are refused and cannot overwrite what this player controls.
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(
                view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (sender != (m_UseProxy ? m_ProxyAddress : m_ServerAddress))
        {
            NetworkError(view,
                         "State update was received from someone else than the server. Packet was ignored. "
                         "Sender was %s",
                         sender.ToString().c_str());
            return;
        }
    }
    else if (view->GetOwnerAddress() != sender)
    {
        // Only a view's owner moves it: no player may move another's objects or the server's.
        NetworkError(
            view,
            "State update for view '%s' was received from %s, which does not own it. Packet was ignored.",
            info.viewID.ToString().c_str(), sender.ToString().c_str());
        return;
    }
    view->Unpack(m_Stream, info, id);
}

// Works in two steps around the script message: the player is first marked and then removed, so
// handlers can still look it up while BroadcastRPC already skips it. Calls the player had buffered
// stay in m_RPCBuffer until RemoveRPCs or Disconnect takes them out.
void NetworkManager::ClientDisconnected(const NetKitSystemAddress& address)
{
    const int playerID = GetPlayerIDFromAddress(address);
    if (playerID == -1)
    {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    for (NetworkPlayerEntry& player : m_Players)
    {
        if (player.address == address)
            player.disconnected = true;
    }
    BroadcastNetworkMessage(kMsgOnPlayerDisconnected, playerID);
    // A handler may have changed the table: look the entry up again.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
    {
        if (it->address != address)
            continue;
        if (IsScopeIndexInUse(it->scopeIndex))
            m_ScopeIndices.Set(it->scopeIndex, false);
        // Erasing invalidates the iterator, so the loop must be left right away.
        m_Players.erase(it);
        return;
    }
}

// Ends the session and puts its fields back to their starting values; calling it without one is
// harmless to scripts, as they get no message. The proxy and NAT settings and the service
// addresses are kept, because StartServer and the connect methods call this first and then rely on
// them. With reset the incoming password is cleared too.
void NetworkManager::Disconnect(uint32_t blockMs, bool reset)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
    {
        master->UnregisterHost();
        master->DisconnectQueryPeer();
    }
    m_Peer->Shutdown(blockMs);
    // Read before m_PeerType is overwritten below, since it decides whether scripts are told at
    // the end.
    const bool wasConnected = m_PeerType == kNetworkServer || m_PeerType == kNetworkClient;
    if (reset)
        m_Peer->SetIncomingPassword("", 0);
    m_Players.clear();
    m_PeerType = kNetworkDisconnected;
    m_SendingEnabled = 0;
    m_RPCBuffer.clear();
    m_ServerAddress = NetKitSystemAddress::Unassigned();
    m_ServerPassword.clear();
    m_RelayProxy = NetKitSystemAddress::Unassigned();
    m_NatPingPending = false;
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0f;
    m_ScopeIndices.Clear();
    m_MaxConnections = 0;
    // Forgets which players had received each view's initial state; the scope indices those flags
    // belong to were cleared just above.
    m_AllViews.VisitAllowingRemoval([](NetworkView* view) { view->ClearInitState(); });
    // Scripts hear of it last, when the manager is already in its disconnected state.
    if (wasConnected)
        BroadcastNetworkMessage(kMsgOnDisconnectedFromServer, kNetKitDisconnectionNotification);
}

// Swaps the facilitator while running. If the old one was connected, the new one is dialled at
// once; otherwise the address is just stored for the next ConnectToFacilitator.
void NetworkManager::ChangeFacilitator(const NetKitSystemAddress& address)
{
    // Must be asked before the connection is closed, or it could no longer tell whether to
    // reconnect.
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (!wasConnected)
        return;
    if (!m_Peer->Connect(address.ToString(false).c_str(), address.port, "", 0, kConnectAttempts,
                         kConnectIntervalMs))
        ErrorString("Internal problem connecting to new facilitator address");
}

// Does its work only when a quit was requested, and returns with the session untouched otherwise.
// It then restores the default addresses and switches proxy and NAT off, on top of what Disconnect
// resets.
void NetworkManager::CleanupOnQuit()
{
    const InputManager* input = PeekInputManager();
    if (input == nullptr || !input->GetQuitRequested())
        return;
    // Lets the shutdown block for up to 100 ms, where the other callers here pass 0, to give the
    // disconnect notices a chance to get out.
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    m_FacilitatorAddress = NetworkManagerDefaultAddress(kDefaultFacilitatorPort);
    m_ConnTesterAddress = NetworkManagerDefaultAddress(kDefaultConnTesterPort);
    m_ConnectionTester.reset();
    StopPingWorker();
    m_MaxConnections = 0;
    m_ProxyAddress = NetworkManagerDefaultAddress(kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
    m_UseNat = false;
}

// Fills up to 10 slots of 16 bytes each, so output must have room for 160 bytes. 16 bytes fit the
// longest IPv4 text, 15 characters and a terminator. Used slots lie together at the front, the
// rest are zero, and the count of used ones is returned; if the interfaces cannot be listed it is
// 0.
int GetLocalIPv4Addresses(char* output)
{
    constexpr int kSlots = 10;
    constexpr int kSlotBytes = 16;
    std::memset(output, 0, kSlots * kSlotBytes);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        ErrorStringFormat("Error getting interface addresses: %s", std::strerror(errno));
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kSlots; entry = entry->ifa_next)
    {
        // Interfaces can have no address at all, so the null test must come before the family is
        // read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
            entry->ifa_addr->sa_family != AF_INET)
            continue;
        char* slot = output + count * kSlotBytes;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, slot, kSlotBytes) == nullptr)
        {
            LogPrintf("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0)
        {
            // The slot is wiped because count does not advance: if no further address follows, the
            // loopback text would otherwise remain in a slot reported as unused.
            std::memset(slot, 0, kSlotBytes);
            continue;
        }
        ++count;
    }
    freeifaddrs(list);
    return count;
}

// Fills in the IP of an unset address and keeps its port. An address that already has an IP is
// left alone, so a custom one wins and a lookup that worked is not repeated. On failure the error
// is logged and the IP stays 0, which is what callers test before dialling.
void ResolveDefaultHostAddress(NetKitSystemAddress& address, const char* hostName, const char*,
                               const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    NetKitSystemAddress resolved;
    if (hostName == nullptr || !NetKitSystemAddress::FromHost(hostName, address.port, resolved))
    {
        ErrorString(errorText != nullptr ? errorText : "");
        return;
    }
    address.binaryAddress = resolved.binaryAddress;
}

void AddClassCallbacks_NetworkManager()
{
    RegisterClassCallbacks(NetworkManager::kClassID, &NetworkManager::RegisterClass, nullptr, nullptr,
                           nullptr);
}

void NetworkManager::RegisterRPC(const std::string& name, NetKitRPCHandler handler)
{
    m_Peer->RegisterRPC(name, handler);
}

void NetworkManager::ProcessRPC()
{
    // A null result means the call was handled; anything else is the error text. It goes through
    // "%s" so that percent signs in it are not read as a format.
    if (const char* error =
            m_Peer->HandleRPCPacket(m_Packet->data, m_Packet->length, m_Packet->systemAddress))
        NetworkError(nullptr, "%s", error);
}

// The one place that picks the route to a player. A proxied player's call goes to the proxy,
// wrapped with the relay id and the player's address; others are sent to directly. Both use
// reliable ordered channel 0, so calls keep their order with each other and with the init message.
bool NetworkManager::SendRPCTo(const NetworkPlayerEntry& player, const std::string& name,
                               const uint8_t* payload, uint32_t bitCount, NetKitPriority priority,
                               const uint64_t* timestamp)
{
    if (player.proxied)
        return m_Peer->RPCThroughRelay(name, payload, bitCount, priority, kNetKitReliableOrdered, 0,
                                       m_ProxyAddress, timestamp, kNetMsgProxyClientRelay, player.address);
    return m_Peer->RPC(name, payload, bitCount, priority, kNetKitReliableOrdered, 0, player.address, false,
                       timestamp);
}

// The server's part of a client's call: passes it on to the other players and, if asked, buffers
// it for later ones under the sender's player ID. The sender is left out even for kRPCTargetAll,
// because SendRPC has already run the call there.
void NetworkManager::PerformRPCRelay(const std::string& name, int mode, const NetworkViewID& viewID,
                                     int group, uint64_t timestamp, const NetKitSystemAddress& sender,
                                     const uint8_t* payload, uint32_t bitCount)
{
    const int target = mode & kRPCTargetMask;
    NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), target,
               sender.ToString().c_str());
    if (!IsServer())
        return;
    // A forwarded call keeps the time of the peer that first sent it.
    if (target == kRPCTargetOthers || target == kRPCTargetAll)
        BroadcastRPC(name, payload, bitCount, kNetKitHighPriority, sender, &timestamp, group);
    if ((mode & kRPCBuffered) != 0)
        AddRPCToBuffer(name, GetPlayerIDFromAddress(sender), viewID, group, payload, bitCount);
}

// Players who are marked disconnected or have the group switched off are skipped, as is the
// excepted address. A failed send is logged and the loop goes on, so one bad connection does not
// keep the call from the rest.
void NetworkManager::BroadcastRPC(const std::string& name, const uint8_t* payload, uint32_t bitCount,
                                  NetKitPriority priority, const NetKitSystemAddress& except,
                                  const uint64_t* timestamp, int group)
{
    for (const NetworkPlayerEntry& player : GetPlayers())
    {
        if (player.address == except || player.disconnected || !GetSendingGroupEnabled(player.address, group))
            continue;
        if (!SendRPCTo(player, name, payload, bitCount, priority, timestamp))
            NetworkError(nullptr,
                         player.proxied ? "Couldn't send RPC function '%s' through proxy\n"
                                        : "Couldn't send RPC function '%s'\n",
                         name.c_str());
    }
}

void NetworkManager::PerformRPCSpecificTarget(const std::string& name, const uint8_t* payload,
                                              uint32_t bitCount, int playerID)
{
    const NetworkPlayerEntry* found = nullptr;
    for (const NetworkPlayerEntry& player : m_Players)
    {
        if (player.playerID == playerID)
        {
            found = &player;
            break;
        }
    }
    if (found == nullptr)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected",
                     name.c_str(), playerID);
        return;
    }
    const NetworkPlayerEntry player = *found;
    // The call passed on carries the time this server sends it.
    const uint64_t now = GetTimestamp();
    if (player.proxied)
        NetworkLog(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                   player.address.ToString().c_str());
    if (!SendRPCTo(player, name, payload, bitCount, kNetKitHighPriority, &now))
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name.c_str());
}

// Stores a copy of the payload for replay to players who join later. It includes the header
// written by SendRPC, so the replayed call looks the same as the first one.
void NetworkManager::AddRPCToBuffer(const std::string& name, int playerID, const NetworkViewID& viewID,
                                    int group, const uint8_t* payload, uint32_t bitCount)
{
    RPCBufferEntry entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = group;
    entry.bitCount = bitCount;
    // Rounds bits up to bytes: 13 bits give (13 + 7) / 8 = 2 bytes. The sum is done in size_t so
    // that a very large bit count does not wrap where size_t is wider than 32 bits.
    entry.payload.assign((size_t(bitCount) + 7) / 8, 0);
    if (bitCount > 0)
    {
        std::memcpy(entry.payload.data(), payload, entry.payload.size());
        // A last partial byte holds its bits at the top (the stream's form); the rest is zero.
        if (bitCount % 8 != 0)
            entry.payload.back() &= uint8_t(0xFF00u >> (bitCount % 8));
    }
    m_RPCBuffer.push_back(std::move(entry));
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

void NetworkManager::SendRPCBuffer(const NetworkPlayerEntry& player)
{
    // One time for the whole replay: the time the server sends it.
    const uint64_t now = GetTimestamp();
    for (size_t i = 0; i < m_RPCBuffer.size(); ++i)
    {
        const RPCBufferEntry& entry = m_RPCBuffer[i];
        if (!SendRPCTo(player, entry.name, entry.payload.data(), entry.bitCount, kNetKitHighPriority, &now))
            ErrorString(player.proxied ? "Couldn't send buffered RPCs to proxied client"
                                       : "Couldn't send buffered RPCs to client");
    }
}

// Removes buffered calls that match all three filters. Player -1 and a default view ID each match
// anything, while the group must have its bit in groupMask: a mask of 2 matches group 1. A client
// keeps no buffer to edit, so it sends the request to the server, where MsgRemoveRPCs ends up
// here.
void NetworkManager::RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_Stream.Reset();
        m_Stream.Write(uint8_t(kNetMsgRemoveRPCs));
        m_Stream.Write(int32_t(playerID));
        // Writing can fail for an ID that the message form cannot hold. Nothing is sent then, as a
        // request cut off at this point could not be read.
        if (!viewID.Write(m_Stream))
        {
            NetworkError(nullptr, "Can't send remove RPCs command to network: the view ID %s does not fit a message",
                         viewID.ToString().c_str());
            return;
        }
        m_Stream.Write(groupMask);
        if (m_Peer->Send(m_Stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, m_ServerAddress, false))
            NetworkInfo(nullptr, "Sent remove RPCs player command to server");
        else
            NetworkError(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID anyView;
    int removed = 0;
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
    {
        const bool matches = NetworkManagerGroupBit(int(groupMask), it->group) &&
                             (viewID == anyView || it->viewID == viewID) &&
                             (playerID == -1 || it->playerID == playerID);
        if (!matches)
        {
            ++it;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                    it->name.c_str(), it->viewID.ToString().c_str(), it->playerID, it->group);
        // Erase returns the following entry, so the loop does not advance here; doing both would
        // skip a call.
        it = m_RPCBuffer.erase(it);
        ++removed;
    }
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::MsgRemoveRPCs()
{
    // Only the server keeps a buffer; a client answering one would send it back as its own request.
    if (!IsServer())
    {
        LogUnhandled(kNetMsgRemoveRPCs);
        return;
    }
    m_Stream.SetData(m_Packet->data, m_Packet->length);
    m_Stream.IgnoreBits(8);
    int32_t playerID = 0;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    // The order mirrors the client branch of RemoveRPCs: player ID, view ID, group mask.
    if (!m_Stream.Read(playerID) || !viewID.Read(m_Stream) || !m_Stream.Read(groupMask))
    {
        NetworkError(nullptr, "Malformed remove RPCs command from %s",
                     m_Packet->systemAddress.ToString().c_str());
        return;
    }
    // A player removes only the calls it buffered itself, never another player's or the server's.
    const int senderID = GetPlayerIDFromAddress(m_Packet->systemAddress);
    if (senderID == -1 || (playerID != -1 && playerID != senderID))
    {
        NetworkError(nullptr,
                     "Remove RPCs command for player %d was received from %s, which is not that player. "
                     "Command was ignored.",
                     int(playerID), m_Packet->systemAddress.ToString().c_str());
        return;
    }
    // Passes the sender's own ID and not the one it sent: -1 from a client thus means "all of
    // mine" and not "everyone's", as it would if handed on unchanged.
    RemoveRPCs(senderID, viewID, groupMask);
}

// Builds one payload and sends it by role: a client sends to the server whatever the target, and
// the server sends to the players itself. The payload holds the view ID, 3 mode bits, for a
// single-player target a relay bit and, if that is set, the player's ID, then the parameters.
void NetworkManager::SendRPC(NetworkView& view, const std::string& name, int mode, int targetPlayerID,
                             const uint8_t* parameters, uint32_t parameterBits)
{
    if (!IsServer() && !IsClient())
    {
        NetworkError(&view, "Can't send RPC function '%s' since no connection was started.", name.c_str());
        return;
    }
    const int target = mode & kRPCTargetMask;
    const NetworkViewID viewID = view.GetViewID();
    // Noted now so that the view can be found again after the sending, when the call may have to
    // run here.
    const int viewInstanceID = view.GetInstanceID();
    const int group = view.GetGroup();
    NetKitBitStream payload;
    if (!viewID.Write(payload))
    {
        NetworkError(&view, "Can't send RPC function '%s': the view ID %s does not fit a message",
                     name.c_str(), viewID.ToString().c_str());
        return;
    }
    const uint8_t modeBits = uint8_t(mode & (kRPCTargetMask | kRPCBuffered));
    payload.WriteBits(&modeBits, 3);
    // A client's call for one player goes through the server, which passes it on.
    const bool relay = target == kRPCTargetPlayer && IsClient();
    if (target == kRPCTargetPlayer)
        payload.WriteBit(relay);
    if (relay)
        payload.Write(int32_t(targetPlayerID));
    // Marks where the header ends, so that the local run below can start reading at the
    // parameters.
    const uint32_t parameterStart = payload.GetNumberOfBitsUsed();
    if (parameterBits > 0)
        payload.WriteStreamBits(parameters, parameterBits);
    // One time is used for the send and for the local run, so each receiver of this call sees the
    // same timestamp.
    const uint64_t now = GetTimestamp();

    if (IsClient())
    {
        if (!m_Peer->RPC(name, payload.GetData(), payload.GetNumberOfBitsUsed(), kNetKitHighPriority,
                         kNetKitReliableOrdered, 0, m_ServerAddress, false, &now))
            NetworkError(&view, "Couldn't send RPC function '%s'\n", name.c_str());
    }
    else
    {
        if (target == kRPCTargetOthers || target == kRPCTargetAll)
            BroadcastRPC(name, payload.GetData(), payload.GetNumberOfBitsUsed(), kNetKitHighPriority,
                         GetOwnAddress(), &now, group);
        else if (target == kRPCTargetPlayer)
        {
            const NetworkPlayerEntry* player = nullptr;
            for (const NetworkPlayerEntry& entry : m_Players)
                if (entry.playerID == targetPlayerID)
                {
                    player = &entry;
                    break;
                }
            if (player == nullptr)
                NetworkError(&view, "Couldn't send RPC function '%s' because the player %d is not connected",
                             name.c_str(), targetPlayerID);
            else if (!SendRPCTo(*player, name, payload.GetData(), payload.GetNumberOfBitsUsed(),
                                kNetKitHighPriority, &now))
                NetworkError(&view, "Couldn't send RPC function '%s'\n", name.c_str());
        }
        if ((mode & kRPCBuffered) != 0)
            AddRPCToBuffer(name, m_PlayerID, viewID, group, payload.GetData(), payload.GetNumberOfBitsUsed());
    }
    // Calls for everyone, and the server's calls for the server, run here too.
    const bool runHere = target == kRPCTargetAll || (target == kRPCTargetSelf && IsServer());
    // The view is looked up anew instead of trusting the reference; if it no longer exists the
    // call is simply not run here.
    NetworkView* alive = ObjectCast<NetworkView>(Object::FindByInstanceIDUnlocked(viewInstanceID));
    if (!runHere || alive == nullptr)
        return;
    // The header is skipped because the view and its ID are passed as arguments, and the scripts
    // expect to read parameters first.
    payload.SetReadOffset(parameterStart);
    NetworkView::InvokeRPCOnScripts(*alive, name.c_str(), payload, GetOwnAddress(), viewID, now);
}
