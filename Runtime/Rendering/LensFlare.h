#pragma once
// LensFlare: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class LensFlare : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(LensFlare, Behaviour, 123)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LensFlare();
