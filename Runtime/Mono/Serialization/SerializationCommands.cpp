/*
 * Turns a script class into a flat list of serialization commands and runs that list for a
 * transfer pass. BuildScriptCommands walks the class and its bases, filters the fields, picks a
 * value kind for each and appends a command with the pass's callback; a nested class becomes a
 * head command followed by its own commands. GetList builds the lists of four passes together and
 * publishes them in an atomic slot, after which they are only read. TransferScriptInstanceWith
 * fetches a list, or builds a temporary one, and RunNestedCommands calls its commands in order,
 * while nested callbacks take their groups from the shared iterator.
 */
#include "Runtime/Mono/Serialization/SerializationCommands.h"

#include "Runtime/Mono/Serialization/ScriptSerializationEnvironment.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/utils/Utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace tavrec;

namespace
{
constexpr uint32_t kScriptFieldMetaFlags = 0x800;
constexpr uint32_t kBoolMetaFlag = 0x100;
// Fields of the serialized class itself are at depth 0 and each nested class adds one. A class
// reached at depth 8 keeps its plain fields but loses those that are classes, arrays or Lists.
constexpr int32_t kDepthLimit = 8;

// Indexed by ScriptValueKind.
constexpr ScriptValueKindInfo kKindInfo[kScriptValueKindCount] = {
    {"UInt8", 1, 1, true, false},          {"UInt16", 2, 2, true, false},       {"SInt8", 1, 1, true, false},
    {"UInt8", 1, 1, true, false},          {"SInt16", 2, 2, true, false},       {"int", 4, 4, false, false},
    {"unsigned int", 4, 4, false, false},  {"SInt64", 8, 8, false, false},      {"UInt64", 8, 8, false, false},
    {"float", 4, 4, false, false},         {"double", 8, 8, false, false},      {"string", 0, 4, false, false},
    {"Vector3f", 12, 12, false, false},    {"Vector2f", 8, 8, false, false},    {"Vector4f", 16, 16, false, false},
    {"Rectf", 16, 16, false, false},       {"Quaternionf", 16, 16, false, false}, {"Matrix4x4f", 64, 64, false, false},
    {"AABB", 24, 24, false, false},        {"ColorRGBA", 16, 16, false, false}, {"ColorRGBA", 4, 4, false, false},
    {"BitField", 4, 4, false, false},      {"AnimationCurve", 0, 12, false, false}, {"GradientNEW", 0, 68, false, false},
    {"RectOffset", 0, 16, false, false},   {"GUIStyle", 0, 312, false, true},     {"", 0, 8, false, true},
};

// What the builder knows of one field while deciding.
struct ScriptFieldInfo
{
    const TavrecField* field;
    // Null for a one-dimensional array, whose element class is looked up from the field's type
    // instead.
    TavrecClass* fieldClass;
    uint32_t typeCode;
    uint32_t fieldFlags;
    const char* name;
    uint32_t metaFlags;
    int32_t depth;
};

const char* ClassNameOrEmpty(const TavrecClass* klass)
{
    return klass != nullptr ? api::ClassName(klass) : "";
}

uint32_t ClassTypeCode(const TavrecClass* klass)
{
    return uint32_t(api::TypeKind(api::ClassType(klass)));
}

// "Unsupported enum type '%s' used for field '%s' in class '%s'": the enum, the field, the class
// that declares the field.
std::string FormatUnsupportedEnumMessage(const TavrecClass* enumClass, const char* fieldName, const TavrecClass* declaringClass)
{
    return std::string("Unsupported enum type '") + api::ClassName(enumClass) + "' used for field '" + fieldName + "' in class '" +
           ClassNameOrEmpty(declaringClass) + "'";
}

// Null on either side is simply no match, so a class the environment lacks makes the tests that
// use it false. The last argument lets interfaces count, which the callback receiver test relies
// on.
bool DerivesFrom(TavrecClass* klass, TavrecClass* base)
{
    return klass != nullptr && base != nullptr && api::ClassIsSubclassOf(klass, base, true);
}

// The element class of an array or List field's class; null for any other class.
TavrecClass* ArrayOrListElementClass(const TavrecField* field, TavrecClass* fieldClass, uint32_t typeCode)
{
    if (typeCode == vm::kTypeSzArray)
        return api::TypeClassOrElementClass(api::FieldType(field));
    if (fieldClass == nullptr)
        return nullptr;
    // A List keeps its elements in the array field _items, so that array's element class is the
    // List's. The name alone proves nothing; AddScriptFieldCommand has already checked the class
    // with IsArrayOrListClass.
    const TavrecField* items = api::ClassFieldByName(fieldClass, "_items");
    return items != nullptr ? api::TypeClassOrElementClass(api::FieldType(items)) : nullptr;
}

std::string QualifiedClassName(const TavrecClass* klass)
{
    const std::string nameSpace = api::ClassNamespace(klass);
    return nameSpace.empty() ? std::string(api::ClassName(klass)) : nameSpace + "::" + api::ClassName(klass);
}

// The refusals come first and the access rules last, so an attribute cannot bring back a static,
// readonly or too deeply nested field. Besides giving the answer, this sets info.metaFlags, which
// DescribeField copies later, and may log the depth message.
bool IsSerializableScriptField(SerializationCommandList& list, TavrecClass* walked, ScriptFieldInfo& info,
                               const ScriptSerializationClasses& classes)
{
    info.metaFlags = kScriptFieldMetaFlags;
    if ((info.fieldFlags & (vm::kFieldAttrStatic | vm::kFieldAttrInitOnly | vm::kFieldAttrNotSerialized)) != 0)
        return false;
    auto unsupportedWidth = [](uint32_t code) {
        return code == vm::kTypeChar || code == vm::kTypeI2 || code == vm::kTypeU2 || code == vm::kTypeU4 || code == vm::kTypeI8 ||
               code == vm::kTypeU8;
    };
    if (unsupportedWidth(info.typeCode))
        return false;
    if (info.typeCode == vm::kTypeSzArray)
    {
        TavrecClass* element = api::TypeClassOrElementClass(api::FieldType(info.field));
        if (element != nullptr && unsupportedWidth(ClassTypeCode(element)))
            return false;
    }
    if (info.typeCode == vm::kTypeClass)
    {
        TavrecClass* multicastDelegate = api::ClassFromName(api::CorlibImage(), "System", "MulticastDelegate");
        if (DerivesFrom(info.fieldClass, multicastDelegate))
            return false;
        // A class with a field of its own type, such as a Node with a Node next, would nest
        // without end, so the field is refused. Engine objects may do this because they are stored
        // as references. Cycles through a second class, an array or a List pass this test and end
        // at the depth limit.
        if (info.fieldClass == api::FieldParent(info.field) && !DerivesFrom(info.fieldClass, classes.engineObject))
            return false;
    }
    // The limit looks at the field's type, not at what it holds: at depth 8 an int array and a
    // reference to an engine object are refused as well. Strings have a type code of their own and
    // stay.
    if (info.depth >= kDepthLimit && (info.typeCode == vm::kTypeClass || IsArrayOrListClass(info.fieldClass, info.typeCode)))
    {
        // One message per list, however many of its fields hit the limit.
        if (!list.depthMessageGiven)
        {
            const std::string message = "Serialization depth limit exceeded at '" + QualifiedClassName(walked) +
                                        "'. There may be an object composition cycle in one or more of your serialized classes.";
            LogEngineMessage(message.c_str(), 0, "", 67, kLogModeError, 0);
            list.depthMessageGiven = true;
        }
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.fieldFlags & vm::kFieldAttrAccessMask) == vm::kFieldAttrPublic)
        return true;
    // A non-public field needs an attribute, either on the class being walked or on the field
    // itself. For an inherited field the class walked is the base that declares it.
    if (classes.serializePrivateVariables != nullptr && api::ClassHasAttribute(walked, classes.serializePrivateVariables))
        return true;
    return classes.serializeField != nullptr && api::FieldHasAttribute(info.field, classes.serializeField);
}

