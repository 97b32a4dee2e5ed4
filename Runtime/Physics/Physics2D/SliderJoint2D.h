#pragma once
// SliderJoint2D: the bodies slide along an axis at m_Angle, with an optional motor and translation
// limits; the rest angle of the first joint is kept across rebuilds while the world plays.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

class SliderJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D, 234)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool dropReference) override;

    void SetAngle(float degrees);
    void SetMotor(bool use, const JointMotor2D& motor);
    void SetLimits(bool use, const JointTranslationLimits2D& limits);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }

private:
    float m_Angle = 0.0f;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;
    KeptReferenceAngle m_ReferenceAngle;
};

void RegisterClassCallbacks_SliderJoint2D();
