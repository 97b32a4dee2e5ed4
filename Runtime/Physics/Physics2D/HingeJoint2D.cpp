/*
 * Motor and limit settings are kept in degrees and converted when CreateJoint fills in a revolute
 * joint. Changing either destroys and rebuilds the joint, so DestroyJoint first hands the old
 * joint's reference angle to m_ReferenceAngle, which CreateJoint asks for the angle to use next.
 */
#include "Runtime/Physics/Physics2D/HingeJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <box2d/box2d.h>

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(HingeJoint2D)

template <class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(HingeJoint2D)

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D{};
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D{};
}

// The two angles are clamped independently, so the lower one may still exceed the upper one here;
// CreateJoint puts them in order.
void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.Clamp(*this);
    m_AngleLimits.m_LowerAngle =
        ClampJointValue(m_AngleLimits.m_LowerAngle, -1000000.0f, 1000000.0f, 0.0f, *this, "the lower angle");
    m_AngleLimits.m_UpperAngle =
        ClampJointValue(m_AngleLimits.m_UpperAngle, -1000000.0f, 1000000.0f, 359.0f,
                        *this, "the upper angle");
}

void HingeJoint2D::SetMotor(bool use, const JointMotor2D& motor)
{
    m_UseMotor = use;
    m_Motor = motor;
    CheckConsistency();
    Recreate(false);
}

void HingeJoint2D::SetLimits(bool use, const JointAngleLimits2D& limits)
{
    m_UseLimits = use;
    m_AngleLimits = limits;
    CheckConsistency();
    Recreate(false);
}

void HingeJoint2D::DestroyJoint(bool dropReference)
{
    // Has to come before the base call, which frees the joint and clears m_Joint. The cast holds
    // because CreateJoint makes nothing but revolute joints. Without a joint the call is still
    // made, so a request to drop the reference gets through.
    m_ReferenceAngle.BeforeDestroy(dropReference, m_Joint != nullptr,
                                   m_Joint != nullptr ? static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle() : 0.0f);
    Super::DestroyJoint(dropReference);
}

void HingeJoint2D::CreateJoint()
{
    b2RevoluteJointDef definition;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    if (!BeginJoint(definition, bodyA, bodyB))
        return;
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.enableLimit = m_UseLimits;
    // Box2D expects lower not above upper. A stored lower of 90 and upper of -45 become limits
    // from -45 to 90 degrees.
    definition.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJoint2DDegreesToRadians;
    definition.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJoint2DDegreesToRadians;
    // Only possible after BeginJoint has succeeded, since both bodies are dereferenced.
    definition.referenceAngle = m_ReferenceAngle.For(*bodyA, *bodyB);
    FinishCreateJoint(definition);
}

void RegisterClassCallbacks_HingeJoint2D()
{
    RegisterClassCallbacks(HingeJoint2D::kClassID, &HingeJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
