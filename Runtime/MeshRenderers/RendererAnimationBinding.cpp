/*
 * Turns animation curve paths into attribute words, and bound curves into reads and writes on a
 * renderer. GenerateBinding parses the path, BindValue turns the stored attribute into the index
 * kept in a bound curve, and the get and set methods work from that index alone. One binding
 * handles material slots, the other single floats of shader properties, which it packs into one
 * 32-bit word and unpacks with Decode. Both are stateless and each has one instance, owned by a
 * function-local static here, while the animation registry holds plain pointers to them.
 */
#include "Runtime/MeshRenderers/RendererAnimationBinding.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace
{
constexpr const char kSlotPathPrefix[] = "m_Materials.Array.data[";

constexpr const char kPropertyPathPrefix[] = "material.";
// Hashes and IDs are both cut to these 28 bits, which leaves the top four of the word free for the
// selector.
constexpr uint32_t kNameBits = 0x0FFFFFFF;
constexpr uint32_t kColourBit = 1u << 30;
constexpr uint32_t kWholeFloatBit = 1u << 31;

std::unique_ptr<RendererAnimationBinding>& MaterialSlotBinding()
{
    static std::unique_ptr<RendererAnimationBinding> binding;
    return binding;
}

std::unique_ptr<RendererMaterialAnimationBinding>& MaterialPropertyBinding()
{
    static std::unique_ptr<RendererMaterialAnimationBinding> binding;
    return binding;
}

struct PropertyWord
{
    int32_t id;
    int component;
    bool colour;
    bool wholeFloat;
};

// For example 0x60000005 gives ID 5, component 2 and the colour flag, which is the blue channel of
// property 5.
PropertyWord Decode(int32_t index)
{
    const uint32_t word = uint32_t(index);
    return {int32_t(word & kNameBits), int((word >> 28) & 3), (word & kColourBit) != 0, (word & kWholeFloatBit) != 0};
}

// Writes out only when the block holds the property in the form the word asks for, so on false the
// caller's value is unchanged.
bool FromBlock(const PropertyOverrideBlock& block, const PropertyWord& word, float& out)
{
    if (word.wholeFloat)
    {
        const float* value = block.FindFloat(word.id);
        return value != nullptr && (out = *value, true);
    }
    if (word.colour)
    {
        ColorRGBAf colour;
        if (!block.GetColor(word.id, colour))
            return false;
        // The four channels are read as an array starting at r, so component 0 is red and 3 is
        // alpha.
        out = (&colour.r)[word.component];
        return true;
    }
    const float* vector = block.FindVector(word.id);
    return vector != nullptr && (out = vector[word.component], true);
}

// The renderer and its slot when the slot holds a material place; null otherwise.
Renderer* SlotOwner(const BoundCurve& bound)
{
    Renderer* renderer = ObjectCast<Renderer>(bound.targetObject);
    return renderer != nullptr && bound.index >= 0 && bound.index < renderer->GetMaterialCount() ? renderer : nullptr;
}
}

bool RendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const
{
    if (!isPPtrCurve || attribute.rfind(kSlotPathPrefix, 0) != 0 || attribute.find(']') == std::string::npos)
        return false;
    // A negative slot names none.
    int64_t slot = 0;
    // sizeof counts the terminating zero, so one less is the index of the first character after
    // the bracket.
    size_t at = sizeof(kSlotPathPrefix) - 1;
    if (at >= attribute.size() || !std::isdigit(static_cast<unsigned char>(attribute[at])))
        return false;
    // The limit is tested after each digit, so the 64-bit sum cannot overflow however long the
    // number is: 2147483648 is refused at its tenth digit.
    for (; at < attribute.size() && std::isdigit(static_cast<unsigned char>(attribute[at])); ++at)
        if ((slot = slot * 10 + (attribute[at] - '0')) > INT32_MAX)
            return false;
    out.attribute = uint32_t(slot);
    return true;
}

int RendererAnimationBinding::BindValue(Object& target, const GenericBinding& binding, int32_t& index) const
{
    if (ObjectCast<Renderer>(&target) == nullptr || binding.attribute > uint32_t(INT32_MAX))
        return -1;
    index = int32_t(binding.attribute);
    return Material::kClassID;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = SlotOwner(bound);
    if (renderer == nullptr)
        return;
    // A key naming an object of another class must not plant it in a material slot.
    Object* object = instanceID != 0 ? Object::FindOrLoadByInstanceID(instanceID) : nullptr;
    if (instanceID != 0 && ObjectCast<Material>(object) == nullptr)
        return;
    // An ID of 0 skips both checks above and reaches this point as an empty reference, which
    // clears the slot.
    PPtr<Material> material;
    material.SetInstanceID(instanceID);
    renderer->SetMaterialAtIndex(material, bound.index);
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer* renderer = SlotOwner(bound);
    // 0 is the answer both for a slot without a material and for a slot the renderer does not
    // have.
    return renderer != nullptr ? renderer->GetMaterial(bound.index).GetInstanceID() : 0;
}

bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                       GenericBinding& out) const
{
    // Takes a path such as "material._Tint.g": the rest is "_Tint.g", its dot is at 5 and its
    // length is 7, so one letter follows. The letter g selects component 1 of a colour, which sets
    // the top bits to 0x50000000.
    if (isPPtrCurve || attribute.rfind(kPropertyPathPrefix, 0) != 0)
        return false;
    const std::string rest = attribute.substr(sizeof(kPropertyPathPrefix) - 1);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        out.attribute = (Fragmora::ComputePropertyNameHash(rest.c_str()) & kNameBits) | kWholeFloatBit;
        return true;
    }
    // Exactly one component letter after the name.
    if (dot + 2 != rest.size())
        return false;
    static constexpr char kColour[] = "rgba", kVector[] = "xyzw";
    const char letter = rest.back();
    uint32_t selector = 0;
    // strchr also finds the terminating zero of the set, so a zero character as the letter has to
    // be excluded by hand.
    if (const char* at = std::strchr(kColour, letter); at != nullptr && letter != '\0')
        selector = (uint32_t(at - kColour) << 28) | kColourBit;
    else if (const char* at = std::strchr(kVector, letter); at != nullptr && letter != '\0')
        selector = uint32_t(at - kVector) << 28;
    else
        return false;
    out.attribute = (Fragmora::ComputePropertyNameHash(rest.substr(0, dot).c_str()) & kNameBits) | selector;
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object& target, const GenericBinding& binding, int32_t& index) const
{
    if (ObjectCast<Renderer>(&target) == nullptr)
        return -1;
    // The stored hash has only 28 bits, so the lookup is made with the same cut. The ID then
    // replaces the hash while the selector bits stay as they were.
    const int32_t id = Fragmora::FastPropertyName::FindByHash(binding.attribute & kNameBits);
    const uint32_t idBits = id < 0 ? kNameBits : uint32_t(id) & kNameBits;
    index = int32_t(idBits | (binding.attribute & ~kNameBits));
    return kBindFloatValue;
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer* renderer = ObjectCast<Renderer>(bound.targetObject);
    if (renderer == nullptr)
        return 0.0f;
    const PropertyWord word = Decode(bound.index);
    float value = 0.0f;
    // An override in the block wins over the materials, so a curve reads back what SetFloatValue
    // wrote.
    if (const PropertyOverrideBlock* block = renderer->GetCustomProperties(); block != nullptr && FromBlock(*block, word, value))
        return value;
    // The first material that has the property ends the search; empty slots and materials without
    // it are passed over.
    for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Material* material = renderer->GetMaterial(slot).Resolve();
        if (material == nullptr || !material->HasProperty(word.id))
            continue;
        if (word.wholeFloat)
            return material->GetFloat(word.id);
        // Vectors are read through the colour getter as well, with x, y, z and w in the places of
        // r, g, b and a.
        const ColorRGBAf colour = material->GetColor(word.id);
        return (&colour.r)[word.component];
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = ObjectCast<Renderer>(bound.targetObject);
    if (renderer == nullptr)
        return;
    const PropertyWord word = Decode(bound.index);
    PropertyOverrideBlock& block = renderer->GetPropertyBlockForEdit();
    if (word.wholeFloat)
        block.SetFloat(word.id, value);
    else if (word.colour)
        block.SetColorComponent(word.id, value, 4, word.component);
    else
        block.SetVectorComponent(word.id, value, 4, word.component);
    // The renderer is told after the write, so what it does in response sees the new value.
    renderer->PropertyBlockChanged();
}

void RegisterRendererAnimationBinding()
{
    MaterialSlotBinding() = std::make_unique<RendererAnimationBinding>();
    MaterialPropertyBinding() = std::make_unique<RendererMaterialAnimationBinding>();
    // The registry gets raw pointers, so both objects must exist before this and stay alive until
    // they are unregistered.
    RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBindingType, MaterialSlotBinding().get());
    RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialPropertyBindingType, MaterialPropertyBinding().get());
}

void UnregisterRendererAnimationBinding()
{
    // Withdraws a binding only while the registry still names this one, so a replacement
    // registered since is kept. The objects are freed afterwards, when the registry no longer
    // points at them.
    if (FindIAnimationBinding(kRendererMaterialSlotBindingType) == MaterialSlotBinding().get())
        RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBindingType, nullptr);
    if (FindIAnimationBinding(kRendererMaterialPropertyBindingType) == MaterialPropertyBinding().get())
        RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialPropertyBindingType, nullptr);
    MaterialSlotBinding().reset();
    MaterialPropertyBinding().reset();
}
