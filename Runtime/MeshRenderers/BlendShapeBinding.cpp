/*
 * Connects animation curves named after blend-shape channels to the weights of a
 * SkinnedMeshRenderer. GenerateBinding turns a curve's attribute into a name hash, BindValue looks
 * that hash up in the renderer's current mesh and yields a channel index, and the float getter and
 * setter then work by that index alone. Two further methods translate between serialized weight
 * paths and curve attributes. One shared instance is registered, and the binding table holds a
 * plain pointer to it.
 */
#include "Runtime/MeshRenderers/BlendShapeBinding.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace
{
constexpr const char kAttributePrefix[] = "blendShape.";
constexpr const char kWeightPathPrefix[] = "m_BlendShapeWeights.Array.data[";

std::unique_ptr<BlendshapePropertyBinding>& Instance()
{
    static std::unique_ptr<BlendshapePropertyBinding> binding;
    return binding;
}

SkinnedMeshRenderer* RendererOf(Object* target)
{
    return dynamic_cast<SkinnedMeshRenderer*>(target);
}
}

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    // The cast fails for a null target and for an object of another class; reading then gives 0
    // and writing does nothing.
    const SkinnedMeshRenderer* renderer = RendererOf(bound.targetObject);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(bound.index) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    if (SkinnedMeshRenderer* renderer = RendererOf(bound.targetObject))
        renderer->SetBlendShapeWeight(bound.index, value);
}

bool BlendshapePropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                GenericBinding& out) const
{
    // sizeof counts the terminating null, hence the minus one: the prefix is 11 characters, so
    // "blendShape.Smile" is hashed as "Smile".
    constexpr size_t prefix = sizeof kAttributePrefix - 1;
    if (isPPtrCurve || attribute.compare(0, prefix, kAttributePrefix) != 0)
        return false;
    out.attribute = Animator::StringToHash(std::string_view(attribute).substr(prefix));
    return true;
}

int BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, int32_t& index) const
{
    SkinnedMeshRenderer* renderer = RendererOf(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int channel = mesh->GetBlendShapeData().GetChannelIndexByHash(binding.attribute);
    if (channel < 0)
        return -1;
    // Written only on success, so a caller must not read index after -1.
    index = channel;
    return kBindFloatValue;
}

std::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object* target,
                                                                              const char* propertyPath) const
{
    constexpr size_t prefix = sizeof kWeightPathPrefix - 1;
    if (propertyPath == nullptr || std::strncmp(propertyPath, kWeightPathPrefix, prefix) != 0)
        return std::string();
    // Digits up to the first non-digit; no digits (or a sign) name no channel.
    int64_t index = 0;
    const char* digit = propertyPath + prefix;
    if (!std::isdigit(static_cast<unsigned char>(*digit)))
        return std::string();
    // The bound on index keeps a long run of digits from overflowing: the last step starts from at
    // most 2147483647 and gives at most 21474836479, which fits 64 bits. Such a value then fails
    // the channel count test below.
    for (; std::isdigit(static_cast<unsigned char>(*digit)) && index <= INT32_MAX; ++digit)
        index = index * 10 + (*digit - '0');
    SkinnedMeshRenderer* renderer = RendererOf(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr || index >= int64_t(mesh->GetBlendShapeData().channels.size()))
        return std::string();
    return kAttributePrefix + mesh->GetBlendShapeData().GetChannelName(int(index));
}

std::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(const BoundCurve& bound) const
{
    return kWeightPathPrefix + std::to_string(bound.index) + "]";
}

void RegisterBlendShapeBinding()
{
    Instance() = std::make_unique<BlendshapePropertyBinding>();
    RegisterIAnimationBinding(SkinnedMeshRenderer::kClassID, kBlendShapeBindingType, Instance().get());
}

void UnregisterBlendShapeBinding()
{
    // Clears the table entry only while it still points at this instance, so a binding registered
    // later by other code stays. It must come before the reset, or the table would keep a pointer
    // to a freed object.
    if (FindIAnimationBinding(kBlendShapeBindingType) == Instance().get())
        RegisterIAnimationBinding(SkinnedMeshRenderer::kClassID, kBlendShapeBindingType, nullptr);
    Instance().reset();
}
