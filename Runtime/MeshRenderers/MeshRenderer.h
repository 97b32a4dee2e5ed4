#pragma once
// MeshRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class MeshRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23)
public:
    using Super::Super;
};

void RegisterClassCallbacks_MeshRenderer();
