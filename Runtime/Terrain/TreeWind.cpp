#include "Runtime/Terrain/TreeWind.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
WindForceQuery gWindForceQuery = nullptr;

// A fixed shuffle of 0..255 (a Fisher-Yates pass driven by a small linear congruential generator),
// doubled so that a hash plus a lattice step never needs a wrap.
std::array<uint8_t, 512> BuildWindPermutation()
{
    std::array<uint8_t, 256> values{};
    for (int i = 0; i < 256; ++i)
        values[size_t(i)] = uint8_t(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i)
    {
        state = state * 1664525u + 1013904223u;
        const int j = int((state >> 8) % uint32_t(i + 1));
        std::swap(values[size_t(i)], values[size_t(j)]);
    }
    std::array<uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i)
        doubled[size_t(i)] = values[size_t(i & 255)];
    return doubled;
}

const std::array<uint8_t, 512>& WindPermutation()
{
    static const std::array<uint8_t, 512> s_Permutation = BuildWindPermutation();
    return s_Permutation;
}

float WindFade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The twelve edge gradients of a cube (four repeated), chosen by the hash's low four bits; z is 0.
float WindGradient(int hash, float x, float y)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

void SetWindForceQuery(WindForceQuery query)
{
    gWindForceQuery = query;
}

Vector4f ComputeWindForce(const AABB& bounds)
{
    return gWindForceQuery != nullptr ? gWindForceQuery(bounds) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

float WindNoise(float a, float b)
{
    float x = std::fabs(a), y = std::fabs(b);
    // Not a number or beyond float's integers: the lattice cell is meaningless, the noise calm.
    if (!(x < 8388608.0f) || !(y < 8388608.0f))
        return 0.0f;
    const float fx = std::floor(x), fy = std::floor(y);
    const int cx = int(fx) & 255, cy = int(fy) & 255;
    x -= fx;
    y -= fy;
    const float u = WindFade(x), v = WindFade(y);
    const std::array<uint8_t, 512>& p = WindPermutation();
    const int a0 = p[size_t(cx)] + cy, b0 = p[size_t(cx + 1)] + cy;
    const float bottom = WindGradient(p[size_t(a0)], x, y) +
                         u * (WindGradient(p[size_t(b0)], x - 1.0f, y) - WindGradient(p[size_t(a0)], x, y));
    const float top = WindGradient(p[size_t(a0 + 1)], x, y - 1.0f) +
                      u * (WindGradient(p[size_t(b0 + 1)], x - 1.0f, y - 1.0f) -
                           WindGradient(p[size_t(a0 + 1)], x, y - 1.0f));
    return bottom + v * (top - bottom);
}
