#pragma once
// The managed engine API, assembly "OvrinEngine": the classes scripts derive from and the objects
// they yield. Native halves are internal calls the engine registers at scripting start-up
// ("OvrinEngine.<Class>::<Method>"); a missing one raises System.NotSupportedException naming it.

#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "libtavrec/vm/corlib/Reflection.h"

class AsyncOperation;

namespace ovrinengine
{
using namespace tavrec::vm;

ManagedAssembly& EngineAssembly();

// The native function registered under the internal-call name, looked up at the first call. A
// missing one raises System.NotSupportedException naming it (and is looked up again next time).
template <LiteralText Name, class Function>
Function EngineCall()
{
    static const Function function = reinterpret_cast<Function>(const_cast<void*>(InternalCalls::Resolve(Name.units)));
    return function;
}

// What ties a wrapper to its engine object: the instance ID, and the object's address while bound.
struct ReferenceData
{
    TAVREC_STRUCT_FIELDS(ReferenceData, (int32_t) instanceID, (IntPtr) cachedPtr);
};

struct Object : ManagedObject
{
    TAVREC_FIELDS(Object, (ReferenceData) m_OvrinRuntimeReferenceData);
    TAVREC_METHOD(int32_t, GetInstanceID);
    TAVREC_STATIC_METHOD(void, Destroy, Object* target, float delay);
    TAVREC_STATIC_METHOD(void, DestroyImmediate, Object* target);
    // The live objects of the type, in ascending instance-ID order: scene objects on active game
    // objects and scriptable objects, no stored assets or hidden objects. Null for a bad type.
    TAVREC_STATIC_METHOD(ArrayOf<Object*>*, FindObjectsOfType, corlib::SystemType* type);
    // The first of them; null when none.
    TAVREC_STATIC_METHOD(Object*, FindObjectOfType, corlib::SystemType* type);
};

struct Resources : ManagedObject
{
    TAVREC_FIELDS(Resources);
    // Every live object of the type, assets, hidden and inactive objects included.
    TAVREC_STATIC_METHOD(ArrayOf<Object*>*, FindObjectsOfTypeAll, corlib::SystemType* type);
};

struct Transform;
struct Component : Object
{
    TAVREC_FIELDS(Component);
    TAVREC_METHOD(Transform*, get_transform);
    TAVREC_METHOD(void, SendMessage, TavrecString* methodName, TavrecObjectHeader* value, int32_t options);
    TAVREC_METHOD(void, BroadcastMessage, TavrecString* methodName, TavrecObjectHeader* value, int32_t options);
    TAVREC_METHOD(void, SendMessageUpwards, TavrecString* methodName, TavrecObjectHeader* value, int32_t options);
    // Components of the game object by type: an engine API class by its engine class (derived ones
    // too, except for Camera and Animation), a script class by the scripts that are it or derive
    // from it. Inactive game objects are searched by GetComponent and GetComponents.
    TAVREC_METHOD(Component*, GetComponent, corlib::SystemType* type);
    // By class name: an engine component class ("Transform", also "OvrinEngine.Transform") before
    // the script class of that name; null when the name names neither.
    Component* GetComponent(TavrecString* className);
    TAVREC_METHOD(ArrayOf<Component*>*, GetComponents, corlib::SystemType* type);
    // Depth first from the game object, active game objects only.
    TAVREC_METHOD(Component*, GetComponentInChildren, corlib::SystemType* type);
    // The game object first, its root last.
    TAVREC_METHOD(Component*, GetComponentInParent, corlib::SystemType* type);
    TAVREC_METHOD(ArrayOf<Component*>*, GetComponentsInChildren, corlib::SystemType* type, bool includeInactive);
    TAVREC_METHOD(ArrayOf<Component*>*, GetComponentsInParent, corlib::SystemType* type, bool includeInactive);
    // The native query: an array of the type's class (typed) or of Component, of the game object
    // alone, its hierarchy below (recursive) or its ancestors (recursive and searchParents).
    TAVREC_METHOD(ArrayOf<Component*>*, GetComponentsInternal, corlib::SystemType* type, bool typed, bool recursive,
                  bool includeInactive, bool searchParents);
    // The same into the caller's List<elementType> (its array reused when long enough).
    TAVREC_METHOD(void, GetComponentsForListInternal, corlib::SystemType* searchType, corlib::SystemType* elementType,
                  bool recursive, bool includeInactive, bool searchParents, TavrecObjectHeader* results);
};

struct Transform : Component
{
    TAVREC_FIELDS(Transform);
    // Moves the transform by the offset in world space.
    TAVREC_METHOD(void, Translate, float x, float y, float z);
    TAVREC_METHOD(float, GetPositionX);
};

struct Behaviour : Component
{
    TAVREC_FIELDS(Behaviour);
    TAVREC_METHOD(bool, get_enabled);
    TAVREC_METHOD(void, set_enabled, bool value);
};

struct YieldInstruction : ManagedObject
{
    TAVREC_FIELDS(YieldInstruction);
};

// Names the engine's coroutine record by a number the engine never reuses: a record that ended
// is simply not found, so the object may outlive it (and be finalized on any thread) safely.
struct Coroutine : YieldInstruction
{
    TAVREC_FIELDS(Coroutine, (int32_t) m_RecordID);
};

struct MonoBehaviour : Behaviour
{
    TAVREC_FIELDS(MonoBehaviour);
    TAVREC_METHOD(Coroutine*, StartCoroutine, TavrecString* methodName, TavrecObjectHeader* value);
    TAVREC_METHOD(Coroutine*, StartCoroutine_Auto, TavrecObjectHeader* routine);
    TAVREC_METHOD(void, StopCoroutine, TavrecString* methodName);
    TAVREC_METHOD(void, StopCoroutineViaEnumerator_Auto, TavrecObjectHeader* routine);
    TAVREC_METHOD(void, StopAllCoroutines);
    TAVREC_METHOD(void, Invoke, TavrecString* methodName, float time);
    TAVREC_METHOD(void, InvokeRepeating, TavrecString* methodName, float time, float repeatRate);
    // Null cancels every invoke of the behaviour.
    TAVREC_METHOD(void, CancelInvoke, TavrecString* methodName);
};

// A data object of a script class without a game object, hosted by an engine behaviour.
struct ScriptableObject : Object
{
    TAVREC_FIELDS(ScriptableObject);
    // new: binds the object to a fresh engine object with a warning (CreateInstance is the way).
    TAVREC_CONSTRUCTOR();
    TAVREC_STATIC_METHOD(void, Internal_CreateScriptableObject, ScriptableObject* self);
    // By the class name of a script asset; null after a logged error.
    TAVREC_STATIC_METHOD(ScriptableObject*, CreateInstance, TavrecString* className);
    TAVREC_STATIC_METHOD(ScriptableObject*, CreateInstanceFromType, corlib::SystemType* type);
};

struct WaitForSeconds : YieldInstruction
{
    TAVREC_FIELDS(WaitForSeconds, (float) m_Seconds);
    TAVREC_CONSTRUCTOR(float seconds);
};

struct WaitForFixedUpdate : YieldInstruction
{
    TAVREC_FIELDS(WaitForFixedUpdate);
};

struct WaitForEndOfFrame : YieldInstruction
{
    TAVREC_FIELDS(WaitForEndOfFrame);
};

// Refers to the engine's asynchronous operation (a load) through m_Ptr, null for none; yielding
// it waits for the operation's end.
struct AsyncOperation : YieldInstruction
{
    TAVREC_FIELDS(AsyncOperation, (NativePtr<::AsyncOperation>) m_Ptr);
    TAVREC_METHOD(bool, get_isDone);
};

// What the engine API raises for a refused request.
struct OvrinException : corlib::SystemException
{
};

// The engine log.
struct Debug : ManagedObject
{
    TAVREC_FIELDS(Debug);
    TAVREC_STATIC_METHOD(void, Log, TavrecString* message);
};
}
