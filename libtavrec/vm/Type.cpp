// Type kind tests and the type-name writer.

#include "libtavrec/vm/Type.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"

#include <cstdio>
#include <cstring>

namespace tavrec::vm::Type
{
namespace
{
const TavrecType* ElementTypeOf(const TavrecType* type)
{
    if (type->kind == kTypeArray)
        return static_cast<const TavrecArrayType*>(type->data)->elementType;
    return static_cast<const TavrecType*>(type->data);
}

bool IsGenericParameter(const TavrecType* type)
{
    return type->kind == kTypeVar || type->kind == kTypeMethodVar;
}
}

TavrecClass* GetClass(const TavrecType* type)
{
    switch (type->kind)
    {
    case kTypeObject:
        return type->data != nullptr ? static_cast<TavrecClass*>(const_cast<void*>(type->data)) : g_CoreClasses.objectClass;
    case kTypeGenericInst:
        return GetGenericClass(type)->cachedClass;
    case kTypeSzArray:
    {
        TavrecClass* element = GetClass(ElementTypeOf(type));
        return element != nullptr ? Array::GetArrayClass(element, 1, false) : nullptr;
    }
    case kTypeArray:
    {
        TavrecClass* element = GetClass(ElementTypeOf(type));
        uint8_t rank = static_cast<const TavrecArrayType*>(type->data)->rank;
        return element != nullptr ? Array::GetArrayClass(element, rank, true) : nullptr;
    }
    case kTypeVar:
    case kTypeMethodVar:
    case kTypePointer:
        return nullptr;
    default:
        return static_cast<TavrecClass*>(const_cast<void*>(type->data));
    }
}

TavrecClass* GetClassOrElementClass(const TavrecType* type)
{
    if (type->kind == kTypeSzArray || type->kind == kTypeArray)
        return GetClass(ElementTypeOf(type));
    return static_cast<TavrecClass*>(const_cast<void*>(type->data));
}

size_t PrimitiveWidth(uint8_t kind)
{
    switch (kind)
    {
    case kTypeBoolean:
    case kTypeI1:
    case kTypeU1:
        return 1;
    case kTypeChar:
    case kTypeI2:
    case kTypeU2:
        return 2;
    case kTypeI4:
    case kTypeU4:
    case kTypeR4:
        return 4;
    case kTypeI8:
    case kTypeU8:
    case kTypeR8:
        return 8;
    default:
        return 0;
    }
}

bool IsEnum(const TavrecType* type)
{
    if (type->kind == kTypeValueType)
        return static_cast<const TavrecClass*>(type->data)->isEnum != 0;
    if (type->kind == kTypeGenericInst)
        return GetGenericClass(type)->typeDefinition->isEnum != 0;
    return false;
}

const TavrecType* GetUnderlyingType(const TavrecType* type)
{
    if (type->byReference || !IsEnum(type))
        return type;
    const TavrecClass* klass = type->kind == kTypeValueType ? static_cast<const TavrecClass*>(type->data)
                                                            : GetGenericClass(type)->typeDefinition;
    return &klass->elementClass->byValueType;
}

bool IsGenericInstanceOfValueType(const TavrecType* type)
{
    return GetGenericClass(type)->typeDefinition->isValueType != 0;
}

bool IsReference(const TavrecType* type)
{
    if (type == nullptr)
        return false;
    switch (type->kind)
    {
    case kTypeString:
    case kTypeClass:
    case kTypeArray:
    case kTypeObject:
    case kTypeSzArray:
        return true;
    case kTypeGenericInst:
        return !IsGenericInstanceOfValueType(type);
    default:
        return false;
    }
}

bool IsStruct(const TavrecType* type)
{
    if (type->byReference)
        return false;
    if (type->kind == kTypeValueType)
        return !IsEnum(type);
    if (type->kind == kTypeTypedByRef)
        return true;
    if (type->kind == kTypeGenericInst)
        return IsGenericInstanceOfValueType(type) && !IsEnum(type);
    return false;
}

std::string GetAssemblyDisplayName(const TavrecAssembly* assembly)
{
    const TavrecAssemblyName& name = assembly->name;
    char version[64];
    std::snprintf(version, sizeof(version), ", Version=%u.%u.%u.%u", name.major, name.minor, name.build, name.revision);
    std::string out = name.name;
    out += version;
    out += ", Culture=";
    out += name.culture != nullptr && name.culture[0] != '\0' ? name.culture : "neutral";
    out += ", PublicKeyToken=";
    if (name.publicKeyToken[0] == 0)
        out += "null";
    for (size_t i = 0; i < sizeof(name.publicKeyToken) && name.publicKeyToken[i] != 0; ++i)
    {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", name.publicKeyToken[i]);
        out += hex;
    }
    if (name.flags & 0x100)
        out += ", Retargetable=Yes";
    return out;
}

namespace
{
void AppendAssemblyOf(std::string& out, const TavrecClass* klass)
{
    if (klass != nullptr && klass->image != nullptr && klass->image->assembly != nullptr)
    {
        out += ", ";
        out += GetAssemblyDisplayName(klass->image->assembly);
    }
}

void AppendByReference(std::string& out, const TavrecType* type)
{
    if (type->byReference)
        out += '&';
}
}

void AppendName(std::string& out, const TavrecType* type, TypeNameFormat format, bool declaringMode)
{
    TypeNameFormat inner = format == kTypeNameAssemblyQualified ? kTypeNameFull : format;
    switch (type->kind)
    {
    case kTypePointer:
        AppendName(out, ElementTypeOf(type), inner, false);
        out += '*';
        AppendByReference(out, type);
        if (format == kTypeNameAssemblyQualified)
            AppendAssemblyOf(out, GetClassOrElementClass(ElementTypeOf(type)));
        return;
    case kTypeVar:
    case kTypeMethodVar:
        AppendByReference(out, type);
        return;
    case kTypeArray:
    {
        const TavrecArrayType* array = static_cast<const TavrecArrayType*>(type->data);
        AppendName(out, array->elementType, inner, false);
        out += '[';
        if (array->rank == 1)
            out += '*';
        else
            out.append(array->rank - 1u, ',');
        out += ']';
        AppendByReference(out, type);
        if (format == kTypeNameAssemblyQualified)
            AppendAssemblyOf(out, GetClassOrElementClass(type));
        return;
    }
    case kTypeSzArray:
        AppendName(out, ElementTypeOf(type), inner, false);
        out += "[]";
        AppendByReference(out, type);
        if (format == kTypeNameAssemblyQualified)
            AppendAssemblyOf(out, GetClassOrElementClass(type));
        return;
    default:
        break;
    }

    const TavrecClass* klass = type->kind == kTypeGenericInst ? GetGenericClass(type)->typeDefinition : GetClass(type);
    if (klass == nullptr)
        return;
    if (klass->declaringClass != nullptr)
    {
        AppendName(out, &klass->declaringClass->byValueType, format, true);
        out += format == kTypeNameDisplay ? '.' : '+';
    }
    else if (klass->nameSpace != nullptr && klass->nameSpace[0] != '\0')
    {
        out += klass->nameSpace;
        out += '.';
    }
    const char* name = klass->name;
    const char* backtick = format == kTypeNameDisplay ? std::strchr(name, '`') : nullptr;
    out.append(name, backtick != nullptr ? static_cast<size_t>(backtick - name) : std::strlen(name));
    if (declaringMode)
        return;

    if (type->kind == kTypeGenericInst)
    {
        const TavrecGenericInstance* arguments = GetGenericClass(type)->context.classInstance;
        out += format == kTypeNameDisplay ? '<' : '[';
        for (uint32_t i = 0; arguments != nullptr && i < arguments->typeArgumentCount; ++i)
        {
            if (i > 0)
                out += ',';
            const TavrecType* argument = arguments->typeArguments[i];
            if (format == kTypeNameDisplay || format == kTypeNameReflection)
            {
                AppendName(out, argument, format, false);
                continue;
            }
            bool bracket = !IsGenericParameter(argument);
            if (bracket)
                out += '[';
            AppendName(out, argument, kTypeNameAssemblyQualified, false);
            if (bracket)
                out += ']';
        }
        out += format == kTypeNameDisplay ? '>' : ']';
    }
    else if (klass->genericContainer != nullptr && (format == kTypeNameDisplay || format == kTypeNameReflection))
    {
        out += format == kTypeNameDisplay ? '<' : '[';
        for (uint32_t i = 0; i < klass->genericContainer->ParameterCount(); ++i)
        {
            if (i > 0)
                out += ',';
            out += klass->genericContainer->parameters[i].name;
        }
        out += format == kTypeNameDisplay ? '>' : ']';
    }
    AppendByReference(out, type);
    if (format == kTypeNameAssemblyQualified)
        AppendAssemblyOf(out, klass);
}

std::string GetName(const TavrecType* type, TypeNameFormat format)
{
    std::string out;
    AppendName(out, type, format, false);
    return out;
}
}
