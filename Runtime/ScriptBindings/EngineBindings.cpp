/*
 * Gives native bodies to the managed engine classes. A function takes raw managed pointers, turns
 * them into engine objects through Wrapper and Self or into UTF-8 through Text, calls an engine
 * service, and hands any object it gets back as a managed reference. Failed conversions and
 * refused requests leave as script exceptions, so the code after them works with references and
 * does not test for null again. The functions keep no state of their own. RegisterEngineBindings
 * pairs each one with the name the managed side calls it by.
 */
#include "Runtime/ScriptBindings/EngineBindings.h"

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptableObjects.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
// The cast is unchecked, so the pointer passed in has to be a managed object reference itself, not
// the address of a variable holding one.
ScriptingObject* Wrapper(void* managed)
{
    return ToScriptingObject(static_cast<TavrecObjectHeader*>(managed));
}

// Resolves a managed wrapper to the engine object of type T behind it. The throwing conversion is
// used because the result is dereferenced at once; callers get a reference and need no null test.
template <class T>
T& Self(void* managed)
{
    return *ScriptingWrapperToOrThrow<T>(Wrapper(managed));
}

// Returns native text that the caller owns. Callers that need a C string keep the result in a
// local, because c_str() points into it and would dangle once a temporary was gone.
std::string Text(TavrecString* string)
{
    return ScriptingStringToUtf8(string);
}

// Object

void Object_Destroy(void* target, float delay)
{
    // Works by instance ID, so the target is not resolved to a native object at this point.
    // Object_DestroyImmediate below passes the native pointer instead.
    DestroyObjectFromScript(ScriptingObjectGetInstanceID(Wrapper(target)), delay);
}

void Object_DestroyImmediate(void* target)
{
    // Uses the conversion that does not throw, unlike Self, so a target with no engine object
    // behind it raises nothing at this step.
    DestroyObjectNow(ScriptingWrapperTo<Object>(Wrapper(target)));
}

TavrecArray* Object_FindObjectsOfType(TavrecObjectHeader* type)
{
    // Shares its search with Resources_FindObjectsOfTypeAll; only the scope differs, active scene
    // objects here and all objects there.
    return FindObjectsOfTypeFromScript(type, kFindActiveSceneObjects);
}

TavrecArray* Resources_FindObjectsOfTypeAll(TavrecObjectHeader* type)
{
    return FindObjectsOfTypeFromScript(type, kFindAllObjects);
}

// ScriptableObject

void ScriptableObject_Internal_CreateScriptableObject(TavrecObjectHeader* self)
{
    // The managed instance exists already and is passed in, so nothing is returned. The two
    // functions below start without an instance and return the one that was created.
    CreateScriptableObjectForInstance(self);
}

TavrecObjectHeader* ScriptableObject_CreateInstance(TavrecString* className)
{
    return ToManagedObject(CreateScriptableObjectByName(Text(className)));
}

TavrecObjectHeader* ScriptableObject_CreateInstanceFromType(TavrecObjectHeader* type)
{
    return ToManagedObject(CreateScriptableObjectFromType(type));
}

// Component

TavrecObjectHeader* Component_get_transform(void* self)
{
    // Queried anew on each call; no transform is remembered between calls.
    Transform* transform = Self<Component>(self).QueryComponent<Transform>();
    return ToManagedObject(ObjectToScriptingWrapper(transform));
}

// Finds the game object on which the message and component queries below operate. There are two
// separate failures: Self raises when the wrapper has no native component, and the message here is
// for a live component without a game object. The throw must not return, since the pointer is
// dereferenced right after it.
GameObject& AttachedGameObject(void* self)
{
    GameObject* gameObject = Self<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        ScriptingThrowOvrinException("The component is not attached to any game object!");
    return *gameObject;
}

void Component_SendMessage(void* self, TavrecString* name, TavrecObjectHeader* value, int32_t options)
{
    // The name is copied into a local before the game object is looked up, and the copy lasts
    // until the send returns, whatever the receivers do to the managed string. The two functions
    // below follow the same pattern.
    const std::string method = Text(name);
    SendMessageToGameObjectStd(AttachedGameObject(self), method, value, options);
}

void Component_BroadcastMessage(void* self, TavrecString* name, TavrecObjectHeader* value, int32_t options)
{
    const std::string method = Text(name);
    BroadcastMessageToGameObjectPtr(AttachedGameObject(self), method, value, options);
}

void Component_SendMessageUpwards(void* self, TavrecString* name, TavrecObjectHeader* value, int32_t options)
{
    const std::string method = Text(name);
    SendMessageUpwardsToGameObjectStd(AttachedGameObject(self), method, value, options);
}

