/*
 * Runs one ENet host as a peer that can both connect out and accept. The slots of m_Remotes mirror
 * ENet's peer slots, and an ENet connection counts as connected only after a hello and a welcome
 * on the control channel. Receive drives the work: it services ENet, the handlers turn events into
 * packets on m_Queue, and due packets pass through the plugins before the caller gets them. Sends
 * go straight to ENet and are flushed at once. Startup must succeed first, and handshakes, time
 * pings and disconnects advance only while the caller keeps calling Receive.
 */
#include "Platform/NetKit/NetKitPeer.h"

#include "Platform/NetKit/NetKitBitStream.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

namespace
{
// ENet channels: the handshake and time pings; unordered sends; then one per ordering channel.
constexpr uint8_t kPeerControlChannel = 0;
constexpr uint8_t kPeerUnorderedChannel = 1;
constexpr uint8_t kPeerFirstOrderingChannel = 2;
// 2 + 32 = 34 channels; ordering channel 5, for example, travels on ENet channel 7. Both ends must
// agree on this layout, since the channel alone tells a control message from an application
// message.
constexpr size_t kPeerChannelCount = kPeerFirstOrderingChannel + kNetKitOrderingChannels;

// The first byte of a control message.
enum PeerControlMessage : uint8_t
{
    kControlHello = 1,   // GUID, clock, password
    kControlWelcome = 2, // GUID, clock, the address the acceptor sees
    kControlRefused = 3, // the kit id of the reason (18 or 23)
    kControlTime = 4,    // clock
};

// The data word of an ENet disconnect: an orderly end, or a refusal already reported.
constexpr uint32_t kPeerDisconnectOrderly = 1;
constexpr uint32_t kPeerDisconnectRefused = 2;

// What a punch datagram holds (no ENet header begins so).
constexpr uint8_t kPeerPunchDatagram[4] = {'N', 'K', 'P', 'H'};

// Slots beyond the maximum connections, so a full peer can still answer 18.
constexpr size_t kPeerRefusalSlots = 4;

// ENet's initialisation is process-wide, so all peers share this flag and the first one
// constructed does the work.
std::once_flag g_NetKitEnetInitialised;

// The peer whose host is being serviced on this thread, for the datagram intercept (ENet's host
// has no user data of its own).
thread_local NetKitPeer* g_NetKitServicingPeer = nullptr;

// The distribution includes its upper bound, hence the - 1: a drawn GUID can't be the value that
// marks an unassigned one.
uint64_t NetKitRandomGUID()
{
    std::random_device device;
    std::uniform_int_distribution<uint64_t> draw(0, NetKitGUID::kUnassigned - 1);
    return draw(device);
}
// Whether two secrets are equal, in a time that depends on their lengths only: where they first
// differ must not show in how long the refusal takes.
bool SameSecret(const std::string& a, const std::string& b)
{
    // A length mismatch is recorded before the loop, because the loop compares the common prefix
    // only: "abc" against "abcd" has no differing byte, yet ends with difference 1.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
        difference |= unsigned(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return difference == 0;
}
} // namespace

// An outgoing remote goes from Connecting to Connected on a welcome, or to Closing on a refusal;
// an incoming one goes from AwaitingHello to Connected or Closing by the outcome of its hello.
// Application messages are sent to and accepted from Connected remotes only.
enum class NetKitRemoteState
{
    Connecting,   // we connect: ENet connected, welcome awaited
    AwaitingHello, // they connect: ENet connected, hello awaited
    Connected,
    Closing,      // closed by us or refused: nothing more is reported
};

// The kit's record of one ENet peer, kept in m_Remotes at that peer's index in the host. The ENet
// peer belongs to the host, so the record must not outlive it.
struct NetKitRemote
{
    ENetPeer* peer = nullptr;
    NetKitSystemAddress address;
    NetKitGUID guid;
    NetKitRemoteState state = NetKitRemoteState::Connecting;
    bool outgoing = false;
    std::string password; // sent in our hello
    // The remote's clock minus ours, in milliseconds; subtracting it from a remote time gives our
    // time.
    int64_t clockOffset = 0;
};

NetKitPeer::NetKitPeer() : m_LossRandom(std::random_device{}())
{
    std::call_once(g_NetKitEnetInitialised, [] { enet_initialize(); });
    m_GUID.g = NetKitRandomGUID();
}

// The settings may be made before Startup, which calls this again to install the hook on the new
// host. The delay applies to packets queued from now on; those already queued keep their delivery
// time.
void NetKitPeer::SetSimulatedConditions(float lossFraction, uint32_t delayMs)
{
    m_LossFraction = std::clamp(lossFraction, 0.0f, 1.0f);
    m_DelayMs = delayMs;
    if (m_Host != nullptr)
        m_Host->intercept = m_LossFraction > 0 ? &NetKitPeer::InterceptDatagram : nullptr;
}

// ENet calls this for each raw datagram while the hook is installed. Returning 1 tells ENet the
// datagram is dealt with, which drops it; 0 lets ENet process it as usual.
int NetKitPeer::InterceptDatagram(ENetHost* host, ENetEvent*)
{
    if (host->receivedDataLength == sizeof(kPeerPunchDatagram) &&
        std::memcmp(host->receivedData, kPeerPunchDatagram, sizeof(kPeerPunchDatagram)) == 0)
        return 1;
    NetKitPeer* peer = g_NetKitServicingPeer;
    if (peer == nullptr || peer->m_LossFraction <= 0)
        return 0;
    // With a loss fraction of 0.25, a draw of 0.1 drops the datagram and a draw of 0.6 lets it
    // through.
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(peer->m_LossRandom) < peer->m_LossFraction ? 1 : 0;
}

// All servicing must go through here, or InterceptDatagram finds no peer and simulates no loss.
// The earlier pointer is put back afterwards, so one peer serviced inside another's servicing does
// not disturb it.
int NetKitPeer::ServiceHost(ENetEvent& event, uint32_t timeoutMs)
{
    NetKitPeer* outer = g_NetKitServicingPeer;
    g_NetKitServicingPeer = this;
    const int serviced = enet_host_service(m_Host, &event, timeoutMs);
    g_NetKitServicingPeer = outer;
    return serviced;
}

NetKitPeer::~NetKitPeer()
{
    // With no time to block, the disconnects are sent but their acknowledgement is not awaited.
    Shutdown(0);
}

uint64_t NetKitPeer::GetTime()
{
    using namespace std::chrono;
    // A steady clock has no common starting point between machines, so times from another peer
    // mean nothing here until its clock offset is taken off.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void NetKitPeer::Sleep(uint32_t ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool NetKitPeer::Startup(uint16_t maxConnections, uint16_t port, const char* bindAddress)
{
    if (m_Host != nullptr || maxConnections == 0)
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindAddress != nullptr && *bindAddress != '\0' && enet_address_set_host_ip(&address, bindAddress) != 0)
        return false;
    // The two zeros leave the bandwidth unlimited in both directions. The extra slots let ENet
    // accept a connection beyond the maximum, so that HandleControl can answer it with a reason.
    m_Host = enet_host_create(&address, maxConnections + kPeerRefusalSlots, kPeerChannelCount, 0, 0);
    if (m_Host == nullptr)
        return false;
    m_MaxConnections = maxConnections;
    m_Remotes.clear();
    // One record slot per ENet peer: every index computed as peer - m_Host->peers relies on the
    // two sizes being equal.
    m_Remotes.resize(m_Host->peerCount);
    m_LastTimePing = GetTime();
    SetSimulatedConditions(m_LossFraction, m_DelayMs);
    return true;
}

// Tells the remotes goodbye, waits up to blockMs for ENet to confirm, then destroys the host
// whether or not all have answered. Nothing is reported to the application, and packets still
// queued are discarded.
void NetKitPeer::Shutdown(uint32_t blockMs)
{
    if (m_Host == nullptr)
        return;
    bool waiting = false;
    for (auto& remote : m_Remotes)
    {
        if (remote)
        {
            remote->state = NetKitRemoteState::Closing;
            enet_peer_disconnect(remote->peer, kPeerDisconnectOrderly);
            waiting = true;
        }
    }
    const uint64_t deadline = GetTime() + blockMs;
    ENetEvent event;
    while (waiting && GetTime() < deadline)
    {
        const int serviced = ServiceHost(event, 1);
        if (serviced < 0)
            break;
        // Messages that arrive during the wait are not delivered, but the packet of a receive
        // event is ours to free.
        if (serviced > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        if (serviced > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
            m_Remotes[size_t(event.peer - m_Host->peers)].reset();
        waiting = std::any_of(m_Remotes.begin(), m_Remotes.end(), [](const auto& remote) { return remote != nullptr; });
    }
    enet_host_flush(m_Host);
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Remotes.clear();
    m_Queue.clear();
}

void NetKitPeer::SetIncomingPassword(const char* password, uint32_t length)
{
    m_IncomingPassword.assign(password != nullptr ? password : "", password != nullptr ? length : 0);
}

// The host must exist, as the index is worked out from its peer array. Storing that index in the
// address lets FindRemote go straight to the slot.
NetKitSystemAddress NetKitPeer::AddressOf(ENetPeer* peer) const
{
    NetKitSystemAddress address;
    address.binaryAddress = peer->address.host;
    address.port = peer->address.port;
    address.systemIndex = uint16_t(peer - m_Host->peers);
    return address;
}

NetKitRemote* NetKitPeer::RemoteOf(ENetPeer* peer) const
{
    const size_t index = size_t(peer - m_Host->peers);
    return index < m_Remotes.size() ? m_Remotes[index].get() : nullptr;
}

// Tries the slot named by the address first, but compares the address too, because ENet reuses
// slots for other remotes. If that fails it searches them all, which also serves addresses without
// a valid index. The remote may be in any state, so callers that need a live connection check it
// themselves.
NetKitRemote* NetKitPeer::FindRemote(const NetKitSystemAddress& address) const
{
    if (address.systemIndex < m_Remotes.size())
    {
        NetKitRemote* remote = m_Remotes[address.systemIndex].get();
        if (remote != nullptr && remote->address == address)
            return remote;
    }
    for (const auto& remote : m_Remotes)
    {
        if (remote && remote->address == address)
            return remote.get();
    }
    return nullptr;
}

// True means that an attempt is under way or that a notice was queued; the outcome itself comes
// out of Receive as a packet.
bool NetKitPeer::Connect(const char* host, uint16_t port, const char* password, uint32_t passwordLength,
                         uint32_t attempts, uint32_t intervalMs)
{
    NetKitSystemAddress target;
    if (m_Host == nullptr || !NetKitParseHostText(host, port, target))
        return false;
    // An attempt still in progress counts as already connected too. A closing remote does not, so
    // a new connection can be started while the old one winds down.
    if (NetKitRemote* existing = FindRemote(target); existing != nullptr && existing->state != NetKitRemoteState::Closing)
    {
        QueueNotice(kNetKitAlreadyConnected, *existing);
        return true;
    }
    ENetAddress address{};
    address.host = target.binaryAddress;
    address.port = target.port;
    ENetPeer* peer = enet_host_connect(m_Host, &address, kPeerChannelCount, 0);
    if (peer == nullptr)
        return false;
    // The whole attempt lasts as long as the attempts the caller allowed.
    const uint32_t limit = std::max<uint32_t>(attempts, 1) * std::max<uint32_t>(intervalMs, 1);
    // Equal minimum and maximum make the limit exact: 12 attempts at 500 ms give up after 6000 ms.
    // The first 0 keeps ENet's own retry limit, and the welcome later restores the usual
    // time-outs.
    enet_peer_timeout(peer, 0, limit, limit);
    auto remote = std::make_unique<NetKitRemote>();
    remote->peer = peer;
    remote->address = AddressOf(peer);
    remote->outgoing = true;
    remote->password.assign(password != nullptr ? password : "", password != nullptr ? passwordLength : 0);
    // The record must be in place before the host is serviced again: HandleConnect knows our own
    // attempts by its outgoing flag and would otherwise treat the connection as an incoming one.
    m_Remotes[size_t(peer - m_Host->peers)] = std::move(remote);
    enet_host_flush(m_Host);
    return true;
}

// With notify, the remote is told and our record stays, as Closing, until ENet reports the
// disconnect. Without it, the connection is dropped at once and the other side finds out only when
// it times out.
void NetKitPeer::CloseConnection(const NetKitSystemAddress& address, bool notify)
{
    if (m_Host == nullptr)
        return;
    NetKitRemote* remote = FindRemote(address);
    if (remote == nullptr)
        return;
    if (notify)
    {
        remote->state = NetKitRemoteState::Closing;
        enet_peer_disconnect(remote->peer, kPeerDisconnectOrderly);
        enet_host_flush(m_Host);
    }
    else
    {
        // The ENet pointer is copied first, because resetting the slot destroys the record that
        // holds it.
        ENetPeer* peer = remote->peer;
        m_Remotes[size_t(peer - m_Host->peers)].reset();
        enet_peer_reset(peer);
    }
}

// An ms of 0 brings back ENet's default time-outs.
void NetKitPeer::SetTimeoutTime(uint32_t ms, const NetKitSystemAddress& address)
{
    if (m_Host == nullptr)
        return;
    if (NetKitRemote* remote = FindRemote(address))
        enet_peer_timeout(remote->peer, 0, ms, ms);
}

bool NetKitPeer::IsConnected(const NetKitSystemAddress& address) const
{
    if (m_Host == nullptr)
        return false;
    const NetKitRemote* remote = FindRemote(address);
    return remote != nullptr && remote->state == NetKitRemoteState::Connected;
}

uint32_t NetKitPeer::GetConnectionCount() const
{
    return uint32_t(std::count_if(m_Remotes.begin(), m_Remotes.end(), [](const auto& remote) {
        return remote && remote->state == NetKitRemoteState::Connected;
    }));
}

NetKitGUID NetKitPeer::GetGuidFromSystemAddress(const NetKitSystemAddress& address) const
{
    if (m_Host == nullptr)
        return {};
    const NetKitRemote* remote = FindRemote(address);
    return remote != nullptr && remote->state == NetKitRemoteState::Connected ? remote->guid : NetKitGUID{};
}

// Asks the socket rather than remembering the Startup arguments, so after a Startup with port 0 it
// gives the port the system picked. Without a host, or if the query fails, the address is a
// default one.
NetKitSystemAddress NetKitPeer::GetOwnAddress() const
{
    NetKitSystemAddress own;
    if (m_Host == nullptr)
        return own;
    ENetAddress bound{};
    if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        return own;
    own.binaryAddress = bound.host;
    own.port = bound.port;
    return own;
}

int64_t NetKitPeer::GetClockOffset(const NetKitSystemAddress& address) const
{
    const NetKitRemote* remote = m_Host != nullptr ? FindRemote(address) : nullptr;
    return remote != nullptr ? remote->clockOffset : 0;
}

bool NetKitPeer::Send(const NetKitBitStream& stream, NetKitPriority priority, NetKitReliability reliability,
                      uint8_t orderingChannel, const NetKitSystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBitsUsed(), priority, reliability, orderingChannel, address, broadcast);
}

// Sends to the one connected remote at the address, or with broadcast to every connected remote
// except that one. The answer is true once at least one ENet peer has queued the message, which
// does not mean it has arrived.
bool NetKitPeer::Send(const uint8_t* data, uint32_t bitCount, NetKitPriority, NetKitReliability reliability,
                      uint8_t orderingChannel, const NetKitSystemAddress& address, bool broadcast)
{
    if (m_Host == nullptr || data == nullptr || bitCount == 0 || orderingChannel >= kNetKitOrderingChannels)
        return false;
    enet_uint32 flags = 0;
    uint8_t channel = uint8_t(kPeerFirstOrderingChannel + orderingChannel);
    switch (reliability)
    {
    case kNetKitUnreliable: flags = ENET_PACKET_FLAG_UNSEQUENCED; channel = kPeerUnorderedChannel; break;
    // No flag on an ordering channel makes ENet drop a message that arrives after a newer one.
    case kNetKitUnreliableSequenced: flags = 0; break;
    case kNetKitReliable: flags = ENET_PACKET_FLAG_RELIABLE; channel = kPeerUnorderedChannel; break;
    case kNetKitReliableOrdered:
    // ENet has no reliable mode that skips old messages, so both kinds arrive complete and in
    // order within their channel.
    case kNetKitReliableSequenced: flags = ENET_PACKET_FLAG_RELIABLE; break;
    default: return false;
    }
    std::vector<ENetPeer*> targets;
    for (const auto& remote : m_Remotes)
    {
        if (!remote || remote->state != NetKitRemoteState::Connected)
            continue;
        const bool addressed = remote->address == address;
        if (broadcast ? !addressed : addressed)
            targets.push_back(remote->peer);
    }
    if (targets.empty())
        return false;
    // ENet carries whole bytes, so 9 bits go out as 2 bytes and the receiver sees a bitSize of 16.
    // A format that needs the exact bit count has to carry it, as WriteRPCMessage does.
    ENetPacket* packet = enet_packet_create(data, (bitCount + 7) / 8, flags);
    if (packet == nullptr)
        return false;
    bool queued = false;
    for (ENetPeer* peer : targets)
        queued |= enet_peer_send(peer, channel, packet) == 0;
    // ENet frees a packet once no peer holds it; one nobody took is ours to free.
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
    enet_host_flush(m_Host);
    return queued;
}

// Reliable and on a channel of its own, so the handshake messages arrive in order. A queued packet
// belongs to ENet; it is freed here only when queuing fails.
void NetKitPeer::SendControl(ENetPeer* peer, const NetKitBitStream& stream)
{
    ENetPacket* packet = enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, kPeerControlChannel, packet) != 0)
        enet_packet_destroy(packet);
}

