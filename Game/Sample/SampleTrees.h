#pragma once
// The trees level (the writer's trees option): the terrain level of SampleTerrain.h planted with
// trees of two prototypes and two grass layers, shared by the writer, which plants it, and the
// sample's script, which flies the camera over it and logs what each frame drew.

#include <cstdint>

// kSampleTreeCount trees spread over the whole terrain from one seed, alternating the two
// prototypes: a pine (a tall four-sided cone on a trunk) and a broadleaf (an eight-faced crown on a
// trunk). Nearer than kSampleTreeBillboardDistance a tree is its mesh, beyond it a billboard.
inline constexpr int kSampleTreeCount = 2000;
inline constexpr uint32_t kSampleTreeSeed = 0x7EE5u;
inline constexpr float kSampleTreeBillboardDistance = 15.0f;
inline constexpr float kSampleTreeCrossFade = 3.0f;
// The two grass layers cover the terrain in kSampleGrassPatches² patches of kSampleGrassSamples²
// samples each, drawn out to kSampleGrassDistance.
inline constexpr int kSampleGrassPatches = 16;
inline constexpr int kSampleGrassSamples = 8;
inline constexpr float kSampleGrassDistance = 20.0f;
inline constexpr unsigned char kSampleGrassBladeColours[2][3] = {{90, 170, 60}, {150, 170, 70}};
// "TreeFlight", on the main camera, flies it from kSampleFlightStart to kSampleFlightEnd over
// kSampleFlightFrames frames, looking ahead and kSampleFlightPitch degrees down, and logs each frame
// the mesh trees, billboards and detail patches the frame before drew.
inline constexpr float kSampleFlightStart[3] = {0.0f, 9.0f, -8.0f};
inline constexpr float kSampleFlightEnd[3] = {0.0f, 9.0f, 12.0f};
inline constexpr int kSampleFlightFrames = 60;
inline constexpr float kSampleFlightPitch = 22.0f;
