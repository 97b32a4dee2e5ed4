#pragma once
// The particle systems' random generator (xorshift128) and the per-particle random value drawn from a particle's
// seed, so that a seeded system repeats its particles exactly.

#include <cstdint>

#include "Runtime/ObjectModel/Math/XorShift128.h"

class Rand : public XorShift128
{
public:
    explicit Rand(uint32_t seed = 0) { Seed(seed); }
    uint32_t Get() { return Next(); }
    // In [0, 1): the low 23 bits times one step above 2^-23.
    static float ToFloat(uint32_t value) { return float(value & 0x7FFFFFu) * 1.1920930e-7f; }
    // The 8-bit blend weight that goes with a draw: the top eight of the float's 23 bits.
    static uint32_t ToByte(uint32_t value) { return (value >> 15) & 0xFFu; }
    float GetFloat() { return ToFloat(Get()); }
};

// r weights min: r = 0 gives max.
inline float RangedRandom(Rand& rand, float min, float max)
{
    float r = rand.GetFloat();
    return min * r + max * (1.0f - r);
}

// The float of the first output of a generator seeded with seed + offset.
inline float ParticleRandom01(uint32_t seed, uint32_t offset)
{
    Rand rand(seed + offset);
    return rand.GetFloat();
}
