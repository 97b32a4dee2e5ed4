#pragma once
// The loopback server double (game_server_double.py) started per test, its control channel, the
// engine log captured through Debug's internal call, and a frame pump bounded in time.

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Managed/ClassLibrary/Collections.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/Net/NetTestSupport.tav.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace nettest
{
// Every line written to the engine log since the last Clear.
class LogLines
{
public:
    static void Install();
    static void Clear();
    static std::vector<std::string> Lines();
    static bool Contains(const std::string& text);
};

// The player preferences, in memory (their internal calls belong to the player).
class Preferences
{
public:
    static void Install();
    static void Clear();
    static bool Has(const std::string& key);
    static std::string Get(const std::string& key);
    static void Set(const std::string& key, const std::string& value);
};

// Key-down events and the engine calls the debug keys make (delayed calls by name, quitting),
// in memory: their internal calls belong to the player.
class EngineCalls
{
public:
    static void Install();
    // The key is down during the next frames, until Release.
    static void Press(int key);
    static void Release();
    // "InvokeRepeating OpenSection 0.1 0.1", "Invoke OnEnd 2", "CancelInvoke OpenSection", "Quit", in order.
    static std::vector<std::string> Calls();
    static void Clear();
    // The coroutines started since the last Clear, oldest first, for a test to step, and the
    // behaviour the last one was started on.
    static tavrec::gc::ScannedVector<tavrec::vm::corlib::IEnumerator*>& StartedCoroutines();
    static ovrinengine::MonoBehaviour*& LastCoroutineOwner();
};

class ServerDouble
{
public:
    // arguments: the double's options ("--world FILE --log FILE"), after its path.
    explicit ServerDouble(const std::string& arguments = "");
    ~ServerDouble();
    ServerDouble(const ServerDouble&) = delete;
    ServerDouble& operator=(const ServerDouble&) = delete;

    // Whether it serves: its ports read and its control connection open; else the reason, which the
    // constructor has already reported. A fixture asserts it before it connects: a test on a double
    // that did not start stops with the reason instead of running on port 0.
    ::testing::AssertionResult Started() const;
    int GatePort() const { return m_Gate; }
    int GamePort() const { return m_Game; }
    // One JSON command; its JSON answer.
    std::string Command(const std::string& json);
    void Send(const char* server, const std::string& hex, const std::vector<int>& chunks = {});
    // The ids the server has read and checked, waiting (bounded) for count of them; a request that
    // broke a rule of the protocol fails the test.
    std::vector<int> Requests(const char* server, int count);
    // The requests' ids and decoded bodies (Base64 undone), waiting for count of them.
    std::vector<std::pair<int, std::string>> RequestBodies(const char* server, int count);
    // How many requests the server has read so far, at once; a request that broke a rule of the
    // protocol fails the test.
    int RequestCount(const char* server);
    void Close(const char* server, const char* how);
    void Reading(const char* server, bool on);

private:
    void Fail(const std::string& why);

    FILE* m_Process = nullptr;
    std::string m_Failure;
    int m_Control = -1;
    int m_Gate = 0;
    int m_Game = 0;
    int m_ControlPort = 0;
    std::string m_Pending;
};

// Runs frames (the connection manager's Update, or the socket's pump) until done() holds or ten
// seconds pass; true when done() held.
bool PumpUntil(const std::function<void()>& frame, const std::function<bool()>& done);

// A fresh socket client and connection manager per test, with the server double; the socket is
// shut when the test ends.
class NetClient : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Ref<pelloran::wexa::WexaSocket> Sock();
    gamenet::SockState State();
    void Frame();
    // Runs frames until the state is reached (bounded); a failure shows the log.
    bool FramesUntilState(gamenet::SockState state);
    // Runs frames until the log holds the line exactly this often. A pool thread logs a state change
    // just after making it, so the new state can be seen before its line.
    bool FramesUntilLogged(const std::string& line, int times);
    // Connects to the double's server of the type and waits for the first request (the server
    // list on the gate, the login on the game server).
    void ConnectTo(gamenet::ServerType type, int firstId);
    Ref<Recorder> AddRecorder();
    std::string FramesOf(Ref<Recorder> recorder);

    ServerDouble server;
    // The fixture lives in memory the collector does not scan.
    tavrec::gc::Root<gamenet::NetworkMgr> manager;
    // Requests the server had read when ConnectTo returned.
    int requestsSeen = 0;
};

// Big-endian frame of an answer: N = 2 + payload, id, payload.
std::string AnswerFrame(int id, const std::string& payloadHex);
std::string HexOf(const std::string& bytes);
}
