#pragma once
// Animation: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Animation : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Animation, Behaviour, 111)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Animation();
