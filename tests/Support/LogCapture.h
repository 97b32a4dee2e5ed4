#pragma once
// Captures the engine log for the lifetime of the object: the entries as LogEngineMessage received
// them (through the log entry hook, after the hook it replaced, whose traces they keep) and the console records as the console writer formatted them
// (through the printf hook). Nothing reaches the real console while a capture is active. One
// capture at a time; any thread may log into it.

#include <string>
#include <vector>

namespace ovrintest
{
struct CapturedLogEntry
{
    std::string message;
    int errorNumber = 0;
    std::string file;
    int line = 0;
    int mode = 0;
    int instanceID = 0;
};

struct CapturedConsoleRecord
{
    int level = 0;
    std::string text;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogEntry> Entries() const;
    std::vector<CapturedConsoleRecord> Console() const;
    // Every console record, concatenated.
    std::string ConsoleText() const;
    // Whether any entry's message contains the text.
    bool HasMessageContaining(const std::string& text) const;
    // How many entries' messages contain the text.
    size_t CountMessagesContaining(const std::string& text) const;
    size_t EntryCount() const;
    void Clear();
};
}
