#pragma once
// ConstantForce: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class ConstantForce : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(ConstantForce, Behaviour, 75)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ConstantForce();
