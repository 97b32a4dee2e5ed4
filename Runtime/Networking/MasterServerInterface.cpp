#include "Runtime/Networking/MasterServerInterface.h"

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <climits>
#include <cmath>
#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(MasterServerInterface)

namespace
{
// Sent right after the id of every query and update request.
constexpr uint8_t kMasterServerProtocol[3] = {2, 0, 0};
constexpr int kMasterServerConnectAttempts = 12;
constexpr int kMasterServerConnectIntervalMs = 500;
constexpr double kMasterServerRegisterInterval = 2.0;
constexpr double kMasterServerQueryPeerIdle = 20.0;
constexpr uint8_t kMasterServerUpdateModeAdd = 1;
constexpr size_t kMasterServerAddressSlot = 16;
constexpr int kMasterServerAddressSlots = 10;
// The host list's columns; 0 to 3 are the master server's own.
enum MasterServerHostColumn
{
    kHostColumnNat = 4,
    kHostColumnName,
    kHostColumnPlayers,
    kHostColumnLimit,
    kHostColumnPassword,
    kHostColumnAddresses,
    kHostColumnPort,
    kHostColumnServerText,
    kHostColumnComment,
};
enum MasterServerHostCell
{
    kHostCellNat,
    kHostCellName,
    kHostCellPlayers,
    kHostCellLimit,
    kHostCellPassword,
    kHostCellAddresses,
    kHostCellPort,
    kHostCellComment,
};
const char* const kMasterServerCellNames[MasterServerInterface::kHostCellCount] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
    "Port", "Comment"};
const NetKitCellType kMasterServerCellTypes[MasterServerInterface::kHostCellCount] = {
    kNetKitCellNumber, kNetKitCellText,  kNetKitCellNumber, kNetKitCellNumber,
    kNetKitCellNumber, kNetKitCellBytes, kNetKitCellNumber, kNetKitCellText};

// A number from the network as an int: out-of-range values clamp, NaN is 0.
int MasterServerCellInt(const NetKitCell* cell)
{
    if (cell == nullptr || std::isnan(cell->number))
        return 0;
    if (cell->number >= double(INT_MAX))
        return INT_MAX;
    if (cell->number <= double(INT_MIN))
        return INT_MIN;
    return int(cell->number);
}

const NetKitCell* MasterServerRowCell(const NetKitTableRow& row, int column)
{
    if (size_t(column) >= row.cells.size() || row.cells[size_t(column)].isEmpty)
        return nullptr;
    return &row.cells[size_t(column)];
}
} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(PeekGameManagerSlot(kMasterServerInterfaceSlot));
}

MasterServerInterface& GetMasterServerInterface()
{
    return *static_cast<MasterServerInterface*>(GetGameManagerBySlot(kMasterServerInterfaceSlot));
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_QueryPeer(std::make_unique<NetKitPeer>()), m_Clock(&NetworkMonotonicSeconds)
{
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].columnName = kMasterServerCellNames[i];
        m_HostCells[i].columnType = kMasterServerCellTypes[i];
    }
}

MasterServerInterface::~MasterServerInterface()
{
    m_QueryPeer->Shutdown(0);
}

bool MasterServerInterface::ResolveMasterServerAddress()
{
    ResolveDefaultHostAddress(
        m_MasterServerAddress, m_DefaultHostName.c_str(), nullptr,
        "Cannot resolve master server address, you must be connected to the internet before "
        "using it or set the address to something accessible to you.");
    return m_MasterServerAddress.binaryAddress != 0;
}

