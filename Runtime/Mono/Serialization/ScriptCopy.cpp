// A clone's script fields straight from its source's instance: each field the read pass would
// read takes what writing the source's, reading it back and remapping the references would have
// left there. Only for classes whose serialized fields are all plain values, strings and object
// references: the others (arrays, nested classes, engine values, serialization callbacks) go
// through the stream.

#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

#include <cstring>

namespace ScriptCopyCommands
{
namespace
{
struct InstanceCopy
{
    const TavrecObjectHeader* source; // managed-pointer-lint: allowed (lives on the stack of one copy call)
    PPtrRemapTransfer& remap;
};

InstanceCopy& CopyOf(const ScriptTransferContext& context)
{
    return TransferOf<InstanceCopy>(context);
}

const void* SourceFieldAddress(const ScriptTransferContext& context, const SerializationCommand& command)
{
    return reinterpret_cast<const char*>(CopyOf(context).source) + command.field.offset;
}

// The bytes as the stream holds them, of a size known here (a copy of a size read at run time was
// a call for every field).
template <size_t Size>
void CopyPlainField(const SerializationCommand& command, ScriptTransferContext& context)
{
    std::memcpy(ScriptFieldAddress(context, command.field.offset), SourceFieldAddress(context, command), Size);
}

// A bool reads back as 0 or 1.
void CopyBoolField(const SerializationCommand& command, ScriptTransferContext& context)
{
    *static_cast<uint8_t*>(ScriptFieldAddress(context, command.field.offset)) =
        *static_cast<const uint8_t*>(SourceFieldAddress(context, command)) != 0 ? 1 : 0;
}

ScriptCommandCallback PlainCopyOfSize(uint32_t size)
{
    switch (size)
    {
    case 1: return CopyPlainField<1>;
    case 2: return CopyPlainField<2>;
    case 4: return CopyPlainField<4>;
    case 8: return CopyPlainField<8>;
    case 12: return CopyPlainField<12>;
    case 16: return CopyPlainField<16>;
    case 24: return CopyPlainField<24>;
    case 64: return CopyPlainField<64>;
    default: return nullptr;
    }
}

// A new string of the source's text as UTF-8 gives it (a null one reads back empty).
void CopyStringField(const SerializationCommand& command, ScriptTransferContext& context)
{
    std::string text;
    AssignScriptStringToNative(*static_cast<TavrecString* const*>(SourceFieldAddress(context, command)), text);
    ScriptReferenceField<TavrecString>(context, command) = ScriptStringFromUtf8(text);
}

// The wrapper the read would make (null for an object gone or of another class), its instance ID
// through the clone's remap, and the wrapper of the answer.
void CopyReferenceField(const SerializationCommand& command, ScriptTransferContext& context)
{
    PPtrRemapTransfer& remap = CopyOf(context).remap;
    const int32_t sourceID = ScriptingWrapperInstanceID(*static_cast<TavrecObjectHeader* const*>(SourceFieldAddress(context, command)));
    ScriptObjectReference reference{ScriptingWrapperInstanceID(
        InstanceIDToScriptingWrapper(sourceID, remap.GetOptions(), command.field.transferClass, command.field.name))};
    remap.Transfer(reference, command.field.name, command.field.metaFlags);
    ScriptReferenceField(context, command) =
        InstanceIDToScriptingWrapper(reference.instanceID, remap.GetOptions(), command.field.transferClass, command.field.name);
}

// The copy of the field a read command reads as a single value; null for the commands of arrays,
// nested classes, engine values and serialization callbacks.
ScriptCommandCallback CopyOfReadCommand(const SerializationCommand& command)
{
    const ScriptValueKind kind = command.field.valueKind;
    if (kind >= ScriptValueKind::Count || command.callback != kScriptReadPass.value[size_t(kind)])
        return nullptr;
    if (kind == ScriptValueKind::Bool)
        return CopyBoolField;
    if (const uint32_t size = GetScriptValueKindInfo(kind).plainSize; size != 0)
        return PlainCopyOfSize(size);
    if (kind == ScriptValueKind::String)
        return CopyStringField;
    return kind == ScriptValueKind::ObjectReference ? CopyReferenceField : nullptr;
}
}
}

using ScriptCopyCommands::CopyOfReadCommand;

bool CopyScriptInstance(const TavrecObjectHeader* source, TavrecObjectHeader* clone, TavrecClass* klass, ScriptCommandCacheSlot* slot,
                        PPtrRemapTransfer& remap)
{
    bool depthMessageGiven = false;
    const SerializationCommandList* list =
        source != nullptr && clone != nullptr && klass != nullptr ? SerializationCommandCache::GetList(slot, klass, kScriptReadKey, depthMessageGiven)
                                                                  : nullptr;
    // Each command's copy found once, before any field is touched; a class of more fields than
    // this goes through the stream.
    constexpr size_t kMostFieldsCopied = 64;
    if (list == nullptr || list->commands.size() > kMostFieldsCopied)
        return false;
    ScriptCommandCallback copies[kMostFieldsCopied];
    for (size_t i = 0; i < list->commands.size(); ++i)
        if ((copies[i] = CopyOfReadCommand(list->commands[i])) == nullptr)
            return false;
    ScriptCopyCommands::InstanceCopy copy{source, remap};
    ScriptTransferContext context{true, clone, klass, nullptr, &copy, {nullptr, -1}};
    for (size_t i = 0; i < list->commands.size(); ++i)
        copies[i](list->commands[i], context);
    return true;
}
