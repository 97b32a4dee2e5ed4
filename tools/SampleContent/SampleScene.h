#pragma once
// The rendered scene of the sample's level 0: where its camera, lights and shapes stand and what
// colours they have. The writer places them; the player's pixel tests draw the same scene with raw
// GL from these values. The sphere bobs and turns (its clip "Bob", below); without it nothing
// moves, so every frame is the same picture.

// The camera, unturned (looking along +z), above the floor; it clears to the background colour,
// which is also the fog's colour.
inline constexpr float kSampleCameraPosition[3] = {0.0f, 0.6f, 0.0f};
inline constexpr float kSampleBackground[4] = {49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 1.0f};
// The render settings: ambient light and linear fog.
inline constexpr float kSampleAmbient[4] = {0.22f, 0.22f, 0.28f, 1.0f};
inline constexpr float kSampleFogStart = 2.0f, kSampleFogEnd = 14.0f;
// The directional light, turned 35 degrees down and 60 to the left (a quaternion x, y, z, w,
// normalised where it is used): it lights the objects' fronts from the right and casts their
// shadows onto the floor the camera sees, beside them.
inline constexpr float kSampleSunRotation[4] = {0.2604f, -0.4769f, 0.1504f, 0.8260f};
inline constexpr float kSampleSunColor[4] = {1.0f, 0.95f, 0.85f, 1.0f};
inline constexpr float kSampleSunIntensity = 0.3f;
// The point light, not important: a vertex light of the base pass. It casts hard shadows, which
// only the light pre-pass path draws (it lights the lamp per pixel): the cube's fall on the floor
// behind it, to its left.
inline constexpr float kSampleLampPosition[3] = {-0.2f, 0.4f, 3.0f};
inline constexpr float kSampleLampColor[4] = {1.0f, 0.75f, 0.4f, 1.0f};
inline constexpr float kSampleLampIntensity = 0.5f, kSampleLampRange = 4.0f;
inline constexpr int kSampleLampShadows = 1;

// A shape of the default resources with its "Diffuse" material's colour.
struct SampleShape
{
    const char* name;     // the game object's and the material's
    const char* resource; // the default resources' mesh
    float position[3];
    float color[4];
};
// The cube and the sphere stand a hair above the plane (the floor), so that no face of theirs lies
// in the floor's plane to fight it for depth.
inline constexpr SampleShape kSampleShapes[] = {
    {"Cube", "Cube.fbx", {-1.0f, -0.49f, 4.0f}, {0.85f, 0.3f, 0.25f, 1.0f}},
    {"Sphere", "New-Sphere.fbx", {0.9f, -0.49f, 5.0f}, {0.35f, 0.75f, 0.4f, 1.0f}},
    {"Plane", "New-Plane.fbx", {0.0f, -1.0f, 5.0f}, {0.7f, 0.7f, 0.65f, 1.0f}},
};

// The sound check's webcam screen: a quad facing the camera, above and behind the shapes, 4:3.
inline constexpr float kSampleWebcamScreenPosition[3] = {0.0f, 1.3f, 6.0f};
inline constexpr float kSampleWebcamScreenSize[2] = {2.4f, 1.8f};

// The sample tap's box (with the network client), under its carrier at the origin: a half-size cube
// in front of the camera and above the floor, and its label's place in the box's units (above it)
// and its character size.
inline constexpr float kSampleTapBoxPosition[3] = {0.0f, 0.2f, 3.0f};
inline constexpr float kSampleTapBoxSize = 0.5f;
inline constexpr float kSampleTapBoxColor[4] = {0.95f, 0.8f, 0.25f, 1.0f};
inline constexpr float kSampleTapLabelPosition[3] = {0.0f, 1.3f, 0.0f};
inline constexpr float kSampleTapLabelCharacterSize = 0.1f;

// The scene's sound: the camera carries the listener, and "Speaker", where the camera stands, plays
// on awake "Tone", a looping 2D clip the writer makes: one second of a sine as 16-bit mono WAV. 441 Hz
// gives whole periods of 100 frames, so the loop is seamless and the mix's RMS is the sine's, A/√2.
inline constexpr int kSampleToneRate = 44100;
inline constexpr float kSampleToneFrequency = 441.0f;
inline constexpr float kSampleToneAmplitude = 0.25f;

// Level 0's navigation (the writer's navigation option): the floor plane's 10 x 10 square in
// tiles of 5, with the cube's and the sphere's footprints (each 1 across) widened by the agent's
// radius taken out; and the three routes the paths tool prints, from start to end.
inline constexpr float kSampleFloorHalfSize = 5.0f;
inline constexpr float kSampleShapeHalfSize = 0.5f;
inline constexpr float kSampleNavTileSize = 5.0f;
inline constexpr float kSampleNavAgentRadius = 0.3f;
inline constexpr float kSampleNavRoutes[3][2][3] = {
    {{0.2f, -1.0f, 8.4f}, {0.1f, -1.0f, 2.1f}},   // from behind the shapes to the front, between them
    {{-4.7f, -1.0f, 4.4f}, {2.3f, -1.0f, 3.7f}},  // across the floor, round the cube and the sphere
    {{-3.9f, -1.0f, 7.08f}, {3.39f, -1.0f, 0.76f}},  // corner to corner, through three tiles
};

// The sound check's second clip, "Chime", which its script plays as a one-shot: a quarter second of
// a sine at twice the tone's frequency, as 16-bit mono WAV.
inline constexpr float kSampleChimeFrequency = 882.0f;
inline constexpr float kSampleChimeAmplitude = 0.25f;
inline constexpr int kSampleChimeFrames = kSampleToneRate / 4;
// The sound check's reverb zone sits at the cube; the sound check's clips are 2D and pass it by.

// The sphere's clip "Bob", played by its Animation and looping: the keys of its local position's
// height, of its turn about its y axis (a quaternion of 0, y, 0, w) and of its material's red,
// evaluated as cubic Hermite segments; an event at kSampleBobEventTime calls "OnBob" of the sphere's
// script with "bob", which logs "bob <frame> <time>". The turn's slopes are the derivatives of a
// steady turn of 360 degrees over the clip, so the curve stays near the unit quaternions.
struct SampleBobKey
{
    float time, value, inSlope, outSlope;
};
inline constexpr float kSampleBobLength = 2.0f;
inline constexpr SampleBobKey kSampleBobHeight[] = {
    {0.0f, -0.49f, 0.0f, 0.0f}, {0.9f, -0.05f, -0.3f, -0.3f}, {kSampleBobLength, -0.49f, 0.0f, 0.0f}};
// A quarter turn a key: at each the quaternion's y is sin(a / 2) and w cos(a / 2), and the slopes
// are their derivatives at pi radians a second.
inline constexpr float kSampleBobHalfSine[] = {0.0f, 0.70710678f, 1.0f, 0.70710678f, 0.0f};
inline constexpr float kSampleBobHalfCosine[] = {1.0f, 0.70710678f, 0.0f, -0.70710678f, -1.0f};
inline constexpr float kSampleBobTurnRate = 3.14159265f; // radians a second
inline constexpr SampleBobKey kSampleBobRed[] = {
    {0.0f, 0.35f, 0.0f, 0.0f}, {1.0f, 0.9f, 0.0f, 0.0f}, {kSampleBobLength, 0.35f, 0.0f, 0.0f}};
inline constexpr float kSampleBobEventTime = 0.5f;
// The physics check's layout and walker path: Game/Sample/SamplePhysicsCheck.h, which the
// sample's native driver reads too.
