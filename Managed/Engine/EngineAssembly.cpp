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
int32_t Object::GetHashCodeBody()
{
    return m_OvrinRuntimeReferenceData.instanceID;
}
bool Object::EqualsBody(TavrecObjectHeader* o)
{
    return CompareBaseObjectsInternal(this, As<Object>(o));
}
TavrecString* Object::ToStringBody()
{
    return Calls::ToString::Call(this);
}
StringRef Object::get_name()
{
    return Calls::get_name::Call(this);
}
void Object::set_name(StringRef value)
{
    Calls::set_name::Call(this, value);
}
void Object::set_hideFlags(HideFlags value)
{
    Calls::set_hideFlags::Call(this, value);
}

bool Object::op_EqualityBody(Ref<Object> x, Ref<Object> y)
{
    return CompareBaseObjectsInternal(x, y);
}
bool Object::op_InequalityBody(Ref<Object> x, Ref<Object> y)
{
    return !CompareBaseObjectsInternal(x, y);
}
bool Object::op_ImplicitBody(Ref<Object> exists)
{
    return !CompareBaseObjectsInternal(exists, nullptr);
}
bool Object::CompareBaseObjectsBody(Ref<Object> lhs, Ref<Object> rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs);
}
bool Object::CompareBaseObjectsInternalBody(Ref<Object> lhs, Ref<Object> rhs)
{
    return Calls::CompareBaseObjectsInternal::Call(lhs, rhs);
}

Ref<Object> Object::InstantiateBody(Ref<Object> original)
{
    CheckNullArgument(original, u"The thing you want to instantiate is null."_managed);
    return Internal_CloneSingle(original);
}
Ref<Object> Object::Internal_CloneSingleBody(Ref<Object> data)
{
    return Calls::Internal_CloneSingle::Call(data);
}
void Object::CheckNullArgumentBody(ObjectRef arg, StringRef message)
{
    if (arg.Get() == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(
            nullptr, tavrec::vm::String::ToUtf8(message.Get()).c_str()));
}

void Object::DestroyBody(Ref<Object> target, float delay)
{
    Calls::Destroy::Call(target, delay);
}
void Object::DestroyBody(Ref<Object> target)
{
    Destroy(target, 0.0f);
}
void Object::DestroyImmediateBody(Ref<Object> target, bool allowDestroyingAssets)
{
    Calls::DestroyImmediate::Call(target, allowDestroyingAssets);
}
void Object::DestroyImmediateBody(Ref<Object> target)
{
    DestroyImmediate(target, false);
}

ArrayRef<Object> Object::FindObjectsOfTypeBody(Ref<corlib::SystemType> type)
{
    return Calls::FindObjectsOfType::Call(type);
}
// A null array (a bad type) raises NullReferenceException.
Ref<Object> Object::FindObjectOfTypeBody(Ref<corlib::SystemType> type)
{
    ArrayRef<Object> found = FindObjectsOfType(type);
    return found->Length() > 0 ? found->Get(0) : nullptr;
}

ArrayRef<Object> Resources::FindObjectsOfTypeAllBody(Ref<corlib::SystemType> type)
{
    return Calls::FindObjectsOfTypeAll::Call(type);
}

Ref<Transform> Component::get_transform()
{
    return InternalGetTransform();
}
Ref<Transform> Component::InternalGetTransform()
{
    return Calls::InternalGetTransform::Call(this);
}
void Component::SendMessage(StringRef methodName, ObjectRef value, int32_t options)
{
    Calls::SendMessage::Call(this, methodName, value, options);
}
void Component::BroadcastMessage(StringRef methodName, ObjectRef value, int32_t options)
{
    Calls::BroadcastMessage::Call(this, methodName, value, options);
}
void Component::SendMessageUpwards(StringRef methodName, ObjectRef value, int32_t options)
{
    Calls::SendMessageUpwards::Call(this, methodName, value, options);
}

