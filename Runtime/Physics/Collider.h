#pragma once
// Collider: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Collider : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Collider, Component, 56)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Collider();
