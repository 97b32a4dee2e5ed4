#pragma once
// The animation bindings of class 25 (Renderer) for what are no plain fields. Object-reference
// curves on "m_Materials.Array.data[<slot>]" swap the material in a slot (slots at or past the
// renderer's material count are left alone: the list never grows). Float curves on
// "material.<property>" (optionally ".<r|g|b|a|x|y|z|w>") write the renderer's own property block,
// read back from the block, else from the first material having the property.

#include "Runtime/Animation/AnimationBindingCache.h"

#include <cstdint>
#include <string>

inline constexpr int kRendererMaterialSlotBindingType = 21;
inline constexpr int kRendererMaterialPropertyBindingType = 22;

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
};

// The attribute word: bits 0-27 the property name's hash (in a generic binding) or its ID (in a
// bound curve), 28-29 the component, 30 a colour, 31 a whole float (neither: a vector).
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const override;
    // A name no property has binds with every ID bit set: it reads 0 and its writes reach no shader.
    int BindValue(Object& target, const GenericBinding& binding, int32_t& index) const override;
};

// Made and registered for class 25 once the mesh renderer's class is registered; freed at its cleanup.
// Both bindings.
void RegisterRendererAnimationBinding();
void UnregisterRendererAnimationBinding();
