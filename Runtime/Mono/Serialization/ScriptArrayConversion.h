#pragma once
// Array and List fields of script instances: the field's current array (for a List its backing
// array and element count), and the conversions between managed arrays and the native vectors the
// transfers work on. Object references resolve through the bridge's wrapper lookups and are
// checked against the class the field declares.

#include "Runtime/Mono/Serialization/SerializationCommands.h"

#include <cstdint>
#include <string>
#include <vector>

class ScriptArrayFieldAccessor
{
public:
    // For the array or List field of the command in the context's instance. A null List field
    // yields a new List that Set stores into the field.
    ScriptArrayFieldAccessor(const ScriptTransferContext& context, const SerializationCommand& command);

    // (null, -1) without an array; a List's count is its element count, not its capacity.
    ScriptingArrayRef Get() const;
    // Stores the array into the field; for a List also its count and the List into the field.
    void Set(const ScriptingArrayRef& array) const;
    TavrecClass* GetElementClass() const { return m_ElementClass; }

    // The object in a class-typed field of the context's instance; null without an instance. A
    // null field gets a new default-constructed object of the field's class, stored into the field
    // when store is set.
    static TavrecObjectHeader* GetOrCreateFieldObject(const ScriptTransferContext& context, int32_t offset,
                                                      TavrecClass* fieldClass, bool store);

private:
    const TavrecField* m_ArrayField = nullptr;
    void* m_Holder = nullptr; // the instance (or raw struct data), or the List object
    bool m_HolderIsObject = true;
    TavrecClass* m_ElementClass = nullptr;
    const TavrecField* m_SizeField = nullptr; // List only
    const ScriptTransferContext* m_Owner = nullptr;
    int32_t m_ListFieldOffset = 0;
};

// The wrapper of the object with the instance ID when it is of the declared class; null for 0, a
// missing object, or one of another class (logged: a stale or crafted file must not plant a
// wrapper of the wrong type in a field).
TavrecObjectHeader* InstanceIDToScriptingWrapper(int32_t instanceID, uint32_t transferOptions, TavrecClass* declaredClass,
                                                 const char* fieldName);
int32_t ScriptingWrapperInstanceID(TavrecObjectHeader* wrapper);

// Elements of a managed array as raw bytes of elementSize each (value types of the same bytes
// natively), and back into the reference (a new array when the count differs).
void ArrayToVector(const ScriptingArrayRef& array, uint32_t elementSize, std::vector<uint8_t>& vector);
void VectorToArray(const uint8_t* elements, int32_t count, uint32_t elementSize, ScriptingArrayRef& array, TavrecClass* elementClass);
// Strings as UTF-8, up to the first zero; a null element is empty.
void ArrayToVector(const ScriptingArrayRef& array, std::vector<std::string>& vector);
void VectorToArray(const std::vector<std::string>& vector, ScriptingArrayRef& array, TavrecClass* elementClass);
// Object references as instance IDs (0 for null).
void ArrayToVector(const ScriptingArrayRef& array, std::vector<int32_t>& instanceIDs);
void VectorToArray(const std::vector<int32_t>& instanceIDs, ScriptingArrayRef& array, TavrecClass* elementClass,
                   uint32_t transferOptions, const char* fieldName);

// Makes the reference's array hold count elements: a new one of the element class when the count
// differs (old elements are not kept).
void ResizeScriptArray(ScriptingArrayRef& array, int32_t count, TavrecClass* elementClass);
// Whether the array's elements lie back to back at elementSize each (count > 0).
bool ScriptArrayHoldsPackedElements(const ScriptingArrayRef& array, uint32_t elementSize);
// Element i of an array: its address (value types) or the object in its slot.
void* ScriptArrayElementAddress(TavrecArray* array, int32_t index);

// Managed strings to and from UTF-8 (null reads as empty; the text ends at its first zero). The
// native string is assigned the converted text, an empty result clearing it.
void AssignScriptStringToNative(TavrecString* string, std::string& native);
TavrecString* ScriptStringFromUtf8(const std::string& text);
