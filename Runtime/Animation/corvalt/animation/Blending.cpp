/*
 * Combines weighted animation samples in two stages: the clips of one layer blend into a single
 * result, then the layers are stacked on the output from layer 0 upward. Value arrays, motion
 * records and human poses each have their own pair of steps for this. The clip step copies input 0
 * where BlendIsCopy allows it, otherwise takes a weighted sum, and can keep a second copy of the
 * result for the caller. The layer step either moves the output towards the layer by its weight or
 * adds the weighted layer on top. Masks choose which values take part, and for value arrays a set
 * of pending flags tells which outputs no layer has written yet. Layer 0 must come first for
 * motion and poses, because it sets the base that later layers read.
 */
#include "Runtime/Animation/corvalt/animation/Blending.h"

#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "Runtime/Animation/corvalt/animation/ClipValues.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"
#include "Runtime/Animation/corvalt/animation/ValueSections.h"

#include <algorithm>
#include <cmath>

namespace corvalt::animation
{
namespace
{
// Both ends are inclusive, so the legs span 16 mask bits.
constexpr uint32_t kLegMuscleFirstBit = 19, kLegMuscleLastBit = 34;

// The sign is what matters to the callers: q and -q are the same rotation, and a negative dot
// means the two lie on opposite sides, where a plain sum would partly cancel.
float BlendDot4(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// sum + w·q, with q turned to the sum's side.
float4 AddShortestPath(const float4& sum, const float4& q, float w)
{
    // A sum that is still all zero gives a dot of 0, which counts as the same side, so the first
    // rotation goes in unflipped and sets the side for those after it.
    return sum + q * (BlendDot4(sum, q) < 0 ? -w : w);
}

float BlendClamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// The parts of a motion record and whether each takes part.
struct MotionParts
{
    bool deltaAndGravity = false; // m_DX and m_GravityWeight
    bool motion = false;          // m_MotionX, m_MotionStartX, m_MotionStopX
    bool previous = false;        // m_PrevRootX, m_PrevLeftFootX, m_PrevRightFootX
    bool target = false;          // m_TargetX
};

// The motion xforms depend on the root node alone. The previous root and feet need a human and
// every leg bit of the mask, the target a human and the root bit, and the delta with its gravity
// weight is on for either a root node or a human with the root bit.
MotionParts EnabledMotionParts(bool hasRootNode, bool hasHuman, const HumanPoseMask& mask)
{
    const bool root = HumanPoseMaskBitSet(mask, kMaskRootBit);
    return {hasRootNode || (hasHuman && root), hasRootNode, hasHuman && HumanPoseMaskHasLegs(mask),
            hasHuman && root};
}

// Calls function(xform member) for each enabled xform of the record.
template <class Function> void ForEachMotionXform(const MotionParts& parts, Function&& function)
{
    if (parts.deltaAndGravity)
        function(&MotionOutput::m_DX);
    if (parts.motion)
    {
        function(&MotionOutput::m_MotionX);
        function(&MotionOutput::m_MotionStartX);
        function(&MotionOutput::m_MotionStopX);
    }
    if (parts.previous)
    {
        function(&MotionOutput::m_PrevRootX);
        function(&MotionOutput::m_PrevLeftFootX);
        function(&MotionOutput::m_PrevRightFootX);
    }
    if (parts.target)
        function(&MotionOutput::m_TargetX);
}

// All eight xforms of a record, for the steps that ignore the enabled parts: the reset before a
// weighted sum and the whole copy made by layer 0.
constexpr xform MotionOutput::*kAllMotionXforms[] = {&MotionOutput::m_DX,
                                                     &MotionOutput::m_MotionX,
                                                     &MotionOutput::m_MotionStartX,
                                                     &MotionOutput::m_MotionStopX,
                                                     &MotionOutput::m_PrevRootX,
                                                     &MotionOutput::m_PrevLeftFootX,
                                                     &MotionOutput::m_PrevRightFootX,
                                                     &MotionOutput::m_TargetX};

// The transforms of a pose that a mask enables: the root, then the goals.
template <class Function>
void ForEachPoseXform(HumanPose& pose, const HumanPoseMask& mask, Function&& function)
{
    // The root has no goal index, so it is passed as ~0u; LayerPoseXform turns the same value back
    // into the layer's root.
    if (HumanPoseMaskBitSet(mask, kMaskRootBit))
        function(pose.m_RootX, uint32_t(~0u));
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        if (HumanPoseMaskBitSet(mask, kMaskFirstGoalBit + g))
            function(pose.m_GoalArray[g].m_X, g);
}

// Each muscle and finger value a mask enables, as (output value, layer value).
template <class Function>
void ForEachMaskedMuscle(HumanPose& out, const HumanPose& layer, const HumanPoseMask& mask,
                         Function&& function)
{
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        if (HumanPoseMaskBitSet(mask, kMaskFirstMuscleBit + m))
            function(out.m_DoFArray[m], layer.m_DoFArray[m]);
    // One mask bit covers all the fingers of a hand, so a hand's values are passed on together or
    // not at all.
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
    {
        if (HumanPoseMaskBitSet(mask, kMaskLeftFingersBit))
            function(out.m_LeftHandPose.m_DoFArray[f], layer.m_LeftHandPose.m_DoFArray[f]);
        if (HumanPoseMaskBitSet(mask, kMaskRightFingersBit))
            function(out.m_RightHandPose.m_DoFArray[f], layer.m_RightHandPose.m_DoFArray[f]);
    }
}

// Finds the layer's counterpart of a transform handed out by ForEachPoseXform, whose index is a
// goal number or ~0u for the root.
const xform& LayerPoseXform(const HumanPose& layer, uint32_t goal)
{
    return goal == ~0u ? layer.m_RootX : layer.m_GoalArray[goal].m_X;
}

// Which of n inputs weighs most: the earliest among equals, input 0 below two inputs.
uint32_t HeaviestInput(const float* weights, uint32_t n)
{
    uint32_t heaviest = 0;
    // The strict comparison keeps the earlier input on a tie: weights 0.4, 0.4, 0.2 give input 0.
    for (uint32_t i = 1; i < n; ++i)
        if (weights[i] > weights[heaviest])
            heaviest = i;
    return heaviest;
}
} // namespace

// Bits 0 to 31 are in word0 and 32 to 63 in word1, so bit 35 is bit 3 of word1. A bit of 64 or
// more reads as not set; the range test also keeps the shift below the width of the word.
bool HumanPoseMaskBitSet(const HumanPoseMask& mask, uint32_t bit)
{
    if (bit < 32)
        return (mask.word0 >> bit) & 1u;
    return bit < 64 && ((mask.word1 >> (bit - 32)) & 1u);
}

// A single leg muscle missing from the mask is enough to make this false, which switches off the
// previous root and feet in the motion records.
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask)
{
    for (uint32_t bit = kLegMuscleFirstBit; bit <= kLegMuscleLastBit; ++bit)
        if (!HumanPoseMaskBitSet(mask, bit))
            return false;
    return true;
}

// t is not clamped. At t = 1 the rounding of a + (b - a) need not give b exactly, so the layer
// steps take a full weight as a separate case that assigns the value itself.
float4 LerpFloat4(const float4& a, const float4& b, float t)
{
    return a + (b - a) * t;
}

// Translation and scale are interpolated linearly. The rotation is interpolated along the shorter
// way and then normalised, since a point between two unit quaternions is shorter than 1. The
// result is built in a local, so a caller may assign it to the xform it passed as a.
xform BlendXform(const xform& a, const xform& b, float w)
{
    xform x;
    x.t = LerpFloat4(a.t, b.t, w);
    x.s = LerpFloat4(a.s, b.s, w);
    const float4 side = BlendDot4(a.q, b.q) < 0 ? b.q * -1.0f : b.q;
    x.q = NormalizeRotation(a.q + (side - a.q) * w);
    return x;
}

// Copies all six sections without a mask, bools included. Each section stops at the count both
// arrays share, and destination values past it keep what they had.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    auto copy = [](const auto& from, auto& to)
    {
        const uint32_t n = SharedSectionCount(from, to);
        std::copy(from.Begin(), from.Begin() + n, to.Begin());
    };
    copy(source.m_BoolValues, destination.m_BoolValues);
    copy(source.m_IntValues, destination.m_IntValues);
    copy(source.m_FloatValues, destination.m_FloatValues);
    copy(source.m_PositionValues, destination.m_PositionValues);
    copy(source.m_QuaternionValues, destination.m_QuaternionValues);
    copy(source.m_ScaleValues, destination.m_ScaleValues);
}

