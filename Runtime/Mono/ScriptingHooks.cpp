/*
 * Fills the hook tables through which the engine core reaches managed scripts, and makes the
 * engine's own calls into managed code. InstallScriptingHooks has to run before the core can use
 * the adapter functions here; it writes each table once, and from then on the core calls in
 * through plain function pointers. Adding a script component is the longest path: the script's
 * kind is checked, then duplicates, then required components, which are requested through the core
 * with the same creation and pending lists. Calls into managed code build a ScriptingInvocation
 * from a cached method and do nothing when that method is missing.
 */
#include "Runtime/Mono/ScriptingHooks.h"

#include "Runtime/Mono/AnimatedScriptFields.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/NetworkRPCDelivery.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/RectTransform.h"

#include <strings.h>

namespace
{
// Null without a manager, and callers treat that as "no script asset" rather than as an error.
MonoScript* FindScriptAssetOfClass(ScriptingClass* scriptClass)
{
    MonoManager* manager = AccessMonoManager();
    return manager != nullptr ? manager->FindScriptByClass(scriptClass) : nullptr;
}

// The managed class that stands for a native class, or a script request's own class.
ScriptingClass* ManagedClassOfRequest(const AddComponentRequest& request)
{
    // A script request carries its own class, which is more exact than its class ID: every script
    // behaviour shares MonoBehaviour's ID, so the ID alone could not tell two scripts apart.
    if (request.scriptClass != nullptr)
        return request.scriptClass;
    MonoManager* manager = AccessMonoManager();
    return manager != nullptr ? manager->ClassIDToScriptingClass(request.classID) : nullptr;
}

// Picks the refusal text; its one %s is filled by the caller with the script's name. The caller
// asks only for a kind other than 0. The order matters when two reasons hold: an editor script of
// kind -3 gets the file name message, while one of kind -5 gets the editor message.
const char* ScriptKindRefusal(const MonoScript& script)
{
    if (script.GetScriptKind() == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
    if (script.IsEditorScript())
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
    switch (script.GetScriptKind())
    {
    case -5:
        return "Can't add script behaviour %s. The script can't be an interface!";
    case -4:
        return "Can't add script behaviour %s. The script class can't be abstract!";
    case -1:
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
    case -6:
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    default:
        return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

// A single-instance script already on the game object; null when there is none.
MonoBehaviour* FindDisallowedDuplicateScript(GameObject& gameObject, ScriptingClass* scriptClass,
                                             ScriptingClass*& disallowing)
{
    // Written even when no duplicate is found, so the caller reads it only after a non-null
    // answer.
    disallowing = MonoManager::GetScriptTypeDisallowingMultiple(scriptClass);
    if (disallowing == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The comparison is with the class that forbids multiples, not with the class being added.
        // If A forbids them and B and C derive from A, a C already present blocks B.
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && ScriptingClassIsSubclassOf(behaviour->GetScriptClass(), disallowing))
            return behaviour;
    }
    return nullptr;
}

// Answers 1 when the script may be added, 0 with errorText set by a failed check of its own or
// left as the failed core call set it. A class without a script asset skips the kind check but
// still goes through the other two.
int CheckScriptComponentAddable(GameObject& gameObject, ScriptingClass* scriptClass, AddComponentRequestList& creation,
                                AddComponentRequestList& pending, std::string& errorText)
{
    MonoScript* script = FindScriptAssetOfClass(scriptClass);
    if (script != nullptr && script->GetScriptKind() != 0)
    {
        errorText = FormatLogMessage(ScriptKindRefusal(*script), script->GetName());
        return 0;
    }

    ScriptingClass* disallowing = nullptr;
    if (MonoBehaviour* existing = FindDisallowedDuplicateScript(gameObject, scriptClass, disallowing))
    {
        // Without a script asset the class's own name stands for it.
        const std::string added = script != nullptr ? script->GetScriptClassName() : ScriptingClassName(scriptClass);
        const char* existingName = ScriptingClassName(existing->GetScriptClass());
        // The existing script is itself the single-instance class, so naming it is enough.
        // Otherwise, as with C blocking B through their base A, the longer text also names A,
        // since neither visible class explains the refusal.
        if (disallowing == existing->GetScriptClass())
            errorText = FormatLogMessage("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                         added.c_str(), gameObject.GetName(), existingName);
        else
            errorText = FormatLogMessage("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component",
                                         added.c_str(), gameObject.GetName(), existingName,
                                         ScriptingClassName(disallowing));
        return 0;
    }

    for (ScriptingClass* required : MonoManager::GetRequiredComponents(scriptClass))
    {
        // An entry that has no class asks for nothing and must not block the script.
        if (required == nullptr)
            continue;
        bool provided = false;
        // Requests still waiting count as present. Without this, two scripts that require each
        // other could keep asking for one another, and two that share a requirement could ask for
        // it twice.
        for (const AddComponentRequest& request : pending)
            provided = provided || ScriptingClassIsSubclassOf(ManagedClassOfRequest(request), required);
        for (int i = 0; !provided && i < gameObject.GetComponentCount(); ++i)
            provided = IsObjectOfScriptingClass(gameObject.GetComponentAtIndex(i), required);
        if (provided)
            continue;

        // Starts as a script request; a native match below replaces the ID and leaves
        // requiredScript null.
        int32_t classID = MonoBehaviour::kClassID;
        ScriptingClass* requiredScript = nullptr;
        const int nativeID = Object::ClassNameToID(ScriptingClassName(required));
        // The name alone does not make a requirement native: the namespace must match too,
        // ignoring case, and the ID must be a component's. A game class that shares an engine
        // component's name but sits in another namespace therefore goes on to the script lookup. A
        // requirement that is neither is skipped without refusing the script.
        if (strcasecmp(ScriptingClassNamespace(required), "OvrinEngine") == 0 && nativeID != kNoClassID &&
            IsDerivedFromClassID(nativeID, Component::kClassID))
            classID = nativeID;
        else if (MonoScript* requiredAsset = FindScriptAssetOfClass(required))
            requiredScript = requiredAsset->GetScriptClass();
        else
            continue;
        // The check runs first, so a required class that is refused is not requested. One failed
        // requirement refuses the whole script.
        if (!CheckRequiredClassAddable(gameObject, classID, errorText) ||
            !AddComponentResolvingRequirements(gameObject, classID, requiredScript, creation, pending, errorText))
            return 0;
    }
    return 1;
}

// The core hands these behaviours only.
MonoBehaviour& AsBehaviour(Component& behaviour)
{
    // The cast is unchecked: passing a component that is not a MonoBehaviour is undefined
    // behaviour, so new hooks must keep to the same condition.
    return static_cast<MonoBehaviour&>(behaviour);
}

MonoScript* FindScriptOfClassName(const char* name)
{
    MonoManager* manager = AccessMonoManager();
    return manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
}

ScriptingClass* ClassOfScript(MonoScript& script)
{
    return script.GetScriptClass();
}

// The asset wins when both are given, and scriptClass is then ignored. The bare class serves
// scripts that have no asset.
void AttachScript(Component& behaviour, ScriptingClass* scriptClass, MonoScript* scriptAsset)
{
    if (scriptAsset != nullptr)
        AsBehaviour(behaviour).SetScript(scriptAsset);
    else
        AsBehaviour(behaviour).SetScriptClassAndInstance(scriptClass);
}

void ReloadClonedScript(Component& clone, Component& source)
{
    MonoBehaviour::ReloadScript(AsBehaviour(clone), AsBehaviour(source));
}

bool CopyClonedScriptFields(Component& clone, Component& source, PPtrRemapTransfer& remap)
{
    return AsBehaviour(clone).CopyClonedScriptFields(AsBehaviour(source), remap);
}

ScriptingClass* ScriptClassOf(Component& behaviour)
{
    return AsBehaviour(behaviour).GetScriptClass();
}

bool IsBehaviourDestroying(Component& behaviour)
{
    return AsBehaviour(behaviour).IsDestroying();
}

// Answers the first match in component order, and a behaviour of a derived script matches too. It
// compares the class of the instance, so a behaviour that has no instance class is passed over
// even if its script is the one wanted.
Component* FindBehaviourOfScript(GameObject& gameObject, MonoScript& scriptAsset)
{
    ScriptingClass* scriptClass = scriptAsset.GetScriptClass();
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The class ID is tested first, so components that are not behaviours are dropped without
        // being fetched.
        if (!IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), MonoBehaviour::kClassID))
            continue;
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetInstanceClass() != nullptr &&
            ScriptingClassIsSubclassOf(behaviour->GetInstanceClass(), scriptClass))
            return behaviour;
    }
    return nullptr;
}