// The selection table: the first row that matches the class and type code.
std::optional<ScriptValueKind> SelectScriptValueKind(TavrecClass* klass, uint32_t typeCode, const char* fieldName,
                                                     const TavrecClass* declaringClass, const ScriptSerializationClasses& classes)
{
    // Primitive codes are settled without looking at klass. Rows for widths that
    // IsSerializableScriptField refuses are still reached: it tests the elements of arrays but not
    // of Lists, so a List of long arrives here and gives SInt64.
    switch (typeCode)
    {
    case vm::kTypeBoolean: return ScriptValueKind::Bool;
    case vm::kTypeChar:
    case vm::kTypeU2: return ScriptValueKind::UInt16;
    case vm::kTypeI1: return ScriptValueKind::SInt8;
    case vm::kTypeU1: return ScriptValueKind::UInt8;
    case vm::kTypeI2: return ScriptValueKind::SInt16;
    case vm::kTypeI4: return ScriptValueKind::SInt32;
    case vm::kTypeU4: return ScriptValueKind::UInt32;
    case vm::kTypeI8: return ScriptValueKind::SInt64;
    case vm::kTypeU8: return ScriptValueKind::UInt64;
    case vm::kTypeR4: return ScriptValueKind::Float;
    case vm::kTypeR8: return ScriptValueKind::Double;
    case vm::kTypeString: return ScriptValueKind::String;
    default: break;
    }
    if (klass == nullptr)
        return std::nullopt;
    const std::pair<TavrecClass*, ScriptValueKind> byClass[] = {
        {classes.vector3, ScriptValueKind::Vector3},     {classes.vector2, ScriptValueKind::Vector2},
        {classes.vector4, ScriptValueKind::Vector4},     {classes.rect, ScriptValueKind::Rect},
        {classes.quaternion, ScriptValueKind::Quaternion}, {classes.matrix4x4, ScriptValueKind::Matrix4x4},
        {classes.bounds, ScriptValueKind::Bounds},       {classes.color, ScriptValueKind::Color},
        {classes.color32, ScriptValueKind::Color32},     {classes.layerMask, ScriptValueKind::LayerMask},
    };
    for (const auto& [candidate, kind] : byClass)
        if (candidate != nullptr && candidate == klass)
            return kind;
    // An enum is stored as its underlying integer: int gives SInt32 and byte gives UInt8. Any
    // other underlying type logs an error that names the field and gives no kind.
    if (api::ClassIsEnum(klass))
    {
        const uint32_t underlying = uint32_t(api::TypeKind(api::ClassElementType(klass)));
        if (underlying == vm::kTypeI4)
            return ScriptValueKind::SInt32;
        if (underlying == vm::kTypeU1)
            return ScriptValueKind::UInt8;
        LogEngineMessage(FormatUnsupportedEnumMessage(klass, fieldName, declaringClass).c_str(), 0, "", 190, kLogModeError, 0);
        return std::nullopt;
    }
    const std::pair<TavrecClass*, ScriptValueKind> engineValues[] = {
        {classes.animationCurve, ScriptValueKind::AnimationCurve},
        {classes.gradient, ScriptValueKind::Gradient},
        {classes.rectOffset, ScriptValueKind::RectOffset},
        {classes.guiStyle, ScriptValueKind::GUIStyle},
    };
    for (const auto& [candidate, kind] : engineValues)
        if (candidate != nullptr && candidate == klass)
            return kind;
    // Callers try this table before nesting, so an engine object is stored as an 8-byte reference
    // and not field by field, even if its class is marked serializable.
    if (typeCode == vm::kTypeClass && DerivesFrom(klass, classes.engineObject))
        return ScriptValueKind::ObjectReference;
    return std::nullopt;
}

