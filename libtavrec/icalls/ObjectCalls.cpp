/*
 * Answers class-library calls on objects, boxed values, enums, delegates and activation by working
 * on object memory through class and field records. A boxed value's bytes lie right behind the
 * object header, and its class tells how wide they are and whether they are signed. Equality and
 * hashing of value types settle simple fields natively and hand the rest back as boxed objects:
 * one pass counts them, a second fills an array of that size. Enum calls that take a System.Type
 * first resolve it to a class and its underlying integer class.
 */
#include "libtavrec/icalls/ObjectCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/icalls/ArrayCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"

#include <cstring>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

bool IsInstanceField(const TavrecField* field)
{
    return (field->type->attributes & kFieldAttrStatic) == 0;
}

// The offset counts from the start of the object, header included, so this works on boxed values
// and not on bare value bytes.
const char* FieldAddress(const TavrecObjectHeader* object, const TavrecField* field)
{
    return reinterpret_cast<const char*>(object) + field->offset;
}

// Copies the value out with memcpy, so the address needs neither the alignment of T nor an object
// of type T living there.
template <class T>
T Read(const char* address)
{
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

// The bytes compared directly for a field kind; 0 for kinds compared otherwise.
size_t RawWidth(uint8_t kind)
{
    // Float and double must not be compared as bytes: 0.0 and -0.0 are equal with different bits,
    // and a NaN is unequal to itself with the same bits. Width 0 sends them on to the switch in
    // CompareHere.
    return kind == vm::kTypeR4 || kind == vm::kTypeR8 ? 0 : vm::Type::PrimitiveWidth(kind);
}

// Compares UTF-16 units, without culture or case rules. Two nulls are equal through the identity
// test, and a null is unequal to every string, the empty one included.
bool StringsEqual(const TavrecString* a, const TavrecString* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->length != b->length)
        return false;
    return std::memcmp(a->chars, b->chars, size_t(a->length) * 2) == 0;
}

// Whether the field is compared here; if so, whether the two values are equal.
bool CompareHere(const TavrecField* field, const TavrecObjectHeader* a, const TavrecObjectHeader* b, bool& equal)
{
    const uint8_t kind = field->type->kind;
    const char* x = FieldAddress(a, field);
    const char* y = FieldAddress(b, field);
    if (const size_t width = RawWidth(kind))
    {
        equal = std::memcmp(x, y, width) == 0;
        return true;
    }
    switch (kind)
    {
    case kTypeR4:
        equal = Read<float>(x) == Read<float>(y);
        return true;
    case kTypeR8:
        equal = Read<double>(x) == Read<double>(y);
        return true;
    case kTypeString:
        equal = StringsEqual(Read<TavrecString*>(x), Read<TavrecString*>(y));
        return true;
    default:
        return false;
    }
}

// The field's value as an object: references as they are, values boxed.
TavrecObjectHeader* FieldAsObject(const TavrecObjectHeader* object, const TavrecField* field)
{
    return Object::BoxValue(Type::GetClass(field->type), FieldAddress(object, field));
}

void StoreObject(TavrecArray* array, int32_t index, TavrecObjectHeader* value)
{
    *static_cast<TavrecObjectHeader**>(Array::GetElementAddress(array, sizeof(void*), size_t(index))) = value;
}

// Instance fields of the class, the first only for an enum.
template <class Visit>
void ForEachInstanceField(const TavrecClass* klass, Visit&& visit)
{
    for (uint16_t i = 0; i < klass->fieldCount; ++i)
    {
        const TavrecField* field = klass->fields[i];
        if (!IsInstanceField(field))
            continue;
        if (!visit(field) || klass->isEnum)
            return;
    }
}

const uint8_t* ValueBytes(const TavrecObjectHeader* object)
{
    return reinterpret_cast<const uint8_t*>(object) + kObjectHeaderSize;
}

uint8_t UnderlyingKind(const TavrecObjectHeader* enumObject)
{
    return Class::GetType(enumObject->klass->elementClass)->kind;
}
}

int32_t ObjectCalls::InternalGetHashCode(TavrecObjectHeader* object)
{
    return Object::GetHash(object);
}

