// The core library's classes that the runtime needs. This file is the one translation unit of them
// (the core-class table below is what pulls it into every program), so every declaration lives
// here; the class library's managed half (Managed/ClassLibrary) registers in the same assembly.

#include "libtavrec/vm/corlib/CoreLibrary.h"

#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/vm/corlib/DefaultEquality.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tavrec::vm
{
// Fills the table of core classes and registers the core library's types with their fields,
// constructors and overrides. Each static ManagedClass object hands the assembly from
// CoreLibrary(), a namespace, a name and a describing function to the registration, so the work
// happens during static initialisation. Value types, enums, primitives and strings replace the
// bodies that ManagedObject gives for Equals, GetHashCode and ToString; exceptions share one empty
// constructor. The table is filled by position, so its entries must stay in the order of
// CoreClassTable's members, and ClassOf must give a usable pointer before the registrations below
// it have run.
CoreClassTable g_CoreClasses = {
    ClassOf<TavrecObjectHeader>(),
    ClassOf<corlib::ValueTypeObject>(),
    ClassOf<corlib::EnumObject>(),
    ClassOf<void>(),
    ClassOf<bool>(),
    ClassOf<char16_t>(),
    ClassOf<int8_t>(),
    ClassOf<uint8_t>(),
    ClassOf<int16_t>(),
    ClassOf<uint16_t>(),
    ClassOf<int32_t>(),
    ClassOf<uint32_t>(),
    ClassOf<int64_t>(),
    ClassOf<uint64_t>(),
    ClassOf<float>(),
    ClassOf<double>(),
    ClassOf<IntPtr>(),
    ClassOf<UIntPtr>(),
    ClassOf<TavrecString>(),
    ClassOf<corlib::TypedReference>(),
    ClassOf<TavrecArray>(),
    ClassOf<corlib::NullableDefinition>(),
    ClassOf<TavrecDelegate>(),
    ClassOf<TavrecMulticastDelegate>(),
    ClassOf<TavrecException>(),
};
}

namespace tavrec::vm
{
// Plain objects are equal only to themselves; value types, primitives and strings override this to
// compare contents.
bool ManagedObject::EqualsBody(TavrecObjectHeader* other)
{
    return this == other;
}
// The empty default, for classes that have nothing to release.
void ManagedObject::FinalizeBody()
{
}
// Goes with the identity comparison in EqualsBody, so a class that overrides one should override
// the other.
int32_t ManagedObject::GetHashCodeBody()
{
    return Object::GetHash(this);
}
TavrecString* ManagedObject::ToStringBody()
{
    // The name comes from the object's own class pointer, so an instance of a derived class
    // without an override prints the derived name.
    return String::New(Type::GetName(&klass->byValueType, kTypeNameReflection).c_str());
}
}

// Hands out the stored field as it is, so the result is null when no message was set.
TavrecString* TavrecException::get_MessageBody()
{
    return message;
}