std::string ScriptClassNameOf(Component& behaviour)
{
    return AsBehaviour(behaviour).GetScriptClassNameString();
}

std::string ScriptFullNameOf(Component& behaviour)
{
    return AsBehaviour(behaviour).GetScriptFullName();
}

// The script may still have to be read: its reference resolves as any other.
int32_t ExecutionOrderOf(Component& behaviour)
{
    // A script that cannot be resolved counts as order 0, the same as a script whose order is 0.
    MonoScript* script = ResolveInstanceIDAs<MonoScript>(AsBehaviour(behaviour).GetScriptInstanceID());
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

// A hook that is left out of one of these tables is still value-initialised or takes its member
// default, so a new member compiles without an entry here and has to be added by hand.
constexpr ScriptWrapperHooks kWrapperHooks = {
    .newHandle = &ScriptingGCHandleNew,
    .freeHandle = &ScriptingGCHandleFree,
    .getInstanceID = &ScriptingObjectGetInstanceID,
    .getNativePointer = &ScriptingObjectGetNativePointer,
    .setNativePointer = &ScriptingObjectSetNativePointer,
};

constexpr ScriptingThreadHooks kThreadHooks = {
    .attach = &ScriptingThreadAttach,
    .detach = &ScriptingThreadDetach,
};

constexpr ScriptComponentHooks kComponentHooks = {
    .checkScriptAddable = &CheckScriptComponentAddable,
    .findScriptOfClass = &FindScriptAssetOfClass,
    .findScriptByClassName = &FindScriptOfClassName,
    .classOfScript = &ClassOfScript,
    .attachScript = &AttachScript,
    .reloadClonedScript = &ReloadClonedScript,
    .copyClonedScriptFields = &CopyClonedScriptFields,
    .scriptClassOf = &ScriptClassOf,
    .isDestroying = &IsBehaviourDestroying,
    .findBehaviourOfScript = &FindBehaviourOfScript,
    .scriptClassName = &ScriptClassNameOf,
    .scriptFullName = &ScriptFullNameOf,
    .executionOrderOf = &ExecutionOrderOf,
};
}

