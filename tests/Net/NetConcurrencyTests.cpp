// The socket client's threads against the main thread's pump, a thousand rounds each: connect
// completions that queue their request on the I/O pool thread while the main thread pumps, and
// receives that complete while the main thread delivers frames whose handlers queue requests (the
// receive lock, then the send lock). Also run under TSan and under collector stress; every wait is
// on what it expects, bounded.

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/SharedValue.h"
#include "Game/Net/WexaSocket.tav.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using gamenet::ServerType;
using gamenet::SockState;
using nettest::AnswerFrame;
using nettest::LogLines;
using nettest::PumpUntil;
using pelloran::wexa::PacketProc;

namespace
{
constexpr int kRounds = 1000;
constexpr int kServerListId = 7;

class NetConcurrency : public nettest::NetClient
{
};
}

TEST_F(NetConcurrency, EachOfAThousandConnectsQueuesItsRequestWhileTheMainThreadPumps)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    int expected = requestsSeen;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        // The connect completes on a pool thread, which sets the state and queues the server-list
        // request while the main thread's frames pump the same socket.
        manager->Reconnect(ServerType::Server_Gate);
        ++expected;
        ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
            return State() == SockState::e_connect && Sock()->GetSendBufSize() == 0 && server.RequestCount("GATE") >= expected;
        })) << "state " << int(State()) << ", " << server.RequestCount("GATE") << " of " << expected << " requests";
        LogLines::Clear();
    }
    EXPECT_EQ(server.Requests("GATE", expected), std::vector<int>(size_t(expected), kServerListId));
    EXPECT_EQ(gamenet::LoadShared(NetworkMgr::m_connet_time.Get()), 0);
}

TEST_F(NetConcurrency, AThousandFramesArriveWhileHandlersDeliverAndQueueRequests)
{
    ConnectTo(ServerType::Server_Gate, kServerListId);
    auto recorder = AddRecorder();
    recorder->echoId = kServerListId;
    // A thousand frames, each with its index, in sends of 37 bytes: frames and their lengths are
    // cut across receives that complete while earlier frames are being delivered.
    std::string hex;
    std::string expected;
    char index[8];
    for (int i = 0; i < kRounds; ++i)
    {
        std::snprintf(index, sizeof(index), "%04x", i);
        hex += AnswerFrame(9, index);
        expected += std::string("9:") + index + ";";
    }
    std::string chunks = "[";
    for (size_t sent = 0; sent < hex.size() / 2; sent += 37)
        chunks += (sent ? ", " : "") + std::to_string(std::min<size_t>(37, hex.size() / 2 - sent));
    server.Command("{\"cmd\": \"send\", \"server\": \"GATE\", \"async\": true, \"hex\": \"" + hex + "\", \"chunks\": " + chunks + "]}");
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        return recorder->count >= kRounds && Sock()->GetSendBufSize() == 0 && server.RequestCount("GATE") >= requestsSeen + kRounds;
    })) << recorder->count << " frames delivered";
    EXPECT_EQ(FramesOf(recorder), expected);
    EXPECT_EQ(server.Requests("GATE", requestsSeen + kRounds), std::vector<int>(size_t(requestsSeen + kRounds), kServerListId));
    EXPECT_EQ(State(), SockState::e_connect);
    NetworkMgr::DelDelegatePacketProc(PacketProc::New<&nettest::Recorder::OnPacket>(recorder));
}
