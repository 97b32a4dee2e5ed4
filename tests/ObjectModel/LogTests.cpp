/*
 * Logs entries and compares what reaches the entry hook, the script callback, the printf hook and
 * standard output. An entry passes the entry hook first, which may rewrite parts of it, then the
 * script callback, then the console by way of the printf hook; LogPrintf goes to the console
 * alone. The hooks and g_ScriptRecords are shared by the whole process, so a test installs them
 * through a scope object or puts the earlier hook back by hand; one left behind would change the
 * tests that follow. Worker threads are joined before their results are read.
 */
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using ovrintest::LogCapture;

namespace
{
// Owns copies of both texts, so a record does not depend on how long the callback's pointers stay
// valid.
struct ScriptCallbackRecord
{
    std::string message;
    std::string trace;
    LogType type;
};

// Filled by RecordScriptCallback and by the entry hook of one test. It has no lock, so a test that
// logs from a worker joins the worker before reading it.
std::vector<ScriptCallbackRecord> g_ScriptRecords;

void RecordScriptCallback(const char* message, const char* trace, LogType type)
{
    g_ScriptRecords.push_back({message, trace, type});
}

// Installs a script log callback for one test and removes it again.
class ScriptCallbackScope
{
public:
    // Clears the records before the callback goes in, so a test counts from zero. A nonzero
    // threadSafe lets the callback run on threads other than the main one.
    ScriptCallbackScope(ScriptLogCallback callback, int threadSafe)
    {
        g_ScriptRecords.clear();
        SetScriptLogCallback(callback, threadSafe);
    }
    // Leaves no callback at all rather than an earlier one: a scope nested in another would take
    // the outer callback away when it ends.
    ~ScriptCallbackScope() { SetScriptLogCallback(nullptr, 0); }
};

// Installs a printf hook for one test and restores the previous one.
class PrintfHookScope
{
public:
    // The initialiser reads the current hook before the body replaces it, so nested scopes unwind
    // to the hook that was there first.
    explicit PrintfHookScope(PrintfHook hook) : m_Previous(GetPrintfHook()) { SetPrintfHook(hook); }
    ~PrintfHookScope() { SetPrintfHook(m_Previous); }

private:
    PrintfHook m_Previous;
};
}

