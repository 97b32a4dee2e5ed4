// The start of the script runtime, apart from the rest of the scripting layer: it registers every
// engine binding and so links the whole engine API. Programs that only keep wrappers and handles
// (the object model's fuzzers) then link none of it.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingRuntimeState.h"
#include "Runtime/ScriptBindings/ScriptBindingRegistration.h"
#include "libtavrec/api/RuntimeApi.h"

void StartScriptingRuntime(int argumentCount, char** arguments)
{
    std::atomic<bool>& started = ScriptingRuntimeStartedFlag();
    if (started.load())
        return;
    RegisterScriptBindings();
    tavrec::api::RuntimeInitialize("TAVREC Root Domain");
    if (argumentCount > 0 && arguments != nullptr)
        tavrec::api::SetMainArguments(argumentCount, arguments);
    started.store(true);
}