// Copies the address and GUID out of the remote, so the caller may destroy the record straight
// afterwards, as HandleDisconnect does. The notice joins the same queue as the messages and keeps
// its place among them.
void NetKitPeer::QueueNotice(NetKitMessageID id, const NetKitRemote& remote)
{
    auto packet = std::make_unique<NetKitPacket>();
    packet->systemAddress = remote.address;
    packet->guid = remote.guid;
    packet->storage.assign(1, uint8_t(id));
    packet->data = packet->storage.data();
    packet->length = 1;
    packet->bitSize = 8;
    packet->deliverAt = GetTime() + m_DelayMs;
    m_Queue.push_back(std::move(packet));
}

void NetKitPeer::UpdateClockOffset(NetKitRemote& remote, uint64_t remoteTime)
{
    // The remote read its clock half a round trip ago.
    const uint64_t sentAt = GetTime() - remote.peer->roundTripTime / 2;
    // If our clock reads 5000, the round trip is 40 ms and the remote sent 9000, it read its clock
    // at our 4980, and the offset is 4020. The unsigned difference, cast to signed, comes out
    // negative when the remote's clock is behind.
    remote.clockOffset = int64_t(remoteTime - sentAt);
}

// Returns the next due packet that no plugin consumed, or null if there is none. The caller owns
// it and gives it back through DeallocatePacket.
NetKitPacket* NetKitPeer::Receive()
{
    if (m_Host == nullptr)
        return nullptr;
    Service();
    // Only the front is tested, so a packet not yet due holds back those behind it and the order
    // of arrival is kept.
    while (!m_Queue.empty() && m_Queue.front()->deliverAt <= GetTime())
    {
        // The packet leaves the queue before the plugins run, so a plugin can queue more or even
        // shut the peer down without invalidating it. A consumed packet is freed at the end of the
        // pass and the next one is tried.
        std::unique_ptr<NetKitPacket> packet = std::move(m_Queue.front());
        m_Queue.pop_front();
        bool consumed = false;
        // A plugin's handling may detach plugins: the list is read afresh each step.
        for (size_t i = 0; i < m_Plugins.size() && !consumed; ++i)
            consumed = m_Plugins[i]->OnReceive(*this, *packet);
        if (!consumed)
            return packet.release();
    }
    return nullptr;
}

