#include "Managed/Engine/EngineAssembly.h"

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstring>
#include <string>

namespace ovrinengine
{
int32_t Object::GetInstanceID()
{
    return m_OvrinRuntimeReferenceData.instanceID;
}
void Object::DestroyBody(Ref<Object> target, float delay)
{
    EngineCall<"OvrinEngine.Object::Destroy", void (*)(Object*, float)>()(target, delay);
}
void Object::DestroyImmediateBody(Ref<Object> target)
{
    EngineCall<"OvrinEngine.Object::DestroyImmediate", void (*)(Object*)>()(target);
}

ArrayRef<Object> Object::FindObjectsOfTypeBody(Ref<corlib::SystemType> type)
{
    return EngineCall<"OvrinEngine.Object::FindObjectsOfType", ArrayOf<Ref<Object>>* (*)(corlib::SystemType*)>()(type);
}
Ref<Object> Object::FindObjectOfTypeBody(Ref<corlib::SystemType> type)
{
    ArrayRef<Object> found = FindObjectsOfType(type);
    return found != nullptr && found->Length() > 0 ? found->Get(0) : nullptr;
}

ArrayRef<Object> Resources::FindObjectsOfTypeAllBody(Ref<corlib::SystemType> type)
{
    return EngineCall<"OvrinEngine.Resources::FindObjectsOfTypeAll", ArrayOf<Ref<Object>>* (*)(corlib::SystemType*)>()(type);
}

Ref<Transform> Component::get_transform()
{
    return EngineCall<"OvrinEngine.Component::get_transform", Transform* (*)(Component*)>()(this);
}
void Component::SendMessage(StringRef methodName, ObjectRef value, int32_t options)
{
    EngineCall<"OvrinEngine.Component::SendMessage", void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>()(
        this, methodName, value, options);
}
void Component::BroadcastMessage(StringRef methodName, ObjectRef value, int32_t options)
{
    EngineCall<"OvrinEngine.Component::BroadcastMessage", void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>()(
        this, methodName, value, options);
}
void Component::SendMessageUpwards(StringRef methodName, ObjectRef value, int32_t options)
{
    EngineCall<"OvrinEngine.Component::SendMessageUpwards", void (*)(Component*, TavrecString*, TavrecObjectHeader*, int32_t)>()(
        this, methodName, value, options);
}

Ref<Component> Component::GetComponent(Ref<corlib::SystemType> type)
{
    return EngineCall<"OvrinEngine.Component::GetComponent", Component* (*)(Component*, corlib::SystemType*)>()(this, type);
}
Ref<Component> Component::GetComponent(StringRef className)
{
    return EngineCall<"OvrinEngine.Component::GetComponentByName", Component* (*)(Component*, TavrecString*)>()(this, className);
}
ArrayRef<Component> Component::GetComponents(Ref<corlib::SystemType> type)
{
    return GetComponentsInternal(type, false, false, true, false);
}
Ref<Component> Component::GetComponentInChildren(Ref<corlib::SystemType> type)
{
    ArrayRef<Component> found = GetComponentsInternal(type, false, true, false, false);
    return found->Length() > 0 ? found->Get(0) : nullptr;
}
Ref<Component> Component::GetComponentInParent(Ref<corlib::SystemType> type)
{
    ArrayRef<Component> found = GetComponentsInternal(type, false, true, false, true);
    return found->Length() > 0 ? found->Get(0) : nullptr;
}
ArrayRef<Component> Component::GetComponentsInChildren(Ref<corlib::SystemType> type, bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, false);
}
ArrayRef<Component> Component::GetComponentsInParent(Ref<corlib::SystemType> type, bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, true);
}
ArrayRef<Component> Component::GetComponentsInternal(Ref<corlib::SystemType> type, bool typed, bool recursive,
                                                              bool includeInactive, bool searchParents)
{
    return EngineCall<"OvrinEngine.Component::GetComponentsInternal",
                      ArrayOf<Ref<Component>>* (*)(Component*, corlib::SystemType*, bool, bool, bool, bool)>()(
        this, type, typed, recursive, includeInactive, searchParents);
}
void Component::GetComponentsForListInternal(Ref<corlib::SystemType> searchType, Ref<corlib::SystemType> elementType,
                                             bool recursive, bool includeInactive, bool searchParents, ObjectRef results)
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

