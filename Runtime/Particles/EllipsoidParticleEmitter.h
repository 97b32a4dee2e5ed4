#pragma once
// EllipsoidParticleEmitter: spawns legacy particles inside an ellipsoid shell around the emitter, with an
// optional tangent velocity around its centre.

#include "Runtime/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    OVRIN_DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter, 15)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    Vector3f m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f); // half-axes, emitter axes
    // The drawn volume fraction runs from this to 1: 0 fills the ellipsoid, 1 spawns on its surface.
    float m_MinEmitterRange = 0.0f;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        uint32_t firstIndex) override;
};

void RegisterClassCallbacks_EllipsoidParticleEmitter();