// Only the address is stored, so a plugin must be detached before it is destroyed. Plugins see
// packets in the order they were attached, and attaching one twice has no effect.
void NetKitPeer::AttachPlugin(NetKitPlugin& plugin)
{
    if (!IsAttached(plugin))
        m_Plugins.push_back(&plugin);
}

void NetKitPeer::DetachPlugin(NetKitPlugin& plugin)
{
    std::erase(m_Plugins, &plugin);
}

bool NetKitPeer::IsAttached(const NetKitPlugin& plugin) const
{
    return std::find(m_Plugins.begin(), m_Plugins.end(), &plugin) != m_Plugins.end();
}

// Uses the host's own socket, because a NAT mapping belongs to the local port it was opened from;
// a separate socket would open one that ENet traffic could not use.
bool NetKitPeer::SendPunchDatagram(const NetKitSystemAddress& address)
{
    if (m_Host == nullptr)
        return false;
    ENetAddress target{};
    target.host = address.binaryAddress;
    target.port = address.port;
    ENetBuffer buffer{};
    buffer.data = const_cast<uint8_t*>(kPeerPunchDatagram);
    buffer.dataLength = sizeof(kPeerPunchDatagram);
    return enet_socket_send(m_Host->socket, &target, &buffer, 1) == int(sizeof(kPeerPunchDatagram));
}

