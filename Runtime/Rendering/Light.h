#pragma once
// Light: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Light : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Light, Behaviour, 108)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Light();
