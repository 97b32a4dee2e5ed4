#pragma once
// The skinned arm (the writer's skinned-arm option), shared by the writer, which builds it, the
// sample's script, which drives its Animator, and the tests, which draw it again from these values.
// "Arm" stands on the floor beside the sample level's shapes: an Animator without a transform
// hierarchy over a generic avatar of three bones in a chain, and a skinned mesh renderer on the same
// game object whose mesh names those bones, so its skin matrices come from the evaluated skeleton.

#include <cmath>
#include <cstdint>
#include <vector>

inline constexpr float kSampleArmPosition[3] = {0.0f, -1.0f, 3.5f};
inline constexpr float kSampleArmColor[4] = {0.55f, 0.5f, 0.9f, 1.0f};

// The bones in their chain, by their paths below the Animator, and each one's place under its
// parent at rest (unturned): the upper arm just above the floor, the forearm and the hand above it.
inline constexpr int kSampleArmBones = 3;
inline constexpr const char* kSampleArmBonePaths[kSampleArmBones] = {"UpperArm", "UpperArm/Forearm",
                                                                     "UpperArm/Forearm/Hand"};
inline constexpr float kSampleArmBoneOffsets[kSampleArmBones][3] = {
    {0.0f, 0.02f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}};
inline constexpr float kSampleArmBoneLength = 0.5f;
inline constexpr float kSampleArmHalfWidth = 0.09f;

