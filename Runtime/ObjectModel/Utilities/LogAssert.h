#pragma once
// The engine log: one entry point for every failure, warning and note of engine code, an optional
// entry hook that may add stack traces, the script side's log callback, and one printf-style
// console writer that a host may redirect. Engine code never throws; it logs here.

#include <cstdarg>
#include <string>

// The log type handed to the script side.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Mode mask bits; callers combine them. Each bit selects a log type and a console level (see
// LogTypeForMode and ConsoleLevelForMode); a mask without type bits is of type log. Only the bits
// that engine code passes are named.
enum LogMode : int
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeNote = 0x4,
    kLogModeSevere = 0x10,
    kLogModeScriptError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptLog = 0x400,
    kLogModeScriptClassCache = 0x800,  // an error by type, no console level of its own
    kLogModeNoSourceLocation = 0x4000, // the entry hook adds no source location to the trace
    kLogModeCritical = 0x8000,         // a marker only: no effect in the log itself
    kLogModeException = 0x20000,
    kLogModeNoStackTrace = 0x40000, // the entry hook collects no stack trace
};

// Masks that engine code passes.
enum LogMask : int
{
    kLogMaskCorruptFile = kLogModeSevere | kLogModeError,                              // 0x11
    kLogMaskCriticalError = kLogModeCritical | kLogModeSevere | kLogModeError,         // 0x8011
    kLogMaskScriptClassCache = kLogModeScriptClassCache | kLogModeNote,                // 0x804
    kLogMaskManagedException = kLogModeException | kLogModeScriptError | kLogModeNote, // 0x20104
    kLogMaskScriptDebugLog = kLogModeNoSourceLocation | kLogModeScriptLog,             // 0x4400
    kLogMaskScriptDebugWarning = kLogModeNoSourceLocation | kLogModeWarning,           // 0x4200
    kLogMaskScriptDebugError = kLogModeNoSourceLocation | kLogModeScriptError,         // 0x4100
};

// Console levels handed to the printf hook: 0 to 3 for log records, 5 for LogPrintf.
enum ConsoleLevel
{
    kConsoleLevelError = 0,
    kConsoleLevelAssert = 1,
    kConsoleLevelWarning = 2,
    kConsoleLevelLog = 3,
    kConsoleLevelPrintf = 5,
};

// Runs before output. It may fill the two traces and rewrite file and line; the message is a copy,
// so changing it changes nothing. It runs outside the re-entrancy guard: it must not log itself.
using LogEntryHook = void (*)(std::string& message, std::string& scriptStackTrace,
                              std::string& consoleStackTrace, int errorNumber, std::string& file, int* line,
                              int mode, int instanceID);
// Sees every entry (on the main thread only unless installed as thread-safe).
using ScriptLogCallback = void (*)(const char* message, const char* stackTrace, LogType type);
// Sees every console write. Returning 1 lets the text reach the console stream as well; any other
// value ends the write and becomes its result.
using PrintfHook = int (*)(int level, const char* format, va_list arguments);

// The one log entry of engine code. file may be empty, never null; instanceID names the object
// concerned (0 when none); identifier has no effect on the output.
void LogEngineMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                      int instanceID = 0, int identifier = 0);
// An entry that comes with its traces (a managed exception's): the entry hook sees them filled.
void LogEngineMessageWithTraces(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                                int errorNumber, const char* file, int line, int mode, int instanceID, int identifier = 0);
// The writer behind LogEngineMessage, for callers that built the traces themselves.
void LogWriteFormatted(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                       int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

LogType LogTypeForMode(int mode);
int ConsoleLevelForMode(int mode);

// Installing null removes a hook or callback; the getters let a caller restore what was there.
void SetLogEntryHook(LogEntryHook hook);
LogEntryHook GetLogEntryHook();
void SetScriptLogCallback(ScriptLogCallback callback, int threadSafe);
ScriptLogCallback GetScriptLogCallback();
void SetPrintfHook(PrintfHook hook);
PrintfHook GetPrintfHook();

// A printf hook that drops every console write. With it installed the console is no listener, which
// lets the log skip entries that nobody would see (IsLogEntrySeen).
int DiscardConsoleOutput(int level, const char* format, va_list arguments);

// Whether an entry logged now, on this thread, would reach anyone: an entry hook, a script log
// callback that would be called here, or the console (any printf hook but DiscardConsoleOutput).
// The log drops entries nobody sees before copying them; reporters on hot paths check it before
// building their message (see the *StringFormat helpers).
bool IsLogEntrySeen();

// The console writer: the printf hook first, then the console stream (standard output), flushed
// after every write. Answers 0 when there is no stream.
int PrintfToConsole(int level, const char* format, va_list arguments);
int LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a long text as console lines of at most maxLineLength bytes (-1 means 1023), skipping
// empty lines and line breaks.
void PrintLongMessageByLines(const char* text, int maxLineLength);

// printf into a string, for messages with arguments.
std::string FormatLogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// LogEngineMessage of a printf-formatted message, no error number.
void LogEngineMessageFormat(const char* file, int line, int mode, int instanceID, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Helpers for engine sites: the calling file and line, no error number.
#define OVRIN_LOG_AT_SITE(message, mode, instanceID)                                                         \
    LogEngineMessage((message), 0, __FILE__, __LINE__, (mode), (instanceID))

#define ErrorString(message) OVRIN_LOG_AT_SITE(message, kLogModeError, 0)
#define WarningString(message) OVRIN_LOG_AT_SITE(message, kLogModeWarning, 0)
#define LogString(message) OVRIN_LOG_AT_SITE(message, kLogModeNote, 0)
#define AssertString(message) OVRIN_LOG_AT_SITE(message, kLogModeAssert, 0)
// The *Format forms take a printf format and its arguments; when nobody would see the entry they
// neither evaluate the arguments nor format.
#define OVRIN_LOG_FORMAT_AT_SITE(mode, instanceID, ...)                                                      \
    do                                                                                                       \
    {                                                                                                        \
        if (IsLogEntrySeen())                                                                                \
            LogEngineMessageFormat(__FILE__, __LINE__, (mode), (instanceID), __VA_ARGS__);                   \
    } while (false)

#define ErrorStringFormat(...) OVRIN_LOG_FORMAT_AT_SITE(kLogModeError, 0, __VA_ARGS__)
#define WarningStringFormat(...) OVRIN_LOG_FORMAT_AT_SITE(kLogModeWarning, 0, __VA_ARGS__)
#define LogStringFormat(...) OVRIN_LOG_FORMAT_AT_SITE(kLogModeNote, 0, __VA_ARGS__)
#define ErrorStringObjectFormat(instanceID, ...) OVRIN_LOG_FORMAT_AT_SITE(kLogModeError, instanceID, __VA_ARGS__)
#define WarningStringObjectFormat(instanceID, ...)                                                           \
    OVRIN_LOG_FORMAT_AT_SITE(kLogModeWarning, instanceID, __VA_ARGS__)
// The *Object forms take the instance ID of the object concerned.
#define ErrorStringObject(message, instanceID) OVRIN_LOG_AT_SITE(message, kLogModeError, instanceID)
#define WarningStringObject(message, instanceID) OVRIN_LOG_AT_SITE(message, kLogModeWarning, instanceID)
#define LogStringObject(message, instanceID) OVRIN_LOG_AT_SITE(message, kLogModeNote, instanceID)
// Logs "Assertion failed: <condition>" as an assertion when the condition is false; never stops.
#define AssertIf(condition)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            AssertString("Assertion failed: " #condition);                                                   \
    } while (false)
