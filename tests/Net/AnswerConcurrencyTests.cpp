// Answers pushed while the main thread is in a screen's frame: the socket's completions fill the
// receive ring on the I/O pool's threads, the dispatcher runs in the frame loop, and a screen reads
// the bag every frame. The screen never sees a stack past what the server sent, and the end state
// is the server's.

#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include "msg.pb.h"

#include <string>

using namespace tavrec::vm;
using gamenet::NetworkMgr;
using gamenet::ServerType;
using gameui::UIGlobal;

namespace
{
constexpr int kAnswers = 10000;
constexpr int kStacks = 500;
constexpr int kPerSend = 500;
constexpr uint32_t kLastNetId = 1000000;

class AnswerConcurrency : public nettest::NetClient
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NetClient::SetUp());
        UIGlobal::Reset();
        NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(manager.Get()));
    }
    void TearDown() override
    {
        NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(manager.Get()));
        gameui::ClearRecordedCalls();
        NetClient::TearDown();
    }
};

// Answer n: stack n % 500 holds n / 500 + 1; the last answer adds the marker stack.
std::string ItemChangeFrame(int n)
{
    Msg::ItemChange change;
    Msg::Item* item = change.add_items();
    item->set_netid(n == kAnswers - 1 ? kLastNetId : uint32_t(n % kStacks));
    item->set_itemid(uint32_t(n % kStacks) + 1000);
    item->set_num(uint32_t(n / kStacks) + 1);
    return nettest::AnswerFrame(20, nettest::HexOf(change.SerializeAsString()));
}
}

TEST_F(AnswerConcurrency, TenThousandPushedAnswersWhileAScreenReadsTheBagEveryFrame)
{
    ConnectTo(ServerType::Server_Game, 2);
    int highest = 0;
    bool overshoot = false;
    bool done = false;
    // The screen's frame: it reads every stack the bag holds.
    auto screenFrame = [&] {
        Ref<msg::ItemData> bag = UIGlobal::itemData.Get();
        ListOf<msg::Item> items = bag->get_Items();
        for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        {
            Ref<msg::Item> item = items->Get(i);
            if (item->get_NetId() == kLastNetId)
                done = true;
            else
                highest = std::max(highest, int(item->get_Num()));
        }
        overshoot = overshoot || highest > kAnswers / kStacks;
    };
    for (int first = 0; first < kAnswers; first += kPerSend)
    {
        std::string frames;
        for (int n = first; n < first + kPerSend; ++n)
            frames += ItemChangeFrame(n);
        server.Send("GAME", frames);
    }
    ASSERT_TRUE(nettest::PumpUntil([&] {
        Frame();
        screenFrame();
    }, [&] { return done; }));
    EXPECT_FALSE(overshoot);
    Ref<msg::ItemData> bag = UIGlobal::itemData.Get();
    ListOf<msg::Item> items = bag->get_Items();
    ASSERT_EQ(items->Count(), kStacks + 1);
    for (int32_t i = 0; i < kStacks; ++i)
    {
        Ref<msg::Item> item = items->Get(i);
        EXPECT_EQ(item->get_NetId(), uint32_t(i));
        // The last answer went to the marker; stack 499's last count came one round before.
        EXPECT_EQ(item->get_Num(), uint32_t(i == kStacks - 1 ? kAnswers / kStacks - 1 : kAnswers / kStacks)) << i;
    }
}