// Copies flagged values only and leaves the others as they were. Bools are not among the sections
// copied here; CopyValueArray is the one that carries them.
void CopyMaskedValues(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    auto copy = [](const auto& from, auto& to, const BlobArray<bool>& flags)
    {
        const uint32_t n = SharedSectionCount(from, to, flags);
        // A section without any set flag is left before the loop that tests its values one by one.
        if (!AnyFlagIs(flags.Begin(), n, true))
            return;
        for (uint32_t i = 0; i < n; ++i)
            if (flags[i])
                to[i] = from[i];
    };
    copy(source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
    copy(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues);
    copy(source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues);
    copy(source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues);
    copy(source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues);
}

// map holds one entry per parameter: the index of the animated value that drives it, or a negative
// number for none. With map[2] = 5, parameter 2 takes animated value 5 if both have the same type.
// The map must be as long as the parameter list, as its length can't be checked here.
void CopyCurveDrivenParameters(const ValueArrayConstant& animatedConstant, const ValueArray& animated,
                               const ValueArrayConstant& parameterConstant, ValueArray& parameters,
                               const int32_t* map)
{
    if (map == nullptr)
        return;
    auto copy = [](const auto& from, uint32_t fromIndex, auto& to, uint32_t toIndex)
    {
        // Each section is compared with itself to get its own count, so an index outside either
        // section copies nothing.
        if (fromIndex < SharedSectionCount(from, from) && toIndex < SharedSectionCount(to, to))
            to[toIndex] = from[fromIndex];
    };
    for (uint32_t i = 0; i < parameterConstant.m_ValueArray.Size(); ++i)
    {
        const int32_t source = map[i];
        if (source < 0 || uint32_t(source) >= animatedConstant.m_ValueArray.Size())
            continue;
        const ValueConstant& to = parameterConstant.m_ValueArray[i];
        const ValueConstant& from = animatedConstant.m_ValueArray[uint32_t(source)];
        // m_Index counts within the section of a type, so it would point at an unrelated value if
        // the types differed.
        if (to.m_Type != from.m_Type)
            continue;
        switch (to.m_Type)
        {
        case kFloatType:
            copy(animated.m_FloatValues, from.m_Index, parameters.m_FloatValues, to.m_Index);
            break;
        case kIntType:
            copy(animated.m_IntValues, from.m_Index, parameters.m_IntValues, to.m_Index);
            break;
        // Triggers are stored in the bool section, so both types share one copy.
        case kBoolType:
        case kTriggerType:
            copy(animated.m_BoolValues, from.m_Index, parameters.m_BoolValues, to.m_Index);
            break;
        case kPositionType:
            copy(animated.m_PositionValues, from.m_Index, parameters.m_PositionValues, to.m_Index);
            break;
        case kQuaternionType:
            copy(animated.m_QuaternionValues, from.m_Index, parameters.m_QuaternionValues, to.m_Index);
            break;
        case kScaleType:
            copy(animated.m_ScaleValues, from.m_Index, parameters.m_ScaleValues, to.m_Index);
            break;
        default:
            break;
        }
    }
}

// Writes the weighted sum of the inputs to the flagged values and returns the index of the
// heaviest input, which is 0 when there are no inputs. The weights are used as given and not
// scaled to a total of 1.
uint32_t BlendValueArrays(const ValueArray* defaults, ValueArray& destination,
                          const ValueArray* const* inputs, const float* weights, uint32_t n,
                          const ValueArrayMask& mask)
{
    float total = 0;
    for (uint32_t k = 0; k < n; ++k)
        total += weights[k];
    // The defaults take the weight that the inputs leave short of 1: weights 0.5 and 0.2 leave 0.3
    // for them. With null defaults or a total of 1 or more they take no part and are not read.
    const float rest = defaults != nullptr && total < 1.0f ? 1.0f - total : 0.0f;
    const uint32_t heaviest = HeaviestInput(weights, n);

    // Sums the flagged values of one vector section; shortest path for rotations.
    auto blendVectors =
        [&](BlobArray<float4> ValueArray::*section, const BlobArray<bool>& flags, bool rotation)
    {
        BlobArray<float4>& to = destination.*section;
        // The count is cut to the shortest section involved, because each value reads every input
        // at the same index. The defaults limit it only when they have a weight.
        uint32_t count = SharedSectionCount(to, flags);
        for (uint32_t k = 0; k < n; ++k)
            count = std::min(count, SharedSectionCount((inputs[k]->*section), to));
        if (rest > 0)
            count = std::min(count, SharedSectionCount(defaults->*section, to));
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!flags[i])
                continue;
            float4 sum{0, 0, 0, 0};
            for (uint32_t k = 0; k < n; ++k)
            {
                const float4& v = (inputs[k]->*section)[i];
                sum = rotation ? AddShortestPath(sum, v, weights[k]) : sum + v * weights[k];
            }
            if (rest > 0)
            {
                const float4& v = (defaults->*section)[i];
                sum = rotation ? AddShortestPath(sum, v, rest) : sum + v * rest;
            }
            // A weighted sum of unit quaternions is generally shorter than 1, so rotations are
            // normalised before they are stored; positions and scales are stored as summed.
            to[i] = rotation ? NormalizeRotation(sum) : sum;
        }
    };
    blendVectors(&ValueArray::m_PositionValues, mask.m_PositionValues, false);
    blendVectors(&ValueArray::m_QuaternionValues, mask.m_QuaternionValues, true);
    blendVectors(&ValueArray::m_ScaleValues, mask.m_ScaleValues, false);

    uint32_t floats = SharedSectionCount(destination.m_FloatValues, mask.m_FloatValues);
    for (uint32_t k = 0; k < n; ++k)
        floats = std::min(floats, SharedSectionCount(inputs[k]->m_FloatValues, destination.m_FloatValues));
    if (rest > 0)
        floats = std::min(floats, SharedSectionCount(defaults->m_FloatValues, destination.m_FloatValues));
    // The sums run input by input over a block of values (the same order of additions per value),
    // on pointers resolved once: the loops then vectorise.
    const bool* flags = mask.m_FloatValues.Begin();
    float* to = destination.m_FloatValues.Begin();
    const float* fromDefaults = rest > 0 ? defaults->m_FloatValues.Begin() : nullptr;
    constexpr uint32_t kBlendBlock = 64;
    for (uint32_t first = 0; first < floats; first += kBlendBlock)
    {
        // The last block may be short: 150 floats run as blocks of 64, 64 and 22.
        const uint32_t count = std::min(kBlendBlock, floats - first);
        float sums[kBlendBlock] = {};
        // Unflagged values are summed too and dropped at the write below, which keeps a test out
        // of these inner loops.
        for (uint32_t k = 0; k < n; ++k)
        {
            const float* from = inputs[k]->m_FloatValues.Begin() + first;
            const float w = weights[k];
            for (uint32_t i = 0; i < count; ++i)
                sums[i] += w * from[i];
        }
        if (fromDefaults != nullptr)
            for (uint32_t i = 0; i < count; ++i)
                sums[i] += rest * fromDefaults[first + i];
        // The output is written only once the whole block has been read from every input and the
        // defaults.
        for (uint32_t i = 0; i < count; ++i)
            if (flags[first + i])
                to[first + i] = sums[i];
    }
    // Integers can't be mixed, so each comes whole from the heaviest input: with weights 0.3, 0.4,
    // 0.3 input 1 supplies them all. The defaults are not used here, and without inputs the
    // integers stay as they are.
    if (n > 0)
    {
        const BlobArray<int32_t>& from = inputs[heaviest]->m_IntValues;
        const uint32_t ints = SharedSectionCount(from, destination.m_IntValues, mask.m_IntValues);
        for (uint32_t i = 0; i < ints; ++i)
            if (mask.m_IntValues[i])
                destination.m_IntValues[i] = from[i];
    }
    return heaviest;
}

