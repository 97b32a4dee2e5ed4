#pragma once
// LineRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class LineRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(LineRenderer, Renderer, 120)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LineRenderer();