// Type and console level are chosen separately from the mode bits. 0x1 alone gives error with
// level 0 and 0x2 alone gives assert with level 1, while 0x3 gives error with level 1: the type
// follows one bit and the level the other. Likewise 0x200 and 0x1000 are both warnings, but with
// levels 2 and 0.
TEST(LogTests, ModeSelectsLogTypeAndConsoleLevel)
{
    struct Case
    {
        int mode;
        LogType type;
        int level;
    };
    const Case cases[] = {
        {0x20104, kLogTypeException, 3}, {0x804, kLogTypeError, 3},
        {0x1000, kLogTypeWarning, 0},    {0, kLogTypeLog, 0},
        {0x1, kLogTypeError, 0},         {0x2, kLogTypeAssert, 1},
        {0x4, kLogTypeLog, 3},           {0x200, kLogTypeWarning, 2},
        {0x80, kLogTypeWarning, 2},      {0x11, kLogTypeError, 0},
        {0x8011, kLogTypeError, 0},      {0x4400, kLogTypeLog, 3},
        {0x4200, kLogTypeWarning, 2},    {0x4100, kLogTypeError, 0},
        {0x100000, kLogTypeError, 0},    {0x3, kLogTypeError, 1},
        {0x8000, kLogTypeLog, 0},        {0x40000, kLogTypeLog, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        EXPECT_EQ(LogTypeForMode(c.mode), c.type);
        EXPECT_EQ(ConsoleLevelForMode(c.mode), c.level);

        // The same classification reaches the script callback and the printf hook.
        ScriptCallbackScope scope(RecordScriptCallback, 0);
        // Made anew for each row, as the callback scope is, so that exactly one record is expected
        // in both.
        LogCapture capture;
        LogEngineMessage("m", 0, "f.cpp", 1, c.mode);
        ASSERT_EQ(g_ScriptRecords.size(), 1u);
        EXPECT_EQ(g_ScriptRecords[0].type, c.type);
        ASSERT_EQ(capture.Console().size(), 1u);
        EXPECT_EQ(capture.Console()[0].level, c.level);
    }
}

TEST(LogTests, ConsoleRecordForms)
{
    struct Case
    {
        int errorNumber;
        const char* expected;
    };
    // A zero error number is left out of the record's last line; a nonzero one, negative or the
    // largest int, is printed before the file name.
    const Case cases[] = {
        {0, "Hello\n \n(Filename: Engine.cpp Line: 42)\n\n"},
        {-1, "Hello\n \n(Error: -1 Filename: Engine.cpp Line: 42)\n\n"},
        {2147483647, "Hello\n \n(Error: 2147483647 Filename: Engine.cpp Line: 42)\n\n"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        LogEngineMessage("Hello", c.errorNumber, "Engine.cpp", 42, kLogModeError);
        EXPECT_EQ(capture.ConsoleText(), c.expected);
    }
}

// Neither value is treated specially: the empty name leaves two spaces after "Filename:", and the
// negative line is printed as given.
TEST(LogTests, EmptyFileAndNegativeLine)
{
    LogCapture capture;
    LogEngineMessage("x", 0, "", -7, kLogModeWarning);
    EXPECT_EQ(capture.ConsoleText(), "x\n \n(Filename:  Line: -7)\n\n");
}

TEST(LogTests, EntryHookRewritesFileAndLineAndAddsTraceButNotMessage)
{
    LogCapture capture;
    LogEntryHook captureHook = GetLogEntryHook();
    // Static, because the hook is a lambda without captures and can reach only variables of static
    // storage.
    static LogEntryHook s_Inner;
    s_Inner = captureHook;
    SetLogEntryHook(
        [](std::string& message, std::string& script, std::string& console, int errorNumber,
           std::string& file, int* line, int mode, int instanceID)
        {
            message = "rewritten";
            script = "script trace";
            console = "at Frame()\n";
            file = "Other.cpp";
            *line = 99;
            // Passes the entry on to the capture's own hook, which would otherwise not record it;
            // Entries() below relies on this.
            s_Inner(message, script, console, errorNumber, file, line, mode, instanceID);
        });
    ScriptCallbackScope scope(RecordScriptCallback, 0);
    LogEngineMessage("Original", 0, "Engine.cpp", 1, kLogModeError, 1234);
    // The capture's hook goes back before the capture itself is destroyed, so the lambda does not
    // outlive the test as the installed hook.
    SetLogEntryHook(captureHook);

    // The console trace lands between the message and the file line. Setting message to
    // "rewritten" shows up neither here nor in the script record.
    EXPECT_EQ(capture.ConsoleText(), "Original\nat Frame()\n \n(Filename: Other.cpp Line: 99)\n\n");
    ASSERT_EQ(g_ScriptRecords.size(), 1u);
    EXPECT_EQ(g_ScriptRecords[0].message, "Original");
    EXPECT_EQ(g_ScriptRecords[0].trace, "script trace");
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].instanceID, 1234);
}

TEST(LogTests, SiteHelpersPassFileLineModeAndObject)
{
    LogCapture capture;
    // The calls below must stay on consecutive lines, one each, with no comment or blank line
    // between them: entry i is expected at line + i, so the failing AssertIf, entry 11, must sit
    // eleven lines below the first call. The last AssertIf holds and logs nothing, which is why
    // thirteen calls give twelve entries.
    const int line = __LINE__ + 1;
    ErrorString("an error");
    WarningString("a warning");
    LogString("a note");
    AssertString("an assertion");
    ErrorStringObject("object error", 77);
    WarningStringObject("object warning", 78);
    ErrorStringFormat("error %d", 1);
    WarningStringFormat("warning %s", "two");
    LogStringFormat("note");
    ErrorStringObjectFormat(79, "object error %d", 3);
    WarningStringObjectFormat(80, "object warning %c", '4');
    AssertIf(1 + 1 == 3);
    AssertIf(1 + 1 == 2);

    const std::vector<ovrintest::CapturedLogEntry> entries = capture.Entries();
    struct Expected
    {
        const char* message;
        int mode;
        int instanceID;
    };
    const Expected expected[] = {
        {"an error", 0x1, 0},
        {"a warning", 0x200, 0},
        {"a note", 0x4, 0},
        {"an assertion", 0x2, 0},
        {"object error", 0x1, 77},
        {"object warning", 0x200, 78},
        {"error 1", 0x1, 0},
        {"warning two", 0x200, 0},
        {"note", 0x4, 0},
        {"object error 3", 0x1, 79},
        {"object warning 4", 0x200, 80},
        {"Assertion failed: 1 + 1 == 3", 0x2, 0},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(entries[i].message, expected[i].message);
        EXPECT_EQ(entries[i].mode, expected[i].mode);
        EXPECT_EQ(entries[i].instanceID, expected[i].instanceID);
        EXPECT_EQ(entries[i].errorNumber, 0);
        EXPECT_EQ(entries[i].file, __FILE__);
        EXPECT_EQ(entries[i].line, line + static_cast<int>(i));
    }
}

