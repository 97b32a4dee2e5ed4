/*
 * Keeps the client connected, first to a gate server and then to a game server, and passes
 * received messages to their answer handlers. Start loads the account, sets the gate's end point
 * and asks for the first connection; after that Update drives the connection by acting once a
 * frame on the shared socket state. A lost or silent connection is closed and sent back through
 * e_disconnect to e_tryconnect, each failure lengthening the wait until a first frame clears the
 * count. The pool thread writes the state as well, so it is read and changed through shared
 * accesses. Developer builds add debug keys on top.
 */
#include "Game/Net/NetworkMgr.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/Net/DeveloperBuild.h"
#include "Game/Net/GateAddress.h"
#include "Game/Net/SharedValue.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIGlobalDump.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace gamenet
{
namespace
{
constexpr int32_t kServerListId = 7;

void Log(const std::string& text)
{
    gamelogin::Debuger::Log(String::New(text.c_str()));
}

// "Recv Msg from server: id=" and the decimal id: made once for each id the dispatcher handles or
// may (below the handlers' table size), every time for any other. The dispatcher's thread only.
StringRef ReceivedLine(int32_t id)
{
    constexpr int32_t kKeptIds = 1024;
    // Held for the whole run and never deleted. The scanned vector lets the collector see the
    // strings, which a plain vector of pointers would hide from it.
    static auto* kept = new tavrec::gc::ScannedVector<TavrecString*>(size_t(kKeptIds), nullptr);
    // The range is tested before the index is used: a negative id cast to size_t would land far
    // outside the table.
    if (id >= 0 && id < kKeptIds && (*kept)[size_t(id)] != nullptr)
        return (*kept)[size_t(id)];
    StringRef line = String::New(("Recv Msg from server: id=" + std::to_string(id)).c_str());
    if (id >= 0 && id < kKeptIds)
        (*kept)[size_t(id)] = line.Get();
    return line;
}

const char* NameOf(SockState state)
{
    switch (state)
    {
    case SockState::e_none: return "e_none";
    case SockState::e_disconnect: return "e_disconnect";
    case SockState::e_tryconnect: return "e_tryconnect";
    case SockState::e_connect: return "e_connect";
    case SockState::e_free: return "e_free";
    case SockState::e_connecting: return "e_connecting";
    }
    return "?";
}

constexpr const char* kAccountKey = "Account";
constexpr const char* kPasswordKey = "PassWord";
constexpr const char* kAccountTypeKey = "AccType";

// 128 bits from the system's random source as 32 hex digits: neither guessable from the time of
// the first start nor from a shipped value.
std::string RandomHex128()
{
    std::random_device source;
    std::string text;
    char hex[9];
    for (int i = 0; i < 4; ++i)
    {
        // Each draw is padded to eight digits, so 0x1f becomes 0000001f and four draws always make
        // 32. The buffer's ninth byte is for the terminator.
        std::snprintf(hex, sizeof(hex), "%08x", static_cast<unsigned>(source()));
        text += hex;
    }
    return text;
}

// The screens' names by value (the screens' enumeration UI).
constexpr const char* kScreenNames[] = {
    "LOGIN", "MAIN", "HERO", "JEWEL", "HEROLVUP", "HEROADVANCE", "TEAM", "BACKPACK", "ACTIVITY", "TASK", "ACHIEVEMENT",
    "SHOP", "DUNGEON", "ALTAR", "EMAIL", "ARENA", "FIGHTING", "EQINTENSIFY", "EQREFINE", "EQEVOLUTION", "CITY", "CHAT",
    "FRIEND", "HOF", "ACIVITYFB", "VIP", "HEROARMS", "BOSS", "FIGHTREADY", "RUNE", "DUNGEONSECTION", "ITEMCOMPOUND", "VS",
    "TEAMPVP", "PVPCHAT", "LEVELUPREWARDS", "CHECKIN", "LUCKYROOLER", "WANTED", "DAILYQUIZ", "LIVENESS", "ONLINEREWARDS",
    "MONCHECKIN", "CHECKERBOARD", "OPENSERVICEACTIVITY", "GROWUP"};

std::string ScreenName(gameui::UI screen)
{
    // A negative value becomes a huge size_t, so one comparison sends values on either side of the
    // table to the plain number.
    const auto value = size_t(screen);
    return value < std::size(kScreenNames) ? kScreenNames[value] : std::to_string(int32_t(screen));
}

constexpr int32_t kSetTestAccountId = 191;
constexpr int32_t kCollectGoldId = 213;
// An exclusive end: OpenSection sends requests while sec is below it, so 10150 is the last section
// opened.
constexpr uint32_t kLastSection = 10151;

const char* NameOf(ServerType type)
{
    return type == ServerType::Server_Game ? "Server_Game" : "Server_Gate";
}
}

double NetworkMgr::NowBody()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so the timeouts and retry
    // times built on it hold. The result is in seconds and only differences mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Ref<NetworkMgr> NetworkMgr::get_instanceBody()
{
    return _instance.Get();
}

void NetworkMgr::AddDelegatePacketProcBody(Ref<pelloran::wexa::PacketProc> pktproc)
{
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    socket->AddPacketProcs(pktproc);
}

void NetworkMgr::DelDelegatePacketProcBody(Ref<pelloran::wexa::PacketProc> pktproc)
{
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    socket->DelPacketProcs(pktproc);
}

// Registered with the socket in Start. A message first clears the reconnect notice and is then
// handed to the handler found for its id; an id without a handler is ignored.
void NetworkMgr::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // Tested here so that no log line is built while logging is off.
    if (gamelogin::Debuger::EnableLog)
        gamelogin::Debuger::Log(ReceivedLine(id));
    // Any answer shows the connection alive.
    if (Ref<gameui::UIBoxManager> box = gameui::UIBoxManager::instance; box.Get() != nullptr && box->IsReconnectShowing())
        box->ShowReconnect(false);
    // Set while the F3 key opens sections in bulk: the answers are then dropped, but only after
    // the reconnect notice has been dealt with.
    if (gameui::UIGlobal::openSection)
        return;
    if (answers::Handler handle = answers::FindAnswer(id))
        handle(this, body);
}

