#pragma once
// Renderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class Renderer : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Renderer, Component, 25)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Renderer();
