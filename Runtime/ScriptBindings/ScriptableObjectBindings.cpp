// The native halves of OvrinEngine.ScriptableObject.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/ScriptableObjects.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ScriptableObjectBindings
{
using ovrinengine::ScriptableObject;

// The managed instance already exists here; the two creators below are given only a class and
// return the instance.
void Internal_CreateScriptableObject(ScriptableObject* self)
{
    CreateScriptableObjectForInstance(self);
}

// The class name is turned into UTF-8 first, as the lookup by name works on native text.
ScriptableObject* CreateInstance(TavrecString* className)
{
    return ManagedAs<ScriptableObject>(CreateScriptableObjectByName(ScriptingNameToUtf8(className)));
}

// Takes the type object itself, so no name lookup happens here.
ScriptableObject* CreateInstanceFromType(tavrec::vm::corlib::SystemType* type)
{
    return ManagedAs<ScriptableObject>(CreateScriptableObjectFromType(type));
}

// Defined for its constructor, which adds the three calls to the table during static
// initialisation.
const ScriptBindingList s_Bindings{
    Bind<ScriptableObject::Calls::Internal_CreateScriptableObject>(&Internal_CreateScriptableObject),
    Bind<ScriptableObject::Calls::CreateInstance>(&CreateInstance),
    Bind<ScriptableObject::Calls::CreateInstanceFromType>(&CreateInstanceFromType),
};
}
