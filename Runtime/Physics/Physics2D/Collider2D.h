#pragma once
// Collider2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Collider2D : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Collider2D, Behaviour, 53)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Collider2D();
