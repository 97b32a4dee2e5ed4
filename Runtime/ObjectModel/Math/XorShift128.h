#pragma once
// The engine's xorshift128 generator, its seeding and its step, in one place: particles, cloth,
// terrain details and built-in textures all repeat its sequence exactly (each draws its floats its
// own way). The members start in the state seed 0 gives.

#include <cstdint>

struct XorShift128
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;

    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};