// Returns true when the result is already in firstOutput and destination was not written, so the
// caller must then read firstOutput instead. firstOutput, when given, has to hold the values of
// input 0. Without inputs the masked defaults are the result.
bool BlendClipValues(const ValueArray& defaults, const ValueArrayMask& mask, const ValueArray* const* inputs,
                     const float* weights, uint32_t n, ValueArray& destination, ValueArray* savedValues,
                     ValueArrayMask* savedMask, const ValueArray* firstOutput, bool additive)
{
    bool inOutput = false;
    if (n == 0)
        CopyMaskedValues(defaults, destination, mask);
    else if (BlendIsCopy(n, weights))
    {
        if (firstOutput != nullptr)
            inOutput = true;
        else
            CopyMaskedValues(*inputs[0], destination, mask);
    }
    else
    {
        // The first output holds input 0's values; at most a layer's slot count of inputs.
        constexpr uint32_t kMostInputs = 64;
        // The input pointers are copied so that entry 0 can be swapped for firstOutput without
        // changing the caller's list.
        const ValueArray* blended[kMostInputs];
        const uint32_t count = std::min(n, kMostInputs);
        std::copy(inputs, inputs + count, blended);
        if (firstOutput != nullptr)
            blended[0] = firstOutput;
        // An additive layer's values are differences added to what lies below, so weight missing
        // from the sum must count as no change rather than be filled with defaults.
        BlendValueArrays(additive ? nullptr : &defaults, destination, blended, weights, count, mask);
    }
    // The saved copy is taken from wherever the result ended up, as destination holds nothing new
    // when firstOutput was used.
    if (savedValues != nullptr)
        CopyMaskedValues(inOutput ? *firstOutput : destination, *savedValues, mask);
    if (savedMask != nullptr)
        CopyMask(*savedMask, mask);
    return inOutput;
}

