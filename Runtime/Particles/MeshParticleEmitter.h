#pragma once
// MeshParticleEmitter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Particles/ParticleEmitter.h"

class MeshParticleEmitter : public ParticleEmitter
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter, 87)
public:
    using Super::Super;
};

void RegisterClassCallbacks_MeshParticleEmitter();