void NetKitPeer::DeallocatePacket(NetKitPacket* packet)
{
    delete packet;
}

// Handles every event ENet has ready, without waiting. No lock is taken here or in the handlers,
// so a peer used from several threads needs its calls serialised by the caller.
void NetKitPeer::Service()
{
    ENetEvent event;
    while (m_Host != nullptr && ServiceHost(event, 0) > 0)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT: HandleConnect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: HandleDisconnect(event.peer, event.data); break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.channelID == kPeerControlChannel)
                HandleControl(event.peer, event.packet->data, event.packet->dataLength);
            else
                HandleMessage(event.peer, event.packet->data, event.packet->dataLength);
            // The handlers get a view of ENet's bytes and must copy what they keep, since the
            // packet is freed here.
            enet_packet_destroy(event.packet);
            break;
        default: break;
        }
    }
    SendTimePings();
}

void NetKitPeer::SendTimePings()
{
    // The occasional pings keep each remote's clock offset fresh as ENet's round trip settles.
    constexpr uint64_t kTimePingIntervalMs = 1000;
    const uint64_t now = GetTime();
    // The interval is a minimum: pings go out from Service, so a caller that polls every 3 seconds
    // sends one every 3 seconds.
    if (now - m_LastTimePing < kTimePingIntervalMs)
        return;
    m_LastTimePing = now;
    NetKitBitStream ping;
    ping.Write<uint8_t>(kControlTime);
    ping.Write<uint64_t>(now);
    for (const auto& remote : m_Remotes)
    {
        if (remote && remote->state == NetKitRemoteState::Connected)
            SendControl(remote->peer, ping);
    }
    enet_host_flush(m_Host);
}

