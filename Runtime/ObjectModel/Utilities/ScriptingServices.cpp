/*
 * Keeps a small mutex-guarded table of native threads attached to the script runtime, and holds
 * the method-search filter and the start-up step. The process-wide attach and detach go through
 * one table, whose two functions forward to the installed hooks. Each successful attach needs one
 * detach made on the same thread, because entries are found by the calling thread's ID.
 */
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

AttachedScriptingThreads::AttachedScriptingThreads(AttachFunction attach, DetachFunction detach)
    : m_Attach(attach), m_Detach(detach)
{
}

ThreadID AttachedScriptingThreads::Attach(void* domain)
{
    const ThreadID self = CurrentThreadID();
    MutexLock lock(m_Mutex);
    for (Entry& entry : m_Entries)
    {
        if (entry.thread != ThreadID{} && !pthread_equal(entry.thread, self))
            continue;
        if (entry.thread == ThreadID{})
        {
            entry.thread = self;
            // Runs with the mutex held, so other threads using this table wait until the runtime's
            // attach returns.
            entry.runtimeThread = m_Attach(domain);
            entry.count = 0;
        }
        ++entry.count;
        return entry.thread;
    }
    return ThreadID{};
}

bool AttachedScriptingThreads::Detach()
{
    const ThreadID self = CurrentThreadID();
    MutexLock lock(m_Mutex);
    for (Entry& entry : m_Entries)
    {
        if (entry.thread == ThreadID{} || !pthread_equal(entry.thread, self))
            continue;
        // With a count of 2 the first call only lowers it to 1; the second reaches 0, hands the
        // runtime record back and then clears the entry for reuse.
        if (--entry.count == 0)
        {
            m_Detach(entry.runtimeThread);
            entry = Entry{};
        }
        return true;
    }
    return false;
}

namespace
{
// Constant-initialised, so a static initialiser in another unit can read or install hooks without
// depending on initialisation order.
constinit ScriptingThreadHooks s_ScriptingThreadHooks = {};

// The hooks are read at each call: a thread may attach before the scripting bridge installed them,
// and then holds no runtime record to detach.
ScriptingThread* AttachThroughHooks(void* domain)
{
    auto attach = s_ScriptingThreadHooks.attach;
    return attach != nullptr ? attach(domain) : nullptr;
}

void DetachThroughHooks(ScriptingThread* thread)
{
    auto detach = s_ScriptingThreadHooks.detach;
    if (detach != nullptr && thread != nullptr)
        detach(thread);
}

// Built on first use, so that attaching works from any static initialiser; lives until exit.
AttachedScriptingThreads& ProcessAttachedThreads()
{
    static AttachedScriptingThreads table(&AttachThroughHooks, &DetachThroughHooks);
    return table;
}
}

ScriptingThreadHooks& GetScriptingThreadHooks()
{
    return s_ScriptingThreadHooks;
}

ThreadID AttachScriptingThread(void* domain)
{
    return ProcessAttachedThreads().Attach(domain);
}

bool DetachScriptingThread()
{
    return ProcessAttachedThreads().Detach();
}

bool HasAnyInvocationFlag(int flags)
{
    return (flags & (kSearchInstanceMethodsOnly | kSearchStaticMethodsOnly | kSearchMethodsWithoutParametersOnly)) != 0;
}

bool InvocationFlagsAllowCall(int flags, int isInstance, int parameterCount)
{
    // The tests add up: with both the static and instance bits set (0x3), isInstance 1 fails here
    // and 0 fails the next test, so no method passes. The instance test wants exactly 1, not just
    // non-zero.
    if ((flags & kSearchStaticMethodsOnly) && isInstance != 0)
        return false;
    if ((flags & kSearchInstanceMethodsOnly) && isInstance != 1)
        return false;
    if ((flags & kSearchMethodsWithoutParametersOnly) && parameterCount >= 1)
        return false;
    return true;
}

void StartScriptBindings()
{
    RunEngineModuleInits();
}
