// The native halves of OvrinEngine.Debug.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace DebugBindings
{
void Log(TavrecString* message)
{
    const std::string text = Text(message);
    LogEngineMessage(text.c_str(), 0, "", 0, kLogMaskScriptDebugLog, 0);
}

// Level 0 logs, 1 warns, any other is an error; obj (or null) names the entry's object.
void InternalLog(int32_t level, TavrecString* msg, ovrinengine::Object* obj)
{
    const std::string text = Text(msg);
    const int mode = level == 0 ? kLogMaskScriptDebugLog : level == 1 ? kLogMaskScriptDebugWarning : kLogMaskScriptDebugError;
    LogEngineMessage(text.c_str(), 0, "", 0, mode, ScriptingObjectGetInstanceID(Wrapper(obj)));
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Debug::Calls::Log>(&Log),
    Bind<ovrinengine::Debug::Calls::Internal_Log>(&InternalLog),
};
}
