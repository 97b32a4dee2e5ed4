#include "Runtime/Mono/GUIScriptHooks.h"

#include "Managed/Engine/GUIStyle.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "libtavrec/api/RuntimeApi.h"

namespace
{
ScriptingObject* TargetOf(GUIScriptReference handle)
{
    return handle != 0 ? ScriptingGCHandleGetTarget(static_cast<uint32_t>(handle)) : nullptr;
}

void MakeMasterEventCurrent()
{
    if (const TavrecMethod* method = GetCommonScriptingClasses().makeMasterEventCurrent)
    {
        ScriptingInvocation invocation(method);
        invocation.Invoke();
    }
}

// The window's declaration passes objects; the window keeps handles to them.
GUIScriptReference RetainObject(GUIScriptReference object)
{
    return ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(object));
}

void ReleaseHandle(GUIScriptReference handle)
{
    ScriptingGCHandleFree(static_cast<uint32_t>(handle));
}

void CallWindowFunction(const GUIWindow& window)
{
    const TavrecMethod* method = GetCommonScriptingClasses().guiCallWindowDelegate;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(TargetOf(window.func));
    invocation.AddInt(window.id);
    invocation.AddObject(TargetOf(window.skin));
    invocation.AddInt(window.forceRect ? 1 : 0);
    invocation.AddFloat(window.rect.width);
    invocation.AddFloat(window.rect.height);
    invocation.AddObject(TargetOf(window.style));
    invocation.logException = false;
    TavrecException* exception = nullptr;
    invocation.Invoke(&exception);
    // A window function's exception is a script's like any other.
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

GUIStyle* StyleOf(GUIScriptReference handle)
{
    TavrecObjectHeader* object = ToManagedObject(TargetOf(handle));
    TavrecClass* styleClass = GetCommonScriptingClasses().guiStyle;
    if (object == nullptr || styleClass == nullptr ||
        !tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(object), styleClass, false))
        return nullptr;
    return reinterpret_cast<ovrinengine::GUIStyle*>(object)->m_Ptr.Get();
}
}

void InstallGUIScriptHooks()
{
    SetGUIMakeMasterEventCurrentHook(&MakeMasterEventCurrent);
    GUIWindowScriptHooks hooks;
    hooks.retain = &RetainObject;
    hooks.release = &ReleaseHandle;
    hooks.callWindowFunction = &CallWindowFunction;
    hooks.getStyle = &StyleOf;
    SetGUIWindowScriptHooks(hooks);
}
