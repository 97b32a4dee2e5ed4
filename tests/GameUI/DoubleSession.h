#pragma once
// A screen test's session with the game-server double: the double over a world file with its
// request log, and a connection manager signed in as one of its accounts with the answer
// dispatcher on, as the manager's Start registers it (its account set-up left out). Frame() runs
// the manager and a kit frame; the screens' tests pump it until the state they wait for.

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Net/NetFixture.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace uikittest
{
class DoubleSession
{
public:
    // worldFile: the path of a world (tests/Game/doubles/worlds); kitFrame: the fixture's frame.
    DoubleSession(const std::string& worldFile, const std::string& uid, std::function<void()> kitFrame)
        : m_Log(::testing::TempDir() + "/" + uid + "-double-" + std::to_string(::getpid()) + ".jsonl"),
          m_Server((std::remove(m_Log.c_str()), "--world " + worldFile + " --log " + m_Log)),
          m_KitFrame(std::move(kitFrame))
    {
        gameui::UIGlobal::playerdata = tavrec::vm::New<msg::PlayerData>();
        BindKeepAcrossLoads();
        gamenet::NetworkMgr::m_connet_time = 0;
        gamenet::NetworkMgr::_online = false;
        m_Manager = tavrec::vm::New<gamenet::NetworkMgr>().Get();
        m_Manager->Awake();
        m_Manager->_uid = tavrec::vm::String::New(uid.c_str());
        m_Manager->_tokenKey = tavrec::vm::String::New("t-test");
        gamenet::NetworkMgr::AddDelegatePacketProc(
            pelloran::wexa::PacketProc::New<&gamenet::NetworkMgr::AnsNetWork>(m_Manager.Get()));
        // A double that did not start has reported why; the test's ASSERT on Started() stops it.
        m_Ready = m_Server.Started() && m_Manager->SetServer(tavrec::vm::String::New("127.0.0.1"), m_Server.GamePort(),
                                                             gamenet::ServerType::Server_Game);
        if (!m_Ready)
            return;
        m_Manager->SetConType(gamenet::ServerType::Server_Game);
        m_Manager->SetConState(gamenet::SockState::e_tryconnect);
    }

    // The manager closes its connection; the log goes unless the test failed.
    ~DoubleSession()
    {
        m_Manager->OnApplicationQuit();
        if (!::testing::Test::HasFailure())
            std::remove(m_Log.c_str());
    }
    DoubleSession(const DoubleSession&) = delete;
    DoubleSession& operator=(const DoubleSession&) = delete;

    bool Started() const { return m_Ready; }
    void Frame()
    {
        m_Manager->Update();
        m_KitFrame();
    }
    // Frames until done holds (bounded); false when it never did.
    bool Until(const std::function<bool()>& done)
    {
        return nettest::PumpUntil([this] { Frame(); }, done);
    }
    // The manager's frames alone until done holds (bounded): the answers of one request, read with
    // the game's clock held (a kit frame moves it by 1/8 s, far faster than loopback answers come).
    bool AnsweredWhen(const std::function<bool()>& done)
    {
        return nettest::PumpUntil([this] { m_Manager->Update(); }, done);
    }
    nettest::ServerDouble& Server() { return m_Server; }
    // The request log so far, one JSON line a request.
    std::string Log() const
    {
        std::ifstream lines(m_Log);
        std::stringstream text;
        text << lines.rdbuf();
        return text.str();
    }
    // The names of the requests so far, in order, heartbeats left out.
    std::vector<std::string> RequestNames() const
    {
        std::vector<std::string> names;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            if (const size_t at = line.find("\"name\": \""); at != std::string::npos)
                if (std::string name = line.substr(at + 9, line.find('"', at + 9) - at - 9); name != "ID_HeartBeat")
                    names.push_back(name);
        return names;
    }

private:
    std::string m_Log;
    nettest::ServerDouble m_Server;
    std::function<void()> m_KitFrame;
    tavrec::gc::Root<gamenet::NetworkMgr> m_Manager;
    bool m_Ready = false;
};
}
