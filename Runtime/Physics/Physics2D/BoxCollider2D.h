#pragma once
// BoxCollider2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D, 61)
public:
    using Super::Super;
};

void RegisterClassCallbacks_BoxCollider2D();
