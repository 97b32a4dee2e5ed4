// Mixing of animated values, motion records and human poses: clip slots into a layer and layers
// into the output, with defaults, masks, shortest-path rotations and the heaviest input for ints.

#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/Blending.h"
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"
#include "tests/Animation/PoseTestSupport.h"
#include "tests/Animation/RotationTestMath.h"
#include "tests/Animation/ValueStoreSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// The mask is two 32-bit words with bits numbered through both: bit 35 is bit 3 of word1. Bits not
// listed keep the state of a default mask.
HumanPoseMask MaskWithBits(std::initializer_list<uint32_t> bits)
{
    HumanPoseMask mask;
    for (uint32_t bit : bits)
        (bit < 32 ? mask.word0 : mask.word1) |= 1u << (bit % 32);
    return mask;
}
// The counterpart of MaskWithBits: it starts from the full mask and clears the given bits, so bit
// 34 clears bit 2 of word1.
HumanPoseMask MaskWithoutBits(std::initializer_list<uint32_t> bits)
{
    HumanPoseMask mask = kFullHumanPoseMask;
    for (uint32_t bit : bits)
        (bit < 32 ? mask.word0 : mask.word1) &= ~(1u << (bit % 32));
    return mask;
}

// Three inputs and defaults of one value of each type.
struct BlendFixture
{
    // Counts of positions, quaternions, scales, floats, ints and bools, in that order. It has to
    // be declared before the arrays, as their initializers call it and members are initialized in
    // order of declaration.
    ValueShape shape{1, 1, 1, 1, 1, 1};
    ValueArray& defaults = shape.NewValues();
    ValueArray* inputs[3] = {&shape.NewValues(), &shape.NewValues(), &shape.NewValues()};
    ValueArray& destination = shape.NewValues();
    ValueArrayMask& mask = shape.NewMask();

    BlendFixture()
    {
        SetMask(mask, true);
        // The defaults differ from the inputs in each value set here, even in the rotation axis,
        // so a share of them taken or left out by mistake changes the result.
        defaults.m_PositionValues[0] = {4, 0, -4, 0};
        defaults.m_QuaternionValues[0] = AxisAngle(0, 0, 1, 0.5f);
        defaults.m_ScaleValues[0] = {2, 2, 2, 0};
        defaults.m_FloatValues[0] = 10;
        defaults.m_IntValues[0] = -1;
        for (uint32_t k = 0; k < 3; ++k)
        {
            ValueArray& v = *inputs[k];
            // Each input can be told apart: position x is 1, 2, 3, the float is -1.5, -0.5, 0.5
            // and the int is 100, 101, 102.
            v.m_PositionValues[0] = {float(k + 1), 1, 0, 0};
            v.m_QuaternionValues[0] = AxisAngle(0, 1, 0, 0.4f * float(k + 1));
            v.m_ScaleValues[0] = {1, float(k + 1), 1, 0};
            v.m_FloatValues[0] = float(k) - 1.5f;
            v.m_IntValues[0] = int32_t(100 + k);
        }
        // Lets a test see whether blending writes bools, which it must leave as they are.
        destination.m_BoolValues[0] = true;
    }
    const ValueArray* const* Inputs() const { return inputs; }
};
} // namespace

