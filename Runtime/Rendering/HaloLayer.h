#pragma once
// HaloLayer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class HaloLayer : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(HaloLayer, Behaviour, 125)
public:
    using Super::Super;
};

void RegisterClassCallbacks_HaloLayer();
