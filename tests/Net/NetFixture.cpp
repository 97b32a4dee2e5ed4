#include "tests/Net/NetFixture.h"

#include "tests/Game/Login/FrameDriver.h"

#include "Game/Net/NetworkSendHandler.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

namespace nettest
{
namespace
{
// Allocated once and not freed, so that an I/O thread which still logs while the process exits
// finds a live mutex.
std::mutex& LogLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// Hold LogLock for as long as the returned reference is used; log lines can come from the I/O
// threads as well as the main one.
std::vector<std::string>& LogStore()
{
    static auto* lines = new std::vector<std::string>();
    return *lines;
}

// Only the message is kept: the log type and the context object are ignored, so tests cannot tell
// an error from a plain line. A null message is stored as "Null".
void CaptureLog(int32_t, TavrecString* message, void*)
{
    std::lock_guard<std::mutex> guard(LogLock());
    LogStore().push_back(message != nullptr ? tavrec::vm::String::ToUtf8(message) : std::string("Null"));
}

void NoBehaviourCtor(void*)
{
}

// Values of all three kinds are stored as text, so an int set by the client can be read by a test
// as a string. There is no lock, so the store belongs to one thread at a time.
std::map<std::string, std::string>& PreferenceStore()
{
    static auto* store = new std::map<std::string, std::string>();
    return *store;
}

// Null and empty strings both become the empty string, so as keys they share one entry.
// PrefsSetString uses it for values too, and a null value is then stored as an empty one that
// PrefsHasKey reports as present.
std::string KeyOf(TavrecString* key)
{
    return key != nullptr ? tavrec::vm::String::ToUtf8(key) : std::string();
}

bool PrefsHasKey(TavrecString* key)
{
    return PreferenceStore().count(KeyOf(key)) != 0;
}

void PrefsDeleteKey(TavrecString* key)
{
    PreferenceStore().erase(KeyOf(key));
}

// A missing key gives back the caller's own fallback, which may be null; a found one gives a newly
// made managed string.
TavrecString* PrefsGetString(TavrecString* key, TavrecString* fallback)
{
    auto found = PreferenceStore().find(KeyOf(key));
    return found != PreferenceStore().end() ? tavrec::vm::String::New(found->second.c_str()) : fallback;
}

bool PrefsSetString(TavrecString* key, TavrecString* value)
{
    PreferenceStore()[KeyOf(key)] = KeyOf(value);
    return true;
}

// The fallback is for a missing key only. A stored text that does not start with a number is read
// by atoi as 0.
int32_t PrefsGetInt(TavrecString* key, int32_t fallback)
{
    auto found = PreferenceStore().find(KeyOf(key));
    return found != PreferenceStore().end() ? std::atoi(found->second.c_str()) : fallback;
}

bool PrefsSetInt(TavrecString* key, int32_t value)
{
    PreferenceStore()[KeyOf(key)] = std::to_string(value);
    return true;
}

float PrefsGetFloat(TavrecString* key, float fallback)
{
    auto found = PreferenceStore().find(KeyOf(key));
    return found != PreferenceStore().end() ? std::strtof(found->second.c_str(), nullptr) : fallback;
}

bool PrefsSetFloat(TavrecString* key, float value)
{
    char text[32];
    // Nine significant digits are enough to get any float back exactly through strtof: 0.1f is
    // stored as "0.100000001".
    std::snprintf(text, sizeof text, "%.9g", value);
    PreferenceStore()[KeyOf(key)] = text;
    return true;
}

// Guards both the recorded calls and the pressed key.
std::mutex& EngineCallLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// Zero means that no key is pressed. The caller holds EngineCallLock.
int& PressedKey()
{
    static int key = 0;
    return key;
}

std::vector<std::string>& EngineCallStore()
{
    static auto* calls = new std::vector<std::string>();
    return *calls;
}

void RecordCall(const std::string& call)
{
    std::lock_guard<std::mutex> guard(EngineCallLock());
    EngineCallStore().push_back(call);
}

// The key stays down for every query until Press or Release changes it, however many frames pass.
// Key 0 is refused so that the resting value of PressedKey does not match a query for it.
bool KeyDown(int32_t key)
{
    std::lock_guard<std::mutex> guard(EngineCallLock());
    return key != 0 && key == PressedKey();
}

// %g drops trailing zeros, so recorded calls read as a test would write them: 2.0f becomes "2" and
// 0.5f becomes "0.5".
std::string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// The call is written down and nothing is scheduled. A method named Tick with 1 and 0.5 is
// recorded as "InvokeRepeating Tick 1 0.5".
void InvokeRepeatingCall(void*, TavrecString* method, float time, float rate)
{
    RecordCall("InvokeRepeating " + KeyOf(method) + " " + Seconds(time) + " " + Seconds(rate));
}

void RecordInvoke(TavrecString* method, float time)
{
    RecordCall("Invoke " + KeyOf(method) + " " + Seconds(time));
}

void CancelInvokeCall(void*, TavrecString* method)
{
    RecordCall("CancelInvoke " + KeyOf(method));
}

// The request to quit is only recorded, so the test program goes on and can check for it.
void QuitCall()
{
    RecordCall("Quit");
}

// Reads the integer that follows a quoted key: with the key gate, {"gate": 5001} gives 5001. The
// quotes keep a key from matching inside a longer one. A missing key gives 0, as does an empty
// answer from a failed command.
int NumberAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos)
        return 0;
    return std::atoi(text.c_str() + text.find(':', at) + 1);
}
}

