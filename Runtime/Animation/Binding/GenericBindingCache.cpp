/*
 * Resolves animation curve bindings to places in objects, then reads and writes values there.
 * Property paths are looked up by CRC in sorted tables, built on first use from an object's type
 * tree and kept per engine class or per script class. BindFloatCurve and BindPPtrCurve fill a
 * BoundCurve and return a code, or -1 when the binding does not bind; the get and set functions
 * then switch on the curve's kind and need no table lookup. Script fields are reached through the
 * hooks in GetScriptFieldHooks. Tables live until one of the clear functions is called.
 */
#include "Runtime/Animation/Binding/GenericBindingCache.h"

#include "Platform/System/CRC32.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// A field animation never writes.
constexpr uint32_t kMetaNeverAnimated = 0x800000;
// What the after-load of an animated object is told.
constexpr int kAfterLoadAnimated = 16;
// Below this magnitude a value written to a bool is false.
constexpr float kBoolThreshold = 0.001f;

std::unique_ptr<std::vector<PropertyEntry>>* ClassTables()
{
    static std::unique_ptr<std::vector<PropertyEntry>> tables[kClassTableSlotCount];
    return tables;
}

// A UInt8 counts as a bool only with its meta flag. Other types, integers included, are unbound
// here, though the script table may still turn such a field into an object reference.
int32_t KindOf(const TypeTreeNode& node)
{
    if ((node.m_MetaFlags & kMetaNeverAnimated) != 0)
        return kGenericUnbound;
    if (node.m_Type == "float")
        return kGenericFloat;
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlags & kMetaAnimatedAsBool) != 0))
        return kGenericBool;
    return kGenericUnbound;
}

// Depth first below a node whose path's CRC register this is (a top-level field starts afresh);
// entryOf fills the offset (and may change the kind) of a node that yields an entry.
template <class EntryOf>
void CollectEntries(const TypeTreeNode& node, uint32_t parentRegister, bool topLevel, const EntryOf& entryOf,
                    std::vector<PropertyEntry>& entries)
{
    // The register is passed down unfinalised, so each child continues its parent's hash. For a
    // field b inside a, it runs over the name a, a dot and the name b, and the finalised result is
    // the hash of the path a.b.
    for (const TypeTreeNode& child : node.m_Children)
    {
        uint32_t crc = topLevel ? CRC32InitialValue() : CRC32Update(parentRegister, ".", 1);
        crc = CRC32Update(crc, child.m_Name.data(), child.m_Name.size());
        PropertyEntry entry{CRC32Finalize(crc), -1, KindOf(child), -1};
        // A field marked as never animated gives no entry itself, but its children are still
        // visited and judged by their own flags.
        if ((child.m_MetaFlags & kMetaNeverAnimated) == 0 && entryOf(child, topLevel, entry))
            entries.push_back(entry);
        CollectEntries(child, crc, false, entryOf, entries);
    }
}

