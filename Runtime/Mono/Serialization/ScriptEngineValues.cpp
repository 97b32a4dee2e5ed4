// Engine value types in script fields whose data lives in a native object behind the managed
// wrapper (its first field points at it): each command moves the native value with the engine's
// own transfer of the type. Only styles hold references (their textures and font), so the remap
// pass has commands for them alone; after a style's native data changed, its managed class's
// "InternalOnAfterDeserialize" hook runs.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/Math/Gradient.h"

#include <type_traits>

namespace
{
template <class Native>
constexpr ScriptValueKind KindOf()
{
    if constexpr (std::is_same_v<Native, AnimationCurve>)
        return ScriptValueKind::AnimationCurve;
    else if constexpr (std::is_same_v<Native, Gradient>)
        return ScriptValueKind::Gradient;
    else if constexpr (std::is_same_v<Native, RectOffset>)
        return ScriptValueKind::RectOffset;
    else
    {
        static_assert(std::is_same_v<Native, GUIStyle>);
        return ScriptValueKind::GUIStyle;
    }
}

// Looked up by name on every call: the managed class may or may not declare the hook.
void CallGUIStyleInternalOnAfterDeserialize(TavrecObjectHeader* style)
{
    if (style == nullptr)
        return;
    const TavrecMethod* hook = ScriptingFindMethod(tavrec::api::ObjectClass(style), "InternalOnAfterDeserialize", -1);
    if (hook == nullptr)
        return;
    TavrecException* exception = nullptr;
    tavrec::api::MethodInvoke(hook, style, nullptr, &exception);
    if (exception != nullptr)
        LogScriptSerializationException(exception, "in GUIStyle.InternalOnAfterDeserialize");
}

template <class Native>
void AfterNativeChanged(TavrecObjectHeader* wrapper)
{
    if constexpr (std::is_same_v<Native, GUIStyle>)
        CallGUIStyleInternalOnAfterDeserialize(wrapper);
}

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
    AfterNativeChanged<Native>(field);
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
    for (int32_t i = 0; i < stored; ++i)
        AfterNativeChanged<Native>(*static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(context.array.array, i)));
}

// A copy of the wrapper's native value; a new wrapper's defaults for a null one.
template <class Native>
Native CopyOutOf(TavrecObjectHeader* wrapper)
{
    const Native* native = NativeOf<Native>(wrapper);
    return native != nullptr ? *native : Native();
}

// Styles only: their references go through the remap transfer on a native copy, which is copied
// back (a null field or element gets a new wrapper) before the hook runs.
void RemapGUIStyle(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (context.instance == nullptr)
        return;
    GUIStyle style = CopyOutOf<GUIStyle>(ScriptReferenceField(context, command));
    TransferOf<PPtrRemapTransfer>(context).Transfer(style, command.field.name, command.field.metaFlags);
    TavrecObjectHeader*& field = ScriptReferenceField(context, command);
    field = StoreIntoWrapper(field, command.field.transferClass, style);
    CallGUIStyleInternalOnAfterDeserialize(field);
}

void RemapGUIStyleVector(const SerializationCommand& command, ScriptTransferContext& context)
{
    PPtrRemapTransfer& transfer = TransferOf<PPtrRemapTransfer>(context);
    std::vector<GUIStyle> styles(size_t(std::max(context.array.count, 0)));
    for (size_t i = 0; i < styles.size(); ++i)
        styles[i] = CopyOutOf<GUIStyle>(*static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(context.array.array, int32_t(i))));
    transfer.Transfer(styles, command.field.name, command.field.metaFlags);
    for (size_t i = 0; i < styles.size(); ++i)
    {
        auto*& slot = *static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(context.array.array, int32_t(i)));
        slot = StoreIntoWrapper(slot, command.field.transferClass, styles[i]);
    }
    for (size_t i = 0; i < styles.size(); ++i)
        CallGUIStyleInternalOnAfterDeserialize(*static_cast<TavrecObjectHeader**>(ScriptArrayElementAddress(context.array.array, int32_t(i))));
}

template <class Native>
void DescribeNative(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
{
    Native defaults;
    builder.BeginField(name, GetScriptValueKindInfo(KindOf<Native>()).typeTreeName, nullptr, metaFlags);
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
void SetCallbacks(ScriptPassCallbacks& pass)
{
    constexpr ScriptValueKind kind = KindOf<Native>();
    ScriptCommandCallback value = nullptr;
    ScriptCommandCallback element = nullptr;
    if (pass.key == kScriptWriteKey)
        value = WriteValue<Native>, element = WriteArray<Native>;
    else if (pass.key == kScriptReadKey)
        value = ReadValue<Native>, element = ReadArray<Native>;
    else if (pass.key == kScriptTypeTreeKey)
        value = DescribeValue<Native>, element = DescribeArray<Native>;
    else if (pass.key == kScriptRemapKey && kind == ScriptValueKind::GUIStyle)
        value = RemapGUIStyle, element = RemapGUIStyleVector;
    pass.value[size_t(kind)] = value;
    pass.element[size_t(kind)] = element;
}
}

void AddEngineValueCallbacks(ScriptPassCallbacks& pass)
{
    SetCallbacks<AnimationCurve>(pass);
    SetCallbacks<Gradient>(pass);
    SetCallbacks<RectOffset>(pass);
    SetCallbacks<GUIStyle>(pass);
}
