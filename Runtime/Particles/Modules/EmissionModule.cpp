/*
 * Turns an interval of the emission cycle into a whole number of particles. The rate yields a
 * fractional amount, which is joined with the remainder kept in the caller's state and cut to an
 * integer; bursts whose time falls in the interval are then added to the total alone. The same
 * state must be passed on each step, or low rates would lose their fractions.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

float ParticleSystemEmissionData::RateAt(float u) const
{
    return rate.Evaluate(u, 1.0f);
}

void EmissionModule::CheckConsistency()
{
    ParticleSystemEmissionData& data = m_EmissionData;
    data.rate.scalar = data.rate.scalar > 0.0f ? data.rate.scalar : 0.0f;
    data.rate.isOptimizedCurve = data.rate.BuildOptimized();
    data.burstCount = std::min<uint8_t>(data.burstCount, ParticleSystemEmissionData::kMaxBursts);
    for (int i = 0; i < data.burstCount; ++i)
        data.burstTime[i] = data.burstTime[i] > 0.0f ? data.burstTime[i] : 0.0f;
}

uint32_t EmissionModule::CalculateEmission(ParticleSystemEmissionState& state, uint32_t& totalCount,
                                           uint32_t& rateCount, const ParticleSystemEmissionData& data,
                                           const Vector3f& v, float fromT, float toT, float dt, float length,
                                           uint32_t room)
{
    auto rateAt = [&](float u) { return std::max(0.0f, data.RateAt(u)); };
    float amount;
    // Time before zero is cut off, so it adds nothing to a timed rate.
    float a = std::max(0.0f, fromT);
    float b = std::max(0.0f, toT);
    bool wrapped = b < a;
    if (data.type == kEmissionTypeDistance)
        amount = Magnitude(v) * dt * rateAt(toT / length);
    else if (wrapped)
        amount = b * rateAt(b / length) + (length - a) * rateAt(1.0f);
    else
        amount = (b - a) * rateAt(b / length);

    // A file's curve or an infinite rate must not overflow the count: no more than there is room for, and
    // nothing for a value that is not a number.
    if (!std::isfinite(amount))
        amount = 0.0f;
    amount = std::min(amount, float(room));

    state.invEmitAmount = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    float withFraction = amount + state.emitFraction;
    // An amount of 0.4 with 0.7 carried over emits 1 and keeps 0.1. The cap bounds the float
    // before the integer conversion.
    uint32_t n = withFraction > 0.0f ? uint32_t(std::min(withFraction, float(room) + 1.0f)) : 0u;
    state.emitFraction = withFraction - float(n);
    rateCount = totalCount = n;

    if (data.type != kEmissionTypeDistance)
    {
        for (int i = 0; i < std::min<int>(data.burstCount, ParticleSystemEmissionData::kMaxBursts); ++i)
        {
            float burst = data.burstTime[i];
            uint32_t count = data.burstParticleCount[i];
            if (!wrapped)
            {
                // The end is excluded, so a burst on the border of two adjoining intervals fires
                // once.
                if (a <= burst && burst < b)
                    totalCount += count;
            }
            else
            {
                if (0.0f <= burst && burst < b)
                    totalCount += count;
                // The small tolerance lets a burst set exactly at the cycle's end fire on the
                // wrap.
                if (a <= burst && burst < length + 0.0001f)
                    totalCount += count;
            }
        }
    }
    return totalCount;
}
