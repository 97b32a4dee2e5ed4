#pragma once
// WheelCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class WheelCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(WheelCollider, Collider, 146)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // The shape of its kind comes with its own subsystem: none until then.
    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody*) override {}
    void ApplyScale() override {}
};

void RegisterClassCallbacks_WheelCollider();