// Picks the copy by kind of object: arrays and strings have a length of their own, not fixed by
// the class, so they are tested for ahead of the general Object::Clone.
TavrecObjectHeader* ObjectCalls::MemberwiseClone(TavrecObjectHeader* object)
{
    if (object->klass->rank != 0)
        return ArrayCalls::Clone(static_cast<TavrecArray*>(object));
    if (object->klass == g_CoreClasses.stringClass)
    {
        auto* text = static_cast<TavrecString*>(object);
        return String::NewFromUtf16(text->chars, text->length);
    }
    return Object::Clone(object);
}

intptr_t ObjectCalls::ObjectAddress(TavrecObjectHeader* object)
{
    return reinterpret_cast<intptr_t>(object);
}

// Works in two passes. The first compares what it can and counts the rest; a difference there ends
// it with false and null fields, and with nothing deferred the answer true is final. Otherwise the
// second pass boxes the deferred fields of both values. For a struct of int a, object o and string
// s whose a and s are equal, fields gets length 2, holding self's o and that's o.
bool ValueTypeCalls::InternalEquals(TavrecObjectHeader* self, TavrecObjectHeader* that, TavrecArray** fields)
{
    if (that == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("that"));
    *fields = nullptr;
    if (self->klass != that->klass)
        return false;
    const TavrecClass* klass = self->klass;
    // Shortcut for int-based enums, whose whole value is 4 bytes; enums of other widths go through
    // the field walk, which visits just their value field.
    if (klass->isEnum && klass->elementClass != nullptr && Class::GetType(klass->elementClass)->kind == kTypeI4)
        return std::memcmp(ValueBytes(self), ValueBytes(that), 4) == 0;

    bool equal = true;
    int32_t deferred = 0;
    ForEachInstanceField(klass, [&](const TavrecField* field) {
        // Starts as true because CompareHere leaves it alone for a deferred field, which must not
        // end the walk.
        bool fieldEqual = true;
        if (!CompareHere(field, self, that, fieldEqual))
            ++deferred;
        equal = fieldEqual;
        return equal;
    });
    if (!equal)
        return false;
    if (deferred == 0)
        return true;
    TavrecArray* pairs = Array::AllocateOfElementClass(g_CoreClasses.objectClass, deferred * 2);
    int32_t next = 0;
    ForEachInstanceField(klass, [&](const TavrecField* field) {
        bool unused;
        // Asked again only for whether the field is handled here; the first pass has already found
        // the handled ones equal.
        if (!CompareHere(field, self, that, unused))
        {
            StoreObject(pairs, next++, FieldAsObject(self, field));
            StoreObject(pairs, next++, FieldAsObject(that, field));
        }
        return true;
    });
    *fields = pairs;
    // False with a non-null fields means undecided, not unequal: the pairs still have to be
    // compared.
    return false;
}

// Strings and ints are XORed together, so their order does not count: int fields {1, 2} and {2, 1}
// both give 3, and {5, 5} gives 0. Other kinds, floats and longs included, are boxed into fields
// for the managed caller to hash.
int32_t ValueTypeCalls::InternalGetHashCode(TavrecObjectHeader* self, TavrecArray** fields)
{
    *fields = nullptr;
    const TavrecClass* klass = self->klass;
    int32_t hash = 0;
    int32_t deferred = 0;
    // Must name the same kinds as the branches of the first pass; otherwise the second pass would
    // store more or fewer values than were counted.
    const auto foldsHere = [](const TavrecField* field) {
        return field->type->kind == kTypeString || field->type->kind == kTypeI4;
    };
    ForEachInstanceField(klass, [&](const TavrecField* field) {
        if (field->type->kind == kTypeString)
        {
            if (const auto* text = Read<TavrecString*>(FieldAddress(self, field)))
                hash ^= String::GetHash(text);
        }
        else if (field->type->kind == kTypeI4)
        {
            hash ^= Read<int32_t>(FieldAddress(self, field));
        }
        else
        {
            ++deferred;
        }
        return true;
    });
    if (deferred > 0)
    {
        TavrecArray* values = Array::AllocateOfElementClass(g_CoreClasses.objectClass, deferred);
        int32_t next = 0;
        ForEachInstanceField(klass, [&](const TavrecField* field) {
            if (!foldsHere(field))
                StoreObject(values, next++, FieldAsObject(self, field));
            return true;
        });
        *fields = values;
    }
    return hash;
}

// Boxes the enum's bytes under the underlying class: an int-based enum object holding 3 becomes a
// boxed int 3. A null self gives null instead of an exception.
TavrecObjectHeader* EnumCalls::GetValue(TavrecObjectHeader* self)
{
    if (self == nullptr)
        return nullptr;
    return Object::BoxValue(self->klass->elementClass, ValueBytes(self));
}