Ref<Component> Component::GetComponent(Ref<corlib::SystemType> type)
{
    return Calls::GetComponent::Call(this, type);
}
Ref<Component> Component::GetComponent(StringRef className)
{
    return Calls::GetComponentByName::Call(this, className);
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
    return Calls::GetComponentsInternal::Call(this, type, typed, recursive, includeInactive, searchParents);
}
void Component::GetComponentsForListInternal(Ref<corlib::SystemType> searchType,
                                             Ref<corlib::SystemType> elementType, bool recursive,
                                             bool includeInactive, bool searchParents, ObjectRef results)
{
    Calls::GetComponentsForListInternal::Call(this, searchType, elementType, recursive, includeInactive,
                                              searchParents, results);
}

void Transform::Translate(float x, float y, float z)
{
    Calls::Translate::Call(this, x, y, z);
}
float Transform::GetPositionX()
{
    return Calls::GetPositionX::Call(this);
}

bool Behaviour::get_enabled()
{
    return Calls::get_enabled::Call(this);
}
void Behaviour::set_enabled(bool value)
{
    Calls::set_enabled::Call(this, value);
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(StringRef methodName, ObjectRef value)
{
    return Calls::StartCoroutine::Call(this, methodName, value);
}
Ref<Coroutine> MonoBehaviour::StartCoroutine_Auto(ObjectRef routine)
{
    return Calls::StartCoroutine_Auto::Call(this, routine);
}
void MonoBehaviour::StopCoroutine(StringRef methodName)
{
    Calls::StopCoroutine::Call(this, methodName);
}
void MonoBehaviour::StopCoroutineViaEnumerator_Auto(ObjectRef routine)
{
    Calls::StopCoroutineViaEnumerator_Auto::Call(this, routine);
}
void MonoBehaviour::StopAllCoroutines()
{
    Calls::StopAllCoroutines::Call(this);
}
void MonoBehaviour::Invoke(StringRef methodName, float time)
{
    Calls::Invoke::Call(this, methodName, time);
}
void MonoBehaviour::InvokeRepeating(StringRef methodName, float time, float repeatRate)
{
    Calls::InvokeRepeating::Call(this, methodName, time, repeatRate);
}
void MonoBehaviour::CancelInvoke(StringRef methodName)
{
    Calls::CancelInvoke::Call(this, methodName);
}

void ScriptableObject::CtorBody()
{
    Internal_CreateScriptableObject(this);
}
void ScriptableObject::Internal_CreateScriptableObjectBody(Ref<ScriptableObject> self)
{
    Calls::Internal_CreateScriptableObject::Call(self);
}
Ref<ScriptableObject> ScriptableObject::CreateInstanceBody(StringRef className)
{
    return Calls::CreateInstance::Call(className);
}
Ref<ScriptableObject> ScriptableObject::CreateInstanceFromTypeBody(Ref<corlib::SystemType> type)
{
    return Calls::CreateInstanceFromType::Call(type);
}

void WaitForSeconds::CtorBody(float seconds)
{
    m_Seconds = seconds;
}

bool AsyncOperation::get_isDone()
{
    return Calls::get_isDone::Call(this);
}

void Debug::LogBody(StringRef message)
{
    Calls::Log::Call(message);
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
            if (tavrec::api::MethodIsNonStatic(candidate) &&
                tavrec::api::MethodParameterCount(candidate) == count &&
                methodName == tavrec::api::MethodName(candidate))
            {
                method = candidate;
                break;
            }
    }
    if (method == nullptr)
    {
        const std::string message =
            "Method " + std::string(tavrec::api::ClassName(tavrec::api::ObjectClass(target))) + "." +
            methodName + " with " + std::to_string(count) + " parameter(s) not found.";
        tavrec::api::ExceptionThrow(tavrec::vm::Exception::CreateMissingMethod(message.c_str()));
    }
    TavrecObjectHeader* arguments[1] = {variable.Get()};
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result =
        tavrec::api::RuntimeInvokeBoxedArgs(method, target, arguments, count, &exception);
    if (exception != nullptr)
        tavrec::api::ExceptionThrow(exception);
    return result;
}
}
