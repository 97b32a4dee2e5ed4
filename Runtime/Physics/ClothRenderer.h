#pragma once
// ClothRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class ClothRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ClothRenderer, Renderer, 161)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ClothRenderer();
