#pragma once
// What the four passes' callbacks share: the object reference the engine's transfers understand,
// the walk over the elements of an array of nested classes, and the stream order of a matrix.

#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"
#include "libtavrec/api/RuntimeApi.h"

#include <cstdint>
#include <cstring>
#include <string>

// An object reference as the engine transfers move one: an instance ID, written as m_FileID and
// m_PathID (converted when the transfer works on a file).
struct ScriptObjectReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Object>"; }
};

template <class Transfer>
Transfer& TransferOf(const ScriptTransferContext& context)
{
    return *static_cast<Transfer*>(context.transfer);
}

// The managed reference stored in a reference-typed field.
template <class T = TavrecObjectHeader>
T*& ScriptReferenceField(const ScriptTransferContext& context, const SerializationCommand& command)
{
    return *static_cast<T**>(ScriptFieldAddress(context, command.field.offset));
}

// What a nested class field's commands run against: the struct's data inside the instance, the
// object in a class field (a null field gets a new default-constructed object, stored into the
// field), or, without an instance, nothing (as an object).
struct ScriptNestedInstance
{
    bool isObject;
    void* instance;
};
inline ScriptNestedInstance GetNestedInstance(const SerializationCommand& command, const ScriptTransferContext& context)
{
    if (context.instance == nullptr)
        return {true, nullptr};
    if (command.field.typeCode == tavrec::vm::kTypeValueType)
        return {false, ScriptFieldAddress(context, command.field.offset)};
    return {true, ScriptArrayFieldAccessor::GetOrCreateFieldObject(context, command.field.offset, command.field.fieldClass, true)};
}

// Runs the nested commands that follow a group or nested-array command once per element of the
// array, each element bound in place (value types) or as its object; a null class element is
// replaced by a new default-constructed object stored into the array.
template <class PerElement>
void ForEachNestedArrayElement(const ScriptingArrayRef& array, TavrecClass* elementClass, PerElement&& perElement)
{
    const bool valueElements = tavrec::api::ClassIsValueType(elementClass);
    for (int32_t i = 0; i < array.count; ++i)
    {
        void* element = ScriptArrayElementAddress(array.array, i);
        if (valueElements)
        {
            perElement(false, element);
            continue;
        }
        auto*& slot = *static_cast<TavrecObjectHeader**>(element);
        if (slot == nullptr)
            slot = NewScriptObject(elementClass);
        perElement(true, static_cast<void*>(slot));
    }
}

// Memory holds a matrix column by column; the stream holds e00, e01, ... e33, row by row.
inline void MatrixToStreamOrder(const void* memory, float stream[16])
{
    float columns[16];
    std::memcpy(columns, memory, sizeof(columns));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            stream[row * 4 + column] = columns[column * 4 + row];
}
inline void MatrixFromStreamOrder(const float stream[16], void* memory)
{
    float columns[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            columns[column * 4 + row] = stream[row * 4 + column];
    std::memcpy(memory, columns, sizeof(columns));
}
