/*
 * Turns the curve keys of a legacy animation into writable addresses or typed slots on live
 * objects, and writes float values into them. Keys are numbered by the map first; BindAll then
 * finds each key's transform and component below the root, and Resolve picks the kind of write
 * from the class and attribute. The resulting records sit at the same index as their keys, so a
 * key that finds nothing still has an unbound record. Type trees made for native classes are
 * shared between binding passes through a cache. Records hold raw pointers into their targets, so
 * a write needs the target to be still alive.
 */
#include "Runtime/Animation/Binding/LegacyBinding.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace
{
constexpr int kGameObjectClass = 1;
constexpr int kTransformClass = 4;
constexpr int kMaterialClass = 21;
constexpr int kRendererClass = 25;
constexpr int kMonoBehaviourClass = 114;
// A property ID gets 24 bits, between the 4 bits of the kind below and the 4 of the component
// above.
constexpr uint32_t kPropertyIDMask = 0xFFFFFF;

// Each step shifts in four bits, then folds the top four back and clears them, so the result fits
// in 28 bits. "ab" gives 0x61, then 0x610 + 0x62 = 0x672. Characters above 127 count as negative
// numbers, whatever the platform's plain char is.
uint32_t ElfHash(const std::string& text)
{
    uint32_t h = 0;
    for (char c : text)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(c)));
        const uint32_t g = h & 0xF0000000u;
        h = (h ^ g) ^ (g >> 24);
    }
    return h;
}

std::map<int, std::unique_ptr<TypeTreeNode>>& TypeTreeCache()
{
    static std::map<int, std::unique_ptr<TypeTreeNode>> cache;
    return cache;
}

// Kind 12 with property 5 and component 2 packs to 0x2000005C. SetFloatValue unpacks the same
// layout, so both must change together.
uint32_t MaterialType(LegacyBoundKind kind, int32_t propertyID, int component)
{
    return uint32_t(kind) | ((uint32_t(propertyID) & kPropertyIDMask) << 4) | (uint32_t(component) << 28);
}

// The material-property forms: "[i]." before the property selects material i.
bool ResolveMaterialProperty(const std::string& attribute, LegacyBoundCurve& record)
{
    std::string property = attribute;
    int materialIndex = 0;
    if (!attribute.empty() && attribute[0] == '[')
    {
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        // The number ends at the first character that is no digit: "[2]._Color.g" gives index 2
        // and leaves "_Color.g" as the property.
        materialIndex = std::atoi(attribute.c_str() + 1);
        if (materialIndex < 0)
            return false;
        property = attribute.substr(dot + 1);
    }
    const size_t dot = property.find('.');
    const int32_t id = Fragmora::PropertyID(property.substr(0, dot).c_str());
    // The unsigned comparison also turns down negative IDs, which would otherwise lose their upper
    // bits in the packed type.
    if (uint32_t(id) > kPropertyIDMask)
        return false;
    record.index = materialIndex;
    if (dot == std::string::npos)
    {
        record.type = MaterialType(kBoundMaterialFloat, id, 0);
        return true;
    }
    // "r" stands alone ("_Color.rg" binds nothing); the other letters decide by themselves.
    const std::string component = property.substr(dot + 1);
    static constexpr char kComponents[] = "rgbaxyzw";
    for (int i = 0; i < 8; ++i)
        if (!component.empty() && component[0] == kComponents[i] && (i != 0 || component.size() == 1))
        {
            // Both spellings share a component number: "g" is entry 1 and "y" entry 5, and both
            // give 1.
            record.type = MaterialType(kBoundMaterialColorComponent, id, i % 4);
            return true;
        }
    if (!component.empty() && (component[0] == 's' || component[0] == 'o'))
    {
        // Only the last letter tells the axis: "_MainTex.scale.x" gives slot 0, "_MainTex.scale.y"
        // 1, "_MainTex.offset.x" 2 and "_MainTex.offset.y" 3.
        const bool lastIsX = attribute.back() == 'x';
        const int slot = component[0] == 's' ? (lastIsX ? 0 : 1) : (lastIsX ? 2 : 3);
        record.type = MaterialType(kBoundTextureScaleOffset, id, slot);
        return true;
    }
    return false;
}

