/*
 * Builds a Box2D wheel joint from a suspension and a motor. The setters store, check and then
 * rebuild through Recreate, and CreateJoint converts the stored degrees and frequency into the
 * units Box2D takes. Without a connected body no joint is made.
 */
#include "Runtime/Physics/Physics2D/WheelJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <box2d/box2d.h>

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(WheelJoint2D)

template <class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(WheelJoint2D)

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D{};
    m_UseMotor = false;
    m_Motor = JointMotor2D{};
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The fallbacks 0.7, 2 and 90 are the initial values of JointSuspension2D, which Reset
    // restores; keep the two places alike.
    m_Suspension.m_DampingRatio =
        ClampJointValue(m_Suspension.m_DampingRatio, 0.0f, 1.0f, 0.7f, *this, "the damping ratio");
    m_Suspension.m_Frequency =
        ClampJointValue(m_Suspension.m_Frequency, 0.0f, 1000000.0f, 2.0f, *this, "the frequency");
    m_Suspension.m_Angle =
        ClampJointValue(m_Suspension.m_Angle, -1000000.0f, 1000000.0f, 90.0f, *this, "the suspension angle");
    m_Motor.Clamp(*this);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    CheckConsistency();
    Recreate(false);
}

void WheelJoint2D::SetMotor(bool use, const JointMotor2D& motor)
{
    m_UseMotor = use;
    m_Motor = motor;
    CheckConsistency();
    Recreate(false);
}

void WheelJoint2D::CreateJoint()
{
    // A wheel needs a connected body.
    b2WheelJointDef definition;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    // The connected body is tested first, so BeginJoint isn't called at all for a wheel that has
    // none.
    if (GetConnectedRigidbody() == nullptr || !BeginJoint(definition, bodyA, bodyB))
        return;
    // Degrees to radians: the default 90 becomes 1.5708, so the axis is (0, 1), straight up in
    // bodyA's frame.
    const float angle = m_Suspension.m_Angle / 360.0f * 2.0f * 3.1415927f;
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableMotor = m_UseMotor;
    // The shared motor struct calls this a force, but a wheel's motor turns, so the number acts as
    // a torque limit. The speed is in degrees per second: 360 becomes 6.283 radians per second.
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians;
    // Box2D 2.4 takes the suspension as stiffness and damping.
    b2LinearStiffness(definition.stiffness, definition.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio,
                      bodyA, bodyB);
    FinishCreateJoint(definition);
}

void RegisterClassCallbacks_WheelJoint2D()
{
    RegisterClassCallbacks(WheelJoint2D::kClassID, &WheelJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
