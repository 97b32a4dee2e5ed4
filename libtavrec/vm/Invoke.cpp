// Invocation of managed methods from native code: argument vectors, boxed arguments with their
// write-back, reflected constructors, default construction and delegates.
//
// An argument vector holds one address per parameter: of the value, or of the slot holding the
// reference (the invokers read every argument through its address), for by-value and
// by-reference parameters alike.

#include "libtavrec/vm/Runtime.h"

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Type.h"

#include <alloca.h>
#include <cstring>
#include <string>

namespace tavrec::vm
{
namespace
{
void ClearException(TavrecException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
}

// The invoker's result, or null with the managed exception stored.
TavrecObjectHeader* CallInvoker(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception)
{
    // Cleared before the call, so that after a normal return the caller finds null and not an
    // exception left from an earlier call.
    ClearException(exception);
    // The throw for a missing invoker sits inside the try, so it reaches the caller through the
    // same out parameter as an exception from the method itself.
    try
    {
        if (method->invoker == nullptr) // the record of a native function, which its delegate calls
            Exception::Throw(Exception::CreateNotSupported("The method stands for a native function: call it through its delegate."));
        return method->invoker(method, target, arguments);
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        if (exception != nullptr)
            *exception = wrapper.GetException();
        return nullptr;
    }
}

// The size of a value without its box: instanceSize includes the object header, so with a 16-byte
// header an instanceSize of 20 gives 4.
size_t ValueSize(const TavrecClass* klass)
{
    return klass->instanceSize - kObjectHeaderSize;
}

// Reflection's arguments come from script code: the count, the target of an instance method and
// each argument's class are checked before the callee reads them, so a wrong argument is an
// exception and not a read past a box or an object of another layout.
TavrecException* CheckBoxedArguments(const TavrecMethod* method, const void* target, TavrecObjectHeader* const* arguments, int32_t count)
{
    // The negative test comes before the cast, as -1 would turn into 4294967295 and pass. Surplus
    // arguments are accepted and never read, since the loops stop at parameterCount.
    if (count < 0 || static_cast<uint32_t>(count) < method->parameterCount)
        return Exception::CreateArgument(nullptr, "Parameter count mismatch.");
    // Constructors may come without a target, because InvokeReflected allocates the object for
    // them.
    if (target == nullptr && Method::IsNonStatic(method) && std::strcmp(method->name, ".ctor") != 0)
        return Exception::CreateTarget("Non-static method requires a target.");
    for (uint32_t i = 0; i < method->parameterCount; ++i)
    {
        TavrecClass* expected = Class::FromTypeRecord(method->parameters[i].type);
        // A null argument passes for every parameter type; InvokeWithBoxedArgs later turns it into
        // a null reference, a zeroed value or an empty Nullable.
        if (arguments[i] == nullptr || expected == nullptr || Class::CanAssignFrom(expected, arguments[i]->klass))
            continue;
        std::string message = "Object of type '" + Type::GetName(&arguments[i]->klass->byValueType, kTypeNameFull) +
                              "' cannot be converted to type '" + Type::GetName(&expected->byValueType, kTypeNameFull) + "'.";
        return Exception::CreateArgument(nullptr, message.c_str());
    }
    return nullptr;
}

// A pointer result arrives boxed, so the address is read out of the box and stored with its type
// in a Pointer object. A null box gives a Pointer that holds null.
corlib::Pointer* WrapPointer(TavrecObjectHeader* boxedAddress, const TavrecType* type)
{
    static TavrecClass* pointerClass = Class::FindByName(Image::GetCorlib(), "System.Reflection", "Pointer");
    auto* pointer = reinterpret_cast<corlib::Pointer*>(Object::Allocate(pointerClass));
    pointer->data = boxedAddress != nullptr ? *static_cast<void**>(Object::UnboxedData(boxedAddress)) : nullptr;
    pointer->type = Reflection::TypeObjectForType(type);
    return pointer;
}
}

// Nothing is checked here: the caller answers for a vector that matches the method's parameters.
// InvokeWithBoxedArgs is the entry that checks.
TavrecObjectHeader* Runtime::Invoke(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception)
{
    return CallInvoker(method, target, arguments, exception);
}

TavrecObjectHeader* Runtime::DelegateInvoke(TavrecDelegate* delegate, void** arguments, TavrecException** exception)
{
    const TavrecMethod* invoke = Class::GetMethodFromName(delegate->klass, "Invoke", -1);
    return Invoke(invoke, delegate, arguments, exception);
}

void Runtime::ObjectInitWithException(TavrecObjectHeader* object, TavrecException** exception)
{
    ClearException(exception);
    const TavrecMethod* constructor = Class::GetMethodFromName(object->klass, ".ctor", 0);
    // Without a constructor that can be invoked, the object stays as it is and the exception stays
    // null.
    if (constructor == nullptr || constructor->invoker == nullptr)
        return;
    // A value type's constructor gets the address inside the box, so its writes land in the object
    // itself.
    void* target = object->klass->isValueType ? Object::UnboxedData(object) : object;
    CallInvoker(constructor, target, nullptr, exception);
}

void Runtime::ObjectInit(TavrecObjectHeader* object)
{
    ObjectInitWithException(object, nullptr);
}

TavrecObjectHeader* Runtime::InvokeReflected(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception)
{
    TavrecClass* declaring = method->declaringClass;
    void* givenTarget = target;
    if (Method::IsNonStatic(method) && Class::IsNullable(declaring))
    {
        // Nullable's methods see a Nullable: a value that exists, or none for a null target.
        TavrecClass* valueClass = Class::GetNullableArgument(declaring);
        Class::EnsureInitialized(valueClass);
        auto* storage = static_cast<uint8_t*>(alloca(ValueSize(declaring)));
        std::memset(storage, 0, ValueSize(declaring));
        if (target != nullptr)
        {
            // The value comes first and the flag byte straight after it: for a 4-byte value, bytes
            // 0 to 3 hold the value and byte 4 is set to 1. With a null target the zeroed storage
            // already reads as no value.
            std::memcpy(storage, target, ValueSize(valueClass));
            storage[ValueSize(valueClass)] = 1;
        }
        target = storage;
    }
    // A string constructor goes this way too: its string is the invoker's result, not an object
    // allocated here beforehand.
    if (std::strcmp(method->name, ".ctor") != 0 || declaring == g_CoreClasses.stringClass)
        return CallInvoker(method, target, arguments, exception);

    TavrecObjectHeader* result;
    if (target == nullptr)
    {
        result = Object::Allocate(declaring);
        target = declaring->isValueType ? Object::UnboxedData(result) : result;
    }
    else if (declaring->isValueType)
        result = Object::BoxValue(declaring, target); // the value as it was before the constructor
    else
        result = static_cast<TavrecObjectHeader*>(givenTarget); // an existing object: answered as constructed
    // The invoker's own result is ignored. The object is returned even when the constructor threw,
    // so callers have to look at the exception and not at the result.
    CallInvoker(method, target, arguments, exception);
    return result;
}

// Checks the boxed arguments, builds the address vector, calls through InvokeReflected, then
// writes by-reference Nullables back into the array and wraps a pointer result.
TavrecObjectHeader* Runtime::InvokeWithBoxedArgs(const TavrecMethod* method, void* target, TavrecObjectHeader** arguments, int32_t count,
                                                 TavrecException** exception)
{
    uint32_t parameterCount = method->parameterCount;
    if (TavrecException* refused = CheckBoxedArguments(method, target, arguments, count))
    {
        ClearException(exception);
        if (exception != nullptr)
            *exception = refused;
        return nullptr;
    }
    // The vector and the temporary values are stack memory of this function, so they stay valid
    // through the call and the write-back below, but no longer.
    void** vector = parameterCount != 0 ? static_cast<void**>(alloca(sizeof(void*) * parameterCount)) : nullptr;
    bool nullableByReference = false;
    for (uint32_t i = 0; i < parameterCount; ++i)
    {
        const TavrecType* type = method->parameters[i].type;
        TavrecClass* klass = Class::FromTypeRecord(type);
        if (klass != nullptr && klass->isValueType)
            Class::EnsureInitialized(klass);
        if (klass != nullptr && Class::IsNullable(klass))
        {
            void* storage = alloca(ValueSize(klass));
            // The argument is null or a box, not the value-and-flag layout the callee reads, so it
            // is unpacked into temporary storage.
            Object::UnboxNullable(arguments[i], klass, storage);
            vector[i] = storage;
            nullableByReference |= type->byReference != 0;
        }
        else if (klass != nullptr && klass->isValueType)
        {
            if (arguments[i] == nullptr && type->byReference)
                arguments[i] = Object::Allocate(klass); // the callee's writes land in the array's box
            // The callee gets the address inside the caller's box, so by-reference writes show
            // there without a write-back.
            if (arguments[i] != nullptr)
                vector[i] = Object::UnboxedData(arguments[i]);
            else
            {
                // A null passed by value becomes the type's zeroed default, for example 0 for an
                // integer.
                void* zeroed = alloca(ValueSize(klass));
                std::memset(zeroed, 0, ValueSize(klass));
                vector[i] = zeroed;
            }
        }
        else
            vector[i] = &arguments[i];
    }

    TavrecObjectHeader* result = InvokeReflected(method, target, vector, exception);

    // By-reference Nullables were written to temporary storage, so they are boxed again into the
    // array. Other by-reference arguments already point into their box or array slot.
    if (nullableByReference)
        for (uint32_t i = 0; i < parameterCount; ++i)
        {
            const TavrecType* type = method->parameters[i].type;
            TavrecClass* klass = Class::FromTypeRecord(type);
            if (type->byReference && klass != nullptr && Class::IsNullable(klass))
                arguments[i] = Object::BoxValue(klass, vector[i]);
        }
    if (method->returnType != nullptr && method->returnType->kind == kTypePointer)
        return WrapPointer(result, method->returnType);
    return result;
}

TavrecObjectHeader* Runtime::InvokeArray(const TavrecMethod* method, void* target, TavrecArray* arguments, TavrecException** exception)
{
    // A null array counts as no arguments: a method without parameters runs, and one with
    // parameters gets the count mismatch exception.
    if (arguments == nullptr)
        return InvokeWithBoxedArgs(method, target, nullptr, 0, exception);
    // These are the array's own elements and not a copy, so by-reference results become visible to
    // whoever holds the array.
    auto* elements = static_cast<TavrecObjectHeader**>(Array::GetElementAddress(arguments, sizeof(TavrecObjectHeader*), 0));
    return InvokeWithBoxedArgs(method, target, elements, Array::GetLength(arguments), exception);
}
}
