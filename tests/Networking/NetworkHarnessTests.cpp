// Peers in processes of their own (tests/Networking/peer_harness), on 127.0.0.1, driven over
// pipes: a server and two clients, the second joining late. Every answer is awaited with a
// deadline; a peer that does not answer fails the test and is ended.

#include "tests/Networking/NetTestProcess.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
class HarnessPeer : public ovrintest::NetTestProcess
{
public:
    explicit HarnessPeer(const char* extraVariable = nullptr, const std::string& bundle = "")
        : NetTestProcess("NetworkPeerHarness", extraVariable, bundle)
    {
    }
};

std::string HarnessProgram()
{
    return ovrintest::NetTestProgram("NetworkPeerHarness");
}

std::string HarnessFirstWord(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

// "view <id> <x> <y> <z>": x, or NaN when there is no such line.
double HarnessViewX(const std::vector<std::string>& report, const std::string& id)
{
    const std::string line = HarnessFirstWord(report, "view " + id + " ");
    if (line.empty())
        return std::nan("");
    std::istringstream words(line);
    std::string word;
    double x = 0;
    words >> word >> word >> x;
    return x;
}

// Services `pumped` 20 ms at a time until done() holds, for at most a minute: on a loaded machine
// (two processors, the sanitizer, other tests beside) the peers' traffic can take many times the
// few hundred milliseconds it takes on an idle one.
template <class Done> bool PumpPeerUntil(HarnessPeer& pumped, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pumped.Command("pump 20");
    }
    return true;
}

void PrintHarnessReport(const char* peer, const std::vector<std::string>& report)
{
    std::printf("%s:\n", peer);
    for (const std::string& line : report)
        std::printf("  %s\n", line.c_str());
}

// The late-joiner scenario: client 1 (through the relay proxy at proxyPort, when given) instantiates
// the player prefab, moves it for 100 frames and calls Say buffered for everyone; client 2 joins
// late, until it holds the call and the position the server holds, within the deadline. Every peer
// plays the sample bundle's level when one is given.
struct LateJoinerReports
{
    std::string view;
    bool agreed = false;
    std::vector<std::string> server, first, late;
};

void PlayLateJoinerScenario(const std::string& proxyPort, LateJoinerReports& reports,
                            const std::string& bundle = "")
{
    HarnessPeer server(nullptr, bundle);
    HarnessPeer first(nullptr, bundle);
    ASSERT_TRUE(server.Started() && first.Started()) << HarnessProgram();
    if (!proxyPort.empty())
    {
        server.Command("proxy " + proxyPort);
        first.Command("proxy " + proxyPort);
    }
    const std::string port = HarnessFirstWord(server.Command("server"), "port ").substr(5);
    ASSERT_FALSE(port.empty());
    EXPECT_EQ(first.Command("connect " + port), std::vector<std::string>{"player 1"});
    reports.view = HarnessFirstWord(first.Command("instantiate"), "view ").substr(5);
    ASSERT_FALSE(reports.view.empty());
    first.Command("move 0.1 0.05 0 100");
    first.Command("say hello 7");

    HarnessPeer late(nullptr, bundle);
    ASSERT_TRUE(late.Started());
    EXPECT_EQ(late.Command("connect " + port), std::vector<std::string>{"player 2"});
    reports.agreed = PumpPeerUntil(late, [&] {
        reports.server = server.Command("report");
        reports.late = late.Command("report");
        const double serverX = HarnessViewX(reports.server, reports.view);
        return HarnessFirstWord(reports.late, "rpc Say hello 7") != "" &&
               std::fabs(HarnessViewX(reports.late, reports.view) - serverX) <= 1e-5 && std::fabs(serverX - 10.0) <= 1e-4;
    });
    reports.first = first.Command("report");
    PrintHarnessReport("server", reports.server);
    PrintHarnessReport(proxyPort.empty() ? "client 1" : "client 1 (through the proxy)", reports.first);
    PrintHarnessReport("client 2", reports.late);
    std::printf("client 2 %s the buffered call and the server's final position (within 1e-5)\n",
                reports.agreed ? "received" : "did NOT receive");
}

void ExpectLateJoinerOutcome(const LateJoinerReports& reports)
{
    EXPECT_TRUE(reports.agreed);
    EXPECT_NE(HarnessFirstWord(reports.server, "rpc Say hello 7 from 1"), "");
    EXPECT_NE(HarnessFirstWord(reports.first, "rpc Say hello 7 from 1"), "") << "a call for everyone runs on its sender too";
    EXPECT_NE(HarnessFirstWord(reports.server, "player 2 "), "");
    EXPECT_EQ(HarnessFirstWord(reports.late, "player 0 ").empty(), false) << "a client's table holds the server";
}

TEST(NetworkHarness, ALateJoinerGetsTheBufferedInstantiationCallAndFinalPosition)
{
    LateJoinerReports reports;
    PlayLateJoinerScenario("", reports);
    ExpectLateJoinerOutcome(reports);
}
} // namespace

