#pragma once
// CharacterJoint: a ball and socket with limits. The connected body keeps to the anchor, twists about
// the joint's axis between a low and a high limit and swings within two more limits, through a
// six-axis kit joint with the linear motions locked and the angular ones limited (degrees in the
// component, radians in the kit). It carries an angular drive that nothing switches on.

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"

// A limit that may give: its angle (degrees), bounciness, and the spring and damper that soften it.
// All four are stored and handed to the kit; its Bullet joint holds the angle as a hard stop only
// (Bullet's limit rows slow a body before the stop, so a bounce would never be seen there).
struct SoftJointLimit
{
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
};

class CharacterJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(CharacterJoint, Joint, 144)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // The joint's check, then twist limits clamped to [-180, 180] and swing limits to [0, 180].
    void CheckConsistency() override;
    // The joint's reset, then twist -20 to 70, swing 1 at 40, swing 2 at 0, and the drive's values.
    void Reset() override;
    // The normal is the swing axis; also stores the configuration rotation.
    void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplyFrameChanges(uint32_t flags) override;
    void SetEnableCollision(bool value) override;

    void SetSwingAxis(const Vector3f& axis);
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const Quaternionf& GetDriveReferenceRotation() const { return m_DriveReferenceRotation; }

    // Each reaches the live kit joint at the next Create.
    SoftJointLimit m_LowTwistLimit{-20.0f, 0.0f, 0.0f, 0.0f};
    SoftJointLimit m_HighTwistLimit{70.0f, 0.0f, 0.0f, 0.0f};
    SoftJointLimit m_Swing1Limit{40.0f, 0.0f, 0.0f, 0.0f};
    SoftJointLimit m_Swing2Limit{0.0f, 0.0f, 0.0f, 0.0f};

private:
    // The six-axis description a Create makes, from the live joint's state when it simulates.
    PhysicsKit::D6JointDesc MakeDescription() const;
    // Twist limits to [-180, 180], swing limits to [0, 180] (degrees).
    static void ClampLimits(SoftJointLimit& lowTwist, SoftJointLimit& highTwist, SoftJointLimit& swing1,
                            SoftJointLimit& swing2);
    // A live joint's description with the three angular motions limited again.
    PhysicsKit::D6JointDesc SavedDescription() const;

    uint8_t m_DriveMode = 0;
    Quaternionf m_DriveReferenceRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_DriveTargetAngularVelocity{0.0f, 0.0f, 0.0f};
    // The world frame's rotation relative to the transform's, written by every frame computation.
    mutable Quaternionf m_ConfigurationRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_SwingAxis{0.0f, 1.0f, 0.0f};
    float m_DriveSpring = 50.0f;
    float m_DriveDamper = 5.0f;
    float m_DriveMaximumForce = 20.0f;
};

template <class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", kMetaJointHead);
    transfer.Transfer(bounciness, "bounciness", kMetaJointHead);
    transfer.Transfer(spring, "spring", kMetaJointHead);
    transfer.Transfer(damper, "damper", kMetaJointHead);
}

// The kit's form of a limit, its value already in the kit's units.
inline PhysicsKit::JointLimitSoftDesc ToKit(const SoftJointLimit& limit, float value)
{
    return {value, limit.bounciness, limit.spring, limit.damper};
}

void RegisterClassCallbacks_CharacterJoint();
