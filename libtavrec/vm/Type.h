#pragma once
// Type records: kind tests, the class behind a type, and the writer of type names in four formats.

#include "libtavrec/vm/Metadata.h"

#include <string>

namespace tavrec::vm
{
enum TypeNameFormat : int32_t
{
    kTypeNameDisplay = 0,           // "Outer.Inner", "List<System.Int32>"
    kTypeNameReflection = 1,        // "Outer+Inner", "List`1[System.Int32]"
    kTypeNameFull = 2,              // arguments assembly-qualified in brackets
    kTypeNameAssemblyQualified = 3, // as full, then ", " and the assembly display name
};

namespace Type
{
inline uint8_t GetKind(const TavrecType* type) { return static_cast<uint8_t>(type->kind); }
// The class of a class, value-type or object record (object with null data: System.Object); the
// cached class of a generic instance.
TavrecClass* GetClass(const TavrecType* type);
// As GetClass, looking through vectors and general arrays to their element class.
TavrecClass* GetClassOrElementClass(const TavrecType* type);
// An enum's underlying integer type; any other type unchanged.
const TavrecType* GetUnderlyingType(const TavrecType* type);
bool IsReference(const TavrecType* type);
bool IsStruct(const TavrecType* type);
bool IsGenericInstanceOfValueType(const TavrecType* type);
inline const TavrecGenericClass* GetGenericClass(const TavrecType* type)
{
    return static_cast<const TavrecGenericClass*>(type->data);
}
bool IsEnum(const TavrecType* type);
// Bytes of one value of a fixed-width primitive code (bool, char, integers, floats); 0 for others.
size_t PrimitiveWidth(uint8_t kind);

void AppendName(std::string& out, const TavrecType* type, TypeNameFormat format, bool declaringMode);
std::string GetName(const TavrecType* type, TypeNameFormat format);
// "name, Version=a.b.c.d, Culture=neutral, PublicKeyToken=null".
std::string GetAssemblyDisplayName(const TavrecAssembly* assembly);
}
}