namespace tavrec::vm::corlib
{
ManagedAssembly& CoreLibrary()
{
    // The function-local static is built on the first call, so a registration in any translation
    // unit can ask for the assembly whatever the order of static initialisation. It is allocated
    // and never deleted, which keeps it valid while other statics are destroyed. Nothing called
    // from this initialiser may call CoreLibrary() again, because re-entering it is undefined
    // behaviour.
    static ManagedAssembly* assembly = [] {
        auto* created = new ManagedAssembly("mscorlib");
        created->GetAssembly()->name.major = 2;
        // This runs before the element classes are described below, since their registrations need
        // the assembly as an argument. Only their class pointers are needed here.
        for (TavrecClass* element : {ClassOf<TavrecObjectHeader>(), ClassOf<TavrecString>(), ClassOf<int32_t>(), ClassOf<uint8_t>(),
                                     ClassOf<char16_t>(), ClassOf<IntPtr>()})
            created->AddArrayClass(element, 1);
        return created;
    }();
    return *assembly;
}

namespace
{
AssemblyRegistration<&CoreLibrary> s_Registration;

// System.Object
const ManagedObject::TavrecMember1 s_ObjectEquals{1, "Equals"};
const ManagedObject::TavrecMember2 s_ObjectFinalize{2, "Finalize"};
const ManagedObject::TavrecMember3 s_ObjectGetHashCode{3, "GetHashCode"};
const ManagedObject::TavrecMember4 s_ObjectToString{4, "ToString"};
// There is nothing to set up, but the class still needs a body to register as its constructor.
void Object_ctor(TavrecObjectHeader*, const TavrecMethod*)
{
}
ManagedClass<ManagedObject> s_Object(CoreLibrary(), "System", "Object", [](ClassBuilder<ManagedObject>& c) {
    c.ElementTypeCode(kTypeObject).Constructor(&Object_ctor);
});
// System.ValueType: a struct's value equals another box of its class field by field. The native
// half compares numbers and strings and hands back the other fields (references, nested values),
// which compare and hash through their own Equals and GetHashCode here. Bodies declared on a
// reference type receive the box.
bool ValueType_Equals(ValueTypeObject* self, TavrecObjectHeader* other, const TavrecMethod*)
{
    if (other == nullptr)
        return false;
    TavrecArray* pairs = nullptr;
    // True from the native half is final. False is final only when no pairs come back; with pairs
    // it means that those fields still have to be compared.
    if (icalls::ValueTypeCalls::InternalEquals(self, other, &pairs))
        return true;
    if (pairs == nullptr)
        return false;
    auto* values = static_cast<ArrayOf<TavrecObjectHeader*>*>(pairs);
    // The array holds the two sides alternately, as a0, b0, a1, b1, so a length of 4 compares
    // indexes 0 with 1 and 2 with 3. Testing i + 1 keeps the second read inside the array.
    for (int32_t i = 0; i + 1 < values->Length(); i += 2)
        if (!DefaultEquals(values->Get(i), values->Get(i + 1)))
            return false;
    return true;
}
int32_t ValueType_GetHashCode(ValueTypeObject* self, const TavrecMethod*)
{
    TavrecArray* others = nullptr;
    int32_t hash = icalls::ValueTypeCalls::InternalGetHashCode(self, &others);
    auto* values = static_cast<ArrayOf<TavrecObjectHeader*>*>(others);
    // Without an array the native hash stands alone, and null fields add nothing. XOR ignores
    // order, so two swapped reference fields give the same hash; that is allowed, since only equal
    // values must have equal hashes.
    for (int32_t i = 0; values != nullptr && i < values->Length(); ++i)
        if (TavrecObjectHeader* value = values->Get(i))
            hash ^= DefaultHash(value);
    return hash;
}
ManagedClass<ValueTypeObject> s_ValueType(CoreLibrary(), "System", "ValueType", [](ClassBuilder<ValueTypeObject>& c) {
    c.Abstract()
        .Override<&ManagedObject::EqualsBody>("Equals", &ValueType_Equals)
        .Override<&ManagedObject::GetHashCodeBody>("GetHashCode", &ValueType_GetHashCode);
});

// An integer value of width bytes, sign-extended when signed, as its bits.
uint64_t ReadInteger(const void* value, size_t width, bool isSigned)
{
    // A signed byte of -1 becomes 0xFFFFFFFFFFFFFFFF, while an unsigned byte of 255 stays 255.
    // Member constants and the value under test must be read with the same width and sign to be
    // comparable.
    switch (width)
    {
    case 1:
        return isSigned ? static_cast<uint64_t>(*static_cast<const int8_t*>(value)) : *static_cast<const uint8_t*>(value);
    case 2:
        return isSigned ? static_cast<uint64_t>(*static_cast<const int16_t*>(value)) : *static_cast<const uint16_t*>(value);
    case 4:
        return isSigned ? static_cast<uint64_t>(*static_cast<const int32_t*>(value)) : *static_cast<const uint32_t*>(value);
    // Any other width is read as 8 bytes, so callers may pass only 1, 2, 4 or 8.
    default:
        return *static_cast<const uint64_t*>(value);
    }
}

// The bits must already be extended to 64 bits, as ReadInteger leaves them; a bare 0xFF for a
// signed byte would print 255 and not -1.
std::string IntegerText(uint64_t bits, bool isSigned)
{
    // The longest results, -9223372036854775808 and 18446744073709551615, take 20 characters plus
    // the terminator.
    char text[32];
    if (isSigned)
        std::snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(bits));
    else
        std::snprintf(text, sizeof(text), "%" PRIu64, bits);
    return text;
}

bool IsFlagsEnum(const TavrecClass* klass)
{
    TavrecCustomAttributeInfo* attributes = CustomAttributes::ForClass(klass);
    TavrecObjectHeader* const* objects = CustomAttributes::Objects(attributes);
    // The null test comes first, so the count is not read when there are no attribute objects. The
    // attribute is recognised by name and namespace, not by a class pointer.
    for (int32_t i = 0; objects != nullptr && i < attributes->count; ++i)
        if (std::strcmp(objects[i]->klass->name, "FlagsAttribute") == 0 && std::strcmp(objects[i]->klass->nameSpace, "System") == 0)
            return true;
    return false;
}

// The text of an enum value: its member's name; for a [Flags] enum the names of the members whose
// bits make it up, matched from the highest value down and listed in ascending order ("A, B"),
// with 0 named only by a member of value 0; otherwise (or with bits left over) the number.
std::string EnumText(const TavrecClass* enumClass, const void* value)
{
    // For an enum, elementClass is the underlying integer class, and it settles both the width and
    // the sign of every read below.
    const TavrecClass* underlying = enumClass->elementClass;
    const size_t width = underlying->instanceSize - kObjectHeaderSize;
    const uint8_t kind = static_cast<uint8_t>(underlying->byValueType.kind);
    const bool isSigned = kind == kTypeI1 || kind == kTypeI2 || kind == kTypeI4 || kind == kTypeI8;
    const uint64_t bits = ReadInteger(value, width, isSigned);
    std::vector<std::pair<uint64_t, const char*>> members;
    for (uint16_t i = 0; i < enumClass->fieldCount; ++i)
    {
        const TavrecField* field = enumClass->fields[i];
        // Only literal fields are enum members; this skips the instance field that holds the value
        // itself.
        if (!(field->type->attributes & kFieldAttrLiteral))
            continue;
        // A literal without stored constant data has no value to compare, so it is left out.
        if (const void* constant = Field::GetDefaultValueData(field))
            members.emplace_back(ReadInteger(constant, width, isSigned), field->name);
    }
    // An exact match wins before flags are considered: with Read = 1, Write = 2 and Both = 3, the
    // value 3 prints "Both" and not "Read, Write". Of several members with the same value, the
    // first one listed is used.
    for (const auto& [memberValue, name] : members)
        if (memberValue == bits)
            return name;
    // A zero that no member names prints as "0" even for a flags enum, since no set of flags could
    // make it up.
    if (!IsFlagsEnum(enumClass) || bits == 0)
        return IntegerText(bits, isSigned);
    // Flags compare as unsigned bits of the underlying width.
    const uint64_t mask = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    std::vector<std::pair<uint64_t, const char*>> byValue = members;
    // Sign extension must be undone before sorting: in a one-byte signed enum, -128 was read as
    // 0xFFFFFFFFFFFFFF80 and the mask 0xFF turns it into 0x80. A width of 8 has its own mask
    // because shifting a 64-bit value by 64 is undefined.
    for (auto& member : byValue)
        member.first &= mask;
    // Highest first lets a combined member claim its bits before its parts do. With A = 1, B = 2,
    // AB = 3 and C = 4, the value 7 takes C, then AB, and prints "AB, C". The stable sort keeps
    // members of equal value in their listed order, so the first name wins.
    std::stable_sort(byValue.begin(), byValue.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    uint64_t left = bits & mask;
    std::vector<std::pair<uint64_t, const char*>> matched;
    // Zero has to be excluded, because a member without bits would match every value.
    for (const auto& member : byValue)
        if (member.first != 0 && (left & member.first) == member.first)
        {
            // Clearing the claimed bits keeps a later member from using them again, so two names
            // for the same flag do not both appear.
            left &= ~member.first;
            matched.push_back(member);
        }
    // Leftover bits make the names incomplete, so the number is printed instead: with members 1, 2
    // and 4, the value 9 leaves 8 and prints "9".
    if (left != 0)
        return IntegerText(bits, isSigned);
    std::string text;
    // Matches were collected from the highest value down, so walking them backwards gives the
    // ascending order.
    for (auto match = matched.rbegin(); match != matched.rend(); ++match)
        text += (text.empty() ? "" : ", ") + std::string(match->second);
    return text;
}

// System.Enum: ToString is inherited from a reference type, so it receives the box.
TavrecString* Enum_ToString(EnumObject* self, const TavrecMethod*)
{
    // The box's own class is the concrete enum, and its fields supply the names; System.Enum
    // itself has no members to search.
    return String::New(EnumText(self->klass, Object::UnboxedData(self)).c_str());
}
// Equals is ValueType's (the same enum class and value); the hash and the order follow the
// underlying integer.
int32_t Enum_GetHashCode(EnumObject* self, const TavrecMethod*)
{
    return icalls::EnumCalls::GetHashCode(self);
}
// Every value follows null; a value of another class is refused.
int32_t Enum_CompareTo(EnumObject* self, TavrecObjectHeader* other, const TavrecMethod*)
{
    return other == nullptr ? 1 : icalls::EnumCalls::CompareValueTo(self, other);
}
ManagedClass<EnumObject> s_Enum(CoreLibrary(), "System", "Enum", [](ClassBuilder<EnumObject>& c) {
    c.Parent(ClassOf<ValueTypeObject>())
        .Abstract()
        .Override<&ManagedObject::ToStringBody>("ToString", &Enum_ToString)
        .Override<&ManagedObject::GetHashCodeBody>("GetHashCode", &Enum_GetHashCode)
        .Method("CompareTo", &Enum_CompareTo);
});

// Primitive values: one field "m_value" each, and System.Object's slots over the value (bodies
// declared on a struct receive the address of the value inside a box).
template <class V>
TavrecString* Primitive_ToString(V* self, const TavrecMethod*)
{
    V value = *self;
    // The branch is picked at compile time for each type. Characters need their own branch or 'A'
    // would print as 65. The unsigned 64-bit types must not reach the last branch, where
    // 18446744073709551615 would turn into -1; a UInt32 may, because 4294967295 fits in a signed
    // 64-bit integer. The bit cast compiles only where UIntPtr is 8 bytes wide.
    if constexpr (std::is_same_v<V, bool>)
        return String::New(value ? "True" : "False");
    else if constexpr (std::is_same_v<V, char16_t>)
        return String::FromUtf16(&value, 1);
    else if constexpr (std::is_same_v<V, float>)
        return FormatSingle(value);
    else if constexpr (std::is_same_v<V, double>)
        return FormatDouble(value);
    else if constexpr (std::is_same_v<V, IntPtr>)
        return FormatInt64(reinterpret_cast<intptr_t>(value.m_value));
    else if constexpr (std::is_same_v<V, UIntPtr> || std::is_same_v<V, uint64_t>)
        return String::New(IntegerText(std::bit_cast<uint64_t>(value), false).c_str());
    else
        return FormatInt64(static_cast<int64_t>(value));
}
// A boxed value equals a box of the same class holding the same value (NaN equals NaN).
template <class V>
bool Primitive_Equals(V* self, TavrecObjectHeader* other, const TavrecMethod*)
{
    // The class must match exactly, so a boxed Int32 of 5 does not equal a boxed Int64 of 5.
    if (other == nullptr || other->klass != ClassOf<V>())
        return false;
    const V& given = *static_cast<const V*>(Object::UnboxedData(other));
    // Bytes will not do for floating point: 0.0 and -0.0 are equal numbers with different bits,
    // and NaN has many bit patterns. The other types hold plain integer or pointer bits, so
    // comparing memory is exact.
    if constexpr (std::is_floating_point_v<V>)
        return DefaultEquals(given, *self);
    else
        return std::memcmp(&given, self, sizeof(V)) == 0;
}
// Must stay in step with Primitive_Equals: values that it calls equal have to give the same hash.
template <class V>
int32_t Primitive_GetHashCode(V* self, const TavrecMethod*)
{
    // IntPtr and UIntPtr are structs around one word, so their bits are taken out and hashed as a
    // signed 64-bit integer.
    if constexpr (std::is_same_v<V, IntPtr> || std::is_same_v<V, UIntPtr>)
        return DefaultHash(static_cast<int64_t>(std::bit_cast<intptr_t>(*self)));
    else
        return DefaultHash(*self);
}
// Shared by DescribePrimitive and the two pointer-sized structs, so all of them override the same
// three slots. The template keyword before Override is required because the builder's type depends
// on V; without it the angle bracket would be read as a comparison.
template <class V>
void DescribeObjectSlots(ClassBuilder<V>& c)
{
    c.template Override<&ManagedObject::ToStringBody>("ToString", &Primitive_ToString<V>)
        .template Override<&ManagedObject::EqualsBody>("Equals", &Primitive_Equals<V>)
        .template Override<&ManagedObject::GetHashCodeBody>("GetHashCode", &Primitive_GetHashCode<V>);
}
// A built-in C++ type has no member to point at, hence ValueField and not Field. Code is passed by
// hand and nothing here checks it against V, so each registration below must pair the two
// correctly.
template <class V, uint8_t Code>
void DescribePrimitive(ClassBuilder<V>& c)
{
    c.ElementTypeCode(Code).ValueField("m_value");
    DescribeObjectSlots(c);
}

// Void has no values, so it gets its type code but neither a field nor object slots.
ManagedClass<void> s_Void(CoreLibrary(), "System", "Void", [](ClassBuilder<void>& c) { c.ElementTypeCode(kTypeVoid); });
ManagedClass<bool> s_Boolean(CoreLibrary(), "System", "Boolean", &DescribePrimitive<bool, kTypeBoolean>);
ManagedClass<char16_t> s_Char(CoreLibrary(), "System", "Char", &DescribePrimitive<char16_t, kTypeChar>);
ManagedClass<int8_t> s_SByte(CoreLibrary(), "System", "SByte", &DescribePrimitive<int8_t, kTypeI1>);
ManagedClass<uint8_t> s_Byte(CoreLibrary(), "System", "Byte", &DescribePrimitive<uint8_t, kTypeU1>);
ManagedClass<int16_t> s_Int16(CoreLibrary(), "System", "Int16", &DescribePrimitive<int16_t, kTypeI2>);
ManagedClass<uint16_t> s_UInt16(CoreLibrary(), "System", "UInt16", &DescribePrimitive<uint16_t, kTypeU2>);
ManagedClass<int32_t> s_Int32(CoreLibrary(), "System", "Int32", &DescribePrimitive<int32_t, kTypeI4>);
ManagedClass<uint32_t> s_UInt32(CoreLibrary(), "System", "UInt32", &DescribePrimitive<uint32_t, kTypeU4>);
ManagedClass<int64_t> s_Int64(CoreLibrary(), "System", "Int64", &DescribePrimitive<int64_t, kTypeI8>);
ManagedClass<uint64_t> s_UInt64(CoreLibrary(), "System", "UInt64", &DescribePrimitive<uint64_t, kTypeU8>);
ManagedClass<float> s_Single(CoreLibrary(), "System", "Single", &DescribePrimitive<float, kTypeR4>);
ManagedClass<double> s_Double(CoreLibrary(), "System", "Double", &DescribePrimitive<double, kTypeR8>);
// Written out and not sent through DescribePrimitive, because this struct has a real m_value
// member whose address Field can take.
ManagedClass<IntPtr> s_IntPtr(CoreLibrary(), "System", "IntPtr", [](ClassBuilder<IntPtr>& c) {
    c.ElementTypeCode(kTypeI).Field("m_value", &IntPtr::m_value);
    DescribeObjectSlots(c);
});
ManagedClass<UIntPtr> s_UIntPtr(CoreLibrary(), "System", "UIntPtr", [](ClassBuilder<UIntPtr>& c) {
    c.ElementTypeCode(kTypeU).Field("m_value", &UIntPtr::m_value);
    DescribeObjectSlots(c);
});
// Registers three fields and no object slots of its own.
ManagedClass<TypedReference> s_TypedReference(CoreLibrary(), "System", "TypedReference", [](ClassBuilder<TypedReference>& c) {
    c.ElementTypeCode(kTypeTypedByRef)
        .Field("type", &TypedReference::type)
        .Field("value", &TypedReference::value)
        .Field("klass", &TypedReference::klass);
});

// System.String
bool String_Equals(TavrecString* self, TavrecObjectHeader* other, const TavrecMethod*)
{
    auto* text = static_cast<TavrecString*>(Object::AsInstanceOf(other, g_CoreClasses.stringClass));
    // The cast gives null for anything that is not a string, and that counts as unequal. The
    // lengths are compared before the characters so that memcmp never reads past the shorter
    // string. The length counts UTF-16 units, so 5 characters compare 10 bytes; the result is
    // exact and case-sensitive.
    return text != nullptr && text->length == self->length &&
           std::memcmp(text->chars, self->chars, sizeof(char16_t) * static_cast<size_t>(self->length)) == 0;
}
int32_t String_GetHashCode(TavrecString* self, const TavrecMethod*)
{
    return String::GetHash(self);
}
// Returns the same object, so no copy is made and the reference stays identical.
TavrecString* String_ToString(TavrecString* self, const TavrecMethod*)
{
    return self;
}
// The text given to Field is the managed name and can differ from the C++ member, as start_char
// does for chars. Lookups by field name use the text, so it must keep its spelling even if the
// member is renamed.
ManagedClass<TavrecString> s_String(CoreLibrary(), "System", "String", [](ClassBuilder<TavrecString>& c) {
    c.ElementTypeCode(kTypeString)
        .Sealed()
        .Field("length", &TavrecString::length)
        .Field("start_char", &TavrecString::chars)
        .Override<&ManagedObject::EqualsBody>("Equals", &String_Equals)
        .Override<&ManagedObject::GetHashCodeBody>("GetHashCode", &String_GetHashCode)
        .Override<&ManagedObject::ToStringBody>("ToString", &String_ToString);
});
ManagedClass<TavrecArray> s_Array(CoreLibrary(), "System", "Array", [](ClassBuilder<TavrecArray>& c) { c.Abstract(); });

// Delegates: the runtime fills method_ptr, invoke_impl, m_target and method.
ManagedClass<TavrecDelegate> s_Delegate(CoreLibrary(), "System", "Delegate", [](ClassBuilder<TavrecDelegate>& c) {
    // The managed names do not always follow the members: method_code is tied to receiver, and
    // m_target to target. Match them by the member pointer and not by how the names look.
    c.Abstract()
        .Field("method_ptr", &TavrecDelegate::methodPtr)
        .Field("invoke_impl", &TavrecDelegate::invokeImpl)
        .Field("m_target", &TavrecDelegate::target)
        .Field("method", &TavrecDelegate::method)
        .Field("delegate_trampoline", &TavrecDelegate::delegateTrampoline)
        .Field("method_code", &TavrecDelegate::receiver)
        .Field("method_info", &TavrecDelegate::methodInfo)
        .Field("original_method_info", &TavrecDelegate::originalMethodInfo)
        .Field("data", &TavrecDelegate::data);
});
ManagedClass<TavrecMulticastDelegate> s_MulticastDelegate(CoreLibrary(), "System", "MulticastDelegate",
                                                          [](ClassBuilder<TavrecMulticastDelegate>& c) {
                                                              // The parent supplies the fields registered for
                                                              // Delegate; only prev and kpm_next are added here.
                                                              c.Parent(ClassOf<TavrecDelegate>())
                                                                  .Abstract()
                                                                  .Field("prev", &TavrecMulticastDelegate::prev)
                                                                  .Field("kpm_next", &TavrecMulticastDelegate::kpmNext);
                                                          });

// System.Nullable`1 and its instances over the primitive values, so that code passing any of them
// (an asynchronous call's boxed argument) finds its class without an assembly declaring it.
ManagedClass<NullableDefinition> s_Nullable(CoreLibrary(), "System", "Nullable`1", [](ClassBuilder<NullableDefinition>& c) {
    // This is the open definition with its parameter T; the instances below are separate classes
    // over concrete types.
    c.GenericParameters({"T"});
});
template <class T>
using NullableInstance = ManagedClass<Nullable<T>>;
// Pasting the name gives each instance its own variable, so (int32_t, Int32) declares
// s_NullableInt32. All of them register under the same namespace and name as the definition, and
// what sets them apart is the C++ type and its DescribeInstance.
#define OVRIN_NULLABLE_INSTANCE(T, Name) \
    NullableInstance<T> s_Nullable##Name(CoreLibrary(), "System", "Nullable`1", &Nullable<T>::DescribeInstance);
// Covers the twelve primitives that go through DescribePrimitive; IntPtr and UIntPtr get no
// instance here.
OVRIN_NULLABLE_INSTANCE(bool, Boolean)
OVRIN_NULLABLE_INSTANCE(char16_t, Char)
OVRIN_NULLABLE_INSTANCE(int8_t, SByte)
OVRIN_NULLABLE_INSTANCE(uint8_t, Byte)
OVRIN_NULLABLE_INSTANCE(int16_t, Int16)
OVRIN_NULLABLE_INSTANCE(uint16_t, UInt16)
OVRIN_NULLABLE_INSTANCE(int32_t, Int32)
OVRIN_NULLABLE_INSTANCE(uint32_t, UInt32)
OVRIN_NULLABLE_INSTANCE(int64_t, Int64)
OVRIN_NULLABLE_INSTANCE(uint64_t, UInt64)
OVRIN_NULLABLE_INSTANCE(float, Single)
OVRIN_NULLABLE_INSTANCE(double, Double)
#undef OVRIN_NULLABLE_INSTANCE

// System.Exception and the standard exceptions: every factory runs the parameterless constructor.
void Exception_ctor(TavrecException*, const TavrecMethod*)
{
}
// Registered as a virtual member, so a derived exception can put its own message getter in this
// place.
const MemberRegistrar<TavrecException, &TavrecException::get_MessageBody, MemberKind::Virtual> s_ExceptionGetMessage{1, "get_Message"};
// Derived exceptions build on these fields through their parent. The member behind trace_ips is
// the array that the unhandled-exception log walks for its frames, and the one behind message is
// what get_Message returns.
ManagedClass<TavrecException> s_Exception(CoreLibrary(), "System", "Exception", [](ClassBuilder<TavrecException>& c) {
    c.Constructor(&Exception_ctor)
        .Field("trace_ips", &TavrecException::traceIps)
        .Field("inner_exception", &TavrecException::innerException)
        .Field("message", &TavrecException::message)
        .Field("help_link", &TavrecException::helpLink)
        .Field("class_name", &TavrecException::className)
        .Field("stack_trace", &TavrecException::stackTrace)
        .Field("_remoteStackTraceString", &TavrecException::remoteStackTraceString)
        .Field("remote_stack_index", &TavrecException::remoteStackIndex)
        .Field("hresult", &TavrecException::hresult)
        .Field("source", &TavrecException::source)
        .Field("_data", &TavrecException::data);
});

// Constructors are not inherited in the managed type system, so each class registers the shared
// empty body for itself. Parent decides which catch clauses accept the exception: an
// OverflowException is also caught as ArithmeticException, SystemException and Exception.
template <class T, class Parent>
void DescribeException(ClassBuilder<T>& c)
{
    c.Parent(ClassOf<Parent>()).Constructor(&Exception_ctor);
}

// The only class here that sits directly under Exception; all the exceptions below descend from
// it, directly or through another class.
ManagedClass<SystemException> s_SystemException(CoreLibrary(), "System", "SystemException", &DescribeException<SystemException, TavrecException>);
// Needs its own function because it adds a field. ArgumentNullException and
// ArgumentOutOfRangeException name it as their parent and so have param_name without registering
// it.
ManagedClass<ArgumentException> s_ArgumentException(CoreLibrary(), "System", "ArgumentException", [](ClassBuilder<ArgumentException>& c) {
    DescribeException<ArgumentException, SystemException>(c);
    c.Field("param_name", &ArgumentException::paramName);
});
ManagedClass<ArgumentNullException> s_ArgumentNull(CoreLibrary(), "System", "ArgumentNullException", &DescribeException<ArgumentNullException, ArgumentException>);
ManagedClass<ArgumentOutOfRangeException> s_ArgumentOutOfRange(CoreLibrary(), "System", "ArgumentOutOfRangeException",
                                                                &DescribeException<ArgumentOutOfRangeException, ArgumentException>);
ManagedClass<ArithmeticException> s_Arithmetic(CoreLibrary(), "System", "ArithmeticException", &DescribeException<ArithmeticException, SystemException>);
ManagedClass<OverflowException> s_Overflow(CoreLibrary(), "System", "OverflowException", &DescribeException<OverflowException, ArithmeticException>);
ManagedClass<TypeInitializationException> s_TypeInitialization(CoreLibrary(), "System", "TypeInitializationException",
                                                               &DescribeException<TypeInitializationException, SystemException>);
ManagedClass<InvalidCastException> s_InvalidCast(CoreLibrary(), "System", "InvalidCastException", &DescribeException<InvalidCastException, SystemException>);
ManagedClass<IndexOutOfRangeException> s_IndexOutOfRange(CoreLibrary(), "System", "IndexOutOfRangeException",
                                                         &DescribeException<IndexOutOfRangeException, SystemException>);
// Parent of the two exceptions that follow, so a handler for TypeLoadException also receives a
// missing entry point or library.
ManagedClass<TypeLoadException> s_TypeLoad(CoreLibrary(), "System", "TypeLoadException", &DescribeException<TypeLoadException, SystemException>);
ManagedClass<EntryPointNotFoundException> s_EntryPointNotFound(CoreLibrary(), "System", "EntryPointNotFoundException",
                                                               &DescribeException<EntryPointNotFoundException, TypeLoadException>);
ManagedClass<DllNotFoundException> s_DllNotFound(CoreLibrary(), "System", "DllNotFoundException", &DescribeException<DllNotFoundException, TypeLoadException>);
ManagedClass<FormatException> s_Format(CoreLibrary(), "System", "FormatException", &DescribeException<FormatException, SystemException>);
ManagedClass<NotSupportedException> s_NotSupported(CoreLibrary(), "System", "NotSupportedException", &DescribeException<NotSupportedException, SystemException>);
ManagedClass<ArrayTypeMismatchException> s_ArrayTypeMismatch(CoreLibrary(), "System", "ArrayTypeMismatchException",
                                                             &DescribeException<ArrayTypeMismatchException, SystemException>);
ManagedClass<InvalidOperationException> s_InvalidOperation(CoreLibrary(), "System", "InvalidOperationException",
                                                           &DescribeException<InvalidOperationException, SystemException>);
// The managed namespace comes only from this text; the C++ type lives in corlib like the others. A
// lookup by name has to give "System.Threading" and not "System".
ManagedClass<ThreadInterruptedException> s_ThreadInterrupted(CoreLibrary(), "System.Threading", "ThreadInterruptedException",
                                                             &DescribeException<ThreadInterruptedException, SystemException>);
ManagedClass<ThreadStateException> s_ThreadState(CoreLibrary(), "System.Threading", "ThreadStateException", &DescribeException<ThreadStateException, SystemException>);
ManagedClass<SynchronizationLockException> s_SynchronizationLock(CoreLibrary(), "System.Threading", "SynchronizationLockException",
                                                                 &DescribeException<SynchronizationLockException, SystemException>);
ManagedClass<MemberAccessException> s_MemberAccess(CoreLibrary(), "System", "MemberAccessException", &DescribeException<MemberAccessException, SystemException>);
ManagedClass<MissingMemberException> s_MissingMember(CoreLibrary(), "System", "MissingMemberException", &DescribeException<MissingMemberException, MemberAccessException>);
// The deepest chain here: MissingMethodException, MissingMemberException, MemberAccessException,
// SystemException, Exception.
ManagedClass<MissingMethodException> s_MissingMethod(CoreLibrary(), "System", "MissingMethodException", &DescribeException<MissingMethodException, MissingMemberException>);
ManagedClass<TargetException> s_Target(CoreLibrary(), "System.Reflection", "TargetException", &DescribeException<TargetException, SystemException>);
ManagedClass<NullReferenceException> s_NullReference(CoreLibrary(), "System", "NullReferenceException", &DescribeException<NullReferenceException, SystemException>);
ManagedClass<KeyNotFoundException> s_KeyNotFound(CoreLibrary(), "System.Collections.Generic", "KeyNotFoundException",
                                                  &DescribeException<KeyNotFoundException, SystemException>);
ManagedClass<CryptographicException> s_Cryptographic(CoreLibrary(), "System.Security.Cryptography", "CryptographicException",
                                                     &DescribeException<CryptographicException, SystemException>);
ManagedClass<SecurityException> s_Security(CoreLibrary(), "System.Security", "SecurityException",
                                           &DescribeException<SecurityException, SystemException>);

// The shared constructor does nothing, so constructing this exception asks for no memory beyond
// the object itself.
ManagedClass<OutOfMemoryException> s_OutOfMemory(CoreLibrary(), "System", "OutOfMemoryException", &DescribeException<OutOfMemoryException, SystemException>);
}
}
