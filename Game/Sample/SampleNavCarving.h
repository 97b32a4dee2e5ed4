#pragma once
// The sample level's carving check (WriteSampleDataFolder --nav-carving), shared by the writer, which places
// it, and the sample's native drivers, which walk its agents and move its box.

// The floor's navigation mesh (the navigation option's, tools/NavMeshContent/SampleNavMesh.h) also
// loses kSampleNavGap, a trench across the whole floor, so the far strip is reached only over
// "Link", an off-mesh link from "Link Start" to "Link End". "Walker A" walks along its lane from
// kSampleWalkerALane[0] to [1], round "Carving Box" (a cube obstacle that carves), waits until
// kSampleWalkerAReturnFrame and walks back; by then the box's driver has moved it along +z off the
// lane (kSampleCarveBoxStep a frame from kSampleCarveBoxMoveFrame for kSampleCarveBoxMoveFrames
// frames), so the way back is straight. "Walker B" walks from its start over the link to its goal.
// Each driver logs every kSampleNavLogFrames frames.
inline constexpr const char* kSampleWalkerAName = "Walker A";
inline constexpr const char* kSampleWalkerBName = "Walker B";
inline constexpr float kSampleNavGap[4] = {-5.0f, 7.0f, 5.0f, 7.6f}; // min x, min z, max x, max z
inline constexpr float kSampleNavLinkStart[3] = {3.5f, -1.0f, 6.7f};
inline constexpr float kSampleNavLinkEnd[3] = {3.5f, -1.0f, 7.9f};
inline constexpr float kSampleWalkerALane[2][3] = {{-4.0f, -1.0f, 1.5f}, {4.0f, -1.0f, 1.5f}};
inline constexpr float kSampleWalkerBRoute[2][3] = {{3.5f, -1.0f, 4.0f}, {3.5f, -1.0f, 9.0f}};
inline constexpr float kSampleNavWalkerRadius = 0.3f;
inline constexpr int kSampleWalkerAReturnFrame = 120;
inline constexpr float kSampleCarveBoxStart[3] = {0.0f, -0.5f, 1.5f};
inline constexpr float kSampleCarveBoxHalfSize = 0.5f; // the unit cube, unscaled
inline constexpr float kSampleCarveBoxMoveThreshold = 0.1f;
inline constexpr float kSampleCarveBoxStep = 0.15f;
inline constexpr int kSampleCarveBoxMoveFrame = 90;
inline constexpr int kSampleCarveBoxMoveFrames = 30;
inline constexpr int kSampleNavLogFrames = 10;
inline constexpr int kSampleNavCarvingFrames = 210;
