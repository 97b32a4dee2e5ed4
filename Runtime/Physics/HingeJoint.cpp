/*
 * Translates hinge settings into the kit's revolute joint description. Create first calls
 * MakeDescription, which starts from the live joint's state while it simulates and writes limits,
 * spring, motor and switches over it; the base then fills the common part, and the result is
 * loaded or a joint created. Frame and collision changes go through the base's templates, which
 * need the description type used here.
 */
#include "Runtime/Physics/HingeJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(HingeJoint)

namespace
{
// Outside [-360, 360] logs and clamps, each time the description is made.
float ClampLimit(float degrees)
{
    if (degrees < -360.0f || degrees > 360.0f)
    {
        // Min and max are checked separately, so a pair with both out of range logs twice: 400
        // becomes 360 and -720 becomes -360.
        ErrorString("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
        return degrees < -360.0f ? -360.0f : 360.0f;
    }
    return degrees;
}
} // namespace

HingeJoint::HingeJoint(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

template <class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, JointHead::kFull);
    transfer.Transfer(m_UseSpring, "m_UseSpring", 0);
    // Each bool is padded because a struct follows it; dropping one Align would shift the fields
    // behind it.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring", 0);
    transfer.Transfer(m_UseMotor, "m_UseMotor", 0);
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor", 0);
    transfer.Transfer(m_UseLimits, "m_UseLimits", 0);
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits", 0);
    TransferTail(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(HingeJoint)

PhysicsKit::RevoluteJointDesc HingeJoint::MakeDescription() const
{
    PhysicsKit::RevoluteJointDesc desc;
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
        m_KitJoint->SaveToDesc(desc);

    // Clamped while still in degrees, as the bounds are. With min 90 and max -45, low receives -45
    // with the max bounce and hardness, and high receives 90 with the min ones.
    const float minRad = JointRadians(ClampLimit(m_Limits.min));
    const float maxRad = JointRadians(ClampLimit(m_Limits.max));
    const PhysicsKit::JointLimitDesc lower{minRad, m_Limits.minBounce, m_Limits.minHardness};
    const PhysicsKit::JointLimitDesc upper{maxRad, m_Limits.maxBounce, m_Limits.maxHardness};
    // Limits in the wrong order are exchanged, each keeping its bounce.
    desc.limit.low = minRad <= maxRad ? lower : upper;
    desc.limit.high = minRad <= maxRad ? upper : lower;

    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = JointRadians(m_Spring.targetPosition);
    desc.motor.velTarget = JointRadians(m_Motor.targetVelocity);
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = static_cast<uint32_t>(m_Motor.freeSpin);
    // Values are copied even when their switch is off, so these bits decide which of them act.
    // They replace the flags loaded from a live joint.
    desc.flags = (m_UseLimits ? PhysicsKit::kRevoluteLimitEnabled : 0u) |
                 (m_UseMotor ? PhysicsKit::kRevoluteMotorEnabled : 0u) |
                 (m_UseSpring ? PhysicsKit::kRevoluteSpringEnabled : 0u);
    return desc;
}

void HingeJoint::Create()
{
    PhysicsKit::RevoluteJointDesc desc = MakeDescription();
    if (SetupCommonDescription(desc, 0))
        LoadOrCreateKitJoint(desc);
}

void HingeJoint::ApplyFrameChanges(uint32_t flags)
{
    ApplyFrameChangesAs<PhysicsKit::RevoluteJointDesc>(flags);
}

void HingeJoint::SetEnableCollision(bool value)
{
    SetEnableCollisionAs<PhysicsKit::RevoluteJointDesc>(value);
}

void RegisterClassCallbacks_HingeJoint()
{
    RegisterClassCallbacks(HingeJoint::kClassID, &HingeJoint::RegisterClass, nullptr, nullptr, nullptr);
}
