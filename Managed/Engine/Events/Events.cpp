// The bodies of OvrinEngine.Events. Persistent calls are data (levels, downloaded bundles), so what
// they may reach is narrower than what reflection offers: instance methods only, non-public ones
// only where a script class declares them, and a target destroyed since the build is skipped.

#include "Managed/Engine/Events/Events.h"
#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Reflection.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/EngineAssembly.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/icalls/MemberLookupCalls.h"
#include "libtavrec/icalls/TypeCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace ovrinengine::events
{
namespace
{
using tavrec::icalls::TypeCalls::GetFullName;
using EngineObject = ovrinengine::Object;
using CallList = corlib::List<Ref<BaseInvokableCall>>;

// Instance members, public and non-public; never static ones.
constexpr int32_t kInstanceMethods = tavrec::icalls::MemberLookupCalls::kBindingInstance |
                                     tavrec::icalls::MemberLookupCalls::kBindingPublic |
                                     tavrec::icalls::MemberLookupCalls::kBindingNonPublic;
// The member-access bits of a method's flags (public is tavrec::vm::kMethodAttrPublic).
constexpr uint16_t kMethodAccessMask = 0x0007;

bool IsEmpty(TavrecString* text)
{
    return text == nullptr || tavrec::vm::String::GetLength(text) == 0;
}

// A class of neither the engine's API nor the class library: one a game's scripts declare.
bool IsScriptClass(const TavrecClass* klass)
{
    const TavrecImage* image = tavrec::api::ClassImage(klass);
    return image != tavrec::api::ClassImage(tavrec::vm::ClassOf<EngineObject>()) && image != tavrec::api::CorlibImage();
}

ArrayRef<corlib::SystemType> TypeList(std::initializer_list<corlib::SystemType*> types)
{
    auto list = ArrayOf<Ref<corlib::SystemType>>::New(int32_t(types.size()));
    int32_t i = 0;
    for (corlib::SystemType* type : types)
        list->Set(i++, type);
    return list;
}

// The type an object argument must have: the named one when it names a type, else Object.
corlib::SystemType* ObjectArgumentType(ArgumentCache* arguments)
{
    TavrecString* name = arguments->m_ObjectArgumentAssemblyTypeName.Get();
    corlib::SystemType* named = !IsEmpty(name) ? corlib::TypeGetType(name) : nullptr;
    return named != nullptr ? named : TypeObjectOf<EngineObject>();
}

template <class T> ObjectRef Boxed(T value)
{
    return tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &value);
}

TavrecString* FullNameOf(corlib::SystemType* type)
{
    return GetFullName(type, true, false);
}

// The method called on target with the boxed arguments (an object array's elements, each a plain
// reference), its exception raised again here.
void CallWithBoxedArguments(const TavrecMethod* method, TavrecObjectHeader* target, ObjectRef* arguments, int32_t count)
{
    static_assert(sizeof(ObjectRef) == sizeof(TavrecObjectHeader*));
    TavrecException* exception = nullptr;
    tavrec::api::RuntimeInvokeBoxedArgs(method, target, reinterpret_cast<TavrecObjectHeader**>(arguments), count,
                                        &exception);
    if (exception != nullptr)
        tavrec::api::ExceptionThrow(exception);
}

// Each part of a combined delegate in the order it was combined.
void CallDelegateWithBoxedArguments(TavrecMulticastDelegate* delegate, ObjectRef* arguments, int32_t count)
{
    if (delegate->prev != nullptr)
        CallDelegateWithBoxedArguments(delegate->prev, arguments, count);
    const bool isStatic = (delegate->method->flags & tavrec::vm::kMethodAttrStatic) != 0;
    CallWithBoxedArguments(delegate->method, isStatic ? nullptr : delegate->target, arguments, count);
}

// Whether the method's parameters are exactly the types, in order.
bool TakesExactly(const TavrecMethod* method, ArrayOf<Ref<corlib::SystemType>>* types)
{
    if (method == nullptr || int32_t(method->parameterCount) != types->Length())
        return false;
    for (int32_t i = 0; i < types->Length(); ++i)
        if (!tavrec::icalls::TypeCalls::EqualsInternal(tavrec::api::TypeGetObject(method->parameters[i].type),
                                                       types->Get(i).Get()))
            return false;
    return true;
}

// AllowInvoke's test, for the calls of every invocation: a null delegate raises NullReferenceException.
// The target is tested first: a listener with one reads nothing beyond the delegate.
bool AllowsInvoke(TavrecMulticastDelegate* d)
{
    if (d == nullptr) [[unlikely]]
        tavrec::vm::Exception::ThrowNullReference();
    return d->target != nullptr || (d->method->flags & tavrec::vm::kMethodAttrStatic) != 0;
}

// A plain call's listener, called from its Invoke and inline from every invocation's loop.
inline void InvokePlainCall(OvrinAction* listener)
{
    if (AllowsInvoke(listener))
        listener->Invoke();
}

[[noreturn]] void ThrowIncompatible()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(nullptr, "method arguments are incompatible"));
}
}

