#pragma once
// ConfigurableJoint: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Joint.h"

class ConfigurableJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(ConfigurableJoint, Joint, 153)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ConfigurableJoint();
