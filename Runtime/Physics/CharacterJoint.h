#pragma once
// CharacterJoint: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Joint.h"

class CharacterJoint : public Joint
{
    OVRIN_DECLARE_OBJECT_CLASS(CharacterJoint, Joint, 144)
public:
    using Super::Super;
};

void RegisterClassCallbacks_CharacterJoint();
