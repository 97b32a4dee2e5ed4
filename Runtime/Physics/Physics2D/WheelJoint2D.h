#pragma once
// WheelJoint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class WheelJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D, 235)
public:
    using Super::Super;
};

void RegisterClassCallbacks_WheelJoint2D();
