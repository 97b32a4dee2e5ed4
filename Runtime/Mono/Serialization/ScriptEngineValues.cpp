// Engine value types in script fields whose data lives in a native object behind the managed
// wrapper (its first field points at it): each command moves the native value with the engine's
// own transfer of the type. Curves and gradients hold no references, so the remap pass has none.

#include "Runtime/AssetFiles/Serialize/BinaryReadTransfer.h"
#include "Runtime/AssetFiles/Serialize/BinaryWriteTransfer.h"
#include "Runtime/AssetFiles/Serialize/TypeTreeBuilder.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/Math/Gradient.h"

namespace
{
// The native object of a wrapper; null for a null wrapper or one made without its constructor.
template <class Native>
Native* NativeOf(TavrecObjectHeader* wrapper)
{
    return wrapper != nullptr ? *reinterpret_cast<Native**>(reinterpret_cast<char*>(wrapper) + tavrec::vm::kObjectHeaderSize) : nullptr;
}

// A wrapper whose native object takes the value: the one given, or a new one of the class.
template <class Native>
TavrecObjectHeader* StoreIntoWrapper(TavrecObjectHeader* wrapper, TavrecClass* klass, const Native& value)
{
    if (NativeOf<Native>(wrapper) == nullptr)
        wrapper = NewScriptObject(klass);
    if (Native* native = NativeOf<Native>(wrapper))
        *native = value;
    return wrapper;
}

template <class Native>
void WriteNative(BinaryWriteTransfer& transfer, TavrecObjectHeader* wrapper)
{
    if (Native* native = NativeOf<Native>(wrapper))
        transfer.Transfer(*native, "data");
    else
    {
        // A null field is written as a new wrapper's defaults and stays null.
        Native defaults;
        transfer.Transfer(defaults, "data");
    }
}

template <class Native>
void WriteValue(const SerializationCommand& command, ScriptTransferContext& context)
{
    WriteNative<Native>(TransferOf<BinaryWriteTransfer>(context), ScriptReferenceField(context, command));
}

template <class Native>
void WriteArray(const SerializationCommand&, ScriptTransferContext& context)
{
    BinaryWriteTransfer& transfer = TransferOf<BinaryWriteTransfer>(context);
    transfer.GetCachedWriter().WriteValue(int32_t(context.array.count));
    for (int32_t i = 0; i < context.array.count; ++i)
        WriteNative<Native>(transfer, *static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(context.array.array, i)));
}

template <class Native>
void ReadValue(const SerializationCommand& command, ScriptTransferContext& context)
{
    BinaryReadTransfer& transfer = TransferOf<BinaryReadTransfer>(context);
    if (transfer.GetCachedReader().IsCorrupt())
        return;
    Native value;
    transfer.Transfer(value, "data");
    TavrecObjectHeader*& field = ScriptReferenceField(context, command);
    field = StoreIntoWrapper(field, command.field.transferClass, value);
}

template <class Native>
void ReadArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    BinaryReadTransfer& transfer = TransferOf<BinaryReadTransfer>(context);
    CachedReader& reader = transfer.GetCachedReader();
    int32_t stored = 0;
    reader.ReadValue(stored);
    const uint64_t bytes = uint64_t(uint32_t(stored)) * GetScriptValueKindInfo(command.field.valueKind).minimumStreamSize;
    if (reader.IsCorrupt() || stored < 0 || bytes > reader.GetBytesLeftInRange())
    {
        reader.CheckBounds(reader.GetPosition(), size_t(std::min<uint64_t>(bytes, SIZE_MAX / 2)));
        return;
    }
    ResizeScriptArray(context.array, stored, command.field.transferClass);
    for (int32_t i = 0; i < stored; ++i)
    {
        Native value;
        transfer.Transfer(value, "data");
        auto*& slot = *static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(context.array.array, i));
        slot = StoreIntoWrapper(slot, command.field.transferClass, value);
    }
}

template <class Native>
void DescribeNative(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
{
    Native defaults;
    builder.BeginField(name, GetScriptValueKindInfo(std::is_same_v<Native, Gradient> ? ScriptValueKind::Gradient
                                                                                      : ScriptValueKind::AnimationCurve)
                                 .typeTreeName,
                       nullptr, metaFlags);
    defaults.Transfer(builder);
    builder.EndField();
}

template <class Native>
void DescribeValue(const SerializationCommand& command, ScriptTransferContext& context)
{
    DescribeNative<Native>(TransferOf<TypeTreeBuilder>(context), command.field.name, command.field.metaFlags);
}

template <class Native>
void DescribeArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    TypeTreeBuilder& builder = TransferOf<TypeTreeBuilder>(context);
    builder.BeginField(command.field.name, "vector", nullptr, command.field.metaFlags);
    builder.BeginArray("Array", "Array", nullptr, kMetaNone);
    DescribeNative<Native>(builder, "data", kMetaNone);
    builder.EndArray();
    builder.EndField();
}

template <class Native>
void SetCallbacks(ScriptPassCallbacks& pass, ScriptValueKind kind)
{
    ScriptCommandCallback value = nullptr;
    ScriptCommandCallback element = nullptr;
    if (pass.key == kScriptWriteKey)
        value = WriteValue<Native>, element = WriteArray<Native>;
    else if (pass.key == kScriptReadKey)
        value = ReadValue<Native>, element = ReadArray<Native>;
    else if (pass.key == kScriptTypeTreeKey)
        value = DescribeValue<Native>, element = DescribeArray<Native>;
    pass.value[size_t(kind)] = value;
    pass.element[size_t(kind)] = element;
}
}

void AddEngineValueCallbacks(ScriptPassCallbacks& pass)
{
    SetCallbacks<AnimationCurve>(pass, ScriptValueKind::AnimationCurve);
    SetCallbacks<Gradient>(pass, ScriptValueKind::Gradient);
}
