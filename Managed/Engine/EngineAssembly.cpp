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
    EngineCall<"OvrinEngine.Object::Destroy", void (*)(Object*, float)>()(target, delay);
}
void Object::DestroyImmediate(Object* target)
{
    EngineCall<"OvrinEngine.Object::DestroyImmediate", void (*)(Object*)>()(target);
}

ArrayOf<Object*>* Object::FindObjectsOfType(corlib::SystemType* type)
{
    return EngineCall<"OvrinEngine.Object::FindObjectsOfType", ArrayOf<Object*>* (*)(corlib::SystemType*)>()(type);
}
Object* Object::FindObjectOfType(corlib::SystemType* type)
{
    ArrayOf<Object*>* found = FindObjectsOfType(type);
    return found != nullptr && found->Length() > 0 ? found->Get(0) : nullptr;
}

ArrayOf<Object*>* Resources::FindObjectsOfTypeAll(corlib::SystemType* type)
{
    return EngineCall<"OvrinEngine.Resources::FindObjectsOfTypeAll", ArrayOf<Object*>* (*)(corlib::SystemType*)>()(type);
}

Transform* Component::get_transform()
{
    return EngineCall<"OvrinEngine.Component::get_transform", Transform* (*)(Component*)>()(this);
}
void Component::SendMessage(TavrecString* methodName, TavrecObjectHeader* value, int32_t options)
{
    EngineCall<"OvrinEngine.Component::SendMessage", void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>()(
        this, methodName, value, options);
}
void Component::BroadcastMessage(TavrecString* methodName, TavrecObjectHeader* value, int32_t options)
{
    EngineCall<"OvrinEngine.Component::BroadcastMessage", void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>()(
        this, methodName, value, options);
}
void Component::SendMessageUpwards(TavrecString* methodName, TavrecObjectHeader* value, int32_t options)
{
    EngineCall<"OvrinEngine.Component::SendMessageUpwards", void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>()(
        this, methodName, value, options);
}

Component* Component::GetComponent(corlib::SystemType* type)
{
    return EngineCall<"OvrinEngine.Component::GetComponent", Component* (*)(Component*, corlib::SystemType*)>()(this, type);
}
Component* Component::GetComponent(TavrecString* className)
{
    return EngineCall<"OvrinEngine.Component::GetComponentByName", Component* (*)(Component*, TavrecString*)>()(this, className);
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
    return EngineCall<"OvrinEngine.Component::GetComponentsInternal",
                      ArrayOf<Component*>* (*)(Component*, corlib::SystemType*, bool, bool, bool, bool)>()(
        this, type, typed, recursive, includeInactive, searchParents);
}
void Component::GetComponentsForListInternal(corlib::SystemType* searchType, corlib::SystemType* elementType, bool recursive,
                                             bool includeInactive, bool searchParents, TavrecObjectHeader* results)
{
    EngineCall<"OvrinEngine.Component::GetComponentsForListInternal",
               void (*)(Component*, corlib::SystemType*, corlib::SystemType*, bool, bool, bool,
                        TavrecObjectHeader*)>()(this, searchType, elementType, recursive, includeInactive,
                                                searchParents, results);
}

void Transform::Translate(float x, float y, float z)
{
    EngineCall<"OvrinEngine.Transform::Translate", void (*)(Transform*, float, float, float)>()(this, x, y, z);
}
float Transform::GetPositionX()
{
    return EngineCall<"OvrinEngine.Transform::GetPositionX", float (*)(Transform*)>()(this);
}

bool Behaviour::get_enabled()
{
    return EngineCall<"OvrinEngine.Behaviour::get_enabled", bool (*)(Behaviour*)>()(this);
}
void Behaviour::set_enabled(bool value)
{
    EngineCall<"OvrinEngine.Behaviour::set_enabled", void (*)(Behaviour*, bool)>()(this, value);
}

Coroutine* MonoBehaviour::StartCoroutine(TavrecString* methodName, TavrecObjectHeader* value)
{
    return EngineCall<"OvrinEngine.MonoBehaviour::StartCoroutine",
                      Coroutine* (*)(MonoBehaviour*, TavrecString*, TavrecObjectHeader*)>()(this, methodName,
                                                                                            value);
}
Coroutine* MonoBehaviour::StartCoroutine_Auto(TavrecObjectHeader* routine)
{
    return EngineCall<"OvrinEngine.MonoBehaviour::StartCoroutine_Auto", Coroutine* (*)(MonoBehaviour*, TavrecObjectHeader*)>()(this,
                                                                                                                      routine);
}
void MonoBehaviour::StopCoroutine(TavrecString* methodName)
{
    EngineCall<"OvrinEngine.MonoBehaviour::StopCoroutine", void (*)(MonoBehaviour*, TavrecString*)>()(this, methodName);
}
void MonoBehaviour::StopCoroutineViaEnumerator_Auto(TavrecObjectHeader* routine)
{
    EngineCall<"OvrinEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", void (*)(MonoBehaviour*, TavrecObjectHeader*)>()(this,
                                                                                                                        routine);
}
void MonoBehaviour::StopAllCoroutines()
{
    EngineCall<"OvrinEngine.MonoBehaviour::StopAllCoroutines", void (*)(MonoBehaviour*)>()(this);
}
void MonoBehaviour::Invoke(TavrecString* methodName, float time)
{
    EngineCall<"OvrinEngine.MonoBehaviour::Invoke", void (*)(MonoBehaviour*, TavrecString*, float)>()(this, methodName, time);
}
void MonoBehaviour::InvokeRepeating(TavrecString* methodName, float time, float repeatRate)
{
    EngineCall<"OvrinEngine.MonoBehaviour::InvokeRepeating", void (*)(MonoBehaviour*, TavrecString*, float, float)>()(
        this, methodName, time, repeatRate);
}
void MonoBehaviour::CancelInvoke(TavrecString* methodName)
{
    EngineCall<"OvrinEngine.MonoBehaviour::CancelInvoke", void (*)(MonoBehaviour*, TavrecString*)>()(this, methodName);
}

void ScriptableObject::Ctor()
{
    Internal_CreateScriptableObject(this);
}
void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    EngineCall<"OvrinEngine.ScriptableObject::Internal_CreateScriptableObject", void (*)(ScriptableObject*)>()(self);
}
ScriptableObject* ScriptableObject::CreateInstance(TavrecString* className)
{
    return EngineCall<"OvrinEngine.ScriptableObject::CreateInstance", ScriptableObject* (*)(TavrecString*)>()(className);
}
ScriptableObject* ScriptableObject::CreateInstanceFromType(corlib::SystemType* type)
{
    return EngineCall<"OvrinEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject* (*)(corlib::SystemType*)>()(type);
}

void WaitForSeconds::Ctor(float seconds)
{
    m_Seconds = seconds;
}

bool AsyncOperation::get_isDone()
{
    return EngineCall<"OvrinEngine.AsyncOperation::get_isDone", bool (*)(AsyncOperation*)>()(this);
}

void Debug::Log(TavrecString* message)
{
    EngineCall<"OvrinEngine.Debug::Log", void (*)(TavrecString*)>()(message);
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
