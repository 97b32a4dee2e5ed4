#pragma once
// PolygonCollider2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/PolygonColliderBase2D.h"

class PolygonCollider2D : public PolygonColliderBase2D
{
    OVRIN_DECLARE_OBJECT_CLASS(PolygonCollider2D, PolygonColliderBase2D, 60)
public:
    using Super::Super;
};

void RegisterClassCallbacks_PolygonCollider2D();
