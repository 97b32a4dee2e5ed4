// The login scene's log capture and small scripts: the capture file with its byte-order mark, one
// line per message, capture off, a file that cannot be written (capture stops, one warning); the
// on-screen lines; the tips table; the 3:2 rule; the byte trimmer; the answers' logger.

#include "Game/Login/Debuger.tav.h"
#include "Game/Login/LoginManager.tav.h"
#include "Game/Login/LoginUtilities.tav.h"
#include "Game/Login/SdkConector.tav.h"
#include "Game/Login/OutLog.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/ReqServer.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Managed/ClassLibrary/IO.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Net/NetFixture.h"
#include "tests/Tavrec/ManagedText.h"
#include "tests/Tavrec/ThrownBy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <type_traits>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace tavrec::vm;
using ovrintest::M;
using ovrintest::U;
using ovrintest::FileText;
using gamelogin::CDecryption;
using gamelogin::ConfigManager;
using gamelogin::L_shipei;
using gamelogin::NetWorkerMessage;
using gamelogin::OutLog;
using ovrinengine::LogType;
using ovrintest::ThrownBy;
namespace fs = std::filesystem;

namespace
{
std::string s_Folder;
// What EditorCall answers. It outlives the test that sets it, so a test that raises it has to
// lower it again.
bool s_Editor = false;
// Runs on for the whole process; SetUp does not set it back to zero.
int s_Callbacks = 0;

bool EditorCall()
{
    return s_Editor;
}
bool PlayingCall()
{
    return true;
}
// The two flags are ignored: the tests only ask whether a callback was registered.
void CallbackDefinedCall(bool, bool)
{
    ++s_Callbacks;
}
void IgnoreBool(bool)
{
}
// One body serves three setters, the loading priority among them, because its enumeration arrives
// as an integer.
void IgnoreInt(int32_t)
{
}

// Gives each test an empty folder, empty OutLog lists and an empty engine log, and puts the global
// log switch back afterwards.
class LoginScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        downloadstandin::Install();
        // Calls are bound by their full managed signature. The cast drops the C++ type, so the
        // compiler cannot notice a function whose parameters or result do not fit the name; check
        // both together when changing one.
        InternalCalls::Add("OvrinEngine.Application::get_isEditor()", reinterpret_cast<const void*>(&EditorCall));
        InternalCalls::Add("OvrinEngine.Application::get_isPlaying()", reinterpret_cast<const void*>(&PlayingCall));
        InternalCalls::Add("OvrinEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)",
                           reinterpret_cast<const void*>(&CallbackDefinedCall));
        InternalCalls::Add("OvrinEngine.Application::set_runInBackground(System.Boolean)", reinterpret_cast<const void*>(&IgnoreBool));
        InternalCalls::Add("OvrinEngine.Application::set_targetFrameRate(System.Int32)", reinterpret_cast<const void*>(&IgnoreInt));
        InternalCalls::Add("OvrinEngine.Application::set_backgroundLoadingPriority(OvrinEngine.ThreadPriority)",
                           reinterpret_cast<const void*>(&IgnoreInt));
        InternalCalls::Add("OvrinEngine.Screen::set_sleepTimeout(System.Int32)", reinterpret_cast<const void*>(&IgnoreInt));
        // The process id keeps test processes running at the same time apart. A later process can
        // get the same id, so leftovers are removed before the folder is made.
        s_Folder = (fs::temp_directory_path() / ("loginscripts-" + std::to_string(::getpid()))).string();
        fs::remove_all(s_Folder);
        fs::create_directories(s_Folder);
        downloadstandin::s_Persistent = s_Folder;
        // Both lists are static and outlive the OutLog objects; without clearing them the counts
        // below would include entries from earlier tests.
        OutLog::mLines->Clear();
        OutLog::mWriteTxt->Clear();
        nettest::LogLines::Clear();
        // Awake and some of the tests change this global switch, so TearDown needs the value from
        // before.
        saved = gamelogin::Debuger::EnableLog;
    }
    void TearDown() override
    {
        gamelogin::Debuger::EnableLog = saved;
        fs::remove_all(s_Folder);
    }
    std::string Capture() const { return s_Folder + "/outLog.txt"; }

    bool saved = true;
};

