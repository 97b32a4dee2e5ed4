#pragma once
// The terrain benchmarks' shared ground: the hill and valley of a 513 x 513 terrain, seeded points
// on it, and the plain bilinear loop a user would write over its 16-bit samples (kept out of line,
// as the engine's height calls are).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace terrainbench
{
constexpr int kLevels = 5;
constexpr int kSide = 16 * (1 << kLevels) + 1;
constexpr int kPoints = 1000000;
constexpr float kHeightScale = 600.0f;

struct Points
{
    std::vector<float> u, v;
};

inline std::vector<int16_t> HillAndValley()
{
    std::vector<int16_t> heights(size_t(kSide) * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            heights[size_t(z + x * kSide)] =
                int16_t(16000.0 + 12000.0 * std::sin(x * 0.013) * std::cos(z * 0.021));
    return heights;
}

inline Points SeededPoints()
{
    Points points;
    std::mt19937 random(20270101);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kPoints; ++i)
    {
        points.u.push_back(unit(random));
        points.v.push_back(unit(random));
    }
    return points;
}

// The peer: bilinear blend of the four samples around the point, reads clamped into the grid.
__attribute__((noinline)) inline float PlainBilinear(const std::vector<int16_t>& heights, float u, float v)
{
    const float fx = u * float(kSide - 1);
    const float fz = v * float(kSide - 1);
    const int ix = std::clamp(int(fx), 0, kSide - 1);
    const int iz = std::clamp(int(fz), 0, kSide - 1);
    const int ix1 = std::min(ix + 1, kSide - 1);
    const int iz1 = std::min(iz + 1, kSide - 1);
    const float a = fx - float(ix);
    const float b = fz - float(iz);
    auto h = [&](int x, int z) { return float(heights[size_t(z + x * kSide)]) * kHeightScale / 32766.0f; };
    const float lower = h(ix, iz) + a * (h(ix1, iz) - h(ix, iz));
    const float upper = h(ix, iz1) + a * (h(ix1, iz1) - h(ix, iz1));
    return lower + b * (upper - lower);
}
} // namespace terrainbench