bool IsSerializableNestedClass(TavrecClass* klass, const ScriptSerializationClasses& classes)
{
    // Only a concrete class with the Serializable flag, from outside the core library, can nest.
    // An abstract class or interface could not be instantiated to fill a null field.
    if (klass == nullptr || (uint32_t(api::ClassFlags(klass)) & vm::kTypeAttrSerializable) == 0 || api::ClassIsAbstract(klass) ||
        api::ClassIsInterface(klass) || api::ClassImage(klass) == api::CorlibImage())
        return false;
    // The flag is not enough: the class must also come from one of the listed script images.
    for (const TavrecImage* image : classes.scriptImages)
        if (image == api::ClassImage(klass))
            return true;
    return false;
}

// Fewest stream bytes of a run of commands: a group costs its fields, an array its count.
uint32_t MinimumStreamSizeOf(const std::vector<SerializationCommand>& commands)
{
    uint32_t total = 0;
    for (size_t i = 0; i < commands.size(); ++i)
    {
        total += commands[i].field.minimumStreamSize;
        // An array may be empty, so its element commands are stepped over and only its count word
        // is added. An int, a group of a float and a string, and an array with two nested commands
        // give 4 + 0 + 4 + 4 + 4 = 16. An array of plain values has nestedCount 0 and skips
        // nothing.
        if (commands[i].field.elementCallback != nullptr)
            i += commands[i].field.nestedCount;
    }
    return total;
}

