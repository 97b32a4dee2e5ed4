/*
 * Declares a joint whose three settings are changed together through SetSpring and become a Box2D
 * joint in CreateJoint.
 */
#pragma once
// SpringJoint2D: a spring between the anchors, of rest length m_Distance.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D, 231)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    void SetSpring(float distance, float dampingRatio, float frequency);

private:
    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    // In cycles per second; 0 turns the spring into a rod of fixed length.
    float m_Frequency = 1.0f;
};

void RegisterClassCallbacks_SpringJoint2D();