template <class EntryOf>
std::unique_ptr<std::vector<PropertyEntry>> BuildTable(Object& object, const EntryOf& entryOf)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(object, tree, 0);
    auto entries = std::make_unique<std::vector<PropertyEntry>>();
    CollectEntries(tree, CRC32InitialValue(), true, entryOf, *entries);
    // FindEntry does a binary search and needs this order. Being stable, the sort keeps entries
    // with equal hashes in tree order, and the search returns the first.
    std::stable_sort(entries->begin(), entries->end(),
                     [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
    return entries;
}

struct ScriptTable
{
    const void* scriptClass;
    // Held by pointer so that a table handed out earlier stays put when the vector of script
    // tables grows.
    std::unique_ptr<std::vector<PropertyEntry>> entries;
};

std::vector<ScriptTable>& ScriptTables()
{
    static std::vector<ScriptTable> tables;
    return tables;
}

const PropertyEntry* FindEntry(const std::vector<PropertyEntry>& table, uint32_t hash)
{
    const auto found = std::lower_bound(table.begin(), table.end(), hash,
                                        [](const PropertyEntry& entry, uint32_t h) { return entry.hash < h; });
    return found != table.end() && found->hash == hash ? &*found : nullptr;
}

bool IsClassInTables(int classID)
{
    return classID >= 0 && classID < kClassTableSlotCount;
}

// The behaviour of the game object running the binding's script; none without a script.
Component* FindScriptBehaviour(const GenericBinding& binding, GameObject& gameObject)
{
    return FindComponentByClassOrScript(gameObject, kMonoBehaviourClassID, FindScriptAsset(binding.script.GetInstanceID()));
}

// The custom binding's candidate passed to its binding: kept only when it binds.
int BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound)
{
    IAnimationBinding* custom = FindIAnimationBinding(binding.customType);
    Component* target = nullptr;
    if (binding.classID == kMonoBehaviourClassID)
        target = FindScriptBehaviour(binding, gameObject);
    else if (IsClassInTables(binding.classID))
        target = gameObject.FindComponentDerivedFrom(binding.classID);
    if (custom == nullptr || target == nullptr)
        return -1;
    int32_t index = 0;
    const int code = custom->BindValue(*target, binding, index);
    if (code == -1)
        return -1;
    bound = BoundCurve{};
    bound.targetObject = target;
    bound.index = index;
    bound.customType = binding.customType;
    // The custom type doubles as the kind. A kind that matches no case in the float getter and
    // setter reaches their default branch, which calls the binding.
    bound.kind = binding.customType;
    bound.binding = custom;
    return code;
}

// A script's field: a float curve binds floats and bools, an object-reference curve references.
// A field of the other sort clears the bound curve.
int BindScript(const GenericBinding& binding, GameObject& gameObject, bool reference, BoundCurve& bound)
{
    Component* behaviour = FindScriptBehaviour(binding, gameObject);
    const std::vector<PropertyEntry>* table = behaviour != nullptr ? FindScriptPropertyTable(*behaviour) : nullptr;
    const PropertyEntry* entry = table != nullptr ? FindEntry(*table, binding.attribute) : nullptr;
    if (entry == nullptr)
        return -1;
    // Kind and curve must agree: a float field with a reference curve fails, and so does a
    // reference field with a float curve. This is the one failure here that resets bound; the
    // others leave it untouched.
    if ((entry->kind == kGenericObjectReference) != reference)
    {
        bound = BoundCurve{};
        return -1;
    }
    const void* scriptClass = nullptr;
    size_t instanceSize = 0;
    // The hook needs no null check, as FindScriptPropertyTable gives a table only when it is set.
    char* instance = GetScriptFieldHooks().managedInstance(*behaviour, scriptClass, instanceSize);
    if (instance == nullptr)
        return -1;
    bound = BoundCurve{};
    bound.value = instance + entry->offset;
    bound.kind = entry->kind;
    // For a reference this is the class ID from objectField, which SetBoundPPtrValue later hands
    // to writeReference.
    bound.index = entry->classID;
    bound.targetObject = behaviour;
    if (reference)
        return entry->classID;
    return entry->kind == kGenericBool ? kBindIntegerValue : kBindFloatValue;
}
}

ScriptFieldHooks& GetScriptFieldHooks()
{
    static ScriptFieldHooks hooks;
    return hooks;
}

int32_t ScriptInstanceOffset(Object& behaviour, const void* address)
{
    const ScriptFieldHooks& hooks = GetScriptFieldHooks();
    const void* scriptClass = nullptr;
    size_t instanceSize = 0;
    const char* instance = hooks.managedInstance != nullptr && address != nullptr
                               ? hooks.managedInstance(behaviour, scriptClass, instanceSize)
                               : nullptr;
    // Only an address inside the instance counts: for an instance of 64 bytes, an address 60 bytes
    // in gives 60, and one 64 bytes in gives -1.
    if (instance == nullptr || static_cast<const char*>(address) < instance)
        return -1;
    const size_t offset = size_t(static_cast<const char*>(address) - instance);
    return offset < instanceSize ? int32_t(offset) : -1;
}