// ENet reports a connect on both sides. The side that asked finds its record and sends the hello;
// the other creates a record and waits for it, without reporting anything to the application yet.
void NetKitPeer::HandleConnect(ENetPeer* peer)
{
    const size_t index = size_t(peer - m_Host->peers);
    if (NetKitRemote* remote = RemoteOf(peer); remote != nullptr && remote->outgoing)
    {
        NetKitBitStream hello;
        hello.Write<uint8_t>(kControlHello);
        hello.Write<uint64_t>(m_GUID.g);
        hello.Write<uint64_t>(GetTime());
        hello.WriteBytes(remote->password.data(), uint32_t(remote->password.size()));
        SendControl(peer, hello);
        enet_host_flush(m_Host);
        return;
    }
    auto remote = std::make_unique<NetKitRemote>();
    remote->peer = peer;
    remote->address = AddressOf(peer);
    remote->state = NetKitRemoteState::AwaitingHello;
    m_Remotes[index] = std::move(remote);
}

// The peer must have a record. Closing keeps later messages and the disconnect from being acted
// on.
void NetKitPeer::Refuse(ENetPeer* peer, NetKitMessageID reason)
{
    NetKitBitStream refusal;
    refusal.Write<uint8_t>(kControlRefused);
    refusal.Write<uint8_t>(reason);
    SendControl(peer, refusal);
    RemoteOf(peer)->state = NetKitRemoteState::Closing;
    // The "later" form lets ENet deliver the queued refusal before it disconnects; a plain
    // disconnect would discard it and the other side would not learn the reason.
    enet_peer_disconnect_later(peer, kPeerDisconnectRefused);
    enet_host_flush(m_Host);
}