// Changes only the stored end point, which Connect picks up on its next attempt. The address and
// port are both checked before the assignment, so on failure the earlier end point stays and false
// is returned.
bool NetworkMgr::SetServer(StringRef ip, int32_t port, ServerType type)
{
    try
    {
        auto address = tavrec::vm::system::IPAddress::Parse(ip);
        Log(std::string("Set =====>") + NameOf(type));
        // The end point checks the port: one above 65,535 is refused like a bad address.
        auto endPoint = New<tavrec::vm::system::IPEndPoint>(address, port);
        if (type == ServerType::Server_Game)
            epGame = endPoint;
        else
            epGate = endPoint;
        return true;
    }
    catch (const TavrecExceptionWrapper& error)
    {
        Ref<TavrecException> exception = error.GetException();
        Log(exception != nullptr && exception->message != nullptr ? String::ToUtf8(exception->message) : std::string());
        Log("地址错了");
        return false;
    }
}

// Closes the connection and leaves the rest to Update, which resets the socket in e_disconnect and
// connects again in e_tryconnect, once any retry delay has passed.
void NetworkMgr::Reconnect(ServerType type)
{
    Log("Reconnect");
    // Asked for, the reconnect judges no connection: one that failed was counted already.
    m_awaitingFrame = false;
    // Must be set before the state becomes e_disconnect: without the flag Update takes the
    // connection as lost and parks it in e_free.
    m_bReconnect = true;
    _curConnType = type;
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    socket->CloseSocket(false);
    SetConState(SockState::e_disconnect);
    Log(NameOf(GetConState()));
}

