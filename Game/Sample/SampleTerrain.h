#pragma once
// The sample level's terrain (the writer's terrain option), shared by the writer, which generates and
// places it, and the sample's script, which logs where the ball comes to rest on it.

#include <algorithm>
#include <cmath>

// "Terrain" stands with its origin (its -x, -z corner) at kSampleTerrainOrigin: 513 x 513 samples
// over kSampleTerrainSize. Its ground lies at kSampleTerrainBase of the height range, below the
// scene's floor; a hill of kSampleHillHeight rises in front of the camera, far enough behind the
// scene's shapes to leave them clear, and a valley of kSampleValleyDepth, flat at its bottom
// (kSampleValleyFloor), lies to its right. Two splats paint it: kSampleGrassColour on the low
// ground, kSampleRockColour on the hill's upper slopes. "Ball", a rigid body with a sphere collider
// of kSampleTerrainSphereRadius, starts kSampleTerrainSphereDrop above the valley's flat floor and
// comes to rest on it; its "TerrainRestLog" logs its height every ten frames with
// Terrain.SampleHeight under it.
inline constexpr int kSampleTerrainLevels = 5; // 16 * 2^5 + 1 = 513 samples a side
inline constexpr int kSampleTerrainSamples = 513;
inline constexpr float kSampleTerrainOrigin[3] = {-24.0f, -2.0f, 0.0f};
inline constexpr float kSampleTerrainSize[3] = {48.0f, 8.0f, 48.0f};
// Heights as fractions of the height range (kSampleTerrainSize[1]).
inline constexpr float kSampleTerrainBase = 0.1f;
inline constexpr float kSampleHillCenter[2] = {-3.0f, 16.0f}; // world x, z
inline constexpr float kSampleHillRadius = 4.0f;              // the Gaussian's spread
inline constexpr float kSampleHillHeight = 0.6f;
inline constexpr float kSampleValleyCenter[2] = {9.0f, 9.0f};
inline constexpr float kSampleValleyRadius = 3.0f;
inline constexpr float kSampleValleyDepth = 0.1f;
inline constexpr float kSampleValleyFloor = 0.03f; // the valley's flat bottom
// Where rock starts to cover the grass, as a height fraction, and over how much it blends.
inline constexpr float kSampleRockFrom = 0.25f, kSampleRockBlend = 0.15f;
inline constexpr int kSampleTerrainAlphamapSize = 128, kSampleSplatTextureSize = 16;
inline constexpr float kSampleSplatTile = 4.0f;
inline constexpr unsigned char kSampleGrassColour[3] = {70, 150, 50};
inline constexpr unsigned char kSampleRockColour[3] = {170, 90, 60};
inline constexpr float kSampleTerrainSphereRadius = 0.5f;
inline constexpr float kSampleTerrainSphereDrop = 0.1f;

// The generated height, as a fraction of the height range, at a world x, z.
inline float SampleTerrainHeight(float x, float z)
{
    const auto bump = [x, z](const float (&center)[2], float radius) {
        const float dx = x - center[0], dz = z - center[1];
        return std::exp(-(dx * dx + dz * dz) / (2.0f * radius * radius));
    };
    const float hill = kSampleHillHeight * bump(kSampleHillCenter, kSampleHillRadius);
    const float valley = kSampleTerrainBase - kSampleValleyDepth * bump(kSampleValleyCenter, kSampleValleyRadius);
    return std::max(valley + hill, kSampleValleyFloor);
}
