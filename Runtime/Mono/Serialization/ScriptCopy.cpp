// A clone's script fields straight from its source's instance: each field the read pass would
// read takes what writing the source's, reading it back and remapping the references would have
// left there. Only for classes whose serialized fields are all plain values, strings and object
// references: the others (arrays, nested classes, engine values, serialization callbacks) go
// through the stream.

#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

#include <algorithm>
#include <cstring>

namespace ScriptCopyCommands
{
namespace
{
struct InstanceCopy
{
    const TavrecObjectHeader* source;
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

// The bytes as the stream holds them; a bool reads back as 0 or 1.
void CopyPlainField(const SerializationCommand& command, ScriptTransferContext& context)
{
    void* target = ScriptFieldAddress(context, command.field.offset);
    std::memcpy(target, SourceFieldAddress(context, command), GetScriptValueKindInfo(command.field.valueKind).plainSize);
    if (command.field.valueKind == ScriptValueKind::Bool)
        *static_cast<uint8_t*>(target) = *static_cast<const uint8_t*>(target) != 0 ? 1 : 0;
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
    if (GetScriptValueKindInfo(kind).plainSize != 0)
        return CopyPlainField;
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
    if (list == nullptr || std::any_of(list->commands.begin(), list->commands.end(),
                                       [](const SerializationCommand& command) { return CopyOfReadCommand(command) == nullptr; }))
        return false;
    ScriptCopyCommands::InstanceCopy copy{source, remap};
    ScriptTransferContext context{true, clone, klass, nullptr, &copy, {nullptr, -1}};
    for (const SerializationCommand& command : list->commands)
        CopyOfReadCommand(command)(command, context);
    return true;
}
