#pragma once
// CanvasRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class CanvasRenderer : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(CanvasRenderer, Component, 222)
public:
    using Super::Super;
};

void RegisterClassCallbacks_CanvasRenderer();
