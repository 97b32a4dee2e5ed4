#pragma once
// TrailRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class TrailRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer, 96)
public:
    using Super::Super;
};

void RegisterClassCallbacks_TrailRenderer();