namespace
{
// Calls blend with how one float of a layer combines with the value below it.
template <class Blend>
void WithLayerFloatCombine(float weight, bool additive, Blend&& blend)
{
    // The case is picked once, outside the caller's loop, so the loop runs with one fixed formula.
    // Additive is tested first, so a weight of 1 or more still adds there. With base 2, value 6
    // and weight 0.25, additive gives 2 + 1.5 = 3.5 and override gives 1.5 + 1.5 = 3.
    if (additive)
        blend([weight](float base, float value) { return base + weight * value; });
    else if (weight >= 1.0f)
        blend([](float, float value) { return value; });
    else
        blend([weight](float base, float value) { return weight * value + (1.0f - weight) * base; });
}
} // namespace

// Works without flags, so all count outputs must already hold a value to blend over, and every one
// of them is changed.
void BlendLayerFloatsOverOutput(const float* layer, uint32_t count, float weight, bool additive, float* output)
{
    WithLayerFloatCombine(weight, additive,
                          [&](auto&& combine)
                          {
                              for (uint32_t i = 0; i < count; ++i)
                                  output[i] = combine(output[i], layer[i]);
                          });
}

// Does the step between two rows of samples and the layer blend in a single pass, with no array in
// between. The output must overlap neither row, which is what __restrict promises to the compiler.
void BlendDenseLeafOverOutput(const float* first, const float* second, float fraction, uint32_t count, float weight,
                              bool additive, float* __restrict output)
{
    WithLayerFloatCombine(weight, additive,
                          [&](auto&& combine)
                          {
                              for (uint32_t i = 0; i < count; ++i)
                                  output[i] = combine(output[i], DenseClipLerp(first[i], second[i], fraction));
                          });
}

