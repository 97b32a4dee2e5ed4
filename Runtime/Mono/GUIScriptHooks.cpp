/*
 * Connects the immediate-mode GUI to managed script code by handing it plain functions that reach
 * the scripting runtime. A window's function, skin and style stay with the window as collector
 * handles: one hook makes a handle, another frees it, and a call turns handles back into objects
 * just before use. Layout caches live on the managed side and are dropped by ID, a window's
 * through its deletion hook and a behaviour's through the exported function.
 */
#include "Runtime/Mono/GUIScriptHooks.h"

#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"

namespace
{
ScriptingObject* TargetOf(GUIScriptReference handle)
{
    // Handle 0 means that no object was given, so a window without a skin, for example, passes
    // null on to the script.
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
    // The parameter carries an object pointer while the result carries a collector handle,
    // although both have the same type. A result must not be passed in here again; it goes to
    // TargetOf or ReleaseHandle.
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

// The layout cache scripts keep under a behaviour's instance ID or a window's ID. Only while the
// engine API is loaded; nothing it raises leaves (a behaviour's destructor calls it).
void ForgetLayout(int32_t id, bool isWindow)
{
    if (GetCommonScriptingClasses().guiStyle == nullptr)
        return;
    try
    {
        ovrinengine::GUILayoutUtility::ForgetIDList(id, isWindow);
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        LogScriptingException(wrapper.GetException(), 0);
    }
}

void ForgetWindowLayout(int32_t id)
{
    ForgetLayout(id, true);
}

GUIStyle* StyleOf(GUIScriptReference handle)
{
    TavrecObjectHeader* object = ToManagedObject(TargetOf(handle));
    TavrecClass* styleClass = GetCommonScriptingClasses().guiStyle;
    // The cast below holds only for the GUI style class or one derived from it, so anything else
    // answers null, as does a handle without an object.
    if (object == nullptr || styleClass == nullptr ||
        !tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(object), styleClass, false))
        return nullptr;
    return reinterpret_cast<ovrinengine::GUIStyle*>(object)->m_Ptr.Get();
}
}

void ForgetGUILayoutCache(int32_t instanceID)
{
    ForgetLayout(instanceID, false);
}

void InstallGUIScriptHooks()
{
    SetGUIMakeMasterEventCurrentHook(&MakeMasterEventCurrent);
    GUIWindowScriptHooks hooks;
    hooks.retain = &RetainObject;
    hooks.release = &ReleaseHandle;
    hooks.callWindowFunction = &CallWindowFunction;
    hooks.getStyle = &StyleOf;
    hooks.windowDeleted = &ForgetWindowLayout;
    SetGUIWindowScriptHooks(hooks);
}
