#pragma once
// SliderJoint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class SliderJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D, 234)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SliderJoint2D();
