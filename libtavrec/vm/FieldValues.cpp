// Field values by record.

#include "libtavrec/vm/FieldValues.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"

#include <cstring>
#include <string>
#include <vector>

namespace tavrec::vm::Field
{
namespace
{
// Kinds whose value is a single pointer, copied as it stands. Generic instances are not listed
// because CopyValue first turns them into a value type or a class.
bool IsReferenceCode(uint8_t kind)
{
    switch (kind)
    {
    case kTypeString:
    case kTypePointer:
    case kTypeClass:
    case kTypeArray:
    case 0x1b: // function pointer
    case kTypeObject:
    case kTypeSzArray:
        return true;
    default:
        return false;
    }
}

// Callers must rule out offset -1 and initialise the parent class before they use the address.
char* StaticAddress(const TavrecField* field)
{
    return static_cast<char*>(field->parent->staticFields) + field->offset;
}
}

// Narrows the kind first (an enum to its underlying type, a generic instance to a value type or a
// class), then copies by primitive width, by struct size or as one reference. The order matters,
// since each later test relies on the narrowed kind.
void CopyValue(const TavrecType* type, void* destination, const void* source, bool sourceIsAddress)
{
    if (type->byReference)
    {
        *static_cast<const void**>(destination) = source;
        return;
    }
    uint8_t kind = static_cast<uint8_t>(type->kind);
    const TavrecClass* valueClass = nullptr;
    if (kind == kTypeValueType)
    {
        valueClass = static_cast<const TavrecClass*>(type->data);
        if (valueClass->isEnum)
        {
            // An enum is copied as its underlying integer: one declared over int goes on as an
            // int. Clearing valueClass marks that it is no longer handled as a struct.
            kind = static_cast<uint8_t>(valueClass->elementClass->byValueType.kind);
            valueClass = nullptr;
        }
    }
    else if (kind == kTypeGenericInst)
    {
        const TavrecGenericClass* genericClass = Type::GetGenericClass(type);
        if (genericClass->typeDefinition->isValueType)
        {
            kind = kTypeValueType;
            valueClass = genericClass->cachedClass;
        }
        else
            kind = kTypeClass;
    }
    // Native integers are one word here; the constant decoder below still leaves them alone.
    size_t width = kind == kTypeI || kind == kTypeU ? sizeof(void*) : Type::PrimitiveWidth(kind);
    if (width != 0)
    {
        if (source != nullptr)
            std::memcpy(destination, source, width);
        else
            std::memset(destination, 0, width);
        return;
    }
    if (kind == kTypeValueType && valueClass != nullptr)
    {
        // instanceSize includes the object header, which a bare value does not have. If the header
        // takes 16 bytes, an instanceSize of 28 means 12 bytes to copy.
        size_t size = valueClass->instanceSize - kObjectHeaderSize;
        if (source != nullptr)
            std::memcpy(destination, source, size);
        else
            std::memset(destination, 0, size);
        return;
    }
    if (IsReferenceCode(kind))
    {
        const void* reference = source;
        // On a read, source is the slot that holds the reference, so it is dereferenced; on a
        // write, it is the reference itself. Only reads mark arrays as shared, and only for kinds
        // that can hold an array: strings and raw pointers are left out.
        if (sourceIsAddress)
        {
            reference = source != nullptr ? *static_cast<const void* const*>(source) : nullptr;
            // A field read hands the reference out: a collection's storage is no longer its own.
            if (kind == kTypeSzArray || kind == kTypeArray || kind == kTypeObject || kind == kTypeClass)
                Array::MarkSharedIfArray(static_cast<TavrecObjectHeader*>(const_cast<void*>(reference)));
        }
        *static_cast<const void**>(destination) = reference;
    }
}

void GetInstanceValue(const TavrecObjectHeader* object, const TavrecField* field, void* destination)
{
    // Offsets count from the start of the object, header included. The object is not checked for
    // null.
    CopyValue(field->type, destination, reinterpret_cast<const char*>(object) + field->offset, true);
}

void SetInstanceValue(TavrecObjectHeader* object, const TavrecField* field, const void* value)
{
    CopyValue(field->type, reinterpret_cast<char*>(object) + field->offset, value, false);
}

const TavrecFieldDefaultValue* GetDefaultValueEntry(const TavrecField* field)
{
    // The list ends with a null entry and may itself be null. Entries match by the address of the
    // field record, so a copy of a record finds nothing.
    const TavrecFieldDefaultValue** values = field->parent->fieldDefaultValues;
    for (size_t i = 0; values != nullptr && values[i] != nullptr; ++i)
        if (values[i]->field == field)
            return values[i];
    return nullptr;
}

const void* GetDefaultValueData(const TavrecField* field)
{
    // The flags are tested first, which spares the linear search for fields that have neither kind
    // of data.
    if (!(field->type->attributes & (kFieldAttrHasDefault | kFieldAttrHasRva)))
        return nullptr;
    const TavrecFieldDefaultValue* entry = GetDefaultValueEntry(field);
    return entry != nullptr ? entry->data : nullptr;
}

int32_t DecodeDefaultValue(uint8_t kind, const void* stored, void* destination)
{
    if (size_t width = Type::PrimitiveWidth(kind); width != 0)
    {
        // Copied as bytes, so the stored constant need not be aligned. stored must not be null
        // here, unlike in the string case.
        std::memcpy(destination, stored, width);
        return 0;
    }
    switch (kind)
    {
    case kTypeString:
    {
        TavrecString* string = nullptr;
        if (stored != nullptr)
        {
            // A string constant is UTF-16 closed by a zero unit: 'a', 'b', 0 gives length 2. Text
            // after an embedded zero would be cut off.
            const auto* units = static_cast<const char16_t*>(stored);
            int32_t length = 0;
            while (units[length] != 0)
                ++length;
            string = String::NewFromUtf16(units, length);
        }
        *static_cast<TavrecString**>(destination) = string;
        return 0;
    }
    // A constant of these types can only be null, so the stored bytes are not looked at.
    case kTypeClass:
    case kTypeGenericInst:
    case kTypeObject:
    case kTypeSzArray:
        *static_cast<void**>(destination) = nullptr;
        return 0;
    default:
        // The destination is left untouched, so a caller that ignores the result keeps what it
        // held before.
        return -1;
    }
}

void GetStaticValue(const TavrecField* field, void* destination)
{
    // A literal has no storage in the static block. The type recorded with the constant, not the
    // field's own type, selects the decoding; without an entry the destination stays unchanged.
    if (field->type->attributes & kFieldAttrLiteral)
    {
        if (const TavrecFieldDefaultValue* entry = GetDefaultValueEntry(field))
            DecodeDefaultValue(static_cast<uint8_t>(entry->type->kind), entry->data, destination);
        return;
    }
    Class::EnsureInitialized(field->parent);
    // Offset -1 means the field has no place in the static block. The null source makes CopyValue
    // write zero or null.
    CopyValue(field->type, destination, field->offset == -1 ? nullptr : StaticAddress(field), true);
}

// Finds the address of the value in a decoded constant, the static block or the object, then boxes
// from it. The object is read only for instance fields, so it may be null for static and literal
// ones.
TavrecObjectHeader* GetValueBoxed(const TavrecField* field, TavrecObjectHeader* object)
{
    TavrecClass* valueClass = Class::FromTypeRecord(field->type);
    if (valueClass == nullptr)
        return nullptr;
    const void* value = nullptr;
    // Declared out here because value points into this buffer until BoxValue has run.
    std::vector<uint8_t> constant;
    if (field->type->attributes & kFieldAttrLiteral)
    {
        const TavrecFieldDefaultValue* entry = GetDefaultValueEntry(field);
        if (entry == nullptr)
            return nullptr;
        // Among literals of reference types only a string has content; any other gives null.
        if (!valueClass->isValueType)
        {
            TavrecObjectHeader* string = nullptr;
            if (entry->type->kind == kTypeString)
                DecodeDefaultValue(kTypeString, entry->data, &string);
            return string;
        }
        Class::EnsureInitialized(valueClass);
        // The buffer is longer than the value by the size of the header and starts zeroed, so a
        // constant that DecodeDefaultValue does not decode is boxed as zero.
        constant.assign(valueClass->instanceSize, 0);
        DecodeDefaultValue(static_cast<uint8_t>(entry->type->kind), entry->data, constant.data());
        value = constant.data();
    }
    else if (field->type->attributes & kFieldAttrStatic)
    {
        if (field->offset == -1)
            return nullptr;
        Class::EnsureInitialized(field->parent);
        // Run before the block is read, so that values assigned by the static constructor are
        // seen.
        Runtime::EnsureClassConstructorRan(field->parent);
        value = StaticAddress(field);
    }
    else
        value = reinterpret_cast<const char*>(object) + field->offset;
    // For a reference type, value is the address of the slot, hence the dereference. Literals of
    // reference types have already returned above.
    if (!valueClass->isValueType) // as CopyValue: the reference read leaves the holder's code
        Array::MarkSharedIfArray(*static_cast<TavrecObjectHeader* const*>(value));
    return Object::BoxValue(valueClass, value);
}
}