// --- ArgumentCache, PersistentCall, PersistentCallGroup ---

Ref<EngineObject> ArgumentCache::get_ovrinObjectArgument()
{
    return m_ObjectArgument;
}
StringRef ArgumentCache::get_ovrinObjectArgumentAssemblyTypeName()
{
    return m_ObjectArgumentAssemblyTypeName;
}
int32_t ArgumentCache::get_intArgument()
{
    return m_IntArgument;
}
float ArgumentCache::get_floatArgument()
{
    return m_FloatArgument;
}
StringRef ArgumentCache::get_stringArgument()
{
    return m_StringArgument;
}
bool ArgumentCache::get_boolArgument()
{
    return m_BoolArgument;
}

Ref<EngineObject> PersistentCall::get_target()
{
    return m_Target;
}
StringRef PersistentCall::get_methodName()
{
    return m_MethodName;
}
PersistentListenerMode PersistentCall::get_mode()
{
    return m_Mode;
}
Ref<ArgumentCache> PersistentCall::get_arguments()
{
    return m_Arguments;
}

bool PersistentCall::IsValid()
{
    return EngineObject::op_Implicit(m_Target) && !IsEmpty(m_MethodName.Get());
}

Ref<BaseInvokableCall> PersistentCall::GetRuntimeCall(Ref<OvrinEventBase> theEvent)
{
    if (m_CallState == OvrinEventCallState::Off || theEvent.Get() == nullptr)
        return nullptr;
    Ref<corlib::MethodInfo> method = theEvent->FindMethod(this);
    if (method.Get() == nullptr)
        return nullptr;
    switch (m_Mode)
    {
    case PersistentListenerMode::EventDefined:
        return theEvent->GetDelegate(m_Target.Get(), method);
    case PersistentListenerMode::Void:
        return New<InvokableCall>(m_Target.Get(), method);
    case PersistentListenerMode::Object:
        return GetObjectCall(m_Target, method, m_Arguments);
    case PersistentListenerMode::Int:
        return New<CachedInvokableCall>(m_Target.Get(), method, Boxed<int32_t>(m_Arguments->m_IntArgument));
    case PersistentListenerMode::Float:
        return New<CachedInvokableCall>(m_Target.Get(), method, Boxed<float>(m_Arguments->m_FloatArgument));
    case PersistentListenerMode::String:
        return New<CachedInvokableCall>(m_Target.Get(), method, m_Arguments->m_StringArgument.Get());
    case PersistentListenerMode::Bool:
        return New<CachedInvokableCall>(m_Target.Get(), method, Boxed<bool>(m_Arguments->m_BoolArgument));
    }
    return nullptr;
}

// A live object of another class than the argument type asks for is passed as null.
Ref<BaseInvokableCall> PersistentCall::GetObjectCallBody(Ref<EngineObject> target, Ref<corlib::MethodInfo> method,
                                                         Ref<ArgumentCache> arguments)
{
    Ref<corlib::SystemType> argumentType = ObjectArgumentType(arguments.operator->());
    Ref<EngineObject> argument = arguments->m_ObjectArgument;
    if (EngineObject::op_Implicit(argument) &&
        !tavrec::icalls::TypeCalls::IsInstanceOfType(argumentType, argument.Get()))
        argument = nullptr;
    return New<CachedInvokableCall>(target.Get(), method, argument.Get());
}

