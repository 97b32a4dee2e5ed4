#pragma once
// The core library's classes that the runtime itself needs, written as managed code: System.Object,
// the primitive values, System.String, System.Array, delegates, System.Nullable`1 and the standard
// exceptions. Its assembly is "mscorlib", in which the class library's managed half
// (Managed/ClassLibrary: collections, the string builder) registers too.

#include "libtavrec/vm/ManagedClass.h"
#include "libtavrec/vm/Object.h"

namespace tavrec::vm::corlib
{
ManagedAssembly& CoreLibrary();

// Abstract bases without fields of their own.
struct ValueTypeObject : TavrecObjectHeader
{
};
struct EnumObject : ValueTypeObject
{
};

struct TypedReference
{
    const TavrecType* type;
    void* value;
    TavrecClass* klass;
};

// The generic definition System.Nullable`1 and its instances: the core library registers one over
// every primitive value, an assembly each other one it declares (an enum's).
struct NullableDefinition
{
};
template <class T>
struct Nullable
{
    T value;
    bool hasValue;

    static void DescribeInstance(ClassBuilder<Nullable>& c)
    {
        c.GenericInstanceOf(ClassOf<NullableDefinition>(), {TypeOf<T>()})
            .Field("value", &Nullable::value)
            .Field("has_value", &Nullable::hasValue);
    }
};

// Standard exceptions (those without fields share the System.Exception layout).
struct SystemException : TavrecException
{
    using TavrecClassSelf = SystemException; // the parent a generated exception class reads
};
struct ArgumentException : SystemException
{
    TavrecString* paramName;
};
struct ArgumentNullException : ArgumentException
{
};
struct ArgumentOutOfRangeException : ArgumentException
{
};
struct ArithmeticException : SystemException
{
};
struct OverflowException : ArithmeticException
{
};
struct TypeInitializationException : SystemException
{
};
struct InvalidCastException : SystemException
{
};
struct IndexOutOfRangeException : SystemException
{
};
struct TypeLoadException : SystemException
{
};
struct EntryPointNotFoundException : TypeLoadException
{
};
struct DllNotFoundException : TypeLoadException
{
};
struct FormatException : SystemException
{
};
struct NotSupportedException : SystemException
{
};
struct ArrayTypeMismatchException : SystemException
{
};
struct InvalidOperationException : SystemException
{
};
struct ThreadInterruptedException : SystemException
{
};
struct ThreadStateException : SystemException
{
};
struct SynchronizationLockException : SystemException
{
};
struct MemberAccessException : SystemException
{
};
struct MissingMemberException : MemberAccessException
{
};
struct MissingMethodException : MissingMemberException
{
};
struct TargetException : SystemException
{
};
struct NullReferenceException : SystemException
{
};
struct OutOfMemoryException : SystemException
{
};
struct KeyNotFoundException : SystemException
{
};
struct CryptographicException : SystemException
{
};
struct SecurityException : SystemException
{
};

// Object's virtual slots, in order.
enum ObjectSlot : uint16_t
{
    kSlotEquals = 0,
    kSlotFinalize = 1,
    kSlotGetHashCode = 2,
    kSlotToString = 3,
};
}