TEST_F(LoginScripts, CaptureWritesOneLinePerMessageAfterTheByteOrderMark)
{
    // A file left from before, so that its absence after Start proves a deletion.
    std::ofstream(Capture()) << "last launch";
    Ref<OutLog> log = New<OutLog>();
    // This flag turns capture on here; the next test leaves it unset and no file appears.
    log->test = true;
    log->Awake();
    EXPECT_FALSE(gamelogin::Debuger::EnableLog) << "off outside the editor";
    log->Start();
    EXPECT_FALSE(fs::exists(Capture())) << "each launch starts empty";
    EXPECT_GT(s_Callbacks, 0) << "registered as the log callback";
    // The file is compared only after Update, which does the writing and leaves mWriteTxt empty.
    log->HandleLog(M("first"), M("trace 1"), LogType::Log);
    log->HandleLog(M("a warning"), M(""), LogType::Warning);
    log->HandleLog(M("two\nlines"), M("trace 2"), LogType::Error);
    log->HandleLog(M("\xe4\xb8\xad"), M("trace 3"), LogType::Exception);
    log->Update();
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // written in one piece, the "f" of "first" would become part of the last byte.
    EXPECT_EQ(FileText(Capture()), "\xEF\xBB\xBF" "first\na warning\ntwo\nlines\n\xe4\xb8\xad\n") << "stack traces stay out of the file";
    EXPECT_EQ(OutLog::mWriteTxt->Count(), 0);
    // A second Update must append. A mark written at each opening of the file would show up before
    // "later".
    log->HandleLog(M("later"), M(""), LogType::Assert);
    log->Update();
    EXPECT_EQ(FileText(Capture()), "\xEF\xBB\xBF" "first\na warning\ntwo\nlines\n\xe4\xb8\xad\nlater\n") << "one mark, at the start";
    // Errors and exceptions reach the screen with their traces; the rest does not.
    ASSERT_EQ(OutLog::mLines->Count(), 4);
    // An error takes two entries, message then trace: the error has 0 and 1, the exception 2 and
    // 3. The log, warning and assert messages add none, hence four.
    EXPECT_EQ(U(OutLog::mLines->Get(0).Get()), "two\nlines");
    EXPECT_EQ(U(OutLog::mLines->Get(1).Get()), "trace 2");
    EXPECT_EQ(U(OutLog::mLines->Get(3).Get()), "trace 3");
    log->callAndroid();
    EXPECT_EQ(U(log->avaiMem.Get()), "0");
    EXPECT_EQ(U(log->InactiveMem.Get()), "0");
}

TEST_F(LoginScripts, WithCaptureOffNothingIsCollectedAndTheOldFileStillGoes)
{
    std::ofstream(Capture()) << "last launch";
    // Raised only while Awake runs, since that is where the log switch is decided; Start and the
    // rest run as outside the editor.
    s_Editor = true;
    Ref<OutLog> log = New<OutLog>();
    log->Awake();
    s_Editor = false;
    // The log switch and the capture are separate: this one is on, yet nothing is written below
    // because the test flag is not set.
    EXPECT_TRUE(gamelogin::Debuger::EnableLog) << "on inside the editor";
    log->Start();
    EXPECT_FALSE(fs::exists(Capture()));
    log->HandleLog(M("not kept"), M("t"), LogType::Error);
    log->Update();
    EXPECT_FALSE(fs::exists(Capture()));
    EXPECT_EQ(OutLog::mWriteTxt->Count(), 0);
    EXPECT_EQ(OutLog::mLines->Count(), 2) << "the screen list fills either way";
}