// The clips turn each bone about its z axis: per bone three keys of the angle (degrees) and its
// slope (degrees a second); the first and last keys match, so the looping clips run on smoothly.
struct SampleArmKey
{
    float time, degrees, degreesPerSecond;
};
struct SampleArmClip
{
    const char* name;
    float length;
    SampleArmKey keys[kSampleArmBones][3];
};
inline constexpr SampleArmClip kSampleArmIdle = {
    "Idle",
    2.0f,
    {{{0.0f, 8.0f, 0.0f}, {1.0f, -8.0f, -4.0f}, {2.0f, 8.0f, 0.0f}},
     {{0.0f, 5.0f, 0.0f}, {1.1f, 15.0f, 6.0f}, {2.0f, 5.0f, 0.0f}},
     {{0.0f, 0.0f, 0.0f}, {0.9f, 12.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}}};
inline constexpr SampleArmClip kSampleArmWave = {
    "Wave",
    1.0f,
    {{{0.0f, -25.0f, 0.0f}, {0.5f, -30.0f, 0.0f}, {1.0f, -25.0f, 0.0f}},
     {{0.0f, 45.0f, 0.0f}, {0.5f, -5.0f, 0.0f}, {1.0f, 45.0f, 0.0f}},
     {{0.0f, 15.0f, 0.0f}, {0.5f, -20.0f, 0.0f}, {1.0f, 15.0f, 0.0f}}}};

// A key of the clips' rotation curves: the quaternion (0, 0, z, w) of the angle and the slopes of
// z and w, the derivatives of sin(a / 2) and cos(a / 2) at the key's angular speed.
struct SampleArmRotationKey
{
    float time, z, w, zSlope, wSlope;
};
inline SampleArmRotationKey SampleArmRotationKeyOf(const SampleArmKey& key)
{
    const double radians = double(key.degrees) * 3.14159265358979 / 180.0;
    const double halfRate = double(key.degreesPerSecond) * 3.14159265358979 / 360.0;
    return {key.time, float(std::sin(radians / 2)), float(std::cos(radians / 2)),
            float(std::cos(radians / 2) * halfRate), float(-std::sin(radians / 2) * halfRate)};
}

// The controller: one layer, "Idle" (its default state) and "Wave", each playing its clip in a
// loop. Idle turns to Wave while the bool "waving" is set, over kSampleArmToWaveDuration of Idle's
// length; Wave turns back to Idle when the trigger "nod" is fired, over kSampleArmToIdleDuration of
// Wave's length (the trigger is used up when that transition ends), and, "waving" still set, waves
// again.
inline constexpr const char* kSampleArmWaving = "waving";
inline constexpr const char* kSampleArmNod = "nod";
inline constexpr const char* kSampleArmLayer = "Base Layer";
inline constexpr float kSampleArmToWaveDuration = 0.125f;
inline constexpr float kSampleArmToIdleDuration = 0.25f;

// "ArmWaver", on the arm, sets "waving" in its frame kSampleArmWaveFrame and fires "nod" in frame
// kSampleArmNodFrame, and every kSampleArmLogEvery frames logs the base layer's current state as
// "ArmWaver: frame <frame> state <name hash> time <normalised time> length <length>".
inline constexpr int kSampleArmWaveFrame = 20;
inline constexpr int kSampleArmNodFrame = 40;
inline constexpr int kSampleArmLogEvery = 10;

// The arm's mesh in the Animator's space at rest: a square tube along y over the three bones, each
// side a strip of quads between rings a quarter of a bone apart (each side its own vertices, for
// flat sides), closed at the top. A ring at a joint is shared half and half by the two bones, the
// others follow their own bone.
struct SampleArmVertex
{
    float position[3], normal[3], uv[2];
    int bones[2];
    float weights[2];
};
inline void BuildSampleArmMesh(std::vector<SampleArmVertex>& vertices, std::vector<uint16_t>& indices)
{
    constexpr int rings = 2 * kSampleArmBones + 1;
    const float bottom = kSampleArmBoneOffsets[0][1], w = kSampleArmHalfWidth;
    // Each side's outward normal and its two edges' corners (x, z) from left to right seen from outside.
    const float sides[4][3][2] = {{{0, -1}, {-w, -w}, {w, -w}},
                                  {{1, 0}, {w, -w}, {w, w}},
                                  {{0, 1}, {w, w}, {-w, w}},
                                  {{-1, 0}, {-w, w}, {-w, -w}}};
    auto ringBones = [](int ring, SampleArmVertex& v)
    {
        const int bone = ring / 2 < kSampleArmBones ? ring / 2 : kSampleArmBones - 1;
        const bool joint = ring % 2 == 0 && ring > 0 && ring < rings - 1;
        v.bones[0] = joint ? bone - 1 : bone;
        v.bones[1] = bone;
        v.weights[0] = joint ? 0.5f : 1.0f;
        v.weights[1] = joint ? 0.5f : 0.0f;
    };
    for (const auto& side : sides)
    {
        const uint16_t first = uint16_t(vertices.size());
        for (int ring = 0; ring < rings; ++ring)
            for (int edge = 0; edge < 2; ++edge)
            {
                SampleArmVertex v{};
                v.position[0] = side[1 + edge][0];
                v.position[1] = bottom + kSampleArmBoneLength * 0.5f * float(ring);
                v.position[2] = side[1 + edge][1];
                v.normal[0] = side[0][0];
                v.normal[2] = side[0][1];
                v.uv[0] = float(edge);
                v.uv[1] = float(ring) / float(rings - 1);
                ringBones(ring, v);
                vertices.push_back(v);
            }
        for (int ring = 0; ring + 1 < rings; ++ring)
        {
            const uint16_t a = uint16_t(first + 2 * ring), b = uint16_t(a + 1), c = uint16_t(a + 2),
                           d = uint16_t(a + 3);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    const uint16_t cap = uint16_t(vertices.size());
    const float top = bottom + kSampleArmBoneLength * float(kSampleArmBones);
    const float corners[4][2] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}};
    for (const auto& corner : corners)
    {
        SampleArmVertex v{};
        v.position[0] = corner[0];
        v.position[1] = top;
        v.position[2] = corner[1];
        v.normal[1] = 1;
        v.uv[0] = corner[0] > 0 ? 1.0f : 0.0f;
        v.uv[1] = corner[1] > 0 ? 1.0f : 0.0f;
        ringBones(rings - 1, v);
        vertices.push_back(v);
    }
    indices.insert(indices.end(), {cap, uint16_t(cap + 3), uint16_t(cap + 1), uint16_t(cap + 1),
                                   uint16_t(cap + 3), uint16_t(cap + 2)});
}