bool MasterServerInterface::IsGamePeerConnected() const
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetPeer().IsActive() &&
           manager->GetPeer().IsConnected(m_MasterServerAddress);
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    if (m_PendingRegistration || Now() - kMasterServerRegisterInterval < m_LastUpdateTime)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        BroadcastNetworkMessage(kMsgOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        BroadcastNetworkMessage(kMsgOnMasterServerEvent, 1);
        return;
    }
    NetworkManager& manager = GetNetworkManager();
    if (manager.GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        BroadcastNetworkMessage(kMsgOnMasterServerEvent, 2);
        return;
    }
    // Copies first: the stored strings may be what was passed.
    std::string type = gameType, name = gameName, text = comment;
    m_GameType = std::move(type);
    m_GameName = std::move(name);
    m_Comment = std::move(text);
    m_RegistrationClient.Attach(manager.GetPeer());
    ResolveMasterServerAddress();
    if (!IsGamePeerConnected())
    {
        ConnectGamePeer();
        return;
    }
    UpdateHostData();
    m_LastUpdateTime = Now();
    SendHostRow(false);
    const NetworkManager& current = GetNetworkManager();
    NetworkLog(nullptr,
               "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
               "%d, %s, \"%s\"",
               current.GetUseNat() ? "" : "non-", m_GameName.c_str(),
               MasterServerCellInt(&m_HostCells[kHostCellPlayers].cell),
               MasterServerCellInt(&m_HostCells[kHostCellLimit].cell),
               current.HasIncomingPassword() ? "password protected" : "not password protected",
               m_Comment.c_str());
    m_Registered = true;
}

void MasterServerInterface::ConnectGamePeer()
{
    NetworkManager& manager = GetNetworkManager();
    const std::string host = m_MasterServerAddress.ToString(false);
    // An unresolved address (IP 0) is never dialled: on this system it would reach the local host.
    if (m_MasterServerAddress.binaryAddress == 0 ||
        !manager.GetPeer().Connect(host.c_str(), m_MasterServerAddress.port, "", 0,
                                   kMasterServerConnectAttempts, kMasterServerConnectIntervalMs))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        BroadcastNetworkMessage(kMsgOnFailedToConnectToMasterServer, -5);
    }
    NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d", host.c_str(),
                int(m_MasterServerAddress.port));
    m_PendingRegistration = true;
}