TEST_F(LoginScripts, AFileThatCannotBeWrittenStopsCaptureWithOneWarning)
{
    Ref<OutLog> log = New<OutLog>();
    log->test = true;
    log->Start();
    // Made after Start, which deletes what an earlier launch left under this name.
    fs::create_directories(Capture()); // a folder where the file should be
    log->HandleLog(M("one"), M(""), LogType::Log);
    // Two messages wait for the same Update, so a warning for each failed line would be counted as
    // two.
    log->HandleLog(M("two"), M(""), LogType::Log);
    log->Update();
    EXPECT_TRUE(log->captureStopped);
    // The waiting lines are dropped on failure, not kept for a later attempt.
    EXPECT_EQ(OutLog::mWriteTxt->Count(), 0);
    const auto warnings = nettest::LogLines::Lines();
    int stopped = 0;
    for (const std::string& line : warnings)
        stopped += line.find("log capture stopped") != std::string::npos;
    EXPECT_EQ(stopped, 1);
    // The engine hands the warning back to the callback: it is not collected, nothing is retried.
    log->HandleLog(M("log capture stopped: ..."), M(""), LogType::Warning);
    // Several frames, because a retry in Update would add a further warning on each.
    for (int frame = 0; frame < 3; ++frame)
        log->Update();
    EXPECT_EQ(OutLog::mWriteTxt->Count(), 0);
    // The log was not cleared in between, so this counts the whole test again and must still find
    // the one warning.
    stopped = 0;
    for (const std::string& line : nettest::LogLines::Lines())
        stopped += line.find("log capture stopped") != std::string::npos;
    EXPECT_EQ(stopped, 1);
}

TEST_F(LoginScripts, TheScreenKeepsTheLast21LinesAndJoinsObjects)
{
    Ref<OutLog> log = New<OutLog>();
    for (int i = 0; i < 25; ++i)
        log->HandleLog(M("error " + std::to_string(i)), M("trace " + std::to_string(i)), LogType::Error);
    // The limit counts entries, not errors. 25 errors make 50 entries, numbered 0 to 49, and the
    // last 21 start at 29, which is 2 * 14 + 1: the trace of error 14. Its message has already
    // been cut off.
    ASSERT_EQ(OutLog::mLines->Count(), 21);
    EXPECT_EQ(U(OutLog::mLines->Get(0).Get()), "trace 14");
    EXPECT_EQ(U(OutLog::mLines->Get(20).Get()), "trace 24");
    OutLog::mLines->Clear();
    auto objects = ArrayOf<ObjectRef>::New(3);
    objects->Set(0, ObjectRef(M("a")));
    objects->Set(1, ObjectRef(M("b c")));
    objects->Set(2, ObjectRef(M("")));
    OutLog::Log(objects);
    ASSERT_EQ(OutLog::mLines->Count(), 1);
    // The separator stands between the elements only; the one at the end is there because the
    // third element is empty.
    EXPECT_EQ(U(OutLog::mLines->Get(0).Get()), "a, b c, ");
}

TEST_F(LoginScripts, TheTipsTableReadsRowsAfterTheHeaderAndStopsAtABadId)
{
    // The table is static, so rows loaded earlier would spoil the count.
    ConfigManager::cfg_tip->Clear();
    // Three rows but two ids: the repeated 10013 overwrites its text and does not throw.
    ConfigManager::LoadTips(M("id,text\n10013,mail wrong\n10014,no commas\n10013,mail format\n"));
    EXPECT_EQ(ConfigManager::cfg_tip->Count(), 2);
    EXPECT_EQ(U(ConfigManager::cfg_tip->Get(10013u).Get()), "mail format") << "a later row replaces";
    EXPECT_EQ(U(ConfigManager::cfg_tip->Get(10014u).Get()), "no commas");
    // Ids that are a word, negative or empty fail as a format error, while "22" without a comma
    // has no second cell to read. "3,c" after a bad row is not loaded. The last text shows that
    // the empty rest after the final line break is not taken for a row.
    const struct
    {
        const char* text;
        const char* thrown;
        int kept;
    } bad[] = {
        {"h,t\n1,a\nx,b\n3,c\n", "FormatException", 1},
        {"h,t\n1,a\n-2,b\n", "FormatException", 1},
        {"h,t\n1,a\n,b\n", "FormatException", 1},
        {"h,t\n1,a\n22\n3,c\n", "IndexOutOfRangeException", 1},
        {"h,t\n", "nothing", 0},
    };
    for (const auto& row : bad)
    {
        // Cleared for each text, so that the count is of this text's rows alone.
        ConfigManager::cfg_tip->Clear();
        EXPECT_EQ(ThrownBy([&] { ConfigManager::LoadTips(M(row.text)); }), row.thrown) << row.text;
        EXPECT_EQ(ConfigManager::cfg_tip->Count(), row.kept) << "rows before stay: " << row.text;
    }
}

