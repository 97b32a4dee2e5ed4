#pragma once
// What the engine core offers the scripting bridge: attaching native threads to the script
// runtime, the filter of the bridge's method search, and the scripting start-up step.

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

struct ScriptingThread;

// A reference-counted table of the native threads attached to the script runtime. Threads that run
// script code outside the main thread (platform and audio callbacks) attach around it; a thread is
// attached to the runtime on its first attach and detached on its last detach.
class AttachedScriptingThreads
{
public:
    using AttachFunction = ScriptingThread* (*)(void* domain);
    using DetachFunction = void (*)(ScriptingThread* thread);
    static constexpr int kCapacity = 4;

    AttachedScriptingThreads(AttachFunction attach, DetachFunction detach);
    AttachedScriptingThreads(const AttachedScriptingThreads&) = delete;
    AttachedScriptingThreads& operator=(const AttachedScriptingThreads&) = delete;

    // Counts one more attachment of the calling thread, attaching it to the runtime when it is new.
    // Answers the thread's whole handle, or 0 (nothing attached, nothing logged) when the table is
    // full of other threads. The first entry that is free or the caller's own is taken.
    ThreadID Attach(void* domain);
    // Drops one attachment of the calling thread (its first entry); false when it has none.
    bool Detach();

    // For inspection: entry i's thread (0 when free) and its attachment count.
    ThreadID GetEntryThread(int index) const { return m_Entries[index].thread; }
    int GetEntryCount(int index) const { return m_Entries[index].count; }

private:
    struct Entry
    {
        ThreadID thread; // 0: free
        ScriptingThread* runtimeThread;
        int count;
    };

    Mutex m_Mutex;
    AttachFunction m_Attach;
    DetachFunction m_Detach;
    Entry m_Entries[kCapacity] = {};
};

// The script runtime's attach and detach of the calling thread, installed by the scripting bridge.
// Without them the process table below still counts attachments, with no runtime record.
struct ScriptingThreadHooks
{
    AttachedScriptingThreads::AttachFunction attach;
    AttachedScriptingThreads::DetachFunction detach;
};
ScriptingThreadHooks& GetScriptingThreadHooks();

// The process-wide table over the script runtime's attach and detach.
ThreadID AttachScriptingThread(void* domain);
bool DetachScriptingThread();

// Bits of the flag word handed to the bridge's method search.
enum MethodSearchFlags
{
    kSearchInstanceMethodsOnly = 0x1,
    kSearchStaticMethodsOnly = 0x2,
    kSearchMethodsWithoutParametersOnly = 0x4,
    kSearchDeclaredClassOnly = 0x8, // tested by the search itself, not by the filter
};

// Whether any filtering bit (instance, static, no parameters) is set; without one every method passes.
bool HasAnyInvocationFlag(int flags);
// Whether a method with these properties passes the filter of flags.
bool InvocationFlagsAllowCall(int flags, int isInstance, int parameterCount);

// Runs every engine module's initialiser, once, before the script runtime itself starts. The script
// bindings are in the internal-call table already: each of their units registers itself statically.
void StartScriptBindings();
