#include "Runtime/Particles/Modules/SubModule.h"

#include "Runtime/Particles/ParticleSystem.h"

int SubModule::GetSubEmitters(int type, ParticleSystem* out[kSlotsPerType]) const
{
    if (type < 0 || type >= kSubEmitterTypeCount)
        return 0;
    int count = 0;
    for (const PPtr<ParticleSystem>& reference : references[type])
        if (ParticleSystem* system = reference)
            out[count++] = system;
    return count;
}

int SubModule::GetSubEmitterCount(int type) const
{
    ParticleSystem* systems[kSlotsPerType];
    return GetSubEmitters(type, systems);
}

int SubModule::GetSubEmitterPtrs(ParticleSystem* out[kSubEmitterTypeCount * kSlotsPerType]) const
{
    int count = 0;
    for (int i = 0; i < kSubEmitterTypeCount * kSlotsPerType; ++i)
        out[i] = nullptr;
    for (int type = 0; type < kSubEmitterTypeCount; ++type)
        count += GetSubEmitters(type, out + count);
    return count;
}

void SubModule::Update(ParticleSystem& system, const ParticleSystemState& state, ParticleSystemParticles& ps,
                       uint32_t first, uint32_t end, float dt) const
{
    const DynamicArray<SubEmitterData>& births = state.subEmitters[kSubEmitterBirth];
    // The accumulators were sized for the records; a set without them takes no births.
    uint32_t usable = std::min<uint32_t>(births.Size(), uint32_t(ps.numEmitAccumulators));
    for (uint32_t k = 0; k < usable; ++k)
    {
        const SubEmitterData& data = births[k];
        for (uint32_t j = first; j < end; ++j)
        {
            float age = ps.startLifetime[j] - ps.lifetime[j];
            float t = std::max(age - dt, 0.0f) - data.startDelay;
            if (!(t >= 0.0f && t < data.cycleLength))
                continue;
            ParticleSystemEmissionState emission;
            emission.invEmitAmount = 0.0f;
            emission.emitFraction = ps.emitAccumulator[k][j];
            system.SubEmit(emission, data, ps, kSubEmitterBirth, int(k), j, t, dt, data.cycleLength);
            ps.emitAccumulator[k][j] = emission.emitFraction;
        }
    }
}
