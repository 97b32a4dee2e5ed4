/*
 * Turns a curve into particle spin in two ways. During a step, both Update methods add the curve's
 * value, read at the particle's age or its speed, to rotationalSpeed, so the two modules add up.
 * UpdateProcedural instead adds the curve's integral straight to rotation.
 */
#include "Runtime/Particles/Modules/RotationModules.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

namespace
{
template <class InputOf>
void AddRotationalSpeed(const MinMaxCurve& curve, uint32_t randomOffset, ParticleSystemParticles& ps,
                        uint32_t first, uint32_t end, InputOf inputOf)
{
    if (!ps.usesRotationalSpeed)
        return;
    float* speeds = ps.rotationalSpeed.Data();
    ForEachCurveValue(curve, randomOffset, ps, first, end, inputOf,
                      [speeds](uint32_t i, float value) { speeds[i] += value; });
}
} // namespace

void RotationModule::Update(ParticleSystemParticles& ps, uint32_t first, uint32_t end) const
{
    AddRotationalSpeed(curve, kRandomOffset, ps, first, end, AgeInput(ps));
}

void RotationBySpeedModule::Update(ParticleSystemParticles& ps, uint32_t first, uint32_t end) const
{
    AddRotationalSpeed(curve, kRandomOffset, ps, first, end, SpeedInput(ps, range));
}

void RotationModule::UpdateProcedural(ParticleSystemParticles& ps) const
{
    IntegratedCurve integrated(curve);
    AgeInput ageOf(ps);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        float r = ParticleRandom01(ps.randomSeed[i], kRandomOffset);
        // The integral runs over normalized age, so startLifetime scales it to time: a constant 90
        // at half of a 4 second life gives 4 * 45 = 180.
        ps.rotation[i] += ps.startLifetime[i] * integrated.Integral(ageOf(i), r);
    }
}
