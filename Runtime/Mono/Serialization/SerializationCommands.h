#pragma once
// Script field serialization: for each script class and transfer pass a flat list of commands,
// one per serialized field (plus group, array and callback commands), built once from the class's
// metadata and cached with the class; a transfer of an instance runs the list in order.

#include "libtavrec/vm/Object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ScriptSerializationClasses;

// The pass a list serves: (pass code, references only).
struct SerializationCommandKey
{
    uint8_t pass;
    uint8_t referencesOnly;
    bool operator==(const SerializationCommandKey&) const = default;
};
constexpr SerializationCommandKey kScriptReadKey{1, 0};
constexpr SerializationCommandKey kScriptWriteKey{3, 0};
constexpr SerializationCommandKey kScriptTypeTreeKey{6, 0};
constexpr SerializationCommandKey kScriptRemapKey{7, 1};

// The rows of the selection table that give a field a value command, in table order.
enum class ScriptValueKind : uint8_t
{
    Bool,
    UInt16,
    SInt8,
    UInt8,
    SInt16,
    SInt32,
    UInt32,
    SInt64,
    UInt64,
    Float,
    Double,
    String,
    Vector3,
    Vector2,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle,
    ObjectReference,
    Count
};
constexpr size_t kScriptValueKindCount = size_t(ScriptValueKind::Count);

struct ScriptValueKindInfo
{
    const char* typeTreeName;
    // Bytes of one value in memory and in the stream for plain values; 0 for the others.
    uint32_t plainSize;
    // Fewest stream bytes of one value (the bound on counts read from data).
    uint32_t minimumStreamSize;
    // 1- and 2-byte values: Align after a single field and after an array of them.
    bool alignAfter;
    bool holdsReferences;
};
const ScriptValueKindInfo& GetScriptValueKindInfo(ScriptValueKind kind);

struct SerializationCommand;
struct ScriptTransferContext;
using ScriptCommandCallback = void (*)(const SerializationCommand& command, ScriptTransferContext& context);

struct ScriptFieldDescriptor
{
    const TavrecField* field;
    const char* name;
    // The declared class's name (the element class's for arrays of nested classes).
    const char* typeName;
    TavrecClass* fieldClass;
    uint32_t typeCode;
    // From the object start, header included; raw struct data subtracts the header.
    int32_t offset;
    uint32_t metaFlags;
    // The class and type code the callback works on: the field's own, or an array's element's.
    TavrecClass* transferClass;
    uint32_t transferTypeCode;
    ScriptValueKind valueKind;
    // List fields: the List's element array and count, found once.
    const TavrecField* listItemsField;
    const TavrecField* listSizeField;
    ScriptCommandCallback elementCallback;
    // Group and nested-array commands: the commands of the nested class that follow in the list.
    uint32_t nestedCount;
    // Fewest stream bytes of the field, and of one element of an array field.
    uint32_t minimumStreamSize;
    uint32_t elementMinimumStreamSize;
};

struct SerializationCommand
{
    ScriptCommandCallback callback;
    ScriptFieldDescriptor field;
    // Callback-receiver commands only.
    const TavrecMethod* method;
    uint8_t before;
    uint8_t after;
};

struct SerializationCommandList
{
    std::vector<SerializationCommand> commands;
    // Set once the depth-limit message was given while this list was built.
    bool depthMessageGiven = false;
};

struct SerializationCommandIterator
{
    const SerializationCommand* begin;
    const SerializationCommand* current;
    const SerializationCommand* end;
    size_t remaining;

    // Takes the next count commands out of the run (a group's nested commands).
    SerializationCommandIterator TakeNested(uint32_t count);
};

// An array command's array: count -1 when there is no array. Only ever a local of a transfer call.
struct ScriptingArrayRef
{
    TavrecArray* array; // managed-pointer-lint: allowed (lives on the stack of one transfer call)
    int32_t count;
};

struct ScriptTransferContext
{
    // true: instance is a managed object; false: raw struct data without the header.
    bool isObject;
    void* instance;
    TavrecClass* klass;
    SerializationCommandIterator* iterator;
    void* transfer;
    // Element callbacks of array commands.
    ScriptingArrayRef array;
};

