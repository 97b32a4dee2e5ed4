#pragma once
// The scripting bridge's part in the engine core, which knows scripts only through the hooks it owns:
// the wrappers' handles and reference data (ScriptWrapperHooks), the runtime's attach and detach of
// native threads (ScriptingThreadHooks) and the script side of the component rules
// (ScriptComponentHooks); and above the core, a dynamic font's rebuilt-texture notice and the
// scripts' pointer messages.

class Font;
class Object;
struct ScriptingClass;

// Installs every hook; later calls do nothing. The engine's runtime initialisation and the script
// runtime's start both call it, whichever comes first.
void InstallScriptingHooks();

// A dynamic font's texture was rebuilt: OvrinEngine.Font::InvokeTextureRebuilt_Internal on its
// wrapper, which calls its textureRebuildCallback; nothing without a wrapper or that method.
void InvokeFontTextureRebuilt(Font& font);

// One frame of the scripts' pointer messages: OvrinEngine.SendMouseEvents::DoSendMouseEvents with
// the two arguments, through the method cache; a script exception is logged and goes no further.
// Nothing before the scripts are loaded.
void InvokeSendMouseEvents(int mouseUsed, int skipRenderTextureCameras);

// Whether the object's managed class (its script class for a script behaviour, else the engine
// API's class of its native class) is the class or derives from it.
bool IsObjectOfScriptingClass(Object* object, ScriptingClass* scriptingClass);
