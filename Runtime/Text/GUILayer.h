#pragma once
// GUILayer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class GUILayer : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(GUILayer, Behaviour, 92)
public:
    using Super::Super;
};

void AddClassCallbacks_GUILayer();
