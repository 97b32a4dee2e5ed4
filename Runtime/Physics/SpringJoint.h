#pragma once
// SpringJoint: keeps the anchor of its body within a range of distances from the connected anchor
// (or its place in the world) and pulls it back into the range with a spring, through the kit's
// distance joint. Its axis is never stored and stays (1, 0, 0).

#include "Runtime/Physics/Joint.h"

class SpringJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(SpringJoint, Joint, 145)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // The joint's reset, then the range 0 to 0.5, spring 2 and damper 0.2.
    void Reset() override;
    void Create() override;
    void ApplyFrameChanges(uint32_t flags) override;
    void SetEnableCollision(bool value) override;

    // Each reaches the live kit joint at the next Create.
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    void SetSpring(float spring) { m_Spring = spring; }
    void SetDamper(float damper) { m_Damper = damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }

private:
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.5f;
    float m_Spring = 2.0f;
    float m_Damper = 0.2f;
};

void RegisterClassCallbacks_SpringJoint();
