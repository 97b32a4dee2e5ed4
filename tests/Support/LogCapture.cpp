/*
 * Diverts the engine's two log hooks into one process-wide store that a test can query while a
 * LogCapture lives. The constructor empties the store, remembers the hooks it finds and installs
 * its own; the destructor puts the remembered ones back. Log calls append under the store's mutex,
 * and the query methods read under the same mutex, so a test works on a snapshot while other
 * threads go on logging.
 */
#include "tests/Support/LogCapture.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace ovrintest
{
namespace
{
struct CaptureState
{
    std::mutex mutex;
    bool active = false;
    std::vector<CapturedLogEntry> entries;
    std::vector<CapturedConsoleRecord> console;
    // The hooks found at construction. The entry hook is still called for each entry; the printf
    // hook is only kept to be restored.
    LogEntryHook previousEntryHook = nullptr;
    PrintfHook previousPrintfHook = nullptr;
};

CaptureState& State()
{
    static CaptureState* state = new CaptureState; // outlives static destruction of loggers
    return *state;
}

// The hook it replaced runs first, so the entries keep the traces it adds.
void CaptureEntry(std::string& message, std::string& scriptTrace, std::string& consoleTrace, int errorNumber,
                  std::string& file, int* line, int mode, int instanceID)
{
    CaptureState& state = State();
    // The lock is released before the old hook runs: the mutex is not recursive, so a hook that
    // logged from inside would block on itself.
    LogEntryHook previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        previous = state.previousEntryHook;
    }
    if (previous != nullptr)
        previous(message, scriptTrace, consoleTrace, errorNumber, file, line, mode, instanceID);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.entries.push_back({message, errorNumber, file, *line, mode, instanceID});
}

int CaptureConsole(int level, const char* format, va_list arguments)
{
    // Measuring uses up a va_list, so it runs on a copy and leaves the original for the formatting
    // pass.
    va_list measure;
    va_copy(measure, arguments);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A format that fails gives a negative length and is kept as an empty record.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, arguments);
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.console.push_back({level, std::move(text)});
    return 0;
}
}

LogCapture::LogCapture()
{
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Thrown before a hook is touched, so the capture already active keeps working.
    if (state.active)
        throw std::logic_error("only one LogCapture may be active at a time");
    state.active = true;
    state.entries.clear();
    state.console.clear();
    state.previousEntryHook = GetLogEntryHook();
    state.previousPrintfHook = GetPrintfHook();
    SetLogEntryHook(CaptureEntry);
    SetPrintfHook(CaptureConsole);
}

LogCapture::~LogCapture()
{
    // The records stay in the store; the next constructor clears them.
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    SetLogEntryHook(state.previousEntryHook);
    SetPrintfHook(state.previousPrintfHook);
    state.active = false;
}

std::vector<CapturedLogEntry> LogCapture::Entries() const
{
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.entries;
}

std::vector<CapturedConsoleRecord> LogCapture::Console() const
{
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.console;
}

std::string LogCapture::ConsoleText() const
{
    std::string text;
    for (const CapturedConsoleRecord& record : Console())
        text += record.text;
    return text;
}

bool LogCapture::HasMessageContaining(const std::string& text) const
{
    // An empty text is found at position 0, so it matches as soon as there is one entry.
    for (const CapturedLogEntry& entry : Entries())
        if (entry.message.find(text) != std::string::npos)
            return true;
    return false;
}

size_t LogCapture::CountMessagesContaining(const std::string& text) const
{
    size_t count = 0;
    // An entry counts once, however often its message repeats the text.
    for (const CapturedLogEntry& entry : Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

size_t LogCapture::EntryCount() const
{
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.entries.size();
}

void LogCapture::Clear()
{
    CaptureState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.entries.clear();
    state.console.clear();
}
}