MonoScript* FindScriptAsset(int32_t instanceID)
{
    Object* script = instanceID != 0 ? Object::FindOrLoadByInstanceID(instanceID) : nullptr;
    // The asset's class is above this area; the lookups that take it only compare it.
    return script != nullptr && script->GetClassID() == kMonoScriptClassID ? reinterpret_cast<MonoScript*>(script)
                                                                             : nullptr;
}

uint32_t PropertyPathHash(std::string_view dottedPath)
{
    return CRC32Of(dottedPath.data(), dottedPath.size());
}

const std::vector<PropertyEntry>* FindClassPropertyTable(Object& object)
{
    const int classID = object.GetClassID();
    if (!IsClassInTables(classID) || classID == kMonoBehaviourClassID)
        return nullptr;
    // Built from the first object of the class and reused for the rest, so offsets have to be the
    // same in all objects with this class ID. Script behaviours are turned away above because
    // their fields depend on the script, not on the class ID.
    std::unique_ptr<std::vector<PropertyEntry>>& table = ClassTables()[classID];
    if (table == nullptr)
        table = BuildTable(object, [](const TypeTreeNode& node, bool, PropertyEntry& entry) {
            entry.offset = node.m_BytePosition;
            return entry.kind != kGenericUnbound && node.m_BytePosition >= 0;
        });
    return table.get();
}

const std::vector<PropertyEntry>* FindScriptPropertyTable(Object& behaviour)
{
    const ScriptFieldHooks& hooks = GetScriptFieldHooks();
    const void* scriptClass = nullptr;
    size_t instanceSize = 0;
    // The order of the tests matters: the hook is checked before it is called, and its call fills
    // in scriptClass, the key for the search below.
    if (hooks.managedInstance == nullptr || behaviour.GetClassID() != kMonoBehaviourClassID ||
        hooks.managedInstance(behaviour, scriptClass, instanceSize) == nullptr)
        return nullptr;
    std::vector<ScriptTable>& tables = ScriptTables();
    for (const ScriptTable& table : tables)
        if (table.scriptClass == scriptClass)
            return table.entries.get();
    auto entries = BuildTable(behaviour, [&](const TypeTreeNode& node, bool topLevel, PropertyEntry& entry) {
        if (entry.kind != kGenericUnbound)
        {
            // Only values inside the instance itself: a nested class's fields live in another object.
            entry.offset = ScriptInstanceOffset(behaviour, node.m_FieldAddress);
            return entry.offset >= 0;
        }
        // References are taken from top-level fields only, and only if objectField accepts the
        // name; it supplies the offset and class ID.
        if (!topLevel || hooks.objectField == nullptr ||
            !hooks.objectField(scriptClass, node.m_Name.c_str(), entry.offset, entry.classID))
            return false;
        entry.kind = kGenericObjectReference;
        return true;
    });
    tables.push_back({scriptClass, std::move(entries)});
    return tables.back().entries.get();
}

int BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    // A custom type takes precedence over the class, so even an Animator or GameObject binding
    // with one goes to BindCustom.
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, bound);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScript(binding, *gameObject, false, bound);
    // A stored binding past the tables names nothing this engine knows.
    if (!IsClassInTables(binding.classID))
        return -1;
    // The code reports success while bound is not filled in, so a caller must not expect it to
    // describe this curve.
    if (binding.classID == Animator::kClassID)
        return kBindFloatValue; // the value drives a controller parameter; nothing is written
    if (binding.classID == GameObject::kClassID)
    {
        // The animated root's own game object is never switched by its curves.
        if (binding.attribute != PropertyPathHash("m_IsActive") || binding.path == 0)
            return -1;
        bound = BoundCurve{};
        bound.kind = kGenericActive;
        bound.targetObject = gameObject;
        return kBindIntegerValue;
    }
    // The component found may be of a derived class. The table is chosen by the object's own class
    // ID, so the offsets fit it.
    Component* target = gameObject->FindComponentDerivedFrom(binding.classID);
    const std::vector<PropertyEntry>* table = target != nullptr ? FindClassPropertyTable(*target) : nullptr;
    const PropertyEntry* entry = table != nullptr ? FindEntry(*table, binding.attribute) : nullptr;
    if (entry == nullptr)
        return -1;
    bound = BoundCurve{};
    bound.value = reinterpret_cast<char*>(target) + entry->offset;
    bound.kind = entry->kind;
    bound.targetObject = target;
    return entry->kind == kGenericBool ? kBindIntegerValue : kBindFloatValue;
}

int BindPPtrCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, bound);
    // Engine classes hold no animatable references of their own: only scripts' fields do.
    return binding.classID == kMonoBehaviourClassID ? BindScript(binding, *gameObject, true, bound) : -1;
}

float GetBoundFloatValue(const BoundCurve& bound)
{
    switch (bound.kind)
    {
    case kGenericUnbound:
        return 0.0f;
    case kGenericFloat:
        return *static_cast<const float*>(bound.value);
    case kGenericBool:
        return *static_cast<const uint8_t*>(bound.value) != 0 ? 1.0f : 0.0f;
    case kGenericActive:
        return static_cast<const GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        return bound.binding != nullptr ? bound.binding->GetFloatValue(bound) : 0.0f;
    }
}

// Returns true only when a float or bool written straight into memory changed. The active state
// and custom bindings report false even if their value did change.
bool SetBoundFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.kind)
    {
    case kGenericUnbound:
        return false;
    case kGenericFloat:
    {
        float& stored = *static_cast<float*>(bound.value);
        // NaN differs from itself: written once, it is no change after.
        const bool changed = stored != value && !(std::isnan(stored) && std::isnan(value));
        // Written even when no change is reported: -0.0 over 0.0 compares equal but is stored.
        stored = value;
        return changed;
    }
    case kGenericBool:
    {
        uint8_t& stored = *static_cast<uint8_t*>(bound.value);
        // The sign does not matter: -0.5 and 0.5 give 1, while 0.0005 gives 0. NaN also gives 0,
        // as its comparison is false.
        const uint8_t next = std::fabs(value) > kBoolThreshold ? 1 : 0;
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    case kGenericActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(std::fabs(value) > kBoolThreshold);
        return false;
    default:
        if (bound.binding != nullptr)
            bound.binding->SetFloatValue(bound, value);
        return false;
    }
}

int32_t GetBoundPPtrValue(const BoundCurve& bound)
{
    if (bound.kind == kGenericObjectReference)
    {
        const ScriptFieldHooks& hooks = GetScriptFieldHooks();
        return hooks.readReference != nullptr ? hooks.readReference(bound.value) : 0;
    }
    return bound.binding != nullptr ? bound.binding->GetPPtrValue(bound) : 0;
}

bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.kind == kGenericObjectReference)
    {
        const ScriptFieldHooks& hooks = GetScriptFieldHooks();
        // False when there is no hook; otherwise the hook's own answer is passed on.
        return hooks.writeReference != nullptr && hooks.writeReference(bound.value, instanceID, bound.index);
    }
    if (bound.binding != nullptr)
        bound.binding->SetPPtrValue(bound, instanceID);
    return false;
}

void NotifyObjectAnimated(Object& target)
{
    target.AfterLoad(kAfterLoadAnimated);
}

void ClearClassPropertyTables()
{
    // Pointers returned earlier by the two table lookups are dead after this. A BoundCurve holds
    // its own copy of the address and kind taken from an entry, so it does not depend on the
    // tables.
    for (int i = 0; i < kClassTableSlotCount; ++i)
        ClassTables()[i].reset();
    ClearScriptPropertyTables();
}

void ClearScriptPropertyTables()
{
    // The tables are keyed by class pointer, so they must be cleared before those classes go away,
    // or a new class at the same address would get the old offsets.
    ScriptTables().clear();
}
