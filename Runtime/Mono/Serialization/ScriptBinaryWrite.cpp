// The binary write pass of script fields: each command writes its field in the stream layout that
// the read pass reads back; arrays and Lists go through a native vector of their elements.

#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

#include <cstring>

namespace BinaryWriteCommands
{
namespace
{
CachedWriter& WriterOf(const ScriptTransferContext& context)
{
    return TransferOf<BinaryWriteTransfer>(context).GetCachedWriter();
}

// One plain value from memory, in stream order.
void WritePlainValue(CachedWriter& writer, ScriptValueKind kind, const void* value)
{
    // A matrix lies in memory in another order than in the stream, so its 16 floats are rearranged
    // in a temporary first; the other kinds are written as they lie.
    if (kind == ScriptValueKind::Matrix4x4)
    {
        float stream[16];
        MatrixToStreamOrder(value, stream);
        writer.Write(stream, sizeof(stream));
        return;
    }
    const uint32_t size = GetScriptValueKindInfo(kind).plainSize;
    // Copied out: an 8-byte value of two floats (a Vector2) is only 4-aligned in its object.
    uint64_t eight = 0;
    switch (size)
    {
    case 1: writer.WriteValue(*static_cast<const uint8_t*>(value)); break;
    case 2: writer.WriteValue(*static_cast<const uint16_t*>(value)); break;
    case 4: writer.WriteValue(*static_cast<const uint32_t*>(value)); break;
    case 8:
        std::memcpy(&eight, value, sizeof(eight));
        writer.WriteValue(eight);
        break;
    default: writer.Write(value, size); break;
    }
}

// The length counts UTF-8 bytes, not characters, and no terminator follows: "abc" takes 4 + 3 = 7
// bytes. Padding is left to the callers, which align after each string.
void WriteScriptString(CachedWriter& writer, const std::string& text)
{
    writer.WriteValue(int32_t(text.size()));
    writer.Write(text.data(), text.size());
}

// The transfer lays out the reference itself. The read pass hands it the same struct, so both
// sides agree on the bytes.
void WriteReference(BinaryWriteTransfer& transfer, int32_t instanceID)
{
    ScriptObjectReference reference{instanceID};
    transfer.Transfer(reference, "");
}

void WritePlainField(const SerializationCommand& command, ScriptTransferContext& context)
{
    WritePlainValue(WriterOf(context), command.field.valueKind, ScriptFieldAddress(context, command.field.offset));
    // The read pass tests the same flag. If only one side aligned, the fields that follow would be
    // read from the wrong position.
    if (GetScriptValueKindInfo(command.field.valueKind).alignAfter)
        WriterOf(context).Align();
}

void WriteStringField(const SerializationCommand& command, ScriptTransferContext& context)
{
    std::string text;
    // A null string becomes empty here, so the stream cannot tell the two apart and null reads
    // back as an empty string.
    AssignScriptStringToNative(ScriptReferenceField<TavrecString>(context, command), text);
    WriteScriptString(WriterOf(context), text);
    WriterOf(context).Align();
}

void WriteReferenceField(const SerializationCommand& command, ScriptTransferContext& context)
{
    WriteReference(TransferOf<BinaryWriteTransfer>(context), ScriptingWrapperInstanceID(ScriptReferenceField(context, command)));
}

void TransferScriptArrayField(const SerializationCommand& command, ScriptTransferContext& context)
{
    ScriptArrayFieldAccessor accessor(context, command);
    // The copy gives the element callback its own array but shares the iterator, so nested
    // commands taken there are taken from the outer run as well.
    ScriptTransferContext elements = context;
    elements.array = accessor.Get();
    // A missing array is written as an empty one and stays missing.
    if (elements.array.count < 0)
        elements.array = {nullptr, 0};
    command.field.elementCallback(command, elements);
}

void WritePlainArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    const ScriptValueKind kind = command.field.valueKind;
    const uint32_t size = GetScriptValueKindInfo(kind).plainSize;
    CachedWriter& writer = WriterOf(context);
    writer.WriteValue(int32_t(context.array.count));
    // A matrix needs reordering and an empty array has no element to point at, so both go through
    // the vector; for the empty one the loop writes nothing and the count stands alone.
    if (kind != ScriptValueKind::Matrix4x4 && ScriptArrayHoldsPackedElements(context.array, size))
        // The managed elements have the stream's bytes: one block, no copy in between.
        writer.Write(ScriptArrayElementAddress(context.array.array, 0), size_t(context.array.count) * size);
    else
    {
        std::vector<uint8_t> vector;
        ArrayToVector(context.array, size, vector);
        for (size_t offset = 0; offset < vector.size(); offset += size)
            WritePlainValue(writer, kind, vector.data() + offset);
    }
    // Once after the whole array, not per element: three one-byte values take 4 + 3 bytes and then
    // the padding.
    if (GetScriptValueKindInfo(kind).alignAfter)
        writer.Align();
}

void WriteStringArray(const SerializationCommand&, ScriptTransferContext& context)
{
    std::vector<std::string> vector;
    ArrayToVector(context.array, vector);
    CachedWriter& writer = WriterOf(context);
    writer.WriteValue(int32_t(vector.size()));
    for (const std::string& text : vector)
    {
        WriteScriptString(writer, text);
        writer.Align();
    }
}

void WriteReferenceArray(const SerializationCommand&, ScriptTransferContext& context)
{
    std::vector<int32_t> instanceIDs;
    ArrayToVector(context.array, instanceIDs);
    WriterOf(context).WriteValue(int32_t(instanceIDs.size()));
    for (int32_t instanceID : instanceIDs)
        WriteReference(TransferOf<BinaryWriteTransfer>(context), instanceID);
}

// A struct in place; a class's object, a null field receiving a new object first.
void TransferNestedClassField(const SerializationCommand& command, ScriptTransferContext& context)
{
    // Taken out of the outer run first, so that it goes on after the nested commands instead of
    // applying them to the outer instance.
    SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    const ScriptNestedInstance target = GetNestedInstance(command, context);
    RunNestedCommands(nested, context.transfer, target.isObject, target.instance, command.field.fieldClass);
}

void WriteNestedClassArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    // Taken even when the array is empty, because otherwise the outer run would meet the element's
    // commands next.
    const SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    WriterOf(context).WriteValue(int32_t(context.array.count));
    ForEachNestedArrayElement(context.array, command.field.transferClass, [&](bool isObject, void* element) {
        // A fresh copy per element, as a run uses up its iterator: for two elements with three
        // commands, the same three run twice.
        SerializationCommandIterator run = nested;
        RunNestedCommands(run, context.transfer, isObject, element, command.field.transferClass);
    });
}

