#pragma once
// ConstantForce: pushes its game object's rigid body with the same forces and torques every fixed
// step, one of each in world space and one of each in the body's own axes. It is in the fixed-
// update list while enabled on an active game object.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(ConstantForce, Behaviour, 75)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    ConstantForce(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    // The four pushes in force mode 0; without a rigid body an error, every step.
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

private:
    BehaviourListNode m_FixedUpdateNode;
};

void RegisterClassCallbacks_ConstantForce();
