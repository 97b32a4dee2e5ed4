#pragma once
// Object-reference curves on "m_Materials.Array.data[<slot>]" swap the material in a renderer's
// slot: the binding the animation binding cache uses for those curves of class 25. Slots at or
// past the renderer's material count are left alone (the list never grows).

#include "Runtime/Animation/AnimationBindingCache.h"

#include <cstdint>
#include <string>

inline constexpr int kRendererMaterialSlotBindingType = 21;

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    // A material (or none, for 0) into the bound slot; any other object is ignored.
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    // Only object-reference curves; the attribute is the slot number.
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const override;
    // Any renderer: the class of the objects it takes (21, Material).
    int BindValue(Object& target, const GenericBinding& binding, int32_t& index) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object*, const char*) const override { return {}; }
    std::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return {}; }
};

// Made and registered for class 25 once the mesh renderer's class is registered; freed at its cleanup.
void RegisterRendererAnimationBinding();
void UnregisterRendererAnimationBinding();
