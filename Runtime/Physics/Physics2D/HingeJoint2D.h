#pragma once
// HingeJoint2D: the bodies turn about the anchors, with an optional motor and angle limits; the
// rest angle of the first joint is kept across rebuilds while the world plays.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

class HingeJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D, 233)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool dropReference) override;

    void SetMotor(bool use, const JointMotor2D& motor);
    void SetLimits(bool use, const JointAngleLimits2D& limits);

private:
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimits2D m_AngleLimits;
    KeptReferenceAngle m_ReferenceAngle;
};

void RegisterClassCallbacks_HingeJoint2D();