// Carries out the handshake and the time pings. Each kind is accepted only in the state that
// expects it, so a repeated or misplaced message is ignored.
void NetKitPeer::HandleControl(ENetPeer* peer, const uint8_t* data, size_t length)
{
    NetKitRemote* remote = RemoteOf(peer);
    if (remote == nullptr || length == 0 || length > 1024)
        return;
    NetKitBitStream stream(data, uint32_t(length));
    uint8_t kind = 0;
    stream.Read(kind);
    uint64_t guid = 0;
    uint64_t remoteTime = 0;
    switch (kind)
    {
    case kControlHello:
    {
        if (remote->state != NetKitRemoteState::AwaitingHello || !stream.Read(guid) || !stream.Read(remoteTime))
            return;
        // The two reads have proved that at least 1 + 8 + 8 = 17 bytes are present, so the
        // subtraction can't wrap. A 20-byte hello holds a 3-byte password and a 17-byte one an
        // empty password.
        const std::string password(reinterpret_cast<const char*>(data) + 17, length - 17);
        if (!SameSecret(password, m_IncomingPassword))
            return Refuse(peer, kNetKitInvalidPassword);
        // The remote being judged is still AwaitingHello and so not counted. With a limit of 2, a
        // third incoming connection finds 2 and is refused; our outgoing connections count towards
        // the overall maximum only.
        uint32_t incoming = 0;
        for (const auto& other : m_Remotes)
            incoming += other && !other->outgoing && other->state == NetKitRemoteState::Connected;
        if (incoming >= m_MaxIncoming || GetConnectionCount() >= m_MaxConnections)
            return Refuse(peer, kNetKitNoFreeIncomingConnections);
        remote->guid.g = guid;
        remote->state = NetKitRemoteState::Connected;
        UpdateClockOffset(*remote, remoteTime);
        NetKitBitStream welcome;
        welcome.Write<uint8_t>(kControlWelcome);
        welcome.Write<uint64_t>(m_GUID.g);
        welcome.Write<uint64_t>(GetTime());
        welcome.Write(remote->address);
        SendControl(peer, welcome);
        enet_host_flush(m_Host);
        QueueNotice(kNetKitNewIncomingConnection, *remote);
        return;
    }
    case kControlWelcome:
        if (remote->state != NetKitRemoteState::Connecting || !remote->outgoing || !stream.Read(guid) || !stream.Read(remoteTime))
            return;
        remote->guid.g = guid;
        remote->state = NetKitRemoteState::Connected;
        UpdateClockOffset(*remote, remoteTime);
        // The attempt's time limit gives way to ENet's usual time-outs.
        enet_peer_timeout(peer, 0, 0, 0);
        QueueNotice(kNetKitConnectionRequestAccepted, *remote);
        return;
    case kControlRefused:
    {
        uint8_t reason = 0;
        if (remote->state != NetKitRemoteState::Connecting || !stream.Read(reason))
            return;
        // The byte comes from the other side and becomes a notice id, so anything but the two
        // known reasons is turned into a failed attempt: a 19 would otherwise look like a
        // disconnect.
        if (reason != kNetKitInvalidPassword && reason != kNetKitNoFreeIncomingConnections)
            reason = kNetKitConnectionAttemptFailed;
        // This notice ends the attempt. In Connecting, the disconnect that follows would add a
        // second one.
        remote->state = NetKitRemoteState::Closing;
        QueueNotice(NetKitMessageID(reason), *remote);
        return;
    }
    case kControlTime:
        if (remote->state == NetKitRemoteState::Connected && stream.Read(remoteTime))
            UpdateClockOffset(*remote, remoteTime);
        return;
    default: return;
    }
}