void MasterServerInterface::SendHostRow(bool withRowID)
{
    m_RegistrationClient.UpdateRow(m_GameType.c_str(), "", kMasterServerUpdateModeAdd, withRowID,
                                   withRowID ? uint32_t(m_RowID) : 0u, m_HostCells, uint8_t(kHostCellCount),
                                   kMasterServerProtocol, sizeof(kMasterServerProtocol),
                                   m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    ResolveMasterServerAddress();
    if (!IsGamePeerConnected())
    {
        ConnectGamePeer();
        return;
    }
    if (!UpdateHostData())
        return;
    m_LastUpdateTime = Now();
    if (m_RowID == -1)
    {
        SendHostRow(false);
        NetworkInfo(nullptr, "Sent new host update to master server");
    }
    else
    {
        SendHostRow(true);
        NetworkInfo(nullptr, "Sent host update to master server with identifier %d", m_RowID);
    }
    m_Registered = true;
}

bool MasterServerInterface::UpdateHostData()
{
    const NetworkManager& manager = GetNetworkManager();
    char addresses[kMasterServerAddressSlots * kMasterServerAddressSlot];
    const int addressCount = GetLocalIPv4Addresses(addresses);
    const size_t addressBytes = size_t(addressCount) * kMasterServerAddressSlot;
    const int extra = m_IsDedicatedServer ? 0 : 1;
    const double nat = manager.GetUseNat() ? 1 : 0;
    const double players = manager.GetConnectionCount() + extra;
    const double limit = manager.GetMaxConnections() + extra;
    const double password = manager.HasIncomingPassword() ? 1 : 0;
    const double port = manager.GetPort();
    const NetKitCell* cells[kHostCellCount];
    for (int i = 0; i < kHostCellCount; ++i)
        cells[i] = &m_HostCells[i].cell;
    if (addressCount == 0)
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
        m_HostCells[kHostCellAddresses].cell.Clear();
    }
    const bool unchanged =
        !cells[kHostCellName]->data.empty() && cells[kHostCellNat]->number == nat &&
        cells[kHostCellName]->data == m_GameName && !cells[kHostCellAddresses]->data.empty() &&
        cells[kHostCellPlayers]->number == players && cells[kHostCellLimit]->number == limit &&
        cells[kHostCellPassword]->number == password &&
        cells[kHostCellAddresses]->data.size() == addressBytes &&
        std::memcmp(cells[kHostCellAddresses]->data.data(), addresses, addressBytes) == 0 &&
        !cells[kHostCellComment]->data.empty() && cells[kHostCellPort]->number == port &&
        cells[kHostCellComment]->data == m_Comment;
    if (unchanged)
        return false;
    m_HostCells[kHostCellNat].cell.SetNumber(nat);
    m_HostCells[kHostCellName].cell.SetData(m_GameName.data(), m_GameName.size());
    m_HostCells[kHostCellPlayers].cell.SetNumber(players);
    m_HostCells[kHostCellLimit].cell.SetNumber(limit);
    m_HostCells[kHostCellPassword].cell.SetNumber(password);
    if (addressCount > 0)
        m_HostCells[kHostCellAddresses].cell.SetData(addresses, addressBytes);
    m_HostCells[kHostCellPort].cell.SetNumber(port);
    m_HostCells[kHostCellComment].cell.SetData(m_Comment.data(), m_Comment.size());
    return true;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = Now();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    std::string type = gameType;
    m_GameType = std::move(type);
    ResolveMasterServerAddress();
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.QueryTable(m_GameType.c_str(), "", kMasterServerProtocol, sizeof(kMasterServerProtocol),
                                 {}, {}, m_MasterServerAddress);
        return;
    }
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0))
    {
        BroadcastNetworkMessage(kMsgOnFailedToConnectToMasterServer, -2);
        return;
    }
    m_QueryClient.Attach(*m_QueryPeer);
    const std::string host = m_MasterServerAddress.ToString(false);
    if (m_MasterServerAddress.binaryAddress == 0 ||
        !m_QueryPeer->Connect(host.c_str(), m_MasterServerAddress.port, "", 0, kMasterServerConnectAttempts,
                              kMasterServerConnectIntervalMs))
    {
        // Nothing will answer an attempt that never started: the query is not left pending.
        if (m_QueryPeer->GetConnectionCount() < m_QueryPeer->GetMaximumNumberOfPeers())
        {
            ErrorString("Internal error while attempting to connect to master server.");
            BroadcastNetworkMessage(kMsgOnFailedToConnectToMasterServer, -3);
        }
        else
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        return;
    }
    m_PendingQuery = true;
}

