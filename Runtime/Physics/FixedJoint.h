#pragma once
// FixedJoint: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Joint.h"

class FixedJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(FixedJoint, Joint, 138)
public:
    using Super::Super;
};

void RegisterClassCallbacks_FixedJoint();
