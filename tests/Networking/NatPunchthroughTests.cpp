// NAT punch-through against the facilitator double (tests/Networking/doubles): a server with use
// NAT keeps its facilitator connection and accepts a punched client; a client connecting through
// the facilitator reaches its server, or hears each failing outcome as "OnFailedToConnect".

#include "Platform/NetKit/NetKitAddress.h"
#include "Platform/NetKit/NetKitBitStream.h"
#include "Platform/NetKit/NetKitMessageIDs.h"
#include "Platform/NetKit/NetKitNatPunchthrough.h"
#include "tests/Networking/NetTestProcess.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovrintest::NetworkManagerTest;

namespace
{
// Base for the tests that need a live facilitator. The double is a member, so it exists before
// SetUp asks for its address. Three parties take part: the manager under test, the double, and a
// kit peer driven directly by the test, which plays whichever side the manager does not.
class NatPunchthroughTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        m_FacilitatorAddress = ovrintest::LoopbackDoubleAddress(m_Facilitator);
        m_Manager->SetFacilitatorAddress(m_FacilitatorAddress);
    }
    void TearDown() override
    {
        // The kit peer is shut down before the base fixture is torn down and before any member is
        // destroyed. Members then go in reverse order, so the plugin is destroyed ahead of the
        // peer it was attached to.
        m_Kit.Shutdown(0);
        NetworkManagerTest::TearDown();
    }
    int Count(const char* what)
    {
        // The number is what follows the first space of the first reply line, so "requests 1"
        // gives 1. A line without a space is parsed whole, because npos + 1 wraps to 0. No reply
        // gives -1, which matches no expected count, so a polling loop simply tries again.
        const std::vector<std::string> lines = m_Facilitator.Command(what);
        return lines.empty() ? -1 : std::stoi(lines[0].substr(lines[0].find(' ') + 1));
    }
    // Services the manager and the test's own kit peer until done answers true (10 s at most);
    // the kit peer's packets go to onKitPacket.
    template <class Done, class OnKit> bool PumpNat(Done done, OnKit onKitPacket)
    {
        const uint64_t deadline = NetKitPeer::GetTime() + 10000;
        while (!done() && NetKitPeer::GetTime() < deadline)
        {
            // Both ends run on this one thread, so each pass has to service both. If only one were
            // serviced, the other would never answer and the wait would run to its deadline.
            m_Manager->NetworkUpdate();
            while (NetKitPacket* packet = m_Kit.Receive())
            {
                // The packet goes back to the peer that produced it right after the callback, so a
                // callback must copy what it needs and keep no reference.
                onKitPacket(*packet);
                m_Kit.DeallocatePacket(packet);
            }
        }
        // Asked once more, so a condition met by the very last pass still counts as success. Since
        // done runs before every pass and again here, it has to tolerate repeated calls.
        return done();
    }

    ovrintest::NetTestProcess m_Facilitator{"NetworkFacilitatorDouble"};
    NetKitSystemAddress m_FacilitatorAddress;
    NetKitPeer m_Kit; // the other side: a punched client of the server, or the server of the client
    NetKitNatPunchthroughClient m_KitNat;
};
} // namespace

