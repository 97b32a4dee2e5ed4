/*
 * Lets animation curves read and switch a script component's enabled flag. A stateless adapter is
 * what the animation binding cache gets to see: it deals in bound curves and hashed attributes,
 * and passes values on to the single heap-allocated binding behind s_Binding. The adapter uses
 * that pointer without a null check, so registration creates the binding first, and unregistration
 * takes the adapter out before deleting it.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
MonoBehaviourPropertyBinding* s_Binding = nullptr;

// The binding as the animation binding cache calls it: a curve's attribute is the CRC-32 of its
// field path, as for any other field.
class EnabledAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        return bound.targetObject != nullptr ? s_Binding->GetFloatValue(*bound.targetObject) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        if (bound.targetObject != nullptr)
            s_Binding->SetFloatValue(*bound.targetObject, value);
    }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const override
    {
        if (!s_Binding->GenerateBinding(attribute, isPPtrCurve))
            return false;
        out.attribute = PropertyPathHash(attribute);
        out.isPPtrCurve = false;
        return true;
    }
    int BindValue(Object& target, const GenericBinding& binding, int32_t&) const override
    {
        // A generated binding carries only the hash of the path, so "m_Enabled" is hashed here
        // with the same function GenerateBinding used. A target that is not a MonoBehaviour gives
        // -1 too.
        const bool enabledCurve = !binding.isPPtrCurve && binding.attribute == PropertyPathHash("m_Enabled");
        return enabledCurve && ObjectCast<MonoBehaviour>(&target) != nullptr ? s_Binding->GetValueKind() : -1;
    }
    std::string SerializedPropertyPathToCurveAttribute(Object*, const char* propertyPath) const override
    {
        return std::string(propertyPath) == "m_Enabled" ? propertyPath : std::string();
    }
    std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override
    {
        return bound.binding == this ? "m_Enabled" : std::string();
    }
};

EnabledAnimationBinding s_AnimationBinding;
}

float MonoBehaviourPropertyBinding::GetFloatValue(Object& target) const
{
    auto* behaviour = ObjectCast<MonoBehaviour>(&target);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Object& target, float value) const
{
    // 0.0005 disables, while 0.5 and -1 enable; NaN fails both comparisons and so disables. A
    // target of another class is left alone.
    if (auto* behaviour = ObjectCast<MonoBehaviour>(&target))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const std::string& attribute, bool objectReferenceCurve) const
{
    return attribute == "m_Enabled" && !objectReferenceCurve;
}

void RegisterMonoBehaviourPropertyBinding()
{
    // A repeated call keeps the existing instance and only registers the adapter again.
    if (s_Binding == nullptr)
        s_Binding = new MonoBehaviourPropertyBinding();
    RegisterIAnimationBinding(MonoBehaviourPropertyBinding::kClassID, MonoBehaviourPropertyBinding::kCustomBindingType,
                              &s_AnimationBinding);
}

void UnregisterMonoBehaviourPropertyBinding()
{
    // If another binding has since been registered for this type, it stays in place.
    if (FindIAnimationBinding(MonoBehaviourPropertyBinding::kCustomBindingType) == &s_AnimationBinding)
        RegisterIAnimationBinding(MonoBehaviourPropertyBinding::kClassID, MonoBehaviourPropertyBinding::kCustomBindingType,
                                  nullptr);
    delete s_Binding;
    s_Binding = nullptr;
}

const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding()
{
    return s_Binding;
}
