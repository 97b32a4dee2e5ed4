#pragma once
// Script classes for the field-serialization tests, declared in ScriptTestAssembly.tav: stand-ins
// for the engine's managed API (Object, MonoBehaviour, the math types, the attributes and the
// callback interface) and one script class with a field of every row of the selection table.

#include "Managed/ClassLibrary/Collections.h"
#include "Runtime/Mono/Serialization/ScriptSerializationEnvironment.h"
#include "tests/ScriptSerialization/ScriptTestAssembly.tav.h"

#include <cstdint>

namespace scripttest
{
using namespace tavrec::vm;
using tavrec::vm::corlib::List;

// The managed name of the long-named engine object class, written out apart from its declaration
// so that the tests check the name the registration gives.
extern const char* const kLongClassName;

// The classes of this assembly as the serializer sees them.
ScriptSerializationClasses TestSerializationClasses();
// Installs the classes and wrapper lookups over a table of test wrappers (instance ID → wrapper).
void InstallTestScriptSerialization();
// A wrapper of the class registered under the instance ID (replacing any before). Object here is
// the stand-in of the engine's OvrinEngine.Object, not the runtime's tavrec::vm::Object.
Object* RegisterTestWrapper(TavrecClass* klass, int32_t instanceID);
// Forgets the wrapper: the engine object is gone, lookups answer null.
void ForgetTestWrapper(int32_t instanceID);
void ForgetAllTestWrappers();
}