void PersistentCallGroup::Initialize(Ref<InvokableCallList> invokableList, Ref<OvrinEventBase> theEvent)
{
    for (int32_t i = 0; i < m_Calls->Count(); ++i)
    {
        Ref<PersistentCall> call = m_Calls->Get(i);
        if (!call->IsValid())
            continue;
        Ref<BaseInvokableCall> runtimeCall = call->GetRuntimeCall(theEvent);
        if (runtimeCall.Get() == nullptr)
            continue;
        runtimeCall->MarkPersistent(call->m_Target);
        invokableList->AddPersistentInvokableCall(runtimeCall);
    }
}

// --- The invokable calls ---

void BaseInvokableCall::CtorBody() {}

void BaseInvokableCall::CtorBody(ObjectRef target, Ref<corlib::MethodInfo> function)
{
    if (target.Get() == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgumentNull("target"));
    if (function.Get() == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgumentNull("function"));
}

bool BaseInvokableCall::AllowInvokeBody(Ref<TavrecMulticastDelegate> d)
{
    return AllowsInvoke(d.Get());
}

void BaseInvokableCall::ThrowOnInvalidArgBody(ObjectRef arg, Ref<corlib::SystemType> expected)
{
    if (arg.Get() == nullptr || tavrec::icalls::TypeCalls::IsInstanceOfType(expected.operator->(), arg.Get()))
        return;
    auto items = ArrayOf<ObjectRef>::New(2);
    items->Set(0, FullNameOf(corlib::TypeOfObject(arg.Get())));
    items->Set(1, FullNameOf(expected.Get()));
    StringRef message =
        OvrinString::Format(u"Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"_managed, items);
    const std::string text = tavrec::vm::String::ToUtf8(message.Get());
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(nullptr, text.c_str()));
}

void BaseInvokableCall::MarkPersistent(Ref<EngineObject> target)
{
    m_PersistentTarget = target;
}

bool BaseInvokableCall::IsTargetGone()
{
    return m_PersistentTarget.Get() != nullptr && !EngineObject::op_Implicit(m_PersistentTarget);
}

bool BaseInvokableCall::IsPersistent()
{
    return m_PersistentTarget.Get() != nullptr;
}

void InvokableCall::CtorBody(ObjectRef target, Ref<corlib::MethodInfo> theFunction)
{
    ObjectRef made = corlib::DelegateCreateDelegate(TypeObjectOf<OvrinAction>(), target.Get(), theFunction.Get());
    Delegate = OvrinAction::Combine(Delegate.Get(), static_cast<OvrinAction*>(made));
}

void InvokableCall::CtorBody(Ref<OvrinAction> action)
{
    Delegate = OvrinAction::Combine(Delegate.Get(), action.Get());
}

void InvokableCall::InvokeBody(ArrayRef<ObjectRef>)
{
    InvokePlainCall(Delegate.Get());
}

bool InvokableCall::FindBody(ObjectRef targetObj, Ref<corlib::MethodInfo> method)
{
    return Delegate->target == targetObj.Get() && Delegate->method == corlib::MethodOfInfo(method.Get());
}

// The method takes one argument; the type it asks for is checked as each call is made.
void CachedInvokableCall::CtorBody(ObjectRef target, Ref<corlib::MethodInfo> theFunction, ObjectRef argument)
{
    const TavrecMethod* method = corlib::MethodOfInfo(theFunction.Get());
    if (method->parameterCount != 1 || (method->flags & tavrec::vm::kMethodAttrStatic) != 0 ||
        !tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(target.Get()), method->declaringClass, false))
        ThrowIncompatible();
    m_Target = target.Get();
    m_Method = theFunction;
    m_Arg1->Set(0, argument);
}

void CachedInvokableCall::InvokeBody(ArrayRef<ObjectRef>)
{
    const TavrecMethod* method = corlib::MethodOfInfo(m_Method.Get());
    ThrowOnInvalidArg(m_Arg1->Get(0), tavrec::api::TypeGetObject(tavrec::api::MethodParameterType(method, 0)));
    CallWithBoxedArguments(method, m_Target.Get(), m_Arg1->Data(), 1);
}

