#pragma once
// CapsuleCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class CapsuleCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(CapsuleCollider, Collider, 136)
public:
    using Super::Super;
};

void RegisterClassCallbacks_CapsuleCollider();