namespace
{
// The milestone on the sample writer's networking level: every peer loads the level, whose network
// manager lists the player prefab (a network view observing the harness's player script), and plays
// the late-joiner scenario with that prefab.
TEST(NetworkHarness, OnTheSampleNetworkingLevelALateJoinerGetsTheCallAndFinalPosition)
{
    ovrintest::TemporaryFolder bundle;
    int status = -1;
    const std::string written = ovrintest::RunCommandOutput(
        "'" + ovrintest::NetTestProgram("WriteSampleDataFolder") + "' '" + bundle.Path() + "' --networking",
        &status);
    ASSERT_EQ(status, 0) << written;
    {
        HarnessPeer peer(nullptr, bundle.Path());
        ASSERT_TRUE(peer.Started());
        EXPECT_EQ(peer.Command("prefab"), std::vector<std::string>{"prefab Player observes HarnessPlayer"});
    }
    LateJoinerReports reports;
    PlayLateJoinerScenario("", reports, bundle.Path());
    ExpectLateJoinerOutcome(reports);
    EXPECT_NEAR(HarnessViewX(reports.first, reports.view), 10.0, 1e-4);
}

// With a tenth of the datagrams lost and every packet 50 ms late on both sides, reliable ordered
// calls arrive complete and in order, state only ever moves forward, and the positions agree.
TEST(NetworkHarness, UnderLossAndDelayCallsArriveInOrderAndStateOnlyMovesForward)
{
    HarnessPeer server;
    HarnessPeer client;
    ASSERT_TRUE(server.Started() && client.Started()) << HarnessProgram();
    server.Command("loss 10 50");
    client.Command("loss 10 50");
    const std::string port = HarnessFirstWord(server.Command("server"), "port ").substr(5);
    ASSERT_FALSE(port.empty());
    client.Command("connect " + port);
    const std::string view = HarnessFirstWord(client.Command("instantiate"), "view ").substr(5);
    ASSERT_FALSE(view.empty());
    constexpr int kCalls = 10;
    for (int i = 1; i <= kCalls; ++i)
    {
        client.Command("move 0.1 0 0 10");
        client.Command("say step " + std::to_string(i));
    }
    std::vector<std::string> serverReport, clientReport;
    const bool done = PumpPeerUntil(server, [&] {
        serverReport = server.Command("report");
        clientReport = client.Command("report");
        return HarnessFirstWord(serverReport, "rpc Say step " + std::to_string(kCalls) + " ") != "" &&
               std::fabs(HarnessViewX(serverReport, view) - HarnessViewX(clientReport, view)) <= 1e-5;
    });
    PrintHarnessReport("server", serverReport);
    EXPECT_TRUE(done);
    std::vector<std::string> calls;
    for (const std::string& line : serverReport)
        if (line.rfind("rpc Say step ", 0) == 0)
            calls.push_back(line);
    ASSERT_EQ(calls.size(), size_t(kCalls));
    for (int i = 0; i < kCalls; ++i)
        EXPECT_EQ(calls[size_t(i)], "rpc Say step " + std::to_string(i + 1) + " from 1");
    EXPECT_EQ(HarnessFirstWord(serverReport, "backward "), "backward 0");
}
} // namespace

namespace
{
// Four servers with a client each, all at once, the scripts' collector running every 50 managed
// allocations in every peer: each server receives each of its client's reliable ordered calls
// once, in order, and the same final position.
TEST(NetworkHarness, FourPairsAtOnceUnderCollectorStressLoseAndDuplicateNoCall)
{
    constexpr int kPairs = 4;
    constexpr int kCalls = 6;
    const char* stress = "TAVREC_GC_STRESS=50";
    std::vector<std::unique_ptr<HarnessPeer>> servers, clients;
    for (int pair = 0; pair < kPairs; ++pair)
    {
        servers.push_back(std::make_unique<HarnessPeer>(stress));
        clients.push_back(std::make_unique<HarnessPeer>(stress));
        ASSERT_TRUE(servers.back()->Started() && clients.back()->Started()) << HarnessProgram();
    }
    std::vector<std::string> views(kPairs);
    for (int pair = 0; pair < kPairs; ++pair)
    {
        const std::string port = HarnessFirstWord(servers[size_t(pair)]->Command("server"), "port ").substr(5);
        ASSERT_FALSE(port.empty());
        clients[size_t(pair)]->Command("connect " + port);
        views[size_t(pair)] = HarnessFirstWord(clients[size_t(pair)]->Command("instantiate"), "view ").substr(5);
        ASSERT_FALSE(views[size_t(pair)].empty());
    }
    // Round the pairs, so that every peer's traffic overlaps the others'.
    for (int i = 1; i <= kCalls; ++i)
        for (int pair = 0; pair < kPairs; ++pair)
        {
            clients[size_t(pair)]->Command("move 0.1 0 0 2");
            clients[size_t(pair)]->Command("say pair" + std::to_string(pair) + "step " + std::to_string(i));
        }
    for (int pair = 0; pair < kPairs; ++pair)
    {
        HarnessPeer& server = *servers[size_t(pair)];
        HarnessPeer& client = *clients[size_t(pair)];
        const std::string last = "rpc Say pair" + std::to_string(pair) + "step " + std::to_string(kCalls) + " ";
        std::vector<std::string> serverReport, clientReport;
        const bool done = PumpPeerUntil(server, [&] {
            serverReport = server.Command("report");
            clientReport = client.Command("report");
            return HarnessFirstWord(serverReport, last) != "" &&
                   std::fabs(HarnessViewX(serverReport, views[size_t(pair)]) - HarnessViewX(clientReport, views[size_t(pair)])) <=
                       1e-5;
        });
        EXPECT_TRUE(done) << "pair " << pair;
        std::vector<std::string> calls;
        for (const std::string& line : serverReport)
            if (line.rfind("rpc Say ", 0) == 0)
                calls.push_back(line);
        ASSERT_EQ(calls.size(), size_t(kCalls)) << "pair " << pair;
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(calls[size_t(i)], "rpc Say pair" + std::to_string(pair) + "step " + std::to_string(i + 1) + " from 1");
    }
}
} // namespace

