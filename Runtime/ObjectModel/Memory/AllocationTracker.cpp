/*
 * Keeps one process-wide map from address to allocation record, guarded by a single mutex.
 * Register adds an entry unless the key is present, Unregister erases it, and Find and Count read
 * it. Each of them takes the lock for its whole access to the map, so calls may come from several
 * threads.
 */
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <map>
#include <new>

namespace
{
const int kDuplicateLogLine = 1151;

struct Tracker
{
    Mutex mutex;
    std::map<uintptr_t, AllocationRecord> records;
};

// Built on first use and never destroyed: registrations may arrive during static destruction.
Tracker& GetTracker()
{
    alignas(Tracker) static unsigned char storage[sizeof(Tracker)];
    // The local static makes construction happen once even when threads race to the first call;
    // placement new into raw storage leaves no destructor to run at exit.
    static Tracker* tracker = new (storage) Tracker();
    return *tracker;
}
}

namespace AllocationTracker
{
void Register(const void* address, size_t size, const void* owner, const char* file, int line)
{
    Tracker& tracker = GetTracker();
    MutexLock lock(tracker.mutex);
    const uintptr_t key = reinterpret_cast<uintptr_t>(address);
    // Replaced before the duplicate check, since both the log's %s and the stored record use it.
    if (file == nullptr)
        file = "";
    auto found = tracker.records.find(key);
    if (found != tracker.records.end())
    {
        // A reference into the map, valid only while the lock is held, so the message is formatted
        // before returning.
        const AllocationRecord& first = found->second;
        LogEngineMessage(
            FormatLogMessage("allocation 0x%p already registered @ %s:l%d size %d; now calling from "
                             "%s:l%d size %d?",
                             address, first.file, first.line, static_cast<int>(first.size), file, line,
                             static_cast<int>(size))
                .c_str(),
            0, "", kDuplicateLogLine, kLogModeError);
        return;
    }
    AllocationRecord record;
    record.size = size;
    record.owner = owner != nullptr ? reinterpret_cast<uintptr_t>(owner) : key;
    // Only the pointer is kept, so the text must outlive the record, as a string literal does.
    record.file = file;
    record.line = line;
    tracker.records.emplace(key, record);
}

void Unregister(const void* address)
{
    if (address == nullptr)
        return;
    Tracker& tracker = GetTracker();
    MutexLock lock(tracker.mutex);
    tracker.records.erase(reinterpret_cast<uintptr_t>(address));
}

// Copies the record out under the lock, so the caller's copy survives a later Unregister. On a
// miss *record is left untouched.
bool Find(const void* address, AllocationRecord* record)
{
    Tracker& tracker = GetTracker();
    MutexLock lock(tracker.mutex);
    auto found = tracker.records.find(reinterpret_cast<uintptr_t>(address));
    if (found == tracker.records.end())
        return false;
    *record = found->second;
    return true;
}

size_t Count()
{
    Tracker& tracker = GetTracker();
    MutexLock lock(tracker.mutex);
    return tracker.records.size();
}
}
