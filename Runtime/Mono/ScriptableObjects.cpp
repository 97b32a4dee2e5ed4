/*
 * Creates scriptable objects for scripts and searches the loaded objects by managed type. A
 * scriptable object is hosted by a MonoBehaviour that is given no game object here. Each creation
 * path makes a host, binds it to a class, a script or an existing instance, and then wakes it
 * through AwakeHost, in that order, since waking runs the script's own code. The search collects
 * instance IDs by engine class, then filters them by mode and by exact managed type.
 */
#include "Runtime/Mono/ScriptableObjects.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"

#include <vector>

namespace
{
TavrecClass* ClassOfSystemType(TavrecObjectHeader* systemType)
{
    return systemType != nullptr
               ? tavrec::api::ClassFromSystemType(reinterpret_cast<const tavrec::vm::corlib::SystemType*>(systemType))
               : nullptr;
}

MonoBehaviour* NewScriptableObjectHost()
{
    Object* host = Object::CreateByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    return static_cast<MonoBehaviour*>(host);
}

// Reset, then the after-load step of a new object: Awake and OnEnable of a scriptable object.
ScriptingObject* AwakeHost(MonoBehaviour& host)
{
    // Kept because the script's Awake or OnEnable may destroy the host, after which the reference
    // must not be used. The lookup by ID below then finds nothing and the caller gets null.
    const int32_t instanceID = host.GetInstanceID();
    host.Reset();
    host.AfterLoad(4);
    auto* alive = ObjectCast<MonoBehaviour>(Object::FindByInstanceIDLocked(instanceID));
    return alive != nullptr && alive->IsInstanceBound() ? alive->GetInstance() : nullptr;
}

void LogCreationError(const char* format, const std::string& className, int line)
{
    LogEngineMessage(FormatLogMessage(format, className.c_str()).c_str(), 0, "", line, kLogModeError, 0);
}

// Mode 1's rules; mode 2 keeps everything.
bool KeptBySearch(Object& object, int mode)
{
    // Objects flagged kDontSave are left out of the other modes, so this test comes before the
    // mode's own rules.
    if ((object.GetHideFlags() & kDontSave) != 0 && mode != kFindAllObjects)
        return false;
    if (mode != kFindActiveSceneObjects)
        return true;
    if (object.IsPersistent())
        return false;
    if (auto* gameObject = ObjectCast<GameObject>(&object))
        return gameObject->IsActiveInHierarchy();
    if (auto* component = ObjectCast<Component>(&object))
    {
        auto* behaviour = ObjectCast<MonoBehaviour>(component);
        // A scriptable object's host has no game object, so it is accepted here; the activity test
        // below would drop it.
        if (behaviour != nullptr && behaviour->GetScriptCache() != nullptr && behaviour->GetScriptCache()->IsScriptableObjectKind())
            return true;
        GameObject* gameObject = component->GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }
    // What is neither a game object nor a component has no active state to test, so being
    // non-persistent is enough.
    return true;
}
}

ScriptingObject* CreateScriptableObjectFromType(TavrecObjectHeader* systemType)
{
    TavrecClass* klass = ClassOfSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* host = NewScriptableObjectHost();
    if (host == nullptr)
        return nullptr;
    // No instance is passed, unlike in CreateScriptableObjectForInstance, where the managed object
    // already exists.
    host->SetScriptClassAndInstance(ScriptingClassFor(klass));
    return AwakeHost(*host);
}