void NetworkMgr::ReconnectGateServer()
{
    // Builds the end point anew from GateIP and GatePort, so the reconnect goes to the configured
    // gate.
    SetServer(GateIP, GatePort, ServerType::Server_Gate);
    Reconnect(ServerType::Server_Gate);
}

void NetworkMgr::SetReconnect()
{
    // Leaves the state alone; Update acts on the flag when it next finds e_disconnect or e_free.
    m_bReconnect = true;
}

void NetworkMgr::SetConState(SockState state)
{
    // The pool thread sets it too (a connect or receive that completes): one exchange, logged with
    // the state it replaced.
    const SockState before = ExchangeShared(_state, state);
    Log(std::string("SetconState :") + NameOf(before) + "--->" + NameOf(state));
}

SockState NetworkMgr::GetConState()
{
    return LoadShared(_state);
}

bool NetworkMgr::Connect()
{
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    // The end point is chosen on each attempt, so a change of server type takes effect at the next
    // try.
    if (_curConnType == ServerType::Server_Game)
    {
        Log("game server connetct.....");
        socket->SetIPEP(epGame);
    }
    else
    {
        Log("gate connetct.....");
        socket->SetIPEP(epGate);
    }
    return socket->Connect();
}

// Sends the first request of a new connection: the login to a game server, or the request for the
// server list to a gate. Only the game server marks the client online.
bool NetworkMgr::EditorConnected()
{
    Ref<networksendhandler::SendHandler> sender = m_pSend;
    if (_curConnType == ServerType::Server_Game)
    {
        StoreShared(_online.Get(), true);
        sender->SEND_CG_REQ_LOGIN();
    }
    else
        sender->SEND_CG_REQ_MSGID(kServerListId);
    return true;
}

// The wait doubles with each failure up to the cap. With a base of 1 s and a cap of 30 s, failures
// 1, 2, 3 and 6 give 1, 2, 4 and 30 s, the last cut down from 32. Negative settings count as 0,
// and no failures means no wait.
float NetworkMgr::RetryDelay(int32_t failures)
{
    if (failures <= 0)
        return 0.0f;
    const double longest = std::max(double(reconnectDelayMax), 0.0);
    double delay = std::max(double(reconnectDelay), 0.0);
    for (int32_t i = 1; i < failures && delay < longest; ++i)
        delay *= 2;
    return float(std::min(delay, longest));
}

void NetworkMgr::ReconnectAfterFault(StringRef reason)
{
    Log(reason.Get() != nullptr ? String::ToUtf8(reason.Get()) : std::string());
    // Cleared because the failure is counted right here; left set, e_tryconnect could count the
    // same connection again.
    m_awaitingFrame = false;
    NoteFailedConnection(Now());
    StoreShared(_online.Get(), false);
    // The server type is kept, so a lost game server is tried again rather than the gate.
    Reconnect(_curConnType);
}

void NetworkMgr::NoteFailedConnection(double now)
{
    // A storm of failures is logged when it starts and, with its count, when it ends.
    if (m_failures < std::numeric_limits<int32_t>::max())
        m_failures = m_failures + 1;
    const float delay = RetryDelay(m_failures);
    // Update stays in e_tryconnect without connecting until this time is reached.
    m_retryAt = now + double(delay);
    if (m_failures == 1)
    {
        char text[96];
        std::snprintf(text, sizeof text, "connection failed: connecting again after %g s, then backing off", delay);
        Log(text);
    }
}

ServerType NetworkMgr::get_curConnType()
{
    return _curConnType;
}

void NetworkMgr::SetConType(ServerType conn)
{
    _curConnType = conn;
}

// Writes the three account fields as they stand in memory. A null password removes the keychain
// entry, so an old password is not left beside a new account name.
void NetworkMgr::SaveAccount()
{
    ovrinengine::PlayerPrefs::SetString(String::New(kAccountKey), Account);
    ovrinengine::PlayerPrefs::SetInt(String::New(kAccountTypeKey), AccType);
    // The password lives in the keychain only.
    if (PassWord.Get() != nullptr)
        gamelogin::Keychain::Save(String::New(kPasswordKey), PassWord);
    else
        gamelogin::Keychain::Delete(String::New(kPasswordKey));
}

