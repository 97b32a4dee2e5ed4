/*
 * Moves script array, List, string and object-reference data between managed memory and the native
 * vectors the script passes work on. ScriptArrayFieldAccessor finds the slot that holds an array:
 * Get hands out the array with its count, the caller converts it through the ArrayToVector and
 * VectorToArray overloads, and Set puts the result back. A count of -1 marks a missing array,
 * which converts like an empty one. References cross as instance IDs through the lookups of
 * GetScriptWrapperLookups and come out as null or 0 while no lookup is installed.
 */
#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"

#include "Runtime/Mono/Serialization/ScriptSerializationEnvironment.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/utils/Utf8.h"
#include "libtavrec/vm/Array.h"

#include <cstring>

using namespace tavrec;

namespace
{
// Field offsets count from the start of an object, header included. Raw struct data has no header,
// so its base is moved back by the header size: with a 16-byte header, a field at offset 24 lies
// at byte 8 of the struct data.
template <class T>
T& SlotAt(void* holder, bool holderIsObject, int32_t offset)
{
    char* base = static_cast<char*>(holder) - (holderIsObject ? 0 : int32_t(vm::kObjectHeaderSize));
    return *reinterpret_cast<T*>(base + offset);
}

TavrecObjectHeader*& ElementSlot(TavrecArray* array, int32_t index)
{
    return *static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(array, index));
}

uint32_t ElementStride(TavrecArray* array)
{
    return uint32_t(api::ClassElementSize(api::ObjectClass(array)));
}
}

// A plain array sits directly in a field of the instance. Any other type code is taken for a List,
// whose array and size are fields of the List object; that object becomes the holder and counts as
// an object even when the instance is raw struct data.
ScriptArrayFieldAccessor::ScriptArrayFieldAccessor(const ScriptTransferContext& context, const SerializationCommand& command)
    : m_ElementClass(command.field.transferClass)
{
    if (command.field.typeCode == vm::kTypeSzArray)
    {
        m_ArrayField = command.field.field;
        m_Holder = context.instance;
        m_HolderIsObject = context.isObject;
        return;
    }
    TavrecClass* listClass = command.field.fieldClass;
    m_ArrayField = command.field.listItemsField;
    m_SizeField = command.field.listSizeField;
    // Kept by address for Set, so the context must outlive the accessor.
    m_Owner = &context;
    m_ListFieldOffset = command.field.offset;
    // Not stored yet: a pass that never calls Set, such as the write pass, leaves a null List
    // field null.
    m_Holder = ScriptArrayFieldAccessor::GetOrCreateFieldObject(context, command.field.offset, listClass, false);
}

ScriptingArrayRef ScriptArrayFieldAccessor::Get() const
{
    if (m_Holder == nullptr || m_ArrayField == nullptr)
        return {nullptr, -1};
    TavrecArray* array = SlotAt<TavrecArray*>(m_Holder, m_HolderIsObject, api::FieldOffset(m_ArrayField));
    if (array == nullptr)
        return {nullptr, -1};
    vm::Array::MarkShared(array); // handed out: a List's storage is no longer the List's own
    int32_t count = int32_t(api::ArrayLength(array));
    if (m_SizeField != nullptr)
    {
        // A damaged List never makes us read past its array.
        const int32_t size = SlotAt<int32_t>(m_Holder, true, api::FieldOffset(m_SizeField));
        // With an array of 8 slots, a stored size of 5 gives 5, 12 gives 8 and -3 gives 0.
        count = size < 0 ? 0 : std::min(size, count);
    }
    return {array, count};
}

void ScriptArrayFieldAccessor::Set(const ScriptingArrayRef& array) const
{
    if (m_Holder == nullptr || m_ArrayField == nullptr || array.count < 0)
        return;
    SlotAt<TavrecArray*>(m_Holder, m_HolderIsObject, api::FieldOffset(m_ArrayField)) = array.array;
    if (m_SizeField == nullptr)
        return;
    SlotAt<int32_t>(m_Holder, true, api::FieldOffset(m_SizeField)) = array.count;
    // Links a List that the constructor created; for one already in the field this stores the same
    // pointer again.
    SlotAt<void*>(m_Owner->instance, m_Owner->isObject, m_ListFieldOffset) = m_Holder;
}

TavrecObjectHeader* ScriptArrayFieldAccessor::GetOrCreateFieldObject(const ScriptTransferContext& context, int32_t offset,
                                                                     TavrecClass* fieldClass, bool store)
{
    if (context.instance == nullptr)
        return nullptr;
    TavrecObjectHeader*& slot = SlotAt<TavrecObjectHeader*>(context.instance, context.isObject, offset);
    if (slot != nullptr)
        return slot;
    TavrecObjectHeader* created = NewScriptObject(fieldClass);
    if (store)
        slot = created;
    return created;
}

TavrecObjectHeader* InstanceIDToScriptingWrapper(int32_t instanceID, uint32_t transferOptions, TavrecClass* declaredClass,
                                                 const char* fieldName)
{
    const ScriptWrapperLookups& lookups = GetScriptWrapperLookups();
    if (instanceID == 0 || lookups.instanceIDToWrapper == nullptr)
        return nullptr;
    TavrecObjectHeader* wrapper = lookups.instanceIDToWrapper(instanceID, transferOptions);
    if (wrapper == nullptr || declaredClass == nullptr || api::ClassIsSubclassOf(api::ObjectClass(wrapper), declaredClass, true))
        return wrapper;
    const std::string message = std::string("The reference stored for the script field '") + fieldName + "' names an object of class '" +
                                api::ClassName(api::ObjectClass(wrapper)) + "', which is not a '" + api::ClassName(declaredClass) +
                                "'; the field is set to null";
    ErrorString(message.c_str());
    return nullptr;
}

