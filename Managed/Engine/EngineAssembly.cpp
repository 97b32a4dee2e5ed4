#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
ManagedAssembly& EngineAssembly()
{
    static ManagedAssembly assembly("OvrinEngine");
    return assembly;
}

namespace
{
AssemblyRegistration<&EngineAssembly> s_Registration;
}

int32_t Object::GetInstanceID()
{
    return m_OvrinRuntimeReferenceData.instanceID;
}
void Object::Destroy(Object* target, float delay)
{
    EngineCall<void (*)(Object*, float)>("OvrinEngine.Object::Destroy")(target, delay);
}
void Object::DestroyImmediate(Object* target)
{
    EngineCall<void (*)(Object*)>("OvrinEngine.Object::DestroyImmediate")(target);
}

ArrayOf<Object*>* Object::FindObjectsOfType(corlib::SystemType* type)
{
    return EngineCall<ArrayOf<Object*>* (*)(corlib::SystemType*)>("OvrinEngine.Object::FindObjectsOfType")(type);
}
Object* Object::FindObjectOfType(corlib::SystemType* type)
{
    ArrayOf<Object*>* found = FindObjectsOfType(type);
    return found != nullptr && found->Length() > 0 ? found->Get(0) : nullptr;
}

ArrayOf<Object*>* Resources::FindObjectsOfTypeAll(corlib::SystemType* type)
{
    return EngineCall<ArrayOf<Object*>* (*)(corlib::SystemType*)>("OvrinEngine.Resources::FindObjectsOfTypeAll")(type);
}

Transform* Component::get_transform()
{
    return EngineCall<Transform* (*)(Component*)>("OvrinEngine.Component::get_transform")(this);
}
void Component::SendMessage(TavrecString* methodName, TavrecObjectHeader* value, int32_t options)
{
    EngineCall<void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>("OvrinEngine.Component::SendMessage")(
        this, methodName, value, options);
}
void Component::BroadcastMessage(TavrecString* methodName, TavrecObjectHeader* value, int32_t options)
{
    EngineCall<void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>("OvrinEngine.Component::BroadcastMessage")(
        this, methodName, value, options);
}
void Component::SendMessageUpwards(TavrecString* methodName, TavrecObjectHeader* value, int32_t options)
{
    EngineCall<void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>("OvrinEngine.Component::SendMessageUpwards")(
        this, methodName, value, options);
}

Component* Component::GetComponent(corlib::SystemType* type)
{
    return EngineCall<Component* (*)(Component*, corlib::SystemType*)>("OvrinEngine.Component::GetComponent")(this, type);
}
ArrayOf<Component*>* Component::GetComponents(corlib::SystemType* type)
{
    return GetComponentsInternal(type, false, false, true, false);
}
Component* Component::GetComponentInChildren(corlib::SystemType* type)
{
    ArrayOf<Component*>* found = GetComponentsInternal(type, false, true, false, false);
    return found->Length() > 0 ? found->Get(0) : nullptr;
}
Component* Component::GetComponentInParent(corlib::SystemType* type)
{
    ArrayOf<Component*>* found = GetComponentsInternal(type, false, true, false, true);
    return found->Length() > 0 ? found->Get(0) : nullptr;
}
ArrayOf<Component*>* Component::GetComponentsInChildren(corlib::SystemType* type, bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, false);
}
ArrayOf<Component*>* Component::GetComponentsInParent(corlib::SystemType* type, bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, true);
}
ArrayOf<Component*>* Component::GetComponentsInternal(corlib::SystemType* type, bool typed, bool recursive, bool includeInactive,
                                                     bool searchParents)
{
    return EngineCall<ArrayOf<Component*>* (*)(Component*, corlib::SystemType*, bool, bool, bool, bool)>(
        "OvrinEngine.Component::GetComponentsInternal")(this, type, typed, recursive, includeInactive, searchParents);
}
void Component::GetComponentsForListInternal(corlib::SystemType* searchType, corlib::SystemType* elementType, bool recursive,
                                             bool includeInactive, bool searchParents, TavrecObjectHeader* results)
{
    EngineCall<void (*)(Component*, corlib::SystemType*, corlib::SystemType*, bool, bool, bool, TavrecObjectHeader*)>(
        "OvrinEngine.Component::GetComponentsForListInternal")(this, searchType, elementType, recursive, includeInactive,
                                                               searchParents, results);
}

void Transform::Translate(float x, float y, float z)
{
    EngineCall<void (*)(Transform*, float, float, float)>("OvrinEngine.Transform::Translate")(this, x, y, z);
}
float Transform::GetPositionX()
{
    return EngineCall<float (*)(Transform*)>("OvrinEngine.Transform::GetPositionX")(this);
}

