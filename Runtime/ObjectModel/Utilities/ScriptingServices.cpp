#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ScriptBindings/ScriptBindingRegistration.h"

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
// Built on first use, so that attaching works from any static initialiser; lives until exit.
AttachedScriptingThreads& ProcessAttachedThreads()
{
    static AttachedScriptingThreads table(&ScriptingThreadAttach, &ScriptingThreadDetach);
    return table;
}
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
    RegisterScriptBindings();
    RunEngineModuleInits();
}
