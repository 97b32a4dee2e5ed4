#pragma once
// SpriteRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class SpriteRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer, 212)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SpriteRenderer();