ScriptFieldDescriptor DescribeField(const ScriptFieldInfo& info)
{
    ScriptFieldDescriptor descriptor{};
    descriptor.field = info.field;
    descriptor.name = info.name;
    descriptor.typeName = ClassNameOrEmpty(info.fieldClass);
    descriptor.fieldClass = info.fieldClass;
    descriptor.typeCode = info.typeCode;
    descriptor.offset = api::FieldOffset(info.field);
    descriptor.metaFlags = info.metaFlags;
    descriptor.transferClass = info.fieldClass;
    descriptor.transferTypeCode = info.typeCode;
    return descriptor;
}

// Builds the nested class's commands into a list of their own; appends the group's head command
// and the nested commands when there is anything to do.
void AppendNestedCommands(const ScriptPassCallbacks& pass, SerializationCommand head, TavrecClass* nestedClass, int32_t depth,
                          SerializationCommandList& list, bool handBackDepthMessage)
{
    SerializationCommandList nested;
    // A nested field's list starts with the flag set if the message was already given, so it is
    // not repeated. An array's element list starts with the flag clear.
    nested.depthMessageGiven = handBackDepthMessage && list.depthMessageGiven;
    BuildScriptCommands(pass, nestedClass, depth, nested);
    if (handBackDepthMessage)
        list.depthMessageGiven = list.depthMessageGiven || nested.depthMessageGiven;
    // A references-only pass drops a group that has nothing to visit. The other passes keep an
    // empty one, because the field itself still has its place, such as its node in the type tree.
    if (nested.commands.empty() && pass.key.referencesOnly != 0)
        return;
    // The nested list is flat, so the count covers deeper groups too: a class with an int and a
    // struct of one float gives three commands, and TakeNested steps over all three.
    head.field.nestedCount = uint32_t(nested.commands.size());
    // A group's own fields follow it and count themselves; an array counts its count word.
    if (head.field.elementCallback != nullptr)
    {
        head.field.minimumStreamSize = 4;
        head.field.elementMinimumStreamSize = MinimumStreamSizeOf(nested.commands);
    }
    // The head must stand directly before its nested commands: the iterator finds them by
    // position, and nestedCount is the only link between them.
    list.commands.push_back(head);
    list.commands.insert(list.commands.end(), nested.commands.begin(), nested.commands.end());
}

bool IsNestableClass(TavrecClass* klass, uint32_t typeCode, const ScriptSerializationClasses& classes)
{
    return (typeCode == vm::kTypeValueType || typeCode == vm::kTypeClass) && IsSerializableNestedClass(klass, classes);
}

// A field of a serializable class or struct: a group command followed by the class's own commands.
void AddNestedClassCommands(const ScriptPassCallbacks& pass, const ScriptFieldInfo& info, SerializationCommand command,
                            SerializationCommandList& list, const ScriptSerializationClasses& classes)
{
    if (!IsNestableClass(info.fieldClass, info.typeCode, classes))
        return;
    command.callback = pass.nestedField;
    AppendNestedCommands(pass, command, info.fieldClass, info.depth + 1, list, true);
}