bool CachedInvokableCall::FindBody(ObjectRef targetObj, Ref<corlib::MethodInfo> method)
{
    return m_Target.Get() == targetObj.Get() &&
           corlib::MethodOfInfo(m_Method.Get()) == corlib::MethodOfInfo(method.Get());
}

void ArgumentsInvokableCall::CtorBody(ObjectRef target, Ref<corlib::MethodInfo> theFunction,
                                      ArrayRef<corlib::SystemType> argumentTypes)
{
    const TavrecMethod* method = corlib::MethodOfInfo(theFunction.Get());
    if (!TakesExactly(method, argumentTypes.operator->()) || (method->flags & tavrec::vm::kMethodAttrStatic) != 0 ||
        !tavrec::api::ClassIsSubclassOf(tavrec::api::ObjectClass(target.Get()), method->declaringClass, false))
        ThrowIncompatible();
    m_Target = target;
    m_Method = theFunction;
    m_ArgumentTypes = argumentTypes;
}

void ArgumentsInvokableCall::CtorBody(Ref<TavrecMulticastDelegate> callback, ArrayRef<corlib::SystemType> argumentTypes)
{
    Delegate = callback;
    m_ArgumentTypes = argumentTypes;
}

void ArgumentsInvokableCall::InvokeBody(ArrayRef<ObjectRef> args)
{
    const int32_t count = m_ArgumentTypes->Length();
    if (args->Length() != count)
    {
        const std::string message = "Passed argument 'args' is invalid size. Expected size is " + std::to_string(count);
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(nullptr, message.c_str()));
    }
    for (int32_t i = 0; i < count; ++i)
        ThrowOnInvalidArg(args->Get(i), m_ArgumentTypes->Get(i));
    if (m_Method.Get() == nullptr && !AllowsInvoke(Delegate.Get()))
        return;
    for (int32_t i = 0; i < count; ++i)
        if (args->Get(i).Get() == nullptr &&
            tavrec::api::ClassIsValueType(tavrec::api::ClassFromSystemType(m_ArgumentTypes->Get(i).Get())))
            tavrec::vm::Exception::ThrowNullReference();
    if (m_Method.Get() != nullptr)
        CallWithBoxedArguments(corlib::MethodOfInfo(m_Method.Get()), m_Target.Get(), args->Data(), count);
    else
        CallDelegateWithBoxedArguments(Delegate.Get(), args->Data(), count);
}

bool ArgumentsInvokableCall::FindBody(ObjectRef targetObj, Ref<corlib::MethodInfo> method)
{
    const TavrecMethod* wanted = corlib::MethodOfInfo(method.Get());
    if (m_Method.Get() != nullptr)
        return m_Target.Get() == targetObj.Get() && corlib::MethodOfInfo(m_Method.Get()) == wanted;
    return Delegate->target == targetObj.Get() && Delegate->method == wanted;
}

// --- InvokableCallList ---

void InvokableCallList::AddPersistentInvokableCall(Ref<BaseInvokableCall> call)
{
    m_PersistentCalls->Add(call);
    m_ExecutingCalls = nullptr;
}

void InvokableCallList::AddListener(Ref<BaseInvokableCall> call)
{
    m_RuntimeCalls->Add(call);
    m_ExecutingCalls = nullptr;
}

void InvokableCallList::RemoveListener(ObjectRef targetObj, Ref<corlib::MethodInfo> method)
{
    auto toRemove = New<CallList>();
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
    {
        Ref<BaseInvokableCall> call = m_RuntimeCalls->Get(i);
        if (call->Find(targetObj, method))
            toRemove->Add(call);
    }
    for (int32_t i = m_RuntimeCalls->Count() - 1; i >= 0; --i)
        if (toRemove->Contains(m_RuntimeCalls->Get(i)))
            m_RuntimeCalls->RemoveAt(i);
    if (toRemove->Count() != 0)
        m_ExecutingCalls = nullptr;
}

void InvokableCallList::ClearPersistent()
{
    m_PersistentCalls->Clear();
    m_ExecutingCalls = nullptr;
}