TEST_F(NatPunchthroughTest, AServerAcceptsAPunchedClientAndReconnectsALostFacilitator)
{
    ovrintest::LogCapture log;
    m_Manager->SetUseNat(true);
    ASSERT_TRUE(m_Manager->StartServer(4, 0, "", "127.0.0.1"));
    // The server has to be known to the facilitator before a client asks for it by GUID; otherwise
    // the request could be answered with "target not connected".
    ASSERT_TRUE(PumpNat([&] { return log.HasMessageContaining("Connected to facilitator at"); },
                        [](NetKitPacket&) {}));

    // A client of the kit punches through to the server's GUID, then connects and asks to join.
    ASSERT_TRUE(m_Kit.Startup(2, 0, "127.0.0.1"));
    m_Kit.AttachPlugin(m_KitNat);
    ASSERT_TRUE(m_Kit.Connect("127.0.0.1", m_FacilitatorAddress.port, "", 0));
    bool punched = false;
    // An accepted connection arrives twice, first from the facilitator and then from the server,
    // and only the sender's address tells them apart. The facilitator branch must stay first:
    // without it the join request would go to the facilitator, and without its address check the
    // server's answer would start a second punch.
    const auto onKit = [&](NetKitPacket& packet)
    {
        if (packet.data[0] == kNetKitConnectionRequestAccepted &&
            packet.systemAddress == m_FacilitatorAddress)
            EXPECT_TRUE(m_KitNat.OpenNAT(m_Kit, m_Manager->GetPeer().GetMyGUID(), m_FacilitatorAddress));
        else if (packet.data[0] == kNetKitNatPunchthroughSucceeded)
        {
            EXPECT_EQ(packet.length, 2u);
            EXPECT_EQ(packet.data[1], 1) << "the side that asked";
            EXPECT_EQ(packet.systemAddress.port, m_Manager->GetPort());
            punched = true;
            // A punch only yields a usable address. An ordinary connection must still be opened to
            // it, and its acceptance leads to the last branch.
            EXPECT_TRUE(m_Kit.Connect("127.0.0.1", packet.systemAddress.port, "", 0));
        }
        else if (packet.data[0] == kNetKitConnectionRequestAccepted)
        {
            NetKitBitStream request;
            request.Write(uint8_t(kNetMsgRequestClientInit));
            request.Write(int32_t(1));
            m_Kit.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.systemAddress, false);
        }
    };
    EXPECT_TRUE(PumpNat([&] { return m_Manager->GetConnectionCount() == 1; }, onKit));
    EXPECT_TRUE(punched);
    EXPECT_TRUE(
        log.HasMessageContaining("Successfully accepted NAT punchthrough connection from 127.0.0.1:"));
    EXPECT_EQ(Count("requests"), 1);

    // The facilitator drops everyone: the server reconnects, the client's player stays.
    m_Facilitator.Command("kick");
    // onKit stays in use here, so the client's player keeps being serviced. It reacts only to
    // acceptances and punch results, so the kit peer does not dial the facilitator again, which is
    // why one client, not two, is expected afterwards.
    EXPECT_TRUE(
        PumpNat([&] { return log.HasMessageContaining("Connection lost to NAT facilitator, reconnecting."); },
                onKit));
    EXPECT_TRUE(PumpNat([&] { return Count("clients") == 1; }, onKit));
    EXPECT_EQ(m_Manager->GetConnectionCount(), 1);
}

TEST_F(NatPunchthroughTest, AClientReachesItsServerThroughTheFacilitatorOrHearsWhyNot)
{
    // The server is the test's kit peer, connected to the facilitator.
    ASSERT_TRUE(m_Kit.Startup(4, 0, "127.0.0.1"));
    m_Kit.SetMaximumIncomingConnections(4);
    m_Kit.AttachPlugin(m_KitNat);
    ASSERT_TRUE(m_Kit.Connect("127.0.0.1", m_FacilitatorAddress.port, "", 0));
    ASSERT_TRUE(PumpNat([&] { return m_Kit.IsConnected(m_FacilitatorAddress); }, [](NetKitPacket&) {}));

    // One row per failure: the outcome the double is told to give, the single event scripts must
    // receive, and part of the log text. The text is a std::string because it is put together at
    // run time from the target's GUID.
    struct Case
    {
        const char* outcome;
        const char* event;
        std::string logged;
    };
    const std::string guid = m_Kit.GetMyGUID().ToString();
    const Case cases[] = {
        {"69", "OnFailedToConnect:69", "NAT target " + guid + " not connected to NAT facilitator 127.0.0.1:"},
        {"71", "OnFailedToConnect:71", "Connection to target " + guid + " lost"},
        {"73", "OnFailedToConnect:73", "Initiating NAT punchthrough attempt to target"},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        // Recorded events outlive a case. Without clearing them, the previous failure would end
        // the next wait at once and be compared with the wrong code.
        ovrintest::ProbeEvents().clear();
        m_Facilitator.Command(std::string("outcome ") + c.outcome);
        // Zero only says that the attempt started; the outcome arrives later, while PumpNat runs.
        ASSERT_EQ(m_Manager->ConnectThroughNat(m_Kit.GetMyGUID(), "", "127.0.0.1"), 0);
        EXPECT_TRUE(PumpNat([&] { return !Received("OnFailedToConnect").empty(); }, [](NetKitPacket&) {}))
            << c.outcome;
        EXPECT_EQ(Received("OnFailedToConnect"), std::vector<std::string>{c.event});
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.outcome;
    }

    // Introduced: the client connects to the punched address and asks to join.
    ovrintest::LogCapture log;
    m_Facilitator.Command("outcome 74");
    ASSERT_EQ(m_Manager->ConnectThroughNat(m_Kit.GetMyGUID(), "", "127.0.0.1"), 0);
    bool asked = false, accepted = false;
    // The wait ends on the join request alone, and accepted is checked afterwards, so the target
    // must have been told of the punch by the time that request is drained.
    EXPECT_TRUE(PumpNat([&] { return asked; },
                        [&](NetKitPacket& packet)
                        {
                            if (packet.data[0] == kNetKitNatPunchthroughSucceeded)
                                accepted = packet.data[1] == 0;
                            asked = asked || packet.data[0] == kNetMsgRequestClientInit;
                        }));
    EXPECT_TRUE(accepted) << "the target hears of the punch as the side that did not ask";
    EXPECT_TRUE(log.HasMessageContaining("Successfully performed NAT punchthrough to 127.0.0.1:" +
                                         std::to_string(m_Kit.GetOwnAddress().port)));
    EXPECT_EQ(m_Manager->GetServerAddress().port, m_Kit.GetOwnAddress().port);
}