// An array or List of them: the array command followed by the element class's commands, built at
// the element's depth; a depth message given there is not handed back.
void AddNestedClassArrayCommands(const ScriptPassCallbacks& pass, const ScriptFieldInfo& info, SerializationCommand command,
                                 TavrecClass* elementClass, SerializationCommandList& list, const ScriptSerializationClasses& classes)
{
    if (!IsNestableClass(elementClass, ClassTypeCode(elementClass), classes))
        return;
    // Has to be set before AppendNestedCommands, which gives the head an array's stream sizes only
    // if elementCallback is present. The command's own callback stays arrayField, which forwards
    // to this one.
    command.field.elementCallback = pass.nestedArray;
    command.field.typeName = api::ClassName(elementClass);
    AppendNestedCommands(pass, command, elementClass, info.depth + 1, list, false);
}

void AddScriptArrayFieldCommand(const ScriptPassCallbacks& pass, const ScriptFieldInfo& info, SerializationCommandList& list,
                                const ScriptSerializationClasses& classes)
{
    TavrecClass* elementClass = ArrayOrListElementClass(info.field, info.fieldClass, info.typeCode);
    if (elementClass == nullptr)
        return;
    const uint32_t elementTypeCode = ClassTypeCode(elementClass);
    SerializationCommand command{};
    command.callback = pass.arrayField;
    command.field = DescribeField(info);
    if (info.typeCode != vm::kTypeSzArray)
    {
        // A List is reached through its backing array and its size, so both fields are looked up
        // here, once per command. For a real array they stay null.
        command.field.listItemsField = api::ClassFieldByName(info.fieldClass, "_items");
        command.field.listSizeField = api::ClassFieldByName(info.fieldClass, "_size");
    }
    command.field.transferClass = elementClass;
    command.field.transferTypeCode = elementTypeCode;
    // Arrays of arrays and of Lists are not serialized.
    if (IsArrayOrListClass(elementClass, elementTypeCode))
        return;
    if (std::optional<ScriptValueKind> kind =
            SelectScriptValueKind(elementClass, elementTypeCode, info.name, api::FieldParent(info.field), classes))
    {
        const ScriptValueKindInfo& row = kKindInfo[size_t(*kind)];
        if (pass.key.referencesOnly != 0 && !row.holdsReferences)
            return;
        if (pass.element[size_t(*kind)] == nullptr)
            return;
        if (*kind == ScriptValueKind::Bool)
            command.field.metaFlags |= kBoolMetaFlag;
        command.field.valueKind = *kind;
        command.field.elementCallback = pass.element[size_t(*kind)];
        // Only the 4-byte count is certain to be in the stream, so the least size of one element
        // is kept apart: an array of Vector3 gets 4 and 12.
        command.field.minimumStreamSize = 4;
        command.field.elementMinimumStreamSize = row.minimumStreamSize;
        list.commands.push_back(command);
        return;
    }
    AddNestedClassArrayCommands(pass, info, command, elementClass, list, classes);
}

void AddScriptFieldCommand(const ScriptPassCallbacks& pass, const ScriptFieldInfo& info, SerializationCommandList& list,
                           const ScriptSerializationClasses& classes)
{
    if (IsArrayOrListClass(info.fieldClass, info.typeCode))
    {
        AddScriptArrayFieldCommand(pass, info, list, classes);
        return;
    }
    SerializationCommand command{};
    command.field = DescribeField(info);
    if (std::optional<ScriptValueKind> kind =
            SelectScriptValueKind(info.fieldClass, info.typeCode, info.name, api::FieldParent(info.field), classes))
    {
        const ScriptValueKindInfo& row = kKindInfo[size_t(*kind)];
        // A kind without a callback in this pass gets no command, so no value command carries a
        // null callback into RunNestedCommands, which does not test for one.
        if ((pass.key.referencesOnly != 0 && !row.holdsReferences) || pass.value[size_t(*kind)] == nullptr)
            return;
        if (*kind == ScriptValueKind::Bool)
            command.field.metaFlags |= kBoolMetaFlag;
        command.callback = pass.value[size_t(*kind)];
        command.field.valueKind = *kind;
        command.field.minimumStreamSize = row.minimumStreamSize;
        list.commands.push_back(command);
        return;
    }
    AddNestedClassCommands(pass, info, command, list, classes);
}

