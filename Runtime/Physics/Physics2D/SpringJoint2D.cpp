/*
 * Builds a Box2D distance joint from a rest length, a damping ratio and a frequency. SetSpring
 * changes the three together, so they are checked once and the joint is rebuilt once.
 */
#include "Runtime/Physics/Physics2D/SpringJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <box2d/box2d.h>

OVRIN_IMPLEMENT_OBJECT_CLASS(SpringJoint2D)

template <class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SpringJoint2D)

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound keeps the length above zero: a distance of 0 becomes 0.005. The damping
    // ratio stops at 1, which is critical damping.
    m_Distance = ClampJointValue(m_Distance, 0.005f, 1000000.0f, 1.0f, *this, "the distance");
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f, 0.0f, *this, "the damping ratio");
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, 1000000.0f, 1.0f, *this, "the frequency");
}

void SpringJoint2D::SetSpring(float distance, float dampingRatio, float frequency)
{
    m_Distance = distance;
    m_DampingRatio = dampingRatio;
    m_Frequency = frequency;
    CheckConsistency();
    Recreate(false);
}

// b2LinearStiffness works from the masses of both bodies, so it can run only after BeginJoint has
// supplied them. Two bodies of mass 1 have a reduced mass of 0.5, and at frequency 1 the stiffness
// is 0.5 * 6.283 * 6.283, about 19.7. A later change of mass needs a new joint to count.
void SpringJoint2D::CreateJoint()
{
    b2DistanceJointDef definition;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    if (!BeginJoint(definition, bodyA, bodyB))
        return;
    definition.length = m_Distance;
    // Box2D 2.4 takes stiffness and damping; frequency 0 is the rigid joint it always meant.
    if (m_Frequency > 0.0f)
        b2LinearStiffness(definition.stiffness, definition.damping, m_Frequency, m_DampingRatio, bodyA, bodyB);
    else
        definition.minLength = definition.maxLength = m_Distance;
    FinishCreateJoint(definition);
}

void RegisterClassCallbacks_SpringJoint2D()
{
    RegisterClassCallbacks(SpringJoint2D::kClassID, &SpringJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
