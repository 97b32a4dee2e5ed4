#pragma once
// The native side of System.Object, System.ValueType, System.Enum, System.MonoEnumInfo,
// System.Delegate and System.Activator: identity hashing, cloning, field-wise equality and hashing
// of boxed values, enum values and descriptions, delegates and objects made from reflection objects.

#include <cstdint>

struct TavrecArray;
struct TavrecDelegate;
struct TavrecObjectHeader;

namespace tavrec::icalls::ObjectCalls
{
int32_t InternalGetHashCode(TavrecObjectHeader* object);
// A shallow copy; arrays keep their lengths and bounds, strings their units.
TavrecObjectHeader* MemberwiseClone(TavrecObjectHeader* object);
intptr_t ObjectAddress(TavrecObjectHeader* object);
// The System.Type of the object's class.
TavrecObjectHeader* GetType(TavrecObjectHeader* object);
}

namespace tavrec::icalls::ValueTypeCalls
{
// Compares the primitive and string fields; the others come back in fields as pairs (this value,
// that value) for the managed caller, and the result is then false. fields is null otherwise.
bool InternalEquals(TavrecObjectHeader* self, TavrecObjectHeader* that, TavrecArray** fields);
// Folds string and int32 fields into the hash (0 for a struct without fields, as all its values
// are equal); the others' values come back in fields.
int32_t InternalGetHashCode(TavrecObjectHeader* self, TavrecArray** fields);
}

namespace tavrec::icalls::EnumCalls
{
TavrecObjectHeader* GetValue(TavrecObjectHeader* self);
// The order of two values of one enum class (for Char and UInt16 the difference of the values);
// ArgumentNullException for null, ArgumentException for a value of another class.
int32_t CompareValueTo(TavrecObjectHeader* self, TavrecObjectHeader* other);
int32_t GetHashCode(TavrecObjectHeader* self);
// A new enum of the type holding the integer value (a Char or Boolean as its number), widened by
// its own signedness and cut to the enum's width; a value that is not an integer gives 0.
TavrecObjectHeader* ToObject(TavrecObjectHeader* enumType, TavrecObjectHeader* value);
TavrecObjectHeader* GetUnderlyingType(TavrecObjectHeader* enumType);

// System.MonoEnumInfo as managed code lays it out.
struct MonoEnumInfo
{
    TavrecObjectHeader* utype; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecArray* values;       // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecArray* names;        // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecObjectHeader* nameHash; // managed-pointer-lint: allowed (the managed caller's own record, left untouched)
};
// The underlying type, and the names and values of the constants in declaration order.
void GetEnumInfo(TavrecObjectHeader* enumType, MonoEnumInfo* info);
}

namespace tavrec::icalls::DelegateCalls
{
// A delegate of the type for the method (a MethodInfo), with the target when it is not null; no
// signature check.
TavrecDelegate* CreateDelegate_internal(TavrecObjectHeader* type, TavrecObjectHeader* target, TavrecObjectHeader* method,
                                        bool throwOnBindFailure);
void SetMulticastInvoke(TavrecDelegate* self);
}

namespace tavrec::icalls::ActivatorCalls
{
// A new zeroed object of the type's class once the class is initialised; no constructor runs.
// Null for a type without a class.
TavrecObjectHeader* CreateInstanceInternal(TavrecObjectHeader* type);
}

namespace tavrec::icalls::RuntimeMethodHandleCalls
{
intptr_t GetFunctionPointer(intptr_t method);
}
