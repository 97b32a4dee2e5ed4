// The reference-remap pass of script fields: every object reference goes through the transfer's
// functor (with the field's meta flags on the transfer's stack); the field is then given the
// wrapper of the resulting instance ID, written back or not.

#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

namespace PPtrRemapCommands
{
namespace
{
PPtrRemapTransfer& RemapperOf(const ScriptTransferContext& context)
{
    return TransferOf<PPtrRemapTransfer>(context);
}

// The transfer pushes the meta flags when they are not 0 and pops them again.
class ScopedMetaFlags
{
public:
    ScopedMetaFlags(PPtrRemapTransfer& transfer, uint32_t flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlags(flags);
    }
    ~ScopedMetaFlags()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlags();
    }
    ScopedMetaFlags(const ScopedMetaFlags&) = delete;
    ScopedMetaFlags& operator=(const ScopedMetaFlags&) = delete;

private:
    PPtrRemapTransfer& m_Transfer;
    bool m_Pushed;
};

// The instance ID through the transfer's functor, the command's meta flags on its stack; changed
// only when the transfer writes back.
void RemapInstanceID(PPtrRemapTransfer& transfer, int32_t& instanceID, const SerializationCommand& command)
{
    ScriptObjectReference reference{instanceID};
    transfer.Transfer(reference, command.field.name, command.field.metaFlags);
    instanceID = reference.instanceID;
}

// Each instance ID in index order, the flags pushed once around them all.
void RemapInstanceIDVector(PPtrRemapTransfer& transfer, std::vector<int32_t>& instanceIDs, const SerializationCommand& command)
{
    std::vector<ScriptObjectReference> references(instanceIDs.size());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        references[i].instanceID = instanceIDs[i];
    transfer.Transfer(references, command.field.name, command.field.metaFlags);
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        instanceIDs[i] = references[i].instanceID;
}

void RemapObjectReferenceField(const SerializationCommand& command, ScriptTransferContext& context)
{
    PPtrRemapTransfer& transfer = RemapperOf(context);
    TavrecObjectHeader*& field = ScriptReferenceField(context, command);
    int32_t instanceID = ScriptingWrapperInstanceID(field);
    RemapInstanceID(transfer, instanceID, command);
    // Stored also without write-back: a wrapper of a destroyed object becomes null.
    field = InstanceIDToScriptingWrapper(instanceID, transfer.GetOptions(), command.field.transferClass, command.field.name);
}

void RemapObjectReferenceArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    PPtrRemapTransfer& transfer = RemapperOf(context);
    std::vector<int32_t> instanceIDs;
    ArrayToVector(context.array, instanceIDs);
    RemapInstanceIDVector(transfer, instanceIDs, command);
    VectorToArray(instanceIDs, context.array, command.field.transferClass, transfer.GetOptions(), command.field.name);
}

void TransferScriptArrayField(const SerializationCommand& command, ScriptTransferContext& context)
{
    ScriptArrayFieldAccessor accessor(context, command);
    ScriptTransferContext elements = context;
    elements.array = context.instance != nullptr ? accessor.Get() : ScriptingArrayRef{nullptr, -1};
    if (elements.array.count < 0)
        elements.array = {tavrec::api::ArrayNew(command.field.transferClass, 0), 0};
    command.field.elementCallback(command, elements);
    // Without write-back nothing is stored, so a missing array stays missing.
    if (RemapperOf(context).WritesBack())
        accessor.Set(elements.array);
}

void TransferNestedClassField(const SerializationCommand& command, ScriptTransferContext& context)
{
    SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    ScopedMetaFlags flags(RemapperOf(context), command.field.metaFlags);
    // A null class field gets a new object even without write-back.
    const ScriptNestedInstance target = GetNestedInstance(command, context);
    RunNestedCommands(nested, context.transfer, target.isObject, target.instance, command.field.fieldClass);
}

void RemapNestedClassArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    const SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    ScopedMetaFlags flags(RemapperOf(context), command.field.metaFlags);
    ForEachNestedArrayElement(context.array, command.field.transferClass, [&](bool isObject, void* element) {
        SerializationCommandIterator run = nested;
        RunNestedCommands(run, context.transfer, isObject, element, command.field.transferClass);
    });
}

void CallSerializationCallback(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (command.before != 0 || RemapperOf(context).WritesBack())
        CallScriptSerializationCallback(command, context);
}
}
}

const ScriptPassCallbacks kScriptRemapPass = MakeScriptPassCallbacks(
    kScriptRemapKey, {nullptr,
                      nullptr,
                      nullptr,
                      nullptr,
                      PPtrRemapCommands::RemapObjectReferenceField,
                      PPtrRemapCommands::RemapObjectReferenceArray,
                      PPtrRemapCommands::TransferScriptArrayField,
                      PPtrRemapCommands::TransferNestedClassField,
                      PPtrRemapCommands::RemapNestedClassArray,
                      PPtrRemapCommands::CallSerializationCallback});

void TransferScriptInstance(PPtrRemapTransfer& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot)
{
    TransferScriptInstanceWith(kScriptRemapPass, &transfer, instance, klass, slot);
}
