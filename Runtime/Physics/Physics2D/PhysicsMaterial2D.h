#pragma once
// PhysicsMaterial2D: the friction and bounciness colliders take their fixtures' values from.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject, 62)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr float kMaxValue = 100000.0f;

    using Super::Super;
    void Reset() override;
    // Each value to [0, 100000]; one that is not finite becomes its default with an error.
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetFriction(float friction);
    void SetBounciness(float bounciness);

private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};

void RegisterClassCallbacks_PhysicsMaterial2D();
