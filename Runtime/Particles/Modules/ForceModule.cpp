/*
 * Applies the force curves either step by step or in closed form. Update adds force * dt to the
 * velocity of a range, while UpdateProcedural adds the whole effect up to the current age at once,
 * from integrated curves. Both convert from the curves' space to the simulation space only when
 * the two differ, and both can draw from the particle's seed with the same offset, so the two
 * paths see the same random values.
 */
#include "Runtime/Particles/Modules/ForceModule.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

void ForceModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                         ParticleSystemParticles& ps, uint32_t first, uint32_t end, float dt)
{
    Matrix4x4f conversion;
    bool convert = GetSpaceConversion(conversion, !roState.moveWithTransform, inWorldSpace, state.emitterMatrix);
    // The draw and the space are chosen once for the set, not per particle.
    auto drawFrame = [&](uint32_t, float r[3]) {
        // These draws advance the shared generator, so the values depend on the order in which
        // particles are visited.
        r[0] = random.GetFloat();
        r[1] = random.GetFloat();
        r[2] = random.GetFloat();
    };
    // The same seed and offset give the same three numbers on every step, so a particle keeps its
    // place between the min and max curves.
    auto drawSeeded = [&](uint32_t i, float r[3]) { ParticleRandom3(ps.randomSeed[i], kRandomOffset, r); };
    auto run = [&](auto&& draw) {
        if (convert)
            ForEachAxesValue(x, y, z, ps, first, end, draw, [&](uint32_t i, const Vector3f& force) {
                ps.velocity[i] += conversion.MultiplyVector3(force) * dt;
            });
        else
            ForEachAxesValue(x, y, z, ps, first, end, draw,
                             [&](uint32_t i, const Vector3f& force) { ps.velocity[i] += force * dt; });
    };
    if (randomizePerFrame)
        run(drawFrame);
    else
        run(drawSeeded);
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                   ParticleSystemParticles& ps) const
{
    Matrix4x4f conversion;
    bool convert = GetSpaceConversion(conversion, !roState.moveWithTransform, inWorldSpace, state.emitterMatrix);
    ForEachIntegratedAxes(x, y, z, kRandomOffset, ps,
                          [&](uint32_t i, const IntegratedAxes& integrated, float age, const float r[3]) {
                              float life = ps.startLifetime[i];
                              // The integrals run over normalized age, so each integration over
                              // time brings in one factor of life. A constant force 2 with life 4
                              // at age 0.5 gives dv = 2 * 0.5 * 4 = 4 and dp = 2 * 0.5 * 0.25 * 16
                              // = 4, as 2 seconds of acceleration would.
                              Vector3f dv = integrated.Integral(age, r) * life;
                              Vector3f dp = integrated.DoubleIntegral(age, r) * (life * life);
                              ps.position[i] += convert ? conversion.MultiplyVector3(dp) : dp;
                              ps.velocity[i] += convert ? conversion.MultiplyVector3(dv) : dv;
                          });
}

void ForceModule::CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& emitterMatrix,
                                            float longestLifetime) const
{
    // The ranges are forces, so the lifetime squared turns them into distances.
    AxesRangeBox(x, y, z, [](const MinMaxCurve& c) { return c.GetScalarRange(); },
                 longestLifetime * longestLifetime, inWorldSpace, emitterMatrix, lo, hi);
}