int32_t EnumCalls::CompareValueTo(TavrecObjectHeader* self, TavrecObjectHeader* other)
{
    // The other value is read at this enum's width, so only the same class will do.
    if (other == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("target"));
    if (other->klass != self->klass)
        Exception::Throw(Exception::CreateArgument("target", "Object must be the same type as the enum."));
    const uint8_t* a = ValueBytes(self);
    const uint8_t* b = ValueBytes(other);
    // Compares rather than subtracts, since the difference of two 32- or 64-bit values may not fit
    // the type.
    const auto order = [](auto x, auto y) { return x == y ? 0 : (x > y ? 1 : -1); };
    // The kind fixes both width and signedness: the byte 200 ranks above 100 as U1, but as I1 it
    // reads as -56 and ranks below.
    switch (UnderlyingKind(self))
    {
    case kTypeI1:
        return order(Read<int8_t>(reinterpret_cast<const char*>(a)), Read<int8_t>(reinterpret_cast<const char*>(b)));
    case kTypeU1:
        return order(*a, *b);
    case kTypeI2:
        return order(Read<int16_t>(reinterpret_cast<const char*>(a)), Read<int16_t>(reinterpret_cast<const char*>(b)));
    case kTypeChar:
    case kTypeU2:
        // The difference itself, not only its sign.
        return int32_t(Read<uint16_t>(reinterpret_cast<const char*>(a))) - int32_t(Read<uint16_t>(reinterpret_cast<const char*>(b)));
    case kTypeI4:
        return order(Read<int32_t>(reinterpret_cast<const char*>(a)), Read<int32_t>(reinterpret_cast<const char*>(b)));
    case kTypeU4:
        return order(Read<uint32_t>(reinterpret_cast<const char*>(a)), Read<uint32_t>(reinterpret_cast<const char*>(b)));
    case kTypeI8:
        return order(Read<int64_t>(reinterpret_cast<const char*>(a)), Read<int64_t>(reinterpret_cast<const char*>(b)));
    case kTypeU8:
        return order(Read<uint64_t>(reinterpret_cast<const char*>(a)), Read<uint64_t>(reinterpret_cast<const char*>(b)));
    default:
        return 0;
    }
}

int32_t EnumCalls::GetHashCode(TavrecObjectHeader* self)
{
    const char* value = reinterpret_cast<const char*>(ValueBytes(self));
    switch (UnderlyingKind(self))
    {
    case kTypeI1:
        return Read<int8_t>(value);
    case kTypeU1:
        return Read<uint8_t>(value);
    case kTypeChar:
    case kTypeU2:
    case kTypeI2:
        return Read<uint16_t>(value);
    case kTypeU4:
    case kTypeI4:
        return Read<int32_t>(value);
    case kTypeU8:
    case kTypeI8:
    {
        const uint64_t wide = Read<uint64_t>(value);
        // Folds both halves together so that the high one counts too: 0x100000002 gives 2 ^ 1 = 3.
        return int32_t(uint32_t(wide) ^ uint32_t(wide >> 32));
    }
    default:
        return 0;
    }
}

TavrecObjectHeader* ObjectCalls::GetType(TavrecObjectHeader* object)
{
    return Reflection::TypeObjectForType(Class::GetType(object->klass));
}

