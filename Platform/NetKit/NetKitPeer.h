#pragma once
// A peer of the networking kit over one ENetHost, serviced on the calling (main) thread only: the
// kit runs no threads of its own.
//
// Our handshake follows ENet's: the connecting side sends its random 64-bit GUID, its clock and the
// password; the accepting side refuses a wrong password (23) or a full house (18), else answers
// with its GUID, its clock and the address it sees. Only then do both sides report the connection
// (14 on the connecting side, 17 on the other). An ENet disconnect of an established connection
// reports 19, a time-out 20; a connection attempt that never completes reports 15.
//
// Reliabilities 1 (unreliable sequenced), 3 (reliable ordered) and 4 go on the ENet channel of their
// ordering channel; 0 and 2 (reliable, unordered by the ordering channels) on a channel of their
// own. Time is a monotonic 64-bit millisecond clock; each remote's clock offset comes from the
// clocks exchanged in the handshake and the kit's occasional time pings, less half of ENet's round
// trip, so the time of an arriving timestamped message (27) is rewritten into this peer's clock.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitMessageIDs.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

class NetKitBitStream;
struct NetKitRemote;
typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

// What a registered call's handler is given: the payload bits (in the bit stream's own form, as
// its GetData holds them), the sender, its time (in this peer's
// clock; 0 when the call carried none) and the call's name.
struct NetKitRPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    NetKitSystemAddress sender;
    uint64_t remoteTimestamp = 0;
    const char* functionName = nullptr;
};
using NetKitRPCHandler = void (*)(const NetKitRPCParameters& parameters);

struct NetKitPacket
{
    NetKitSystemAddress systemAddress;
    NetKitGUID guid;
    uint32_t length = 0;  // bytes
    uint32_t bitSize = 0; // bits
    uint8_t* data = nullptr;
    std::vector<uint8_t> storage;
    uint64_t deliverAt = 0; // the kit's time from which the caller may receive it
};

class NetKitPeer;

// A plugin sees every packet its peer receives before the application does, and may rewrite it;
// it answers true when it consumed the packet, which then never reaches the application.
class NetKitPlugin
{
public:
    virtual ~NetKitPlugin() = default;
    virtual bool OnReceive(NetKitPeer& peer, NetKitPacket& packet) = 0;
};

class NetKitPeer
{
public:
    NetKitPeer();
    ~NetKitPeer();
    NetKitPeer(const NetKitPeer&) = delete;
    NetKitPeer& operator=(const NetKitPeer&) = delete;

    // Binds a UDP port (0: an ephemeral one) on bindAddress (null: every interface) for up to
    // maxConnections remote systems. False when the peer is active already or the port is taken.
    bool Startup(uint16_t maxConnections, uint16_t port, const char* bindAddress = nullptr);
    // Closes every connection, spending at most blockMs telling the remotes, and frees the host.
    // Queued packets are dropped.
    void Shutdown(uint32_t blockMs);
    bool IsActive() const { return m_Host != nullptr; }
    // The connections the peer was started for, incoming and outgoing together.
    uint16_t GetMaximumNumberOfPeers() const { return m_MaxConnections; }

