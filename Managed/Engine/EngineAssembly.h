#pragma once
// The managed engine API, assembly "OvrinEngine": the classes scripts derive from and the objects
// they yield. Native halves are internal calls the engine registers at scripting start-up
// ("OvrinEngine.<Class>::<Method>"); a missing one raises System.NotSupportedException naming it.

#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace ovrinengine
{
using namespace tavrec::vm;

ManagedAssembly& EngineAssembly();

// The native function registered under the internal-call name, found once per call site.
template <class Function>
Function EngineCall(const char* name)
{
    return reinterpret_cast<Function>(const_cast<void*>(InternalCalls::Resolve(name)));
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
};

struct Transform;
struct Component : Object
{
    TAVREC_FIELDS(Component);
    TAVREC_METHOD(Transform*, get_transform);
    TAVREC_METHOD(void, SendMessage, TavrecString* methodName, TavrecObjectHeader* value, int32_t options);
    TAVREC_METHOD(void, BroadcastMessage, TavrecString* methodName, TavrecObjectHeader* value, int32_t options);
    TAVREC_METHOD(void, SendMessageUpwards, TavrecString* methodName, TavrecObjectHeader* value, int32_t options);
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

struct ScriptableObject : Object
{
    TAVREC_FIELDS(ScriptableObject);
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

// Refers to the engine's asynchronous operation (a load); yielding it waits for its end.
struct AsyncOperation : YieldInstruction
{
    TAVREC_FIELDS(AsyncOperation, (IntPtr) m_Ptr);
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