namespace
{
// The class of a System.Type argument; ArgumentNullException naming the parameter for null.
TavrecClass* ClassOfTypeArgument(TavrecObjectHeader* type, const char* parameterName)
{
    if (type == nullptr)
        Exception::Throw(Exception::CreateArgumentNull(parameterName));
    return Reflection::ClassFromSystemType(reinterpret_cast<corlib::SystemType*>(type));
}

// The underlying integer class of an enum type argument.
TavrecClass* UnderlyingClassOf(TavrecObjectHeader* enumType)
{
    TavrecClass* klass = ClassOfTypeArgument(enumType, "enumType");
    // One exception covers a type without a class, a class that is no enum and an enum without an
    // underlying class. Past this test the class of enumType is known not to be null, which
    // ToObject and GetEnumInfo rely on.
    if (klass == nullptr || !klass->isEnum || klass->elementClass == nullptr)
        Exception::Throw(Exception::CreateArgument("enumType", "Type must be a type provided by the runtime."));
    return klass->elementClass;
}

// An integer value (a Char or Boolean as its number) widened to 64 bits by its own signedness; 0
// for anything else.
uint64_t WidenedValue(TavrecObjectHeader* value)
{
    // A boxed enum counts as its underlying integer, so a value of one enum can be turned into
    // another.
    TavrecClass* source = value->klass->isEnum ? value->klass->elementClass : value->klass;
    const char* bytes = reinterpret_cast<const char*>(ValueBytes(value));
    switch (Class::GetType(source)->kind)
    {
    case kTypeBoolean:
        return Read<uint8_t>(bytes) != 0 ? 1 : 0;
    case kTypeU1:
        return Read<uint8_t>(bytes);
    case kTypeChar:
    case kTypeU2:
        return Read<uint16_t>(bytes);
    case kTypeU4:
        return Read<uint32_t>(bytes);
    case kTypeI1:
        // Goes through int64_t first to keep the sign: -1 becomes 64 one-bits, while the unsigned
        // byte 255 stays 255.
        return uint64_t(int64_t(Read<int8_t>(bytes)));
    case kTypeI2:
        return uint64_t(int64_t(Read<int16_t>(bytes)));
    case kTypeI4:
        return uint64_t(int64_t(Read<int32_t>(bytes)));
    case kTypeI8:
    case kTypeU8:
        return Read<uint64_t>(bytes);
    default:
        return 0;
    }
}

// The bytes of an enum constant as the underlying kind stores them.
size_t ConstantWidth(uint8_t kind)
{
    switch (kind)
    {
    case kTypeI1:
    case kTypeU1:
        return 1;
    case kTypeI4:
    case kTypeU4:
        return 4;
    case kTypeI8:
    case kTypeU8:
        return 8;
    default:
        return 2;
    }
}
}

// Widens the value to 64 bits and copies its low bytes into a new object of the enum class. For a
// byte-based enum, int 300 (0x12C) leaves 0x2C, which is 44; for a long-based enum, int -1 stays
// -1 because it was sign-extended.
TavrecObjectHeader* EnumCalls::ToObject(TavrecObjectHeader* enumType, TavrecObjectHeader* value)
{
    if (enumType == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("enumType"));
    if (value == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("value"));
    TavrecClass* underlying = UnderlyingClassOf(enumType);
    TavrecClass* enumClass = ClassOfTypeArgument(enumType, "enumType");
    const uint64_t wide = WidenedValue(value);
    TavrecObjectHeader* result = Object::Allocate(enumClass);
    // Little-endian: the low bytes of the value come first.
    std::memcpy(reinterpret_cast<char*>(result) + kObjectHeaderSize, &wide,
                std::min<size_t>(sizeof(wide), size_t(underlying->instanceSize) - kObjectHeaderSize));
    return result;
}

TavrecObjectHeader* EnumCalls::GetUnderlyingType(TavrecObjectHeader* enumType)
{
    return Reflection::TypeObjectForType(Class::GetType(UnderlyingClassOf(enumType)));
}

// Fills the caller's record with two parallel arrays, where names[i] belongs to values[i]. The
// constants are the static fields of the enum class, and their values come from the default-value
// data of those fields.
void EnumCalls::GetEnumInfo(TavrecObjectHeader* enumType, MonoEnumInfo* info)
{
    TavrecClass* underlying = UnderlyingClassOf(enumType);
    TavrecClass* enumClass = ClassOfTypeArgument(enumType, "enumType");
    static TavrecClass* const stringArrayClass = Array::GetArrayClass(g_CoreClasses.stringClass, 1, false);
    // One field is the instance field that holds the value, the others are constants: an enum with
    // 3 constants has 4 fields and gets arrays of 3.
    const int32_t count = enumClass->fieldCount > 0 ? enumClass->fieldCount - 1 : 0;
    const uint8_t kind = Class::GetType(underlying)->kind;
    const size_t width = ConstantWidth(kind);
    info->utype = Reflection::TypeObjectForType(Class::GetType(underlying));
    info->names = Array::AllocateOfArrayClass(stringArrayClass, count);
    info->values = Array::AllocateOfElementClass(enumClass, count);
    const size_t elementSize = info->values->klass->elementSize;
    int32_t kept = 0;
    // i runs over all fields and kept over the constants; testing kept as well holds the writes
    // inside arrays of count entries.
    for (uint16_t i = 0; i < enumClass->fieldCount && kept < count; ++i)
    {
        const TavrecField* field = enumClass->fields[i];
        if (IsInstanceField(field))
            continue; // value__
        *static_cast<TavrecString**>(Array::GetElementAddress(info->names, sizeof(TavrecString*), size_t(kept))) =
            String::FromUtf8(field->name);
        // The smaller of the two sizes bounds the copy, so it cannot run past the array element. A
        // constant without data leaves its element as allocated but still takes its place beside
        // its name.
        if (const void* constant = Field::GetDefaultValueData(field))
            std::memcpy(Array::GetElementAddress(info->values, elementSize, size_t(kept)), constant,
                        std::min(width, elementSize));
        ++kept;
    }
}

