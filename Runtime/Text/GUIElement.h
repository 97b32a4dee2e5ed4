#pragma once
// GUIElement: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class GUIElement : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(GUIElement, Behaviour, 133)
public:
    using Super::Super;
};

void AddClassCallbacks_GUIElement();
