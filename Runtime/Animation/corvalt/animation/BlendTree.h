#pragma once
// The weights of a state's blend trees from the parameter values, the clip leaves they play with a
// positive weight mapped to the animation set's clips, and the state's blended length.

#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <bit>
#include <cstdint>

namespace corvalt::animation
{
enum BlendType : uint32_t
{
    kSimple1D = 0,
    kSimpleDirectional2D = 1,
    kFreeformDirectional2D = 2,
    kFreeformCartesian2D = 3,
};
constexpr uint32_t kNoClipID = 0xFFFFFFFFu;

// Fills the state's leaf clip sets (motionSetCount of them, each holding at most the tree output's
// capacity) and returns its length in seconds before the state's speed: each motion set's weighted
// leaf length, the set weighed by its motion set weight and what the higher sets leave.
// With a cache, what the sets were computed from is recorded there (or the cache emptied).
float EvaluateStateClipSets(const StateConstant& state, StateBlendOutput& output,
                            BlendTreeScratchSet& scratch, uint32_t motionSetCount,
                            const ValueArrayConstant& parameters, const ValueArray& values,
                            const float* motionSetWeights, float weight, const AnimationSet& set,
                            StateClipSetCache* cache = nullptr);
// The tree of motion set k, null when the state has none there. Inline, as are the cache's checks
// below: a state at rest runs them for every machine in every frame.
inline const BlendTreeConstant* StateTreeOf(const StateConstant& state, uint32_t k)
{
    const int32_t index = state.m_BlendTreeConstantIndexArray.Get()[k];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantArray.Size())
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(index)].Get();
}

// The share of motion set k in the state's length: its own weight and what the higher sets leave.
inline float MotionSetShare(const StateConstant& state, uint32_t k, uint32_t count, const float* motionSetWeights)
{
    float effective = motionSetWeights != nullptr ? motionSetWeights[k] : (k == 0 ? 1.0f : 0.0f);
    for (uint32_t m = k + 1; m < count; ++m)
        if (StateTreeOf(state, m) != nullptr)
            effective *= 1 - (motionSetWeights != nullptr ? motionSetWeights[m] : 0.0f);
    return effective;
}

// Whether output's clip sets are still what EvaluateStateClipSets would give for these inputs.
inline bool StateClipSetsStand(const StateClipSetCache& cache, const StateConstant& state,
                               const StateBlendOutput& output, uint32_t motionSetCount,
                               const ValueArrayConstant& parameters, const ValueArray& values, float weight,
                               const AnimationSet& set)
{
    if (cache.m_State != &state || cache.m_LeafSets != output.m_LeafSets || cache.m_Set != &set ||
        cache.m_Parameters != &parameters || cache.m_Values != &values || cache.m_MotionSetCount != motionSetCount ||
        std::bit_cast<uint32_t>(cache.m_Weight) != std::bit_cast<uint32_t>(weight))
        return false;
    const BlobArray<float>& floats = values.m_FloatValues;
    const BlendParameterReads& reads = cache.m_Reads;
    for (uint32_t r = 0; r < reads.m_Count; ++r)
        if (reads.m_Slots[r] >= floats.Size() || std::bit_cast<uint32_t>(floats[reads.m_Slots[r]]) != reads.m_Bits[r])
            return false;
    return true;
}

// The length EvaluateStateClipSets returned for the kept sets, under this frame's motion set weights.
inline float CachedStateClipSetLength(const StateClipSetCache& cache, const StateConstant& state,
                                      const float* motionSetWeights)
{
    float length = 0;
    for (uint32_t k = 0; k < cache.m_TreeCount; ++k)
        if ((cache.m_EvaluatedTrees >> k) & 1u)
            length += MotionSetShare(state, k, cache.m_TreeCount, motionSetWeights) * cache.m_TreeDurations[k];
    return length;
}

// Resets the output and evaluates the tree; a tree without a weighted leaf lasts 1 second.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet& set, uint32_t indexOffset);
// The number of leaves written.
uint32_t EvaluateBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeInput& input,
                                BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                const AnimationSet& set, uint32_t indexOffset);

// One weight per child of a blend node into childWeights (room for its children). A node whose
// data does not fit its children, or of an unknown blend type, gives every child 0.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                              float* childWeights, float x, float y);
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* childWeights, uint32_t count, float x);
float Blend1dChildWeight(const float* thresholds, uint32_t count, uint32_t i, float x);
void ComputeSimpleDirectional2dWeights(const Blend2dDataConstant& data, float* childWeights, uint32_t count,
                                       float x, float y);
// polar holds two floats per child.
void ComputeFreeformDirectional2dWeights(const Blend2dDataConstant& data, float* childWeights,
                                         float (*polar)[2], uint32_t count, float x, float y);
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const float (*polar)[2], uint32_t count,
                                    uint32_t i, uint32_t j, float x, float y);
void ComputeFreeformCartesian2dWeights(const Blend2dDataConstant& data, float* childWeights, uint32_t count,
                                       float x, float y);
} // namespace corvalt::animation