// pending marks outputs that no layer has written yet; those blend over the default instead of the
// stale output, and the mark is then cleared. With default 1, value 5 and weight 0.5 the first
// layer to write gives 3, and the next one blends over that 3. Layers must therefore be applied
// from the bottom up with the same pending mask.
void BlendLayerValues(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                      float weight, bool additive, ValueArray& output, ValueArrayMask& pending)
{
    const bool full = weight >= 1.0f;
    auto blend = [&](BlobArray<float4> ValueArray::*section, const BlobArray<bool>& flags,
                     BlobArray<bool>& wait, auto&& combine)
    {
        const uint32_t n =
            SharedSectionCount(output.*section, layer.*section, defaults.*section, flags, wait);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!flags[i])
                continue;
            const float4 base = wait[i] ? (defaults.*section)[i] : (output.*section)[i];
            (output.*section)[i] = combine(base, (layer.*section)[i]);
            // Cleared only after the base was chosen, so that the next layer builds on the value
            // just written.
            wait[i] = false;
        }
    };
    blend(&ValueArray::m_PositionValues, layerMask.m_PositionValues, pending.m_PositionValues,
          [&](const float4& base, const float4& value) {
              return additive ? base + value * weight : full ? value : base + (value - base) * weight;
          });
    blend(&ValueArray::m_QuaternionValues, layerMask.m_QuaternionValues, pending.m_QuaternionValues,
          [&](const float4& base, const float4& value)
          {
              // The weighted rotation is multiplied on the right of the base; quaternion products
              // depend on their order, so the operands can't be swapped.
              if (additive)
                  return math::quatMul(base, WeightQuaternion(value, weight));
              if (full)
                  return value;
              // The xforms only carry the rotations into BlendXform for its shortest path and
              // normalisation; their other members are not used.
              xform a, b;
              a.q = base;
              b.q = value;
              return BlendXform(a, b, weight).q;
          });
    blend(&ValueArray::m_ScaleValues, layerMask.m_ScaleValues, pending.m_ScaleValues,
          [&](const float4& base, const float4& value) {
              return additive ? base + value * weight : full ? value : LerpFloat4(base, value, weight);
          });
    const uint32_t floats =
        SharedSectionCount(output.m_FloatValues, layer.m_FloatValues, defaults.m_FloatValues,
                           layerMask.m_FloatValues, pending.m_FloatValues);
    const bool* flags = layerMask.m_FloatValues.Begin();
    bool* wait = pending.m_FloatValues.Begin();
    const float* from = layer.m_FloatValues.Begin();
    const float* fromDefaults = defaults.m_FloatValues.Begin();
    float* to = output.m_FloatValues.Begin();
    // A layer that writes every float over values that all stand already (the usual case past the
    // first layer) blends without looking at a flag: that loop vectorises.
    if (!AnyFlagIs(flags, floats, false) && !AnyFlagIs(wait, floats, true))
        BlendLayerFloatsOverOutput(from, floats, weight, additive, to);
    else
        WithLayerFloatCombine(weight, additive,
                              [&](auto&& combine)
                              {
                                  for (uint32_t i = 0; i < floats; ++i)
                                  {
                                      if (!flags[i])
                                          continue;
                                      // Here some float is unflagged or still pending, so each one
                                      // has to choose its own base.
                                      to[i] = combine(wait[i] ? fromDefaults[i] : to[i], from[i]);
                                      wait[i] = false;
                                  }
                              });
    const uint32_t ints = SharedSectionCount(output.m_IntValues, layer.m_IntValues, defaults.m_IntValues,
                                             layerMask.m_IntValues, pending.m_IntValues);
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (!layerMask.m_IntValues[i])
            continue;
        const int32_t base = pending.m_IntValues[i] ? defaults.m_IntValues[i] : output.m_IntValues[i];
        // An integer switches over only above half weight, additive or not: at exactly 0.5 the
        // base stays. The base is written even when the layer loses, which puts a pending default
        // into the output before the mark is cleared.
        output.m_IntValues[i] = weight > 0.5f ? layer.m_IntValues[i] : base;
        pending.m_IntValues[i] = false;
    }
}

