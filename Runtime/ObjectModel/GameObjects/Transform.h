#pragma once
// Transform: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Transform : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Transform, Component, 4)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Transform();
