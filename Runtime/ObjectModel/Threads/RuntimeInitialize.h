#pragma once
// The list of process-wide engine state that is set up once the runtime starts and torn down at
// exit, in an order of our choosing rather than the platform's static-initialiser order.

typedef void (*RuntimeInitCleanupCallback)();

// A table of (order, init, cleanup) entries. Constant-initialised and trivially destructible, so a
// static instance is usable from any static initialiser, whatever the order the platform runs them.
class RuntimeInitCleanupList
{
public:
    static constexpr int kCapacity = 40;

    // Appends an entry; false (and the entry is dropped, counted in DroppedCount) when full.
    bool Add(RuntimeInitCleanupCallback init, RuntimeInitCleanupCallback cleanup, int order);
    // Sorts by order (smaller first) and calls every non-null init; entries added by an init
    // callback run in the same pass, after the sorted ones.
    void RunInit();
    // Calls every non-null cleanup from the last entry to the first, in the current table order.
    void RunCleanup();

    int Count() const { return m_Count; }
    int DroppedCount() const { return m_Dropped; }

private:
    struct Entry
    {
        int order;
        RuntimeInitCleanupCallback init;
        RuntimeInitCleanupCallback cleanup;
    };

    Entry m_Entries[kCapacity] = {};
    int m_Count = 0;
    int m_Dropped = 0;
};

// The process-wide list of static engine data.
RuntimeInitCleanupList& GetRuntimeInitCleanupList();

// Adds an entry to the process-wide list and answers value unchanged, so that a static variable can
// be initialised with the call. Only for static initialisation.
template <typename T>
T AddRuntimeInitCleanupEntry(T value, RuntimeInitCleanupCallback init, RuntimeInitCleanupCallback cleanup, int order)
{
    GetRuntimeInitCleanupList().Add(init, cleanup, order);
    return value;
}

// Once per process, from the player's runtime initialisation and its exit handler.
void RunRuntimeInitEntries();
void RunRuntimeCleanupEntries();

// First call per process only: records the main thread, sets up the memory manager's main-thread
// state, runs the runtime initialisation list and registers ReleaseEngineRuntimeAtExit.
void InitEngineRuntimeOnce();
// Once, after InitEngineRuntimeOnce: runs the runtime clean-up list and releases the allocators.
void ReleaseEngineRuntimeAtExit();