// Parts that are not enabled keep what the destination held.
void CopyMotionRecord(MotionOutput& destination, const MotionOutput& source, bool hasRootNode, bool hasHuman,
                      const HumanPoseMask& mask)
{
    const MotionParts parts = EnabledMotionParts(hasRootNode, hasHuman, mask);
    ForEachMotionXform(parts, [&](xform MotionOutput::*part) { destination.*part = source.*part; });
    if (parts.deltaAndGravity)
        destination.m_GravityWeight = source.m_GravityWeight;
}

// The destination is reset before any input is read, so it must not be one of the inputs.
// Rotations start at zero rather than identity so that they can be summed. Scales are set to 1 and
// not blended.
void BlendMotionRecords(MotionOutput& destination, const MotionOutput* const* inputs, const float* weights,
                        uint32_t n, bool hasRootNode, bool hasHuman, const HumanPoseMask& mask)
{
    for (xform MotionOutput::*part : kAllMotionXforms)
        destination.*part = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    destination.m_GravityWeight = 0;
    const MotionParts parts = EnabledMotionParts(hasRootNode, hasHuman, mask);
    float total = 0;
    for (uint32_t k = 0; k < n; ++k)
    {
        const float w = weights[k];
        total += w;
        ForEachMotionXform(parts,
                           [&](xform MotionOutput::*part)
                           {
                               xform& to = destination.*part;
                               const xform& from = inputs[k]->*part;
                               to.t = to.t + from.t * w;
                               to.q = AddShortestPath(to.q, from.q, w);
                           });
        if (parts.deltaAndGravity)
            destination.m_GravityWeight += w * inputs[k]->m_GravityWeight;
    }
    // Weight short of 1 goes to the identity rotation by way of w: a total of 0.6 adds 0.4 of it.
    // Without any inputs the sum becomes exactly the identity, so there is no zero quaternion to
    // normalise.
    const float rest = 1.0f - BlendClamp01(total);
    ForEachMotionXform(parts,
                       [&](xform MotionOutput::*part)
                       {
                           xform& to = destination.*part;
                           to.q.w += rest;
                           to.q = NormalizeRotation(to.q);
                       });
    // The gravity weight is an average over the weights present, unlike the translations, which
    // stay plain sums. Weights 0.3 and 0.3 on values 1 and 0 give 0.3 / 0.6 = 0.5. The test on
    // total avoids a division by zero.
    if (parts.deltaAndGravity && total > 0)
        destination.m_GravityWeight /= total;
}

// Without inputs both destination and saved stay untouched. Otherwise saved receives the enabled
// parts of the finished result.
void BlendClipMotion(const MotionOutput* const* inputs, const float* weights, uint32_t n,
                     MotionOutput& destination, MotionOutput* saved, bool hasRootNode, bool hasHuman,
                     const HumanPoseMask& mask)
{
    if (n == 0)
        return;
    if (BlendIsCopy(n, weights))
        CopyMotionRecord(destination, *inputs[0], hasRootNode, hasHuman, mask);
    else
        BlendMotionRecords(destination, inputs, weights, n, hasRootNode, hasHuman, mask);
    if (saved != nullptr)
        CopyMotionRecord(*saved, destination, hasRootNode, hasHuman, mask);
}