TEST(Blending, ValuesAreWeightedSumsMadeUpByTheDefaults)
{
    struct Case
    {
        std::vector<float> weights;
        bool defaults;
        const char* why;
    };
    // In the first case the float is 0.25 · -1.5 + 0.25 · -0.5 = -0.5, and half of the default 10
    // brings it to 4.5. In the last case the weights sum to 1.3 and are not scaled back, which
    // gives -1.35.
    const Case cases[] = {
        {{0.25f, 0.25f}, true, "half of the defaults fills the missing weight"},
        {{0.25f, 0.25f}, false, "without defaults (additive) the sum stays at half length"},
        {{0.5f, 0.5f}, true, "weights summing to 1 leave the defaults out"},
        {{0.2f, 0.3f, 0.1f}, true, "three inputs"},
        {{0.7f, 0.6f}, true, "a total above 1 takes no defaults"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        BlendFixture f;
        const uint32_t n = uint32_t(c.weights.size());
        // Null defaults mean that a missing weight is not made up, as an additive layer needs it.
        BlendValueArrays(c.defaults ? &f.defaults : nullptr, f.destination, f.Inputs(), c.weights.data(), n,
                         f.mask);
        float total = 0;
        float4 position{0, 0, 0, 0}, scale{0, 0, 0, 0}, rotation{0, 0, 0, 0};
        float value = 0;
        for (uint32_t k = 0; k < n; ++k)
        {
            const float w = c.weights[k];
            total += w;
            position = position + f.inputs[k]->m_PositionValues[0] * w;
            scale = scale + f.inputs[k]->m_ScaleValues[0] * w;
            const float4 q = f.inputs[k]->m_QuaternionValues[0];
            // q and -q are the same rotation, so an input on the far side of the running sum is
            // subtracted. For the first input the sum is zero and the weight keeps its sign.
            rotation = rotation + q * (Dot(rotation, q) < 0 ? -w : w);
            value += w * f.inputs[k]->m_FloatValues[0];
        }
        if (c.defaults && total < 1)
        {
            // The defaults join last with the missing weight, and their rotation is turned to the
            // side of the sum of all inputs.
            const float rest = 1 - total;
            position = position + f.defaults.m_PositionValues[0] * rest;
            scale = scale + f.defaults.m_ScaleValues[0] * rest;
            const float4 q = f.defaults.m_QuaternionValues[0];
            rotation = rotation + q * (Dot(rotation, q) < 0 ? -rest : rest);
            value += rest * f.defaults.m_FloatValues[0];
        }
        ExpectNear4(f.destination.m_PositionValues[0], position, "position");
        ExpectNear4(f.destination.m_ScaleValues[0], scale, "scale");
        // The summed rotation is brought back to unit length, so missing weight does not shorten
        // it; positions, scales and floats keep their plain sums.
        ExpectNear4(f.destination.m_QuaternionValues[0], Unit(rotation), "rotation");
        EXPECT_NEAR(f.destination.m_FloatValues[0], value, 1e-5f);
        EXPECT_TRUE(f.destination.m_BoolValues[0]) << "bools are not blended";
    }
}

TEST(Blending, OppositeQuaternionsBlendAsOneRotation)
{
    BlendFixture f;
    const float4 q = AxisAngle(0.6f, 0, 0.8f, 1.3f);
    f.inputs[0]->m_QuaternionValues[0] = q;
    // Without the change of sign the two halves would cancel to a zero quaternion, which has no
    // direction to normalize.
    f.inputs[1]->m_QuaternionValues[0] = q * -1.0f;
    const float weights[2] = {0.5f, 0.5f};
    BlendValueArrays(nullptr, f.destination, f.Inputs(), weights, 2, f.mask);
    ExpectNear4(f.destination.m_QuaternionValues[0], q, "q and -q");
    // The same in a transform blend.
    xform a, b;
    a.q = q;
    b.q = q * -1.0f;
    // Blending two transforms has its own code path and must keep to the same rule.
    ExpectNear4(BlendXform(a, b, 0.5f).q, q, "BlendXform");
}

TEST(Blending, IntsTakeTheHeaviestInput)
{
    struct Case
    {
        std::vector<float> weights;
        uint32_t heaviest;
    };
    // Of equal weights the first wins, as 0.5 and 0.5 give index 1. In the last case the single
    // input weighs just 0.05, yet its int is taken and not the default -1.
    const Case cases[] = {{{0.3f, 0.5f, 0.5f}, 1}, {{0.6f, 0.2f}, 0}, {{0.1f, 0.2f, 0.7f}, 2}, {{0.05f}, 0}};
    for (const Case& c : cases)
    {
        BlendFixture f;
        const uint32_t got = BlendValueArrays(&f.defaults, f.destination, f.Inputs(), c.weights.data(),
                                              uint32_t(c.weights.size()), f.mask);
        // The return value is the index of the winning input, so a caller can make the same choice
        // for other values.
        EXPECT_EQ(got, c.heaviest);
        EXPECT_EQ(f.destination.m_IntValues[0], int32_t(100 + c.heaviest));
    }
}

TEST(Blending, ClipSlotsBlendCopyOrStandInTheFirstOutput)
{
    struct Case
    {
        std::vector<float> weights;
        bool firstOutput;
        bool additive;
        bool expectedInOutput;
        const char* why;
    };
    // The first output is a buffer that may already hold the result of clip 0. It is passed as
    // null where the clip's values lie in the input list.
    const Case cases[] = {
        {{}, false, false, false, "no clip: the defaults"},
        {{1.0f}, true, false, true, "one full clip standing in the first output"},
        {{1.0f}, false, false, false, "one full clip copied"},
        {{0.9999995f}, false, false, false, "within 1e-6 of 1 is a copy"},
        {{0.25f, 0.25f}, true, false, false, "a blend reads input 0 from the first output"},
        {{0.25f, 0.25f}, false, true, false, "an additive blend takes no defaults"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        BlendFixture f;
        ValueArray& first = f.shape.NewValues();
        // A value found in none of the inputs, so the result tells whether clip 0 was read from
        // this buffer or from the list.
        first.m_PositionValues[0] = {-8, -8, -8, 0};
        ValueArray& saved = f.shape.NewValues();
        ValueArrayMask& savedMask = f.shape.NewMask();
        // Switches the scale off in the layer mask to check that neither the result nor the saved
        // mask takes it in.
        f.mask.m_ScaleValues[0] = false;
        const uint32_t n = uint32_t(c.weights.size());
        // Returns true when the result is left standing in the first output and nothing needs
        // copying; the caller then has to read that buffer and not the destination.
        const bool inOutput =
            BlendClipValues(f.defaults, f.mask, f.Inputs(), c.weights.data(), n, f.destination, &saved,
                            &savedMask, c.firstOutput ? &first : nullptr, c.additive);
        EXPECT_EQ(inOutput, c.expectedInOutput);
        float4 expected{0, 0, 0, 0};
        if (n == 0)
            expected = f.defaults.m_PositionValues[0];
        else if (n == 1)
            expected = c.firstOutput ? first.m_PositionValues[0] : f.inputs[0]->m_PositionValues[0];
        else
        {
            float total = 0;
            for (uint32_t k = 0; k < n; ++k)
            {
                // With the first output given, position x is 0.25 · -8 + 0.25 · 2 + 0.5 · 4 = 0.5,
                // the last part coming from the defaults. The additive case without them gives
                // 0.25 · 1 + 0.25 · 2 = 0.75.
                const ValueArray& input = k == 0 && c.firstOutput ? first : *f.inputs[k];
                expected = expected + input.m_PositionValues[0] * c.weights[k];
                total += c.weights[k];
            }
            if (!c.additive)
                expected = expected + f.defaults.m_PositionValues[0] * (1 - total);
        }
        // The destination is not checked when the result stands in the first output, since its
        // values then carry no meaning.
        if (!inOutput)
            ExpectNear4(f.destination.m_PositionValues[0], expected, "result");
        // The saved copy must hold the result in each case, also when the destination was passed
        // over.
        ExpectNear4(saved.m_PositionValues[0], expected, "saved");
        EXPECT_TRUE(savedMask.m_PositionValues[0]);
        EXPECT_FALSE(savedMask.m_ScaleValues[0]);
        EXPECT_EQ(f.destination.m_ScaleValues[0], (float4{1, 1, 1, 1})) << "unmasked values are left alone";
    }
}

TEST(Blending, LayerValuesOverrideOrAddOnTheirBase)
{
    struct Case
    {
        float weight;
        bool additive;
        bool pending; // the base is the default
        const char* why;
    };
    // A pending value is one that no layer has written yet, so the layer is blended over the
    // default and not over what the output happens to hold.
    const Case cases[] = {
        {0.5f, false, false, "override half way; 0.5 is not above 0.5 for ints"},
        {0.51f, false, true, "override over the default; ints switch above 0.5"},
        {1.0f, false, false, "a full override takes the layer"},
        {0.25f, true, false, "additive"},
        {1.0f, true, true, "additive over the default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        BlendFixture f;
        ValueArray& output = *f.inputs[0];
        const ValueArray& layer = *f.inputs[2];
        ValueArrayMask& pending = f.shape.NewMask();
        SetMask(pending, c.pending);
        const ValueArray& base = c.pending ? f.defaults : output;
        // The base is copied before the call because it may be the output itself, which
        // BlendLayerValues overwrites in place.
        const float4 basePosition = base.m_PositionValues[0];
        const float4 baseRotation = base.m_QuaternionValues[0];
        const float4 baseScale = base.m_ScaleValues[0];
        const float baseFloat = base.m_FloatValues[0];
        const int32_t baseInt = base.m_IntValues[0];
        const float4 lp = layer.m_PositionValues[0], lq = layer.m_QuaternionValues[0],
                     ls = layer.m_ScaleValues[0];
        const float lf = layer.m_FloatValues[0];
        BlendLayerValues(f.defaults, layer, f.mask, c.weight, c.additive, output, pending);
        const float w = c.weight;
        float4 position, rotation, scale;
        float value;
        if (c.additive)
        {
            position = basePosition + lp * w;
            // A weighted rotation is made by scaling the vector part, keeping w and normalizing:
            // weight 0 gives the identity and weight 1 the whole rotation. It is multiplied on the
            // right, so it applies in the frame of the base.
            rotation = Hamilton(baseRotation, Unit({lq.x * w, lq.y * w, lq.z * w, lq.w}));
            scale = baseScale + ls * w;
            value = baseFloat + w * lf;
        }
        else if (w >= 1)
        {
            position = lp, rotation = lq, scale = ls, value = lf;
        }
        else
        {
            position = basePosition + (lp - basePosition) * w;
            // The layer's rotation is first moved to the side of the base, which keeps the
            // straight blend on the shorter way round.
            const float4 side = Dot(baseRotation, lq) < 0 ? lq * -1.0f : lq;
            rotation = Unit(baseRotation + (side - baseRotation) * w);
            scale = baseScale + (ls - baseScale) * w;
            // For the half-way override the base is -1.5 and the layer 0.5, which gives -0.5.
            value = w * lf + (1 - w) * baseFloat;
        }
        ExpectNear4(output.m_PositionValues[0], position, "position");
        ExpectNear4(output.m_QuaternionValues[0], rotation, "rotation");
        ExpectNear4(output.m_ScaleValues[0], scale, "scale");
        EXPECT_NEAR(output.m_FloatValues[0], value, 1e-5f);
        // Ints are switched and not added, also in an additive layer: at weight 0.25 the base
        // stays, at 1 the layer's int replaces it.
        EXPECT_EQ(output.m_IntValues[0], w > 0.5f ? layer.m_IntValues[0] : baseInt);
        // Once written, a value is no longer pending, so the next layer blends over the output and
        // not over the default again.
        EXPECT_FALSE(pending.m_PositionValues[0] || pending.m_FloatValues[0] || pending.m_IntValues[0]);
    }
}

TEST(Blending, MotionRecordsBlendTheirEnabledParts)
{
    MotionOutput a, b;
    a.m_GravityWeight = 1;
    b.m_GravityWeight = 0;
    a.m_DX.q = AxisAngle(0, 1, 0, 0.6f);
    b.m_DX.q = AxisAngle(0, 1, 0, -0.2f);
    a.m_DX.t = {1, 0, 0, 0};
    b.m_DX.t = {0, 0, 3, 0};
    a.m_PrevRootX.t = b.m_PrevRootX.t = {5, 5, 5, 0};
    a.m_MotionX.t = {2, 2, 2, 0};
    const MotionOutput* inputs[2] = {&a, &b};
    // The weights sum to 0.5, which separates a weighted mean from a plain weighted sum in the
    // checks below.
    const float weights[2] = {0.25f, 0.25f};
    struct Case
    {
        bool hasRootNode;
        bool hasHuman;
        HumanPoseMask mask;
        bool deltaPart, motionPart, previousPart;
        const char* why;
    };
    // The delta, meaning gravity weight and DX, needs a root-motion node or a human whose mask has
    // the root. The motion transform needs the node. The previous root needs a human with all leg
    // muscles enabled, with or without the root bit.
    const Case cases[] = {
        {true, false, HumanPoseMask{}, true, true, false, "a root-motion node"},
        {false, true, kFullHumanPoseMask, true, false, true, "a human with a full mask"},
        {false, true, MaskWithoutBits({27}), true, false, false, "fifteen of the sixteen leg muscles"},
        {false, true, MaskWithoutBits({kMaskRootBit}), false, false, true, "a human mask without the root"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        MotionOutput out;
        // Blending has to reset a part that is not enabled, so this -7 must become 0. The copy
        // further down starts from the same value and must keep it.
        out.m_PrevRootX.t = {-7, 0, 0, 0};
        BlendMotionRecords(out, inputs, weights, 2, c.hasRootNode, c.hasHuman, c.mask);
        if (c.deltaPart)
        {
            // The gravity weight is divided by the total, 0.25 / 0.5 = 0.5, while the translation
            // below stays a plain sum of 0.25 along x and 0.75 along z.
            EXPECT_FLOAT_EQ(out.m_GravityWeight, 0.5f) << "the weighted mean";
            ExpectNear4(out.m_DX.t, a.m_DX.t * 0.25f + b.m_DX.t * 0.25f, "DX t");
            float4 q = a.m_DX.q * 0.25f;
            q = q + b.m_DX.q * (Dot(q, b.m_DX.q) < 0 ? -0.25f : 0.25f);
            // The rotation gets its missing weight from the identity, whose one nonzero part is w.
            q.w += 0.5f; // half of the identity
            ExpectNear4(out.m_DX.q, Unit(q), "DX q");
        }
        else
        {
            EXPECT_EQ(out.m_GravityWeight, 0.0f);
            ExpectNear4(out.m_DX.q, {0, 0, 0, 0}, "DX untouched at its start");
        }
        ExpectNear4(out.m_MotionX.t, c.motionPart ? a.m_MotionX.t * 0.25f : float4{0, 0, 0, 0}, "motion");
        ExpectNear4(out.m_PrevRootX.t, c.previousPart ? float4{2.5f, 2.5f, 2.5f, 0} : float4{0, 0, 0, 0},
                    "previous");
        // A copy leaves what the mask does not enable.
        MotionOutput copy;
        copy.m_PrevRootX.t = {-7, 0, 0, 0};
        copy.m_GravityWeight = 0.125f;
        CopyMotionRecord(copy, a, c.hasRootNode, c.hasHuman, c.mask);
        const float4 previous = c.previousPart ? a.m_PrevRootX.t : float4{-7, 0, 0, 0};
        EXPECT_EQ(copy.m_PrevRootX.t, previous);
        EXPECT_EQ(copy.m_GravityWeight, c.deltaPart ? 1.0f : 0.125f);
    }
    // Bits 19 and 34 are the ends of the leg range, and 18 and 35 lie just outside it. The sixteen
    // bits cross from the first mask word into the second, so a test of one word would miss some.
    EXPECT_FALSE(HumanPoseMaskHasLegs(MaskWithoutBits({19})));
    EXPECT_FALSE(HumanPoseMaskHasLegs(MaskWithoutBits({34})));
    EXPECT_TRUE(HumanPoseMaskHasLegs(MaskWithoutBits({18, 35})));
}

TEST(Blending, LayerMotionOverridesOrAdds)
{
    MotionOutput base, layer;
    base.m_DX.t = {1, 0, 0, 0};
    base.m_DX.q = AxisAngle(0, 1, 0, 0.5f);
    base.m_GravityWeight = 0.2f;
    layer.m_DX.t = {0, 2, 0, 0};
    layer.m_DX.q = AxisAngle(1, 0, 0, 0.3f);
    layer.m_GravityWeight = 1;
    struct Case
    {
        uint32_t layerIndex;
        float weight;
        bool additive;
        const char* why;
    };
    // In the first case the weight 0.3 is ignored: the lowest layer has nothing below it to blend
    // with.
    const Case cases[] = {{0, 0.3f, false, "layer 0 copies"},
                          {1, 0, false, "no weight does nothing"},
                          {1, 0.5f, false, "override half way"},
                          {1, 1, false, "a full override copies"},
                          {1, 0.5f, true, "additive composes the weighted layer"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        MotionOutput out = base;
        // A root-motion node is given, so the delta is blended even though the human mask is
        // empty.
        BlendLayerMotion(layer, c.layerIndex, c.weight, c.additive, out, true, false, HumanPoseMask{});
        xform expected = base.m_DX;
        float gravity = base.m_GravityWeight;
        if (c.layerIndex == 0 || (c.weight >= 1 && !c.additive))
            expected = layer.m_DX, gravity = layer.m_GravityWeight;
        else if (c.weight > 0 && c.additive)
        {
            const float4 q = layer.m_DX.q;
            const float4 weightedQ = Unit({q.x * c.weight, q.y * c.weight, q.z * c.weight, q.w});
            // The layer moves in the frame of the base, so its weighted step is turned by the base
            // rotation first. Here the step is (0, 1, 0) and the turn is about y, which leaves it
            // unchanged, and the result is (1, 1, 0).
            expected.t = base.m_DX.t + math::rotate(base.m_DX.q, layer.m_DX.t * c.weight);
            expected.q = Hamilton(base.m_DX.q, weightedQ);
            // Gravity weights add up to 0.2 + 0.5 · 1 = 0.7; the override with the same weight
            // gives 0.6.
            gravity = base.m_GravityWeight + c.weight * layer.m_GravityWeight;
        }
        else if (c.weight > 0)
        {
            expected.t = base.m_DX.t + (layer.m_DX.t - base.m_DX.t) * c.weight;
            // No change of side is needed: the two rotations turn about different axes and both
            // have a positive w, so their dot product is positive.
            expected.q = Unit(base.m_DX.q + (layer.m_DX.q - base.m_DX.q) * c.weight);
            gravity = base.m_GravityWeight + (layer.m_GravityWeight - base.m_GravityWeight) * c.weight;
        }
        ExpectNear4(out.m_DX.t, expected.t, "t");
        ExpectNear4(out.m_DX.q, expected.q, "q");
        EXPECT_NEAR(out.m_GravityWeight, gravity, 1e-6f);
    }
}

TEST(Blending, HumanPosesBlendCopyAndMask)
{
    HumanPose a, b;
    a.m_RootX.t = {1, 0, 0, 0};
    a.m_RootX.q = AxisAngle(0, 1, 0, 0.8f);
    b.m_RootX.t = {0, 0, 1, 0};
    b.m_RootX.q = AxisAngle(0, 1, 0, -0.4f) * -1.0f; // the other side: blended on the shortest path
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
    {
        a.m_DoFArray[m] = 0.5f;
        b.m_DoFArray[m] = -0.25f;
    }
    a.m_LeftHandPose.m_DoFArray[3] = 1;
    const HumanPose* inputs[2] = {&a, &b};
    const float weights[2] = {0.5f, 0.25f};
    HumanPose out;
    BlendHumanPoses(out, inputs, weights, 2);
    // The result is 0.1875. The weights sum to 0.75, and muscles are neither divided by that nor
    // filled up.
    EXPECT_FLOAT_EQ(out.m_DoFArray[7], 0.5f * 0.5f - 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(out.m_LeftHandPose.m_DoFArray[3], 0.5f);
    ExpectNear4(out.m_RootX.t, {0.5f, 0, 0.25f, 0}, "root t");
    // Each input scale is 1, so the sum equals the total weight of 0.75; unlike the rotation, the
    // scale gets nothing for the missing quarter.
    ExpectNear4(out.m_RootX.s, {0.75f, 0.75f, 0.75f, 0.75f}, "scales are summed with the weights");
    float4 q = a.m_RootX.q * 0.5f;
    q = q + b.m_RootX.q * (Dot(q, b.m_RootX.q) < 0 ? -0.25f : 0.25f);
    // The missing quarter goes to the identity rotation.
    q.w += 0.25f;
    ExpectNear4(out.m_RootX.q, Unit(q), "root q");

    // A mask without the root resets it; the enabled muscles are copied, the others reset.
    HumanPose masked = a;
    masked.m_RootX.t = {9, 9, 9, 0};
    // The source is b, while the target starts as a copy of a with other values in it, so a part
    // that is reset can be told from one that is left alone.
    CopyHumanPoseMasked(masked, b, MaskWithBits({kMaskFirstMuscleBit + 2, kMaskFirstGoalBit + 1}));
    EXPECT_EQ(masked.m_RootX, xform());
    EXPECT_EQ(masked.m_DoFArray[2], -0.25f);
    EXPECT_EQ(masked.m_DoFArray[3], 0.0f);
    EXPECT_EQ(masked.m_GoalArray[1].m_X, b.m_GoalArray[1].m_X);
    // The finger held 1 before the call; its bit is not in the mask, so it is cleared.
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[3], 0.0f);
}

TEST(Blending, AnOverrideLayerLeavesTheFingersOfAMissingHand)
{
    struct Case
    {
        bool hasLeftHand;
        bool additive;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
    {
        SCOPED_TRACE(::testing::Message() << "left hand " << c.hasLeftHand << " additive " << c.additive);
        human::Human human;
        human.m_HasLeftHand = c.hasLeftHand;
        human.m_HasRightHand = true;
        HumanPose all, roots, layer;
        for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
        {
            all.m_LeftHandPose.m_DoFArray[f] = roots.m_LeftHandPose.m_DoFArray[f] = 0.2f;
            // The layer's fingers are far from the 0.2 below them, so a write to a missing hand
            // would show clearly.
            layer.m_LeftHandPose.m_DoFArray[f] = 1.0f;
        }
        all.m_DoFArray[0] = roots.m_DoFArray[0] = 0.5f;
        layer.m_DoFArray[0] = -0.5f;
        // The mask holds the left fingers and the first muscle but not the root, which is what
        // keeps the layer out of the second pose.
        const HumanPoseMask mask = MaskWithBits({kMaskLeftFingersBit, kMaskFirstMuscleBit});
        BlendLayerHumanPose(human, layer, mask, 1, 0.5f, c.additive, all, roots);
        // With a left hand the additive layer gives 0.2 + 0.5 = 0.7 and the override 0.5 + 0.1 =
        // 0.6. Without one the finger stays at 0.2 in both modes.
        const float finger = c.hasLeftHand ? (c.additive ? 0.2f + 0.5f : 0.5f * 1.0f + 0.5f * 0.2f) : 0.2f;
        EXPECT_FLOAT_EQ(all.m_LeftHandPose.m_DoFArray[5], finger);
        // The muscle does not depend on the hand: 0.5 of the layer's -0.5 added to 0.5 gives 0.25,
        // and the half-way override meets at 0.
        EXPECT_FLOAT_EQ(all.m_DoFArray[0], c.additive ? 0.5f - 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(roots.m_DoFArray[0], 0.5f) << "the root layers' pose takes only layers with the root";
    }
}

TEST(Blending, BoundValuesWriteTheSkeletonPoseOutsideTheHuman)
{
    // Four nodes from node 1 on: node 2 belongs to the human; node 3 has no position or scale value.
    ValueShape shape{3, 3, 3, 0, 0};
    ValueArray& values = shape.NewValues();
    for (uint32_t i = 0; i < 3; ++i)
    {
        values.m_PositionValues[i] = {float(i + 1), 0, 0, 0};
        values.m_QuaternionValues[i] = AxisAngle(0, 1, 0, 0.1f * float(i + 1));
        values.m_ScaleValues[i] = {1, float(i + 2), 1, 1};
    }
    std::vector<skeleton::Node> nodes(4);
    std::vector<uint32_t> ids;
    std::vector<skeleton::Axes> axes;
    skeleton::Skeleton skeleton;
    BindSkeleton(skeleton, nodes, ids, axes);
    xform fallback;
    fallback.t = {-1, -1, -1, 0};
    fallback.s = {3, 3, 3, 1};
    // The written pose starts as identity transforms, which differ from both the values and the
    // default pose, so an untouched node can be recognized.
    std::vector<xform> defaults(4, fallback), written(4);
    skeleton::SkeletonPose defaultPose, pose;
    BindPose(defaultPose, defaults);
    BindPose(pose, written);
    // Three slots for each node: position, quaternion and scale. For node 3 the position slot is
    // -1, and scale slot 7 lies outside the three scales; both fall back to the default pose,
    // while its quaternion slot 2 is used.
    const int32_t triples[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, -1, 2, 7};
    // One entry per skeleton node; 0 or more marks a node of the human, here node 2.
    const int32_t humanNodes[4] = {-1, -1, 5, -1};
    // The last argument is the first node to write, so node 0 is skipped although its slots are
    // valid.
    ValueArray::CopyToSkeletonPose(skeleton, defaultPose, values, triples, pose, humanNodes, 1);
    EXPECT_EQ(written[0], xform()) << "the root is left to others";
    EXPECT_EQ(written[1].t, values.m_PositionValues[1]);
    EXPECT_EQ(written[1].q, values.m_QuaternionValues[1]);
    EXPECT_EQ(written[1].s, values.m_ScaleValues[1]);
    EXPECT_EQ(written[2], xform()) << "a human node is left to the retargeting";
    EXPECT_EQ(written[3].t, fallback.t) << "no value: the default pose";
    EXPECT_EQ(written[3].q, values.m_QuaternionValues[2]);
    EXPECT_EQ(written[3].s, fallback.s) << "a slot outside its section reads the default pose";
}

TEST(Blending, CurveDrivenParametersTakeTheirCurvesOfTheSameType)
{
    // Both shapes hold two floats and one int, but the animated side has a position in front, so
    // its descriptor numbers are shifted against those of the parameters.
    ValueShape animated{1, 0, 0, 2, 1, 1};
    ValueShape parameters{0, 0, 0, 2, 1, 2};
    ValueArray& curves = animated.NewValues();
    ValueArray& values = parameters.NewValues();
    curves.m_FloatValues[0] = 1.5f;
    curves.m_FloatValues[1] = -2;
    curves.m_IntValues[0] = 9;
    curves.m_BoolValues[0] = true;
    // Set so that a write from the position curve could be seen; the value has to survive.
    values.m_FloatValues[1] = 4;
    // Parameters: float 0, float 1, int 0, bool 0, bool 1 (descriptors 0 to 4); animated values:
    // position 0, float 0, float 1, int 0, bool 0 (descriptors 0 to 4).
    const int32_t map[5] = {2, 0, 3, 4, -1};
    // The map is indexed by parameter descriptor and holds the descriptor of the curve. Float 0
    // maps to 2, which is float 1 on the animated side, and becomes -2. Float 1 maps to a position
    // and is skipped for its type, and -1 leaves the last bool undriven.
    CopyCurveDrivenParameters(animated.constant, curves, parameters.constant, values, map);
    EXPECT_EQ(values.m_FloatValues[0], -2.0f);
    EXPECT_EQ(values.m_FloatValues[1], 4.0f) << "a position curve does not drive a float";
    EXPECT_EQ(values.m_IntValues[0], 9);
    EXPECT_TRUE(values.m_BoolValues[0]);
    EXPECT_FALSE(values.m_BoolValues[1]);
}