int32_t ScriptingWrapperInstanceID(TavrecObjectHeader* wrapper)
{
    const ScriptWrapperLookups& lookups = GetScriptWrapperLookups();
    return wrapper != nullptr && lookups.wrapperInstanceID != nullptr ? lookups.wrapperInstanceID(wrapper) : 0;
}

bool ScriptArrayHoldsPackedElements(const ScriptingArrayRef& array, uint32_t elementSize)
{
    // A zero count answers false, so a caller that gets true can take the address of element 0.
    return array.array != nullptr && array.count > 0 && ElementStride(array.array) == elementSize;
}

void* ScriptArrayElementAddress(TavrecArray* array, int32_t index)
{
    // Widened to size_t before multiplying, so the product does not overflow 32 bits. The caller
    // keeps the index within the array. Stride 12 and index 3 give 36 bytes past the start of the
    // data.
    return reinterpret_cast<char*>(array) + vm::kArrayDataOffset + size_t(ElementStride(array)) * size_t(index);
}

void ResizeScriptArray(ScriptingArrayRef& array, int32_t count, TavrecClass* elementClass)
{
    // An array of the right length is reused, so its elements are overwritten in place. A null one
    // is replaced even for count 0, which turns a missing array into an empty one.
    if (array.count == count && array.array != nullptr)
        return;
    array = {api::ArrayNew(elementClass, count), count};
}

void ArrayToVector(const ScriptingArrayRef& array, uint32_t elementSize, std::vector<uint8_t>& vector)
{
    const int32_t count = array.count < 0 ? 0 : array.count;
    vector.assign(size_t(count) * elementSize, 0);
    // Leaves before the stride is read, as an empty reference may carry a null array.
    if (count == 0)
        return;
    const uint32_t stride = ElementStride(array.array);
    if (stride == elementSize)
    {
        std::memcpy(vector.data(), ScriptArrayElementAddress(array.array, 0), vector.size());
        return;
    }
    // Differing sizes go element by element. With a stride of 4 and an elementSize of 8, four
    // bytes are copied and the other four stay zero; with the sizes swapped, the last four managed
    // bytes are dropped.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(vector.data() + size_t(i) * elementSize, ScriptArrayElementAddress(array.array, i), std::min(stride, elementSize));
}

void VectorToArray(const uint8_t* elements, int32_t count, uint32_t elementSize, ScriptingArrayRef& array, TavrecClass* elementClass)
{
    ResizeScriptArray(array, count, elementClass);
    if (count == 0)
        return;
    const uint32_t stride = ElementStride(array.array);
    if (stride == elementSize)
    {
        std::memcpy(ScriptArrayElementAddress(array.array, 0), elements, size_t(count) * elementSize);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(ScriptArrayElementAddress(array.array, i), elements + size_t(i) * elementSize, std::min(stride, elementSize));
}

void AssignScriptStringToNative(TavrecString* string, std::string& native)
{
    if (string == nullptr)
    {
        native.clear();
        return;
    }
    native = utils::Utf8::FromUtf16(api::StringChars(string), api::StringLength(string));
    // A managed string may hold zeros inside: "ab", a zero and "cd" come out as "ab".
    const size_t zero = native.find('\0');
    if (zero != std::string::npos)
        native.resize(zero);
}

TavrecString* ScriptStringFromUtf8(const std::string& text)
{
    const size_t zero = text.find('\0');
    const size_t length = zero == std::string::npos ? text.size() : zero;
    return api::StringNewUtf8Length(text.data(), int32_t(length));
}

void ArrayToVector(const ScriptingArrayRef& array, std::vector<std::string>& vector)
{
    vector.assign(size_t(array.count < 0 ? 0 : array.count), std::string());
    for (size_t i = 0; i < vector.size(); ++i)
        AssignScriptStringToNative(reinterpret_cast<TavrecString*>(ElementSlot(array.array, int32_t(i))), vector[i]);
}

void VectorToArray(const std::vector<std::string>& vector, ScriptingArrayRef& array, TavrecClass* elementClass)
{
    ResizeScriptArray(array, int32_t(vector.size()), elementClass);
    for (size_t i = 0; i < vector.size(); ++i)
        ElementSlot(array.array, int32_t(i)) = ScriptStringFromUtf8(vector[i]);
}

void ArrayToVector(const ScriptingArrayRef& array, std::vector<int32_t>& instanceIDs)
{
    instanceIDs.assign(size_t(array.count < 0 ? 0 : array.count), 0);
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        instanceIDs[i] = ScriptingWrapperInstanceID(ElementSlot(array.array, int32_t(i)));
}

void VectorToArray(const std::vector<int32_t>& instanceIDs, ScriptingArrayRef& array, TavrecClass* elementClass,
                   uint32_t transferOptions, const char* fieldName)
{
    ResizeScriptArray(array, int32_t(instanceIDs.size()), elementClass);
    // Each ID is checked by itself against the element class: a wrong one becomes null and is
    // logged under the field's name, while the others keep their index.
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        ElementSlot(array.array, int32_t(i)) = InstanceIDToScriptingWrapper(instanceIDs[i], transferOptions, elementClass, fieldName);
}