// Finds the attribute's node in the class's type tree and turns it into an address inside target.
// The record takes only that address and a kind, never a node pointer, because a script's tree
// ends with this call.
bool ResolveThroughTypeTree(int classID, Object& target, const std::string& attribute, LegacyBoundCurve& record)
{
    const TypeTreeNode* tree = LegacyBinding::CachedTypeTree(classID, target);
    TypeTreeNode scriptTree;
    if (classID == kMonoBehaviourClass)
    {
        // A script's fields depend on its script: its tree is made for this call only.
        GenerateObjectTypeTree(target, scriptTree, 0);
        tree = &scriptTree;
    }
    if (tree == nullptr)
        return false;
    const TypeTreeNode* node = TypeTreeFindChildByPath(*tree, attribute);
    if (node == nullptr)
        return false;
    // A byte position counts from the start of the object and a negative one means there is none;
    // a script's node may then give the field's address directly.
    void* address = nullptr;
    if (node->m_BytePosition >= 0)
        address = reinterpret_cast<char*>(&target) + node->m_BytePosition;
    else if (classID == kMonoBehaviourClass && node->m_FieldAddress != nullptr)
        address = node->m_FieldAddress;
    if (address == nullptr)
        return false;
    // The kind decides how many bytes a later write touches, so a field of another type stays
    // unbound. The two reference kinds resolve to an address here but take no float through
    // SetFloatValue.
    LegacyBoundKind kind;
    if (node->m_Type == "float")
        kind = kBoundFloatField;
    else if (node->m_Type == "bool")
        kind = kBoundBoolField;
    else if (node->m_Type == "UInt8" && (node->m_MetaFlags & kMetaAnimatedAsBool) != 0)
        kind = kBoundBoolField;
    else if (node->m_Type == "PPtr<Material>")
        kind = kBoundMaterialReference;
    else if (node->m_Type == "PPtr<Sprite>")
        kind = kBoundSpriteReference;
    else
        return false;
    record.type = kind;
    record.value = address;
    return true;
}

Object* FindTarget(GameObject& gameObject, const LegacyBindingKey& key)
{
    if (key.classID == kGameObjectClass)
        return &gameObject;
    // The script asset is an engine object whose first base is Object; the lookup only compares it.
    MonoScript* script =
        key.script != 0 ? reinterpret_cast<MonoScript*>(Object::FindByInstanceIDUnlocked(key.script)) : nullptr;
    // A material curve is bound on the component that holds the materials, not on a material:
    // Resolve accepts the target only if it is a renderer.
    if (key.classID == kMaterialClass)
        return script != nullptr ? FindComponentByClassOrScript(gameObject, kMonoBehaviourClass, script)
                                 : gameObject.FindComponentDerivedFrom(kRendererClass);
    return FindComponentByClassOrScript(gameObject, key.classID, script);
}

// Walks depth first and stops at the first marked transform of a branch, since that one covers
// everything below it. With "A" and "A/B" marked, only "A" is collected. A transform marked
// several times, once per curve, is still collected once.
void CollectAnimated(Transform& transform, const std::vector<Transform*>& marked, std::vector<Transform*>& animated)
{
    for (Transform* t : marked)
        if (t == &transform)
        {
            animated.push_back(&transform);
            return;
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAnimated(*child, marked, animated);
}
}

uint32_t LegacyBindingKey::ComputeHash(const std::string& path, const std::string& attribute)
{
    const uint32_t hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    // Hashes 0 and 1 both become 2. Keys that share a hash stay distinct, because equality also
    // compares the strings, the class and the script.
    return hash < 2 ? 2 : hash;
}

LegacyBindingMap::LegacyBindingMap()
{
    m_Indices.reserve(1024);
}

// The key's hash must already be filled in: the lookup uses it as it stands, and two equal keys
// with different hashes would be numbered separately. A new key's number is its position in
// m_Keys, which KeyAt relies on; a duplicate leaves both containers unchanged.
int LegacyBindingMap::Insert(const LegacyBindingKey& key)
{
    const auto [entry, added] = m_Indices.emplace(key, int(m_Keys.size()));
    if (added)
        m_Keys.push_back(key);
    return entry->second;
}

int LegacyBindingMap::Find(const LegacyBindingKey& key) const
{
    const auto found = m_Indices.find(key);
    return found != m_Indices.end() ? found->second : -1;
}

// The first object seen of a class supplies the tree, and its byte positions then serve every
// other object of that class. Scripts get null, as their fields differ under one class ID. The
// pointer stays valid until the cache is cleared, even as other classes are added.
const TypeTreeNode* LegacyBinding::CachedTypeTree(int classID, Object& target)
{
    if (classID == kMonoBehaviourClass)
        return nullptr;
    auto& cache = TypeTreeCache();
    auto found = cache.find(classID);
    if (found == cache.end())
    {
        auto tree = std::make_unique<TypeTreeNode>();
        GenerateObjectTypeTree(target, *tree, 0);
        found = cache.emplace(classID, std::move(tree)).first;
    }
    return found->second.get();
}

// Ends every pointer CachedTypeTree has returned. Curves already bound are not affected, as they
// hold addresses in their targets and none in a tree.
void LegacyBinding::ClearTypeTreeCache()
{
    TypeTreeCache().clear();
}

