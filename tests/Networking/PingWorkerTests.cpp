// The ping worker: the echo request and its checksum, the record's outcomes on every path of the
// routine (through the socket seam, on a UDP socket of the test so that closing is real and
// counted), 127.0.0.1 for real where the system lets this process open an ICMP socket, and the
// manager measuring its queue one record at a time while the main thread goes on.

#include "Runtime/Networking/PingWorker.h"
#include "tests/Networking/NetworkManagerTestFixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using ovrintest::NetworkManagerTest;

namespace
{
int PingTestOpenDescriptors()
{
    int count = 0;
    if (DIR* directory = opendir("/proc/self/fd"))
    {
        while (readdir(directory) != nullptr)
            ++count;
        closedir(directory);
    }
    return count;
}

// The reference sum: big-endian words over the bytes as a network peer reads them. A checksum
// stored in the machine's order makes the whole packet sum to all ones in either order.
uint16_t PingTestReferenceSum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t at = 0; at < length; at += 2)
        sum += uint32_t(bytes[at]) << 8 | (at + 1 < length ? bytes[at + 1] : 0);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(sum);
}

// Which seam call fails, and how.
struct PingTestScript
{
    int failAt = -1; // 0 open, 1 option, 2 connect, 3 send, 4 receive (error), 5 receive (nothing), 6 close
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    std::vector<std::string> order; // written by the worker only, read after it is joined
    // A receive that waits, as the one-second time-out does, until the test lets it go.
    bool holdReceive = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool receiving = false;
    bool released = false;
};
PingTestScript* s_PingScript = nullptr;

int PingTestOpen(int, int type, int)
{
    if (s_PingScript->failAt == 0)
    {
        errno = EACCES;
        return -1;
    }
    (void)type;
    return ::socket(AF_INET, SOCK_DGRAM, 0);
}
int PingTestOption(int, int, int, const void*, socklen_t)
{
    return s_PingScript->failAt == 1 ? (errno = EINVAL, -1) : 0;
}
int PingTestConnect(int, const sockaddr*, socklen_t)
{
    return s_PingScript->failAt == 2 ? (errno = ECONNREFUSED, -1) : 0;
}
ssize_t PingTestSend(int, const void*, size_t length, int)
{
    const int now = ++s_PingScript->inFlight;
    int most = s_PingScript->mostInFlight.load();
    while (now > most && !s_PingScript->mostInFlight.compare_exchange_weak(most, now))
    {
    }
    s_PingScript->order.push_back("send");
    return s_PingScript->failAt == 3 ? ssize_t(length) - 1 : ssize_t(length);
}
ssize_t PingTestReceive(int, void* bytes, size_t length, int)
{
    s_PingScript->order.push_back("receive");
    --s_PingScript->inFlight;
    if (s_PingScript->holdReceive)
    {
        std::unique_lock<std::mutex> lock(s_PingScript->mutex);
        s_PingScript->receiving = true;
        s_PingScript->changed.notify_all();
        s_PingScript->changed.wait(lock, [] { return s_PingScript->released; });
        errno = EAGAIN;
        return -1;
    }
    if (s_PingScript->failAt == 4)
        return errno = EAGAIN, -1;
    if (s_PingScript->failAt == 5)
        return 0;
    std::memset(bytes, 0, length);
    return ssize_t(length);
}
int PingTestClose(int socket)
{
    const int closed = ::close(socket);
    return s_PingScript->failAt == 6 ? (errno = EBADF, -1) : closed;
}
const PingSocketCalls kPingTestCalls = {&PingTestOpen, &PingTestOption,  &PingTestConnect,
                                        &PingTestSend, &PingTestReceive, &PingTestClose};

// Runs the routine on this thread with a fresh record; answers (done, time).
std::pair<bool, int> PingTestRun(const std::string& ip)
{
    auto* record = new PingTime(ip);
    record->Retain(); // the requester's
    PingThreadRoutine(record);
    const std::pair<bool, int> outcome{record->IsDone(), record->GetTime()};
    record->Release();
    return outcome;
}

class PingSeamTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        s_PingScript = &m_Script;
        SetPingSocketCalls(&kPingTestCalls);
    }
    void TearDown() override
    {
        m_Manager->StopPingWorker();
        SetPingSocketCalls(nullptr);
        s_PingScript = nullptr;
        NetworkManagerTest::TearDown();
    }
    PingTestScript m_Script;
};

// The suite the thread build runs.
class PingWorkerConcurrency : public PingSeamTest
{
};
} // namespace

TEST(PingWorker, TheEchoRequestSumsToAllOnesAndItsChecksumMatchesAReference)
{
    uint8_t request[kPingEchoRequestBytes];
    BuildEchoRequest(request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request + 8), 55), std::string(55, 'X'));
    EXPECT_EQ(PingTestReferenceSum(request, sizeof request), 0xFFFF);
    EXPECT_EQ(InternetChecksum(request, sizeof request), 0);
    // Words as this (little-endian) machine loads them; an odd length adds its last byte alone; the
    // carries fold back twice: 0xFFFF + 0xFFFF + 0x01 = 0x1FFFF, folded 0x10000, then 0x0001.
    const uint8_t odd[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(InternetChecksum(odd, sizeof odd), 0xFFFE);
    const uint8_t pair[] = {0x01, 0x02};
    EXPECT_EQ(InternetChecksum(pair, sizeof pair), 0xFDFE);
}

