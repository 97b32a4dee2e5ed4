// The script log: Debug's levels and null messages, and StackTraceUtility's texts.

#include "Managed/Engine/Application/Debug.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/corlib/Reflection.h"
#include "libtavrec/vm/String.h"

#include <functional>
#include <thread>

namespace ovrintest
{
namespace
{
using ovrinengine::Debug;
using ovrinengine::StackTraceUtility;
namespace String = tavrec::vm::String;

// Adds nothing to BridgeTest; the name of its own only groups the log tests under one suite.
class DebugLogTest : public BridgeTest
{
};

// A table drives the calls: each row names a call, the exception type expected from it and, when
// nothing is raised, the single entry it must leave. The null rows differ by overload, so
// LogError(null) logs "Null" while LogError(null, context) raises.
TEST_F(DebugLogTest, EachCallLogsAtItsTypeAndNullMessagesAsThePartsTableSays)
{
    GameObject& gameObject = MakeGameObject("context");
    // The managed wrapper is fetched by the instance ID of the native object, so the ID in an
    // entry can be compared with gameObject.GetInstanceID().
    auto context = static_cast<ovrinengine::Object*>(ToManagedObject(ScriptingWrapperForInstanceID(gameObject.GetInstanceID())));
    const auto text = String::New("hello");
    const struct
    {
        const char* what;
        std::function<void()> call;
        // ThrownBy gives the word "nothing" for a call that returns normally, so this text also
        // decides which checks a row gets.
        const char* thrown;
        const char* message; // logged, when nothing is thrown
        LogType type;
        // 0 is what a call without a context object is expected to log.
        int instanceID;
    } cases[] = {
        {"Log", [&] { Debug::Log(text); }, "nothing", "hello", kLogTypeLog, 0},
        {"Log(null)", [] { Debug::Log(nullptr); }, "nothing", "Null", kLogTypeLog, 0},
        {"Log(null, context)", [&] { Debug::Log(nullptr, context); }, "nothing", "Null", kLogTypeLog, gameObject.GetInstanceID()},
        {"LogWarning", [&] { Debug::LogWarning(text, context); }, "nothing", "hello", kLogTypeWarning, gameObject.GetInstanceID()},
        {"LogWarning(null)", [] { Debug::LogWarning(nullptr); }, "NullReferenceException", "", kLogTypeWarning, 0},
        {"LogWarning(null, context)", [&] { Debug::LogWarning(nullptr, context); }, "NullReferenceException", "", kLogTypeWarning, 0},
        {"LogError", [&] { Debug::LogError(text); }, "nothing", "hello", kLogTypeError, 0},
        {"LogError(null)", [] { Debug::LogError(nullptr); }, "nothing", "Null", kLogTypeError, 0},
        {"LogError(null, context)", [&] { Debug::LogError(nullptr, context); }, "NullReferenceException", "", kLogTypeError, 0},
    };
    for (const auto& row : cases)
    {
        // A new capture for each row keeps earlier rows' entries out, so the size checks below
        // count this call alone.
        LogCapture log;
        EXPECT_EQ(ThrownBy(row.call), row.thrown) << row.what;
        const auto entries = log.Entries();
        // A call that raises must do so before it logs. The continue is needed because such a row
        // has no entries[0] to look at.
        if (std::string(row.thrown) != "nothing")
        {
            EXPECT_TRUE(entries.empty()) << row.what;
            continue;
        }
        // ASSERT ends the test on a mismatch, which keeps the indexing below off an empty list.
        ASSERT_EQ(entries.size(), 1u) << row.what;
        EXPECT_EQ(entries[0].message, row.message) << row.what;
        EXPECT_EQ(LogTypeForMode(entries[0].mode), row.type) << row.what;
        EXPECT_EQ(entries[0].instanceID, row.instanceID) << row.what;
        // The entry names no source rather than the engine's stub.
        EXPECT_EQ(entries[0].file, "") << row.what;
        EXPECT_EQ(entries[0].line, 0) << row.what;
        EXPECT_NE(log.ConsoleText().find(" \n(Filename:  Line: 0)\n\n"), std::string::npos) << row.what << log.ConsoleText();
    }
    // Any level but 0 and 1 is an error; an exception logs as an exception.
    LogCapture log;
    // The internal call takes the level as a plain number, which lets 7 reach the fallback to
    // error.
    Debug::Calls::Internal_Log::Call(7, text, nullptr);
    Debug::LogException(tavrec::vm::Exception::CreateInvalidOperation("broken"));
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(LogTypeForMode(entries[0].mode), kLogTypeError);
    EXPECT_EQ(LogTypeForMode(entries[1].mode), kLogTypeException);
    EXPECT_NE(entries[1].message.find("broken"), std::string::npos);
}

// Logs a warning from inside the script method that records "Ping", or with no source location.
int s_PingLogMode = 0;
// Set as the bridge hook, it runs while the script method is still on the stack, so the entry can
// pick up a managed trace. The mode comes through s_PingLogMode because the hook's parameters have
// no place for it.
void LogFromPing(bridgetest::MonoBehaviour*, const char* what)
{
    // Wrapping in std::string compares the characters; comparing two const char* would compare
    // addresses.
    if (std::string(what) == "Ping")
        LogEngineMessage("from a script", 0, "Engine/Part.cpp", 12, s_PingLogMode);
}

TEST_F(DebugLogTest, AnEntryLoggedUnderAScriptCarriesItsManagedTraceAndTheSourceUnlessItsModeSaysNot)
{
    GameObject& gameObject = MakeGameObject("tracer");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"));
    Frame();
    bridgetest::BridgeHook() = &LogFromPing;
    // The two flags differ in reach: NoSourceLocation takes away the location and leaves the
    // trace, while NoStackTrace is expected to take away both.
    const struct
    {
        int mode;
        bool traced;
        bool located;
    } cases[] = {
        {kLogModeWarning, true, true},
        {kLogModeWarning | kLogModeNoSourceLocation, true, false},
        {kLogModeWarning | kLogModeNoStackTrace, false, false},
    };
    for (const auto& row : cases)
    {
        // Must be set before the call below, since the hook reads it during Ping.
        s_PingLogMode = row.mode;
        LogCapture log;
        behaviour.CallParameterlessMethodByName("Ping");
        const std::string console = log.ConsoleText();
        // Comparing the search result with npos gives a bool, so one line checks presence in some
        // rows and absence in others.
        EXPECT_EQ(console.find("Recorder:Ping()\n") != std::string::npos, row.traced) << row.mode << console;
        EXPECT_EQ(console.find("[Engine/Part.cpp line 12]") != std::string::npos, row.located) << row.mode << console;
    }
    // The hook outlives this test unless cleared, and a later Ping would then log through it.
    bridgetest::BridgeHook() = nullptr;
    // Off the script, an entry has no managed trace.
    LogCapture log;
    // Same location and mode as the first row, but with no script running the bracketed location
    // is expected to be missing too.
    LogEngineMessage("plain", 0, "Engine/Part.cpp", 12, kLogModeWarning);
    EXPECT_EQ(log.ConsoleText().find("line 12]"), std::string::npos) << log.ConsoleText();
}

// What a script's Ping sees of its own stack, formatted from a trace it makes.
std::string s_FormattedInPing;
// The trace has to be made inside Ping, while its frame exists. Calls reported under other names
// leave the stored text alone.
void TraceFromPing(bridgetest::MonoBehaviour*, const char* what)
{
    if (std::string(what) != "Ping")
        return;
    // Kept as UTF-8 in a std::string, so the test can read it after Ping has returned without
    // holding a managed string.
    s_FormattedInPing =
        String::ToUtf8(StackTraceUtility::ExtractFormattedStackTrace(tavrec::vm::New<tavrec::vm::corlib::StackTrace>(0, true)));
}

// rfind(text, 0) == 0 is a prefix test: Ping must be the first line, and whatever frames called it
// may follow.
TEST_F(DebugLogTest, AScriptFormatsATraceOfItsOwnFramesInnermostFirst)
{
    GameObject& gameObject = MakeGameObject("tracer");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("Recorder"));
    Frame();
    bridgetest::BridgeHook() = &TraceFromPing;
    behaviour.CallParameterlessMethodByName("Ping");
    bridgetest::BridgeHook() = nullptr;
    // The trace's own constructor is not a frame of the caller's.
    EXPECT_EQ(s_FormattedInPing.rfind("Recorder:Ping()\n", 0), 0u) << s_FormattedInPing;
    // Skipping every frame leaves nothing; a null trace raises.
    const auto none = tavrec::vm::New<tavrec::vm::corlib::StackTrace>(1 << 20, true);
    // Skipping 1048576 frames passes the end of the stack: the count stops at 0 instead of going
    // negative, and asking for frame 0 gives null instead of raising.
    EXPECT_EQ(none->get_FrameCount(), 0);
    EXPECT_EQ(none->GetFrame(0).Get(), nullptr);
    EXPECT_EQ(String::ToUtf8(StackTraceUtility::ExtractFormattedStackTrace(none)), "");
    EXPECT_EQ(ThrownBy([] { StackTraceUtility::ExtractFormattedStackTrace(nullptr); }), "NullReferenceException");
}

TEST_F(DebugLogTest, AScriptExceptionsEntryCarriesItsTextTracesAndNoSourceFile)
{
    LogCapture log;
    // The prefix goes in front of the "type: message" text, and 3 must come back unchanged as the
    // entry's instance ID.
    LogScriptingException(tavrec::vm::Exception::CreateInvalidOperation("broken"), 3, "Prefix: ");
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Prefix: InvalidOperationException: broken");
    // Unlike the Debug::Log entries, with "" and 0, an exception entry has this fixed text as its
    // file and -1 as its line.
    EXPECT_EQ(entries[0].file, "currently not available on tavrec");
    EXPECT_EQ(entries[0].line, -1);
    EXPECT_EQ(entries[0].instanceID, 3);
}

TEST_F(DebugLogTest, TheHandlerSeesEachTypeButNotWhatItLogsItselfWhichIsStillPrinted)
{
    auto receiver = tavrec::vm::New<bridgetest::LogReceiver>();
    ovrinengine::Application::RegisterLogCallback(ovrinengine::LogCallback::New<&bridgetest::LogReceiver::OnLog>(receiver));
    // Drops events recorded so far, so the comparison below sees only the four calls that follow.
    TakeEvents();
    LogCapture log;
    Debug::Log(String::New("a"));
    Debug::LogWarning(String::New("b"));
    Debug::LogError(String::New("c"));
    Debug::LogException(tavrec::vm::Exception::CreateInvalidOperation("d"));
    // An event reads "log.", the type's number, a colon and the message, so the warning "b"
    // arrives as "log.2:b".
    EXPECT_EQ(TakeEvents(), (Events{"log.3:a", "log.2:b", "log.0:c", "log.4:InvalidOperationException: d"}));

    // With relog set the handler logs a message of its own. Only "log.3:e" may be recorded, which
    // shows the handler was not entered again, while the console still holds the nested message.
    bridgetest::LogReceiver::relog = true;
    Debug::Log(String::New("e"));
    bridgetest::LogReceiver::relog = false;
    EXPECT_EQ(TakeEvents(), (Events{"log.3:e"}));
    EXPECT_NE(log.ConsoleText().find("from the handler"), std::string::npos);

    // Registering null removes the handler, so "f" records no event.
    ovrinengine::Application::RegisterLogCallback(nullptr);
    Debug::Log(String::New("f"));
    EXPECT_EQ(TakeEvents(), Events{});
}

// A threaded handler runs on the thread that logged, attached to the runtime for the call; a
// main-thread-only one never sees that entry.
TEST_F(DebugLogTest, AThreadedHandlerGetsAWorkerThreadsEntryOnThatThread)
{
    auto receiver = tavrec::vm::New<bridgetest::LogReceiver>();
    ovrinengine::Application::RegisterLogCallback(ovrinengine::LogCallback::New<&bridgetest::LogReceiver::OnLog>(receiver));
    for (bool threaded : {true, false})
    {
        // Changes only how the handler is called; the handler registered above the loop stays in
        // place for both passes.
        ovrinengine::Application::Calls::SetLogCallbackDefined::Call(true, threaded);
        TakeEvents();
        // These are statics, so they are cleared to keep the first pass's values from being read
        // in the second.
        bridgetest::LogReceiver::lastThread = 0;
        bridgetest::LogReceiver::lastThreadAttached = false;
        LogCapture log;
        std::thread worker([] { LogEngineMessage("from a worker", 0, "", 0, kLogModeWarning); });
        // Joining first means the worker has finished writing before its results are read.
        worker.join();
        EXPECT_EQ(TakeEvents(), threaded ? Events{"log.2:from a worker"} : Events{}) << threaded;
        EXPECT_EQ(bridgetest::LogReceiver::lastThread != 0, threaded);
        EXPECT_EQ(bridgetest::LogReceiver::lastThreadAttached, threaded);
        // Matters in the threaded pass; in the other one lastThread is still 0.
        EXPECT_NE(bridgetest::LogReceiver::lastThread, static_cast<int64_t>(MainThreadID()));
        EXPECT_NE(log.ConsoleText().find("from a worker"), std::string::npos);
    }
    ovrinengine::Application::RegisterLogCallback(nullptr);
}

TEST_F(DebugLogTest, PostprocessingRewritesRawTraceLinesIntoTheLogsForm)
{
    // The last row has this text in the middle of a line and expects it cut out, leaving "Game.A:B
    // ()".
    StackTraceUtility::SetProjectFolder(String::New("TAVRECTOBEIMPLEMENTED"));
    const struct
    {
        const char* raw;
        // With strip a bracketed line is dropped, and the RenderGameViewCameras line ends the
        // text, so Game.C:D after it goes as well.
        bool strip;
        const char* expected;
    } cases[] = {
        {"", true, ""},
        {"in (unmanaged) a\n  in (unmanaged) b\n", true, ""},
        // Two engine or system lines in a row: with strip only the second stays, cut at " (at".
        {"System.A:B () (at x:1)\nSystem.C:D () (at y:2)\nGame.E:F ()", true, "System.C:D ()\nGame.E:F ()\n"},
        {"System.A:B () (at x:1)\nSystem.C:D () (at y:2)\nGame.E:F ()", false,
         "System.A:B () (at x:1)\nSystem.C:D () (at y:2)\nGame.E:F ()\n"},
        {"  at Game.Player.Move (Single x) [0x0001c] in C:\\src\\Player.cs:42 ", false,
         "Game.Player.Move (Single x) (at C:/src/Player.cs:42)\n"},
        {"Game.A:B ()  in <filename unknown>:0", false, "Game.A:B ()\n"},
        {"(wrapper managed-to-native) X\n(wrapper delegate-invoke) Y\nat <0x00000> <unknown method>\nGame.Z:W ()", false,
         "Game.Z:W ()\n"},
        {"[bracketed]\nGame.A:B ()", true, "Game.A:B ()\n"},
        {"[bracketed]\nGame.A:B ()", false, "[bracketed]\nGame.A:B ()\n"},
        {"Game.A:B ()\nOvrinEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame.C:D ()", true, "Game.A:B ()\n"},
        {"Game.TAVRECTOBEIMPLEMENTEDA:B ()", false, "Game.A:B ()\n"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(String::ToUtf8(StackTraceUtility::PostprocessStacktrace(String::New(row.raw), row.strip)), row.expected)
            << row.raw;
    // Null gives an empty text here, where ExtractFormattedStackTrace raises.
    EXPECT_EQ(String::ToUtf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
}

TEST_F(DebugLogTest, ExceptionTextsReadInnermostFirstWithEachOuterLevelRethrown)
{
    TavrecException* inner = tavrec::vm::Exception::CreateInvalidOperation("inner cause");
    TavrecException* outer = tavrec::vm::Exception::CreateArgument(nullptr, "   ");
    // The link must be made before the extraction, which follows innerException: the message comes
    // from the innermost exception alone, and the outer type shows up only in the trace.
    outer->innerException = inner;
    tavrec::vm::StringRef message;
    tavrec::vm::StringRef trace;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    EXPECT_EQ(String::ToUtf8(message), "InvalidOperationException: inner cause");
    // A blank message adds nothing to the type name; neither was thrown, so both traces are empty:
    // the inner one's, a line break, the outer one's rethrow line, then the caller's stack.
    EXPECT_EQ(String::ToUtf8(trace).rfind("\nRethrow as ArgumentException\n\n", 0), 0u) << String::ToUtf8(trace);

    // The text is the message, a line break, the empty trace of an exception never thrown and
    // another break. The caller's stack follows, so only the start is compared.
    const std::string whole = String::ToUtf8(StackTraceUtility::ExtractStringFromException(inner));
    EXPECT_EQ(whole.rfind("InvalidOperationException: inner cause\n\n", 0), 0u) << whole;

    // Filled by ThrownBy with the message of the exception it caught.
    std::string thrown;
    EXPECT_EQ(ThrownBy([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace); }, &thrown),
              "ArgumentException");
    EXPECT_EQ(thrown, "ExtractStringFromExceptionInternal called with null exception");
    // The argument is accepted as any object and then cast to a string, so another type raises.
    EXPECT_EQ(ThrownBy([&] { StackTraceUtility::IsSystemStacktraceType(tavrec::vm::New<ovrinengine::WaitForEndOfFrame>()); }),
              "InvalidCastException");
    EXPECT_TRUE(StackTraceUtility::IsSystemStacktraceType(String::New("OvrinEngine.Debug:Log")));
    EXPECT_FALSE(StackTraceUtility::IsSystemStacktraceType(String::New("Game.Player:Move")));
}
}
}
