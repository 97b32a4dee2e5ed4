// The native halves of OvrinEngine.Debug and of OvrinEngine.Application: script entries into the
// engine log, the engine log's entries to the script handler, and the answer to a pending request
// for user authorization.

#include "Managed/Engine/Application/Debug.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/UserAuthorizationState.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "libtavrec/api/RuntimeApi.h"

namespace DebugBindings
{
// A script's entry names no source: the runtime knows no script's file and line, and the engine's
// own stub would only mislead.
const char kScriptLogFile[] = "";
const int kScriptLogLine = 0;

int ModeForLevel(int32_t level)
{
    switch (level)
    {
    case 0:
        return kLogMaskScriptDebugLog;
    case 1:
        return kLogMaskScriptDebugWarning;
    default:
        return kLogMaskScriptDebugError;
    }
}

// A destroyed context still names its instance ID.
int32_t ContextID(ovrinengine::Object* context)
{
    return context != nullptr ? ScriptingObjectGetInstanceID(Wrapper(context)) : 0;
}

void Internal_Log(int32_t level, TavrecString* message, ovrinengine::Object* context)
{
    const std::string text = Text(message);
    LogEngineMessage(text.c_str(), 0, kScriptLogFile, kScriptLogLine, ModeForLevel(level), ContextID(context), 0);
}

void Internal_LogException(TavrecException* exception, ovrinengine::Object* context)
{
    LogScriptingException(exception, ContextID(context));
}

void INTERNAL_CALL_DrawLine(ovrinengine::Vector3*, ovrinengine::Vector3*, ovrinengine::Color*, float, ManagedBoolean) {}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Debug::Calls::Internal_Log>(&Internal_Log),
    Bind<ovrinengine::Debug::Calls::Internal_LogException>(&Internal_LogException),
    Bind<ovrinengine::Debug::Calls::INTERNAL_CALL_DrawLine>(&INTERNAL_CALL_DrawLine),
};
}

namespace ApplicationBindings
{
// Attaches a thread the runtime does not know for the length of one handler call, so the handler's
// managed code runs on a thread the runtime and the collector see.
class AttachForCall
{
public:
    AttachForCall() : m_Attached(tavrec::api::ThreadCurrent() == nullptr)
    {
        if (m_Attached)
            AttachScriptingThread(nullptr);
    }
    ~AttachForCall()
    {
        if (m_Attached)
            DetachScriptingThread();
    }
    AttachForCall(const AttachForCall&) = delete;
    AttachForCall& operator=(const AttachForCall&) = delete;

private:
    bool m_Attached;
};

void LogCallbackForwarder(const char* message, const char* stackTrace, LogType type)
{
    if (AccessMonoManager() == nullptr)
        return;
    const TavrecMethod* method = GetCommonScriptingClasses().callLogCallback;
    if (method == nullptr)
        return;
    AttachForCall attached;
    ScriptingInvocation invocation(method);
    invocation.AddString(message);
    invocation.AddString(stackTrace);
    invocation.AddInt(type);
    invocation.Invoke();
}

void SetLogCallbackDefined(ManagedBoolean defined, ManagedBoolean threaded)
{
    SetScriptLogCallback(defined ? &LogCallbackForwarder : nullptr, threaded ? 1 : 0);
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Application::Calls::SetLogCallbackDefined>(&SetLogCallbackDefined),
};
}
