/*
 * Declares the wheel joint and the suspension struct stored inside it. Suspension and motor are
 * replaced whole through their setters, which check the values and rebuild the joint.
 */
#pragma once
// WheelJoint2D: a wheel on a sprung axis of the connected body, with an optional motor. It needs a
// connected rigid body.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

struct JointSuspension2D
{
    // 0 leaves the spring undamped and 1 is critical damping; CheckConsistency holds the ratio
    // between them.
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    // Direction of the suspension axis in degrees; 90 is the y axis of the body that carries it.
    float m_Angle = 90.0f;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
};

class WheelJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D, 235)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    void SetSuspension(const JointSuspension2D& suspension);
    void SetMotor(bool use, const JointMotor2D& motor);

private:
    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};

void RegisterClassCallbacks_WheelJoint2D();