// Copies an application message into the queue. Messages before the handshake is complete are
// dropped, and the length limit keeps length * 8 within 32 bits.
void NetKitPeer::HandleMessage(ENetPeer* peer, const uint8_t* data, size_t length)
{
    NetKitRemote* remote = RemoteOf(peer);
    if (remote == nullptr || remote->state != NetKitRemoteState::Connected || length == 0 || length > UINT32_MAX / 8)
        return;
    auto packet = std::make_unique<NetKitPacket>();
    packet->systemAddress = remote->address;
    packet->guid = remote->guid;
    packet->storage.assign(data, data + length);
    packet->data = packet->storage.data();
    packet->length = uint32_t(length);
    packet->bitSize = uint32_t(length * 8);
    // A timestamp is read in this peer's clock.
    if (packet->storage[0] == kNetKitTimestamp && length >= 9)
    {
        uint8_t bytes[8];
        std::memcpy(bytes, packet->data + 1, 8);
        // With an offset of 4020, a stamp of 9100 becomes 5080. The rewrite happens in place in
        // network byte order, so readers parse the packet as if it had been stamped by our clock.
        const uint64_t local = NetKitByteOrder::FromNetwork<uint64_t>(bytes) - uint64_t(remote->clockOffset);
        NetKitByteOrder::ToNetwork(local, bytes);
        std::memcpy(packet->data + 1, bytes, 8);
    }
    packet->deliverAt = GetTime() + m_DelayMs;
    m_Queue.push_back(std::move(packet));
}

void NetKitPeer::HandleDisconnect(ENetPeer* peer, uint32_t reason)
{
    const size_t index = size_t(peer - m_Host->peers);
    NetKitRemote* remote = RemoteOf(peer);
    if (remote == nullptr)
        return;
    switch (remote->state)
    {
    case NetKitRemoteState::Connecting: QueueNotice(kNetKitConnectionAttemptFailed, *remote); break;
    case NetKitRemoteState::Connected:
        // Only a disconnect carrying the orderly word counts as a goodbye; a time-out carries 0
        // and is reported as a lost connection.
        QueueNotice(reason == kPeerDisconnectOrderly ? kNetKitDisconnectionNotification : kNetKitConnectionLost, *remote);
        break;
    case NetKitRemoteState::AwaitingHello:
    case NetKitRemoteState::Closing: break;
    }
    // Clearing comes last, as the notice above reads the record. It also frees the slot for the
    // next connection ENet places there.
    m_Remotes[index].reset();
}

