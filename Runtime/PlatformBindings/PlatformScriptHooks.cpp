#include "Runtime/PlatformBindings/PlatformScriptHooks.h"

#include "Managed/Engine/Application/Screen.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"

#include <vector>

namespace
{
// The shell hands its first list over before the scripts are loaded: it waits here until they
// are, at the latest for the "displays updated" event the same change raised.
std::vector<const void*> s_HeldList;
bool s_ListHeld = false;

// Whether the scripts can take a call of the method: loaded, and the method found in them.
bool CanCall(const TavrecMethod* method)
{
    return AccessMonoManager() != nullptr && method != nullptr;
}

// Through the method cache, as the engine calls every script method; a script exception is logged
// by the invocation.
void CallDisplayMethod(const TavrecMethod* method, TavrecArray* argument)
{
    ScriptingInvocation invocation(method);
    if (argument != nullptr)
        invocation.AddArray(argument);
    invocation.InvokeIgnoringException();
}

// False, making nothing, when the scripts cannot take the list yet.
bool DeliverDisplayList(const void* const* screens, int count)
{
    const TavrecMethod* recreate = GetCommonScriptingClasses().displayRecreateDisplayList;
    if (!CanCall(recreate))
        return false;
    auto list = tavrec::vm::ArrayOf<tavrec::vm::NativePtr<void>>::New(count);
    for (int i = 0; i < count; ++i)
        list->Data()[i] = const_cast<void*>(screens[i]);
    CallDisplayMethod(recreate, reinterpret_cast<TavrecArray*>(list.Get()));
    return true;
}

void FireDisplaysUpdated()
{
    if (s_ListHeld)
        RecreateScriptDisplayList(s_HeldList.data(), static_cast<int>(s_HeldList.size()));
    const TavrecMethod* fire = GetCommonScriptingClasses().displayFireDisplaysUpdated;
    if (CanCall(fire))
        CallDisplayMethod(fire, nullptr);
}
}

void RecreateScriptDisplayList(const void* const* screens, int count)
{
    if (DeliverDisplayList(screens, count))
    {
        s_ListHeld = false;
        s_HeldList.clear();
        return;
    }
    // Copied first: the screens may be the held list itself.
    std::vector<const void*> held(screens, screens + count);
    s_HeldList = std::move(held);
    s_ListHeld = true;
}

void InstallPlatformScriptHooks()
{
    SetDisplayListListener(RecreateScriptDisplayList);
    GetPlatformScriptEventHooks().fireDisplaysUpdated = FireDisplaysUpdated;
}
