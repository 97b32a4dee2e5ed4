#include "Runtime/Networking/ConnectionTester.h"

#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
constexpr uint8_t kTesterPublicAddressRequest = 253;
constexpr uint8_t kTesterPublicAddressAnswer = 254;
constexpr uint32_t kTesterShutdownMs = 200;
} // namespace

ConnectionTester::ConnectionTester(const NetKitSystemAddress& tester, int testState, NetworkClock clock)
    : m_TestState(testState), m_Peer(std::make_unique<NetKitPeer>()), m_TesterAddress(tester),
      m_Clock(clock != nullptr ? clock : &NetworkMonotonicSeconds)
{
    m_StartTime = m_Clock();
    m_Peer->AttachPlugin(m_NatTypeDetection);
    // An unresolved address (IP 0) is never dialled: on this system it would reach the local host.
    if (tester.binaryAddress == 0 || !m_Peer->Startup(1, 0) ||
        !m_Peer->Connect(tester.ToString(false).c_str(), tester.port, "", 0, 12, 500))
    {
        NetworkError(nullptr, "Failed to connect to connection tester at %s", tester.ToString().c_str());
        Finish(kFailed);
    }
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->DetachPlugin(m_NatTypeDetection);
    m_Peer->Shutdown(0);
}

int ConnectionTester::StatusOfNatType(int code)
{
    static const int kStatuses[] = {2, 7, 8, 5, 6};
    return code >= 0 && code < int(sizeof(kStatuses) / sizeof(kStatuses[0])) ? kStatuses[code] : kFailed;
}

void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_TestState = 0;
    m_Peer->Shutdown(kTesterShutdownMs);
}

void ConnectionTester::ReachedGamePeer()
{
    Finish(kPublicAddressReachable);
}

int ConnectionTester::Update()
{
    if (m_TestState > 0 && m_Clock() - m_StartTime > kTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        m_Status = kFailed;
        m_TestState = 0;
        return m_Status;
    }
    while (m_Peer->IsActive() && m_TestState > 0)
    {
        NetKitPacket* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        const NetKitSystemAddress sender = packet->systemAddress;
        const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        const int code = packet->length > 1 ? packet->data[1] : -1;
        m_Peer->DeallocatePacket(packet);
        switch (id)
        {
        case kNetKitConnectionRequestAccepted:
            SendTestRequest();
            break;
        case kNetKitAlreadyConnected:
            NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
            SendTestRequest();
            break;
        case kNetKitConnectionAttemptFailed:
            NetworkInfo(nullptr, "Failed to connect to connection tester at %s", sender.ToString().c_str());
            Finish(kFailed);
            break;
        case kNetKitNoFreeIncomingConnections:
            NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
            Finish(kFailed);
            break;
        case kNetKitDisconnectionNotification:
            NetworkInfo(nullptr, "Disconnected from connection tester.");
            Finish(kFailed);
            break;
        case kNetKitConnectionLost:
            NetworkError(nullptr, "Lost connection to connection tester.");
            Finish(kFailed);
            break;
        case kNetKitConnectionBanned:
            NetworkInfo(nullptr, "The connection tester has banned this connection.");
            Finish(kFailed);
            break;
        case kNetKitNatTypeDetectionResult:
            if (StatusOfNatType(code) == kFailed)
                NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
            Finish(StatusOfNatType(code));
            break;
        case kTesterPublicAddressAnswer:
            Finish(kPublicAddressAnswered);
            break;
        default:
            NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", int(id),
                        sender.ToString().c_str());
            break;
        }
    }
    return m_Status;
}

void ConnectionTester::SendTestRequest()
{
    if (m_TestState == kNatTypeTest)
    {
        NetworkInfo(nullptr, "Starting NAT connection test.");
        m_NatTypeDetection.DetectNATType(*m_Peer, m_TesterAddress);
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    const int port = manager != nullptr ? manager->GetPort() : 0;
    NetKitBitStream request;
    request.Write(kTesterPublicAddressRequest);
    request.Write(int32_t(port));
    m_Peer->Send(request, kNetKitHighPriority, kNetKitReliable, 0, m_TesterAddress, false);
    NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", port);
}
