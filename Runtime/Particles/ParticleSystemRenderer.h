#pragma once
// ParticleSystemRenderer: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Rendering/Renderer.h"

class ParticleSystemRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199)
public:
    using Super::Super;
};

void RegisterClassCallbacks_ParticleSystemRenderer();