TavrecObjectHeader* Component_GetComponent(void* self, TavrecObjectHeader* type)
{
    // The search starts from the game object the component sits on, so any component can be used
    // to reach its siblings.
    return ToManagedObject(ScriptingGetComponentOfType(AttachedGameObject(self), type));
}

TavrecObjectHeader* Component_GetComponentByName(void* self, TavrecString* className)
{
    const std::string name = Text(className);
    return ToManagedObject(ScriptingGetComponentByName(AttachedGameObject(self), name));
}

// Returns the matches as an array, while the list variant below fills a list the caller supplies
// and takes the search type and the element type separately. The flags go to the query unchanged.
TavrecArray* Component_GetComponentsInternal(void* self, TavrecObjectHeader* type, bool typed, bool recursive, bool includeInactive,
                                             bool searchParents)
{
    return GetComponentsOfTypeAsArray(AttachedGameObject(self), type, typed, recursive, includeInactive, searchParents);
}

void Component_GetComponentsForListInternal(void* self, TavrecObjectHeader* searchType, TavrecObjectHeader* elementType, bool recursive,
                                            bool includeInactive, bool searchParents, TavrecObjectHeader* results)
{
    GetComponentsOfTypeIntoList(AttachedGameObject(self), searchType, elementType, recursive, includeInactive, searchParents, results);
}

// Transform

void Transform_Translate(void* self, float x, float y, float z)
{
    Transform& transform = Self<Transform>(self);
    // The offset is added to the position as it stands, with no rotation or scale applied to it:
    // from (1, 2, 3), a call with (0, 5, 0) moves the transform to (1, 7, 3).
    transform.SetPosition(transform.GetPosition() + Vector3f(x, y, z));
}

float Transform_GetPositionX(void* self)
{
    return Self<Transform>(self).GetPosition().x;
}

// Behaviour

bool Behaviour_get_enabled(void* self)
{
    return Self<Behaviour>(self).GetEnabled();
}

void Behaviour_set_enabled(void* self, bool value)
{
    Self<Behaviour>(self).SetEnabled(value);
}

// MonoBehaviour

TavrecObjectHeader* MonoBehaviour_StartCoroutine(void* self, TavrecString* name, TavrecObjectHeader* value)
{
    const std::string method = Text(name);
    // The coroutine is identified by method name and takes a single argument, value. What goes
    // back to the script is a managed object wrapped around the native coroutine.
    return Coroutine::WrapInManagedObject(Self<MonoBehaviour>(self).StartCoroutineByName(method.c_str(), value));
}

TavrecObjectHeader* MonoBehaviour_StartCoroutine_Auto(void* self, TavrecObjectHeader* routine)
{
    // The script has already created the enumerator, so neither name nor argument is needed. The
    // same enumerator object is what StopCoroutineViaEnumerator_Auto takes to stop it.
    return Coroutine::WrapInManagedObject(Self<MonoBehaviour>(self).StartCoroutineFromEnumerator(routine));
}

