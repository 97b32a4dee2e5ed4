#pragma once
// EllipsoidParticleEmitter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    OVRIN_DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter, 15)
public:
    using Super::Super;
};

void RegisterClassCallbacks_EllipsoidParticleEmitter();