// Where a field of the context's instance lies.
inline void* ScriptFieldAddress(const ScriptTransferContext& context, int32_t offset)
{
    return static_cast<char*>(context.instance) + offset - (context.isObject ? 0 : int32_t(tavrec::vm::kObjectHeaderSize));
}

// The callbacks one pass gives each kind of command; a null value or element callback adds no
// command for that row.
struct ScriptPassCallbacks
{
    SerializationCommandKey key;
    ScriptCommandCallback value[kScriptValueKindCount];
    ScriptCommandCallback element[kScriptValueKindCount];
    ScriptCommandCallback arrayField;
    ScriptCommandCallback nestedField;
    ScriptCommandCallback nestedArray;
    ScriptCommandCallback callbackReceiver;
};
// A pass's callbacks by shape: plain values (numbers, bool and the math types) share one.
struct ScriptPassCallbackSet
{
    ScriptCommandCallback plainValue;
    ScriptCommandCallback plainElement;
    ScriptCommandCallback stringValue;
    ScriptCommandCallback stringElement;
    ScriptCommandCallback referenceValue;
    ScriptCommandCallback referenceElement;
    ScriptCommandCallback arrayField;
    ScriptCommandCallback nestedField;
    ScriptCommandCallback nestedArray;
    ScriptCommandCallback callbackReceiver;
};
ScriptPassCallbacks MakeScriptPassCallbacks(SerializationCommandKey key, const ScriptPassCallbackSet& set);
// The callbacks of the engine value types (curves and gradients) for the pass of the key.
void AddEngineValueCallbacks(ScriptPassCallbacks& pass);
extern const ScriptPassCallbacks kScriptReadPass;
extern const ScriptPassCallbacks kScriptWritePass;
extern const ScriptPassCallbacks kScriptTypeTreePass;
extern const ScriptPassCallbacks kScriptRemapPass;

struct SerializationCommandCache;
// The slot a script class's cache record keeps; null until the first transfer of an instance.
using ScriptCommandCacheSlot = std::atomic<SerializationCommandCache*>;

// A class's four lists, published once into the class's slot.
struct SerializationCommandCache
{
    struct Entry
    {
        SerializationCommandKey key;
        SerializationCommandList list;
    };
    Entry entries[4];
    int32_t count = 0;

    const SerializationCommandList* FindList(SerializationCommandKey key) const;
    // The pass's list of the class: from the slot's cache, building and publishing the cache
    // first when the slot is empty; null without a slot. depthMessageGiven is set when the build
    // gave it.
    static const SerializationCommandList* GetList(ScriptCommandCacheSlot* slot, TavrecClass* klass, SerializationCommandKey key,
                                                   bool& depthMessageGiven);
    // Frees a published cache (when its class's record goes).
    static void Destroy(ScriptCommandCacheSlot& slot);
};
// Appends the class's commands of the pass (base classes first) at the given nesting depth.
void BuildScriptCommands(const ScriptPassCallbacks& pass, TavrecClass* klass, int32_t depth, SerializationCommandList& list);

// Runs a list, or a run of one, on an instance.
void RunScriptCommands(const SerializationCommandList& list, void* transfer, bool isObject, void* instance, TavrecClass* klass);
void RunNestedCommands(SerializationCommandIterator& iterator, void* transfer, bool isObject, void* instance, TavrecClass* klass);
// Transfers the serialized fields of a managed instance with the pass's list of its class (a list
// for this call only when there is no slot).
void TransferScriptInstanceWith(const ScriptPassCallbacks& pass, void* transfer, TavrecObjectHeader* instance, TavrecClass* klass,
                                ScriptCommandCacheSlot* slot);

// Whether the class is a one-dimensional array or a List`1 of the class library.
bool IsArrayOrListClass(TavrecClass* klass, uint32_t typeCode);
// "PPtr<$" + class name + ">"; any length.
std::string BuildScriptPPtrTypeName(const TavrecClass* klass);

// Calls an ISerializationCallbackReceiver method on the context's instance; a managed exception is
// logged and the transfer goes on.
void CallScriptSerializationCallback(const SerializationCommand& command, ScriptTransferContext& context);
// A new object of the class after its parameterless constructor (an exception is logged, the
// object kept).
TavrecObjectHeader* NewScriptObject(TavrecClass* klass);
// Logs a managed exception that a serialization call let out.
void LogScriptSerializationException(TavrecException* exception, const char* during);
