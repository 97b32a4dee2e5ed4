// A state's leaves evaluated into clip slots: which leaves take a slot, their final weights and
// clip-list entries, the gravity weight of their motion, and the additive and loop-blend steps.

#include "Runtime/Animation/corvalt/animation/ClipEvaluation.h"
#include "tests/Animation/LayerEvaluationSupport.h"
#include "tests/Animation/RotationTestMath.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
struct ExpectedSlot
{
    uint32_t clip;
    float weight;
};

// Layer 0's current state as the test set it, at state weight 1; returns the slots used.
uint32_t EvaluateSingleLeaf(LayerEvaluationFixture& f, bool additive)
{
    float weight = 0;
    uint32_t counter = 0;
    EvaluateStateClips(f.bindings, f.input, 0, additive, true, counter, f.scratch, nullptr, *f.clipMemories, &weight,
                       1);
    return counter;
}

void ExpectSlotValues(const ValueArray& values, uint32_t clip, float clipTime)
{
    for (uint32_t c = 0; c < kEvaluatedFloats; ++c)
        EXPECT_FLOAT_EQ(values.m_FloatValues[c], EvaluatedClipValue(clip, c, clipTime)) << "clip " << clip << " curve " << c;
}
} // namespace

TEST(ClipEvaluation, LeavesTakeSlotsWithTheirWeightsAndClipListEntries)
{
    struct Case
    {
        const char* why;
        bool noStateMachine;
        std::vector<LayerEvaluationFixture::LeafPlan> leaves;
        float stateWeight;
        bool firstValues;
        std::vector<ExpectedSlot> expected;
    };
    const Case cases[] = {
        {"a layer without state machine writes nothing", true, {{0, 1}}, 1, false, {}},
        {"a motion set without leaves writes nothing", false, {}, 1, false, {}},
        {"a leaf of 0.3 in a state of 0.5 weighs 0.15", false, {{0, 0.3f}, {1, 0.7f}}, 0.5f, false,
         {{0, 0.15f}, {1, 0.35f}}},
        {"an unresolved clip takes no slot", false, {{0, 0.5f}, {2, 0.2f}, {1, 0.3f}}, 1, false,
         {{0, 0.5f}, {1, 0.3f}}},
        {"the first slot's values go to the first output", false, {{3, 0.6f}, {4, 0.4f}}, 1, true,
         {{3, 0.6f}, {4, 0.4f}}},
    };
    const float time = 0.4f, previousTime = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f;
        f.set->m_Clips[2].m_Clip = nullptr;
        if (c.noStateMachine)
            f.Layer(0).m_StateMachineIndex = LayerConstant::kNoStateMachine;
        f.SetLeaves(f.Output(0).m_Current, 0, c.leaves, time, previousTime);
        std::vector<float> weights(f.Slots().m_Count, -1.0f);
        uint32_t counter = 0;
        EvaluateStateClips(f.bindings, f.input, 0, false, true, counter, f.scratch,
                           c.firstValues ? f.output.m_Values : nullptr, *f.clipMemories, weights.data(), c.stateWeight);
        ASSERT_EQ(counter, c.expected.size());
        ASSERT_EQ(f.scratch.m_ControllerScratch->m_ClipListCount, c.expected.size());
        for (uint32_t k = 0; k < c.expected.size(); ++k)
        {
            const ExpectedSlot& e = c.expected[k];
            EXPECT_FLOAT_EQ(weights[k], e.weight);
            const ValueArray& values = c.firstValues && k == 0 ? *f.output.m_Values : *f.Slots().m_Values[k];
            ExpectSlotValues(values, e.clip, time);
            const ClipListEntry& entry = f.scratch.m_ControllerScratch->m_ClipList[k];
            EXPECT_EQ(entry.m_ClipID, 900 + e.clip);
            EXPECT_EQ(entry.m_LayerIndex, 0u);
            EXPECT_FLOAT_EQ(entry.m_Weight, e.weight);
            EXPECT_FLOAT_EQ(entry.m_Time, time);
            EXPECT_FLOAT_EQ(entry.m_PreviousTime, previousTime);
        }
        EXPECT_EQ(weights[c.expected.size()], -1.0f) << "a weight written past the used slots";
        if (c.firstValues)
            EXPECT_EQ(f.Slots().m_Values[0]->m_FloatValues[0], 0.0f) << "slot 0 left alone";
    }
}