void MonoBehaviour_StopCoroutine(void* self, TavrecString* name)
{
    const std::string method = Text(name);
    Self<MonoBehaviour>(self).StopCoroutineByName(method.c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(void* self, TavrecObjectHeader* routine)
{
    Self<MonoBehaviour>(self).StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopAllCoroutines(void* self)
{
    Self<MonoBehaviour>(self).StopAllCoroutines();
}

// Common path of Invoke and InvokeRepeating. InvokeDelayed reports a refusal by returning false,
// and only here does that become a script exception; a new caller that went to InvokeDelayed
// directly would have to test the result itself.
void InvokeOrRefuse(void* self, TavrecString* name, float time, float repeatRate)
{
    const std::string method = Text(name);
    if (!Self<MonoBehaviour>(self).InvokeDelayed(method.c_str(), time, repeatRate))
        ScriptingThrowOvrinException("Invoke repeat rate has to be larger than 0.00001F)");
}

void MonoBehaviour_Invoke(void* self, TavrecString* name, float time)
{
    // A repeat rate of zero asks for a single call.
    InvokeOrRefuse(self, name, time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(void* self, TavrecString* name, float time, float repeatRate)
{
    InvokeOrRefuse(self, name, time, repeatRate);
}

void MonoBehaviour_CancelInvoke(void* self, TavrecString* name)
{
    const std::string method = Text(name);
    // A null name is passed on as a null pointer and not as converted text, so the engine can tell
    // a call without a name from one with an empty name.
    Self<MonoBehaviour>(self).CancelInvoke(name != nullptr ? method.c_str() : nullptr);
}

// AsyncOperation: one without a native operation is done.
bool AsyncOperation_get_isDone(ovrinengine::AsyncOperation* self)
{
    // The null test has to come first, because IsDone is called through the same pointer. A script
    // that waits for isDone therefore does not wait on an operation that has no native side.
    return self->m_Ptr.Get() == nullptr || self->m_Ptr->IsDone();
}

// Debug

void Debug_Log(TavrecString* message)
{
    const std::string text = Text(message);
    // The last argument is the context's instance ID; 0 means the message belongs to no object.
    LogEngineMessage(text.c_str(), 0, "", 0, kLogMaskScriptDebugLog, 0);
}
}

void RegisterEngineBindings()
{
    // The casts to const void* let one table hold functions of different signatures, but they also
    // drop the signatures. The compiler cannot notice a parameter list that disagrees with the
    // managed declaration, so both sides have to be changed together.
    const struct
    {
        // Namespace, class and method, without parameter types. Overloads would share one name, so
        // variants need names of their own, as CreateInstance and CreateInstanceFromType have.
        const char* name;
        const void* function;
    } bindings[] = {
        {"OvrinEngine.Object::Destroy", reinterpret_cast<const void*>(&Object_Destroy)},
        {"OvrinEngine.Object::DestroyImmediate", reinterpret_cast<const void*>(&Object_DestroyImmediate)},
        {"OvrinEngine.Object::FindObjectsOfType", reinterpret_cast<const void*>(&Object_FindObjectsOfType)},
        {"OvrinEngine.Resources::FindObjectsOfTypeAll", reinterpret_cast<const void*>(&Resources_FindObjectsOfTypeAll)},
        {"OvrinEngine.ScriptableObject::Internal_CreateScriptableObject",
         reinterpret_cast<const void*>(&ScriptableObject_Internal_CreateScriptableObject)},
        {"OvrinEngine.ScriptableObject::CreateInstance", reinterpret_cast<const void*>(&ScriptableObject_CreateInstance)},
        {"OvrinEngine.ScriptableObject::CreateInstanceFromType", reinterpret_cast<const void*>(&ScriptableObject_CreateInstanceFromType)},
        {"OvrinEngine.Component::GetComponent", reinterpret_cast<const void*>(&Component_GetComponent)},
        {"OvrinEngine.Component::GetComponentByName", reinterpret_cast<const void*>(&Component_GetComponentByName)},
        {"OvrinEngine.Component::GetComponentsInternal", reinterpret_cast<const void*>(&Component_GetComponentsInternal)},
        {"OvrinEngine.Component::GetComponentsForListInternal", reinterpret_cast<const void*>(&Component_GetComponentsForListInternal)},
        {"OvrinEngine.Component::get_transform", reinterpret_cast<const void*>(&Component_get_transform)},
        {"OvrinEngine.Component::SendMessage", reinterpret_cast<const void*>(&Component_SendMessage)},
        {"OvrinEngine.Component::BroadcastMessage", reinterpret_cast<const void*>(&Component_BroadcastMessage)},
        {"OvrinEngine.Component::SendMessageUpwards", reinterpret_cast<const void*>(&Component_SendMessageUpwards)},
        {"OvrinEngine.Transform::Translate", reinterpret_cast<const void*>(&Transform_Translate)},
        {"OvrinEngine.Transform::GetPositionX", reinterpret_cast<const void*>(&Transform_GetPositionX)},
        {"OvrinEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_get_enabled)},
        {"OvrinEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
        {"OvrinEngine.MonoBehaviour::StartCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutine)},
        {"OvrinEngine.MonoBehaviour::StartCoroutine_Auto", reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutine_Auto)},
        {"OvrinEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutine)},
        {"OvrinEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
         reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutineViaEnumerator_Auto)},
        {"OvrinEngine.MonoBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&MonoBehaviour_StopAllCoroutines)},
        {"OvrinEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&MonoBehaviour_Invoke)},
        {"OvrinEngine.MonoBehaviour::InvokeRepeating", reinterpret_cast<const void*>(&MonoBehaviour_InvokeRepeating)},
        {"OvrinEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&MonoBehaviour_CancelInvoke)},
        {"OvrinEngine.AsyncOperation::get_isDone", reinterpret_cast<const void*>(&AsyncOperation_get_isDone)},
        {"OvrinEngine.Debug::Log", reinterpret_cast<const void*>(&Debug_Log)},
    };
    // The table is a local and ends with this function; the names are string literals and the
    // functions are static code, so both outlive it.
    for (const auto& binding : bindings)
        AddScriptBinding(binding.name, binding.function);
}
