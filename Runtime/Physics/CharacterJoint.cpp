/*
 * Builds and updates a six-axis kit joint from limits in degrees. Create makes a description, lets
 * the joint base complete it, loads or creates the kit joint and sets its drive orientation from
 * the configuration rotation that CalculateGlobalFrame stores. Changes to a live joint take a
 * shorter path: SavedDescription reads its state, one part is altered and the result is loaded
 * back.
 */
#include "Runtime/Physics/CharacterJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/Physics/Collider.h"

#include <algorithm>
#include <utility>

OVRIN_IMPLEMENT_OBJECT_CLASS(CharacterJoint)

namespace
{
// A comparison clamp would keep NaN: the kit refuses it when the joint is made.
float Clamped(float value, float low, float high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

template <class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    // The limits lie between the shared head and tail, so the order of these calls is the order of
    // the stored fields. The drive's values are not transferred here.
    Super::Transfer(transfer);
    TransferHead(transfer, JointHead::kFull);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis", 0x200000);
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit", 0);
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit", 0);
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit", 0);
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit", 0);
    TransferTail(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CharacterJoint)

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamps the members themselves, so the corrected angles are what getters and a later save
    // see; MakeDescription clamps copies.
    ClampLimits(m_LowTwistLimit, m_HighTwistLimit, m_Swing1Limit, m_Swing2Limit);
}

void CharacterJoint::ClampLimits(SoftJointLimit& lowTwist, SoftJointLimit& highTwist, SoftJointLimit& swing1,
                                 SoftJointLimit& swing2)
{
    // Each angle is clamped alone: a low twist of -200 becomes -180 and a swing of -10 becomes 0.
    // A low twist above the high one passes through, and MakeDescription deals with it.
    lowTwist.limit = Clamped(lowTwist.limit, -180.0f, 180.0f);
    highTwist.limit = Clamped(highTwist.limit, -180.0f, 180.0f);
    swing1.limit = Clamped(swing1.limit, 0.0f, 180.0f);
    swing2.limit = Clamped(swing2.limit, 0.0f, 180.0f);
}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_LowTwistLimit = {-20.0f, 0.0f, 0.0f, 0.0f};
    m_HighTwistLimit = {70.0f, 0.0f, 0.0f, 0.0f};
    m_Swing1Limit = {40.0f, 0.0f, 0.0f, 0.0f};
    m_Swing2Limit = {0.0f, 0.0f, 0.0f, 0.0f};
    m_DriveSpring = 50.0f;
    m_DriveDamper = 5.0f;
    m_DriveMaximumForce = 20.0f;
}

void CharacterJoint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    CalculateFrameWithSecondaryAxis(m_SwingAxis, false, anchor, axis, normal);
    const Transform& transform = *QueryComponent<Transform>();
    Matrix3x3f frame;
    // The cross product completes a right-handed frame, as X and Y give Z, so the matrix can be
    // turned into a rotation.
    frame.SetFromAxes(axis, normal, Cross(axis, normal));
    Quaternionf frameRotation;
    MatrixToQuaternion(frame, frameRotation);
    // Times the transform's rotation, this gives the frame's rotation back; a frame turned just
    // like its transform gives the identity. Create reads it for the drive, hence the store from a
    // const method.
    m_ConfigurationRotation = frameRotation * Conjugate(transform.GetRotation());
}

PhysicsKit::D6JointDesc CharacterJoint::MakeDescription() const
{
    // Starting from the saved description carries over a simulating joint's state; what the
    // component decides is then written over it.
    PhysicsKit::D6JointDesc desc = SavedDescription();
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    // Limits set by code since the last check are clamped too: a negative swing limit would reach
    // Bullet as a range with its lower end above its upper, which Bullet takes for a free motion.
    SoftJointLimit lowTwist = m_LowTwistLimit, highTwist = m_HighTwistLimit, swing1 = m_Swing1Limit, swing2 = m_Swing2Limit;
    ClampLimits(lowTwist, highTwist, swing1, swing2);
    // The conversion to radians comes after the clamp, whose bounds are degrees. With low 30 and
    // high -10 the exchange below gives -10 to 30; the members keep their order.
    PhysicsKit::JointLimitSoftDesc low = ToKit(lowTwist, JointRadians(lowTwist.limit));
    PhysicsKit::JointLimitSoftDesc high = ToKit(highTwist, JointRadians(highTwist.limit));
    // Twist limits in the wrong order are exchanged, each keeping its own values.
    if (low.value > high.value)
        std::swap(low, high);
    desc.twistLimit = {low, high};
    desc.swing1Limit = ToKit(swing1, JointRadians(swing1.limit));
    desc.swing2Limit = ToKit(swing2, JointRadians(swing2.limit));
    for (PhysicsKit::JointDriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
        *drive = {m_DriveMode, m_DriveSpring, m_DriveDamper, m_DriveMaximumForce};
    desc.driveAngularVelocity = ToKit(m_DriveTargetAngularVelocity);
    desc.flags = 1; // the slerp drive
    return desc;
}

PhysicsKit::D6JointDesc CharacterJoint::SavedDescription() const
{
    PhysicsKit::D6JointDesc desc;
    // A joint that is not simulating is not read, and the description then keeps its defaults.
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
        m_KitJoint->SaveToDesc(desc);
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kD6MotionLimited;
    return desc;
}

void CharacterJoint::Create()
{
    PhysicsKit::D6JointDesc desc = MakeDescription();
    // On failure the method ends before any kit joint is loaded or created.
    if (!SetupCommonDescription(desc, 0))
        return;
    LoadOrCreateKitJoint(desc);
    if (m_KitJoint == nullptr)
        return;
    // The drive's reference: the pose the joint was made in.
    const Quaternionf rotation = QueryComponent<Transform>()->GetRotation();
    // A rotation of almost no length cannot be normalized without dividing by about zero, so the
    // identity stands in.
    m_DriveReferenceRotation = Magnitude(rotation) < 1e-5f ? Quaternionf(0, 0, 0, 1) : Normalize(rotation);
    const Quaternionf& c = m_ConfigurationRotation;
    // The inverse of the reference rotation, expressed in the joint's frame by the product with c
    // on both sides. With c the identity, a reference of 90 degrees about X gives -90 about X; an
    // identity reference gives the identity for any unit c.
    m_KitJoint->SetDriveOrientation(ToKit(c * Conjugate(m_DriveReferenceRotation) * Conjugate(c)));
}

void CharacterJoint::ApplyFrameChanges(uint32_t flags)
{
    if (!HasLiveKitJoint())
        return;
    // Limits come from the live joint, not from the members, so an edited limit is not applied by
    // a change of frame.
    PhysicsKit::D6JointDesc desc = SavedDescription();
    CalculateLocalFrames(desc, flags);
    m_KitJoint->LoadFromDesc(desc);
}

void CharacterJoint::SetEnableCollision(bool value)
{
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
    {
        PhysicsKit::D6JointDesc desc = SavedDescription();
        SetCollisionFlag(desc, value);
        m_KitJoint->LoadFromDesc(desc);
    }
    // Stored with or without a live joint, so the choice is not lost when there is nothing to load
    // it into.
    m_EnableCollision = value;
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    // Set before the frames are recomputed: CalculateGlobalFrame reads this member, and the other
    // order would use the old axis.
    m_SwingAxis = axis;
    ApplyFrameChanges(kJointFrameAxes);
}

void RegisterClassCallbacks_CharacterJoint()
{
    RegisterClassCallbacks(CharacterJoint::kClassID, &CharacterJoint::RegisterClass, nullptr, nullptr, nullptr);
}
