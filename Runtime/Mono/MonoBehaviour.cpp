/*
 * Runs a managed script as a component: it builds the script's instance, binds it to the engine
 * object and forwards updates, engine messages, GUI, image and audio work to the script's methods.
 * Methods are looked up by slot in a shared script cache, so a change of script rebuilds the
 * instance and refreshes the calls kept in the update lists. Joining the lists schedules Start and
 * calls Awake once, then OnEnable; leaving them calls OnDisable and cancels a pending Start.
 * Script code may destroy or unbind the behaviour during a call, so work that follows one looks
 * the behaviour up again by instance ID or tests the binding.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"

#include "Runtime/Mono/AudioScriptHooks.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics2D.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/GUIScriptHooks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptUpdateExceptions.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Metadata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

namespace
{
// The pending Start of a behaviour, scheduled when it joins the lists.
void CallStartIfNeededCallback(Object* object, void*)
{
    // The first update, render or GUI call may have run Start before this scheduled call comes up;
    // the flag tested inside then makes this one do nothing.
    static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
}

// The pass's calls of a script's update method on its instance, whose handle keeps it alive while
// it is listed: the method's direct entry, or the invoke for a method without one. An exception is
// logged against the wrapper's instance ID, which outlives the behaviour.
void LogScriptUpdateException(TavrecException* exception, void* instance)
{
    LogScriptingException(exception, ScriptingObjectGetInstanceID(ToScriptingObject(static_cast<TavrecObjectHeader*>(instance))));
}

void CallScriptUpdateMethod(void* instance, const void* method)
{
    TavrecException* exception = nullptr;
    tavrec::api::MethodInvoke(static_cast<const TavrecMethod*>(method), instance, nullptr, &exception);
    if (exception != nullptr) [[unlikely]]
        LogScriptUpdateException(exception, instance);
}
}

// The pass's catch handler for a direct entry.
void LogCaughtScriptUpdateException(void* instance, const void*)
{
    LogScriptUpdateException(tavrec::api::ExceptionCaught(), instance);
}

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Destroyed inside its own OnGUI: the rest of that call asks for IDs without it.
    if (GUIState* state = GetGUIStatePtr(); state != nullptr && state->m_ObjectState == m_GUIObjectState.get())
        state->m_ObjectState = nullptr;
    // The layout cache kept under the behaviour's instance ID goes with it (the ID reads 0 by now).
    if (m_GUILayoutCacheID != 0)
        ForgetGUILayoutCache(m_GUILayoutCacheID);
    StopAllCoroutines();
    // Besides dropping the wrapper, this gives back the reference to the shared script cache and
    // empties the update calls in the list nodes.
    ReleaseScriptInstance();
    // The filter is made on demand by GetOrCreateAudioFilter, so many behaviours have none, and
    // the audio interface may itself be absent.
    if (m_AudioFilter != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->DestroyCustomFilter(m_AudioFilter);
}

template <class TransferFunction>
void TransferScriptFields(MonoBehaviour& behaviour, TransferFunction& transfer)
{
    // A behaviour without a script cache passes a null class and null commands on, so the transfer
    // function is told that there is no script layout to follow.
    MonoScriptCache* cache = behaviour.GetScriptCache();
    TransferScriptInstance(transfer, ToManagedObject(behaviour.GetInstance()), cache != nullptr ? cache->klass : nullptr,
                           cache != nullptr ? &cache->serializationCommands : nullptr);
}

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<MonoScript> script(m_ScriptInstanceID);
    transfer.Transfer(script, "m_Script");
    TransferAlignedString(transfer, m_Name, "m_Name", kMetaHidden);
    // The script reference is settled before any script field is transferred. If reading or
    // remapping changed it, SetScript builds an instance of the new class here, and the fields
    // below then land in that instance instead of the old one. For a transfer that only writes,
    // this block is compiled out.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        if (script.GetInstanceID() != m_ScriptInstanceID)
            SetScript(script.Resolve());
    }
    // With the option set, the script's own fields are left out and have to be transferred by a
    // separate call of TransferScriptFields. Without a bound instance there is nothing to read
    // them from or into.
    if (IsInstanceBound() && (transfer.GetOptions() & kTransferScriptFieldsApart) == 0)
        TransferScriptFields(*this, transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(MonoBehaviour)

MonoScript* MonoBehaviour::GetScript() const
{
    // Instance ID 0 stands for no script. Any other ID may load the script asset, so the call can
    // cost more than a getter suggests.
    return ObjectCast<MonoScript>(m_ScriptInstanceID != 0 ? Object::FindOrLoadByInstanceID(m_ScriptInstanceID) : nullptr);
}

// The script asset's class comes first. The class kept at creation answers for a behaviour made
// from a class alone and for a script whose class can't be resolved.
ScriptingClass* MonoBehaviour::GetScriptClass() const
{
    if (MonoScript* script = GetScript())
        if (ScriptingClass* scriptClass = script->GetScriptClass())
            return scriptClass;
    return m_InstanceClass;
}

// Bound means that the link holds in both directions: there is a wrapper, and its native pointer
// leads back to this object. That is a stronger test than a wrapper that isn't null, which is why
// code running after a script call uses this one.
bool MonoBehaviour::IsInstanceBound() const
{
    ScriptingObject* instance = GetInstance();
    return instance != nullptr && ScriptingObjectGetNativePointer(instance) == this;
}

// Update methods take the slots from 0 to kUpdateSlotCount - 1, and engine messages start at
// kScriptMessageCount. Without an instance the answer is null even if the class has the method, so
// a caller that gets a method also has an object to call it on.
const TavrecMethod* MonoBehaviour::GetMethod(int slot) const
{
    return m_ScriptCache != nullptr && GetInstance() != nullptr ? m_ScriptCache->GetMethod(slot) : nullptr;
}

const TavrecMethod* MonoBehaviour::FindScriptMethod(const char* name) const
{
    return m_ScriptCache != nullptr && GetInstance() != nullptr ? m_ScriptCache->FindMethod(name) : nullptr;
}

// Binding

void MonoBehaviour::ReleaseScriptInstance()
{
    if (GetInstance() != nullptr)
        SetCachedScriptObject(nullptr);
    m_InstanceClass = nullptr;
    NoteComponentSearchEdit();
    // Giving up the cache also clears the copied update methods and refreshes the list nodes, so
    // no update pass keeps a call to the instance dropped above.
    HoldScriptCache(nullptr);
}

// Takes over a reference the caller already holds, as BuildAndRetain hands it out, and gives up
// the one held before. The update methods are copied out of the cache so that the per-frame path
// needs no lookup; with null they all become null and the nodes get empty calls.
void MonoBehaviour::HoldScriptCache(MonoScriptCache* cache)
{
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = cache;
    for (int slot = 0; slot < kUpdateSlotCount; ++slot)
        m_UpdateMethods[slot] = cache != nullptr ? cache->GetMethod(slot) : nullptr;
    RefreshUpdateCalls();
}

void MonoBehaviour::CheckScriptPresent()
{
    if (IsScriptingRuntimeStarted() && (m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr) && IsWorldPlaying())
        WarningStringObject("The referenced script on this Behaviour is missing!", GetInstanceID());
}

// Replaces the instance: the old one and its cache are dropped, the class is chosen, its cache is
// built, and the new object is bound and constructed. The script asset's class wins over the
// requested one. The early returns for a missing runtime, an unusable class, a mismatched object
// or a failed allocation leave the behaviour without an instance, so a caller has to test
// IsInstanceBound afterwards.
void MonoBehaviour::CreateScriptInstance(ScriptingClass* requested, MonoScript* script, TavrecObjectHeader* existingInstance)
{
    ReleaseScriptInstance();
    ScriptingClass* record = script != nullptr && script->GetScriptClass() != nullptr ? script->GetScriptClass() : requested;
    if (!IsScriptingRuntimeStarted())
    {
        // Object-model callers without a runtime keep the class they asked for; nothing runs.
        m_InstanceClass = record;
        NoteComponentSearchEdit();
        return;
    }
    TavrecClass* klass = record != nullptr ? record->managed : nullptr;
    HoldScriptCache(MonoScriptCache::BuildAndRetain(klass, GetInstanceID()));
    const int kind = m_ScriptCache->scriptKind;
    if (!IsValidScriptKind(kind))
    {
        if (IsWorldPlaying())
        {
            std::string name = GetScriptFullName();
            if (name.empty() && script != nullptr)
                name = script->GetFullClassName();
            WarningStringObject(MonoScriptCache::CheckScriptClass(kind, name).c_str(), GetInstanceID());
        }
        // The cache stays held although its class can't be used. SetScript with the same script
        // then finds a cache and only checks for a missing script instead of building again.
        return;
    }
    // The record keeps its class's process-long record (one of another class of the same name does not).
    m_InstanceClass = m_ScriptCache->klass == klass && m_ScriptCache->scriptClass != nullptr ? m_ScriptCache->scriptClass
                                                                                              : ScriptingClassFor(klass);
    NoteComponentSearchEdit();
    if (existingInstance != nullptr)
    {
        // The object must be of exactly this class, not of a derived one, because the method slots
        // and serialization commands come from this class's cache. An object handed in is bound as
        // it is; its constructor isn't run here.
        if (tavrec::api::ObjectClass(existingInstance) != klass)
            return;
        BindScriptInstance(ToScriptingObject(existingInstance));
        return;
    }
    TavrecObjectHeader* instance = tavrec::api::ObjectAllocate(klass);
    if (instance == nullptr)
    {
        if (IsWorldPlaying())
            WarningStringObject(FormatLogMessage("The script behaviour '%s' could not be instantiated!", GetScriptFullName().c_str()).c_str(),
                                GetInstanceID());
        return;
    }
    // Bound before the constructor runs, so the constructor may use the engine object.
    BindScriptInstance(ToScriptingObject(instance));
    // An exception from the constructor is logged and nothing is undone: the instance stays bound,
    // with whatever fields the constructor had set by then.
    TavrecException* exception = nullptr;
    tavrec::api::ObjectRunDefaultConstructor(instance, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID());
}

void MonoBehaviour::BindScriptInstance(ScriptingObject* wrapper)
{
    // The update calls in the list nodes carry the instance pointer itself, so they have to be
    // made again as soon as another wrapper is bound.
    CreateScriptingWrapperFor(wrapper, this);
    RefreshUpdateCalls();
}

// The behaviour leaves the lists while the old instance is still bound, so that OnDisable runs on
// the old script and its image filter can be found. It joins again only with a bound new instance,
// and then by the new script's methods and execution order.
void MonoBehaviour::RebuildScriptInstance(ScriptingClass* klass, TavrecObjectHeader* existingInstance)
{
    const bool inLists = IsAddedToManager();
    if (inLists)
        RemoveFromManager();
    CreateScriptInstance(klass, GetScript(), existingInstance);
    if (inLists && IsInstanceBound())
        AddToManager();
}

void MonoBehaviour::SetScript(MonoScript* script)
{
    const int32_t instanceID = script != nullptr ? script->GetInstanceID() : 0;
    // The same script with a cache in hand needs no rebuild, only the check for a missing script.
    // Without a running scripting runtime no cache is ever held, so there each call goes on to the
    // rebuild.
    if (instanceID == m_ScriptInstanceID && m_ScriptCache != nullptr)
    {
        CheckScriptPresent();
        return;
    }
    m_ScriptInstanceID = instanceID;
    NoteComponentSearchEdit();
    RebuildScriptInstance(script != nullptr ? script->GetScriptClass() : nullptr);
}

// Prefers the script asset that belongs to the class, so that the behaviour refers to an asset and
// not just to a class. A class without such an asset goes straight to the rebuild at the end.
void MonoBehaviour::SetScriptClassAndInstance(ScriptingClass* klass, TavrecObjectHeader* existingInstance)
{
    if (klass == nullptr)
    {
        CheckScriptPresent();
        return;
    }
    if (MonoManager* manager = AccessMonoManager())
    {
        if (MonoScript* script = manager->FindScriptByClass(klass))
        {
            if (IsValidScriptKind(script->GetScriptKind()))
            {
                if (existingInstance == nullptr)
                {
                    SetScript(script);
                    return;
                }
                // SetScript has no way to take an existing object, so its steps are repeated here
                // with the object passed along: note the script's ID, mark the component search as
                // changed, rebuild.
                m_ScriptInstanceID = script->GetInstanceID();
                NoteComponentSearchEdit();
                RebuildScriptInstance(klass, existingInstance);
                return;
            }
            ErrorString(FormatLogMessage("Instance of %s couldn't be created. The the script class needs to derive from "
                                         "ScriptableObject.",
                                         ScriptingClassName(klass)).c_str());
        }
    }
    RebuildScriptInstance(klass, existingInstance);
}

// The source's script asset is used if it has one. The bare instance class serves a source that
// was made from a class without an asset.
void MonoBehaviour::ReloadScript(MonoBehaviour& target, MonoBehaviour& source)
{
    if (MonoScript* script = source.GetScript())
        target.SetScript(script);
    else
        target.SetScriptClassAndInstance(source.m_InstanceClass);
}

bool MonoBehaviour::CopyClonedScriptFields(MonoBehaviour& source, PPtrRemapTransfer& remap)
{
    MonoScriptCache* cache = GetScriptCache();
    // One set of serialization commands drives both sides of the copy, so both behaviours must
    // have the same script and class and a bound instance each. False means that nothing was
    // copied and the caller has to transfer the fields in another way.
    if (cache == nullptr || source.GetScriptCache() == nullptr || source.GetScriptCache()->klass != cache->klass ||
        source.m_ScriptInstanceID != m_ScriptInstanceID || !IsInstanceBound() || !source.IsInstanceBound())
        return false;
    return CopyScriptInstance(ToManagedObject(source.GetInstance()), ToManagedObject(GetInstance()), cache->klass,
                              &cache->serializationCommands, remap);
}

std::string MonoBehaviour::GetScriptClassNameString() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    return ScriptingClassName(m_InstanceClass);
}

std::string MonoBehaviour::GetScriptFullName() const
{
    ScriptingClass* klass = GetScriptClass();
    if (klass == nullptr)
    {
        // When the class can't be resolved, the script asset still supplies a name, which keeps
        // messages about a missing or unusable script readable.
        MonoScript* script = GetScript();
        return script != nullptr ? script->GetFullClassName() : std::string();
    }
    const std::string nameSpace = ScriptingClassNamespace(klass);
    const std::string name = ScriptingClassName(klass);
    // Namespace "Game" and class "Door" give "Game.Door"; without a namespace the result is just
    // "Door".
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

// Calls

bool MonoBehaviour::CallMethodChecked(const TavrecMethod* method)
{
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContextInstanceID = GetInstanceID();
    TavrecException* exception = nullptr;
    invocation.Invoke(&exception);
    // True says only that the method didn't throw. It may still have destroyed or unbound this
    // behaviour, so callers with more to do test that themselves.
    return exception == nullptr;
}

int32_t SaturatingFloatToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value); // toward zero
}

namespace
{
// The value of a boxed primitive as a double; kind is its element type.
double BoxedNumber(TavrecObjectHeader* boxed, int kind)
{
    void* data = tavrec::api::ObjectUnbox(boxed);
    // The caller lets only int, float and double through to here, so the default case is the
    // double.
    switch (kind)
    {
    case tavrec::vm::kTypeI4:
        return *static_cast<int32_t*>(data);
    case tavrec::vm::kTypeR4:
        return *static_cast<float*>(data);
    default:
        return *static_cast<double*>(data);
    }
}
}

// Calls a script method with at most one argument and leaves any exception to the caller,
// unlogged. The argument is matched to the parameter's type here where that is simple; other pairs
// go to the managed fallback.
TavrecObjectHeader* MonoBehaviour::CallMethodByName(const TavrecMethod* method, TavrecObjectHeader* argument,
                                                   TavrecException** exception)
{
    *exception = nullptr;
    const int parameters = tavrec::api::MethodParameterCount(method);
    const char* name = tavrec::api::MethodName(method);
    // A method without parameters is called even if an argument was given, and the argument is
    // dropped. One parameter needs an argument that isn't null, and two or more are refused either
    // way. A refusal is logged and returns null with no exception set, so it looks like a call
    // that returned nothing.
    if (parameters >= 1 && (argument == nullptr || parameters >= 2))
    {
        const std::string head = FormatLogMessage("Failed to call function %s of class %s\n", name, GetScriptClassNameString().c_str());
        const char* form = argument == nullptr ? "Calling function %s with no parameters but the function requires %d."
                                               : "Calling function %s with 1 parameter but the function requires %d.";
        ErrorStringObject((head + FormatLogMessage(form, name, parameters)).c_str(), GetInstanceID());
        return nullptr;
    }
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContextInstanceID = GetInstanceID();
    invocation.logException = false;
    if (parameters == 1)
    {
        const TavrecType* parameterType = tavrec::api::MethodParameterType(method, 0);
        TavrecClass* parameterClass = tavrec::api::ClassFromType(parameterType);
        const int p = tavrec::api::TypeKind(parameterType);
        TavrecClass* argumentClass = tavrec::api::ObjectClass(argument);
        const int k = tavrec::api::TypeKind(tavrec::api::ClassType(argumentClass));
        bool added = false;
        // The range test relies on the primitive element types being numbered in one run from
        // Boolean to R8. Equal kinds are passed unchanged, and int, float and double are converted
        // into one another: a boxed double 2.7 reaches an int parameter as 2. A boxed byte for an
        // int parameter is not converted, so it ends up in the fallback.
        if (p >= tavrec::vm::kTypeBoolean && p <= tavrec::vm::kTypeR8)
        {
            const bool number = k == tavrec::vm::kTypeI4 || k == tavrec::vm::kTypeR4 || k == tavrec::vm::kTypeR8;
            if (k == p)
                added = invocation.AddValue(tavrec::api::ObjectUnbox(argument));
            else if (p == tavrec::vm::kTypeR4 && number)
                added = invocation.AddFloat(static_cast<float>(BoxedNumber(argument, k)));
            else if (p == tavrec::vm::kTypeR8 && number)
                added = invocation.AddDouble(BoxedNumber(argument, k));
            else if (p == tavrec::vm::kTypeI4 && number)
                added = invocation.AddInt(SaturatingFloatToInt(BoxedNumber(argument, k)));
        }
        else if (p == tavrec::vm::kTypeString)
            added = k == tavrec::vm::kTypeString && invocation.AddObject(ToScriptingObject(argument));
        else if (p == tavrec::vm::kTypeObject)
            added = invocation.AddObject(ToScriptingObject(argument));
        else if (p == tavrec::vm::kTypeValueType)
            added = argumentClass == parameterClass && invocation.AddValue(tavrec::api::ObjectUnbox(argument));
        else if (p == tavrec::vm::kTypeClass)
            added = tavrec::api::ClassIsSubclassOf(argumentClass, parameterClass, true) && invocation.AddObject(ToScriptingObject(argument));
        // The invocation prepared above is abandoned at this point; the fallback builds one of its
        // own and returns its result in place of the direct call's.
        if (!added)
            return InvokeMemberFallback(method, argument, exception);
    }
    return ToManagedObject(invocation.Invoke(exception));
}

TavrecObjectHeader* MonoBehaviour::InvokeMemberFallback(const TavrecMethod* method, TavrecObjectHeader* argument,
                                                       TavrecException** exception)
{
    // Only the instance, the method's name and the argument are handed over, so the managed side
    // finds the method again by name and does its own matching of the argument.
    ScriptingMethod invokeMember = GetCommonScriptingClasses().setupCoroutineInvokeMember;
    const char* name = tavrec::api::MethodName(method);
    if (invokeMember == nullptr)
    {
        // Only an engine API without its fallback gets here (reported at wake-up as well).
        ErrorStringObject(FormatLogMessage("Failed to call function %s of class %s\nThe argument (%s) does not match its "
                                           "parameter.",
                                           name, GetScriptClassNameString().c_str(),
                                           tavrec::api::ClassName(tavrec::api::ObjectClass(argument)))
                              .c_str(),
                          GetInstanceID());
        return nullptr;
    }
    ScriptingInvocation invocation(invokeMember);
    invocation.logContextInstanceID = GetInstanceID();
    invocation.logException = false;
    invocation.AddObject(GetInstance());
    invocation.AddString(name);
    invocation.AddObject(ToScriptingObject(argument));
    return ToManagedObject(invocation.Invoke(exception));
}

Coroutine* MonoBehaviour::CallMethodOrStartCoroutine(const TavrecMethod* method, TavrecObjectHeader* argument)
{
    // The ID is read before the call because the script may destroy this behaviour. Afterwards
    // only the local copy is used, both for the log and to look the behaviour up again.
    const int32_t instanceID = GetInstanceID();
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result = CallMethodByName(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, instanceID);
        return nullptr;
    }
    // The call may have destroyed this behaviour.
    MonoBehaviour* alive = StillAlive<MonoBehaviour>(instanceID);
    return alive != nullptr && result != nullptr ? alive->StartCoroutineIfEnumerator(method, result) : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(const TavrecMethod* method, TavrecObjectHeader* result)
{
    // Whether this is a coroutine is decided from the method, not from the object it returned. An
    // enumerator that comes out of a method not counted as one is therefore ignored.
    if (result == nullptr || !ReturnsEnumerator(method))
        return nullptr;
    return Coroutine::Create(*this, result, method);
}

void MonoBehaviour::CallStartIfNeeded()
{
    if (m_StartCalled || GetInstance() == nullptr)
        return;
    // Set before the calls, so that script code which leads back here doesn't run Start a second
    // time. It also means that a Start that throws isn't tried again.
    m_StartCalled = true;
    for (int slot : {int(kSlotMain), int(kSlotStart)})
    {
        // Main runs before Start and may unbind the instance, in which case Start is left out.
        if (!IsInstanceBound())
            return;
        if (const TavrecMethod* method = GetMethod(slot))
            CallMethodOrStartCoroutine(method, nullptr);
    }
    // Until the flag is set, UpdateCallOf answers an empty call. Now that Start has run, the nodes
    // get their direct calls and later passes need not come through CallUpdateMethod.
    RefreshUpdateCalls();
}

BehaviourListNode& MonoBehaviour::UpdateNodeOf(int slot)
{
    // Any slot other than Update and LateUpdate yields the fixed-update node, so only the update
    // slots may be passed in.
    return slot == kSlotUpdate ? m_UpdateNode : slot == kSlotLateUpdate ? m_LateUpdateNode : m_FixedUpdateNode;
}

BehaviourUpdateCall MonoBehaviour::UpdateCallOf(int slot) const
{
    const TavrecMethod* method = m_UpdateMethods[slot];
    // An empty call before Start sends the first update through CallUpdateMethod, which runs Start
    // and then tests whether the behaviour may still be updated.
    if (!m_StartCalled || method == nullptr || !IsInstanceBound())
        return {};
    TavrecObjectHeader* instance = ToManagedObject(GetInstance());
    const tavrec::api::MethodEntry entry = tavrec::api::MethodDirectEntry(method);
    if (entry.function != nullptr)
        return {entry.function, instance, entry.context, &LogCaughtScriptUpdateException};
    return {&CallScriptUpdateMethod, instance, method};
}

// Has to follow every change of what UpdateCallOf reads: the copied methods, the bound instance
// and the Start flag. A node that missed one would go on calling the old method or the old object.
void MonoBehaviour::RefreshUpdateCalls()
{
    for (int slot = 0; slot < kUpdateSlotCount; ++slot)
        UpdateNodeOf(slot).SetUpdateCall(UpdateCallOf(slot));
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (GetInstance() == nullptr)
        return;
    if (!m_StartCalled)
    {
        // Start may destroy, unbind or deactivate: test again before the update.
        CallStartIfNeeded();
        if (!IsInstanceBound() || !IsActiveInHierarchy())
            return;
    }
    // Otherwise membership of the update lists says it: a behaviour leaves them (synchronously)
    // when its object is deactivated or destroyed, or its instance rebound. After Start the passes
    // call the method directly (UpdateCallOf); this road is the first update's and other callers'.
    const TavrecMethod* method = m_UpdateMethods[slot];
    if (method == nullptr)
        return;
    TavrecException* exception = nullptr;
    tavrec::api::MethodInvoke(method, ToManagedObject(GetInstance()), nullptr, &exception);
    if (exception != nullptr) [[unlikely]]
        LogScriptingException(exception, GetInstanceID());
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kSlotUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kSlotLateUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kSlotFixedUpdate);
}

// Lifecycle

void MonoBehaviour::CallAwake()
{
    // Set before the call, so Awake is not repeated if it leads back into joining the lists.
    // OnDisable and OnDestroy are called only once this flag is set.
    m_AwakeCalled = true;
    if (const TavrecMethod* method = GetMethod(kSlotAwake))
        if (!CallMethodChecked(method) && IsInstanceBound())
            SetEnabled(false);
}

void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // Start is scheduled again each time the behaviour joins; if it has already run, the callback
    // returns at once. A script with neither Start nor Main schedules nothing, and its Start flag
    // is set by its first update, render or GUI call instead.
    if (GetMethod(kSlotStart) != nullptr || GetMethod(kSlotMain) != nullptr)
        GetDelayedCallManager().CallDelayed(&CallStartIfNeededCallback, instanceID, -10.0f, nullptr, 0.0f, nullptr,
                                            kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame);
    MonoScript* script = GetScript();
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    // The behaviour joins only the lists its script has a method for, so a script without Update
    // costs the pass nothing. The execution order comes from the script asset and is 0 without
    // one. Before Start has run the call handed over is empty.
    if (GetMethod(kSlotUpdate) != nullptr && GetBehaviourManager() != nullptr)
        GetBehaviourManager()->AddBehaviour(m_UpdateNode, order, UpdateCallOf(kSlotUpdate));
    if (GetMethod(kSlotFixedUpdate) != nullptr && GetFixedBehaviourManager() != nullptr)
        GetFixedBehaviourManager()->AddBehaviour(m_FixedUpdateNode, order, UpdateCallOf(kSlotFixedUpdate));
    if (GetMethod(kSlotLateUpdate) != nullptr && GetLateBehaviourManager() != nullptr)
        GetLateBehaviourManager()->AddBehaviour(m_LateUpdateNode, order, UpdateCallOf(kSlotLateUpdate));
    if (GetMethod(kSlotOnRenderObject) != nullptr)
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->AddOnRenderObject(m_RenderObjectNode);
    if (GetMethod(kSlotOnGUI) != nullptr)
        GetGUIManager().AddBehaviour(m_GUINode);
    // Awake and OnEnable may destroy, unbind or disable the behaviour.
    auto stillEnabled = [this, instanceID] {
        // The order of these tests matters: the lookup by ID touches no member, while the other
        // two read this object and may only run once it is known to exist. Comparing with this
        // makes sure that the ID still names the same behaviour.
        return StillAlive<MonoBehaviour>(instanceID) == this && IsInstanceBound() && GetEnabled();
    };
    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!stillEnabled())
            return;
    }
    if (const TavrecMethod* method = GetMethod(kSlotOnEnable); method != nullptr && IsActiveInHierarchy())
    {
        CallMethodChecked(method);
        if (!stillEnabled())
            return;
    }
    // The filter is added after OnEnable, so a behaviour that disabled itself there never puts one
    // on the camera.
    if (GetMethod(kSlotOnRenderImage) != nullptr)
        if (Camera* camera = FindCamera())
            camera->AddImageFilter(MakeImageFilter());
    // Leaving the lists bypasses the audio filter, so it is let through again here. If the script
    // has OnAudioFilterRead and no filter exists yet, this call also makes it.
    SetAudioFilterBypass(false);
}

// The nodes leave their lists before any script code runs and even when there is no instance, so
// no pass can reach the behaviour while OnDisable is at work.
void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    if (GetInstance() == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // The filter is described anew from the same behaviour and method as when it was added. That
    // needs the method to be still in the cache, so it happens before OnDisable, which may unbind
    // the script.
    if (GetMethod(kSlotOnRenderImage) != nullptr)
        if (Camera* camera = FindCamera())
            camera->RemoveImageFilter(MakeImageFilter());
    // A script whose Awake never ran gets no OnDisable. The binding is tested again in each round
    // because the first method may have unbound the instance.
    for (int slot : {int(kSlotOnDisable), int(kSlotOnDisableInternal)})
        if (const TavrecMethod* method = GetMethod(slot); method != nullptr && m_AwakeCalled && IsInstanceBound())
            CallMethodChecked(method);
    if (!IsInstanceBound())
        return;
    // A behaviour disabled before its first frame must not get Start while it is off. Joining
    // again schedules a new call.
    if (GetMethod(kSlotStart) != nullptr || GetMethod(kSlotMain) != nullptr)
        GetDelayedCallManager().CancelCalls(instanceID, &CallStartIfNeededCallback, nullptr, nullptr);
    SetAudioFilterBypass(true);
}

// Render, GUI and audio paths

uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    auto takes = [this](const MessageIdentifier& message) {
        // A negative ID belongs to a message that has no number, and no slot is looked up for it.
        // Otherwise the slot is kScriptMessageCount plus the ID, so message 5 is found at
        // kScriptMessageCount + 5.
        return message.messageID >= 0 && GetMethod(kScriptMessageCount + message.messageID) != nullptr;
    };
    // Each bit tells the game object about one group of messages the script takes, and one method
    // is enough to set a group's bit. A script with OnCollisionEnter, OnCollisionStay and
    // OnWillRenderObject gives 0x2 | 0x1 | 0x10 = 0x13.
    uint32_t mask = 0;
    if (takes(kMsgOnCollisionStay))
        mask |= 0x1;
    if (takes(kMsgOnCollisionEnter) || takes(kMsgOnCollisionExit))
        mask |= 0x2;
    if (takes(kMsgOnWillRenderObject))
        mask |= 0x10;
    if (takes(kMsgOnAnimatorMove))
        mask |= kSupportsAnimatorMove;
    if (takes(kMsgOnAnimatorIK))
        mask |= kSupportsAnimatorIK;
    if (takes(kMsgOnCollisionEnter2D) || takes(kMsgOnCollisionExit2D) || takes(kMsgOnCollisionStay2D))
        mask |= kSupportsCollision2D;
    return mask;
}

Camera* MonoBehaviour::FindCamera() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentOfClassID(Camera::kClassID)) : nullptr;
}

ImageFilter MonoBehaviour::MakeImageFilter() const
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Callers have checked that the script has OnRenderImage; the method goes into the attribute
    // queries below without another test.
    const TavrecMethod* method = GetMethod(kSlotOnRenderImage);
    ImageFilter filter;
    filter.behaviour = const_cast<MonoBehaviour*>(this);
    filter.render = &MonoBehaviour::RenderImageFilter;
    filter.transformsToLDR = common.imageEffectTransformsToLDR != nullptr &&
                             tavrec::api::MethodHasAttribute(method, common.imageEffectTransformsToLDR);
    filter.opaque = common.imageEffectOpaque != nullptr && tavrec::api::MethodHasAttribute(method, common.imageEffectOpaque);
    return filter;
}

void MonoBehaviour::RenderImageFilter(Behaviour& behaviour, Object* source, Object* destination)
{
    // MakeImageFilter stores this function together with a MonoBehaviour, which is what makes the
    // cast hold.
    auto& self = static_cast<MonoBehaviour&>(behaviour);
    if (self.GetInstance() == nullptr)
        return;
    const int32_t instanceID = self.GetInstanceID();
    self.CallStartIfNeeded();
    // Start may have destroyed or unbound the behaviour.
    MonoBehaviour* alive = StillAlive<MonoBehaviour>(instanceID);
    const TavrecMethod* method = alive != nullptr && alive->IsInstanceBound() ? alive->GetMethod(kSlotOnRenderImage) : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = alive->GetInstance();
    invocation.logContextInstanceID = instanceID;
    invocation.AddObject(ObjectToScriptingWrapper(source));
    invocation.AddObject(ObjectToScriptingWrapper(destination));
    invocation.Invoke();
}

void MonoBehaviour::CallOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    CallStartIfNeeded();
    MonoBehaviour* alive = StillAlive<MonoBehaviour>(instanceID);
    // Start may also have deactivated the game object, in which case this frame's OnRenderObject
    // is left out.
    if (alive == nullptr || !alive->IsInstanceBound() || !alive->IsActiveInHierarchy())
        return;
    if (const TavrecMethod* method = alive->GetMethod(kSlotOnRenderObject))
        alive->CallMethodChecked(method);
}

// Runs one GUI event through the script and answers 1 if the event was used, else 0. The GUI state
// and the managed side are both opened before OnGUI and closed after it, with one way out for a
// normal end and another for an exception.
int MonoBehaviour::DoGUI(int layoutType, int skinMode)
{
    if (GetInstance() == nullptr || GetMethod(kSlotOnGUI) == nullptr)
        return 0;
    const int32_t instanceID = GetInstanceID();
    CallStartIfNeeded();
    MonoBehaviour* alive = StillAlive<MonoBehaviour>(instanceID);
    const TavrecMethod* method = alive != nullptr && alive->IsInstanceBound() ? alive->GetMethod(kSlotOnGUI) : nullptr;
    if (method == nullptr)
        return 0;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    GUIState& state = GetGUIState();
    state.m_Clip.BeginOnGUI(state.GetEvent());
    state.BeginOnGUI(alive->GetOrCreateGUIObjectState());
    // Noted for the destructor, which drops the layout cache only if a pass with a layout type
    // other than 0 has run.
    if (layoutType != 0)
        alive->m_GUILayoutCacheID = instanceID;
    if (common.guiUtilityBeginGUI != nullptr)
    {
        ScriptingInvocation begin(common.guiUtilityBeginGUI);
        begin.AddInt(skinMode);
        begin.AddInt(instanceID);
        begin.AddInt(layoutType);
        begin.logContextInstanceID = instanceID;
        begin.Invoke();
    }
    // The GUI's begin may have run script code that destroyed the behaviour.
    alive = StillAlive<MonoBehaviour>(instanceID);
    // A null method only skips OnGUI. The state was already opened above, so the code below must
    // still close it, and with no exception set it takes the normal end.
    method = alive != nullptr && alive->IsInstanceBound() ? alive->GetMethod(kSlotOnGUI) : nullptr;
    TavrecException* exception = nullptr;
    if (method != nullptr)
    {
        ScriptingInvocation onGUI(method);
        onGUI.object = alive->GetInstance();
        onGUI.logContextInstanceID = instanceID;
        onGUI.logException = false;
        onGUI.Invoke(&exception);
    }
    if (exception == nullptr)
    {
        if (common.guiUtilityEndGUI != nullptr)
        {
            ScriptingInvocation end(common.guiUtilityEndGUI);
            end.AddInt(layoutType);
            end.logContextInstanceID = instanceID;
            end.Invoke();
        }
        // The state is fetched again instead of using the reference from before the script calls.
        // The object state is closed first and the clip second, while the event is still there to
        // be read for the result.
        GUIState& ending = GetGUIState();
        ending.EndOnGUI();
        ending.m_Clip.EndOnGUI(ending.GetEvent());
        return ending.GetEvent().type == kGUIEventUsed ? 1 : 0;
    }
    bool taken = false;
    if (common.guiUtilityEndGUIFromException != nullptr)
    {
        ScriptingInvocation end(common.guiUtilityEndGUIFromException);
        end.AddObject(ToScriptingObject(exception));
        end.logContextInstanceID = instanceID;
        taken = end.InvokeReturningBool();
    }
    GUIState& ending = GetGUIState();
    // A script that threw may have left clip areas open, so the whole stack is cleared instead of
    // closing just the outermost one.
    ending.m_Clip.ClearStack();
    ending.EndOnGUI();
    // True from the managed end means that it has dealt with the exception, so it isn't logged and
    // the event's state decides the result as after a normal end.
    if (taken)
        return ending.GetEvent().type == kGUIEventUsed ? 1 : 0;
    LogScriptingException(exception, instanceID);
    return 0;
}

GUIObjectState& MonoBehaviour::GetOrCreateGUIObjectState()
{
    // Made on first use and then kept for the behaviour's lifetime, so its address stays the same.
    // The destructor compares that address with the one the GUI state holds.
    if (m_GUIObjectState == nullptr)
        m_GUIObjectState = std::make_unique<GUIObjectState>();
    return *m_GUIObjectState;
}

AudioFilterUnit* MonoBehaviour::GetOrCreateAudioFilter()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // A new filter is made only for a script with OnAudioFilterRead on an active object. One that
    // exists is returned in any state, so it can still be bypassed after the object was
    // deactivated.
    if (m_AudioFilter == nullptr && GetMethod(kSlotOnAudioFilterRead) != nullptr && IsActiveInHierarchy())
        m_AudioFilter = audio->CreateCustomFilter(*this);
    return m_AudioFilter != nullptr ? audio->GetOrCreateCustomFilterDSP(m_AudioFilter) : nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    if (AudioFilterUnit* unit = GetOrCreateAudioFilter())
        GetIAudio()->SetDSPBypass(unit, bypass);
}

void* MonoBehaviour::QueryAudioFilter()
{
    IAudio* audio = GetIAudio();
    // Unlike GetOrCreateAudioFilter this makes nothing; it answers null until a filter exists.
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetCustomFilterDSP(m_AudioFilter) : nullptr;
}

// Lets the script change an audio buffer in place: the samples are copied into a managed float
// array, the script's method works on that, and the result is copied back. The sample count is the
// number of floats in the buffer, so 1024 means 4096 bytes each way. False means that the method
// couldn't be called or threw.
bool MonoBehaviour::CallOnAudioFilterRead(float* samples, int sampleCount, int channels)
{
    TavrecClass* single = GetCommonScriptingClasses().single;
    if (!IsInstanceBound() || GetMethod(kSlotOnAudioFilterRead) == nullptr || single == nullptr || sampleCount < 0 ||
        (sampleCount > 0 && samples == nullptr))
        return false;
    TavrecArray* data = ScriptingArrayNew(single, sizeof(float), uint32_t(sampleCount));
    if (data == nullptr)
        return false;
    // Objects never move: the elements stay where they are across the call.
    auto* elements = sampleCount > 0 ? static_cast<float*>(ScriptingArrayElementAddress(data, sizeof(float), 0)) : nullptr;
    if (elements != nullptr)
        std::memcpy(elements, samples, sizeof(float) * size_t(sampleCount));
    bool threw = false;
    InvokeOnAudioFilterRead(ToScriptingObject(data), channels, &threw);
    // Copied back even after an exception, so the buffer then holds whatever the script had
    // written up to that point. With a count of 0 there is no element address; the script gets an
    // empty array and both copies are skipped.
    if (elements != nullptr)
        std::memcpy(samples, elements, sizeof(float) * size_t(sampleCount));
    return !threw;
}

// The result tells whether the method was called at all, and the flag whether it threw: a call
// that threw answers true with the flag set.
bool MonoBehaviour::InvokeOnAudioFilterRead(ScriptingObject* data, int channels, bool* threw)
{
    *threw = false;
    const TavrecMethod* method = IsInstanceBound() ? GetMethod(kSlotOnAudioFilterRead) : nullptr;
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.AddObject(data);
    invocation.AddInt(channels);
    TavrecException* exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        *threw = true;
        LogScriptingException(exception, GetInstanceID());
    }
    return true;
}

void MonoBehaviour::AfterLoad(int mode)
{
    // Component's step (the game object link) without Behaviour's list joining, which comes last.
    Component::AfterLoad(mode);
    // The mask of supported messages depends on which methods the script has, so the game object
    // works it out again once the script is loaded.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->RecomputeSupportedMessages();
    if (GetInstance() != nullptr)
    {
        const bool active = IsActiveInHierarchy();
        const int32_t instanceID = GetInstanceID();
        if ((mode & 0x10) != 0 && active)
            if (const TavrecMethod* method = GetMethod(kSlotOnDidApplyAnimationProperties))
                CallMethodChecked(method);
        if (StillAlive<MonoBehaviour>(instanceID) != this)
            return;
        // An enabled behaviour on an active object gets Awake when it joins the lists at the end,
        // so this block serves the others. A disabled behaviour on an active object gets Awake
        // alone, and a scriptable object gets Awake and OnEnable. A behaviour on an inactive
        // object gets neither for now.
        if (!(GetEnabled() && active) && !m_AwakeCalled)
        {
            const bool scriptableObject = m_ScriptCache != nullptr && m_ScriptCache->IsScriptableObjectKind();
            if (active || scriptableObject)
            {
                CallAwake();
                if (!IsInstanceBound())
                    return;
            }
            if (scriptableObject)
                if (const TavrecMethod* method = GetMethod(kSlotOnEnable))
                    if (!CallMethodChecked(method) && !IsInstanceBound())
                        return;
            if (!IsInstanceBound())
                return;
        }
    }
    UpdateManagerMembership(IsActiveInHierarchy());
}

void MonoBehaviour::Deactivate(int mode)
{
    // Coroutines end when the object is deactivated. Leaving the lists by being disabled doesn't
    // stop them, since RemoveFromManager never touches them.
    StopAllCoroutines();
    Super::Deactivate(mode);
}

void MonoBehaviour::PrepareForGameObjectDestroy()
{
    // The flag catches a script that destroys the same object again from its OnDisable or
    // OnDestroy; the second round logs an error and returns without calling the script.
    if (m_IsDestroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    m_IsDestroying = true;
    // A script whose Awake never ran is not told that it is being destroyed.
    if (GetInstance() == nullptr || !m_AwakeCalled)
        return;
    // A scriptable object can get OnEnable from AfterLoad without being in the lists, so its
    // OnDisable is called here and not left to RemoveFromManager. It comes before OnDestroy.
    if (m_ScriptCache != nullptr && m_ScriptCache->IsScriptableObjectKind())
        for (int slot : {int(kSlotOnDisable), int(kSlotOnDisableInternal)})
            if (const TavrecMethod* method = GetMethod(slot); method != nullptr && IsInstanceBound())
                CallMethodChecked(method);
    if (const TavrecMethod* method = GetMethod(kSlotOnDestroy); method != nullptr && IsInstanceBound())
        CallMethodChecked(method);
}

// Coroutines

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, TavrecObjectHeader* argument)
{
    if (!IsActiveInHierarchy())
    {
        ErrorStringObject(FormatLogMessage("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                                           name, GetName()).c_str(),
                          GetInstanceID());
        return nullptr;
    }
    // The lookup goes by name alone; whether the argument fits the method's parameters is found
    // out in CallMethodByName.
    const TavrecMethod* method = FindScriptMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(FormatLogMessage("Coroutine '%s' couldn't be started!", name).c_str(), GetInstanceID());
        return nullptr;
    }
    // A method that doesn't return an enumerator is called all the same and answers null. Null is
    // therefore no sign of failure: the coroutine may also have ended in its first step.
    return CallMethodOrStartCoroutine(method, argument);
}

Coroutine* MonoBehaviour::StartCoroutineFromEnumerator(TavrecObjectHeader* enumerator)
{
    if (!IsActiveInHierarchy())
    {
        ErrorStringObject(FormatLogMessage("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()).c_str(),
                          GetInstanceID());
        return nullptr;
    }
    // No source method is known for a bare enumerator, so the record has no method name by which
    // it could be stopped.
    return Coroutine::Create(*this, enumerator, nullptr);
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    const int32_t instanceID = GetInstanceID();
    // Scheduled steps are cancelled before any record is stopped, as Stop requires. The cancel may
    // free records and take them off the list, so the loop starts only afterwards.
    GetDelayedCallManager().CancelCalls(instanceID, &Coroutine::ContinueCallback, &Coroutine::MatchesMethodName,
                                        const_cast<char*>(name));
    for (Coroutine* record : m_Coroutines)
    {
        if (Coroutine::MatchesMethodName(record, const_cast<char*>(name)))
        {
            // Stop takes the record off the list being walked, so the loop must end here and not
            // step on to a next element.
            Coroutine::Stop(record);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByEnumerator(TavrecObjectHeader* enumerator)
{
    if (enumerator == nullptr)
        return;
    GetDelayedCallManager().CancelCalls(GetInstanceID(), &Coroutine::ContinueCallback, &Coroutine::MatchesEnumerator, enumerator);
    for (Coroutine* record : m_Coroutines)
    {
        if (record->GetEnumerator() == enumerator)
        {
            Coroutine::Stop(record);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineRecord(Coroutine* record)
{
    // A record that belongs to another behaviour is left alone, since its steps are scheduled
    // under that behaviour's ID.
    if (record == nullptr || record->GetBehaviour() != this)
        return;
    // Cancelling its next step drops that step's reference, often the record's last: a record the
    // cancel freed has left the list, and only one still on it is stopped.
    GetDelayedCallManager().CancelCalls(GetInstanceID(), &Coroutine::ContinueCallback, &Coroutine::MatchesRecord, record);
    // The search compares addresses and doesn't read the record, so it works for one that the
    // cancel has already freed.
    if (std::find(m_Coroutines.begin(), m_Coroutines.end(), record) != m_Coroutines.end())
        Coroutine::Stop(record);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    // No match function is given, so all scheduled coroutine steps of this behaviour go. Its
    // pending Start and its delayed invokes use other callbacks and stay.
    GetDelayedCallManager().CancelCalls(GetInstanceID(), &Coroutine::ContinueCallback, nullptr, nullptr);
    // Stopping a record unlinks it, so the loop takes the front one each time instead of walking a
    // list that changes under it. It ends because each round shortens the list.
    while (!m_Coroutines.empty())
        Coroutine::Stop(m_Coroutines.front());
}

// Delayed invokes

namespace
{
void InvokeDelayedCallback(Object* object, void* name)
{
    static_cast<MonoBehaviour*>(object)->CallParameterlessMethodByName(static_cast<const char*>(name));
}

void FreeInvokeMethodName(void* name)
{
    std::free(name);
}

int InvokeMethodNameMatches(void* callName, void* wanted)
{
    return std::strcmp(static_cast<const char*>(callName), static_cast<const char*>(wanted)) == 0 ? 1 : 0;
}
}

bool MonoBehaviour::InvokeDelayed(const char* methodName, float time, float repeatRate)
{
    // A rate of 0 means a single call, and a repeating one needs more than 0.00001 seconds between
    // calls. Written as a negated test, it also turns away NaN, which fails both comparisons; -1
    // and 0.000001 are refused as well.
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
        return false;
    // The scheduled call gets its own copy of the name, because the caller's string need not last
    // until then. FreeInvokeMethodName is passed along as its cleanup and matches the allocation
    // made by strdup.
    GetDelayedCallManager().CallDelayed(&InvokeDelayedCallback, GetInstanceID(), time, strdup(methodName), repeatRate,
                                        &FreeInvokeMethodName, kRunFixedFrameRate | kRunDynamicFrameRate);
    return true;
}

void MonoBehaviour::CancelInvoke(const char* methodName)
{
    // Without a name there is no match function, so all delayed invokes of this behaviour are
    // cancelled. The callback in the filter keeps coroutine steps and a pending Start out of it.
    GetDelayedCallManager().CancelCalls(GetInstanceID(), &InvokeDelayedCallback, methodName != nullptr ? &InvokeMethodNameMatches : nullptr,
                                        const_cast<char*>(methodName));
}

void MonoBehaviour::CallParameterlessMethodByName(const char* methodName)
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr)
        return;
    // Only a method without parameters is looked for, so an overload that takes some is passed
    // over. The name is resolved when the call comes due, not when it was scheduled, and an
    // unknown name does nothing.
    ScriptingMethod method = ScriptingFindMethod(m_ScriptCache->klass, methodName, 0);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = tavrec::api::MethodIsNonStatic(method) ? GetInstance() : nullptr;
    invocation.logContextInstanceID = GetInstanceID();
    // The result is dropped, so a method that returns an enumerator doesn't start a coroutine when
    // it is invoked this way.
    invocation.Invoke();
}

// Engine messages

int MonoBehaviour::CanHandleEngineMessage(Object* receiver, int messageID, MessageData&)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    // Tells only whether the script has the method. The enabled state is tested on delivery, so a
    // message accepted here may still not reach a disabled behaviour.
    return behaviour->GetMethod(kScriptMessageCount + messageID) != nullptr ? 1 : 0;
}

void MonoBehaviour::HandleEngineMessage(Object* receiver, int messageID, MessageData& data)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    const TavrecMethod* method = behaviour->GetMethod(kScriptMessageCount + messageID);
    MessageRegistry* registry = MessageRegistry::Get();
    if (method == nullptr || registry == nullptr)
        return;
    const MessageIdentifier message = registry->GetMessageIdentifier(messageID);
    if (!behaviour->GetEnabled() && (message.options & kMessageOnlyWhenEnabled) != 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.logContextInstanceID = behaviour->GetInstanceID();
    // A script may declare a message method without its parameter; it is then called with nothing,
    // and the message's data isn't even converted.
    if (tavrec::api::MethodParameterCount(method) == 1)
    {
        switch (data.type)
        {
        case 0:
            break;
        case kMessageParameterInteger:
            invocation.AddInt(static_cast<int32_t>(data.data));
            break;
        case kMessageParameterBoolean:
            invocation.AddBoolean(data.data != 0);
            break;
        case kMessageParameterFloat:
        {
            float value = 0;
            // A float travels as its bit pattern in the low 32 bits and is copied, not converted:
            // 0x3F800000 arrives as 1.0, where a numeric cast would give 1065353216.
            const uint32_t bits = static_cast<uint32_t>(data.data);
            std::memcpy(&value, &bits, sizeof(value));
            invocation.AddFloat(value);
            break;
        }
        case kMessageParameterScriptObject:
        {
            TavrecObjectHeader* object = ToManagedObject(data.scriptObject);
            TavrecClass* expected = tavrec::api::ClassFromType(tavrec::api::MethodParameterType(method, 0));
            // The class is tested before the call because the sender doesn't know what the script
            // declared. A mismatch is logged and the method isn't called; a null object passes the
            // test and arrives as null.
            if (object != nullptr && expected != nullptr &&
                !tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(object), expected, true))
            {
                ErrorString(FormatLogMessage("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                             tavrec::api::MethodName(method), tavrec::api::ClassName(expected),
                                             tavrec::api::ClassName(tavrec::api::ObjectClass(object))).c_str());
                return;
            }
            invocation.AddObject(data.scriptObject);
            break;
        }
        case kMessageParameterCollision:
        {
            IPhysics* physics = GetIPhysics();
            // The managed collision object is made only here, for a method that takes it. Without
            // a physics interface the script gets null.
            void* collision = physics != nullptr ? physics->ConvertCollision(reinterpret_cast<void*>(data.data)) : nullptr;
            invocation.AddObject(ToScriptingObject(static_cast<TavrecObjectHeader*>(collision)));
            break;
        }
        case kMessageParameterCollision2D:
        {
            IPhysics2D* physics = GetIPhysics2D();
            void* collision =
                physics != nullptr ? physics->ConvertCollision2D(reinterpret_cast<void*>(data.data)) : nullptr;
            invocation.AddObject(ToScriptingObject(static_cast<TavrecObjectHeader*>(collision)));
            break;
        }
        default:
            // Any other type is taken to carry a native object pointer, which the script receives
            // as that object's managed wrapper.
            invocation.AddObject(ObjectToScriptingWrapper(reinterpret_cast<Object*>(data.data)));
            break;
        }
    }
    TavrecException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    // The method may have destroyed the behaviour, so the ID saved in the invocation is used to
    // find it again. If it is still there and the method is an enumerator method, the message
    // starts a coroutine.
    if (exception == nullptr && result != nullptr)
        if (MonoBehaviour* alive = StillAlive<MonoBehaviour>(invocation.logContextInstanceID))
            alive->StartCoroutineIfEnumerator(method, ToManagedObject(result));
}

static void InitializeMonoBehaviourClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterDefaultHandler(MonoBehaviour::kClassID, &MonoBehaviour::HandleEngineMessage,
                                         &MonoBehaviour::CanHandleEngineMessage);
    RegisterRenamedSerializedField("GUISkin", "customStyles", "m_CustomStyles");
    RegisterRenamedSerializedField("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
}

namespace
{
bool CallBehaviourDoGUI(Behaviour& behaviour, int useGUILayout, int skinMode)
{
    MonoBehaviour* script = ObjectCast<MonoBehaviour>(&behaviour);
    return script != nullptr && script->DoGUI(useGUILayout, skinMode) != 0;
}

GUIObjectState* GetBehaviourGUIObjectState(Behaviour& behaviour)
{
    MonoBehaviour* script = ObjectCast<MonoBehaviour>(&behaviour);
    return script != nullptr ? &script->GetOrCreateGUIObjectState() : nullptr;
}

bool BehaviourUsesGUILayout(const Behaviour& behaviour)
{
    // Behaviours that aren't scripts have no such setting and count as using the layout. The class
    // test comes first because the cast holds only for a script behaviour.
    return !behaviour.IsDerivedFrom<MonoBehaviour>() || static_cast<const MonoBehaviour&>(behaviour).GetUseGUILayout();
}
} // namespace

void RegisterClassCallbacks_MonoBehaviour()
{
    // These functions are the GUI's way to script behaviours. They go in at registration, while
    // the class's own message handlers wait for InitializeMonoBehaviourClass, which is passed
    // along as a callback below.
    SetGUIReceiverFunctions({&CallBehaviourDoGUI, &GetBehaviourGUIObjectState, &BehaviourUsesGUILayout});
    InstallGUIScriptHooks();
    InstallAudioScriptHooks();
    RegisterClassCallbacks(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass, &InitializeMonoBehaviourClass,
                           &RegisterMonoBehaviourPropertyBinding, &UnregisterMonoBehaviourPropertyBinding);
}
