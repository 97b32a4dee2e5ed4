#pragma once
// The sample's 2D physics level (the writer's physics-2D option), shared by the writer, which
// places it, and the test that checks what its scripts log and what its shot shows.

// An orthographic "Main Camera" at (0, 0, -10) shows y from -kSample2DViewSize to +kSample2DViewSize.
// "Floor" is an edge collider on the ground body along y = kSample2DFloorY from -kSample2DFloorHalfWidth
// to +kSample2DFloorHalfWidth, drawn by its child "Floor Sprite" as a thin bar just under the edge.
// "Box 0" (bottom) to "Box 2" are square bodies of side kSample2DBoxSize in a column at
// kSample2DStackX, the bottom one's centre at kSample2DStackBottomY, each kSample2DStackGap above the
// one below. "Cart" is a plank body of kSample2DCartSize centred at kSample2DCartCenter; "Wheel 0" and
// "Wheel 1" are circle bodies of kSample2DWheelRadius under its two ends, each held by a hinge joint
// at its centre to the cart (joined bodies never collide). Every body falls from rest onto the floor:
// the boxes stack, the cart lands on its wheels. Each body's "CollisionLog2D" logs each
// OnCollisionEnter2D; the camera's "GroundProbe2D" casts a ray straight down from
// (kSample2DStackX, kSample2DProbeY) each frame and logs what it hits. Each body is drawn by a sprite
// renderer of a texture the writer draws, at kSample2DPixelsPerUnit.
inline constexpr float kSample2DViewSize = 3.0f;
inline constexpr float kSample2DPixelsPerUnit = 100.0f;
inline constexpr float kSample2DFloorY = -2.5f;
inline constexpr float kSample2DFloorHalfWidth = 3.8f;
inline constexpr float kSample2DBoxSize = 0.6f;
inline constexpr int kSample2DBoxCount = 3;
inline constexpr float kSample2DStackX = -1.5f;
inline constexpr float kSample2DStackBottomY = -1.0f;
inline constexpr float kSample2DStackGap = 0.1f;
inline constexpr float kSample2DCartCenter[2] = {1.5f, 0.0f};
inline constexpr float kSample2DCartSize[2] = {1.6f, 0.2f};
inline constexpr float kSample2DWheelRadius = 0.3f;
// The wheels' centres from the cart's centre: under its two ends.
inline constexpr float kSample2DWheelOffset[2] = {0.6f, -0.25f};
inline constexpr float kSample2DProbeY = 2.9f;
inline constexpr float kSample2DProbeDistance = 10.0f;