namespace
{
// What the snapshot holds for a call: a plain runtime call's delegate when it may be invoked (its
// delegate and the delegate's target never change, and only persistent calls are checked for a
// destroyed target), else the call.
TavrecObjectHeader* SnapshotEntry(BaseInvokableCall* call)
{
    if (call->klass == tavrec::vm::ClassOf<InvokableCall>() && !call->IsPersistent())
    {
        OvrinAction* listener = static_cast<InvokableCall*>(call)->Delegate.Get();
        if (listener != nullptr && AllowsInvoke(listener))
            return listener;
    }
    return call;
}

// A snapshot entry that is a plain listener's delegate, called directly.
bool IsListenerDelegate(const TavrecObjectHeader* entry)
{
    return entry->klass == tavrec::vm::ClassOf<OvrinAction>();
}

// A snapshot entry that is a call: skipped once its persistent target is destroyed, a plain one's
// body called directly, the others through their slot. Out of the loop, which keeps few registers.
[[gnu::noinline]] void InvokeCall(BaseInvokableCall* call, ArrayRef<ObjectRef> parameters)
{
    if (call->IsTargetGone())
        return;
    if (call->klass == tavrec::vm::ClassOf<InvokableCall>())
        InvokePlainCall(static_cast<InvokableCall*>(call)->Delegate.Get());
    else
        call->Invoke(parameters);
}

// The entries of a snapshot array in order. Out of line: the single listener's path stays a few
// instructions.
[[gnu::noinline]] void InvokeEntries(TavrecArray* snapshot, ArrayRef<ObjectRef> parameters)
{
    // The listeners added from code are nearly all plain calls without arguments: their delegate
    // is called directly.
    TavrecClass* const plainListener = tavrec::vm::ClassOf<OvrinAction>();
    auto* calls = static_cast<ArrayOf<ObjectRef>*>(snapshot);
    const int32_t count = calls->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        TavrecObjectHeader* entry = calls->Data()[i].operator->();
        if (entry->klass == plainListener) [[likely]]
            static_cast<OvrinAction*>(entry)->Invoke();
        else
            InvokeCall(static_cast<BaseInvokableCall*>(entry), parameters);
    }
}
}

void InvokableCallList::Invoke(ArrayRef<ObjectRef> parameters)
{
    ObjectRef calls = m_ExecutingCalls;
    if (calls.Get() == nullptr) [[unlikely]]
        calls = MakeSnapshot();
    if (IsListenerDelegate(calls)) [[likely]]
        static_cast<OvrinAction*>(calls)->Invoke();
    else
        InvokeEntries(static_cast<TavrecArray*>(calls), parameters);
}

// Out of line: the invocation's own path keeps few registers.
[[gnu::noinline]] ObjectRef InvokableCallList::MakeSnapshot()
{
    const int32_t persistent = m_PersistentCalls->Count();
    auto calls = ArrayOf<ObjectRef>::New(persistent + m_RuntimeCalls->Count());
    for (int32_t i = 0; i < persistent; ++i)
        calls->Set(i, m_PersistentCalls->Get(i).Get());
    for (int32_t i = 0; i < m_RuntimeCalls->Count(); ++i)
        calls->Set(persistent + i, SnapshotEntry(m_RuntimeCalls->Get(i).Get()));
    ObjectRef snapshot = calls.Get();
    if (calls->Length() == 1 && IsListenerDelegate(calls->Get(0)))
        snapshot = calls->Get(0); // one plain listener alone: its delegate
    m_ExecutingCalls = snapshot;
    return snapshot;
}

// --- OvrinEventBase ---

bool HasCalls(OvrinEventBase& event)
{
    const auto listed = [](const Ref<CallList>& calls) { return calls.Get() != nullptr && calls->Count() > 0; };
    if (Ref<InvokableCallList> calls = event.m_Calls; calls.Get() != nullptr && (listed(calls->m_PersistentCalls) || listed(calls->m_RuntimeCalls)))
        return true;
    Ref<PersistentCallGroup> stored = event.m_PersistentCalls;
    return stored.Get() != nullptr && stored->m_Calls.Get() != nullptr && stored->m_Calls->Count() > 0;
}

void OvrinEventBase::CtorBody()
{
    m_Calls = New<InvokableCallList>();
    m_PersistentCalls = New<PersistentCallGroup>();
    m_TypeName = GetFullName(corlib::TypeOfObject(this), true, true);
}