TEST(LogTests, DirectWriteWithTracesReachesCallbackAndConsole)
{
    ScriptCallbackScope scope(RecordScriptCallback, 0);
    LogCapture capture;
    // The two traces go separate ways: the first only to the script callback, the second only to
    // the console text, where its own newline ends it.
    LogWriteFormatted("NullReferenceException", "managed trace", "console trace\n", 0, "", 0,
                      kLogMaskManagedException, 0, 0);
    ASSERT_EQ(g_ScriptRecords.size(), 1u);
    EXPECT_EQ(g_ScriptRecords[0].type, kLogTypeException);
    EXPECT_EQ(g_ScriptRecords[0].trace, "managed trace");
    ASSERT_EQ(capture.Console().size(), 1u);
    EXPECT_EQ(capture.Console()[0].level, 3);
    EXPECT_EQ(capture.ConsoleText(), "NullReferenceException\nconsole trace\n \n(Filename:  Line: 0)\n\n");
}

// An entry the script callback logs is printed, before its cause, but not passed on again.
TEST(LogTests, AnEntryTheScriptCallbackLogsIsPrintedButNotPassedOn)
{
    static int s_Calls;
    // Reset by hand, since a static keeps its value when the test is repeated in one process.
    s_Calls = 0;
    ScriptCallbackScope scope(
        [](const char*, const char*, LogType)
        {
            ++s_Calls;
            LogEngineMessage("nested", 0, "", 0, kLogModeError);
        },
        0);
    LogCapture capture;
    LogEngineMessage("outer", 0, "", 0, kLogModeError);
    EXPECT_EQ(s_Calls, 1);
    ASSERT_EQ(capture.Console().size(), 2u);
    EXPECT_EQ(capture.Console()[0].text.rfind("nested\n", 0), 0u);
    EXPECT_EQ(capture.Console()[1].text.rfind("outer\n", 0), 0u);

    // The guard is cleared afterwards: the next entry reaches the callback again.
    LogEngineMessage("next", 0, "", 0, kLogModeError);
    EXPECT_EQ(s_Calls, 2);
    // "next" makes the callback log "nested" once more, so two records join the first two.
    EXPECT_EQ(capture.Console().size(), 4u);
}

// An entry logged by the printf hook itself is dropped: printing it would recurse.
TEST(LogTests, AnEntryThePrintfHookLogsIsDropped)
{
    static int s_Writes;
    s_Writes = 0;
    const PrintfHook previous = GetPrintfHook();
    SetPrintfHook([](int, const char*, va_list) {
        ++s_Writes;
        // Were this entry printed, it would call the hook again without end; s_Writes staying at 1
        // shows that it is not.
        LogEngineMessage("from the hook", 0, "", 0, kLogModeError);
        return 0;
    });
    LogEngineMessage("outer", 0, "", 0, kLogModeError);
    SetPrintfHook(previous);
    EXPECT_EQ(s_Writes, 1);
}

// A result of 1 sends the text on to the stream, and LogPrintf then returns the number of
// characters written: "value 17 text\n" has 14. With 0 or 7 nothing is printed and the hook's own
// result is returned.
TEST(LogTests, PrintfHookResultDecidesConsoleOutput)
{
    static int s_Answer;
    static std::string s_Seen;
    PrintfHookScope scope(
        [](int, const char* format, va_list arguments)
        {
            // Consume the arguments: the stream must still get its own copy.
            char buffer[256];
            vsnprintf(buffer, sizeof buffer, format, arguments);
            s_Seen = buffer;
            return s_Answer;
        });
    struct Case
    {
        int answer;
        const char* expectedStdout;
        int expectedResult;
    };
    const Case cases[] = {{0, "", 0}, {1, "value 17 text\n", 14}, {7, "", 7}};
    for (const Case& c : cases)
    {
        s_Answer = c.answer;
        testing::internal::CaptureStdout();
        const int result = LogPrintf("value %d %s\n", 17, "text");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expectedStdout);
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(s_Seen, "value 17 text\n");
    }
}

// LogPrintf text reaches the console unchanged, with no file line added, and never passes the
// entry hook, hence the entry count of zero.
TEST(LogTests, LogPrintfUsesLevelFive)
{
    LogCapture capture;
    LogPrintf("%s-%d", "a", 3);
    ASSERT_EQ(capture.Console().size(), 1u);
    EXPECT_EQ(capture.Console()[0].level, 5);
    EXPECT_EQ(capture.Console()[0].text, "a-3");
    EXPECT_EQ(capture.EntryCount(), 0u);
}

