/*
 * Both modes are built as one rigid Box2D distance joint that differs only in its minimum length.
 * The setters store a value and rebuild through Recreate, which destroys the old joint and calls
 * CreateJoint if the component is active and enabled.
 */
#include "Runtime/Physics/Physics2D/DistanceJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <box2d/box2d.h>

OVRIN_IMPLEMENT_OBJECT_CLASS(DistanceJoint2D)

template <class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(DistanceJoint2D)

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, 0.005f, 1000000.0f, 1.0f, *this, "the distance");
}

// The value is clamped before the rebuild, so the new joint gets the corrected distance.
void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = distance;
    CheckConsistency();
    Recreate(false);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool only)
{
    m_MaxDistanceOnly = only;
    Recreate(false);
}

void DistanceJoint2D::CreateJoint()
{
    b2DistanceJointDef definition;
    b2Body* own = nullptr;
    b2Body* connected = nullptr;
    if (!BeginJoint(definition, own, connected))
        return;
    // Box2D 2.4 has no rope joint: a distance joint free below its maximum is one.
    definition.length = definition.maxLength = m_Distance;
    // With a distance of 3 the anchors may be 0 to 3 apart in maximum-only mode, and exactly 3
    // otherwise. Zero stiffness makes the limits hard instead of springy.
    definition.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    FinishCreateJoint(definition);
}

void RegisterClassCallbacks_DistanceJoint2D()
{
    RegisterClassCallbacks(DistanceJoint2D::kClassID, &DistanceJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
