#pragma once
// MasterServerInterface: the client of a master server (manager slot 14). A running server
// registers its row (game type, name, player counts, addresses, port, comment) through the game
// peer, the network manager's own, so the master server sees the game's connection; host lists of
// a game type are fetched through a query peer of its own. The table requests go through the
// kit's table client; the answers arrive as packets that ProcessPacket reads. Main thread only.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitDatabase.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row of a host list.
struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string serverText;
    std::string comment;
};

// The master server's own messages, after the kit's table answers.
enum MasterServerMessageID : uint8_t
{
    kMasterServerRowID = 200,
    kMasterServerRedirect = 201,
    kMasterServerText = 202,
};

class MasterServerInterface : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155)
public:
    static constexpr uint16_t kDefaultMasterServerPort = 23466;
    static constexpr int kDefaultUpdateRate = 10;
    static constexpr int kHostCellCount = 8;
    // The host name an unset master server address (IP 0) is resolved from.
    static constexpr const char* kDefaultMasterServerHost = "masterserver.ovrin.net";

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void RepeatHostListQuery() { QueryHostList(std::string(m_GameType)); }
    void UnregisterHost();
    void DisconnectQueryPeer();
    // One packet from the master server: the query peer's (fromQueryPeer) or the game peer's.
    void ProcessPacket(NetKitPacket& packet, bool fromQueryPeer = false);
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override { CleanupOnQuit(); }
    void CleanupOnQuit();

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }

    // An address with IP 0 is resolved from the host name before each use.
    const NetKitSystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const NetKitSystemAddress& address) { m_MasterServerAddress = address; }
    const std::string& GetDefaultHostName() const { return m_DefaultHostName; }
    void SetDefaultHostName(const std::string& name) { m_DefaultHostName = name; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_IsDedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }
    int GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegistration; }
    bool IsQueryPending() const { return m_PendingQuery; }
    NetKitPeer& GetQueryPeer() { return *m_QueryPeer; }
    const NetKitCellUpdate* GetHostCells() const { return m_HostCells; }

    // The monotonic clock unless a test gives its own (null restores it).
    void SetClock(NetworkClock clock) { m_Clock = clock != nullptr ? clock : &NetworkMonotonicSeconds; }

private:
    double Now() const { return m_Clock(); }
    // False (logged) while the address cannot be resolved.
    bool ResolveMasterServerAddress();
    void ConnectGamePeer();
    void SendHostUpdate();
    bool UpdateHostData();
    void SendHostRow(bool withRowID);
    bool IsGamePeerConnected() const;
    void ReadHostList(NetKitBitStream& stream);
    void ReadRedirect(NetKitBitStream& stream, const NetKitSystemAddress& sender);

    std::unique_ptr<NetKitPeer> m_QueryPeer;
    NetKitDatabaseClient m_QueryClient;
    NetKitDatabaseClient m_RegistrationClient;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_RowID = -1;
    bool m_Registered = false;
    // Far enough in the past that the first registration is never held back.
    double m_LastUpdateTime = -1e9;
    NetKitSystemAddress m_MasterServerAddress;
    int m_UpdateRate = kDefaultUpdateRate;
    NetKitCellUpdate m_HostCells[kHostCellCount];
    bool m_IsDedicatedServer = false;
    double m_LastQueryTime = -1e9;
    std::string m_DefaultHostName = kDefaultMasterServerHost;
    NetworkClock m_Clock;
};

MasterServerInterface* GetMasterServerInterfacePtr();
MasterServerInterface& GetMasterServerInterface();

void AddClassCallbacks_MasterServerInterface();
