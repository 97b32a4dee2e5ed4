/*
 * Collects what the shim log sink receives while a LogCapture is alive, so a test can check which
 * messages came. The sink's lambda captures nothing and reaches the object through a static
 * pointer, so one capture may live at a time. Messages are stored under a mutex, and queries
 * search a copied snapshot.
 */
#pragma once
// Stand-in for tests/Support/LogCapture.h until the engine log lands on main; delete it then.

#include "Runtime/AssetFiles/Serialize/LogShim.h"

#include <mutex>
#include <string>
#include <vector>

namespace ovrintest
{
struct CapturedLogEntry
{
    std::string message;
    int mode = 0;
};

class LogCapture
{
public:
    LogCapture()
    {
        // Set before the sink is installed, because the sink dereferences it; the destructor goes
        // in the opposite order.
        Current() = this;
        SetShimLogSink([](const char* message, int mode) {
            std::lock_guard<std::mutex> lock(Current()->m_Mutex);
            Current()->m_Entries.push_back({message, mode});
        });
    }
    ~LogCapture()
    {
        SetShimLogSink(nullptr);
        Current() = nullptr;
    }
    std::vector<CapturedLogEntry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    bool HasMessageContaining(const std::string& text) const
    {
        for (const CapturedLogEntry& entry : Entries())
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    size_t EntryCount() const { return Entries().size(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }

private:
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    mutable std::mutex m_Mutex;
    std::vector<CapturedLogEntry> m_Entries;
};
}