ScriptingObject* CreateScriptableObjectByName(const std::string& className)
{
    MonoManager* manager = AccessMonoManager();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    if (script == nullptr)
    {
        LogCreationError("Instance of %s couldn't be created because there is no script with that name.", className, 458);
        return nullptr;
    }
    // The kind is tested before the class, so a script of the wrong kind gets the message about
    // its base class even when it has no class either.
    if (script->GetScriptKind() != kScriptKindScriptableObject)
    {
        LogCreationError("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className, 469);
        return nullptr;
    }
    if (script->GetScriptClass() == nullptr)
    {
        LogCreationError("Instance of %s couldn't be created. All script needs to successfully compile first!", className, 475);
        return nullptr;
    }
    MonoBehaviour* host = NewScriptableObjectHost();
    if (host == nullptr)
        return nullptr;
    host->SetScript(script);
    return AwakeHost(*host);
}

void CreateScriptableObjectForInstance(TavrecObjectHeader* instance)
{
    // A nonzero ID means that an engine object already belongs to the instance; going on would
    // give it a second host.
    if (instance == nullptr || ScriptingObjectGetInstanceID(ToScriptingObject(instance)) != 0)
        return;
    TavrecClass* klass = tavrec::api::ObjectClass(instance);
    const std::string nameSpace = tavrec::api::ClassNamespace(klass);
    const char* name = tavrec::api::ClassName(klass);
    // For a class Item in namespace Game the text starts with "Game.Item" and ends with "new
    // Item"; with an empty namespace the dot is dropped too.
    LogEngineMessage(FormatLogMessage("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                                      nameSpace.c_str(), nameSpace.empty() ? "" : ".", name, name).c_str(),
                     0, "", 503, kLogModeWarning, 0);
    if (MonoBehaviour* host = NewScriptableObjectHost())
    {
        // Binds the host to the object the script already holds, so the reference from its new
        // expression stays usable. AwakeHost's result is not needed for the same reason.
        host->SetScriptClassAndInstance(ScriptingClassFor(klass), instance);
        AwakeHost(*host);
    }
}

TavrecArray* FindObjectsOfTypeFromScript(TavrecObjectHeader* systemType, int mode)
{
    TavrecClass* klass = ClassOfSystemType(systemType);
    if (klass == nullptr)
    {
        LogEngineMessage("FindAllObjectsOfType: Invalid Type", 0, "", 754, kLogModeError, 0);
        return nullptr;
    }
    // A script class Enemy derived from MonoBehaviour maps to the engine class of behaviours, so
    // the search first gathers them all and the subclass test further down keeps Enemy and its
    // subclasses.
    const int classID = ScriptingClassToNativeClassID(klass);
    if (classID < 0 || classID >= kClassCount)
    {
        LogEngineMessage(FormatLogMessage("FindAllObjectsOfType: The type has to be derived from OvrinEngine.Object. Type is %s.",
                                          tavrec::api::ClassName(klass)).c_str(),
                         0, "", 762, kLogModeError, 0);
        return nullptr;
    }
    // The loading thread inserts into the map: read it under the object lock.
    std::vector<int> instanceIDs;
    LockObjectMutex();
    // Only IDs are copied while the lock is held; wrappers are looked up after it is released.
    Object::FindInstanceIDsOfClassID(classID, &instanceIDs, true);
    UnlockObjectMutex();
    // Engine objects hold their wrappers through collector handles and nothing here destroys an
    // object: a native list of the wrappers is safe until the array takes them.
    std::vector<ScriptingObject*> kept;
    // Room for the largest possible result, so the list does not grow while it is filled.
    kept.reserve(instanceIDs.size());
    for (int instanceID : instanceIDs)
    {
        // An ID that no longer leads to an object is skipped.
        Object* object = ScriptingAPIObjectIDToPointer(&instanceID);
        if (object == nullptr || !KeptBySearch(*object, mode))
            continue;
        ScriptingObject* wrapper = ObjectToScriptingWrapper(object);
        // Narrows the engine class to the script class asked for (every behaviour is 114) and drops
        // behaviours without a script instance.
        if (wrapper != nullptr && tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(ToManagedObject(wrapper)), klass, true))
            kept.push_back(wrapper);
    }
    // The array's element class is the type asked for. A valid type with no matches arrives here
    // with a count of 0, while an invalid one has already returned null.
    return ScriptingArrayFromWrappers(kept.data(), int32_t(kept.size()), klass);
}
