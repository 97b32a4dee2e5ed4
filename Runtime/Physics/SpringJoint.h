#pragma once
// SpringJoint: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Joint.h"

class SpringJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(SpringJoint, Joint, 145)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SpringJoint();
