#pragma once
// The shared per-class script cache: the class's script kind and every message method the engine
// calls on it, found once by name and checked against the signature the engine calls it with. The
// per-frame road reads methods by slot; a wrong signature is reported once, when the cache is
// built, and leaves its slot empty. Records are shared by every behaviour and script of a class
// through the scripting manager's registry, and reference counted.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Slots of the message table; engine message i of the message registry sits at slot
// kScriptMessageCount + i.
enum ScriptMessageSlot
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotStartPlain = 4, // empty when Start returns IEnumerator
    kSlotMainPlain = 5,
    kSlotOnRenderObject = 6,
    kSlotOnEnable = 7,
    kSlotOnDisable = 8,
    kSlotOnDisableInternal = 9,
    kSlotStart = 10, // whatever Start returns: the slot the engine calls
    kSlotMain = 11,
    kSlotOnRenderImage = 12,
    kSlotOnDrawGizmos = 13,
    kSlotOnGUI = 14,
    kSlotOnValidate = 15,
    kSlotOnSerializeNetworkView = 16,
    kSlotOnNetworkInstantiate = 17,
    kSlotOnDestroy = 18,
    kSlotOnAudioFilterRead = 19,
    kSlotOnDidApplyAnimationProperties = 20,
    kScriptMessageCount = 21,
};
extern const char* const ScriptMessageNames[kScriptMessageCount];

// What the cache says of its class.
enum ScriptKind
{
    kScriptKindMissing = -7,
    kScriptKindGeneric = -6,
    kScriptKindInterface = -5,
    kScriptKindAbstract = -4,
    kScriptKindClassNotFound = -3,
    kScriptKindNotScript = -2,
    kScriptKindUninitialised = -1,
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindScriptableObjectAlso = 2,
};
inline bool IsValidScriptKind(int kind)
{
    return kind >= 0 && kind <= 2;
}

struct MonoScriptCache
{
    MonoScriptCache() = default;
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;
    ~MonoScriptCache() { SerializationCommandCache::Destroy(serializationCommands); }

    // The registered record of the class when there is one (its count untouched), else a new one
    // with count 1, not registered. Script errors are logged against ownerInstanceID.
    static MonoScriptCache* Build(TavrecClass* klass, int32_t ownerInstanceID);
    // Count + 1 and registration; every holder calls it right after Build.
    static void Retain(MonoScriptCache* cache);
    // Build and Retain as one step, safe while other threads release records of the class: the
    // registered record with the holder's share, else a new one registered with it. Holders use it.
    static MonoScriptCache* BuildAndRetain(TavrecClass* klass, int32_t ownerInstanceID);
    // Count - 1; the record goes when only the registry's share was left. Null is ignored.
    static void Release(MonoScriptCache* cache);
    // The user message for a kind ("Unknown" for an empty name); empty for a kind without one.
    static std::string CheckScriptClass(int kind, const std::string& className);
    // The key of a class ("image:namespace:name", "ClassNotFound" for null) and its hash.
    static std::string ClassKey(TavrecClass* klass);
    static uint32_t KeyHash(const std::string& key);

    ScriptingMethod GetMethod(int slot) const
    {
        return slot >= 0 && size_t(slot) < methods.size() ? methods[size_t(slot)] : nullptr;
    }
    // Any non-static method of the class or its bases by name (the nearest class's first); null when none.
    ScriptingMethod FindMethod(const char* name) const;
    bool IsScriptableObjectKind() const { return scriptKind == kScriptKindScriptableObject || scriptKind == kScriptKindScriptableObjectAlso; }

    std::atomic<int32_t> referenceCount{1};
    TavrecClass* klass = nullptr;
    // klass's process-long record, taken once: component queries ask for it of every behaviour.
    ScriptingClass* scriptClass = nullptr;
    std::vector<ScriptingMethod> methods; // 21 + engine messages; sized once
    // Every message by name is looked up here, without a copy of the name.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, ScriptingMethod, NameHash, std::equal_to<>> methodMap;
    int32_t scriptKind = kScriptKindUninitialised;
    std::string key;
    uint32_t keyHash = 0;
    ScriptCommandCacheSlot serializationCommands{nullptr}; // the class's field transfer commands, built at first use

private:
    // A new, unregistered record of the class with count 1.
    static MonoScriptCache* BuildRecord(TavrecClass* klass, const std::string& key, uint32_t hash, int32_t ownerInstanceID);
};

// Whether the method's declared return type is IEnumerator or a class implementing it (the
// managed-code form declares iterator methods by their enumerator class): its result runs as a
// coroutine.
bool ReturnsEnumerator(ScriptingMethod method);

// Called with the name of every method carrying the RPC attribute when a cache is built.
using ScriptingMessageCallback = void (*)(const char* methodName);
void SetScriptingMessageCallback(ScriptingMessageCallback callback);