TEST(ClipEvaluation, GravityWeightComesFromItsCurveOrTheLoopBlendHeightFlag)
{
    struct Case
    {
        const char* why;
        bool loopBlendPositionY;
        int32_t gravitySlot;
        bool clipDrivesGravity;
        bool additive;
        float expected; // NAN: the clip's own value
    };
    const Case cases[] = {
        {"no gravity curve, loop blend height set: exactly 1", true, -1, false, false, 1.0f},
        {"no gravity curve, loop blend height clear: 0", false, -1, false, false, 0.0f},
        {"a gravity value the clip does not drive falls back to the flag", true, 2, false, false, 1.0f},
        {"a driven gravity value wins over the flag", true, 2, true, false, NAN},
        {"additive layers also take the flag", true, -1, false, true, 1.0f},
    };
    const float time = 0.6f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f(0);
        f.clips[5]->m_LoopBlendPositionY = c.loopBlendPositionY;
        f.set->m_GravityWeightSlot = c.gravitySlot;
        if (!c.clipDrivesGravity)
            f.floatCurves[5][2] = -1;
        f.RebuildMaps();
        f.SetLeaves(f.Output(0).m_Current, 0, {{5, 1}}, time);
        ASSERT_EQ(EvaluateSingleLeaf(f, c.additive), 1u);
        const MotionOutput& motion = *f.Slots().m_Motions[0];
        const float expected = std::isnan(c.expected) ? EvaluatedClipValue(5, 2, time) : c.expected;
        EXPECT_EQ(motion.m_GravityWeight, expected);
        EXPECT_EQ(motion.m_DX, xform{}) << "a clip without motion curves does not move";
    }
}

TEST(ClipEvaluation, AdditiveValuesAreRelativeToTheStartAndLoopBlendMeetsItself)
{
    struct Case
    {
        const char* why;
        bool additive;
        bool loop;
        bool loopBlend;
        float time;
    };
    const Case cases[] = {
        {"additive: the value less the clip's start", true, false, false, 0.7f},
        {"additive at the start is zero", true, false, false, 0.0f},
        {"loop blend at normalized 0", false, true, true, 0.0f},
        {"loop blend at normalized 0.5", false, true, true, 0.5f},
        {"loop blend at normalized 1 meets its start", false, true, true, 1.0f},
        {"looping without loop blend keeps the sampled value", false, true, false, 0.5f},
    };
    const uint32_t clip = 6;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f;
        f.clips[clip]->m_LoopTime = c.loop;
        f.clips[clip]->m_LoopBlend = c.loopBlend;
        f.SetLeaves(f.Output(0).m_Current, 0, {{clip, 1}}, c.time);
        ASSERT_EQ(EvaluateSingleLeaf(f, c.additive), 1u);
        // A looping clip at normalized 1 wraps to its start; the blend then shifts by n (stop - start).
        const float n = c.loop ? c.time - std::floor(c.time) : c.time;
        for (uint32_t k = 0; k < kEvaluatedFloats; ++k)
        {
            const float start = EvaluatedClipValue(clip, k, 0), stop = EvaluatedClipValue(clip, k, 1);
            float expected = EvaluatedClipValue(clip, k, n);
            if (c.additive)
                expected -= start;
            if (c.loop && c.loopBlend)
                expected += n * (start - stop);
            EXPECT_NEAR(f.Slots().m_Values[0]->m_FloatValues[k], expected, 1e-5f) << "curve " << k;
        }
    }
}