// Tries the special cases first and the type tree last. The record must come in unbound, since the
// transform case tells success by its kind having changed. On false it may be partly filled, so
// the caller has to drop it.
bool LegacyBinding::Resolve(int classID, Object& target, const std::string& attribute, LegacyBoundCurve& record)
{
    if (classID == kGameObjectClass && attribute == "m_IsActive")
    {
        record.type = kBoundGameObjectActive;
        return true;
    }
    if (classID == kTransformClass)
    {
        Transform& transform = static_cast<Transform&>(target);
        // The record keeps the address of the transform's own storage, so writes through it bypass
        // the transform's setters.
        if (attribute == "m_LocalPosition")
            record.type = kBoundPosition, record.value = const_cast<Vector3f*>(&transform.GetLocalPosition());
        else if (attribute == "m_LocalRotation")
            record.type = kBoundRotation, record.value = const_cast<Quaternionf*>(&transform.GetLocalRotation());
        else if (attribute == "m_LocalScale")
            record.type = kBoundScale, record.value = const_cast<Vector3f*>(&transform.GetLocalScale());
        if (record.type != kBoundNone)
            return true;
    }
    // Material attributes end here either way and never reach the custom bindings or the type
    // tree.
    if (classID == kMaterialClass)
        return ObjectCast<Renderer>(&target) != nullptr && ResolveMaterialProperty(attribute, record);
    GenericBinding generic;
    if (FindIAnimationFloatBinding(classID, attribute, generic) >= 0)
    {
        const IAnimationBinding* custom = FindIAnimationBinding(generic.customType);
        int32_t index = 0;
        // A custom binding counts only if it binds as a float; otherwise the attribute still gets
        // its chance in the type tree.
        if (custom != nullptr && custom->BindValue(target, generic, index) == kBindFloatValue)
        {
            record.type = kBoundCustomFloat;
            record.index = index;
            record.customType = generic.customType;
            return true;
        }
    }
    return ResolveThroughTypeTree(classID, target, attribute, record);
}

void LegacyBinding::BindAll(const LegacyBindingMap& map, Transform& root, std::vector<LegacyBoundCurve>& bound,
                            std::vector<Transform*>& animated, uint32_t& channelMask)
{
    // Every entry starts unbound, and each skip below leaves it so; bound[i] always belongs to key
    // i.
    bound.assign(map.Count(), LegacyBoundCurve{});
    animated.clear();
    channelMask = 0;
    std::vector<Transform*> marked;
    for (size_t i = 0; i < map.Count(); ++i)
    {
        const LegacyBindingKey& key = map.KeyAt(i);
        Transform* transform = key.path.empty() ? &root : root.FindTransformByPathRecursive(key.path.c_str());
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        Object* target = key.classID == kTransformClass ? transform : FindTarget(*gameObject, key);
        if (target == nullptr)
            continue;
        LegacyBoundCurve record;
        if (!Resolve(key.classID, *target, key.attribute, record))
            continue;
        if (key.classID == kTransformClass)
        {
            marked.push_back(transform);
            // Position and scale curves together give 1 | 8 = 9.
            channelMask |= record.Kind() == kBoundPosition ? 1u : (record.Kind() == kBoundRotation ? 2u : 8u);
        }
        record.targetID = target->GetInstanceID();
        record.target = target;
        bound[i] = record;
    }
    if (!marked.empty())
        CollectAnimated(root, marked, animated);
}

bool LegacyBoundCurve::SetFloatValue(float v) const
{
    // Values from -0.001 to 0.001 count as off for the bool and active kinds, so a curve that ends
    // almost at zero still switches off; -0.5 counts as on.
    const bool nonZero = v > 0.001f || v < -0.001f;
    switch (Kind())
    {
    case kBoundFloatField:
        *static_cast<float*>(value) = v;
        return true;
    case kBoundBoolField:
        *static_cast<uint8_t*>(value) = nonZero ? 1 : 0;
        return true;
    case kBoundCustomFloat:
        if (const IAnimationBinding* custom = FindIAnimationBinding(customType))
        {
            // The custom binding takes a BoundCurve, which is rebuilt for each write from the
            // three fields kept at bind time.
            BoundCurve curve;
            curve.targetObject = target;
            curve.index = index;
            curve.customType = customType;
            custom->SetFloatValue(curve, v);
            return true;
        }
        return false;
    case kBoundGameObjectActive:
        static_cast<GameObject*>(target)->SetActive(nonZero);
        return true;
    case kBoundMaterialFloat:
    case kBoundMaterialColorComponent:
    case kBoundTextureScaleOffset:
    {
        Renderer* renderer = ObjectCast<Renderer>(target);
        // Checked on each write, because the renderer's materials can change after binding. An
        // empty slot returns before any material is requested.
        if (renderer == nullptr || index >= renderer->GetMaterialCount() || renderer->GetMaterial(index).IsNull())
            return false;
        Material* material = renderer->GetInstantiatedMaterial(index, true);
        if (material == nullptr)
            return false;
        // Undoes MaterialType: 0x2000005C gives property 5 and component 2.
        const int32_t id = int32_t((type >> 4) & kPropertyIDMask);
        const int component = int(type >> 28);
        if (Kind() == kBoundMaterialFloat)
            material->SetFloat(id, v);
        else if (Kind() == kBoundMaterialColorComponent)
            material->SetColorIndexed(id, component, v);
        else
            material->SetTextureScaleOffsetIndexed(id, component, v);
        return true;
    }
    // Unbound records, transform channels and object references end here with nothing written.
    default:
        return false;
    }
}