void Recorder::OnPacket(int32_t id, Ref<corlib::Stream> body)
{
    ++count;
    // The echo is queued before the body is read, while the frame is still being delivered, which
    // is the lock order the concurrency tests want to exercise. An echoId of 0 means no echo.
    if (echoId != 0)
    {
        Ref<networksendhandler::SendHandler> sender = gamenet::NetworkMgr::m_pSend;
        sender->SEND_CG_REQ_MSGID(echoId);
    }
    // For large bodies: totals are kept in place of text. A body of 05 05 06 adds 3 to bytes, 16
    // to sum and 1 to mixed, since mixed counts the bytes that differ from the first of their own
    // frame. This path returns before the throwing check.
    if (countOnly)
    {
        int first = -1;
        for (int value = body->ReadByte(); value >= 0; value = body->ReadByte())
        {
            if (first < 0)
                first = value;
            else if (value != first)
                ++mixed;
            ++bytes;
            sum += value;
        }
        return;
    }
    std::string text = std::to_string(id) + ":";
    char hex[9]; // room for any int the format could be handed
    for (int value = body->ReadByte(); value >= 0; value = body->ReadByte())
    {
        std::snprintf(hex, sizeof(hex), "%02x", value);
        text += hex;
    }
    // The text grows by one entry a frame, such as "9:002a;" for id 9 with the body 00 2a. Managed
    // strings do not change in place, so each frame builds a new one from the old.
    const std::string before = frames.Get() != nullptr ? String::ToUtf8(frames.Get()) : std::string();
    frames = String::New((before + text + ";").c_str());
    // The throw comes last, so a frame whose handler fails has still been counted and recorded.
    if (throwing)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidOperation("handler failure"));
}

void LogLines::Install()
{
    // The name includes the parameter types, so it must match the managed declaration exactly, and
    // the native function must take the same arguments.
    tavrec::vm::InternalCalls::Add("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                                   reinterpret_cast<const void*>(&CaptureLog));
    // The behaviour's native half belongs to the player; these tests make the managed half only.
    tavrec::vm::InternalCalls::Add("OvrinEngine.MonoBehaviour::.ctor()", reinterpret_cast<const void*>(&NoBehaviourCtor));
}

void Preferences::Install()
{
    using tavrec::vm::InternalCalls;
    InternalCalls::Add("OvrinEngine.PlayerPrefs::HasKey(System.String)", reinterpret_cast<const void*>(&PrefsHasKey));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::DeleteKey(System.String)", reinterpret_cast<const void*>(&PrefsDeleteKey));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::GetString(System.String,System.String)", reinterpret_cast<const void*>(&PrefsGetString));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::TrySetSetString(System.String,System.String)", reinterpret_cast<const void*>(&PrefsSetString));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::GetInt(System.String,System.Int32)", reinterpret_cast<const void*>(&PrefsGetInt));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", reinterpret_cast<const void*>(&PrefsSetInt));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::GetFloat(System.String,System.Single)", reinterpret_cast<const void*>(&PrefsGetFloat));
    InternalCalls::Add("OvrinEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", reinterpret_cast<const void*>(&PrefsSetFloat));
}

