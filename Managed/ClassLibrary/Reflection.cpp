/*
 * Answers reflection queries by combining the runtime's type and member lookups with checks made
 * here. MethodOfInfo turns a managed MethodInfo into its native record, and both the overload
 * search and delegate creation depend on it. TypeGetMethod compares parameter types through type
 * objects, whereas DelegateCreateDelegate compares two signatures through Fits before it builds
 * the delegate. Bad arguments are raised as managed exceptions.
 */
#include "Managed/ClassLibrary/Reflection.h"

#include "libtavrec/icalls/MemberLookupCalls.h"
#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/icalls/TypeCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Invoker.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/corlib/Reflection.h"

namespace tavrec::vm::corlib
{
namespace
{
SystemType* TypeObjectOf(const TavrecType* type)
{
    return tavrec::vm::Reflection::TypeObjectForType(type);
}

// A delegate parameter or result of type from fits the method's of type to: the same type, or for
// reference types one the other converts to without a conversion of the value.
bool Fits(const TavrecType* from, const TavrecType* to)
{
    // Tests for the same type first, then for two assignable reference types. A string fits an
    // object, but an int does not, because it would have to be boxed.
    SystemType* target = TypeObjectOf(to);
    SystemType* source = TypeObjectOf(from);
    if (tavrec::icalls::TypeCalls::EqualsInternal(target, source))
        return true;
    TavrecClass* toClass = ClassOfType(to);
    TavrecClass* fromClass = ClassOfType(from);
    return toClass != nullptr && fromClass != nullptr && !Class::IsValueType(toClass) &&
           !Class::IsValueType(fromClass) && Class::CanAssignFrom(toClass, fromClass);
}
}

SystemType* TypeGetType(TavrecString* name)
{
    if (name == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("typeName"));
    return tavrec::icalls::TypeCalls::InternalFromName(name, false, false);
}

MethodInfo* TypeGetMethod(SystemType* type, TavrecString* name, int32_t flags, ArrayOf<Ref<SystemType>>* types)
{
    if (type == nullptr)
        Exception::ThrowNullReference();
    if (name == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("name"));
    if (types == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("types"));
    // Each element is checked before the lookup, so a null one is reported even when no method has
    // the name.
    for (int32_t i = 0; i < types->Length(); ++i)
        if (types->Get(i).Get() == nullptr)
            Exception::Throw(Exception::CreateArgumentNull("types"));
    auto* candidates = static_cast<ArrayOf<TavrecObjectHeader*>*>(
        static_cast<TavrecArray*>(tavrec::icalls::MemberLookupCalls::GetMethodsByName(type, name, flags, false, type)));
    const int32_t count = candidates != nullptr ? candidates->Length() : 0;
    MethodInfo* assignable = nullptr;
    for (int32_t c = 0; c < count; ++c)
    {
        auto* info = static_cast<MethodInfo*>(static_cast<TavrecObjectHeader*>(candidates->Get(c)));
        const TavrecMethod* method = MethodOfInfo(info);
        // Skips an entry without a native record, and one whose parameter count differs; the loop
        // below relies on equal counts to index both lists.
        if (method == nullptr || int32_t(method->parameterCount) != types->Length())
            continue;
        // same means that all types so far are equal, takes that each is at least assignable. With
        // no parameters both stay true, so an empty types array selects a parameterless method as
        // exact.
        bool same = true;
        bool takes = true;
        for (int32_t i = 0; takes && i < types->Length(); ++i)
        {
            SystemType* parameter = TypeObjectOf(method->parameters[i].type);
            const bool equal = tavrec::icalls::TypeCalls::EqualsInternal(parameter, types->Get(i).Get());
            same = same && equal;
            takes = equal || tavrec::icalls::TypeCalls::TypeIsAssignableFrom(parameter, types->Get(i).Get());
        }
        if (same)
            return info;
        // Only the first assignable candidate is kept, and the search goes on because an exact one
        // may follow. For an int argument, F(object) listed before F(int) is remembered here, yet
        // F(int) is returned.
        if (takes && assignable == nullptr)
            assignable = info;
    }
    return assignable;
}

bool TypeIsPrimitive(SystemType* type)
{
    if (type == nullptr)
        Exception::ThrowNullReference();
    return tavrec::icalls::TypeCalls::IsPrimitiveImpl(type);
}

SystemType* TypeOfObject(TavrecObjectHeader* object)
{
    if (object == nullptr)
        Exception::ThrowNullReference();
    return TypeObjectOf(Class::GetType(object->klass));
}

TavrecMulticastDelegate* DelegateCreateDelegate(SystemType* delegateType, TavrecObjectHeader* target, MethodInfo* method)
{
    if (delegateType == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("type"));
    const TavrecMethod* body = MethodOfInfo(method);
    // Also reached for a MethodInfo that is not a MonoMethod, since MethodOfInfo gives null for
    // both.
    if (body == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("method"));
    TavrecClass* delegateClass = tavrec::vm::Reflection::ClassFromSystemType(delegateType);
    const TavrecMethod* invoke =
        delegateClass != nullptr ? Class::GetMethodFromName(delegateClass, "Invoke", -1) : nullptr;
    if (invoke == nullptr)
        Exception::Throw(Exception::CreateArgument("type", "Type must derive from Delegate."));
    // The result flows from the method to the delegate, while parameters flow the other way, so
    // the arguments to Fits change places in the loop. A delegate taking string and returning
    // object can wrap a method taking object and returning string.
    bool fits = invoke->parameterCount == body->parameterCount && Fits(body->returnType, invoke->returnType);
    for (uint32_t i = 0; fits && i < invoke->parameterCount; ++i)
        fits = Fits(invoke->parameters[i].type, body->parameters[i].type);
    if (!fits)
        Exception::Throw(Exception::CreateArgument(nullptr, "method arguments are incompatible"));
    const bool isStatic = (body->flags & kMethodAttrStatic) != 0;
    // An instance method needs a target of its declaring class or one assignable to it, as the
    // body would otherwise run on a foreign object. For a static method any target given is
    // ignored and null is bound.
    if (!isStatic && (target == nullptr || !Class::CanAssignFrom(body->declaringClass, target->klass)))
        Exception::Throw(Exception::CreateArgument(nullptr, "target is not an instance of the method's class"));
    return Delegates::Make(delegateClass, isStatic ? nullptr : target, body);
}

const TavrecMethod* MethodOfInfo(MethodInfo* method)
{
    if (method == nullptr)
        return nullptr;
    // The checked cast gives null for other kinds of MethodInfo, so callers must be ready for null
    // even when they passed an object.
    if (auto* monoMethod = As<MonoMethod>(reinterpret_cast<TavrecObjectHeader*>(method)).Get())
        return monoMethod->mhandle.Get();
    return nullptr;
}

MethodInfo* DelegateMethod(TavrecMulticastDelegate* delegate)
{
    if (delegate == nullptr)
        Exception::ThrowNullReference();
    return reinterpret_cast<MethodInfo*>(
        tavrec::vm::Reflection::MethodObject(delegate->method, delegate->method->declaringClass));
}
}