TEST_F(LoginScripts, TheRatioRuleAndTheByteTrimmer)
{
    // Shown only below 1.5: 149 / 100 is 1.49 and passes, 1500 / 1000 and 960 / 640 are exactly
    // 1.5 and do not. Whole-number division would give 1 for all five screens, so the rule has to
    // keep the fraction.
    const struct
    {
        int width, height;
        bool shown;
    } screens[] = {{1500, 1000, false}, {149, 100, true}, {1024, 768, true}, {1920, 1080, false}, {960, 640, false}};
    for (const auto& row : screens)
        EXPECT_EQ(L_shipei::Shows(row.width, row.height), row.shown) << row.width << "x" << row.height;

    // The lengths lie on both sides of eight, the number of bytes cut off: 9 leaves one byte, 20
    // leaves twelve, and 8 or fewer give an empty array, not null.
    for (int length : {0, 3, 7, 8, 9, 20})
    {
        auto data = ArrayOf<uint8_t>::New(length);
        // Numbered from 1, so the comparison below shows that the bytes go from the end and not
        // from the front.
        for (int i = 0; i < length; ++i)
            data->Data()[i] = uint8_t(i + 1);
        Ref<ArrayOf<uint8_t>> trimmed = CDecryption::Decryption(data);
        ASSERT_EQ(trimmed->Length(), length > 8 ? length - 8 : 0) << length;
        for (int i = 0; i < trimmed->Length(); ++i)
            EXPECT_EQ(trimmed->Data()[i], uint8_t(i + 1));
        EXPECT_NE(trimmed.Get(), data.Get()) << "a new array";
    }
    EXPECT_EQ(ThrownBy([] { CDecryption::Decryption(ArrayRef<uint8_t>()); }), "NullReferenceException");
}

TEST_F(LoginScripts, TheAnswersLoggerNamesEachLoginAnswer)
{
    gamelogin::Debuger::EnableLog = true;
    Ref<NetWorkerMessage> logger = New<NetWorkerMessage>();
    // Works for each message type: the class is taken from the reference's own pointer type, to
    // reach its static Serialize.
    const auto stream = [](auto message) {
        auto memory = New<tavrec::vm::corlib::MemoryStream>();
        std::remove_pointer_t<decltype(message.Get())>::Serialize(memory, message);
        // Writing leaves the position at the end; without the rewind a reader would find no bytes.
        memory->set_Position(0);
        return memory;
    };
    const struct
    {
        int id;
        // A function, so that each message is built only when its row runs, and rows of different
        // message types fit one table.
        std::function<Ref<tavrec::vm::corlib::MemoryStream>()> body;
        const char* line;
    } cases[] = {
        {2, [&] { auto m = New<msg::Login>(); m->set_Result(0); return stream(m); }, "user name error!!!"},
        {2, [&] { auto m = New<msg::Login>(); m->set_Result(1); return stream(m); }, "system error!!!"},
        {9, [&] { auto m = New<msg::CreatePlayer>(); m->set_Flag(1); return stream(m); }, "create player!!"},
        {9, [&] { auto m = New<msg::CreatePlayer>(); m->set_Flag(2); return stream(m); }, "name is used!!"},
        {9, [&] { auto m = New<msg::CreatePlayer>(); m->set_Flag(3); return stream(m); }, "system error!!"},
        {4, [&] { auto m = New<msg::ReqServer>(); m->set_Flag(false); return stream(m); }, "can't connect to server......"},
        {4, [&] { auto m = New<msg::ReqServer>(); m->set_Flag(true); m->set_Ip(M("127.0.0.1")); m->set_Port(8001); return stream(m); }, "8001"},
    };
    for (const auto& row : cases)
    {
        // Ids repeat between rows, so a line left from an earlier row could satisfy the checks of
        // this one.
        nettest::LogLines::Clear();
        logger->AnsNetWork(row.id, row.body());
        EXPECT_TRUE(nettest::LogLines::Contains("Recv Msg from server: id=" + std::to_string(row.id)));
        EXPECT_TRUE(nettest::LogLines::Contains(row.line)) << row.line;
    }
    nettest::LogLines::Clear();
    // An id outside the table with an empty body: one line is logged and nothing is thrown.
    logger->AnsNetWork(77, New<tavrec::vm::corlib::MemoryStream>());
    EXPECT_EQ(nettest::LogLines::Lines().size(), 1u);

    // Its handler goes with it.
    auto handlers = [] { return gamenet::NetworkMgr::sock->_packetProcs->Count(); };
    // Compared with the count before, as the socket may already hold other handlers.
    const int32_t before = handlers();
    logger->Start();
    EXPECT_EQ(handlers(), before + 1);
    logger->OnDestroy();
    EXPECT_EQ(handlers(), before);
}
}

