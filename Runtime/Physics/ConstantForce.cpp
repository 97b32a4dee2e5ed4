/*
 * Applies four stored vectors to the Rigidbody on the same game object at each fixed update.
 * AddToManager links the component's list node into the fixed behaviour manager and
 * RemoveFromManager unlinks it, which starts and stops the calls to FixedUpdate. The vectors are
 * read afresh on each call, so a changed value takes effect at the next step.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ConstantForce)

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Force(0, 0, 0), m_RelativeForce(0, 0, 0), m_Torque(0, 0, 0), m_RelativeTorque(0, 0, 0),
      m_FixedUpdateNode(this)
{
}

template <class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", kMetaColliderVector);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", kMetaColliderVector);
    transfer.Transfer(m_Torque, "m_Torque", kMetaColliderVector);
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque", kMetaColliderVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::FixedUpdate()
{
    // Looked up on each step instead of being kept, so a body added or removed later is noticed;
    // without one no force is applied.
    Rigidbody* body = QueryComponent<Rigidbody>();
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force);
    body->AddRelativeForce(m_RelativeForce);
    body->AddTorque(m_Torque);
    body->AddRelativeTorque(m_RelativeTorque);
}

void ConstantForce::AddToManager()
{
    if (BaseBehaviourManager* fixed = GetFixedBehaviourManager())
        fixed->AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    // The node unlinks itself, so no manager has to be fetched here.
    m_FixedUpdateNode.RemoveFromList();
}

void RegisterClassCallbacks_ConstantForce()
{
    RegisterClassCallbacks(ConstantForce::kClassID, &ConstantForce::RegisterClass, nullptr, nullptr, nullptr);
}
