#pragma once
// Halo: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Halo : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Halo, Behaviour, 122)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Halo();
