#pragma once
// SpringJoint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D, 231)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SpringJoint2D();
