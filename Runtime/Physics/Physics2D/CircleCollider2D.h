#pragma once
// CircleCollider2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D, 58)
public:
    using Super::Super;
};

void RegisterClassCallbacks_CircleCollider2D();
