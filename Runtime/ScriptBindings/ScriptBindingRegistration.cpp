#include "Runtime/ScriptBindings/ScriptBindingRegistration.h"

#include "Runtime/ScriptBindings/EngineBindings.h"

// The bindings join this list as the managed engine API's native halves are written.
void RegisterScriptBindings()
{
    RegisterEngineBindings();
}
