#pragma once
// BoxCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(BoxCollider, Collider, 65)
public:
    using Super::Super;
};

void RegisterClassCallbacks_BoxCollider();
