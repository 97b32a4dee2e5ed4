#pragma once
// ConfigurableJoint: the kit's six-axis joint almost field for field. Each of the three linear and
// three angular motions is locked, limited or free, with soft limits, position and velocity drives
// and projection. A secondary axis gives the frame's normal, the frame may be given in world space,
// and the two bodies may be swapped in the kit joint (each frame stays with its body).

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Physics/CharacterJoint.h" // SoftJointLimit

// A drive towards the joint's target: its mode (the kit's drive type), spring, damper and force cap.
struct JointDrive
{
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;
};

class ConfigurableJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(ConfigurableJoint, Joint, 153)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    // The joint's reset, then every motion free, limits 0, drives without force cap, projection
    // 0.1 and 5 degrees, the frame local and unswapped, no targets, secondary axis (0, 1, 0).
    void Reset() override;
    // The normal is the secondary axis; in world space both stay as given.
    void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplyFrameChanges(uint32_t flags) override;
    void SetEnableCollision(bool value) override;

    void SetSecondaryAxis(const Vector3f& axis);
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

    // Each reaches the live kit joint at the next Create. Motions: 0 locked, 1 limited, 2 free.
    int32_t m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int32_t m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    SoftJointLimit m_LinearLimit;      // world units
    SoftJointLimit m_LowAngularXLimit; // degrees, as the three below
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 5.0f; // degrees
    int32_t m_RotationDriveMode = 0; // 0 swing and twist drives, else the slerp drive
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    // Construction leaves the targets and the secondary axis zero; the reset gives the axis its value.
    Vector3f m_TargetPosition{0.0f, 0.0f, 0.0f};
    Quaternionf m_TargetRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_TargetVelocity{0.0f, 0.0f, 0.0f};
    Vector3f m_TargetAngularVelocity{0.0f, 0.0f, 0.0f};

private:
    // The description a Create makes, from the live joint's state when it simulates.
    PhysicsKit::D6JointDesc MakeDescription() const;
    // With the bodies swapped the kit's slot 0 is the connected body: the frames just computed for
    // the own body in slot 0 go with it to slot 1.
    void SwapFrames(PhysicsKit::D6JointDesc& desc, uint32_t flags) const;

    Vector3f m_SecondaryAxis{0.0f, 0.0f, 0.0f};
};

template <class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode", kMetaJointHead);
    transfer.Transfer(positionSpring, "positionSpring", kMetaJointHead);
    transfer.Transfer(positionDamper, "positionDamper", kMetaJointHead);
    transfer.Transfer(maximumForce, "maximumForce", kMetaJointHead);
}

void RegisterClassCallbacks_ConfigurableJoint();
