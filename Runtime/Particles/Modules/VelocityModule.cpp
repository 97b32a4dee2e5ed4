#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

void VelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& ps, uint32_t first, uint32_t end) const
{
    Matrix4x4f conversion;
    bool convert = GetSpaceConversion(conversion, !roState.moveWithTransform, inWorldSpace, state.emitterMatrix);
    ForEachAxesValue(
        x, y, z, ps, first, end, [&](uint32_t i, float r[3]) { ParticleRandom3(ps.randomSeed[i], kRandomOffset, r); },
        [&](uint32_t i, const Vector3f& v) { ps.animatedVelocity[i] += convert ? conversion.MultiplyVector3(v) : v; });
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                      ParticleSystemParticles& ps) const
{
    Matrix4x4f conversion;
    bool convert = GetSpaceConversion(conversion, !roState.moveWithTransform, inWorldSpace, state.emitterMatrix);
    IntegratedAxes integrated(x, y, z);
    AgeInput ageOf(ps);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        float r[3];
        ParticleRandom3(ps.randomSeed[i], kRandomOffset, r);
        float age = ageOf(i);
        Vector3f moved = integrated.Integral(age, r) * ps.startLifetime[i];
        Vector3f velocity = EvaluateAxes(x, y, z, age, r);
        ps.position[i] += convert ? conversion.MultiplyVector3(moved) : moved;
        ps.animatedVelocity[i] += convert ? conversion.MultiplyVector3(velocity) : velocity;
    }
}

void VelocityModule::CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& emitterMatrix,
                                               float longestLifetime) const
{
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    for (int axis = 0; axis < 3; ++axis)
    {
        FloatRange range = axes[axis]->GetIntegratedRange();
        lo[axis] = longestLifetime * range.first;
        hi[axis] = longestLifetime * range.second;
    }
    BoxIntoEmitterSpace(lo, hi, inWorldSpace, emitterMatrix);
}