// A null type is reported before a bad method. An object that As does not accept as a MonoMethod
// is reported like a missing one, with ArgumentNullException.
TavrecDelegate* DelegateCalls::CreateDelegate_internal(TavrecObjectHeader* type, TavrecObjectHeader* target,
                                                       TavrecObjectHeader* method, bool /*throwOnBindFailure*/)
{
    TavrecClass* delegateClass = ClassOfTypeArgument(type, "type");
    auto methodObject = As<corlib::MonoMethod>(method);
    if (methodObject == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("method"));
    if (delegateClass == nullptr)
        Exception::Throw(Exception::CreateArgument("type", "Type must be a type provided by the runtime."));
    return Delegates::Make(delegateClass, target, methodObject->mhandle.Get());
}

// Points the delegate at the invoker of its own class's Invoke method; if none is found,
// invokeImpl keeps its value.
void DelegateCalls::SetMulticastInvoke(TavrecDelegate* self)
{
    if (const TavrecMethod* invoke = Class::GetMethodFromName(self->klass, "Invoke", -1))
        self->invokeImpl = invoke->invoker;
}

// The static constructor has run by the time the managed caller gets the object. A null type gives
// null, like a type without a class.
TavrecObjectHeader* ActivatorCalls::CreateInstanceInternal(TavrecObjectHeader* type)
{
    TavrecClass* klass = type != nullptr ? Reflection::ClassFromSystemType(reinterpret_cast<corlib::SystemType*>(type)) : nullptr;
    if (klass == nullptr)
        return nullptr;
    TavrecObjectHeader* object = Object::Allocate(klass);
    Runtime::EnsureClassConstructorRan(klass);
    return object;
}

intptr_t RuntimeMethodHandleCalls::GetFunctionPointer(intptr_t)
{
    return 0;
}

// This file's class-library calls.
static const ImplementedCalls s_ObjectCalls{
    {"System.Object::InternalGetHashCode(System.Object)", Call(&ObjectCalls::InternalGetHashCode)},
    {"System.Object::MemberwiseClone()", Call(&ObjectCalls::MemberwiseClone)},
    {"System.Object::obj_address()", Call(&ObjectCalls::ObjectAddress)},
    {"System.Object::GetType()", Call(&ObjectCalls::GetType)},
    {"System.Enum::ToObject(System.Type,System.Object)", Call(&EnumCalls::ToObject)},
    {"System.Enum::get_underlying_type(System.Type)", Call(&EnumCalls::GetUnderlyingType)},
    {"System.MonoEnumInfo::get_enum_info(System.Type,System.MonoEnumInfo&)", Call(&EnumCalls::GetEnumInfo)},
    {"System.Delegate::CreateDelegate_internal(System.Type,System.Object,System.Reflection.MethodInfo,System.Boolean)", Call(&DelegateCalls::CreateDelegate_internal)},
    {"System.Delegate::SetMulticastInvoke()", Call(&DelegateCalls::SetMulticastInvoke)},
    {"System.Activator::CreateInstanceInternal(System.Type)", Call(&ActivatorCalls::CreateInstanceInternal)},
    {"System.ValueType::InternalEquals(System.Object,System.Object,System.Object[]&)", Call(&ValueTypeCalls::InternalEquals)},
    {"System.ValueType::InternalGetHashCode(System.Object,System.Object[]&)", Call(&ValueTypeCalls::InternalGetHashCode)},
    {"System.Enum::compare_value_to(System.Object)", Call(&EnumCalls::CompareValueTo)},
    {"System.Enum::get_hashcode()", Call(&EnumCalls::GetHashCode)},
    {"System.Enum::get_value()", Call(&EnumCalls::GetValue)},
    {"System.RuntimeMethodHandle::GetFunctionPointer(System.IntPtr)", Call(&RuntimeMethodHandleCalls::GetFunctionPointer)},
};
}
