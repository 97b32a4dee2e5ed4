#pragma once
// PolygonColliderBase2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/Collider2D.h"

class PolygonColliderBase2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(PolygonColliderBase2D, Collider2D, 69)
public:
    using Super::Super;
};

void RegisterClassCallbacks_PolygonColliderBase2D();
