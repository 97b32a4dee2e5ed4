#pragma once
// Answers fed straight to the dispatcher (NetworkMgr::AnsNetWork) with the client's state back at
// its start values, the screens' stand-ins recording, and the engine log captured.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Game/DownloadStandIn.h"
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

// The table rows the hero attribute records of the answers' heroes need, and empty caches: heroes 0,
// 100, 146, 147, 200 and 500 (colour 0, strength 10 + 1 a level, "h<id>"), 101 (strength 20 + 2 a
// level), skill 0, the three coefficient rows and item 700 (attack 10 + 1 a level).
inline void LoadHeroTables()
{
    auto hero = [](uint32_t id, int str, int growth) {
        std::string row = std::to_string(id) + ",h" + std::to_string(id) + ",1,c,i,b,1,1,0,1,1,1," + std::to_string(str);
        for (int column = 13; column < 30; ++column)
            row += column >= 26 && column <= 28 ? ",1" : ",0";
        row += "," + std::to_string(growth) + ",0,0,0,0,0,0,s,a,0,0,0,0,0,0,0,0,0,0,d\n";
        return row;
    };
    std::string heroes;
    for (uint32_t id : {0u, 100u, 146u, 147u, 200u, 500u})
        heroes += hero(id, 10, 1);
    heroes += hero(101, 20, 2);
    const std::pair<const char*, std::string> tables[] = {
        {"Hero", heroes},
        {"HeroPto", "1,0,0,0,0\n2,0,0,0,0\n3,0,0,0,0\n"},
        {"HeroSkill", "0,s,d,0,0,0,0,0,0,0,0,0,0,0,0,a,b,0,0,0,0,0,0,0\n"},
        {"Equipt", "700,e,i,1,1,1,0,1,1,1,1,1,d,0,10,0,0,0,0,0,0,0,0,0,1,0,,0,0,0,0,0,0,0,0\n"},
    };
    for (const auto& [name, text] : tables)
        gamedata::ConfigsData::ReadConfigText(tavrec::vm::String::New(name), tavrec::vm::String::New(text.c_str()));
    gamebattle::CHeroData::heros->Clear();
    gamebattle::CHeroData::slotProperty->Clear();
    gamebattle::CHeroData::slotGiftProperty->Clear();
}

// Scene lookups in the answers' tests: nothing is found unless a test puts its own finder in
// (one registered function for every test, as a call keeps the function it first resolved).
using SceneFinder = ovrinengine::GameObject* (*)(TavrecString*);
inline SceneFinder& TestSceneFinder()
{
    static SceneFinder finder = nullptr;
    return finder;
}
inline ovrinengine::GameObject* FindInTestScene(TavrecString* path)
{
    return TestSceneFinder() != nullptr ? TestSceneFinder()(path) : nullptr;
}

// Game objects made in the answers' tests have no native half; whether one is shown is one flag
// for every object and suite, for the same reason.
inline bool& TestObjectShown()
{
    static bool shown = false;
    return shown;
}
inline void BindTestObjectsShown()
{
    static const bool bound = [] {
        using tavrec::vm::InternalCalls;
        InternalCalls::Add("OvrinEngine.GameObject::Internal_CreateGameObject(OvrinEngine.GameObject,System.String)",
                           reinterpret_cast<const void*>(+[](ovrinengine::GameObject*, TavrecString*) {}));
        InternalCalls::Add("OvrinEngine.GameObject::get_activeSelf()",
                           reinterpret_cast<const void*>(+[](ovrinengine::GameObject*) { return TestObjectShown(); }));
        InternalCalls::Add("OvrinEngine.GameObject::SetActive(System.Boolean)",
                           reinterpret_cast<const void*>(+[](ovrinengine::GameObject*, bool shown) { TestObjectShown() = shown; }));
        return true;
    }();
    (void)bound;
}

class Answers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Objects made here have no native half: alive until set to null. No packaged panels load (the
        // download stand-in's binding, which the suites of bundles share).
        tavrec::vm::InternalCalls::Add("OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)",
                                       reinterpret_cast<const void*>(+[](void* a, void* b) { return a == b; }));
        tavrec::vm::InternalCalls::Add("OvrinEngine.Resources::Load(System.String,System.Type)",
                                       reinterpret_cast<const void*>(&downloadstandin::ResourcesLoadCall));
        tavrec::vm::InternalCalls::Add("OvrinEngine.GameObject::Find(System.String)", reinterpret_cast<const void*>(&FindInTestScene));
        TestSceneFinder() = nullptr;
        nettest::EngineCalls::Clear();
        LoadHeroTables();
        gameui::UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gamedata::LocalData::get_instance()->LoadRun = true;
        // The clock that starts a level switch's loading screen, its managed half only: the screen's
        // coroutine is held like every other one started here.
        gamebattle::GameTime::mInst = New<gamebattle::GameTime>().Get();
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
        // A level load an answer left pending would start in the next suite's frames.
        gameui::UIGlobal::Reset();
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
