#pragma once
// SkinnedMeshRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class SkinnedMeshRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137)
public:
    using Super::Super;
};

void RegisterClassCallbacks_SkinnedMeshRenderer();
