#pragma once
// Animator: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Animator : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Animator, Behaviour, 95)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Animator();
