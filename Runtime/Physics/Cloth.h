#pragma once
// Cloth: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Cloth : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Cloth, Behaviour, 183)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Cloth();
