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

// Whether all three curves evaluate through their fast form.
inline bool AxesUseFastForm(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    auto fast = [](const MinMaxCurve& c) {
        return c.isOptimizedCurve && c.minMaxState != kMMCScalar && c.minMaxState != kMMCTwoScalars;
    };
    return fast(x) && fast(y) && fast(z);
}

// Calls apply(i, value) for particles [first, end) with the three curves at the particle's age, choosing the
// loop once: the fast forms directly when all three have one, else the general evaluation. draw fills the
// three random values of particle i.
template <class Draw, class Apply>
void ForEachAxesValue(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                      const ParticleSystemParticles& ps, uint32_t first, uint32_t end, Draw&& draw, Apply&& apply)
{
    float r[3];
    if (AxesUseFastForm(x, y, z))
    {
        for (uint32_t i = first; i < end; ++i)
        {
            draw(i, r);
            float age = NormalizedAge(ps, i);
            apply(i, Vector3f(x.EvaluateOptimized(age, r[0]), y.EvaluateOptimized(age, r[1]),
                              z.EvaluateOptimized(age, r[2])));
        }
        return;
    }
    for (uint32_t i = first; i < end; ++i)
    {
        draw(i, r);
        apply(i, EvaluateAxes(x, y, z, NormalizedAge(ps, i), r));
    }
}