void EngineCalls::Install()
{
    using tavrec::vm::InternalCalls;
    InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)", reinterpret_cast<const void*>(&KeyDown));
    InternalCalls::Add("OvrinEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                       reinterpret_cast<const void*>(&InvokeRepeatingCall));
    InternalCalls::Add("OvrinEngine.MonoBehaviour::CancelInvoke(System.String)", reinterpret_cast<const void*>(&CancelInvokeCall));
    // The one coroutine and delayed-call loop of the game's tests, holding what starts; a start and
    // a delayed call are recorded too.
    InternalCalls::Add("OvrinEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                       reinterpret_cast<const void*>(&framedriver::InvokeCall));
    framedriver::s_OnInvoke = &RecordInvoke;
    InternalCalls::Add("OvrinEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",
                       reinterpret_cast<const void*>(&framedriver::StartCoroutineCall));
    framedriver::s_OnStart = [] { RecordCall("StartCoroutine"); };
    InternalCalls::Add("OvrinEngine.Application::Quit()", reinterpret_cast<const void*>(&QuitCall));
}

// One key is held at a time: a second Press replaces the first.
void EngineCalls::Press(int key)
{
    std::lock_guard<std::mutex> guard(EngineCallLock());
    PressedKey() = key;
}

void EngineCalls::Release()
{
    Press(0);
}

// This is the frame driver's own list and not a copy, so a caller that changes it changes what the
// driver holds.
tavrec::gc::ScannedVector<tavrec::vm::corlib::IEnumerator*>& EngineCalls::StartedCoroutines()
{
    return framedriver::s_Held;
}

ovrinengine::MonoBehaviour*& EngineCalls::LastCoroutineOwner()
{
    return framedriver::s_HeldOwner;
}

// Returns a copy made under the lock, so the caller can go through it while further calls are
// recorded.
std::vector<std::string> EngineCalls::Calls()
{
    std::lock_guard<std::mutex> guard(EngineCallLock());
    return EngineCallStore();
}

// Empties the frame driver's delayed calls along with the recorded ones. The pressed key is left
// as it is; Release clears that.
void EngineCalls::Clear()
{
    std::lock_guard<std::mutex> guard(EngineCallLock());
    EngineCallStore().clear();
    framedriver::Hold();
    framedriver::s_Invokes.clear();
}

void Preferences::Clear()
{
    PreferenceStore().clear();
}

bool Preferences::Has(const std::string& key)
{
    return PreferenceStore().count(key) != 0;
}

std::string Preferences::Get(const std::string& key)
{
    // Has is asked first because operator[] would add an empty entry for a missing key, and the
    // client would then find that key present.
    return Has(key) ? PreferenceStore()[key] : std::string();
}

void Preferences::Set(const std::string& key, const std::string& value)
{
    PreferenceStore()[key] = value;
}

void LogLines::Clear()
{
    std::lock_guard<std::mutex> guard(LogLock());
    LogStore().clear();
}

std::vector<std::string> LogLines::Lines()
{
    std::lock_guard<std::mutex> guard(LogLock());
    return LogStore();
}

// Matches any part of a line, while FramesUntilLogged compares whole lines. It searches the copy
// from Lines, so the lock is not held during the search.
bool LogLines::Contains(const std::string& text)
{
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The arguments are split by a shell, so paths in them need their own quotes. A failure here
// leaves the object built, with the reason kept for Started, since a constructor has no result to
// return.
ServerDouble::ServerDouble(const std::string& arguments)
{
    const std::string command = std::string("/usr/bin/python3 ") + OVRIN_NET_DOUBLE + " " + arguments;
    m_Process = popen(command.c_str(), "r");
    if (m_Process == nullptr)
    {
        Fail("the server double did not start");
        return;
    }
    char line[256] = {};
    // fgets blocks until the first line is complete, so the printed ports also serve as the sign
    // that the double is up.
    if (std::fgets(line, sizeof(line), m_Process) == nullptr)
    {
        // It ended before it served: its status, and its errors above on the test's output.
        const int status = pclose(m_Process);
        // pclose has already collected the process; the null keeps the destructor from closing it
        // a second time.
        m_Process = nullptr;
        Fail("the server double printed no ports (exit status " +
             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + ")");
        return;
    }
    m_Gate = NumberAfter(line, "gate");
    m_Game = NumberAfter(line, "game");
    m_ControlPort = NumberAfter(line, "control");
    m_Control = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_ControlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This one connection carries all commands until the destructor. When it fails, m_Control goes
    // back to -1 so that the destructor neither sends on it nor closes it again.
    if (connect(m_Control, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(m_Control);
        m_Control = -1;
        Fail("no control connection to the server double");
    }
}

// ADD_FAILURE marks the test as failed but does not stop it; the stored reason lets a fixture stop
// at ASSERT_TRUE(Started()).
void ServerDouble::Fail(const std::string& why)
{
    m_Failure = why;
    ADD_FAILURE() << why;
}

::testing::AssertionResult ServerDouble::Started() const
{
    if (m_Failure.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << m_Failure;
}

// The quit command has to go out before pclose, which waits for the process to end and would
// otherwise wait on a double that is still serving.
ServerDouble::~ServerDouble()
{
    if (m_Control >= 0)
    {
        // One is taken off the size to leave out the string's closing zero byte; the newline is
        // what ends the command.
        const char quit[] = "{\"cmd\": \"quit\"}\n";
        (void)::send(m_Control, quit, sizeof(quit) - 1, MSG_NOSIGNAL);
        close(m_Control);
    }
    if (m_Process != nullptr)
        pclose(m_Process);
}

// Blocks until one full line has come back, which keeps commands and answers in step. The JSON
// must hold no newline of its own. An empty result means that the send failed or the connection
// ended.
std::string ServerDouble::Command(const std::string& json)
{
    const std::string line = json + "\n";
    if (::send(m_Control, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
        return {};
    for (;;)
    {
        const size_t end = m_Pending.find('\n');
        if (end != std::string::npos)
        {
            std::string answer = m_Pending.substr(0, end);
            // What came after the newline stays in m_Pending for the next call, and a line that
            // came in pieces is put together there.
            m_Pending.erase(0, end + 1);
            return answer;
        }
        char buffer[4096];
        const ssize_t got = recv(m_Control, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return {};
        m_Pending.append(buffer, size_t(got));
    }
}

// The hex text holds whole frames as made by AnswerFrame, and chunks gives the sizes in bytes of
// the separate sends: {3, 2} is written as [3, 2]. An empty vector is written as an empty list.
void ServerDouble::Send(const char* server, const std::string& hex, const std::vector<int>& chunks)
{
    std::ostringstream json;
    json << "{\"cmd\": \"send\", \"server\": \"" << server << "\", \"hex\": \"" << hex << "\", \"chunks\": [";
    for (size_t i = 0; i < chunks.size(); ++i)
        json << (i ? ", " : "") << chunks[i];
    json << "]}";
    // Checked here so that a refused send is reported at its cause and not later as a wait that
    // ran out.
    EXPECT_NE(Command(json.str()).find("\"ok\": true"), std::string::npos);
}

// Returns the ids in the order the answer lists them. A request with a fault also records a test
// failure, but its id is still returned.
std::vector<int> ServerDouble::Requests(const char* server, int count)
{
    const std::string answer =
        Command(std::string("{\"cmd\": \"requests\", \"server\": \"") + server + "\", \"count\": " + std::to_string(count) + "}");
    std::vector<int> ids;
    // The search relies on the exact spacing of the double's JSON: the marker is six characters
    // long, so the number starts at at + 6.
    for (size_t at = answer.find("\"id\": "); at != std::string::npos; at = answer.find("\"id\": ", at + 1))
        ids.push_back(std::atoi(answer.c_str() + at + 6));
    // The marker is ten characters long, so answer[at + 10] is the first character of the fault's
    // text. A closing quote there means an empty text, that is, no fault.
    for (size_t at = answer.find("\"fault\": \""); at != std::string::npos; at = answer.find("\"fault\": \"", at + 1))
        if (answer[at + 10] != '"')
            ADD_FAILURE() << "a request broke the protocol: " << answer.substr(at, 60);
    return ids;
}

// Like Requests, but with each body decoded from hex, and without the check for faults. It expects
// the body as a quoted string after the id in each record.
std::vector<std::pair<int, std::string>> ServerDouble::RequestBodies(const char* server, int count)
{
    const std::string answer =
        Command(std::string("{\"cmd\": \"requests\", \"server\": \"") + server + "\", \"count\": " + std::to_string(count) + "}");
    std::vector<std::pair<int, std::string>> requests;
    for (size_t at = answer.find("\"id\": "); at != std::string::npos; at = answer.find("\"id\": ", at + 1))
    {
        const int id = std::atoi(answer.c_str() + at + 6);
        const size_t body = answer.find("\"body\": \"", at) + 9;
        const size_t end = answer.find('"', body);
        std::string bytes;
        // Two hex digits make a byte, so "0801" gives the bytes 08 and 01. The bound stops before
        // the closing quote and skips a lone last digit.
        for (size_t i = body; i + 1 < end; i += 2)
            bytes += char(std::stoi(answer.substr(i, 2), nullptr, 16));
        requests.emplace_back(id, bytes);
    }
    return requests;
}

// Command waits for the double's reply, so the double has answered by the time this returns. The
// reply itself is not checked.
void ServerDouble::Close(const char* server, const char* how)
{
    Command(std::string("{\"cmd\": \"close\", \"server\": \"") + server + "\", \"how\": \"" + how + "\"}");
}

void ServerDouble::Reading(const char* server, bool on)
{
    Command(std::string("{\"cmd\": \"read\", \"server\": \"") + server + "\", \"on\": " + (on ? "true" : "false") + "}");
}

// Asks for totals only, so the answer stays short however many requests there were, which suits
// polling in every frame. Any fault among them is recorded as a test failure.
int ServerDouble::RequestCount(const char* server)
{
    const std::string answer = Command(std::string("{\"cmd\": \"count\", \"server\": \"") + server + "\"}");
    if (NumberAfter(answer, "faults") != 0)
        ADD_FAILURE() << "a request broke the protocol: " << answer;
    return NumberAfter(answer, "count");
}

void NetClient::SetUp()
{
    // These fields are static and keep their values from the test before, so they are set afresh
    // before Awake runs.
    gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
    gamenet::NetworkMgr::m_connet_time = 0;
    gamenet::NetworkMgr::_online = false;
    manager = New<gamenet::NetworkMgr>().Get();
    manager->Awake();
    manager->_uid = String::New("u-test");
    manager->_tokenKey = String::New("t-test");
    // Short waits after failed connections: the tests that check the back-off set their own.
    manager->reconnectDelay = 0.01f;
    manager->reconnectDelayMax = 0.08f;
    // Drops what was logged during the setup, so tests that count lines start from none.
    LogLines::Clear();
    // Last, so that TearDown always has its manager: a fixture over this one asserts its SetUp
    // (ASSERT_NO_FATAL_FAILURE) and stops there too.
    ASSERT_TRUE(server.Started());
}

// gtest calls this even after a fatal failure in SetUp. The server member is destroyed later, so
// the client shuts down while the double is still there.
void NetClient::TearDown()
{
    manager->OnApplicationQuit();
}

Ref<pelloran::wexa::WexaSocket> NetClient::Sock()
{
    Ref<pelloran::wexa::WexaSocket> sock = gamenet::NetworkMgr::sock;
    return sock;
}

gamenet::SockState NetClient::State()
{
    return manager->GetConState();
}

void NetClient::Frame()
{
    manager->Update();
}

// On a timeout the captured log goes into the failure message, as it is often the only trace of
// what the I/O threads did.
bool NetClient::FramesUntilState(gamenet::SockState state)
{
    if (PumpUntil([&] { Frame(); }, [&] { return State() == state; }))
        return true;
    std::string log;
    for (const std::string& line : LogLines::Lines())
        log += line + "\n";
    ADD_FAILURE() << "still in state " << int(State()) << "; the log:\n" << log;
    return false;
}

// The count must be exact. With times at 3, it waits for the third line and then fails if a fourth
// is already there.
bool NetClient::FramesUntilLogged(const std::string& line, int times)
{
    const auto count = [&] {
        const std::vector<std::string> lines = LogLines::Lines();
        return int(std::count(lines.begin(), lines.end(), line));
    };
    // The result can be ignored, because the count is checked again just below and a timeout
    // leaves it too low.
    PumpUntil([&] { Frame(); }, [&] { return count() >= times; });
    if (count() == times)
        return true;
    ADD_FAILURE() << "\"" << line << "\" logged " << count() << " times, not " << times;
    return false;
}

// The ASSERT macros return from this helper only, so a caller that has to stop as well must check
// for the failure itself.
void NetClient::ConnectTo(gamenet::ServerType type, int firstId)
{
    const int port = type == gamenet::ServerType::Server_Gate ? server.GatePort() : server.GamePort();
    ASSERT_TRUE(manager->SetServer(String::New("127.0.0.1"), port, type));
    manager->SetConType(type);
    // The address and the type are set before this state, because the frames that follow start the
    // connect with them.
    manager->SetConState(gamenet::SockState::e_tryconnect);
    ASSERT_TRUE(FramesUntilState(gamenet::SockState::e_connect));
    const char* name = type == gamenet::ServerType::Server_Gate ? "GATE" : "GAME";
    // The first request is queued just after the state changes, from the connect's thread.
    std::vector<int> ids;
    // Two conditions are needed: the double has seen the first request, and nothing is left in the
    // send buffer. A test that starts after this does not have leftover requests mixed into its
    // own.
    ASSERT_TRUE(PumpUntil([&] { Frame(); }, [&] {
        ids = server.Requests(name, 0);
        return std::find(ids.begin(), ids.end(), firstId) != ids.end() && Sock()->GetSendBufSize() == 0;
    }));
    // The baseline for later counts: a test that causes a thousand more requests waits for
    // requestsSeen + 1000.
    requestsSeen = int(ids.size());
}

// The handler is added to a static list, so a test that is done with its recorder removes it with
// DelDelegatePacketProc and an equal PacketProc.
Ref<Recorder> NetClient::AddRecorder()
{
    auto recorder = New<Recorder>();
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&Recorder::OnPacket>(recorder));
    return recorder;
}

std::string NetClient::FramesOf(Ref<Recorder> recorder)
{
    return recorder->frames.Get() != nullptr ? String::ToUtf8(recorder->frames.Get()) : std::string();
}

// The condition is tested before the first frame, so one that already holds runs no frame at all.
// Returns false when ten seconds have passed. The steady clock keeps a change of the system time
// from shortening or stretching the wait.
bool PumpUntil(const std::function<void()>& frame, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        frame();
        // A frame of the game loop: the I/O pool threads run in between.
        std::this_thread::yield();
    }
    return true;
}

// The length counts the id's two bytes and the payload, and two hex digits make one byte:
// AnswerFrame(9, "002a") has the length 2 + 2 and gives "00040009002a". Both numbers have to fit
// in 16 bits, since head has room for four digits each.
std::string AnswerFrame(int id, const std::string& payloadHex)
{
    char head[9];
    const size_t length = 2 + payloadHex.size() / 2;
    std::snprintf(head, sizeof(head), "%04zx%04x", length, id);
    return head + payloadHex;
}

std::string HexOf(const std::string& bytes)
{
    std::string text;
    char hex[3];
    // Going through unsigned char keeps a byte such as 0xff from turning into a negative int,
    // which %02x would print as eight digits.
    for (unsigned char c : bytes)
    {
        std::snprintf(hex, sizeof(hex), "%02x", c);
        text += hex;
    }
    return text;
}
}