void CallSerializationCallback(const SerializationCommand& command, ScriptTransferContext& context)
{
    // The write pass acts on before and the read pass on after; with before at zero the command
    // does nothing here.
    if (command.before != 0)
        CallScriptSerializationCallback(command, context);
}

}
}

// The position in the list gives each function its role, in the same order as in the read pass.
// The functions share one signature, so two swapped entries would still compile.
const ScriptPassCallbacks kScriptWritePass = MakeScriptPassCallbacks(
    kScriptWriteKey, {BinaryWriteCommands::WritePlainField,
                      BinaryWriteCommands::WritePlainArray,
                      BinaryWriteCommands::WriteStringField,
                      BinaryWriteCommands::WriteStringArray,
                      BinaryWriteCommands::WriteReferenceField,
                      BinaryWriteCommands::WriteReferenceArray,
                      BinaryWriteCommands::TransferScriptArrayField,
                      BinaryWriteCommands::TransferNestedClassField,
                      BinaryWriteCommands::WriteNestedClassArray,
                      BinaryWriteCommands::CallSerializationCallback});

void TransferScriptInstance(BinaryWriteTransfer& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot)
{
    // WriterOf turns this pointer back into a BinaryWriteTransfer, so the write table may run only
    // with a transfer of that type.
    TransferScriptInstanceWith(kScriptWritePass, &transfer, instance, klass, slot);
}
