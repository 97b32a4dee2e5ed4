#include "Runtime/ScriptBindings/ScriptBindingRegistration.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/EngineBindings.h"

// The bindings join this list as the managed engine API's native halves are written.
void RegisterScriptBindings()
{
    RegisterEngineBindings();
}

void StartScriptingWithEngineBindings(int argumentCount, char** arguments)
{
    if (IsScriptingRuntimeStarted())
        return;
    RegisterScriptBindings();
    StartScriptingRuntime(argumentCount, arguments);
}
