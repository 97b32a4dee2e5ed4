#pragma once
// The animation binding of a script component's enabled flag ("m_Enabled" of class 114): a float
// curve drives it, a value beyond ±0.001 enabling and anything else disabling through the normal
// enable path. One instance lives from the MonoBehaviour class's post-initialisation to its
// cleanup, registered with the animation binding cache under its custom binding type for that life.

#include <string>

class Object;

class MonoBehaviourPropertyBinding
{
public:
    static constexpr int kClassID = 114;
    static constexpr int kCustomBindingType = 24;
    static constexpr int kBooleanValueKind = 100001;

    // 1 when the target's flag is set, else 0.
    float GetFloatValue(Object& target) const;
    void SetFloatValue(Object& target, float value) const;
    void SetObjectReferenceValue(Object&, int) const {}
    int GetObjectReferenceValue(Object&) const { return 0; }
    // Only a float curve on "m_Enabled" is this binding's.
    bool GenerateBinding(const std::string& attribute, bool objectReferenceCurve) const;
    int GetValueKind() const { return kBooleanValueKind; }
};

void RegisterMonoBehaviourPropertyBinding();
void UnregisterMonoBehaviourPropertyBinding();
// Null outside the class's registered life.
const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