void OvrinEventBase::OnBeforeSerializeBody() {}

void OvrinEventBase::OnAfterDeserializeBody()
{
    DirtyPersistentCalls();
    m_TypeName = GetFullName(corlib::TypeOfObject(this), true, true);
}

Ref<corlib::MethodInfo> OvrinEventBase::FindMethod(Ref<PersistentCall> call)
{
    return FindMethod(call->m_MethodName, call->m_Target.Get(), call->m_Mode,
                      ObjectArgumentType(call->m_Arguments.operator->()));
}

Ref<corlib::MethodInfo> OvrinEventBase::FindMethod(StringRef name, ObjectRef listener, PersistentListenerMode mode,
                                                   Ref<corlib::SystemType> argumentType)
{
    switch (mode)
    {
    case PersistentListenerMode::EventDefined:
        return FindMethod_Impl(name, listener);
    case PersistentListenerMode::Void:
        return GetValidMethodInfo(listener, name, TypeList({}));
    case PersistentListenerMode::Object:
        return GetValidMethodInfo(
            listener, name, TypeList({argumentType.Get() != nullptr ? argumentType.Get() : TypeObjectOf<EngineObject>()}));
    case PersistentListenerMode::Int:
        return GetValidMethodInfo(listener, name, TypeList({TypeObjectOf<int32_t>()}));
    case PersistentListenerMode::Float:
        return GetValidMethodInfo(listener, name, TypeList({TypeObjectOf<float>()}));
    case PersistentListenerMode::String:
        return GetValidMethodInfo(listener, name, TypeList({TypeObjectOf<TavrecString>()}));
    case PersistentListenerMode::Bool:
        return GetValidMethodInfo(listener, name, TypeList({TypeObjectOf<bool>()}));
    }
    return nullptr;
}

void OvrinEventBase::DirtyPersistentCalls()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

void OvrinEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    m_PersistentCalls->Initialize(m_Calls, this);
    m_CallsDirty = false;
}

void OvrinEventBase::AddCall(Ref<BaseInvokableCall> call)
{
    m_Calls->AddListener(call);
}

void OvrinEventBase::RemoveListener(ObjectRef targetObj, Ref<corlib::MethodInfo> method)
{
    m_Calls->RemoveListener(targetObj, method);
}

void OvrinEventBase::Invoke(ArrayRef<ObjectRef> parameters)
{
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(parameters);
}

TavrecString* OvrinEventBase::ToStringBody()
{
    const std::string name = tavrec::vm::String::ToUtf8(FullNameOf(corlib::TypeOfObject(this)));
    return tavrec::vm::String::FromUtf8((name + " " + name).c_str());
}

