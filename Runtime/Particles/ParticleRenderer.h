#pragma once
// ParticleRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class ParticleRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer, 26)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ParticleRenderer();