// Replaces name and password together and saves them at once, so the stored pair always matches.
// The earlier account's name and password are overwritten.
void NetworkMgr::MakeFreshAccount()
{
    Account = String::New(RandomHex128().c_str());
    PassWord = String::New(RandomHex128().c_str());
    AccType = 1;
    SaveAccount();
}

void NetworkMgr::Awake()
{
    _instance = this;
}

void NetworkMgr::Start()
{
    // No built-in credentials. A first start makes a random account name and a random password,
    // the password kept in the keychain only (a preference from an older build moves there).
    if (ovrinengine::PlayerPrefs::HasKey(String::New(kAccountKey)))
        Account = ovrinengine::PlayerPrefs::GetString(String::New(kAccountKey));
    else
    {
        // The new name is stored straight away, so the next start finds the same account.
        Account = String::New(RandomHex128().c_str());
        ovrinengine::PlayerPrefs::SetString(String::New(kAccountKey), Account);
    }
    // Gives null when the keychain has no password; the steps below then fill it.
    PassWord = gamelogin::Keychain::Load(String::New(kPasswordKey));
    if (ovrinengine::PlayerPrefs::HasKey(String::New(kPasswordKey)))
    {
        // A password found in the preferences wins over the keychain's. It is deleted there only
        // after the keychain has been given it.
        PassWord = ovrinengine::PlayerPrefs::GetString(String::New(kPasswordKey));
        gamelogin::Keychain::Save(String::New(kPasswordKey), PassWord);
        ovrinengine::PlayerPrefs::DeleteKey(String::New(kPasswordKey));
    }
    // Still null means that neither store had a password.
    if (PassWord.Get() == nullptr)
    {
        PassWord = String::New(RandomHex128().c_str());
        gamelogin::Keychain::Save(String::New(kPasswordKey), PassWord);
    }
    if (ovrinengine::PlayerPrefs::HasKey(String::New(kAccountTypeKey)))
        AccType = ovrinengine::PlayerPrefs::GetInt(String::New(kAccountTypeKey));
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    socket->Reset();
    // The delegate is kept and registered once; a second registration would have each message
    // handled twice.
    if (m_answers.Get() == nullptr)
    {
        m_answers = pelloran::wexa::PacketProc::New<&NetworkMgr::AnsNetWork>(this);
        AddDelegatePacketProc(m_answers);
    }
    Log("network start...");
    // The player's -gate setting takes the place of the level's gate (a double's, a real server's).
    if (std::string host; ParseGateAddress(GetFirstCommandLineValue("gate"), host, GatePort))
        GateIP = String::New(host.c_str());
    // Comes after the -gate setting has been read. Text that does not parse leaves GateIP and
    // GatePort untouched, and the level's values are used.
    SetServer(GateIP, GatePort, ServerType::Server_Gate);
    _curConnType = ServerType::Server_Gate;
    // Nothing connects here: the next Update finds this state and makes the first attempt.
    SetConState(SockState::e_tryconnect);
}

