#pragma once
// SphereCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(SphereCollider, Collider, 135)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SphereCollider();