void MasterServerInterface::ProcessPacket(NetKitPacket& packet, bool fromQueryPeer)
{
    if (packet.length == 0)
        return;
    const NetKitSystemAddress sender = packet.systemAddress;
    NetKitBitStream stream(packet.data + 1, packet.length - 1);
    switch (packet.data[0])
    {
    case kNetKitConnectionRequestAccepted:
        NetworkInfo(nullptr, "Connected to master server at %s", sender.ToString().c_str());
        if (m_PendingRegistration)
        {
            m_PendingRegistration = false;
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery)
        {
            m_PendingQuery = false;
            RepeatHostListQuery();
        }
        return;
    case kNetKitConnectionAttemptFailed:
        ErrorStringFormat("Failed to connect to master server at %s", sender.ToString().c_str());
        m_PendingRegistration = false;
        m_Registered = false;
        // A query whose connection failed is over, or no later query would ever be sent.
        if (fromQueryPeer)
            m_PendingQuery = false;
        BroadcastNetworkMessage(kMsgOnFailedToConnectToMasterServer, kNetKitConnectionAttemptFailed);
        return;
    case kNetKitAlreadyConnected:
        NetworkError(nullptr,
                     "Already connected to the master server, the server probably hasn't cleaned up because "
                     "of an abrupt disconnection.");
        m_PendingQuery = false;
        BroadcastNetworkMessage(kMsgOnFailedToConnectToMasterServer, kNetKitAlreadyConnected);
        return;
    case kNetKitDisconnectionNotification:
        NetworkInfo(nullptr, "Disconnected from master server");
        m_PendingQuery = false;
        BroadcastNetworkMessage(kMsgOnDisconnectedFromMasterServer, kNetKitDisconnectionNotification);
        return;
    case kNetKitConnectionLost:
        if (NetworkManager* manager = GetNetworkManagerPtr(); manager != nullptr && manager->IsServer())
        {
            NetworkInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
            m_PendingRegistration = false;
            m_Registered = false;
            SendHostUpdate();
            return;
        }
        ErrorString("Connection with master server lost");
        m_PendingQuery = false;
        BroadcastNetworkMessage(kMsgOnDisconnectedFromMasterServer, kNetKitConnectionLost);
        return;
    case kNetKitConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        BroadcastNetworkMessage(kMsgOnFailedToConnectToMasterServer, kNetKitConnectionBanned);
        return;
    case kNetKitDatabaseQueryReply:
        NetworkInfo(nullptr, "Incoming host list query response from master server.");
        ReadHostList(stream);
        BroadcastNetworkMessage(kMsgOnMasterServerEvent, 4);
        return;
    case kNetKitDatabaseUnknownTable:
        ErrorString("Unkown game type");
        return;
    case kNetKitDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        return;
    case kMasterServerRowID:
    {
        uint32_t rowID = 0;
        if (!stream.Read(rowID))
        {
            NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.ToString().c_str(),
                         int(packet.data[0]));
            return;
        }
        NetworkInfo(nullptr, "Received identifier %u from master server", rowID);
        m_RowID = int(rowID);
        BroadcastNetworkMessage(kMsgOnMasterServerEvent, 3);
        return;
    }
    case kMasterServerRedirect:
        ReadRedirect(stream, sender);
        return;
    case kMasterServerText:
    {
        int32_t length = 0;
        std::string text;
        if (!stream.Read(length) || length < 0 || uint64_t(length) * 8 > stream.GetNumberOfUnreadBits())
        {
            NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.ToString().c_str(),
                         int(packet.data[0]));
            return;
        }
        text.resize(size_t(length));
        stream.ReadBytes(text.data(), uint32_t(length));
        if (length > 0)
            LogStringFormat("Message from master server: %s", text.c_str());
        return;
    }
    default:
        NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.ToString().c_str(),
                     int(packet.data[0]));
        return;
    }
}

void MasterServerInterface::ReadHostList(NetKitBitStream& stream)
{
    NetKitTable table;
    m_HostList.clear();
    if (!table.Deserialize(stream))
        return;
    for (const NetKitTableRow& row : table.rows)
    {
        const NetKitCell* name = MasterServerRowCell(row, kHostColumnName);
        const NetKitCell* comment = MasterServerRowCell(row, kHostColumnComment);
        const NetKitCell* addresses = MasterServerRowCell(row, kHostColumnAddresses);
        const int port = MasterServerCellInt(MasterServerRowCell(row, kHostColumnPort));
        if (name == nullptr || comment == nullptr || addresses == nullptr || addresses->data.empty() ||
            port == 0)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.useNat = MasterServerCellInt(MasterServerRowCell(row, kHostColumnNat));
        host.gameType = m_GameType;
        host.gameName = name->data;
        host.connectedPlayers = MasterServerCellInt(MasterServerRowCell(row, kHostColumnPlayers));
        host.playerLimit = MasterServerCellInt(MasterServerRowCell(row, kHostColumnLimit));
        host.passwordProtected = MasterServerCellInt(MasterServerRowCell(row, kHostColumnPassword)) != 0;
        host.port = port;
        if (const NetKitCell* serverText = MasterServerRowCell(row, kHostColumnServerText))
            host.serverText = serverText->data;
        host.comment = comment->data;
        const std::string& block = addresses->data;
        if (block.size() % kMasterServerAddressSlot != 0)
        {
            ErrorStringFormat("Malformed data inside IP information packet. Size was %f",
                              double(block.size()));
        }
        else
        {
            for (size_t at = 0; at < block.size(); at += kMasterServerAddressSlot)
            {
                const size_t length = strnlen(block.data() + at, kMasterServerAddressSlot);
                if (length == 0)
                    break;
                host.IP.emplace_back(block.data() + at, length);
            }
        }
        m_HostList.push_back(std::move(host));
    }
}

