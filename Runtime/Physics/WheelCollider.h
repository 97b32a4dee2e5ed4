#pragma once
// WheelCollider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class WheelCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(WheelCollider, Collider, 146)
public:
    using Super::Super;
};

void RegisterClassCallbacks_WheelCollider();
