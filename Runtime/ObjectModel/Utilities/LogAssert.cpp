/*
 * An entry passes from LogEngineMessage through the optional entry hook to LogWriteFormatted,
 * which offers it to the script callback and then prints it by way of PrintfToConsole. There the
 * printf hook sees the text first and decides whether it also reaches the stream. The hooks are
 * shared atomics, while two thread-local flags stop entries logged from inside a callback or hook
 * from recursing. Running out of memory costs an entry its traces, its formatting or its output,
 * but is not passed on to the caller.
 */
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include "Runtime/ObjectModel/Threads/Thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Hooks may be installed from any thread while others log; atomics keep each read whole.
std::atomic<PrintfHook> g_PrintfHook{nullptr};
std::atomic<LogEntryHook> g_LogEntryHook{nullptr};
std::atomic<ScriptLogCallback> g_ScriptLogCallback{nullptr};
std::atomic<bool> g_ScriptLogCallbackThreadSafe{false};
// Null until the first print that reaches the stream, which stores stdout here.
std::atomic<FILE*> g_ConsoleStream{nullptr};

// Set while this thread is inside LogWriteFormatted's console write: an entry logged from the
// printf hook is dropped instead of recursing.
thread_local bool t_WritingLogEntry = false;
// Set while this thread runs the script log callback: an entry the callback logs is printed but
// not passed to it again.
thread_local bool t_InScriptLogCallback = false;

const int kLongMessageDefaultLineLength = 1023;

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

const char* SkipLineBreaks(const char* text)
{
    while (IsLineBreak(*text))
        ++text;
    return text;
}
}

// The first matching test wins, so a mode with several bits gets the type tested earliest; a mode
// with none of them is a plain log.
LogType LogTypeForMode(int mode)
{
    if (mode & kLogModeException)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & kLogModeAssert)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// The order differs from LogTypeForMode: log and warning bits are tested first and error is the
// fallback. Mode 0 is thus kLogTypeLog there but kConsoleLevelError here.
int ConsoleLevelForMode(int mode)
{
    if (mode & 0x404)
        return kConsoleLevelLog;
    if (mode & 0x280)
        return kConsoleLevelWarning;
    if (mode & kLogModeAssert)
        return kConsoleLevelAssert;
    return kConsoleLevelError;
}

// Any result other than 1 ends PrintfToConsole before the stream, so 0 swallows the text.
// IsLogEntrySeen also compares against this function's address to learn that the console is off.
int DiscardConsoleOutput(int, const char*, va_list)
{
    return 0;
}

bool IsLogEntrySeen()
{
    // A null printf hook counts as seen, because the text then goes to the stream.
    if (g_LogEntryHook.load() != nullptr || g_PrintfHook.load() != DiscardConsoleOutput)
        return true;
    // With the console discarded, the script callback matters only if it may run on this thread.
    return g_ScriptLogCallback.load() != nullptr && (g_ScriptLogCallbackThreadSafe.load() || IsMainThread());
}

void LogEngineMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                      int instanceID, int identifier)
{
    LogEngineMessageWithTraces(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
}

void LogEngineMessageWithTraces(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                                int errorNumber, const char* file, int line, int mode, int instanceID, int identifier)
{
    // Loaded once, so the null test and the call below use the same pointer even if another thread
    // swaps the hook in between.
    LogEntryHook hook = g_LogEntryHook.load();
    if (hook == nullptr)
    {
        LogWriteFormatted(message, scriptStackTrace, consoleStackTrace, errorNumber, file, line, mode, instanceID,
                          identifier);
        return;
    }
    // The copies need memory; when there is none (the out-of-memory report itself comes here) the
    // entry is written without the hook's traces rather than failing towards the caller.
    try
    {
        std::string scriptTrace = scriptStackTrace;
        std::string consoleTrace = consoleStackTrace;
        std::string messageCopy = message;
        std::string fileCopy = file;
        // What the hook changes in the traces, the file copy or the line is what gets written
        // below; the message is written from the original, so changes to its copy have no effect.
        hook(messageCopy, scriptTrace, consoleTrace, errorNumber, fileCopy, &line, mode, instanceID);
        LogWriteFormatted(message, scriptTrace.c_str(), consoleTrace.c_str(), errorNumber, fileCopy.c_str(), line,
                          mode, instanceID, identifier);
    }
    catch (const std::bad_alloc&)
    {
        // LogWriteFormatted handles its own bad_alloc, so this is reached only when a copy or the
        // hook itself ran out of memory, and the entry is not written twice.
        LogWriteFormatted(message, scriptStackTrace, consoleStackTrace, errorNumber, file, line, mode, instanceID,
                          identifier);
    }
}

namespace
{
// The attribute makes the compiler check the arguments from the third on against the format; it
// sits on a separate declaration because GCC does not accept it there on a definition.
int WriteToConsole(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WriteToConsole(int level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = PrintfToConsole(level, format, arguments);
    va_end(arguments);
    return result;
}
}

void LogWriteFormatted(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                       int errorNumber, const char* file, int line, int mode, int /*instanceID*/,
                       int /*identifier*/)
{
    const LogType type = LogTypeForMode(mode);
    if (t_WritingLogEntry || !IsLogEntrySeen())
        return;
    // Remembered for the end: an entry logged by the callback runs through here while the flag is
    // true and must leave it true for the outer call.
    const bool inScriptLogCallback = t_InScriptLogCallback;
    // Without memory for the copies the entry is dropped: the log never fails towards its caller.
    try
    {
        ScriptLogCallback callback = g_ScriptLogCallback.load();
        // A callback that is not thread-safe is skipped off the main thread, but the entry is
        // still printed.
        if (callback != nullptr && !t_InScriptLogCallback && (g_ScriptLogCallbackThreadSafe.load() || IsMainThread()))
        {
            const std::string messageCopy = message;
            const std::string traceCopy = scriptStackTrace;
            t_InScriptLogCallback = true;
            callback(messageCopy.c_str(), traceCopy.c_str(), type);
            t_InScriptLogCallback = false;
        }
        // Set only after the callback has returned; otherwise entries logged by the callback would
        // be dropped instead of printed.
        t_WritingLogEntry = true;

        std::string consoleText = message;
        consoleText += '\n';
        consoleText += consoleStackTrace;

        // %li takes a long: the 32-bit values are widened, never passed as int.
        const int level = ConsoleLevelForMode(mode);
        if (errorNumber == 0)
            WriteToConsole(level, "%s \n(Filename: %s Line: %li)\n\n", consoleText.c_str(), file,
                           static_cast<long>(line));
        else
            WriteToConsole(level, "%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText.c_str(),
                           static_cast<long>(errorNumber), file, static_cast<long>(line));
    }
    catch (const std::bad_alloc&)
    {
    }
    // Reached after a bad_alloc as well, so a callback that threw one does not leave this thread
    // marked as inside it.
    t_InScriptLogCallback = inScriptLogCallback;
    t_WritingLogEntry = false;
}

void SetLogEntryHook(LogEntryHook hook)
{
    g_LogEntryHook.store(hook);
}

LogEntryHook GetLogEntryHook()
{
    return g_LogEntryHook.load();
}

void SetScriptLogCallback(ScriptLogCallback callback, int threadSafe)
{
    // The flag is stored before the callback: a logging thread that loads the new callback and
    // then the flag does not pair it with the earlier flag.
    g_ScriptLogCallbackThreadSafe.store(threadSafe != 0);
    g_ScriptLogCallback.store(callback);
}

ScriptLogCallback GetScriptLogCallback()
{
    return g_ScriptLogCallback.load();
}

void SetPrintfHook(PrintfHook hook)
{
    g_PrintfHook.store(hook);
}

PrintfHook GetPrintfHook()
{
    return g_PrintfHook.load();
}

int PrintfToConsole(int level, const char* format, va_list arguments)
{
    if (PrintfHook hook = g_PrintfHook.load())
    {
        // The hook consumes its own copy: the arguments may still be needed for the stream.
        va_list hookArguments;
        va_copy(hookArguments, arguments);
        const int result = hook(level, format, hookArguments);
        va_end(hookArguments);
        // Only 1 lets the text go on to the stream; any other result is handed back as the count.
        if (result != 1)
            return result;
    }
    FILE* stream = g_ConsoleStream.load();
    if (stream == nullptr)
    {
        stream = stdout;
        g_ConsoleStream.store(stream);
    }
    if (stream == nullptr)
        return 0;
    va_list streamArguments;
    va_copy(streamArguments, arguments);
    const int written = vfprintf(stream, format, streamArguments);
    va_end(streamArguments);
    // Flushed after every print, so the text is not left in the stream's buffer if the process
    // dies next.
    fflush(stream);
    return written;
}

int LogPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = PrintfToConsole(kConsoleLevelPrintf, format, arguments);
    va_end(arguments);
    return result;
}

void PrintLongMessageByLines(const char* text, int maxLineLength)
{
    // Minus one selects the default and 0 prints nothing; other negative values become huge sizes,
    // so no line is cut.
    const size_t limit =
        maxLineLength == -1 ? kLongMessageDefaultLineLength : static_cast<size_t>(maxLineLength);
    if (limit == 0)
        return;
    const char* cursor = SkipLineBreaks(text);
    std::string piece;
    while (*cursor != '\0')
    {
        // With a limit of 4, "abcdefgh", two line breaks and "xy" print as "abcd", "efgh" and
        // "xy": a piece of exactly the limit is not cut, and blank lines vanish.
        size_t length = strcspn(cursor, "\n\r");
        const bool cut = length > limit;
        if (cut)
            length = limit;
        piece.assign(cursor, length);
        LogPrintf("%s\n", piece.c_str());
        cursor += length;
        if (!cut)
            cursor = SkipLineBreaks(cursor);
    }
}

namespace
{
std::string FormatLogMessageV(const char* format, va_list arguments)
{
    // Measuring uses up a va_list, so it gets a copy and the original is kept for the real
    // formatting below.
    va_list measure;
    va_copy(measure, arguments);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    // An empty result and a formatting error (a negative length) both give an empty string.
    if (length > 0)
    {
        text.resize(static_cast<size_t>(length));
        // The extra byte is the string's own terminator slot, where vsnprintf puts its closing
        // zero.
        vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    return text;
}
}

std::string FormatLogMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatLogMessageV(format, arguments);
    va_end(arguments);
    return text;
}

void LogEngineMessageFormat(const char* file, int line, int mode, int instanceID, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Without memory for the text the format itself is logged: the log never fails towards its caller.
    try
    {
        const std::string text = FormatLogMessageV(format, arguments);
        LogEngineMessage(text.c_str(), 0, file, line, mode, instanceID);
    }
    catch (const std::bad_alloc&)
    {
        LogEngineMessage(format, 0, file, line, mode, instanceID);
    }
    va_end(arguments);
}