// At full weight the enabled parts are copied, which gives the layer's exact values; below it each
// xform and the gravity weight move towards the layer by the weight.
void OverrideLayerMotionRecord(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                               bool hasHuman, const HumanPoseMask& mask)
{
    if (weight >= 1.0f)
    {
        CopyMotionRecord(output, layer, rootFlag, hasHuman, mask);
        return;
    }
    const MotionParts parts = EnabledMotionParts(rootFlag, hasHuman, mask);
    ForEachMotionXform(parts, [&](xform MotionOutput::*part)
                       { output.*part = BlendXform(output.*part, layer.*part, weight); });
    if (parts.deltaAndGravity)
        output.m_GravityWeight += (layer.m_GravityWeight - output.m_GravityWeight) * weight;
}

// Each enabled xform is composed with the layer's weighted one. The output has to stay the first
// operand, as composition depends on order.
void AddLayerMotionRecord(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                          bool hasHuman, const HumanPoseMask& mask)
{
    const MotionParts parts = EnabledMotionParts(rootFlag, hasHuman, mask);
    ForEachMotionXform(parts, [&](xform MotionOutput::*part)
                       { output.*part = math::compose(output.*part, WeightXform(layer.*part, weight)); });
    if (parts.deltaAndGravity)
        output.m_GravityWeight += weight * layer.m_GravityWeight;
}

// Layer 0 copies the whole record, whatever its weight, mask or additive flag, so that every part
// has a defined base. A higher layer with no positive weight changes nothing.
void BlendLayerMotion(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive,
                      MotionOutput& output, bool rootFlag, bool hasHuman, const HumanPoseMask& mask)
{
    if (layerIndex == 0)
    {
        for (xform MotionOutput::*part : kAllMotionXforms)
            output.*part = layer.*part;
        output.m_GravityWeight = layer.m_GravityWeight;
    }
    else if (weight > 0)
    {
        if (additive)
            AddLayerMotionRecord(output, layer, weight, rootFlag, hasHuman, mask);
        else
            OverrideLayerMotionRecord(output, layer, weight, rootFlag, hasHuman, mask);
    }
}

void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = xform();
    std::fill(pose.m_DoFArray.Begin(), pose.m_DoFArray.End(), 0.0f);
    std::fill(pose.m_LeftHandPose.m_DoFArray.Begin(), pose.m_LeftHandPose.m_DoFArray.End(), 0.0f);
    std::fill(pose.m_RightHandPose.m_DoFArray.Begin(), pose.m_RightHandPose.m_DoFArray.End(), 0.0f);
}

// Parts the mask leaves out are reset, not kept, so the destination is fully defined afterwards
// whatever it held before. A full mask has nothing to reset and takes the plain copy.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask.word0 == kFullHumanPoseMask.word0 && mask.word1 == kFullHumanPoseMask.word1)
    {
        human::HumanPoseCopy(&destination, &source, false);
        return;
    }
    auto pick = [&](uint32_t bit, auto& to, const auto& from, const auto& reset)
    { to = HumanPoseMaskBitSet(mask, bit) ? from : reset; };
    pick(kMaskRootBit, destination.m_RootX, source.m_RootX, xform());
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        pick(kMaskFirstGoalBit + g, destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X, xform());
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        pick(kMaskFirstMuscleBit + m, destination.m_DoFArray[m], source.m_DoFArray[m], 0.0f);
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
    {
        pick(kMaskLeftFingersBit, destination.m_LeftHandPose.m_DoFArray[f],
             source.m_LeftHandPose.m_DoFArray[f], 0.0f);
        pick(kMaskRightFingersBit, destination.m_RightHandPose.m_DoFArray[f],
             source.m_RightHandPose.m_DoFArray[f], 0.0f);
    }
}

