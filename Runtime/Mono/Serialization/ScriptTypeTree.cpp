// The type-tree pass of script fields: each command adds the nodes of its field, matching one to
// one what the binary passes write and read (sizes, alignment marks).

#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/Mono/Serialization/ScriptPassSupport.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

namespace TypeTreeCommands
{
namespace
{
// Vector2f, Vector3f, Vector4f and Quaternionf nodes carry this mark.
constexpr uint32_t kMetaTransferUsingFlowMappingStyle = 0x200000;

// The commands carry the transfer as an untyped pointer. This cast holds because
// TransferScriptInstance below starts the pass with a TypeTreeBuilder and the nested runs hand the
// same pointer on.
TypeTreeBuilder& BuilderOf(const ScriptTransferContext& context)
{
    return TransferOf<TypeTreeBuilder>(context);
}

// Consecutive floats from first (null without an instance): animation binds each by its address.
void FloatLeaves(TypeTreeBuilder& builder, const void* first, std::initializer_list<const char*> names)
{
    const auto* address = static_cast<const float*>(first);
    // The pointer moves on by one float per name, so names must be listed in memory order: for a
    // Vector3 at p, x gets p, y gets p + 4 bytes and z gets p + 8. A null address stays null for
    // all the leaves.
    for (const char* name : names)
        builder.Leaf(name, "float", address != nullptr ? address++ : nullptr, kMetaNone, 4);
}

// Works on the builder's current node, so it has to be called before the EndField that closes the
// marked field.
void MarkFlowStyle(TypeTreeBuilder& builder)
{
    builder.GetCurrentNode()->m_MetaFlags |= kMetaTransferUsingFlowMappingStyle;
}

void DescribeVector3(TypeTreeBuilder& builder, const char* name, const float* address)
{
    builder.BeginField(name, "Vector3f", address, kMetaNone);
    FloatLeaves(builder, address, {"x", "y", "z"});
    MarkFlowStyle(builder);
    builder.EndField();
}

// The nodes of one plain value or string named name (a field, or an array's "data").
void DescribeValue(TypeTreeBuilder& builder, ScriptValueKind kind, const char* name, const void* address, uint32_t metaFlags)
{
    const ScriptValueKindInfo& info = GetScriptValueKindInfo(kind);
    switch (kind)
    {
    // A string aligns inside its own field, before EndField. That is why its row in the kind table
    // has alignAfter off and DescribePlainField adds no second mark.
    case ScriptValueKind::String:
        builder.BeginField(name, "string", address, metaFlags);
        builder.BeginArray("Array", "Array", nullptr, kMetaHidden);
        builder.Leaf("data", "char", nullptr, kMetaNone, 1);
        builder.EndArray();
        builder.Align();
        builder.EndField();
        return;
    case ScriptValueKind::Vector2:
    case ScriptValueKind::Vector3:
    case ScriptValueKind::Vector4:
    case ScriptValueKind::Quaternion:
        builder.BeginField(name, info.typeTreeName, address, metaFlags);
        if (kind == ScriptValueKind::Vector2)
            FloatLeaves(builder, address, {"x", "y"});
        else if (kind == ScriptValueKind::Vector3)
            FloatLeaves(builder, address, {"x", "y", "z"});
        else
            FloatLeaves(builder, address, {"x", "y", "z", "w"});
        MarkFlowStyle(builder);
        builder.EndField();
        return;
    case ScriptValueKind::Rect:
        builder.BeginField(name, info.typeTreeName, address, metaFlags);
        builder.SetVersion(2);
        FloatLeaves(builder, address, {"x", "y", "width", "height"});
        builder.EndField();
        return;
    case ScriptValueKind::Matrix4x4:
        builder.BeginField(name, info.typeTreeName, address, metaFlags);
        FloatLeaves(builder, address, {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"});
        builder.EndField();
        return;
    case ScriptValueKind::Bounds:
    {
        builder.BeginField(name, info.typeTreeName, address, metaFlags);
        const auto* center = static_cast<const float*>(address);
        DescribeVector3(builder, "m_Center", center);
        // Bounds is six consecutive floats, 24 bytes: the center starts at byte 0 and the extent
        // three floats on, at byte 12. Null is kept as null, since an offset added to it would
        // give the leaves a false address.
        DescribeVector3(builder, "m_Extent", center != nullptr ? center + 3 : nullptr);
        builder.EndField();
        return;
    }
    case ScriptValueKind::Color:
        builder.BeginField(name, info.typeTreeName, address, metaFlags);
        FloatLeaves(builder, address, {"r", "g", "b", "a"});
        builder.EndField();
        return;
    case ScriptValueKind::Color32:
    case ScriptValueKind::LayerMask:
        builder.BeginField(name, info.typeTreeName, address, metaFlags);
        builder.Leaf(kind == ScriptValueKind::Color32 ? "rgba" : "m_Bits", "unsigned int", nullptr, kMetaNone, 4);
        builder.EndField();
        return;
    default:
        // Takes the scalars, whose leaf size is their plainSize, such as 1 for Bool and 8 for
        // Double. A kind with plainSize 0 must not get here, or its node would claim no bytes;
        // MakeScriptPassCallbacks gives plainValue and plainElement only to kinds with a nonzero
        // size.
        builder.Leaf(name, info.typeTreeName, address, metaFlags, int32_t(info.plainSize));
        return;
    }
}

void DescribeReference(TypeTreeBuilder& builder, const TavrecClass* klass, const char* name, const void* address, uint32_t metaFlags)
{
    // Two 4-byte integers, 8 bytes in all, the file before the path. BindStoredScript reads a
    // stored m_Script in this same shape.
    builder.BeginField(name, BuildScriptPPtrTypeName(klass), address, metaFlags);
    builder.Leaf("m_FileID", "int", nullptr, kMetaNone, 4);
    builder.Leaf("m_PathID", "int", nullptr, kMetaNone, 4);
    builder.EndField();
}

const void* AddressOrNull(const ScriptTransferContext& context, const SerializationCommand& command)
{
    // Array elements are described with no instance; testing for that first keeps an offset from
    // being added to null.
    return context.instance != nullptr ? ScriptFieldAddress(context, command.field.offset) : nullptr;
}

void DescribePlainField(const SerializationCommand& command, ScriptTransferContext& context)
{
    DescribeValue(BuilderOf(context), command.field.valueKind, command.field.name, AddressOrNull(context, command),
                  command.field.metaFlags);
    // Kinds narrower than 4 bytes (Bool, the 8-bit and 16-bit integers) need the mark, so that the
    // tree accounts for the padding before the next field.
    if (GetScriptValueKindInfo(command.field.valueKind).alignAfter)
        BuilderOf(context).Align();
}

// transferClass is the field's own class here but the element's class in DescribeReferenceArray,
// because AddScriptArrayFieldCommand replaces it.
void DescribeReferenceField(const SerializationCommand& command, ScriptTransferContext& context)
{
    DescribeReference(BuilderOf(context), command.field.transferClass, command.field.name, AddressOrNull(context, command),
                      command.field.metaFlags);
}

// "vector" holding "Array" of the element's "data" node.
template <class DescribeElement>
void DescribeVector(const SerializationCommand& command, ScriptTransferContext& context, DescribeElement&& describeElement)
{
    TypeTreeBuilder& builder = BuilderOf(context);
    builder.BeginField(command.field.name, "vector", AddressOrNull(context, command), command.field.metaFlags);
    builder.BeginArray("Array", "Array", nullptr, kMetaNone);
    // One element's nodes stand for the whole array, so a null or empty array is described just
    // like a full one.
    describeElement(builder);
    builder.EndArray();
    const ScriptValueKind kind = command.field.valueKind;
    // Bool and UInt8 arrays are aligned inside the vector field and again after it by
    // DescribeValueArray; the other narrow kinds get only the outer mark.
    if (kind == ScriptValueKind::Bool || kind == ScriptValueKind::UInt8)
        builder.Align();
    builder.EndField();
}

void TransferScriptArrayField(const SerializationCommand& command, ScriptTransferContext& context)
{
    // The choice between values, references and nested classes was made when the list was built
    // and is held in elementCallback. The context goes through unchanged, so a nested array can
    // still take its commands from the iterator.
    command.field.elementCallback(command, context);
}

void DescribeValueArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    DescribeVector(command, context,
                   [&](TypeTreeBuilder& builder) { DescribeValue(builder, command.field.valueKind, "data", nullptr, kMetaNone); });
    if (GetScriptValueKindInfo(command.field.valueKind).alignAfter)
        BuilderOf(context).Align();
}

void DescribeReferenceArray(const SerializationCommand& command, ScriptTransferContext& context)
{
    DescribeVector(command, context,
                   [&](TypeTreeBuilder& builder) { DescribeReference(builder, command.field.transferClass, "data", nullptr, kMetaNone); });
}

void TransferNestedClassField(const SerializationCommand& command, ScriptTransferContext& context)
{
    // Takes the group's commands out of the outer iterator. Left there, they would run again as
    // fields of the outer class, with offsets that belong to the nested object.
    SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    TypeTreeBuilder& builder = BuilderOf(context);
    builder.BeginField(command.field.name, command.field.typeName, AddressOrNull(context, command), command.field.metaFlags);
    // Describing fills a null nested class field with a new object.
    const ScriptNestedInstance target = GetNestedInstance(command, context);
    RunNestedCommands(nested, context.transfer, target.isObject, target.instance, command.field.fieldClass);
    builder.EndField();
}

// "data" : "Generic Mono", the element class's commands run with no instance and no class.
void TransferNestedClassElement(TypeTreeBuilder& builder, SerializationCommandIterator& nested, void* transfer)
{
    builder.BeginField("data", "Generic Mono", nullptr, kMetaNone);
    RunNestedCommands(nested, transfer, true, nullptr, nullptr);
    builder.EndField();
}

void TransferNestedClassArrayBody(TypeTreeBuilder& builder, SerializationCommandIterator& nested, void* transfer)
{
    builder.BeginArray("Array", "Array", nullptr, kMetaNone);
    TransferNestedClassElement(builder, nested, transfer);
    builder.EndArray();
}

void TransferNestedClassArrayField(const SerializationCommand& command, ScriptTransferContext& context)
{
    // Also right when reached through TransferScriptArrayField: the iterator then stands just
    // behind this array's head command, where the element class's commands begin.
    SerializationCommandIterator nested = context.iterator->TakeNested(command.field.nestedCount);
    TypeTreeBuilder& builder = BuilderOf(context);
    // typeName is the element class's name here, set by AddNestedClassArrayCommands.
    builder.BeginField(command.field.name, command.field.typeName, nullptr, command.field.metaFlags);
    TransferNestedClassArrayBody(builder, nested, context.transfer);
    builder.EndField();
}

// Describing never runs script code.
void CallSerializationCallback(const SerializationCommand&, ScriptTransferContext&)
{
}
}
}

// The order is positional: value and element callbacks for plain kinds, strings and references,
// then array field, nested field, nested array and callback receiver. Strings reuse the plain
// functions because DescribeValue has a case for them.
const ScriptPassCallbacks kScriptTypeTreePass = MakeScriptPassCallbacks(
    kScriptTypeTreeKey, {TypeTreeCommands::DescribePlainField,
                         TypeTreeCommands::DescribeValueArray,
                         TypeTreeCommands::DescribePlainField,
                         TypeTreeCommands::DescribeValueArray,
                         TypeTreeCommands::DescribeReferenceField,
                         TypeTreeCommands::DescribeReferenceArray,
                         TypeTreeCommands::TransferScriptArrayField,
                         TypeTreeCommands::TransferNestedClassField,
                         TypeTreeCommands::TransferNestedClassArrayField,
                         TypeTreeCommands::CallSerializationCallback});

// Adds no nodes when instance or klass is null, because TransferScriptInstanceWith then returns at
// once.
void TransferScriptInstance(TypeTreeBuilder& transfer, TavrecObjectHeader* instance, TavrecClass* klass, ScriptCommandCacheSlot* slot)
{
    TransferScriptInstanceWith(kScriptTypeTreePass, &transfer, instance, klass, slot);
}
