#pragma once
// Mixing of evaluation results at both levels (a layer's clip slots into the layer result, the
// layers into the animator output): animated values, root and feet motion records and human
// poses, in place on preallocated records. Blends take rotations on the shortest path; weights
// within 1e-6 of 1 turn a blend into a copy.

#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <cmath>
#include <cstdint>

namespace corvalt::human
{
struct Human;
}

namespace corvalt::animation
{
// Bits of a layer's body mask.
enum HumanPoseMaskBit : uint32_t
{
    kMaskRootBit = 0,
    kMaskFirstMuscleBit = 1, // + muscle index
    kMaskFirstGoalBit = 53,  // + goal index
    kMaskLeftFingersBit = 57,
    kMaskRightFingersBit = 58,
};
constexpr HumanPoseMask kFullHumanPoseMask{0xFFFFFFFFu, 0x07FFFFFFu};

// A single input of weight 1 (within the tolerance): the blend is a copy of it. Inline, as every
// layer of every frame asks.
inline bool BlendIsCopy(uint32_t n, const float* weights)
{
    constexpr float kBlendCopyTolerance = 1e-6f;
    return n == 1 && std::fabs(weights[0] - 1.0f) < kBlendCopyTolerance;
}

bool HumanPoseMaskBitSet(const HumanPoseMask& mask, uint32_t bit);
// All sixteen leg muscles enabled.
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask);

float4 LerpFloat4(const float4& a, const float4& b, float t);
// Translation and scale lerped, rotation from a towards b on the shortest path.
xform BlendXform(const xform& a, const xform& b, float w);

// Each section's first min(source, destination) values.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
// Flagged position, quaternion, scale, float and int values; bools stay.
void CopyMaskedValues(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// Parameters driven by an animated curve of their own type take its value; map holds, per
// parameter descriptor, the animated descriptor or -1.
void CopyCurveDrivenParameters(const ValueArrayConstant& animatedConstant, const ValueArray& animated,
                               const ValueArrayConstant& parameterConstant, ValueArray& parameters,
                               const int32_t* map);

// The weighted sum of n inputs over the flagged values; with defaults, a total weight below 1 is
// made up by the default. Ints take the heaviest input (the earliest of equal weights, input 0
// below two inputs), whose index is returned.
uint32_t BlendValueArrays(const ValueArray* defaults, ValueArray& destination,
                          const ValueArray* const* inputs, const float* weights, uint32_t n,
                          const ValueArrayMask& mask);
// A layer's clip slots into its result. With a first output standing for input 0 and a single
// full-weight input, nothing is copied and true is returned: the values already stand there.
// Additive layers blend without defaults. The saved store, when given, keeps the result.
bool BlendClipValues(const ValueArray& defaults, const ValueArrayMask& mask, const ValueArray* const* inputs,
                     const float* weights, uint32_t n, ValueArray& destination, ValueArray* savedValues,
                     ValueArrayMask* savedMask, const ValueArray* firstOutput, bool additive);
// One layer's values onto the output: over the default where the pending flag is still set, else
// over what earlier layers wrote; the pending flag is cleared.
void BlendLayerValues(const ValueArray& defaults, const ValueArray& layerValues,
                      const ValueArrayMask& layerMask, float weight, bool additive, ValueArray& output,
                      ValueArrayMask& pendingMask);
// BlendLayerValues' floats for a layer writing every one of them over values that all stand.
void BlendLayerFloatsOverOutput(const float* layer, uint32_t count, float weight, bool additive, float* output);
// The same for a layer whose values are one dense leaf's between two frames, without writing them first.
void BlendDenseLeafOverOutput(const float* first, const float* second, float fraction, uint32_t count, float weight,
                              bool additive, float* output);
// Motion records: which parts take part depends on the root-motion node, the human and the mask.
void CopyMotionRecord(MotionOutput& destination, const MotionOutput& source, bool hasRootNode, bool hasHuman,
                      const HumanPoseMask& mask);
void BlendMotionRecords(MotionOutput& destination, const MotionOutput* const* inputs, const float* weights,
                        uint32_t n, bool hasRootNode, bool hasHuman, const HumanPoseMask& mask);
void BlendClipMotion(const MotionOutput* const* inputs, const float* weights, uint32_t n,
                     MotionOutput& destination, MotionOutput* saved, bool hasRootNode, bool hasHuman,
                     const HumanPoseMask& mask);
void OverrideLayerMotionRecord(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                               bool hasHuman, const HumanPoseMask& mask);
void AddLayerMotionRecord(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                          bool hasHuman, const HumanPoseMask& mask);
void BlendLayerMotion(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive,
                      MotionOutput& output, bool rootFlag, bool hasHuman, const HumanPoseMask& mask);

// Root and goal transforms identity, muscles and finger values 0; nothing else changes.
void ResetHumanPose(HumanPose& pose);
// Copied where the mask enables, reset where it does not.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void BlendHumanPoses(HumanPose& destination, const HumanPose* const* inputs, const float* weights,
                     uint32_t n);
void BlendClipHumanPoses(const HumanPose* const* inputs, const float* weights, uint32_t n,
                         HumanPose& destination, HumanPose* saved);
void OverrideLayerHumanPose(HumanPose& output, const HumanPose& layer, float weight,
                            const HumanPoseMask& mask);
void AddLayerHumanPose(HumanPose& output, const HumanPose& layer, float weight, const HumanPoseMask& mask);
// Layer 0 copies into both poses; later layers blend into the pose of all layers and, when the
// mask enables the root, the pose of root layers. Finger values of a hand the human lacks stay.
void BlendLayerHumanPose(const human::Human& human, const HumanPose& layerPose, const HumanPoseMask& mask,
                         uint32_t layerIndex, float weight, bool additive, HumanPose& allLayers,
                         HumanPose& rootLayers);
} // namespace corvalt::animation