    void SetMaximumIncomingConnections(uint16_t count) { m_MaxIncoming = count; }
    uint16_t GetMaximumIncomingConnections() const { return m_MaxIncoming; }
    void SetIncomingPassword(const char* password, uint32_t length);
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }

    // Starts connecting to host (text as NetKitParseHostText reads it); the outcome arrives as a
    // packet. False when the peer is inactive or the host names no address. Attempts times
    // intervalMs bounds how long the attempt lasts.
    bool Connect(const char* host, uint16_t port, const char* password, uint32_t passwordLength,
                 uint32_t attempts = 12, uint32_t intervalMs = 500);
    // Ends the connection to the address (telling the remote when notify is set); the remote
    // reports 19, this side reports nothing.
    void CloseConnection(const NetKitSystemAddress& address, bool notify);
    // How long the connection to the address may go unanswered before it is lost (20); 0 restores
    // ENet's own time-outs. Nothing for an unknown address.
    void SetTimeoutTime(uint32_t ms, const NetKitSystemAddress& address);
    // True for an established connection (not one being made or closed).
    bool IsConnected(const NetKitSystemAddress& address) const;
    uint32_t GetConnectionCount() const;

    // Queues a message of bitCount bits (whole bytes on the wire). With broadcast, to every
    // connected system but the address (all of them for the unassigned one). False when nothing
    // could be queued: inactive peer, no such connection, empty message, bad channel.
    bool Send(const uint8_t* data, uint32_t bitCount, NetKitPriority priority, NetKitReliability reliability,
              uint8_t orderingChannel, const NetKitSystemAddress& address, bool broadcast);
    bool Send(const NetKitBitStream& stream, NetKitPriority priority, NetKitReliability reliability,
              uint8_t orderingChannel, const NetKitSystemAddress& address, bool broadcast);

    // Calls by name. A call message is id 11 (after the timestamp prefix when one is given), the
    // name as a 16-bit length and its bytes, the payload's bit count as a 32-bit integer, then the
    // payload bits. Registering a name again replaces its handler.
    void RegisterRPC(const std::string& name, NetKitRPCHandler handler) { m_RPCHandlers[name] = handler; }
    bool RPC(const std::string& name, const uint8_t* payload, uint32_t bitCount, NetKitPriority priority,
             NetKitReliability reliability, uint8_t orderingChannel, const NetKitSystemAddress& target,
             bool broadcast, const uint64_t* timestamp);
    // The same call behind the relay id and the final target's address, sent to the relay.
    bool RPCThroughRelay(const std::string& name, const uint8_t* payload, uint32_t bitCount, NetKitPriority priority,
                         NetKitReliability reliability, uint8_t orderingChannel, const NetKitSystemAddress& relay,
                         const uint64_t* timestamp, uint8_t relayID, const NetKitSystemAddress& finalTarget);
    // Decodes one call message and runs its name's handler; answers null, or the error text when the
    // message is malformed or names no registered call. Every length is checked against the packet.
    const char* HandleRPCPacket(const uint8_t* data, uint32_t length, const NetKitSystemAddress& sender);
    static void WriteRPCMessage(NetKitBitStream& stream, const std::string& name, const uint8_t* payload,
                                uint32_t bitCount, const uint64_t* timestamp);

    // Attaching a plugin twice attaches it once; the peer never owns it.
    void AttachPlugin(NetKitPlugin& plugin);
    void DetachPlugin(NetKitPlugin& plugin);
    bool IsAttached(const NetKitPlugin& plugin) const;

    // One datagram outside any connection, which a kit peer at the address drops unseen: it opens
    // this side's NAT mapping towards the address. False when inactive or not sent.
    bool SendPunchDatagram(const NetKitSystemAddress& address);

    // Services the host and answers the next packet (or null). The caller hands it back through
    // DeallocatePacket.
    NetKitPacket* Receive();
    void DeallocatePacket(NetKitPacket* packet);

    NetKitGUID GetMyGUID() const { return m_GUID; }
    // The GUID of a connected system, or the unassigned one.
    NetKitGUID GetGuidFromSystemAddress(const NetKitSystemAddress& address) const;
    // The address and port this peer is bound to (the unassigned address while inactive).
    NetKitSystemAddress GetOwnAddress() const;
    // The remote's clock minus ours, in ms (0 for an unknown address).
    int64_t GetClockOffset(const NetKitSystemAddress& address) const;

    // Test conditions: every arriving datagram is dropped with the given probability (ENet resends
    // what is reliable), and every packet reaches the caller delay ms after it arrived. 0, 0 is a
    // plain network.
    void SetSimulatedConditions(float lossFraction, uint32_t delayMs);

    // The kit's clock: monotonic milliseconds.
    static uint64_t GetTime();
    // Yields the calling thread.
    static void Sleep(uint32_t ms);

private:
    int ServiceHost(ENetEvent& event, uint32_t timeoutMs);
    static int InterceptDatagram(ENetHost* host, ENetEvent* event);
    NetKitRemote* FindRemote(const NetKitSystemAddress& address) const;
    NetKitRemote* RemoteOf(ENetPeer* peer) const;
    void Service();
    void HandleConnect(ENetPeer* peer);
    void HandleDisconnect(ENetPeer* peer, uint32_t reason);
    void HandleControl(ENetPeer* peer, const uint8_t* data, size_t length);
    void HandleMessage(ENetPeer* peer, const uint8_t* data, size_t length);
    void SendControl(ENetPeer* peer, const NetKitBitStream& stream);
    void SendTimePings();
    void Refuse(ENetPeer* peer, NetKitMessageID reason);
    void QueueNotice(NetKitMessageID id, const NetKitRemote& remote);
    NetKitSystemAddress AddressOf(ENetPeer* peer) const;
    void UpdateClockOffset(NetKitRemote& remote, uint64_t remoteTime);

    ENetHost* m_Host = nullptr;
    NetKitGUID m_GUID;
    uint16_t m_MaxConnections = 0;
    uint16_t m_MaxIncoming = 0;
    std::string m_IncomingPassword;
    std::vector<std::unique_ptr<NetKitRemote>> m_Remotes; // by ENet peer index
    std::deque<std::unique_ptr<NetKitPacket>> m_Queue;
    uint64_t m_LastTimePing = 0;
    float m_LossFraction = 0;
    uint32_t m_DelayMs = 0;
    std::mt19937_64 m_LossRandom;
    std::map<std::string, NetKitRPCHandler> m_RPCHandlers;
    std::vector<NetKitPlugin*> m_Plugins;
    std::string m_RPCError;
};
