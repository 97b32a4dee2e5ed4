// The dispatcher behind the real frame reader, against the loopback server double: the heartbeat
// never reaches it, it is registered once on start-up, and after a relogin the kept request goes
// out again byte for byte, once, right after the player data.

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIReconnect.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Game/Login/FrameDriver.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using gamenet::ServerType;
using gameui::UIGlobal;
using nettest::LogLines;

namespace
{
class AnswersOverTheSocket : public nettest::NetClient
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NetClient::SetUp());
        UIGlobal::Reset();
        // In the city: a player data answer switches no scene (the fixture has no engine to load one).
        UIGlobal::currentUI = gameui::UI::MAIN;
        gameui::ClearRecordedCalls();
        NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(manager.Get()));
    }
    void TearDown() override
    {
        NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(manager.Get()));
        NetClient::TearDown();
    }

    std::string PlayerDataFrame(uint32_t gold)
    {
        auto player = New<msg::PlayerData>();
        player->set_Accid(7);
        player->set_Gold(gold);
        Ref<ArrayOf<uint8_t>> bytes = msg::PlayerData::SerializeToBytes(player);
        return nettest::AnswerFrame(8, nettest::HexOf(std::string(reinterpret_cast<const char*>(bytes->Data()),
                                                                   size_t(bytes->Length()))));
    }

    uint32_t HeldGold()
    {
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        return player.Get() != nullptr ? player->get_Gold() : 0;
    }

    // The requests' ids and bodies once the server has read count of them (frames run meanwhile:
    // a queued request goes out on the socket's next frame).
    std::vector<std::pair<int, std::string>> RequestsRead(int count)
    {
        EXPECT_TRUE(nettest::PumpUntil([&] { Frame(); }, [&] { return server.RequestCount("GAME") >= count; }));
        return server.RequestBodies("GAME", count);
    }

    bool Logged(const std::string& text)
    {
        return LogLines::Contains(text);
    }
};
}

TEST_F(AnswersOverTheSocket, TheHeartbeatNeverReachesTheDispatcher)
{
    ConnectTo(ServerType::Server_Game, 2);
    server.Send("GAME", nettest::AnswerFrame(1, "") + nettest::AnswerFrame(3, ""));
    ASSERT_TRUE(nettest::PumpUntil([&] { Frame(); }, [&] { return Logged("Recv Msg from server: id=3"); }));
    EXPECT_FALSE(Logged("Recv Msg from server: id=1"));
}

TEST_F(AnswersOverTheSocket, TheKeptRequestGoesOutAgainOnceRightAfterThePlayerData)
{
    ConnectTo(ServerType::Server_Game, 2);
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    sender->SEND_CG_REQ_SALE_ITEM(5, 2);
    const auto sale = RequestsRead(requestsSeen + 1);
    ASSERT_EQ(sale.size(), size_t(requestsSeen + 1));
    ASSERT_EQ(sale.back().first, 17);
    // The reconnect box, offline, asked for the resend after the next login.
    UIGlobal::isSendAgin = true;
    server.Send("GAME", PlayerDataFrame(40));
    const auto again = RequestsRead(requestsSeen + 2);
    ASSERT_EQ(again.size(), size_t(requestsSeen + 2));
    EXPECT_EQ(again.back(), sale.back()) << "the same request, byte for byte";
    EXPECT_FALSE(UIGlobal::isSendAgin);
    EXPECT_TRUE(Logged("ID_SaleItem"));
    // A later player data sends nothing: the next request the server reads is the marker.
    server.Send("GAME", PlayerDataFrame(41));
    ASSERT_TRUE(nettest::PumpUntil([&] { Frame(); }, [&] { return HeldGold() == 41; }));
    sender->SEND_CG_REQ_MSGID(6);
    const auto after = RequestsRead(requestsSeen + 3);
    ASSERT_EQ(after.size(), size_t(requestsSeen + 3));
    EXPECT_EQ(after.back().first, 6);
}

TEST_F(AnswersOverTheSocket, TheBoxResendsAtOnceWhenOnlineAndAfterTheReloginWhenNot)
{
    ConnectTo(ServerType::Server_Game, 2);
    Ref<networksendhandler::SendHandler> sender = NetworkMgr::m_pSend;
    sender->SEND_CG_REQ_SALE_ITEM(6, 1);
    const auto sale = RequestsRead(requestsSeen + 1);
    ASSERT_EQ(sale.back().first, 17);
    // The box without an engine: alive until null, its delayed calls logged.
    tavrec::vm::InternalCalls::Add("OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)",
                                   reinterpret_cast<const void*>(+[](void* a, void* b) { return a == b; }));
    framedriver::Install();
    framedriver::Clear();
    auto box = New<gameui::UIReconnect>();
    gamenet::NetworkMgr::_online = true;
    box->OnReconnect();
    const auto again = RequestsRead(requestsSeen + 2);
    ASSERT_EQ(again.size(), size_t(requestsSeen + 2));
    EXPECT_EQ(again.back(), sale.back());
    EXPECT_FALSE(UIGlobal::isSendAgin);
    gamenet::NetworkMgr::_online = false;
    box->OnReconnect();
    EXPECT_TRUE(UIGlobal::isSendAgin);
    EXPECT_TRUE(manager->relogin);
    EXPECT_EQ(framedriver::s_InvokeLog, (std::vector<std::string>{"ShowBox 3", "ShowBox 3"})) << "the buttons again 3 s after each press";
}

TEST_F(AnswersOverTheSocket, StartRegistersTheDispatcherOnce)
{
    // The fixture's own registration is taken away: Start's is the one left.
    NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(manager.Get()));
    manager->GateIP = String::New("127.0.0.1");
    manager->GatePort = server.GatePort();
    manager->Start();
    manager->Start();
    ConnectTo(ServerType::Server_Game, 2);
    server.Send("GAME", nettest::AnswerFrame(3, ""));
    ASSERT_TRUE(nettest::PumpUntil([&] { Frame(); }, [&] { return Logged("Recv Msg from server: id=3"); }));
    int lines = 0;
    for (const std::string& line : LogLines::Lines())
        lines += line.find("Recv Msg from server: id=3") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

// A double that cannot start (a full disk, a broken interpreter; here its interpreter finds no
// library) fails the fixture's tests at SetUp with the reason, in this program run again: they stop
// there and try no connection to port 0.
TEST(AnswersOverTheSocketFixture, ADoubleThatCannotStartFailsEachTestWithTheReason)
{
    int status = -1;
    const std::string output = ovrintest::RunCommandOutput(
        "env -u GTEST_OUTPUT PYTHONHOME=/nonexistent /proc/" + std::to_string(getpid()) +
            "/exe --gtest_filter='AnswersOverTheSocket.TheHeartbeatNeverReachesTheDispatcher:AnswersOverTheSocket."
            "TheKeptRequestGoesOutAgainOnceRightAfterThePlayerData'",
        &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("the server double printed no ports (exit status 1)"), std::string::npos) << output;
    EXPECT_NE(output.find("2 FAILED TESTS"), std::string::npos) << output;
    EXPECT_EQ(output.find("connect failure"), std::string::npos) << "no connection tried: " << output;
}
