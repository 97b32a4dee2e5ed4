#pragma once
// WindZone: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class WindZone : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(WindZone, Behaviour, 182)
public:
    using Super::Super;
};

void RegisterClassCallbacks_WindZone();
