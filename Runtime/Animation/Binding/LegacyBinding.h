#pragma once
// The legacy Animation component's bindings: curve keys (a transform path, a class, an attribute
// text, a script) gathered from all of a component's clips, numbered once each, and resolved to
// writable values in its hierarchy. Transform curves write the transform's local values; the other
// kinds take float values through LegacyBoundCurve::SetFloatValue. Main thread only.

#include "Runtime/Animation/Clips/AnimationCurveRecords.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Object;
class Transform;
class TypeTreeNode;

struct LegacyBindingKey
{
    std::string path;
    int32_t classID = 0;
    std::string attribute;
    int32_t script = 0; // instance ID of the script asset, 0 for none
    uint32_t hash = 0;

    // The ELF hash of the path, xor 4, xor the ELF hash of the attribute; at least 2.
    static uint32_t ComputeHash(const std::string& path, const std::string& attribute);
    friend bool operator==(const LegacyBindingKey& a, const LegacyBindingKey& b)
    {
        return a.hash == b.hash && a.classID == b.classID && a.script == b.script && a.path == b.path &&
               a.attribute == b.attribute;
    }
};

// Keys to indices in insertion order; lives for one binding pass.
class LegacyBindingMap
{
public:
    LegacyBindingMap();
    // The key's index, existing or new.
    int Insert(const LegacyBindingKey& key);
    // -1 when absent.
    int Find(const LegacyBindingKey& key) const;
    size_t Count() const { return m_Keys.size(); }
    const LegacyBindingKey& KeyAt(size_t index) const { return m_Keys[index]; }

private:
    struct KeyHash
    {
        size_t operator()(const LegacyBindingKey& key) const { return key.hash; }
    };
    std::unordered_map<LegacyBindingKey, int, KeyHash> m_Indices;
    std::vector<LegacyBindingKey> m_Keys;
};

enum LegacyBoundKind : uint32_t
{
    kBoundNone = 0,
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 3,
    kBoundFloatField = 5,
    kBoundBoolField = 6,
    // A float through the custom binding its class registered (the skinned renderer's blend shapes).
    kBoundCustomFloat = 7,
    kBoundGameObjectActive = 8,
    kBoundMaterialReference = 9,
    kBoundSpriteReference = 10,
    kBoundMaterialFloat = 11,
    kBoundMaterialColorComponent = 12,
    kBoundTextureScaleOffset = 13,
};

struct LegacyBoundCurve
{
    int32_t targetID = 0;
    // The value's address; for material kinds unused (the material index is in index).
    void* value = nullptr;
    // Low 4 bits: the kind; above them what the kind needs (a property ID, a component).
    uint32_t type = 0;
    Object* target = nullptr;
    // Material index, blend-shape channel or a custom binding's own index.
    int32_t index = 0;
    int32_t customType = 0;

    LegacyBoundKind Kind() const { return LegacyBoundKind(type & 0xF); }
    // Writes a float-valued kind; false when nothing was written.
    bool SetFloatValue(float value) const;
};

namespace LegacyBinding
{
// Sizes bound to the key count and binds every key under root; animated collects the topmost
// animated transform of each branch, channelMask the change bits (1 position, 2 rotation, 8 scale)
// of the transform curves.
void BindAll(const LegacyBindingMap& map, Transform& root, std::vector<LegacyBoundCurve>& bound,
             std::vector<Transform*>& animated, uint32_t& channelMask);
// Resolves attribute on target (of the key's class); false leaves record unbound.
bool Resolve(int classID, Object& target, const std::string& attribute, LegacyBoundCurve& record);
// Class ID to the type tree generated for it; scripts' trees are never kept.
const TypeTreeNode* CachedTypeTree(int classID, Object& target);
void ClearTypeTreeCache();
}
