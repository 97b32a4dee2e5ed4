#pragma once
// Joint: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Joint : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Joint, Component, 57)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Joint();