TEST(NetworkHarness, AServerRegistersAClientFindsItAndPunchesThroughToIt)
{
    ovrintest::NetTestProcess masterServer("NetworkMasterServerDouble");
    ovrintest::NetTestProcess facilitator("NetworkFacilitatorDouble");
    const std::string masterPort = std::to_string(ovrintest::LoopbackDoubleAddress(masterServer).port);
    const std::string facilitatorPort = std::to_string(ovrintest::LoopbackDoubleAddress(facilitator).port);
    HarnessPeer server;
    HarnessPeer client;
    ASSERT_TRUE(server.Started() && client.Started()) << HarnessProgram();
    server.Command("nat " + facilitatorPort);
    const std::string port = HarnessFirstWord(server.Command("server"), "port ").substr(5);
    ASSERT_FALSE(port.empty());
    EXPECT_NE(HarnessFirstWord(server.Command("register " + masterPort + " sample-game Sample Come and play"),
                               "registered "),
              "");

    const std::vector<std::string> hosts = client.Command("hostlist " + masterPort + " sample-game");
    PrintHarnessReport("client's host list", hosts);
    ASSERT_EQ(hosts.size(), 1u);
    std::istringstream row(hosts[0]);
    std::string word, name, addresses, guid;
    int players = 0, limit = 0, hostPort = 0;
    row >> word >> name >> players >> limit >> addresses >> hostPort;
    EXPECT_EQ(name, "Sample");
    EXPECT_EQ(players, 1);
    EXPECT_EQ(limit, 9);
    EXPECT_EQ(std::to_string(hostPort), port);
    EXPECT_NE(hosts[0].find(" Come and play "), std::string::npos);
    guid = hosts[0].substr(hosts[0].rfind(' ') + 1);

    client.Command("nat " + facilitatorPort);
    const std::vector<std::string> joined = client.Command("natconnect " + guid);
    PrintHarnessReport("client", joined);
    EXPECT_EQ(HarnessFirstWord(joined, "player "), "player 1");
    EXPECT_EQ(HarnessFirstWord(joined, "server "), "server 127.0.0.1:" + port);
    const std::vector<std::string> serverReport = server.Command("report");
    PrintHarnessReport("server", serverReport);
    EXPECT_NE(HarnessFirstWord(serverReport, "player 1 "), "");
    // Both ends on 127.0.0.1: each measures the other with the ping worker.
    for (HarnessPeer* peer : {&client, &server})
    {
        const std::vector<std::string> pinged = peer->Command("ping");
        PrintHarnessReport(peer == &client ? "client's ping to the server" : "server's ping to the client", pinged);
        EXPECT_NE(HarnessFirstWord(pinged, "ping "), "");
    }
}

// The first client reaches the server only through the proxy double: the same scenario, the same
// results as directly.
TEST(NetworkHarness, AClientThroughTheRelayProxyPlaysTheScenarioAsADirectOneDoes)
{
    ovrintest::NetTestProcess proxy("NetworkProxyDouble");
    const std::string proxyPort = std::to_string(ovrintest::LoopbackDoubleAddress(proxy).port);
    LateJoinerReports reports;
    PlayLateJoinerScenario(proxyPort, reports);
    ExpectLateJoinerOutcome(reports);
    EXPECT_NEAR(HarnessViewX(reports.first, reports.view), 10.0, 1e-4);
    // Client 1's server is the proxy.
    EXPECT_EQ(HarnessFirstWord(reports.first, "player 0 "), "player 0 127.0.0.1:" + proxyPort);
}