Ref<corlib::MethodInfo> OvrinEventBase::GetValidMethodInfoBody(ObjectRef obj, StringRef functionName,
                                                              ArrayRef<corlib::SystemType> argumentTypes)
{
    if (obj.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    Ref<corlib::SystemType> objectType = TypeObjectOf<TavrecObjectHeader>();
    for (Ref<corlib::SystemType> type = corlib::TypeOfObject(obj.Get());
         type != nullptr && !tavrec::icalls::TypeCalls::EqualsInternal(type, objectType);
         type = tavrec::icalls::TypeCalls::GetBaseType(type))
    {
        Ref<corlib::MethodInfo> method = corlib::TypeGetMethod(type, functionName.Get(), kInstanceMethods, argumentTypes.Get());
        if (method == nullptr)
            continue;
        const TavrecMethod* record = corlib::MethodOfInfo(method);
        if ((record->flags & kMethodAccessMask) != tavrec::vm::kMethodAttrPublic && !IsScriptClass(record->declaringClass))
            continue;
        bool accepted = true;
        for (int32_t i = 0; accepted && i < argumentTypes->Length(); ++i)
            accepted = corlib::TypeIsPrimitive(tavrec::api::TypeGetObject(record->parameters[i].type)) ==
                       corlib::TypeIsPrimitive(argumentTypes->Get(i).Get());
        if (accepted)
            return method;
    }
    return nullptr;
}

// --- OvrinEvent ---

void OvrinEvent::CtorBody() {}

void OvrinEvent::AddListener(Ref<OvrinAction> call)
{
    AddCall(New<InvokableCall>(call));
}

// A null call raises NullReferenceException.
void OvrinEvent::RemoveListener(Ref<OvrinAction> call)
{
    ObjectRef target = call->target; // a null call throws before the method is read
    OvrinEventBase::RemoveListener(target, corlib::DelegateMethod(call));
}

Ref<corlib::MethodInfo> OvrinEvent::FindMethod_ImplBody(StringRef name, ObjectRef targetObj)
{
    return GetValidMethodInfo(targetObj, name, TypeList({}));
}

Ref<BaseInvokableCall> OvrinEvent::GetDelegateBody(ObjectRef target, Ref<corlib::MethodInfo> theFunction)
{
    return New<InvokableCall>(target, theFunction);
}

void OvrinEvent::Invoke()
{
    OvrinEventBase::Invoke(m_InvokeArray);
}

// --- OvrinEventWithArguments ---

void OvrinEventWithArguments::CtorBody(ArrayRef<corlib::SystemType> argumentTypes)
{
    const int32_t count = argumentTypes.Get() != nullptr ? argumentTypes->Length() : 0;
    bool valid = count >= 1 && count <= 4;
    for (int32_t i = 0; valid && i < count; ++i)
        valid = argumentTypes->Get(i).Get() != nullptr;
    if (!valid)
        tavrec::vm::Exception::Throw(
            tavrec::vm::Exception::CreateArgument("argumentTypes", "An event takes one to four argument types."));
    m_ArgumentTypes = argumentTypes;
    m_InvokeArray = ArrayOf<ObjectRef>::New(count);
}

void OvrinEventWithArguments::AddListener(Ref<TavrecMulticastDelegate> call)
{
    if (call.Get() != nullptr)
    {
        const TavrecMethod* invoke =
            tavrec::vm::Class::GetMethodFromName(tavrec::api::ObjectClass(call.Get()), "Invoke", -1);
        if (!TakesExactly(invoke, m_ArgumentTypes.operator->()))
            ThrowIncompatible();
    }
    AddCall(New<ArgumentsInvokableCall>(call, m_ArgumentTypes));
}

void OvrinEventWithArguments::RemoveListener(Ref<TavrecMulticastDelegate> call)
{
    ObjectRef target = call->target; // a null call throws before the method is read
    OvrinEventBase::RemoveListener(target, corlib::DelegateMethod(call));
}

Ref<corlib::MethodInfo> OvrinEventWithArguments::FindMethod_ImplBody(StringRef name, ObjectRef targetObj)
{
    return GetValidMethodInfo(targetObj, name, m_ArgumentTypes);
}

Ref<BaseInvokableCall> OvrinEventWithArguments::GetDelegateBody(ObjectRef target, Ref<corlib::MethodInfo> theFunction)
{
    return New<ArgumentsInvokableCall>(target, theFunction, m_ArgumentTypes);
}

// The event's own array carries the arguments, so an invocation allocates nothing more; one that a
// listener starts while that array is being passed takes a new array, so the listeners still to come
// of the invocation under way receive its arguments.
void OvrinEventWithArguments::InvokeWithArguments(ArrayRef<ObjectRef> arguments)
{
    const int32_t count = m_InvokeArray->Length();
    if (arguments->Length() != count)
        tavrec::vm::Exception::Throw(
            tavrec::vm::Exception::CreateArgument("arguments", "The event takes another number of arguments."));
    if (m_InvokeArrayInUse) [[unlikely]]
    {
        auto own = ArrayOf<ObjectRef>::New(count);
        for (int32_t i = 0; i < count; ++i)
            own->Set(i, arguments->Get(i));
        OvrinEventBase::Invoke(own);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        m_InvokeArray->Set(i, arguments->Get(i));
    m_InvokeArrayInUse = true;
    try
    {
        OvrinEventBase::Invoke(m_InvokeArray);
    }
    catch (...)
    {
        m_InvokeArrayInUse = false; // a listener's exception ends the invocation too
        throw;
    }
    m_InvokeArrayInUse = false;
}
}
