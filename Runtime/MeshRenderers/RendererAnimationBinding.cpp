#include "Runtime/MeshRenderers/RendererAnimationBinding.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"

#include <cctype>
#include <memory>

namespace
{
constexpr const char kSlotPathPrefix[] = "m_Materials.Array.data[";

std::unique_ptr<RendererAnimationBinding>& MaterialSlotBinding()
{
    static std::unique_ptr<RendererAnimationBinding> binding;
    return binding;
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
    size_t at = sizeof(kSlotPathPrefix) - 1;
    if (at >= attribute.size() || !std::isdigit(static_cast<unsigned char>(attribute[at])))
        return false;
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
    PPtr<Material> material;
    material.SetInstanceID(instanceID);
    renderer->SetMaterialAtIndex(material, bound.index);
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer* renderer = SlotOwner(bound);
    return renderer != nullptr ? renderer->GetMaterial(bound.index).GetInstanceID() : 0;
}

void RegisterRendererAnimationBinding()
{
    MaterialSlotBinding() = std::make_unique<RendererAnimationBinding>();
    RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBindingType, MaterialSlotBinding().get());
}

void UnregisterRendererAnimationBinding()
{
    if (FindIAnimationBinding(kRendererMaterialSlotBindingType) == MaterialSlotBinding().get())
        RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBindingType, nullptr);
    MaterialSlotBinding().reset();
}
