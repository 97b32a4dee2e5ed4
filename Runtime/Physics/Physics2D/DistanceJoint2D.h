#pragma once
// DistanceJoint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D, 232)
public:
    using Super::Super;
};

void RegisterClassCallbacks_DistanceJoint2D();