namespace
{
// Compares addresses alone and looks at no native object, so a managed object made by a test does
// not count as null.
bool SameObject(void* a, void* b)
{
    return a == b;
}
}

// After an e-mail login and a store login with capture on, neither the password nor the token is
// in the preferences, the engine log or "outLog.txt"; the keychain holds the password.
TEST_F(LoginScripts, SecretsStayOutOfPreferencesLogsAndTheCaptureFile)
{
    // Objects made here have no native half: alive until set to null.
    InternalCalls::Add("OvrinEngine.Object::CompareBaseObjectsInternal(OvrinEngine.Object,OvrinEngine.Object)",
                       reinterpret_cast<const void*>(&SameObject));
    nettest::Preferences::Clear();
    gamelogin::Debuger::EnableLog = true;
    Ref<OutLog> log = New<OutLog>();
    log->test = true;
    log->Start();
    gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
    Ref<gamenet::NetworkMgr> manager = New<gamenet::NetworkMgr>();
    manager->Awake();
    Ref<gamelogin::LoginManager> login = New<gamelogin::LoginManager>();
    // The store's answer below needs a live manager: OnLoginSuccess ignores its text while
    // LoginManager::instance is null.
    login->Awake();
    // Without this TogoGame returns with nothing changed, and the searches for the password would
    // prove nothing.
    login->autoBase = New<gamelogin::L_AutoLoginbase>().Get();
    const char* const kPassword = "pw-Secret-71";
    const char* const kToken = "tk-Secret-93";
    login->TogoGame(M("abcd@mail.com"), M(kPassword), 1);
    login->OnSaveAccout();
    Ref<gamelogin::Receive> receive = New<gamelogin::Receive>();
    // Account, token and platform, parted by colons: "12345s", the token and 3.
    receive->OnLoginSuccess(M((std::string("12345s:") + kToken + ":3").c_str()));
    receive->OnLoginSuccess(M((std::string("12345s") + kToken).c_str())); // refused: no colon
    // The second save replaces the e-mail password under the same keychain key, which is why the
    // token is expected there at the end.
    login->OnSaveAccout();
    // The engine hands every line to the capture.
    for (const std::string& line : nettest::LogLines::Lines())
        log->HandleLog(M(line.c_str()), M(""), LogType::Log);
    log->Update();
    // Stops the test here if no file was written, as a search in missing text would find no secret
    // either.
    ASSERT_TRUE(fs::exists(Capture()));
    const std::string captured = FileText(Capture());
    EXPECT_NE(captured.find("SaveAccout"), std::string::npos) << "the capture ran";
    for (const char* secret : {kPassword, kToken})
    {
        SCOPED_TRACE(secret);
        EXPECT_EQ(captured.find(secret), std::string::npos);
        for (const std::string& line : nettest::LogLines::Lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // Keys that were not written are skipped; those present are searched for the secret
        // anywhere in their value.
        for (const char* key : {"Account", "AccType", "PassWord", "Server1", "Server2", "Server3", "Server4"})
            if (nettest::Preferences::Has(key))
                EXPECT_EQ(nettest::Preferences::Get(key).find(secret), std::string::npos) << key;
    }
    // Stricter than the loop above: the key must not exist at all, whatever it might hold.
    EXPECT_FALSE(nettest::Preferences::Has("PassWord"));
    EXPECT_EQ(U(gamelogin::Keychain::Load(M("PassWord")).Get()), kToken) << "the last login's secret, in the keychain";
    // The static instance and the keychain entry would both outlast this test and be found by
    // later ones.
    gamelogin::LoginManager::instance = nullptr;
    gamelogin::Keychain::Delete(M("PassWord"));
}
