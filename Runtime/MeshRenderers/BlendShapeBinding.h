#pragma once
// Animation curves on "blendShape." followed by a channel name drive a SkinnedMeshRenderer's
// blend-shape weights: the binding the animation binding cache uses for those curves.

#include "Runtime/Animation/AnimationBindingCache.h"

#include <cstdint>
#include <string>

inline constexpr int kBlendShapeBindingType = 20;

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // The attribute's hash is the channel name's after the prefix, animation's one name hash
    // (`Animator::StringToHash`), which a mesh stores for each channel.
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const override;
    // The first channel of the renderer's mesh with the binding's hash; -1 when none.
    int BindValue(Object& target, const GenericBinding& binding, int32_t& index) const override;
    // "m_BlendShapeWeights.Array.data[<i>]" on a renderer whose mesh has channel i: "blendShape.<name>".
    std::string SerializedPropertyPathToCurveAttribute(Object* target, const char* propertyPath) const override;
    std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override;
};

// Made and registered for class 137 once the renderer's class is registered; freed at its cleanup.
void RegisterBlendShapeBinding();
void UnregisterBlendShapeBinding();
