#pragma once
// Joint2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Joint2D : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Joint2D, Behaviour, 230)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Joint2D();
