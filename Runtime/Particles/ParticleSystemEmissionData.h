#pragma once
// What decides how many particles a system emits (the emission module's settings), on its own so that the
// system state can keep copies of other systems' settings for their sub-emissions.

#include "Runtime/Particles/ParticleSystemCurves.h"

#include <cstdint>

enum ParticleSystemEmissionType : int32_t
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1,
};

// The counting settings, copied for sub-emitters.
struct ParticleSystemEmissionData
{
    static constexpr int kMaxBursts = 4;

    // The rate at normalized cycle time u on the max side (random 1).
    float RateAt(float u) const;

    int32_t type = kEmissionTypeTime;
    MinMaxCurve rate;
    float burstTime[kMaxBursts] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint16_t burstParticleCount[kMaxBursts] = {30, 30, 30, 30};
    uint8_t burstCount = 0;
};
