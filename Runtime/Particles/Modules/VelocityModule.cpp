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