// The class's implementation of an interface method, resolved through an instance made without
// running a constructor.
const TavrecMethod* FindImplementation(TavrecClass* klass, const TavrecMethod* interfaceMethod)
{
    if (interfaceMethod == nullptr)
        return nullptr;
    // The virtual lookup needs an object, not just a class. If the allocation fails the result is
    // null and no callback command is added.
    TavrecObjectHeader* probe = api::ObjectAllocate(klass);
    return probe != nullptr ? api::ObjectVirtualMethod(probe, interfaceMethod) : nullptr;
}

void AddSerializationCallbackCommand(const ScriptPassCallbacks& pass, TavrecClass* klass, const TavrecMethod* interfaceMethod,
                                     bool before, SerializationCommandList& list)
{
    const TavrecMethod* method = FindImplementation(klass, interfaceMethod);
    if (method == nullptr)
        return;
    // Its field part stays zero, so the command adds nothing to a minimum stream size and is not
    // taken for an array.
    SerializationCommand command{};
    command.callback = pass.callbackReceiver;
    command.method = method;
    command.before = before ? 1 : 0;
    command.after = before ? 0 : 1;
    list.commands.push_back(command);
}

void BuildClassCommands(const ScriptPassCallbacks& pass, TavrecClass* klass, int32_t depth, SerializationCommandList& list, bool baseLevel)
{
    const ScriptSerializationClasses& classes = GetScriptSerializationClasses();
    // Only the most derived level adds the callbacks. DerivesFrom already finds an interface
    // implemented by a base, and adding the commands there again would call the script twice for
    // one object.
    const bool receivesCallbacks = !baseLevel && DerivesFrom(klass, classes.serializationCallbackReceiver);
    if (receivesCallbacks)
        AddSerializationCallbackCommand(pass, klass, classes.onBeforeSerialize, true, list);
    TavrecClass* parent = api::ClassParent(klass);
    TavrecClass* systemObject = api::ClassFromName(api::CorlibImage(), "System", "Object");
    // Base fields go first and at the same depth: for B deriving from A, the order is A's fields,
    // then B's. The climb stops at the engine's bases and System.Object, and a struct is not
    // climbed at all.
    if (parent != nullptr && parent != classes.monoBehaviour && parent != classes.scriptableObject && parent != systemObject &&
        parent != classes.engineObject && !api::ClassIsValueType(klass))
        BuildClassCommands(pass, parent, depth, list, true);
    void* cookie = nullptr;
    while (const TavrecField* field = api::ClassNextField(klass, &cookie))
    {
        const TavrecType* type = api::FieldType(field);
        ScriptFieldInfo info{};
        info.field = field;
        info.typeCode = uint32_t(api::TypeKind(type));
        info.fieldClass = info.typeCode == vm::kTypeSzArray ? nullptr : api::ClassFromType(type);
        info.fieldFlags = uint32_t(api::FieldFlags(field));
        info.name = api::FieldName(field);
        info.depth = depth;
        if (IsSerializableScriptField(list, klass, info, classes))
            AddScriptFieldCommand(pass, info, list, classes);
    }
    if (receivesCallbacks)
        AddSerializationCallbackCommand(pass, klass, classes.onAfterDeserialize, false, list);
}

const ScriptPassCallbacks* const kPassesInCacheOrder[] = {&kScriptReadPass, &kScriptWritePass, &kScriptTypeTreePass, &kScriptRemapPass};
}

const ScriptValueKindInfo& GetScriptValueKindInfo(ScriptValueKind kind)
{
    return kKindInfo[size_t(kind)];
}

