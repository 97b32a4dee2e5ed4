#pragma once
// Projector: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Projector : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Projector, Behaviour, 119)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Projector();
