#pragma once
// The sample level's physics check (the writer's physics option), shared by the writer, which
// places it, and the sample's native driver, which walks its path.

// The floor plane gets a mesh collider of its own mesh; ten boxes, "Box 0" to "Box 9", each a cube
// of kSamplePhysicsBoxSize with a box collider and a rigid body, start in a row behind the shapes
// at heights that grow by kSamplePhysicsBoxRise and fall onto it. "Walker" is a character controller (height 1, radius 0.25, step offset 0.3, its
// body the unit sphere stretched to that size) that the sample's native driver moves: along +x
// at kSampleWalkerSpeed per frame for kSampleWalkerStraightFrames frames, over "Step" (0.25 high,
// below the step offset) and into "Wall", then along (+x, +z) for kSampleWalkerSlideFrames frames,
// sliding along the wall towards +z; then it stands.
inline constexpr float kSamplePhysicsBoxSize = 0.3f;
inline constexpr float kSamplePhysicsBoxFirst[3] = {-2.25f, -0.3f, 6.0f};
inline constexpr float kSamplePhysicsBoxSpacing = 0.5f;
inline constexpr float kSamplePhysicsBoxRise = 0.15f;
inline constexpr int kSamplePhysicsBoxCount = 10;
inline constexpr float kSampleWalkerStart[3] = {-2.4f, -0.45f, 2.5f};
inline constexpr float kSampleWalkerHeight = 1.0f, kSampleWalkerRadius = 0.25f, kSampleWalkerStepOffset = 0.3f;
inline constexpr float kSampleWalkerSpeed = 0.1f;
inline constexpr int kSampleWalkerStraightFrames = 40, kSampleWalkerSlideFrames = 15;
inline constexpr float kSampleStepCenter[3] = {-1.2f, -0.875f, 2.5f};
inline constexpr float kSampleStepSize[3] = {1.0f, 0.25f, 1.2f};
inline constexpr float kSampleWallCenter[3] = {1.7f, -0.4f, 2.5f};
inline constexpr float kSampleWallSize[3] = {0.2f, 1.2f, 2.0f};
