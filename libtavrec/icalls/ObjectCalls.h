#pragma once
// The native side of System.Object, System.ValueType and System.Enum that needs no reflection:
// identity hashing, cloning, field-wise equality and hashing of boxed values, enum values.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;

namespace tavrec::icalls::ObjectCalls
{
int32_t InternalGetHashCode(TavrecObjectHeader* object);
// A shallow copy; arrays keep their lengths and bounds, strings their units.
TavrecObjectHeader* MemberwiseClone(TavrecObjectHeader* object);
intptr_t ObjectAddress(TavrecObjectHeader* object);
}

namespace tavrec::icalls::ValueTypeCalls
{
// Compares the primitive and string fields; the others come back in fields as pairs (this value,
// that value) for the managed caller, and the result is then false. fields is null otherwise.
bool InternalEquals(TavrecObjectHeader* self, TavrecObjectHeader* that, TavrecArray** fields);
// Folds string and int32 fields into the hash; the others' values come back in fields.
int32_t InternalGetHashCode(TavrecObjectHeader* self, TavrecArray** fields);
}

namespace tavrec::icalls::EnumCalls
{
TavrecObjectHeader* GetValue(TavrecObjectHeader* self);
int32_t CompareValueTo(TavrecObjectHeader* self, TavrecObjectHeader* other);
int32_t GetHashCode(TavrecObjectHeader* self);
}

namespace tavrec::icalls::RuntimeMethodHandleCalls
{
intptr_t GetFunctionPointer(intptr_t method);
}