void InvokeFontTextureRebuilt(Font& font)
{
    ScriptingMethod method = GetCommonScriptingClasses().fontInvokeTextureRebuilt;
    // The wrapper is asked for only when there is a method to call on it.
    ScriptingObject* wrapper = method != nullptr ? ObjectToScriptingWrapper(&font) : nullptr;
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = wrapper;
    // Ties a logged exception to this font, since the handler's own text need not say which font
    // was rebuilt.
    invocation.logContextInstanceID = font.GetInstanceID();
    invocation.Invoke();
}

void InvokeSendMouseEvents(int mouseUsed, int skipRenderTextureCameras)
{
    ScriptingMethod method = GetCommonScriptingClasses().doSendMouseEvents;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // Invoke does not compare argument counts, so the number, order and types of these must stay
    // in step with the managed method.
    invocation.AddInt(mouseUsed);
    invocation.AddInt(skipRenderTextureCameras);
    invocation.Invoke();
}

namespace
{
// The managed Canvas.SendWillRenderCanvases, once a frame: the UI's rebuilds run in its handlers.
// An exception is logged by the invocation and goes no further.
void SendWillRenderCanvases()
{
    ScriptingMethod method = GetCommonScriptingClasses().canvasSendWillRenderCanvases;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}
}

void InstallScriptingHooks()
{
    // Written once: threads that attach to the runtime may already read them when the second
    // caller comes.
    static const bool s_Installed = [] {
        GetScriptWrapperHooks() = kWrapperHooks;
        GetScriptingThreadHooks() = kThreadHooks;
        GetScriptComponentHooks() = kComponentHooks;
        InstallAnimatedScriptFieldHooks();
        InstallNetworkRPCDelivery();
        // Reads the current hooks, changes one and sets them back, so the other font hooks keep
        // their values. The script tables above are replaced whole instead.
        DynamicFontTextureHooks fontHooks = GetDynamicFontTextureHooks();
        fontHooks.textureRebuilt = &InvokeFontTextureRebuilt;
        SetDynamicFontTextureHooks(fontHooks);
        GetCanvasScriptHooks() = {&SendWillRenderCanvases};
        // Only this rendering hook is set. The cast is unchecked, so the renderer must call it for
        // script behaviours only.
        GetRenderingHooks().callOnRenderObject = [](Behaviour& behaviour) {
            static_cast<MonoBehaviour&>(behaviour).CallOnRenderObject();
        };
        return true;
    }();
    (void)s_Installed;
}

// A behaviour without a script class answers false: it does not fall back to the class mapped to
// its native ID. The required component check relies on this answer for components already on the
// game object.
bool IsObjectOfScriptingClass(Object* object, ScriptingClass* scriptingClass)
{
    if (object == nullptr || scriptingClass == nullptr)
        return false;
    ScriptingClass* managedClass = nullptr;
    if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object))
        managedClass = behaviour->GetScriptClass();
    else if (MonoManager* manager = AccessMonoManager())
        managedClass = manager->ClassIDToScriptingClass(object->GetClassID());
    return managedClass != nullptr && ScriptingClassIsSubclassOf(managedClass, scriptingClass);
}
