// The UI kit's callback lists while the network client's receives complete on its I/O thread: a
// thousand frames, each delivered by the frame loop to a handler that runs a kit list whose
// callbacks change the list as it runs. Every callback runs on the frame's thread, once per frame
// for each entry still in the list at its turn; TSan checks that nothing of the kit is touched elsewhere.

#include "Game/Net/NetworkMgr.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "tests/Net/KitListRunner.h"
#include "tests/Net/NetFixture.h"
#include "tests/Net/NetTestSupport.tav.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using gamenet::ServerType;
using nettest::AnswerFrame;
using nettest::KitListRunner;
using nettest::PumpUntil;
using pelloran::wexa::PacketProc;
using uikit::EventDelegate;

namespace
{
constexpr int kFrames = 1000;
constexpr int kServerListId = 7;

class KitNetConcurrency : public nettest::NetClient
{
};
}

TEST_F(KitNetConcurrency, AThousandFramesRunTheKitsListsOnlyInTheFrameLoop)
{
    nettest::SetKitListFrameThread(std::this_thread::get_id());
    ConnectTo(ServerType::Server_Gate, kServerListId);
    auto runner = New<KitListRunner>();
    EventDelegate::Add(runner->onFrame, EventDelegate::Callback::New<&KitListRunner::CountAndSwap>(runner));
    EventDelegate::Add(runner->onFrame, EventDelegate::Callback::New<&KitListRunner::Count>(runner));
    NetworkMgr::AddDelegatePacketProc(PacketProc::New<&KitListRunner::OnPacket>(runner));
    std::string hex;
    char index[8];
    for (int i = 0; i < kFrames; ++i)
    {
        std::snprintf(index, sizeof(index), "%04x", i);
        hex += AnswerFrame(9, index);
    }
    // Sends of 29 bytes: receives complete while earlier frames are being delivered.
    std::string chunks = "[";
    for (size_t sent = 0; sent < hex.size() / 2; sent += 29)
        chunks += (sent ? ", " : "") + std::to_string(std::min<size_t>(29, hex.size() / 2 - sent));
    server.Command("{\"cmd\": \"send\", \"server\": \"GATE\", \"async\": true, \"hex\": \"" + hex + "\", \"chunks\": " + chunks + "]}");
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] { return runner->frames >= kFrames; })) << runner->frames << " frames delivered";
    EXPECT_EQ(runner->frames, kFrames);
    EXPECT_EQ(runner->calls, 2 * kFrames - kFrames / 8) << "both entries once a frame, but Count taken out before its turn";
    EXPECT_EQ(runner->offFrameThread, 0);
    EXPECT_EQ(runner->onFrame->Count(), 2);
    NetworkMgr::DelDelegatePacketProc(PacketProc::New<&KitListRunner::OnPacket>(runner));
}
