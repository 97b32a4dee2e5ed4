#pragma once
// Rigidbody2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Rigidbody2D : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Rigidbody2D, Component, 50)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Rigidbody2D();