void NetworkMgr::Update()
{
    DebugKeys(1);
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    // Read once, so the retry, timeout and heartbeat checks of a frame compare with the same
    // moment.
    const double now = Now();
    // Without a socket no state acts; the heartbeat and the keys still run.
    switch (socket.Get() == nullptr ? SockState::e_none : GetConState())
    {
    case SockState::e_disconnect:
        socket->Reset();
        if (m_bReconnect)
        {
            // The flag serves for one reconnect. A later drop with no new request goes to e_free
            // and marks the client offline.
            m_bReconnect = false;
            SetConState(SockState::e_tryconnect);
        }
        else
        {
            SetConState(SockState::e_free);
            ovrinengine::Debug::Log(String::New("lost server"));
            StoreShared(_online.Get(), false);
        }
        break;
    case SockState::e_tryconnect:
        // The connection made before ended (refused, reset, timed out) before its first frame.
        if (m_awaitingFrame)
        {
            // Cleared so that the frames spent waiting for m_retryAt do not count the same failure
            // again.
            m_awaitingFrame = false;
            NoteFailedConnection(now);
        }
        // The state stays as it is, so the test is repeated each frame. After a good connection
        // m_retryAt is 0 and the attempt starts at once.
        if (now < m_retryAt)
            break;
        Log("e_tryconnect");
        // Set before the attempt, so one that fails immediately is still counted on the next pass.
        m_awaitingFrame = true;
        Connect();
        break;
    case SockState::e_connect:
        socket->Proc();
        // Proc can run handlers that change the connection, as OnChangeServer does through
        // ReconnectGateServer. The state is read again so that the checks below do not judge a
        // connection already closed.
        if (GetConState() != SockState::e_connect)
            break;
        if (m_awaitingFrame && socket->get_FramesSinceConnect() > 0)
        {
            // The first good frame ends the back-off.
            m_awaitingFrame = false;
            if (m_failures > 0)
                Log("connection back after " + std::to_string(m_failures) +
                    (m_failures == 1 ? " failed connection" : " failed connections"));
            m_failures = 0;
            m_retryAt = 0;
        }
        // A game server that sends nothing for several heartbeats is taken as lost (a half-open
        // connection or a hung server), and a gate that sends no server list as stuck.
        if (_curConnType == ServerType::Server_Game &&
            now - socket->get_LastFrameTime() > double(heartbeatInterval) * silentHeartbeats)
            ReconnectAfterFault(String::New("game server silent: reconnecting"));
        else if (_curConnType == ServerType::Server_Gate && m_awaitingFrame &&
                 now - socket->get_LastFrameTime() > double(serverListTimeout))
            ReconnectAfterFault(String::New("gate server sent no server list: reconnecting"));
        break;
    case SockState::e_free:
        // Goes by way of e_disconnect rather than straight to e_tryconnect, so that the socket is
        // reset first.
        if (m_bReconnect)
            SetConState(SockState::e_disconnect);
        break;
    case SockState::e_connecting:
        // Closing the socket ends the pending connect, which then counts as a failure.
        if (now - socket->get_ConnectStarted() > double(connectTimeout))
        {
            socket->CloseSocket(false);
            socket->ConnectFailed(String::New("connect timed out"));
        }
        break;
    case SockState::e_none:
        break;
    }
    if (_curConnType == ServerType::Server_Game && now > m_time)
    {
        // Counted from now and not from the previous due time, so a long pause is followed by one
        // heartbeat, not a burst. With an interval of 5 s, a heartbeat sent at 100 s is followed
        // by one after 105 s.
        m_time = now + double(heartbeatInterval);
        Ref<networksendhandler::SendHandler> sender = m_pSend;
        sender->SEND_CG_REQ_MSGID(pelloran::wexa::WexaSocket::kHeartBeatId);
    }
    // A scene switch an answer asked for, after every answer of the frame is in.
    gameui::UIGlobal::StartPendingLoad();
    // The second key group runs after the frame's network work, the first before it.
    DebugKeys(2);
}