TEST_F(NetworkManagerTest, NatNotificationsForTheOtherSideOnlyLogAndAFailedFacilitatorReconnectIsLogged)
{
    ovrintest::LogCapture log;
    const NetKitSystemAddress from = ovrintest::NetworkManagerTestAddress(9);
    // The same failure with and without a trailing byte: both must be logged, hence the count of 2
    // below.
    Feed({kNetKitNatPunchthroughFailed, 0x00}, from);
    Feed({kNetKitNatPunchthroughFailed}, from);
    Feed({kNetKitNatPunchthroughSucceeded, 0}, from);
    // A success this peer never asked for connects nowhere.
    Feed({kNetKitNatPunchthroughSucceeded, 1}, from);
    EXPECT_TRUE(log.HasMessageContaining("Unhandled message 74 from 10.0.0.9:4000"));
    EXPECT_FALSE(m_Manager->GetPeer().IsActive());
    // Has to be checked before the 69 is fed below, since that one does raise the event.
    EXPECT_TRUE(Received("OnFailedToConnect").empty());
    EXPECT_EQ(log.CountMessagesContaining("Receiving NAT punchthrough attempt from target 42 failed"), 2u);
    EXPECT_TRUE(
        log.HasMessageContaining("Successfully accepted NAT punchthrough connection from 10.0.0.9:4000"));
    // A short 69 reads no GUID and still reaches scripts.
    Feed({kNetKitNatTargetNotConnected, 1}, from);
    EXPECT_EQ(Received("OnFailedToConnect"), std::vector<std::string>{"OnFailedToConnect:69"});

    // A server whose facilitator cannot be resolved again logs the failed reconnect.
    NetKitSetHostResolver([](const char*, uint32_t&) { return false; });
    StartServer();
    NetKitSystemAddress facilitator = m_Manager->GetFacilitatorAddress();
    // Sent from the address the manager itself holds for the facilitator, so the loss is taken as
    // the facilitator's and not as a player's.
    Feed({kNetKitConnectionLost}, facilitator);
    NetKitSetHostResolver(nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Cannot resolve facilitator address"));
    EXPECT_TRUE(log.HasMessageContaining("Failed to reconnect to NAT facilitator at 0.0.0.0:50005"));
}

namespace
{
// SetClock is given a plain function, which can carry no state, so the time it returns lives in a
// variable the test can move.
double s_NatPingTestNow = 0;
double NatPingTestClock()
{
    return s_NatPingTestNow;
}
} // namespace

TEST_F(NetworkManagerTest, AnUnansweredNatPingFailsAfterFiveSecondsAndAPongConnectsToItsSender)
{
    ovrintest::LogCapture log;
    s_NatPingTestNow = 50;
    m_Manager->SetClock(&NatPingTestClock);
    m_Manager->SetNatPingPending(true);
    // From a start at 50, the clock reads 54 here, inside the five seconds, and 56 after the next
    // step, past them. No real waiting is needed.
    s_NatPingTestNow += 4;
    m_Manager->NetworkUpdate();
    EXPECT_TRUE(Received("OnFailedToConnect").empty());
    s_NatPingTestNow += 2;
    m_Manager->NetworkUpdate();
    EXPECT_EQ(Received("OnFailedToConnect"), std::vector<std::string>{"OnFailedToConnect:-5"});
    EXPECT_TRUE(log.HasMessageContaining("Unable to connect internally to NAT target(s), no response."));
    EXPECT_FALSE(m_Manager->IsNatPingPending());

    // A pong while the ping is out: a connection attempt to the answering address.
    NetKitPeer target;
    ASSERT_TRUE(target.Startup(1, 0, "127.0.0.1"));
    target.SetMaximumIncomingConnections(1);
    m_Manager->SetNatPingPending(true);
    // The pong carries the target's real address as its sender, so the connection attempt can be
    // observed arriving there.
    Feed({kNetKitPong}, target.GetOwnAddress());
    EXPECT_FALSE(m_Manager->IsNatPingPending());
    bool reached = false;
    // The limit uses the kit's own time, because the test clock stands still at 56 and would never
    // end the loop.
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    while (!reached && NetKitPeer::GetTime() < deadline)
    {
        m_Manager->NetworkUpdate();
        while (NetKitPacket* packet = target.Receive())
        {
            reached = reached || packet->data[0] == kNetKitNewIncomingConnection;
            target.DeallocatePacket(packet);
        }
    }
    EXPECT_TRUE(reached);
    m_Manager->SetClock(nullptr);
}
