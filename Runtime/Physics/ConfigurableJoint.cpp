/*
 * Turns the joint's saved settings into a six-axis kit description and keeps the live kit joint in
 * step with it. Create builds the description with MakeDescription, lets the base add the common
 * part, puts the frames into the right body slots and then loads or creates the kit joint. Frame
 * changes take a shorter path: ApplyFrameChanges reads the live description back, recomputes the
 * flagged frames and loads it again. Both paths share SwapFrames, which must act once on freshly
 * computed frames and not on frames already stored in the kit joint.
 */
#include "Runtime/Physics/ConfigurableJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/Collider.h"

#include <utility>

OVRIN_IMPLEMENT_OBJECT_CLASS(ConfigurableJoint)

namespace
{
// Passed with the vector and quaternion fields in Transfer; the other fields pass 0.
constexpr uint32_t kMetaVector = 0x200000;

// Filled by position, so the order here must follow the fields of JointDriveDesc: mode, spring,
// damper, force cap.
PhysicsKit::JointDriveDesc KitDrive(const JointDrive& drive)
{
    return {static_cast<uint32_t>(drive.mode), drive.positionSpring, drive.positionDamper, drive.maximumForce};
}
} // namespace

template <class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, JointHead::kFull);
    // The order of these calls is the order of the fields in the stream, so moving one changes the
    // layout of saved data.
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis", kMetaVector);
    transfer.Transfer(m_XMotion, "m_XMotion", 0);
    transfer.Transfer(m_YMotion, "m_YMotion", 0);
    transfer.Transfer(m_ZMotion, "m_ZMotion", 0);
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion", 0);
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion", 0);
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion", 0);
    transfer.Transfer(m_LinearLimit, "m_LinearLimit", 0);
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit", 0);
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit", 0);
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit", 0);
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit", 0);
    transfer.Transfer(m_TargetPosition, "m_TargetPosition", kMetaVector);
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity", kMetaVector);
    transfer.Transfer(m_XDrive, "m_XDrive", 0);
    transfer.Transfer(m_YDrive, "m_YDrive", 0);
    transfer.Transfer(m_ZDrive, "m_ZDrive", 0);
    transfer.Transfer(m_TargetRotation, "m_TargetRotation", kMetaVector);
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity", kMetaVector);
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode", 0);
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive", 0);
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive", 0);
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive", 0);
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode", 0);
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance", 0);
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle", 0);
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace", 0);
    transfer.Transfer(m_SwapBodies, "m_SwapBodies", 0);
    // Two bools come just before, so the stream is padded here before the shared tail follows.
    transfer.Align();
    TransferTail(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    for (SoftJointLimit* limit : {&m_LinearLimit, &m_LowAngularXLimit, &m_HighAngularXLimit, &m_AngularYLimit, &m_AngularZLimit})
        *limit = SoftJointLimit{};
    for (JointDrive* drive : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
        *drive = JointDrive{};
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

void ConfigurableJoint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    CalculateFrameWithSecondaryAxis(m_SecondaryAxis, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

PhysicsKit::D6JointDesc ConfigurableJoint::MakeDescription() const
{
    PhysicsKit::D6JointDesc desc;
    // A simulating joint's state is the starting point, so fields not set below, such as the
    // frames, keep their live values. Otherwise the description starts from its defaults.
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
        m_KitJoint->SaveToDesc(desc);
    // Passed as they are: the kit refuses, with an error, a motion kind it does not know.
    desc.xMotion = static_cast<uint32_t>(m_XMotion);
    desc.yMotion = static_cast<uint32_t>(m_YMotion);
    desc.zMotion = static_cast<uint32_t>(m_ZMotion);
    // The joint's angular X is the kit's twist, Y its first swing and Z its second; the limits and
    // drives below follow the same pairing.
    desc.twistMotion = static_cast<uint32_t>(m_AngularXMotion);
    desc.swing1Motion = static_cast<uint32_t>(m_AngularYMotion);
    desc.swing2Motion = static_cast<uint32_t>(m_AngularZMotion);
    // The limit's value is passed apart from its struct because the units differ: the linear one
    // goes over unchanged, the angular ones in radians, so 45 degrees becomes about 0.785.
    desc.linearLimit = ToKit(m_LinearLimit, m_LinearLimit.limit);
    desc.swing1Limit = ToKit(m_AngularYLimit, JointRadians(m_AngularYLimit.limit));
    desc.swing2Limit = ToKit(m_AngularZLimit, JointRadians(m_AngularZLimit.limit));
    // With a low limit of 30 degrees and a high of -20, the exchange below leaves -20 as low and
    // 30 as high.
    desc.twistLimit = {ToKit(m_LowAngularXLimit, JointRadians(m_LowAngularXLimit.limit)),
                       ToKit(m_HighAngularXLimit, JointRadians(m_HighAngularXLimit.limit))};
    // Twist limits in the wrong order are exchanged, each keeping its own values.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.xDrive = KitDrive(m_XDrive);
    desc.yDrive = KitDrive(m_YDrive);
    desc.zDrive = KitDrive(m_ZDrive);
    desc.swingDrive = KitDrive(m_AngularYZDrive);
    desc.twistDrive = KitDrive(m_AngularXDrive);
    desc.slerpDrive = KitDrive(m_SlerpDrive);
    desc.projectionMode = static_cast<uint32_t>(m_ProjectionMode);
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointRadians(m_ProjectionAngle);
    // The whole word is assigned, so flags loaded from a live joint do not survive; any mode other
    // than 0 gives 1.
    desc.flags = m_RotationDriveMode != 0 ? 1u : 0u; // the slerp drive
    desc.drivePosition = ToKit(m_TargetPosition);
    desc.driveOrientation = ToKit(m_TargetRotation);
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    return desc;
}

// The flags must be those the frames were computed with. Swapping a part that was read back from
// the kit joint would undo its earlier swap and give each body the other's frame.
void ConfigurableJoint::SwapFrames(PhysicsKit::D6JointDesc& desc, uint32_t flags) const
{
    if (!m_SwapBodies)
        return;
    if ((flags & kJointFrameAnchors) != 0)
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    if ((flags & kJointFrameAxes) != 0)
    {
        // Axis and normal together give a frame's orientation, so they move as a pair.
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localNormal[0], desc.localNormal[1]);
    }
}

void ConfigurableJoint::Create()
{
    PhysicsKit::D6JointDesc desc = MakeDescription();
    // A live joint's saved frames are already in its slots; only frames computed now are swapped.
    const PhysicsKit::Joint* kitJointBefore = m_KitJoint;
    // Both values are taken before the set-up call, because the kit joint and the frames may have
    // changed by the time it returns.
    const bool framesComputedBefore = m_FramesComputed;
    // The second argument is the own body's slot, 1 when the bodies are swapped. On false nothing
    // is loaded or created.
    if (!SetupCommonDescription(desc, m_SwapBodies ? 1 : 0))
        return;
    if (kitJointBefore == nullptr || m_KitJoint == nullptr || !framesComputedBefore)
        SwapFrames(desc, kJointFrameBoth);
    LoadOrCreateKitJoint(desc);
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointBroken)
    {
        // A broken kit joint takes no description: a new one replaces it.
        Cleanup();
        // The same description is used again; its frames are already in their final slots, so
        // there is no second swap.
        LoadOrCreateKitJoint(desc);
    }
}

void ConfigurableJoint::ApplyFrameChanges(uint32_t flags)
{
    if (!HasLiveKitJoint())
        return;
    // The live description is read first so that limits, drives and unflagged frame parts come
    // through the reload unchanged. The swap has to come between computing and loading, since the
    // computation puts the own body in slot 0.
    PhysicsKit::D6JointDesc desc;
    m_KitJoint->SaveToDesc(desc);
    CalculateLocalFrames(desc, flags);
    SwapFrames(desc, flags);
    m_KitJoint->LoadFromDesc(desc);
}

void ConfigurableJoint::SetEnableCollision(bool value)
{
    SetEnableCollisionAs<PhysicsKit::D6JointDesc>(value);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    // Stored first, so the frame computation can use the new axis. Without a live kit joint
    // nothing more happens, and the value waits for the next Create.
    m_SecondaryAxis = axis;
    ApplyFrameChanges(kJointFrameAxes);
}

void RegisterClassCallbacks_ConfigurableJoint()
{
    RegisterClassCallbacks(ConfigurableJoint::kClassID, &ConfigurableJoint::RegisterClass, nullptr, nullptr, nullptr);
}
