#pragma once
// FlareLayer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class FlareLayer : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, 124)
public:
    using Super::Super;
};

void RegisterClassCallbacks_FlareLayer();
