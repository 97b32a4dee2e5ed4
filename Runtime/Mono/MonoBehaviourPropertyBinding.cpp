#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
MonoBehaviourPropertyBinding* s_Binding = nullptr;
}

float MonoBehaviourPropertyBinding::GetFloatValue(Object& target) const
{
    auto* behaviour = ObjectCast<MonoBehaviour>(&target);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Object& target, float value) const
{
    if (auto* behaviour = ObjectCast<MonoBehaviour>(&target))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const std::string& attribute, bool objectReferenceCurve) const
{
    return attribute == "m_Enabled" && !objectReferenceCurve;
}

void RegisterMonoBehaviourPropertyBinding()
{
    if (s_Binding == nullptr)
        s_Binding = new MonoBehaviourPropertyBinding();
}

void UnregisterMonoBehaviourPropertyBinding()
{
    delete s_Binding;
    s_Binding = nullptr;
}

const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding()
{
    return s_Binding;
}
