/*
 * Turns a stored axis angle, motor and pair of translation limits into a Box2D prismatic joint. A
 * setter stores its values, lets CheckConsistency bring them into range and then asks for a
 * rebuild through Recreate, so new settings take effect with the next joint. DestroyJoint and
 * CreateJoint share m_ReferenceAngle: the first hands it the old joint's angle, the second asks it
 * for the angle of the new one.
 */
#include "Runtime/Physics/Physics2D/SliderJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(SliderJoint2D)

namespace
{
constexpr float kLargest = 1000000.0f;
}

template <class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls and the Align after each bool are the stored layout, so a field
    // can't be moved without changing how stored data is read.
    transfer.SetVersion(2);
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SliderJoint2D)

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D{};
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D{};
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampJointValue(m_Angle, -kLargest, kLargest, 0.0f, *this, "the angle");
    m_Motor.Clamp(*this);
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation =
        ClampJointValue(limits.m_LowerTranslation, -kLargest, kLargest, 0.0f, *this, "the lower translation");
    limits.m_UpperTranslation =
        ClampJointValue(limits.m_UpperTranslation, -kLargest, kLargest, 0.0f, *this, "the upper translation");
    // Each limit is clamped by itself before this line, which then raises the upper one if needed:
    // lower 3 and upper 1 become 3 and 3, a slide held at one point.
    limits.m_UpperTranslation = std::max(limits.m_UpperTranslation, limits.m_LowerTranslation);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = degrees;
    CheckConsistency();
    Recreate(false);
}

void SliderJoint2D::SetMotor(bool use, const JointMotor2D& motor)
{
    m_UseMotor = use;
    m_Motor = motor;
    CheckConsistency();
    Recreate(false);
}

void SliderJoint2D::SetLimits(bool use, const JointTranslationLimits2D& limits)
{
    m_UseLimits = use;
    m_TranslationLimits = limits;
    CheckConsistency();
    Recreate(false);
}

void SliderJoint2D::DestroyJoint(bool dropReference)
{
    // Runs before the base class destroys the joint, because the angle has to be read while
    // m_Joint still exists. With no joint it passes false and 0.
    m_ReferenceAngle.BeforeDestroy(dropReference, m_Joint != nullptr,
                                   m_Joint != nullptr ? static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle() : 0.0f);
    Super::DestroyJoint(dropReference);
}

void SliderJoint2D::CreateJoint()
{
    b2PrismaticJointDef definition;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    if (!BeginJoint(definition, bodyA, bodyB))
        return;
    const float angle = m_Angle * kJoint2DDegreesToRadians;
    // The axis is a unit vector in bodyA's frame: 0 degrees gives (1, 0) and 90 degrees gives (0,
    // 1).
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableLimit = m_UseLimits;
    // Box2D needs lower <= upper, and min and max keep that whatever the order of the fields.
    definition.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJoint2DDegreesToRadians;
    definition.referenceAngle = m_ReferenceAngle.For(*bodyA, *bodyB);
    FinishCreateJoint(definition);
}

void RegisterClassCallbacks_SliderJoint2D()
{
    RegisterClassCallbacks(SliderJoint2D::kClassID, &SliderJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
