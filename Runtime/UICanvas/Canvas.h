#pragma once
// Canvas: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Canvas : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Canvas, Behaviour, 223)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Canvas();