TEST(ClipEvaluation, AdditiveHumanoidClipsAreRelativeToTheirFirstFrame)
{
    struct Case
    {
        const char* why;
        bool additive;
        float time;
    };
    const Case cases[] = {
        {"additive: muscles less the first frame's", true, 0.6f},
        {"additive at the first frame: no change", true, 0.0f},
        {"override: the sampled muscles", false, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f(-1, true);
        f.SetLeaves(f.Output(0).m_Current, 0, {{kEvaluatedHumanClip, 1}}, c.time);
        ASSERT_EQ(EvaluateSingleLeaf(f, c.additive), 1u);
        const HumanPose& pose = *f.Slots().m_HumanPoses[0];
        for (uint32_t m = 0; m < kEvaluatedMuscles; ++m)
        {
            const float expected = EvaluatedMuscleValue(m, c.time) - (c.additive ? EvaluatedMuscleValue(m, 0) : 0);
            EXPECT_NEAR(pose.m_DoFArray[m], expected, 1e-5f) << "muscle " << m;
        }
        EXPECT_EQ(pose.m_DoFArray[kEvaluatedMuscles], 0.0f) << "a muscle without a curve";
        if (!c.additive)
            continue;
        for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
            EXPECT_EQ(pose.m_GoalArray[g].m_X, xform{}) << "goal " << g;
        const MotionOutput& motion = *f.Slots().m_Motions[0];
        EXPECT_EQ(motion.m_DX, xform{});
        EXPECT_EQ(motion.m_MotionX, xform{});
        EXPECT_EQ(motion.m_GravityWeight, 0.0f) << "no gravity curve and no loop blend height";
    }
}

TEST(ClipEvaluation, TheRootMotionBoneKeepsItsGlobalTransformUnderTheMotion)
{
    // The generic sample avatar: a root-motion chain of the root and the bone (avatar node 1), whose
    // position and rotation are bound to value 0 of each section.
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildSampleAvatar(allocator, false);
    ValueShape shape(1, 1, 0, 0, 0);
    const int32_t skeletonBindings[9] = {-1, -1, -1, 0, 0, -1, -1, -1, -1};
    ControllerBindings bindings;
    bindings.m_Avatar = avatar;
    bindings.m_SkeletonBindings = skeletonBindings;
    AnimatorScratch scratch;
    scratch.m_RootMotionPose[0] = CreateSkeletonPose(*avatar->m_RootMotionSkeleton, allocator);
    scratch.m_RootMotionPose[1] = CreateSkeletonPose(*avatar->m_RootMotionSkeleton, allocator);

    struct Case
    {
        const char* why;
        float4 motionT;
        float yaw;
    };
    const Case cases[] = {
        {"no motion leaves the bone", {0, 0, 0, 0}, 0},
        {"a translation is taken off the bone", {1, 0, -2, 0}, 0},
        {"a turn and a translation", {0.5f, 0.1f, 3, 0}, 0.8f},
    };
    xform bone;
    bone.t = {2, 1, 0.5f, 0};
    bone.q = AxisAngle(1, 0, 0, 0.3f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ValueArray& values = shape.NewValues();
        values.m_PositionValues[0] = bone.t;
        values.m_QuaternionValues[0] = bone.q;
        xform motion;
        motion.t = c.motionT;
        motion.q = AxisAngle(0, 1, 0, c.yaw);
        TransferRootMotionBone(bindings, motion, values, scratch);
        // The bone's global transform was the root's identity composed with it; under the motion it
        // keeps that: local = motion⁻¹ ∘ bone.
        const xform expected = Compose(Inverse(motion), bone);
        ExpectNear4(values.m_PositionValues[0], expected.t, "position", 1e-5f);
        ExpectSameRotation(values.m_QuaternionValues[0], expected.q, 1e-5f);
    }
}
