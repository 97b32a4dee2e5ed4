/*
 * Describes a spring between two distance limits as a kit distance joint. Create builds the whole
 * descriptor from the stored fields, while frame and collision changes go through base templates
 * given the same descriptor type.
 */
#include "Runtime/Physics/SpringJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(SpringJoint)

template <class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, JointHead::kWithoutAxis);
    transfer.Transfer(m_Spring, "m_Spring", kMetaJointHead);
    transfer.Transfer(m_Damper, "m_Damper", kMetaJointHead);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kMetaJointHead);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kMetaJointHead);
    TransferTail(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SpringJoint)

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

void SpringJoint::Create()
{
    PhysicsKit::DistanceJointDesc desc;
    // A simulating joint's descriptor is the starting point, so settings not written below survive
    // a rebuild; otherwise the descriptor's defaults apply.
    if (m_KitJoint != nullptr && m_KitJoint->GetState() == PhysicsKit::kJointSimulating)
        m_KitJoint->SaveToDesc(desc);
    // The spring's target keeps its value.
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    // A range given the wrong way round is exchanged.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    // A minimum of 3 and a maximum of 1 reach the kit as 1 to 3, while the stored fields stay as
    // entered.
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    // Added with OR to keep flags saved from the live joint.
    desc.flags |= PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled | PhysicsKit::kDistanceSpringEnabled;
    if (SetupCommonDescription(desc, 0))
        LoadOrCreateKitJoint(desc);
}

void SpringJoint::ApplyFrameChanges(uint32_t flags)
{
    ApplyFrameChangesAs<PhysicsKit::DistanceJointDesc>(flags);
}

void SpringJoint::SetEnableCollision(bool value)
{
    SetEnableCollisionAs<PhysicsKit::DistanceJointDesc>(value);
}

void RegisterClassCallbacks_SpringJoint()
{
    RegisterClassCallbacks(SpringJoint::kClassID, &SpringJoint::RegisterClass, nullptr, nullptr, nullptr);
}
