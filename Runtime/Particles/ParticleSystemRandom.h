#pragma once
// The particle systems' random generator (xorshift128) and the per-particle random value drawn from a particle's
// seed, so that a seeded system repeats its particles exactly.

#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // In [0, 1): the low 23 bits times one step above 2^-23.
    static float ToFloat(uint32_t value) { return float(value & 0x7FFFFFu) * 1.1920930e-7f; }
    // The 8-bit blend weight that goes with a draw: the top eight of the float's 23 bits.
    static uint32_t ToByte(uint32_t value) { return (value >> 15) & 0xFFu; }
    float GetFloat() { return ToFloat(Get()); }

    uint32_t x, y, z, w;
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
