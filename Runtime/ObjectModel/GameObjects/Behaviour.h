#pragma once
// Behaviour: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Behaviour : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Behaviour, Component, 8)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Behaviour();