TEST_F(PingSeamTest, EveryPathOfTheRoutineLeavesItsRecordAsItShouldAndClosesTheSocket)
{
    struct Case
    {
        int failAt;
        const char* ip;
        bool done;
        int time;
        const char* printed; // printed (the system's error print, the engine's printf) or logged
    };
    const Case cases[] = {
        {-1, "127.0.0.1", true, 0, nullptr},
        {0, "127.0.0.1", false, -1, "Ping: Error creating socket"},
        {1, "127.0.0.1", false, -1, "Ping: Error setting socket options"},
        {2, "127.0.0.1", false, -1, "Ping: Error during connect"},
        {3, "127.0.0.1", false, -1, "Ping: Error sending ICMP packet"},
        {4, "127.0.0.1", true, -1, "Ping: Error receiving ICMP packet response. Possibly a timeout."},
        {5, "127.0.0.1", false, -1, "Ping: Nothing to receive"},
        {6, "127.0.0.1", true, 0, "Ping: Error closing socket"},
        {-1, "", false, -1, "No IP present in PingTime structure."},
        {-1, "not an address", false, -1, "Invalid IP address in PingTime structure: not an address"},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        m_Script.failAt = c.failAt;
        const int descriptors = PingTestOpenDescriptors();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const auto [done, time] = PingTestRun(c.ip);
        const std::string printed =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(done, c.done) << c.failAt << " " << c.ip;
        if (c.time == 0)
            EXPECT_GE(time, 0) << c.failAt;
        else
            EXPECT_EQ(time, c.time) << c.failAt;
        if (c.printed != nullptr)
            EXPECT_TRUE(printed.find(c.printed) != std::string::npos || log.HasMessageContaining(c.printed) ||
                        log.ConsoleText().find(c.printed) != std::string::npos)
                << c.printed << " / " << printed;
        EXPECT_EQ(PingTestOpenDescriptors(), descriptors)
            << c.failAt << ": the socket is closed on every path";
    }
}

TEST(PingWorker, TheLoopbackAnswersOrTheSocketErrorSaysWhy)
{
    const int datagram = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    const int raw = datagram >= 0 ? -1 : socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    const bool allowed = datagram >= 0 || raw >= 0;
    for (int descriptor : {datagram, raw})
        if (descriptor >= 0)
            close(descriptor);
    const int descriptors = PingTestOpenDescriptors();
    testing::internal::CaptureStderr();
    const auto [done, time] = PingTestRun("127.0.0.1");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PingTestOpenDescriptors(), descriptors);
    if (allowed)
    {
        EXPECT_TRUE(done) << printed;
        EXPECT_GE(time, 0) << printed;
        EXPECT_LT(time, 1000);
        std::printf("127.0.0.1 answered in %d ms over a %s socket\n", time,
                    datagram >= 0 ? "datagram" : "raw");
    }
    else
    {
        EXPECT_FALSE(done);
        EXPECT_EQ(time, -1);
        EXPECT_NE(printed.find("Ping: Error creating socket"), std::string::npos) << printed;
        EXPECT_NE(printed.find("net.ipv4.ping_group_range"), std::string::npos) << printed;
    }
}

TEST_F(PingSeamTest, TwoQueuedRecordsAreMeasuredOneAfterTheOther)
{
    auto* first = new PingTime("127.0.0.1");
    auto* second = new PingTime("127.0.0.1");
    m_Manager->QueuePing(*first);
    m_Manager->QueuePing(*second);
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 2u);
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    while (!(first->IsDone() && second->IsDone()) && NetKitPeer::GetTime() < deadline)
        m_Manager->NetworkUpdate();
    m_Manager->StopPingWorker();
    EXPECT_TRUE(first->IsDone() && second->IsDone());
    EXPECT_EQ(m_Script.mostInFlight.load(), 1);
    EXPECT_EQ(m_Script.order, (std::vector<std::string>{"send", "receive", "send", "receive"}));
    first->Release();
    second->Release();
}

// The worker measures while the main thread updates the manager, queues more records and reads
// the results; a shut-down with a record in flight waits for its receive to end.
TEST_F(PingWorkerConcurrency, TheWorkerMeasuresWhileTheMainThreadQueuesAndAShutDownWaitsForTheRecordInFlight)
{
    std::vector<PingTime*> records;
    for (int i = 0; i < 4; ++i)
    {
        records.push_back(new PingTime("127.0.0.1"));
        m_Manager->QueuePing(*records.back());
        m_Manager->NetworkUpdate();
    }
    const uint64_t deadline = NetKitPeer::GetTime() + 10000;
    bool allDone = false;
    while (!allDone && NetKitPeer::GetTime() < deadline)
    {
        m_Manager->NetworkUpdate();
        allDone = true;
        for (PingTime* record : records)
            allDone = allDone && record->IsDone() && record->GetTime() >= 0;
    }
    EXPECT_TRUE(allDone);
    EXPECT_EQ(m_Script.mostInFlight.load(), 1);

    // A record in flight: its receive holds until the shut-down has asked the worker to quit.
    m_Manager->StopPingWorker();
    m_Script.holdReceive = true;
    auto* inFlight = new PingTime("127.0.0.1");
    m_Manager->QueuePing(*inFlight);
    m_Manager->NetworkUpdate();
    {
        std::unique_lock<std::mutex> lock(m_Script.mutex);
        EXPECT_TRUE(
            m_Script.changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Script.receiving; }));
        m_Script.released = true;
        m_Script.changed.notify_all();
    }
    m_Manager->StopPingWorker();
    EXPECT_FALSE(m_Manager->IsPingWorkerRunning());
    EXPECT_TRUE(inFlight->IsDone());
    EXPECT_EQ(inFlight->GetTime(), -1);
    inFlight->Release();
    for (PingTime* record : records)
        record->Release();
}