// Group 1 holds the keys handled before the socket is served and returns early; any other value
// runs the second set. Outside developer builds the method returns at once.
void NetworkMgr::DebugKeys(int32_t group)
{
    if constexpr (!kDeveloperBuild)
        return;
    using ovrinengine::Input;
    using ovrinengine::KeyCode;
    Ref<networksendhandler::SendHandler> sender = m_pSend;
    if (group == 1)
    {
        if (Input::GetKeyDown(KeyCode::Escape))
        {
            Log("Quit");
            ovrinengine::Application::Quit();
        }
        if (Input::GetKeyDown(KeyCode::F4))
        {
            Ref<corlib::List<gameui::UI>> open = gameui::UIGlobal::openUI;
            for (int32_t i = 0; open.Get() != nullptr && i < open->Count(); ++i)
                Log(ScreenName(open->Get(i)));
        }
        // The client's state as JSON, for a script run to compare with the server's.
        if (Input::GetKeyDown(KeyCode::F10))
            gameui::LogUIGlobalState();
        if (Input::GetKeyDown(KeyCode::F7))
            sender->SEND_CG_REQ_REQ_ADD_GOLD(30u);
        if (Input::GetKeyDown(KeyCode::F8))
            sender->SEND_CG_REQ_REQ_ADD_GOLD(198u);
        if (Input::GetKeyDown(KeyCode::F3))
        {
            // Stops a run already going, so pressing F3 again does not leave two timers sending
            // requests.
            CancelInvoke(String::New("OpenSection"));
            // Mutes the answer handlers in AnsNetWork before the flood of section answers begins.
            gameui::UIGlobal::openSection = true;
            sender->SEND_CG_REQ_ADD_ITEM(1003u, 1350u);
            // The first section goes out at once and the rest every 0.1 s. The test after it
            // starts no timer when that call has already reached the end.
            OpenSection();
            if (sec < kLastSection)
                InvokeRepeating(String::New("OpenSection"), 0.1f, 0.1f);
        }
        return;
    }
    if (Input::GetKeyDown(KeyCode::B))
        sender->SEND_CG_REQ_BROAD_CAST(String::New("广播提示：老豆，家姐又嘿滴偷惹食！"));
    if (Input::GetKeyDown(KeyCode::F2))
        sender->SEND_CG_REQ_MSGID(kSetTestAccountId);
    if (Input::GetKeyDown(KeyCode::Alpha2))
        sender->SEND_CG_REQ_MSGID(kCollectGoldId);
    if (Input::GetKeyDown(KeyCode::F9))
    {
        // Outside a battle there is no manager to skip.
        if (Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance; battle.Get() != nullptr)
            battle->OnJumpOver();
    }
}

// Requests the start and the finish of one section and moves on to the next. InvokeRepeating and
// CancelInvoke find it by its name as text, so a rename must change those strings too.
void NetworkMgr::OpenSection()
{
    if constexpr (!kDeveloperBuild)
        return;
    // Reached when F3 is pressed after a finished run: the notice is shown again and nothing is
    // sent.
    if (sec >= kLastSection)
    {
        gameui::UIPopupManager::ConfirmTips(gameui::ConfirmType(0), String::New("恭喜您"), String::New("您已开通全部关卡，请重新登录游戏！！"));
        CancelInvoke(String::New("OpenSection"));
        return;
    }
    Ref<networksendhandler::SendHandler> sender = m_pSend;
    sender->SEND_CG_REQ_START_DUNGEON(sec);
    sender->SEND_CG_REQ_FINISH_DUNGEON(sec, 1u, 3u);
    sec = sec + 1;
    // After section 10150 is sent, sec becomes 10151, so the notice appears and the timer stops in
    // that same call.
    if (sec >= kLastSection)
    {
        gameui::UIPopupManager::ConfirmTips(gameui::ConfirmType(0), String::New("恭喜您"), String::New("您已开通全部关卡，请重新登录游戏！！"));
        CancelInvoke(String::New("OpenSection"));
    }
}

void NetworkMgr::OnApplicationPause(bool ispause)
{
    if (ispause)
    {
        Log("从前台到后台执行的操作");
        return;
    }
    Log("从后台到前台执行的操作");
    // Only the return to the foreground needs work: the local time is brought up to date after the
    // time spent in the background.
    gameui::UITimer::UpdateLocalTime();
}

void NetworkMgr::OnApplicationQuit()
{
    Ref<pelloran::wexa::WexaSocket> socket = sock;
    // The socket may not exist at this point, and the instance must be cleared either way.
    if (socket.Get() != nullptr)
    {
        Log("Application quit ,clean socket resource");
        socket->CloseSocket(true);
    }
    // From here get_instance gives null, so callers that can run during shutdown must check it.
    _instance = nullptr;
}
}