Ref<Coroutine> MonoBehaviour::StartCoroutine(StringRef methodName, ObjectRef value)
{
    return EngineCall<"OvrinEngine.MonoBehaviour::StartCoroutine",
                      Coroutine* (*)(MonoBehaviour*, TavrecString*, TavrecObjectHeader*)>()(this, methodName,
                                                                                            value);
}
Ref<Coroutine> MonoBehaviour::StartCoroutine_Auto(ObjectRef routine)
{
    return EngineCall<"OvrinEngine.MonoBehaviour::StartCoroutine_Auto", Coroutine* (*)(MonoBehaviour*, TavrecObjectHeader*)>()(this,
                                                                                                                      routine);
}
void MonoBehaviour::StopCoroutine(StringRef methodName)
{
    EngineCall<"OvrinEngine.MonoBehaviour::StopCoroutine", void (*)(MonoBehaviour*, TavrecString*)>()(this, methodName);
}
void MonoBehaviour::StopCoroutineViaEnumerator_Auto(ObjectRef routine)
{
    EngineCall<"OvrinEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", void (*)(MonoBehaviour*, TavrecObjectHeader*)>()(this,
                                                                                                                        routine);
}
void MonoBehaviour::StopAllCoroutines()
{
    EngineCall<"OvrinEngine.MonoBehaviour::StopAllCoroutines", void (*)(MonoBehaviour*)>()(this);
}
void MonoBehaviour::Invoke(StringRef methodName, float time)
{
    EngineCall<"OvrinEngine.MonoBehaviour::Invoke", void (*)(MonoBehaviour*, TavrecString*, float)>()(this, methodName, time);
}
void MonoBehaviour::InvokeRepeating(StringRef methodName, float time, float repeatRate)
{
    EngineCall<"OvrinEngine.MonoBehaviour::InvokeRepeating", void (*)(MonoBehaviour*, TavrecString*, float, float)>()(
        this, methodName, time, repeatRate);
}
void MonoBehaviour::CancelInvoke(StringRef methodName)
{
    EngineCall<"OvrinEngine.MonoBehaviour::CancelInvoke", void (*)(MonoBehaviour*, TavrecString*)>()(this, methodName);
}

void ScriptableObject::CtorBody()
{
    Internal_CreateScriptableObject(this);
}
void ScriptableObject::Internal_CreateScriptableObjectBody(Ref<ScriptableObject> self)
{
    EngineCall<"OvrinEngine.ScriptableObject::Internal_CreateScriptableObject", void (*)(ScriptableObject*)>()(self);
}
Ref<ScriptableObject> ScriptableObject::CreateInstanceBody(StringRef className)
{
    return EngineCall<"OvrinEngine.ScriptableObject::CreateInstance", ScriptableObject* (*)(TavrecString*)>()(className);
}
Ref<ScriptableObject> ScriptableObject::CreateInstanceFromTypeBody(Ref<corlib::SystemType> type)
{
    return EngineCall<"OvrinEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject* (*)(corlib::SystemType*)>()(type);
}

void WaitForSeconds::CtorBody(float seconds)
{
    m_Seconds = seconds;
}

bool AsyncOperation::get_isDone()
{
    return EngineCall<"OvrinEngine.AsyncOperation::get_isDone", bool (*)(AsyncOperation*)>()(this);
}

void Debug::LogBody(StringRef message)
{
    EngineCall<"OvrinEngine.Debug::Log", void (*)(TavrecString*)>()(message);
}

ObjectRef SetupCoroutine::InvokeMemberBody(ObjectRef behaviour, StringRef name, ObjectRef variable)
{
    TavrecObjectHeader* target = behaviour.Get();
    if (target == nullptr || name.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    const std::string methodName = tavrec::vm::String::ToUtf8(name.Get());
    const int32_t count = variable.Get() != nullptr ? 1 : 0;
    const TavrecMethod* method = nullptr;
    for (TavrecClass* level = tavrec::api::ObjectClass(target); method == nullptr && level != nullptr;
         level = tavrec::api::ClassParent(level))
    {
        void* cookie = nullptr;
        while (const TavrecMethod* candidate = tavrec::api::ClassNextMethod(level, &cookie))
            if (tavrec::api::MethodIsNonStatic(candidate) && tavrec::api::MethodParameterCount(candidate) == count &&
                methodName == tavrec::api::MethodName(candidate))
            {
                method = candidate;
                break;
            }
    }
    if (method == nullptr)
    {
        const std::string message = "Method " + std::string(tavrec::api::ClassName(tavrec::api::ObjectClass(target))) + "." + methodName +
                                    " with " + std::to_string(count) + " parameter(s) not found.";
        tavrec::api::ExceptionThrow(tavrec::vm::Exception::CreateMissingMethod(message.c_str()));
    }
    TavrecObjectHeader* arguments[1] = {variable.Get()};
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result = tavrec::api::RuntimeInvokeBoxedArgs(method, target, arguments, count, &exception);
    if (exception != nullptr)
        tavrec::api::ExceptionThrow(exception);
    return result;
}
}