// The destination is cleared first, so it must not be one of the inputs. Muscles, translations and
// scales are plain weighted sums, which is why scale starts at 0 here; only the rotations are
// completed and normalised at the end.
void BlendHumanPoses(HumanPose& destination, const HumanPose* const* inputs, const float* weights, uint32_t n)
{
    const xform zero{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    destination.m_RootX = zero;
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        destination.m_GoalArray[g].m_X = zero;
    // The function ignores both arguments and returns 0, which uses the muscle walk to clear the
    // sums.
    CombineHumanMuscles(destination, destination, destination, [](float, float) { return 0.0f; });
    float total = 0;
    auto accumulate = [](xform& to, const xform& from, float w)
    {
        to.t = to.t + from.t * w;
        to.s = to.s + from.s * w;
        to.q = AddShortestPath(to.q, from.q, w);
    };
    for (uint32_t k = 0; k < n; ++k)
    {
        const float w = weights[k];
        total += w;
        CombineHumanMuscles(destination, destination, *inputs[k],
                            [w](float sum, float value) { return sum + w * value; });
        accumulate(destination.m_RootX, inputs[k]->m_RootX, w);
        for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
            accumulate(destination.m_GoalArray[g].m_X, inputs[k]->m_GoalArray[g].m_X, w);
    }
    // As with the motion records, the identity rotation takes the weight short of 1; a total above
    // 1 is clamped and leaves nothing to add.
    const float rest = 1.0f - BlendClamp01(total);
    auto finish = [rest](xform& x)
    {
        x.q.w += rest;
        x.q = NormalizeRotation(x.q);
    };
    finish(destination.m_RootX);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        finish(destination.m_GoalArray[g].m_X);
}

// Without inputs neither pose is written. Human poses are copied and blended whole here; the mask
// is applied later, when the layer goes onto the output.
void BlendClipHumanPoses(const HumanPose* const* inputs, const float* weights, uint32_t n,
                         HumanPose& destination, HumanPose* saved)
{
    if (n == 0)
        return;
    if (BlendIsCopy(n, weights))
        human::HumanPoseCopy(&destination, inputs[0], false);
    else
        BlendHumanPoses(destination, inputs, weights, n);
    if (saved != nullptr)
        human::HumanPoseCopy(saved, &destination, false);
}

// Values outside the mask keep what the lower layers gave, in contrast to CopyHumanPoseMasked,
// which resets them.
void OverrideLayerHumanPose(HumanPose& output, const HumanPose& layer, float weight,
                            const HumanPoseMask& mask)
{
    const bool full = weight >= 1.0f;
    ForEachMaskedMuscle(output, layer, mask,
                        [&](float& out, float value)
                        { out = full ? value : weight * value + (1.0f - weight) * out; });
    ForEachPoseXform(output, mask,
                     [&](xform& out, uint32_t goal)
                     {
                         const xform& value = LayerPoseXform(layer, goal);
                         out = full ? value : BlendXform(out, value, weight);
                     });
}

// Muscle values add up without a clamp, and the root and goals are composed with the layer's
// weighted transforms.
void AddLayerHumanPose(HumanPose& output, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    ForEachMaskedMuscle(output, layer, mask, [&](float& out, float value) { out += weight * value; });
    ForEachPoseXform(output, mask,
                     [&](xform& out, uint32_t goal)
                     { out = math::compose(out, WeightXform(LayerPoseXform(layer, goal), weight)); });
}

// Keeps two running poses: allLayers takes every layer with a positive weight, rootLayers only
// those whose mask has the root bit. Layer 0 starts both whatever its weight, so it must be
// applied before the others.
void BlendLayerHumanPose(const human::Human& human, const HumanPose& layerPose, const HumanPoseMask& mask,
                         uint32_t layerIndex, float weight, bool additive, HumanPose& allLayers,
                         HumanPose& rootLayers)
{
    if (layerIndex == 0)
    {
        CopyHumanPoseMasked(allLayers, layerPose, mask);
        CopyHumanPoseMasked(rootLayers, layerPose, mask);
        return;
    }
    // Written as a negation so that a NaN weight is skipped as well.
    if (!(weight > 0))
        return;
    // A hand the human does not have loses its finger bit, so higher layers leave those values
    // alone. Both finger bits belong to word1, hence the 32 taken off the shift.
    HumanPoseMask handMask = mask;
    if (!human.m_HasLeftHand)
        handMask.word1 &= ~(1u << (kMaskLeftFingersBit - 32));
    if (!human.m_HasRightHand)
        handMask.word1 &= ~(1u << (kMaskRightFingersBit - 32));
    auto apply = [&](HumanPose& pose)
    {
        if (additive)
            AddLayerHumanPose(pose, layerPose, weight, handMask);
        else
            OverrideLayerHumanPose(pose, layerPose, weight, handMask);
    };
    apply(allLayers);
    // Only finger bits were cleared above, so the layer's own mask still gives the right answer
    // for the root.
    if (HumanPoseMaskBitSet(mask, kMaskRootBit))
        apply(rootLayers);
}
} // namespace corvalt::animation
