#pragma once
// Rigidbody: the body that colliders under it move with. It keeps its script-set flags; simulation,
// its kit actor and its moves come with the bodies of the physics kit.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Rigidbody : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Rigidbody, Component, 54)
public:
    using Super::Super;

    void SetUseGravity(bool value) { m_UseGravity = value; }
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool value) { m_IsKinematic = value; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    // The body's world rotation: its transform's while it has no actor.
    Quaternionf GetRotation() const;
    // A kinematic move to reach by the next fixed step; nothing moves before bodies simulate.
    void MovePosition(const Vector3f& position) { (void)position; }
    void MoveRotation(const Quaternionf& rotation) { (void)rotation; }

private:
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
};

void RegisterClassCallbacks_Rigidbody();
