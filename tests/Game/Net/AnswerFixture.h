#pragma once
// Answers fed straight to the dispatcher (NetworkMgr::AnsNetWork) with the client's state back at
// its start values, the screens' stand-ins recording, and the engine log captured.

#include "Game/Data/LocalData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include "msg.pb.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace answertest
{
using namespace tavrec::vm;

// The recorded calls that start with the prefix ("LoginManager.", "UIBoxManager.CommonTips").
inline std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

// A message's encoding.
template <class Message>
Ref<ArrayOf<uint8_t>> Encode(Ref<Message> message)
{
    return Message::SerializeToBytes(message);
}

class Answers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gameui::UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gamedata::LocalData::get_instance()->LoadRun = true;
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        gamenet::NetworkMgr::msgId = 0;
        manager = New<gamenet::NetworkMgr>().Get();
        manager->Awake();
        nettest::LogLines::Clear();
    }

    // The answer as the frame reader hands it: a stream over the body from 0.
    void Answer(int id, Ref<ArrayOf<uint8_t>> body)
    {
        manager->AnsNetWork(id, New<corlib::MemoryStream>(body));
    }
    template <class Message>
    void Answer(int id, Ref<Message> message)
    {
        Answer(id, Encode(message));
    }
    void Answer(int id) { Answer(id, ArrayOf<uint8_t>::New(0)); }
    // A body as a server writes it: only the fields set (libprotobuf's encoding).
    void Answer(int id, const google::protobuf::Message& peer)
    {
        const std::string bytes = peer.SerializeAsString();
        auto body = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), body->Data());
        Answer(id, body);
    }

    // The stand-ins' calls since the last look, and the ones of a class.
    std::vector<std::string> Calls()
    {
        auto calls = gameui::RecordedCalls();
        gameui::ClearRecordedCalls();
        return calls;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static void Open(gameui::UI screen)
    {
        Ref<corlib::List<gameui::UI>> open = gameui::UIGlobal::openUI;
        open->Add(screen);
    }

    void TearDown() override
    {
        for (auto& forget : m_Instances)
            forget();
    }

    // A screen's instance, made for the test and forgotten after it.
    template <class Screen>
    Ref<Screen> Make()
    {
        Screen::instance = New<Screen>().Get();
        m_Instances.push_back([] { Screen::instance = nullptr; });
        return Screen::instance.Get();
    }

    tavrec::gc::Root<gamenet::NetworkMgr> manager;

private:
    std::vector<std::function<void()>> m_Instances;
};
}
