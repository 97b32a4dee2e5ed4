#pragma once
// MeshCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class MeshCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshCollider, Collider, 64)
public:
    using Super::Super;
    // The shape of its kind comes with its own subsystem: none until then.
    void Create(Rigidbody*) override {}
    void ApplyScale() override {}
};

void RegisterClassCallbacks_MeshCollider();
