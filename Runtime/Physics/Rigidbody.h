#pragma once
// Rigidbody: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Rigidbody : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Rigidbody, Component, 54)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Rigidbody();