// Text is split at line ends, empty lines are dropped, and each piece is printed with one newline
// added. A line over the limit is cut: with 4, "abcdef" becomes "abcd" and "ef". With -1 the
// pieces hold up to 1023 characters, so 2500 give 1023, 1023 and 454. A limit of 0 prints nothing,
// as pieces of no length would never use up the text.
TEST(LogTests, PrintLongMessageByLines)
{
    struct Case
    {
        std::string text;
        int limit;
        std::vector<std::string> lines;
    };
    const std::string longLine(2500, 'x');
    const Case cases[] = {
        {"\r\nA\r\n\r\nB", -1, {"A\n", "B\n"}},
        {longLine,
         -1,
         {std::string(1023, 'x') + "\n", std::string(1023, 'x') + "\n", std::string(454, 'x') + "\n"}},
        {"abcdef\nxy", 4, {"abcd\n", "ef\n", "xy\n"}},
        {"\n\r\n", -1, {}},
        {"", -1, {}},
        {"tail\n", -1, {"tail\n"}},
        {"never ends", 0, {}},
    };
    for (const Case& c : cases)
    {
        // Only the start of the text, to keep the 2500-character row out of failure messages.
        SCOPED_TRACE(c.text.substr(0, 20));
        LogCapture capture;
        PrintLongMessageByLines(c.text.c_str(), c.limit);
        std::vector<std::string> lines;
        for (const ovrintest::CapturedConsoleRecord& record : capture.Console())
        {
            EXPECT_EQ(record.level, 5);
            lines.push_back(record.text);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(LogTests, FormatLogMessage)
{
    EXPECT_EQ(FormatLogMessage("Failed to %s a semaphore (errno:%d)\n", "wait on", 4),
              "Failed to wait on a semaphore (errno:4)\n");
    EXPECT_EQ(FormatLogMessage("%s", ""), "");
    // A result far longer than a line of console output comes back whole, not cut to a buffer
    // size.
    EXPECT_EQ(FormatLogMessage("%s", std::string(5000, 'q').c_str()).size(), 5000u);
}

namespace
{
int g_FormatArgumentEvaluations = 0;

// Its side effect reveals whether a logging call evaluated its arguments at all.
int CountedFormatArgument()
{
    ++g_FormatArgumentEvaluations;
    return 42;
}

// Returning 1 asks for the text to go on to standard output.
int ForwardToStream(int, const char*, va_list)
{
    return 1;
}

// Keeps the text from standard output just as discarding does, yet the log cannot tell what a hook
// of its own did with it, so entries still count as seen.
int DropInOwnHook(int, const char*, va_list)
{
    return 0;
}
}

// IsLogEntrySeen tells whether anything could receive an entry, and the formatting helpers consult
// the same answer before touching their arguments. With "console discarded" there is no listener
// and CountedFormatArgument runs zero times; adding a script callback or an entry hook brings it
// back to one.
TEST(LogTests, EntryIsSeenUnlessNoListenerWouldGetIt)
{
    struct Case
    {
        const char* name;
        PrintfHook printfHook;
        bool scriptCallback;
        bool entryHook;
        bool seen;
    };
    // Only the discarding hook takes the console away: any other hook might keep the text.
    const Case cases[] = {
        {"console stream", nullptr, false, false, true},
        {"forwarding hook", ForwardToStream, false, false, true},
        {"hook of its own", DropInOwnHook, false, false, true},
        {"console discarded", DiscardConsoleOutput, false, false, false},
        {"script callback", DiscardConsoleOutput, true, false, true},
        {"entry hook", DiscardConsoleOutput, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrintfHookScope console(c.printfHook);
        ScriptCallbackScope script(c.scriptCallback ? RecordScriptCallback : nullptr, 0);
        // The entry hook has no scope object here, so each row saves it and puts it back itself.
        const LogEntryHook previousEntryHook = GetLogEntryHook();
        if (c.entryHook)
            SetLogEntryHook([](std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                               int) { g_ScriptRecords.push_back({message, "", kLogTypeLog}); });
        EXPECT_EQ(IsLogEntrySeen(), c.seen);

        g_FormatArgumentEvaluations = 0;
        testing::internal::CaptureStdout();
        ErrorStringFormat("value %d", CountedFormatArgument());
        LogEngineMessage("plain", 0, "", 0, kLogModeError);
        const std::string out = testing::internal::GetCapturedStdout();
        // Restored before the checks, because a failing ASSERT_EQ returns from the test at once
        // and would leave the row's hook installed.
        SetLogEntryHook(previousEntryHook);

        // Unseen: the arguments are not even evaluated. Seen: every listener gets the text.
        EXPECT_EQ(g_FormatArgumentEvaluations, c.seen ? 1 : 0);
        if (c.scriptCallback || c.entryHook)
        {
            // No row has both a script callback and an entry hook, so the two logged entries make
            // two records, not four.
            ASSERT_EQ(g_ScriptRecords.size(), 2u);
            EXPECT_EQ(g_ScriptRecords[0].message, "value 42");
            EXPECT_EQ(g_ScriptRecords[1].message, "plain");
        }
        // Seen is not the same as printed: the "hook of its own" row evaluates the argument but
        // leaves standard output without the text.
        const bool reachesStream = c.printfHook == nullptr || c.printfHook == ForwardToStream;
        EXPECT_EQ(out.find("value 42\n") != std::string::npos, reachesStream) << out;
    }
}

// Entries logged while nobody listens are dropped, not queued: the capture starts with "after 1"
// and holds neither "before" entry.
TEST(LogTests, ListenerInstalledAfterUnseenEntriesGetsLaterOnesInOrder)
{
    PrintfHookScope quiet(DiscardConsoleOutput);
    ErrorString("before");
    ErrorStringFormat("before %d", 1);
    {
        LogCapture capture;
        ErrorStringFormat("after %d", 1);
        WarningString("after 2");
        ErrorStringFormat("after %s", "3");
        const std::vector<ovrintest::CapturedLogEntry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].message, "after 1");
        EXPECT_EQ(entries[1].message, "after 2");
        EXPECT_EQ(entries[2].message, "after 3");
        EXPECT_EQ(capture.Console().size(), 3u);
    }
    // The capture put the discarding hook back: nobody sees entries again.
    EXPECT_FALSE(IsLogEntrySeen());
    // Starts the count afresh, as an earlier test may have left it above zero.
    g_FormatArgumentEvaluations = 0;
    ErrorStringFormat("%d", CountedFormatArgument());
    EXPECT_EQ(g_FormatArgumentEvaluations, 0);
}

// With the console discarded, the script callback is the only listener, so the answer depends on
// the asking thread: the main thread is told yes in both rounds, a worker only when the callback
// was installed as thread-safe.
TEST(LogConcurrencyTests, ScriptCallbackSeesOnlyTheThreadsItIsCalledOn)
{
    PrintfHookScope quiet(DiscardConsoleOutput);
    for (int threadSafe : {0, 1})
    {
        SCOPED_TRACE(threadSafe);
        ScriptCallbackScope scope(RecordScriptCallback, threadSafe);
        EXPECT_TRUE(IsLogEntrySeen());
        // Starts as the opposite of the expected answer, so the check fails if the worker never
        // writes its result.
        bool seenOnWorker = !threadSafe;
        std::thread worker([&seenOnWorker] { seenOnWorker = IsLogEntrySeen(); });
        worker.join();
        EXPECT_EQ(seenOnWorker, threadSafe != 0);
    }
}

// The flag restricts the script callback alone. The worker's entry is printed on the console in
// both rounds, but recorded by the callback only in the second.
TEST(LogConcurrencyTests, ScriptCallbackOffMainThreadNeedsThreadSafeFlag)
{
    for (int threadSafe : {0, 1})
    {
        SCOPED_TRACE(threadSafe);
        ScriptCallbackScope scope(RecordScriptCallback, threadSafe);
        LogCapture capture;
        std::thread worker([] { LogEngineMessage("from worker", 0, "w.cpp", 3, kLogModeWarning); });
        // The join comes before the checks: it makes the worker's push into the unlocked
        // g_ScriptRecords visible here.
        worker.join();
        EXPECT_EQ(g_ScriptRecords.size(), threadSafe ? 1u : 0u);
        EXPECT_EQ(capture.ConsoleText(), "from worker\n \n(Filename: w.cpp Line: 3)\n\n");
    }
}

// Eight threads with 200 entries each must leave 1600 entries and 1600 console records. No script
// callback is installed, so the unlocked g_ScriptRecords is not touched by several threads at
// once.
TEST(LogConcurrencyTests, ManyThreadsLogWithoutLosingRecords)
{
    LogCapture capture;
    const int kThreads = 8;
    const int kEntries = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back(
            [t]
            {
                for (int i = 0; i < kEntries; ++i)
                    LogEngineMessage(FormatLogMessage("thread %d entry %d", t, i).c_str(), 0, "", i,
                                     kLogModeNote);
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(capture.EntryCount(), size_t(kThreads * kEntries));
    EXPECT_EQ(capture.Console().size(), size_t(kThreads * kEntries));
}
