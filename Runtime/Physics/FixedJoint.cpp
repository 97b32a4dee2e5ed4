/*
 * Makes a six-axis kit joint with its motions locked, and passes frame and collision changes to
 * the base's templates with the matching description type.
 */
#include "Runtime/Physics/FixedJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(FixedJoint)

template <class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, JointHead::kConnectedBodyOnly);
    TransferTail(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(FixedJoint)

void FixedJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kD6MotionLocked;
    // The saved state overwrites the locks set above, but a live joint was itself made with them,
    // so both paths end fully locked.
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
        m_KitJoint->SaveToDesc(desc);
    // On false no joint is loaded or created.
    if (SetupCommonDescription(desc, 0))
        LoadOrCreateKitJoint(desc);
}

void FixedJoint::ApplyFrameChanges(uint32_t flags)
{
    ApplyFrameChangesAs<PhysicsKit::D6JointDesc>(flags);
}

void FixedJoint::SetEnableCollision(bool value)
{
    SetEnableCollisionAs<PhysicsKit::D6JointDesc>(value);
}

void RegisterClassCallbacks_FixedJoint()
{
    RegisterClassCallbacks(FixedJoint::kClassID, &FixedJoint::RegisterClass, nullptr, nullptr, nullptr);
}