bool Behaviour::get_enabled()
{
    return EngineCall<bool (*)(Behaviour*)>("OvrinEngine.Behaviour::get_enabled")(this);
}
void Behaviour::set_enabled(bool value)
{
    EngineCall<void (*)(Behaviour*, bool)>("OvrinEngine.Behaviour::set_enabled")(this, value);
}

Coroutine* MonoBehaviour::StartCoroutine(TavrecString* methodName, TavrecObjectHeader* value)
{
    return EngineCall<Coroutine* (*)(MonoBehaviour*, TavrecString*, TavrecObjectHeader*)>(
        "OvrinEngine.MonoBehaviour::StartCoroutine")(this, methodName, value);
}
Coroutine* MonoBehaviour::StartCoroutine_Auto(TavrecObjectHeader* routine)
{
    return EngineCall<Coroutine* (*)(MonoBehaviour*, TavrecObjectHeader*)>("OvrinEngine.MonoBehaviour::StartCoroutine_Auto")(this,
                                                                                                                      routine);
}
void MonoBehaviour::StopCoroutine(TavrecString* methodName)
{
    EngineCall<void (*)(MonoBehaviour*, TavrecString*)>("OvrinEngine.MonoBehaviour::StopCoroutine")(this, methodName);
}
void MonoBehaviour::StopCoroutineViaEnumerator_Auto(TavrecObjectHeader* routine)
{
    EngineCall<void (*)(MonoBehaviour*, TavrecObjectHeader*)>("OvrinEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto")(this,
                                                                                                                        routine);
}
void MonoBehaviour::StopAllCoroutines()
{
    EngineCall<void (*)(MonoBehaviour*)>("OvrinEngine.MonoBehaviour::StopAllCoroutines")(this);
}
void MonoBehaviour::Invoke(TavrecString* methodName, float time)
{
    EngineCall<void (*)(MonoBehaviour*, TavrecString*, float)>("OvrinEngine.MonoBehaviour::Invoke")(this, methodName, time);
}
void MonoBehaviour::InvokeRepeating(TavrecString* methodName, float time, float repeatRate)
{
    EngineCall<void (*)(MonoBehaviour*, TavrecString*, float, float)>("OvrinEngine.MonoBehaviour::InvokeRepeating")(
        this, methodName, time, repeatRate);
}
void MonoBehaviour::CancelInvoke(TavrecString* methodName)
{
    EngineCall<void (*)(MonoBehaviour*, TavrecString*)>("OvrinEngine.MonoBehaviour::CancelInvoke")(this, methodName);
}

void ScriptableObject::Ctor()
{
    Internal_CreateScriptableObject(this);
}
void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    EngineCall<void (*)(ScriptableObject*)>("OvrinEngine.ScriptableObject::Internal_CreateScriptableObject")(self);
}
ScriptableObject* ScriptableObject::CreateInstance(TavrecString* className)
{
    return EngineCall<ScriptableObject* (*)(TavrecString*)>("OvrinEngine.ScriptableObject::CreateInstance")(className);
}
ScriptableObject* ScriptableObject::CreateInstanceFromType(corlib::SystemType* type)
{
    return EngineCall<ScriptableObject* (*)(corlib::SystemType*)>("OvrinEngine.ScriptableObject::CreateInstanceFromType")(type);
}

void WaitForSeconds::Ctor(float seconds)
{
    m_Seconds = seconds;
}

bool AsyncOperation::get_isDone()
{
    return EngineCall<bool (*)(AsyncOperation*)>("OvrinEngine.AsyncOperation::get_isDone")(this);
}

void Debug::Log(TavrecString* message)
{
    EngineCall<void (*)(TavrecString*)>("OvrinEngine.Debug::Log")(message);
}

TAVREC_CLASS(EngineAssembly, "OvrinEngine", ReferenceData);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Object);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Resources);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Component);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Transform);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Behaviour);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", YieldInstruction);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Coroutine);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", MonoBehaviour);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", ScriptableObject);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", WaitForSeconds);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", WaitForFixedUpdate);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", WaitForEndOfFrame);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", AsyncOperation);
TAVREC_CLASS(EngineAssembly, "OvrinEngine", Debug);
ManagedClass<OvrinException> s_OvrinException(EngineAssembly(), "OvrinEngine", "OvrinException",
                                              [](ClassBuilder<OvrinException>& c) { c.Parent(ClassOf<corlib::SystemException>()); });
}
