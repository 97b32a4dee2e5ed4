// The binary read pass of script fields: each command reads its field's bytes and stores the value
// into the managed instance. Counts and lengths are checked against the bytes left in the object's
// range before anything is allocated; a count that cannot fit marks the reader corrupt (the
// transfer has failed) and leaves that field and the ones after it as they were.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

#include <algorithm>

namespace BinaryReadCommands
{
namespace
{
CachedReader& ReaderOf(const ScriptTransferContext& context)
{
    return TransferOf<BinaryReadTransfer>(context).GetCachedReader();
}

// Once the reader is corrupt the fields that follow keep their values instead of taking zeros.
bool TransferFailed(const ScriptTransferContext& context)
{
    return ReaderOf(context).IsCorrupt();
}

// The count of an array or string; false (count 0) when count × the element's least stream size
// does not fit in the bytes left, negative counts included.
bool ReadCount(CachedReader& reader, uint32_t minimumElementSize, int32_t& count)
{
    int32_t stored = 0;
    reader.ReadValue(stored);
    count = 0;
    if (reader.IsCorrupt())
        return false;
    const uint64_t bytes = uint64_t(uint32_t(stored)) * std::max<uint32_t>(minimumElementSize, 1);
    if (stored < 0 || bytes > reader.GetBytesLeftInRange())
    {
        reader.CheckBounds(reader.GetPosition(), size_t(std::min<uint64_t>(bytes, SIZE_MAX / 2)));
        return false;
    }
    count = stored;
    return true;
}

// An array or string stored in the file's resource image: its count and offset stand in the
// stream instead of the elements, which stay where they are.
bool SkipResourceImageArray(CachedReader& reader, uint32_t elementSize)
{
    if (!reader.HasPendingResourceImage())
        return false;
    int32_t count = 0;
    uint32_t offset = 0;
    reader.ReadValue(count);
    reader.ReadValue(offset);
    reader.GetResourceImageData(offset, size_t(uint32_t(count)) * elementSize);
    reader.ClearPendingResourceImage();
    return true;
}

// One plain value into memory; a bool is 0 or 1 whatever byte was stored.
void ReadPlainValue(CachedReader& reader, ScriptValueKind kind, void* value)
{
    const uint32_t size = GetScriptValueKindInfo(kind).plainSize;
    if (kind == ScriptValueKind::Matrix4x4)
    {
        float stream[16];
        reader.Read(stream, sizeof(stream));
        MatrixFromStreamOrder(stream, value);
        return;
    }
    // Straight into the value: Read writes all its bytes (zeros once a check fails), and bytes the
    // current block holds pass every check. A buffer on the stack cost each value a frame of the
    // fuzz build's own stack, and each a call through the checked read.
    if (!reader.ReadWithinBlock(value, size))
        reader.Read(value, size);
    if (kind == ScriptValueKind::Bool)
        *static_cast<uint8_t*>(value) = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
}

bool ReadScriptString(CachedReader& reader, std::string& text)
{
    int32_t length = 0;
    if (!ReadCount(reader, 1, length))
        return false;
    text.resize(size_t(length));
    reader.ReadBlock(text.data(), text.size());
    return true;
}

// m_FileID and m_PathID, as an instance ID (mapped when the transfer reads a serialized file).
int32_t ReadPPtrFields(BinaryReadTransfer& transfer)
{
    ScriptObjectReference reference;
    transfer.Transfer(reference, "");
    return reference.instanceID;
}

TavrecObjectHeader* ReferencedWrapper(const ScriptTransferContext& context, const SerializationCommand& command, int32_t instanceID)
{
    return InstanceIDToScriptingWrapper(instanceID, TransferOf<BinaryReadTransfer>(context).GetOptions(), command.field.transferClass,
                                        command.field.name);
}

void ReadPlainField(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (TransferFailed(context))
        return;
    ReadPlainValue(ReaderOf(context), command.field.valueKind, ScriptFieldAddress(context, command.field.offset));
    if (GetScriptValueKindInfo(command.field.valueKind).alignAfter)
        ReaderOf(context).Align();
}

void ReadStringField(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (TransferFailed(context))
        return;
    CachedReader& reader = ReaderOf(context);
    if (SkipResourceImageArray(reader, 1))
        return;
    std::string text;
    const bool read = ReadScriptString(reader, text);
    reader.Align();
    if (read)
        ScriptReferenceField<TavrecString>(context, command) = ScriptStringFromUtf8(text);
}

void ReadReferenceField(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (TransferFailed(context))
        return;
    const int32_t instanceID = ReadPPtrFields(TransferOf<BinaryReadTransfer>(context));
    ScriptReferenceField(context, command) = ReferencedWrapper(context, command, instanceID);
}

void TransferScriptArrayField(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (TransferFailed(context))
        return;
    ScriptArrayFieldAccessor accessor(context, command);
    ScriptTransferContext elements = context;
    elements.array = accessor.Get();
    command.field.elementCallback(command, elements);
    // A refused count leaves a missing array missing.
    if (elements.array.count >= 0)
        accessor.Set(elements.array);
}

void ReadPlainArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    CachedReader& reader = ReaderOf(context);
    const ScriptValueKind kind = command.field.valueKind;
    const ScriptValueKindInfo& info = GetScriptValueKindInfo(kind);
    if (SkipResourceImageArray(reader, info.plainSize))
        return;
    int32_t count = 0;
    if (!ReadCount(reader, info.plainSize, count))
        return;
    if (kind != ScriptValueKind::Matrix4x4)
    {
        // Plain elements have the stream's bytes: read them straight into the managed array.
        ResizeScriptArray(context.array, count, command.field.transferClass);
        if (count > 0 && ScriptArrayHoldsPackedElements(context.array, info.plainSize))
        {
            auto* elements = static_cast<uint8_t*>(ScriptArrayElementAddress(context.array.array, 0));
            reader.ReadBlock(elements, size_t(count) * info.plainSize);
            if (kind == ScriptValueKind::Bool)
                for (int32_t i = 0; i < count; ++i)
                    elements[i] = elements[i] != 0 ? 1 : 0;
        }
        else if (count > 0)
        {
            std::vector<uint8_t> vector(static_cast<size_t>(count) * info.plainSize);
            reader.ReadBlock(vector.data(), vector.size());
            VectorToArray(vector.data(), count, info.plainSize, context.array, command.field.transferClass);
        }
    }
    else
    {
        std::vector<uint8_t> vector(static_cast<size_t>(count) * info.plainSize);
        for (size_t offset = 0; offset < vector.size(); offset += info.plainSize)
            ReadPlainValue(reader, kind, vector.data() + offset);
        VectorToArray(vector.data(), count, info.plainSize, context.array, command.field.transferClass);
    }
    if (info.alignAfter)
        reader.Align();
}

void ReadStringArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    CachedReader& reader = ReaderOf(context);
    if (SkipResourceImageArray(reader, 4))
        return;
    int32_t count = 0;
    if (!ReadCount(reader, GetScriptValueKindInfo(ScriptValueKind::String).minimumStreamSize, count))
        return;
    std::vector<std::string> vector(static_cast<size_t>(count));
    for (std::string& text : vector)
    {
        if (!ReadScriptString(reader, text))
            return;
        reader.Align();
    }
    VectorToArray(vector, context.array, command.field.transferClass);
}

void ReadReferenceArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    CachedReader& reader = ReaderOf(context);
    if (SkipResourceImageArray(reader, 12))
        return;
    int32_t count = 0;
    if (!ReadCount(reader, GetScriptValueKindInfo(ScriptValueKind::ObjectReference).minimumStreamSize, count))
        return;
    std::vector<int32_t> instanceIDs(static_cast<size_t>(count));
    for (int32_t& instanceID : instanceIDs)
        instanceID = ReadPPtrFields(TransferOf<BinaryReadTransfer>(context));
    VectorToArray(instanceIDs, context.array, command.field.transferClass, TransferOf<BinaryReadTransfer>(context).GetOptions(),
                  command.field.name);
}

void TransferNestedClassField(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (TransferFailed(context))
        return;
    SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    const ScriptNestedInstance target = GetNestedInstance(command, context);
    RunNestedCommands(nested, context.transfer, target.isObject, target.instance, command.field.fieldClass);
}

void ReadNestedClassArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (TransferFailed(context))
        return;
    const SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    CachedReader& reader = ReaderOf(context);
    if (SkipResourceImageArray(reader, 16))
        return;
    int32_t count = 0;
    if (!ReadCount(reader, command.field.elementMinimumStreamSize, count))
        return;
    // Another count drops the old elements: they start over from new objects or zeroed structs.
    ResizeScriptArray(context.array, count, command.field.transferClass);
    ForEachNestedArrayElement(context.array, command.field.transferClass, [&](bool isObject, void* element) {
        SerializationCommandIterator run = nested;
        RunNestedCommands(run, context.transfer, isObject, element, command.field.transferClass);
    });
}

void CallSerializationCallback(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (command.after != 0)
        CallScriptSerializationCallback(command, context);
}
}
}

const ScriptPassCallbacks kScriptReadPass = MakeScriptPassCallbacks(
    kScriptReadKey, {BinaryReadCommands::ReadPlainField,
                     BinaryReadCommands::ReadPlainArray,
                     BinaryReadCommands::ReadStringField,
                     BinaryReadCommands::ReadStringArray,
                     BinaryReadCommands::ReadReferenceField,
                     BinaryReadCommands::ReadReferenceArray,
                     BinaryReadCommands::TransferScriptArrayField,
                     BinaryReadCommands::TransferNestedClassField,
                     BinaryReadCommands::ReadNestedClassArray,
                     BinaryReadCommands::CallSerializationCallback});

void TransferScriptInstance(BinaryReadTransfer& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot)
{
    TransferScriptInstanceWith(kScriptReadPass, &transfer, instance, klass, slot);
}
