#pragma once
// HingeJoint: the connected body turns about the joint's axis through its anchor, with an optional
// angular limit, motor and spring (degrees in the component, radians in the kit's revolute joint).

#include "Runtime/Physics/Joint.h"

class HingeJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(HingeJoint, Joint, 59)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    HingeJoint(MemoryLabel label, ObjectCreationMode mode);

    void Create() override;
    void ApplyFrameChanges(uint32_t flags) override;
    void SetEnableCollision(bool value) override;

    // The revolute description a Create makes from the settings, from the live joint's state when
    // it is simulating (the common part not yet set).
    PhysicsKit::RevoluteJointDesc MakeDescription() const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

void RegisterClassCallbacks_HingeJoint();
