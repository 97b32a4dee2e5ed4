// The connection tester against the tester double (tests/Networking/doubles): the NAT type codes
// as statuses, the public-address test answered by a connection to the game peer or by 254, and a
// silent tester timing out after 60 seconds of the test's clock.

#include "Platform/NetKit/NetKitAddress.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "tests/Networking/NetTestProcess.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovrintest::NetworkManagerTest;

namespace
{
// Stands still unless a test assigns it, so a simulated minute costs no real waiting. It keeps its
// value between tests, so a test sets a start value first.
double s_TesterTestNow = 0;
double TesterTestClock()
{
    return s_TesterTestNow;
}

class ConnectionTesterTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        m_Manager->SetConnectionTesterAddress(ovrintest::LoopbackDoubleAddress(m_Tester));
    }
    // Runs a test until it ends (10 s at most); answers its status.
    int RunTest(int testState, NetworkClock clock = nullptr)
    {
        m_Manager->StartConnectionTest(testState, clock);
        // The limit uses the kit's real time, not the clock passed in, so a test clock that stands
        // still can't hang the loop.
        const uint64_t deadline = NetKitPeer::GetTime() + 10000;
        // A state above 0 means the test is still running. If the 10 s run out first, the last
        // status is returned as it stands and the caller's comparison has to catch it.
        while (m_Manager->GetConnectionTester()->GetTestState() > 0 && NetKitPeer::GetTime() < deadline)
            m_Manager->NetworkUpdate();
        return m_Manager->GetLastTesterStatus();
    }
    ovrintest::NetTestProcess m_Tester{"NetworkTesterDouble"};
};
} // namespace

TEST_F(ConnectionTesterTest, EachNatTypeCodeGivesItsStatus)
{
    // Indexed by NAT type code: code 0 gives 2, code 4 gives 6. Code 5 lies past the accepted
    // codes, so it gives -2 and is the one code that logs the invalid type.
    const int statuses[] = {2, 7, 8, 5, 6, -2};
    for (int code = 0; code < 6; ++code)
    {
        ovrintest::LogCapture log;
        m_Tester.Command("nattype " + std::to_string(code));
        EXPECT_EQ(RunTest(ConnectionTester::kNatTypeTest), statuses[code]) << code;
        EXPECT_EQ(log.HasMessageContaining("Connection Tester returned invalid NAT type."), code == 5)
            << code;
    }
}

TEST_F(ConnectionTesterTest, APublicAddressIsReachedByTheTesterOrAnswered)
{
    StartServer();
    EXPECT_EQ(RunTest(ConnectionTester::kPublicAddressTest), 2);
    m_Tester.Command("public answer");
    EXPECT_EQ(RunTest(ConnectionTester::kPublicAddressTest), 3);
}

TEST_F(ConnectionTesterTest, ASilentTesterFailsAfterSixtySecondsOfTheMonotonicClock)
{
    ovrintest::LogCapture log;
    m_Tester.Command("nattype silent");
    s_TesterTestNow = 1000;
    m_Manager->StartConnectionTest(ConnectionTester::kNatTypeTest, &TesterTestClock);
    // Connected and asked, with no answer.
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    // The test clock stays at 1000 throughout this loop, so connecting and asking use up none of
    // the 60 seconds.
    while (!log.HasMessageContaining("Starting NAT connection test.") && NetKitPeer::GetTime() < deadline)
        m_Manager->NetworkUpdate();
    // 1059 is 59 seconds in, so the status is still -1. The later step to 1061 passes the limit
    // and turns it into -2.
    s_TesterTestNow += 59;
    m_Manager->NetworkUpdate();
    EXPECT_EQ(m_Manager->GetLastTesterStatus(), -1);
    EXPECT_TRUE(log.HasMessageContaining("Starting NAT connection test."));
    s_TesterTestNow += 2;
    m_Manager->NetworkUpdate();
    EXPECT_EQ(m_Manager->GetLastTesterStatus(), -2);
    EXPECT_TRUE(log.HasMessageContaining("Timeout during connection test"));
}

TEST_F(NetworkManagerTest, AnUnresolvableTesterFailsTheTestWithoutDialling)
{
    ovrintest::LogCapture log;
    // The resolver is global to the kit, so it is put back with nullptr straight after the call.
    // The plain fixture is used because ConnectionTesterTest would set a tester address.
    NetKitSetHostResolver([](const char*, uint32_t&) { return false; });
    m_Manager->StartConnectionTest(ConnectionTester::kNatTypeTest);
    NetKitSetHostResolver(nullptr);
    // No NetworkUpdate runs in between: the failure is already set when StartConnectionTest
    // returns.
    EXPECT_EQ(m_Manager->GetLastTesterStatus(), -2);
    EXPECT_TRUE(log.HasMessageContaining("Cannot resolve connection tester address"));
    EXPECT_EQ(m_Manager->GetConnectionTesterAddress().port, 10737);
}