// Writes the optional 9-byte timestamp, the id, the name with its 16-bit length, then the bit
// count and the payload. A call "Ping" with 12 payload bits and no timestamp takes 8 + 16 + 32 +
// 32 + 12 = 100 bits, sent as 13 bytes. HandleRPCPacket reads the same order, so the two must
// change together.
void NetKitPeer::WriteRPCMessage(NetKitBitStream& stream, const std::string& name, const uint8_t* payload,
                                 uint32_t bitCount, const uint64_t* timestamp)
{
    if (timestamp != nullptr)
    {
        stream.Write(uint8_t(kNetKitTimestamp));
        stream.Write(*timestamp);
    }
    stream.Write(uint8_t(kNetKitRemoteProcedureCall));
    stream.Write(uint16_t(name.size()));
    stream.WriteBytes(name.data(), uint32_t(name.size()));
    stream.Write(bitCount);
    if (bitCount > 0)
        stream.WriteStreamBits(payload, bitCount);
}

bool NetKitPeer::RPC(const std::string& name, const uint8_t* payload, uint32_t bitCount, NetKitPriority priority,
                     NetKitReliability reliability, uint8_t orderingChannel, const NetKitSystemAddress& target,
                     bool broadcast, const uint64_t* timestamp)
{
    // The name's length travels in 16 bits, and the receiver rejects an empty name.
    if (name.empty() || name.size() > 0xFFFF)
        return false;
    NetKitBitStream stream;
    WriteRPCMessage(stream, name, payload, bitCount, timestamp);
    return Send(stream, priority, reliability, orderingChannel, target, broadcast);
}

// Sends to the relay an RPC message prefixed with relayID and the final target's address. A true
// answer covers the hop to the relay only.
bool NetKitPeer::RPCThroughRelay(const std::string& name, const uint8_t* payload, uint32_t bitCount,
                                 NetKitPriority priority, NetKitReliability reliability, uint8_t orderingChannel,
                                 const NetKitSystemAddress& relay, const uint64_t* timestamp, uint8_t relayID,
                                 const NetKitSystemAddress& finalTarget)
{
    if (name.empty() || name.size() > 0xFFFF)
        return false;
    NetKitBitStream stream;
    stream.Write(relayID);
    stream.Write(finalTarget);
    WriteRPCMessage(stream, name, payload, bitCount, timestamp);
    return Send(stream, priority, reliability, orderingChannel, relay, false);
}

// Null means the handler ran; otherwise the answer says what was wrong. Texts naming the call live
// in m_RPCError and last until a later failure replaces them, so copy one that must be kept.
const char* NetKitPeer::HandleRPCPacket(const uint8_t* data, uint32_t length, const NetKitSystemAddress& sender)
{
    NetKitBitStream stream(data, length);
    NetKitRPCParameters parameters;
    parameters.sender = sender;
    uint8_t id = 0;
    if (!stream.Read(id))
        return "Empty remote procedure call message";
    if (id == kNetKitTimestamp && (!stream.Read(parameters.remoteTimestamp) || !stream.Read(id)))
        return "Truncated timestamp of a remote procedure call";
    uint16_t nameLength = 0;
    // The announced length is checked against what is left before the name is allocated: a length
    // of 100 with 10 bytes remaining is malformed.
    if (id != kNetKitRemoteProcedureCall || !stream.Read(nameLength) || nameLength == 0 ||
        uint32_t(nameLength) * 8 > stream.GetNumberOfUnreadBits())
        return "Malformed remote procedure call message";
    std::string name(nameLength, '\0');
    stream.ReadBytes(name.data(), nameLength);
    uint32_t bitCount = 0;
    if (!stream.Read(bitCount) || bitCount > stream.GetNumberOfUnreadBits())
    {
        m_RPCError = "Remote procedure call '" + name + "' holds fewer bits than it says";
        return m_RPCError.c_str();
    }
    auto handler = m_RPCHandlers.find(name);
    if (handler == m_RPCHandlers.end() || handler->second == nullptr)
    {
        m_RPCError = "Remote procedure call '" + name + "' is not registered";
        return m_RPCError.c_str();
    }
    // Widening to size_t before adding 7 avoids a 32-bit wrap near the largest counts; 10 bits get
    // 2 bytes.
    std::vector<uint8_t> payload((size_t(bitCount) + 7) / 8, 0);
    if (bitCount > 0)
        stream.ReadStreamBits(payload.data(), bitCount);
    // The input points into a local buffer, so a handler that needs the data after it returns must
    // copy it.
    parameters.input = payload.data();
    parameters.numberOfBitsOfData = bitCount;
    // The handler may register or replace calls: it gets the name and runs from copies.
    parameters.functionName = name.c_str();
    const NetKitRPCHandler run = handler->second;
    run(parameters);
    return nullptr;
}
