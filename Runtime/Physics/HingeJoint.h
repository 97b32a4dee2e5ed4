#pragma once
// HingeJoint: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Joint.h"

class HingeJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(HingeJoint, Joint, 59)
public:
    using Super::Super;
};

void RegisterClassCallbacks_HingeJoint();
