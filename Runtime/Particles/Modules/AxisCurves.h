#pragma once
// What the velocity and force modules share: three axis curves evaluated at a particle's normalized age with
// its fixed random values, and carried into the simulation space.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemRandom.h"

// The particle's normalized age, 0 at birth.
inline float NormalizedAge(const ParticleSystemParticles& ps, uint32_t i)
{
    return (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
}

// The first three floats of a generator seeded with seed + offset.
inline void ParticleRandom3(uint32_t seed, uint32_t offset, float r[3])
{
    Rand rand(seed + offset);
    r[0] = rand.GetFloat();
    r[1] = rand.GetFloat();
    r[2] = rand.GetFloat();
}

inline Vector3f EvaluateAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, float age,
                             const float r[3])
{
    return Vector3f(x.Evaluate(age, r[0]), y.Evaluate(age, r[1]), z.Evaluate(age, r[2]));
}