void MasterServerInterface::ReadRedirect(NetKitBitStream& stream, const NetKitSystemAddress& sender)
{
    NetKitSystemAddress master, facilitator;
    if (!stream.Read(master) || !stream.Read(facilitator))
    {
        NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.ToString().c_str(),
                     int(kMasterServerRedirect));
        return;
    }
    NetworkManager& manager = GetNetworkManager();
    const NetKitSystemAddress oldMaster = m_MasterServerAddress;
    manager.ChangeFacilitator(facilitator);
    manager.SetOldMasterServerAddress(oldMaster);
    m_MasterServerAddress = master;
    m_PendingRegistration = false;
    m_Registered = false;
    // The new master server holds no row of ours yet: the next registration is not held back.
    m_LastUpdateTime = -1e9;
    if (manager.IsServer())
    {
        manager.GetPeer().CloseConnection(oldMaster, true);
        NetworkInfo(nullptr, "Redirecting master server host updates to %s", master.ToString().c_str());
        NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
        return;
    }
    NetworkInfo(nullptr, "Redirecting master server host list queries to %s", master.ToString().c_str());
    NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
    DisconnectQueryPeer();
    m_PendingQuery = false;
    RepeatHostListQuery();
}

void MasterServerInterface::NetworkUpdate()
{
    const double now = Now();
    if (m_UpdateRate >= 1 && m_Registered && now - m_LastUpdateTime > m_UpdateRate &&
        m_GameName.size() >= 2 && !m_PendingRegistration)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > kMasterServerQueryPeerIdle)
    {
        m_QueryPeer->Shutdown(50);
        m_QueryClient.Detach();
        m_PendingQuery = false;
        return;
    }
    while (NetKitPacket* packet = m_QueryPeer->Receive())
    {
        ProcessPacket(*packet, true);
        m_QueryPeer->DeallocatePacket(packet);
        if (!m_QueryPeer->IsActive())
            break;
    }
}

void MasterServerInterface::DisconnectQueryPeer()
{
    m_QueryPeer->Shutdown(200);
    m_QueryClient.Detach();
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        if (manager->GetPeer().IsActive() && manager->GetPeer().IsConnected(m_MasterServerAddress))
        {
            m_RegistrationClient.Attach(manager->GetPeer());
            m_RegistrationClient.RemoveRow(m_GameType.c_str(), "", uint32_t(m_RowID), m_MasterServerAddress);
        }
        if (manager->IsServer())
            m_RegistrationClient.Detach();
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::CleanupOnQuit()
{
    m_QueryPeer->Shutdown(100);
    m_QueryClient.Detach();
    m_HostList.clear();
    m_MasterServerAddress = NetKitSystemAddress();
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_RowID = -1;
    m_UpdateRate = kDefaultUpdateRate;
    m_IsDedicatedServer = false;
}

void AddClassCallbacks_MasterServerInterface()
{
    RegisterClassCallbacks(MasterServerInterface::kClassID, &MasterServerInterface::RegisterClass, nullptr,
                           nullptr, nullptr);
}
