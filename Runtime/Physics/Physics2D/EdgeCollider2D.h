#pragma once
// EdgeCollider2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D, 68)
public:
    using Super::Super;
};

void RegisterClassCallbacks_EdgeCollider2D();
