#include "Runtime/PlatformBindings/PlatformScriptHooks.h"

#include "Managed/Engine/Screen.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
// Through the method cache, as the engine calls every script method: a player without the class
// calls nothing, and a script exception is logged by the invocation.
void CallDisplayMethod(const TavrecMethod* method, TavrecArray* argument)
{
    if (AccessMonoManager() == nullptr || method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    if (argument != nullptr)
        invocation.AddObject(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(argument)));
    invocation.Invoke();
}

void FireDisplaysUpdated()
{
    CallDisplayMethod(GetCommonScriptingClasses().displayFireDisplaysUpdated, nullptr);
}
}

void RecreateScriptDisplayList(const void* const* screens, int count)
{
    auto list = tavrec::vm::ArrayOf<tavrec::vm::NativePtr<void>>::New(count);
    for (int i = 0; i < count; ++i)
        list->Data()[i] = const_cast<void*>(screens[i]);
    CallDisplayMethod(GetCommonScriptingClasses().displayRecreateDisplayList,
                      reinterpret_cast<TavrecArray*>(list.Get()));
}

void InstallPlatformScriptHooks()
{
    SetDisplayListListener(RecreateScriptDisplayList);
    GetPlatformScriptEventHooks().fireDisplaysUpdated = FireDisplaysUpdated;
}