ScriptPassCallbacks MakeScriptPassCallbacks(SerializationCommandKey key, const ScriptPassCallbackSet& set)
{
    // Passes are built while globals are initialised, as kScriptTypeTreePass is from another file.
    // The kind table is constexpr, so it is ready whatever the order of initialisation.
    ScriptPassCallbacks pass{};
    pass.key = key;
    // A nonzero plainSize marks the kinds that the plain callbacks serve. Strings, references and
    // engine values have 0 and are left null by this loop; the lines below fill in the first two,
    // and AddEngineValueCallbacks comes last, on an otherwise complete pass.
    for (size_t kind = 0; kind < kScriptValueKindCount; ++kind)
        if (kKindInfo[kind].plainSize != 0)
        {
            pass.value[kind] = set.plainValue;
            pass.element[kind] = set.plainElement;
        }
    pass.value[size_t(ScriptValueKind::String)] = set.stringValue;
    pass.element[size_t(ScriptValueKind::String)] = set.stringElement;
    pass.value[size_t(ScriptValueKind::ObjectReference)] = set.referenceValue;
    pass.element[size_t(ScriptValueKind::ObjectReference)] = set.referenceElement;
    pass.arrayField = set.arrayField;
    pass.nestedField = set.nestedField;
    pass.nestedArray = set.nestedArray;
    pass.callbackReceiver = set.callbackReceiver;
    AddEngineValueCallbacks(pass);
    return pass;
}

SerializationCommandIterator SerializationCommandIterator::TakeNested(uint32_t count)
{
    // The count is clamped to what is left, so the nested range cannot run past the end. With 10
    // commands, current at index 3 and a count of 4, the nested iterator covers 3 to 6 and the
    // outer one goes on at 7 with 3 remaining.
    const size_t available = size_t(end - current);
    const SerializationCommand* nestedEnd = current + std::min<size_t>(count, available);
    SerializationCommandIterator nested{current, current, nestedEnd, size_t(nestedEnd - current)};
    current = nestedEnd;
    remaining = size_t(end - current);
    return nested;
}

bool IsArrayOrListClass(TavrecClass* klass, uint32_t typeCode)
{
    if (typeCode == vm::kTypeSzArray)
        return true;
    if (klass == nullptr || klass->genericClass == nullptr)
        return false;
    // Name, namespace and image are compared on the generic definition, so a List of any element
    // type matches, while a script's own generic class named List does not.
    const TavrecClass* definition = klass->genericClass->typeDefinition;
    return std::strcmp(api::ClassName(definition), "List`1") == 0 && std::strcmp(api::ClassNamespace(definition), "System.Collections.Generic") == 0 &&
           api::ClassImage(definition) == api::CorlibImage();
}

std::string BuildScriptPPtrTypeName(const TavrecClass* klass)
{
    return std::string("PPtr<$") + ClassNameOrEmpty(klass) + ">";
}

void BuildScriptCommands(const ScriptPassCallbacks& pass, TavrecClass* klass, int32_t depth, SerializationCommandList& list)
{
    // Passing false makes klass the most derived level. Nested classes come through here too, so
    // each gets its own callback commands around its fields. Commands are appended; the list is
    // not cleared.
    BuildClassCommands(pass, klass, depth, list, false);
}

const SerializationCommandList* SerializationCommandCache::FindList(SerializationCommandKey key) const
{
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].key == key)
            return &entries[i].list;
    return nullptr;
}

