#pragma once
// HingeJoint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class HingeJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D, 233)
public:
    using Super::Super;
};

void RegisterClassCallbacks_HingeJoint2D();
