#pragma once
// HaloLayer: kept for the files that carry it; halos are drawn for every camera with or without one.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class HaloLayer : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(HaloLayer, Behaviour, 125)
public:
    using Super::Super;
};

void RegisterClassCallbacks_HaloLayer();
