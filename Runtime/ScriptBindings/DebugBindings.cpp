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

const ScriptBindingList s_Bindings{Bind<ovrinengine::Debug::Calls::Log>(&Log)};
}
