#include "Runtime/Animation/Binding/GenericBindingCache.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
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

// Depth first below a node whose path's CRC register this is (a top-level field starts afresh).
void CollectEntries(const TypeTreeNode& node, uint32_t parentRegister, bool topLevel, std::vector<PropertyEntry>& entries)
{
    for (const TypeTreeNode& child : node.m_Children)
    {
        uint32_t crc = topLevel ? CRC32InitialValue() : CRC32Update(parentRegister, ".", 1);
        crc = CRC32Update(crc, child.m_Name.data(), child.m_Name.size());
        const int32_t kind = KindOf(child);
        if (kind != kGenericUnbound && child.m_BytePosition >= 0)
            entries.push_back({CRC32Finalize(crc), child.m_BytePosition, kind, -1});
        CollectEntries(child, crc, false, entries);
    }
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

// The custom binding's candidate passed to its binding: kept only when it binds.
int BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound)
{
    IAnimationBinding* custom = FindIAnimationBinding(binding.customType);
    // Scripts' custom bindings name their behaviour by its script, which the legacy path resolves.
    Component* target = IsClassInTables(binding.classID) && binding.classID != kMonoBehaviourClassID
                            ? gameObject.FindComponentDerivedFrom(binding.classID)
                            : nullptr;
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
    bound.kind = binding.customType;
    bound.binding = custom;
    return code;
}
}

uint32_t PropertyPathHash(std::string_view dottedPath)
{
    return CRC32Finalize(CRC32Update(CRC32InitialValue(), dottedPath.data(), dottedPath.size()));
}

const std::vector<PropertyEntry>* FindClassPropertyTable(Object& object)
{
    const int classID = object.GetClassID();
    if (!IsClassInTables(classID) || classID == kMonoBehaviourClassID)
        return nullptr;
    std::unique_ptr<std::vector<PropertyEntry>>& table = ClassTables()[classID];
    if (table == nullptr)
    {
        TypeTreeNode tree;
        GenerateObjectTypeTree(object, tree, 0);
        auto entries = std::make_unique<std::vector<PropertyEntry>>();
        CollectEntries(tree, CRC32InitialValue(), true, *entries);
        std::stable_sort(entries->begin(), entries->end(),
                         [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
        table = std::move(entries);
    }
    return table.get();
}

int BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, bound);
    // A stored binding past the tables names nothing this engine knows; scripts' fields are bound
    // by the legacy path, which knows their behaviours.
    if (!IsClassInTables(binding.classID) || binding.classID == kMonoBehaviourClassID)
        return -1;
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
    // Engine classes hold no animatable references of their own: only custom bindings bind them.
    return gameObject != nullptr && binding.customType != 0 ? BindCustom(binding, *gameObject, bound) : -1;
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
        stored = value;
        return changed;
    }
    case kGenericBool:
    {
        uint8_t& stored = *static_cast<uint8_t*>(bound.value);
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
    return bound.binding != nullptr ? bound.binding->GetPPtrValue(bound) : 0;
}

bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID)
{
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
    for (int i = 0; i < kClassTableSlotCount; ++i)
        ClassTables()[i].reset();
}
