#pragma once
// The sample level's joints and wheels (the writer's joints option), shared by the writer, which
// places them, and the sample's scripts, which log them.

// "Ground" is a box collider whose top is the floor at y = -1. "Door" is a thin box body without
// gravity, hinged to the world about its upright edge (anchor at local z = -0.5 of the unit box,
// axis y) with the break force kSampleDoorBreakForce; its constant force pushes it sideways
// until the hinge breaks, and its "JointBreakLog" logs OnJointBreak with the force. "Ramp" is a box
// tilted kSampleRampDegrees about x, falling towards -z; "Car", a box body of kSampleCarMass,
// stands on it on four wheel colliders ("Wheel 0" to "Wheel 3", child game objects at the
// chassis' corners) and rolls down it; its "CarLog" logs every ten frames where it is and how many
// wheels touch the ground. In front of the camera "Flag Pole", a thin drawn box with a box collider,
// holds "Flag", an interactive cloth of a grid the writer makes (columns × rows cells of the flag's
// size, upright, its first column at the pole) pinned to the pole's collider and drawn by its cloth
// renderer in the flag's colour; it drapes from the pole as it falls.
inline constexpr float kSampleGroundCenter[3] = {0.0f, -1.5f, 8.0f};
inline constexpr float kSampleGroundSize[3] = {40.0f, 1.0f, 40.0f};
inline constexpr float kSampleDoorCenter[3] = {-4.0f, 0.0f, 8.0f};
inline constexpr float kSampleDoorSize[3] = {0.1f, 2.0f, 1.0f};
inline constexpr float kSampleDoorPush = 30.0f;
inline constexpr float kSampleDoorBreakForce = 20.0f;
inline constexpr float kSampleRampCenter[3] = {4.0f, -1.0f, 8.0f};
inline constexpr float kSampleRampSize[3] = {6.0f, 1.0f, 30.0f};
inline constexpr float kSampleRampDegrees = -10.0f;
inline constexpr float kSampleCarSize[3] = {2.0f, 0.5f, 4.0f};
inline constexpr float kSampleCarMass = 100.0f;
// The car's centre above the ramp's surface where it starts, and its wheels.
inline constexpr float kSampleCarDrop = 0.7f;
inline constexpr float kSampleWheelCorners[4][3] = {{-0.9f, 0.0f, -1.5f}, {0.9f, 0.0f, -1.5f}, {-0.9f, 0.0f, 1.5f},
                                                    {0.9f, 0.0f, 1.5f}};
inline constexpr float kSampleWheelRadius = 0.4f, kSampleWheelTravel = 0.3f;
inline constexpr float kSampleWheelSpring = 5000.0f, kSampleWheelDamper = 600.0f, kSampleWheelTarget = 0.5f;
// The flag and its pole, in the camera's view (SampleScene.h), to the right of the shapes.
inline constexpr float kSampleFlagPoleCenter[3] = {1.7f, 0.1f, 3.6f};
inline constexpr float kSampleFlagPoleSize[3] = {0.08f, 2.2f, 0.08f};
inline constexpr float kSampleFlagCorner[3] = {1.7f, 1.1f, 3.6f}; // its first column's top
inline constexpr float kSampleFlagSize[2] = {1.2f, 0.8f};          // along -x and down
inline constexpr int kSampleFlagColumns = 12, kSampleFlagRows = 8;
inline constexpr float kSampleFlagColor[4] = {0.95f, 0.85f, 0.3f, 1.0f};
inline constexpr float kSampleFlagPoleColor[4] = {0.55f, 0.5f, 0.45f, 1.0f};