void SerializationCommandCache::Destroy(ScriptCommandCacheSlot& slot)
{
    // The exchange lets only one caller take the cache, so a second Destroy deletes null. Lists
    // handed out by GetList point into the cache, so no transfer may still be running on one.
    delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

const SerializationCommandList* SerializationCommandCache::GetList(ScriptCommandCacheSlot* slot, TavrecClass* klass,
                                                                  SerializationCommandKey key, bool& depthMessageGiven)
{
    if (slot == nullptr)
        return nullptr;
    for (;;)
    {
        // The acquire load pairs with the releasing exchange below, so a cache seen here has
        // complete lists. They are not written after that, which is why readers need no lock.
        if (const SerializationCommandCache* published = slot->load(std::memory_order_acquire))
            return published->FindList(key);
        auto* cache = new SerializationCommandCache();
        bool given = depthMessageGiven;
        // All the passes are built although the caller wants one, because nothing can be added to
        // a cache once it is published. The depth flag is handed from each pass to the next.
        for (const ScriptPassCallbacks* pass : kPassesInCacheOrder)
        {
            SerializationCommandCache::Entry& entry = cache->entries[cache->count++];
            entry.key = pass->key;
            entry.list.depthMessageGiven = given;
            BuildScriptCommands(*pass, klass, 0, entry.list);
            given = given || entry.list.depthMessageGiven;
        }
        depthMessageGiven = given;
        SerializationCommandCache* expected = nullptr;
        if (slot->compare_exchange_strong(expected, cache, std::memory_order_acq_rel))
            return cache->FindList(key);
        // Another thread published first: use its cache.
        delete cache;
    }
}

void RunNestedCommands(SerializationCommandIterator& iterator, void* transfer, bool isObject, void* instance, TavrecClass* klass)
{
    ScriptTransferContext context{isObject, instance, klass, &iterator, transfer, {nullptr, -1}};
    while (iterator.current != iterator.end)
    {
        // The iterator moves past the command before its callback runs, so that TakeNested starts
        // at the first nested command. The callback may move current further, and the loop
        // condition reads it anew.
        const SerializationCommand& command = *iterator.current++;
        iterator.remaining = size_t(iterator.end - iterator.current);
        command.callback(command, context);
    }
}

void RunScriptCommands(const SerializationCommandList& list, void* transfer, bool isObject, void* instance, TavrecClass* klass)
{
    const SerializationCommand* begin = list.commands.data();
    SerializationCommandIterator iterator{begin, begin, begin + list.commands.size(), list.commands.size()};
    RunNestedCommands(iterator, transfer, isObject, instance, klass);
}

void TransferScriptInstanceWith(const ScriptPassCallbacks& pass, void* transfer, TavrecObjectHeader* instance, TavrecClass* klass,
                                ScriptCommandCacheSlot* slot)
{
    if (instance == nullptr || klass == nullptr)
        return;
    bool depthMessageGiven = false;
    if (const SerializationCommandList* list = SerializationCommandCache::GetList(slot, klass, pass.key, depthMessageGiven))
    {
        RunScriptCommands(*list, transfer, true, instance, klass);
        return;
    }
    // Reached with a null slot or a key that the cache does not hold. The list must outlive the
    // run, because the iterators point into it.
    SerializationCommandList temporary;
    BuildScriptCommands(pass, klass, 0, temporary);
    RunScriptCommands(temporary, transfer, true, instance, klass);
}

void LogScriptSerializationException(TavrecException* exception, const char* during)
{
    // A script's ArgumentException with the text bad value, thrown before writing, reads: An
    // exception was thrown in OnBeforeSerialize: ArgumentException: bad value. The class name and
    // the text are left out when there is none.
    std::string message = std::string("An exception was thrown ") + during;
    if (exception != nullptr)
    {
        message += ": ";
        message += api::ClassName(api::ObjectClass(exception));
        if (TavrecString* text = api::ExceptionMessage(exception))
            message += ": " + utils::Utf8::FromUtf16(api::StringChars(text), api::StringLength(text));
    }
    ErrorString(message.c_str());
}

void CallScriptSerializationCallback(const SerializationCommand& command, ScriptTransferContext& context)
{
    if (context.instance == nullptr || command.method == nullptr)
        return;
    TavrecException* exception = nullptr;
    // An exception from the script is logged and not passed on, so the commands that follow still
    // run.
    api::MethodInvoke(command.method, context.instance, nullptr, &exception);
    if (exception != nullptr)
        LogScriptSerializationException(exception, command.before != 0 ? "in OnBeforeSerialize" : "in OnAfterDeserialize");
}

TavrecObjectHeader* NewScriptObject(TavrecClass* klass)
{
    TavrecObjectHeader* object = api::ObjectAllocate(klass);
    if (object == nullptr)
        return nullptr;
    TavrecException* exception = nullptr;
    api::ObjectRunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptSerializationException(exception, "by a constructor that serialization ran");
    // The object is returned even if its constructor threw, with whatever had been set by then;
    // null means that the allocation failed.
    return object;
}
