#pragma once
// The scripting bridge's part in the engine core, which knows scripts only through the hooks it owns:
// the wrappers' handles and reference data (ScriptWrapperHooks), the runtime's attach and detach of
// native threads (ScriptingThreadHooks) and the script side of the component rules
// (ScriptComponentHooks).

class Object;
struct ScriptingClass;

// Installs every hook; later calls do nothing. The engine's runtime initialisation and the script
// runtime's start both call it, whichever comes first.
void InstallScriptingHooks();

// Whether the object's managed class (its script class for a script behaviour, else the engine
// API's class of its native class) is the class or derives from it.
bool IsObjectOfScriptingClass(Object* object, ScriptingClass* scriptingClass);
