#pragma once
// AnchoredJoint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Physics2D/Joint2D.h"

class AnchoredJoint2D : public Joint2D
{
    OVRIN_DECLARE_OBJECT_CLASS(AnchoredJoint2D, Joint2D, 229)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AnchoredJoint2D();
