#pragma once
// ConnectionTester: tells this peer what kind of NAT it is behind (test state 1, through the kit's
// NAT type detection against the tester) or whether its public address can be reached (any other
// positive state: the tester is asked, 253 with the game peer's port, to connect to it, or
// answers 254). Its own kit peer talks to the tester; the network manager polls it every frame.
// A test that hears nothing for 60 seconds of the monotonic clock fails.

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitNatTypeDetection.h"
#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/Networking/NetworkManager.h"

#include <memory>

class ConnectionTester
{
public:
    // Statuses, by the tester's numbers.
    static constexpr int kFailed = -2;
    static constexpr int kUndetermined = -1;
    static constexpr int kPublicAddressReachable = 2;
    static constexpr int kPublicAddressAnswered = 3;
    static constexpr int kNatTypeTest = 1;
    static constexpr int kPublicAddressTest = 2;
    static constexpr double kTimeoutSeconds = 60.0;

    // Starts the test of the state against the tester; the status says how it went.
    ConnectionTester(const NetKitSystemAddress& tester, int testState, NetworkClock clock);
    ~ConnectionTester();

    int Update();
    void SendTestRequest();
    // The tester reached the game peer (an incoming connection from its address).
    void ReachedGamePeer();

    int GetStatus() const { return m_Status; }
    int GetTestState() const { return m_TestState; }
    // The kit's NAT type code as a status; an unknown code is kFailed.
    static int StatusOfNatType(int code);

private:
    void Finish(int status);

    int m_Status = kUndetermined;
    int m_TestState = 0;
    std::unique_ptr<NetKitPeer> m_Peer;
    NetKitNatTypeDetectionClient m_NatTypeDetection;
    NetKitSystemAddress m_TesterAddress;
    double m_StartTime = 0;
    NetworkClock m_Clock;
};
