#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

void VelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& ps, uint32_t first, uint32_t end) const
{
    Matrix4x4f conversion;
    bool convert = GetSpaceConversion(conversion, !roState.moveWithTransform, inWorldSpace, state.emitterMatrix);
    auto draw = [&](uint32_t i, float r[3]) { ParticleRandom3(ps.randomSeed[i], kRandomOffset, r); };
    // The space is chosen once for the set, not per particle.
    if (convert)
        ForEachAxesValue(x, y, z, ps, first, end, draw,
                         [&](uint32_t i, const Vector3f& v) { ps.animatedVelocity[i] += conversion.MultiplyVector3(v); });
    else
        ForEachAxesValue(x, y, z, ps, first, end, draw, [&](uint32_t i, const Vector3f& v) { ps.animatedVelocity[i] += v; });
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                      ParticleSystemParticles& ps) const
{
    Matrix4x4f conversion;
    bool convert = GetSpaceConversion(conversion, !roState.moveWithTransform, inWorldSpace, state.emitterMatrix);
    ForEachIntegratedAxes(x, y, z, kRandomOffset, ps,
                          [&](uint32_t i, const IntegratedAxes& integrated, float age, const float r[3]) {
                              Vector3f moved = integrated.Integral(age, r) * ps.startLifetime[i];
                              Vector3f velocity = EvaluateAxes(x, y, z, age, r);
                              ps.position[i] += convert ? conversion.MultiplyVector3(moved) : moved;
                              ps.animatedVelocity[i] += convert ? conversion.MultiplyVector3(velocity) : velocity;
                          });
}

void VelocityModule::CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& emitterMatrix,
                                               float longestLifetime) const
{
    AxesRangeBox(x, y, z, [](const MinMaxCurve& c) { return c.GetIntegratedRange(); }, longestLifetime,
                 inWorldSpace, emitterMatrix, lo, hi);
}
