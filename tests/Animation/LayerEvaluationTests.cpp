// The layer pass: layers sampled and mixed in order into the animator's values (a single clip,
// override and additive layers, a synchronised layer in transition, a transition interrupted out of
// last frame's result), the feet speeds of a clip slot and the feet pivot weight, and the float
// path's one pass per clip against the clip slots.

#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/Blending.h"
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"
#include "Runtime/Animation/corvalt/animation/LayerEvaluation.h"
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"
#include "tests/Animation/LayerEvaluationSupport.h"
#include "tests/Animation/RotationTestMath.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// All bits set, so it equals none of the clip indices the cases use. Code checks for it before
// indexing floatCurves or asking for a clip's value.
constexpr uint32_t kNoClip = ~0u;
using Drives = std::array<int16_t, kEvaluatedFloats>;

// One layer of a case: the clip its only state plays (or none), the floats it drives, its weight.
struct LayerPlay
{
    // A layer left as {} in a case keeps this value. It gets no leaves and must leave the running
    // result as it found it.
    uint32_t clip = kNoClip;
    // Entry v names the clip's curve that drives float v, and -1 means the clip leaves that float
    // alone. The expected values below are looked up by v and not by the entry, so a case may use
    // only v or -1 in place v.
    Drives drives{-1, -1, -1};
    float weight = 1;
};

// Machine 0 in a transition at the blend factor, every state playing nothing yet.
StateMachineOutput& StartTransition(LayerEvaluationFixture& f, float blendFactor)
{
    // Clearing comes first because it wipes leaves: callers set theirs on the returned output
    // afterwards. Called after SetLeaves, this would leave the transition with nothing to play.
    f.ClearLeaves();
    f.Machine(0).m_InTransition = true;
    f.Output(0).m_BlendFactor = blendFactor;
    return f.Output(0);
}

// Mirrors the defaults the fixture gives the animator: -100, -101 and -102 for floats 0, 1 and 2.
// They differ per float, so a default taken from the wrong index shows up as a wrong value.
float Default(uint32_t c)
{
    return -100.0f - float(c);
}
} // namespace

// The expected value of each float is built by the same fold the pass has to perform: start from
// the default, let layer 0 replace it, move towards the override by its weight, then add the
// additive layer's change. A layer that does not drive a float is skipped for that float alone.
TEST(LayerEvaluation, LayersMixInOrderOverTheDefaults)
{
    struct Case
    {
        const char* why;
        LayerPlay base, overriding, additive;
    };
    // Partial sets of driven floats let one case check both a float that a layer changes and one
    // it must pass through untouched.
    const Drives first2{0, 1, -1}, onlyFirst{0, -1, -1}, firstAndLast{0, -1, 2}, onlySecond{-1, 1, -1};
    // The three layers use different clips (0, 9 and 10) because the drives are stored per clip:
    // two layers sharing a clip would overwrite each other's drives.
    const Case cases[] = {
        {"a single clip: its values, the rest defaults", {0, first2}, {}, {}},
        {"override 0.5 halves what it writes, keeps layer 0 elsewhere", {0, first2}, {9, onlyFirst, 0.5f}, {}},
        {"override over a value no earlier layer wrote starts from the default", {0, first2},
         {9, firstAndLast, 0.5f}, {}},
        {"a full override replaces", {0, first2}, {9, onlyFirst, 1.0f}, {}},
        {"additive adds its weighted change from the clip's start", {0, first2}, {}, {10, onlySecond, 0.75f}},
        {"override, then additive", {0, first2}, {9, firstAndLast, 0.25f}, {10, first2, 0.5f}},
        {"nothing plays: every value is its default", {}, {}, {}},
    };
    const float time = 0.3f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f;
        f.ClearLeaves();
        const LayerPlay plays[] = {c.base, c.overriding, c.additive};
        for (uint32_t l = 0; l < 3; ++l)
        {
            // Layers 0, 1 and 2 play machines 0, 1 and 2.
            if (plays[l].clip != kNoClip)
            {
                f.floatCurves[plays[l].clip] = plays[l].drives;
                // One leaf of weight 1 in motion set 0, so the layer's own result is the clip's
                // value and only the layer weight scales it.
                f.SetLeaves(f.Output(l).m_Current, 0, {{plays[l].clip, 1}}, time);
            }
            f.controllerMemory->m_LayerWeights.Get()[l] = plays[l].weight;
        }
        // Runs once all drives of the case are stored, since the maps follow floatCurves.
        // Evaluating before this would use the maps of the old drives.
        f.RebuildMaps();
        f.input.m_DeltaTime = 0.02f;
        EvaluateLayers(f.bindings, f.input, f.output, *f.memory, f.scratch, *f.clipMemories);

        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        {
            // Worked through for "override, then additive": float 1 is not driven by the override,
            // so it is layer 0's value plus half the additive change. Float 2 is not driven by
            // layer 0 or the additive layer, so it goes a quarter of the way from -102 to clip 9's
            // value.
            float expected = Default(v);
            if (c.base.clip != kNoClip && c.base.drives[v] >= 0)
                expected = EvaluatedClipValue(c.base.clip, v, time);
            if (c.overriding.clip != kNoClip && c.overriding.drives[v] >= 0)
                expected += (EvaluatedClipValue(c.overriding.clip, v, time) - expected) * c.overriding.weight;
            // An additive clip counts by its difference from its own value at time 0, so at time 0
            // it would add nothing whatever its weight.
            if (c.additive.clip != kNoClip && c.additive.drives[v] >= 0)
                expected += c.additive.weight * (EvaluatedClipValue(c.additive.clip, v, time) -
                                                 EvaluatedClipValue(c.additive.clip, v, 0));
            // Near -100 neighbouring floats are about 7.6e-6 apart, so this tolerance leaves room
            // for several roundings but not for a wrong weight.
            EXPECT_NEAR(f.output.m_Values->m_FloatValues[v], expected, 1e-4f) << "value " << v;
        }
    }
}

// Layers 0 and 3 read the same machine but different motion sets of its states. The synchronised
// layer's effective weight is its layer weight times the auto weight: 0.25 × 0.6 = 0.15 with the
// clip in the current state, 0.25 × 0.4 = 0.1 with it in the next.
TEST(LayerEvaluation, ASynchronisedLayerInTransitionFollowsItsMotionSet)
{
    // Machine 0 goes from a state to another at blend factor 0.4; layer 0 plays its motion set 0,
    // the synchronised layer 3 (weight 0.25) its motion set 1, where only one of the states has a clip.
    struct Case
    {
        const char* why;
        // Chooses which side of the transition gets motion set 1's only leaf; the other side has
        // none for that set.
        bool currentHasSyncedClip;
        float autoWeight; // what the machine gives a motion set with clips on one side only
    };
    const float blendFactor = 0.4f, time = 0.5f, syncedWeight = 0.25f;
    const Case cases[] = {
        {"the synchronised clip in the current state", true, 1 - blendFactor},
        {"the synchronised clip in the next state", false, blendFactor},
    };
    const uint32_t currentClip = 0, nextClip = 4, syncedClip = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f;
        // Has to precede the SetLeaves calls, because it clears the leaves of the fixture.
        StateMachineOutput& output = StartTransition(f, blendFactor);
        StateMachineMemory& machine = f.Machine(0);
        f.SetLeaves(output.m_Current, 0, {{currentClip, 1}}, time);
        f.SetLeaves(output.m_Next, 0, {{nextClip, 1}}, time);
        f.SetLeaves(c.currentHasSyncedClip ? output.m_Current : output.m_Next, 1, {{syncedClip, 1}}, time);
        // Indexed by motion set, not by layer. The test writes it by hand, as it runs only the
        // layer pass and no state machine update that would fill it in.
        machine.m_MotionSetAutoWeightArray.Get()[1] = c.autoWeight;
        f.controllerMemory->m_LayerWeights.Get()[3] = syncedWeight;
        EvaluateLayers(f.bindings, f.input, f.output, *f.memory, f.scratch, *f.clipMemories);

        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        {
            // Layer 0 has a clip on both sides, so its weights are 0.6 and 0.4, they sum to 1 and
            // no default enters.
            const float base = (1 - blendFactor) * EvaluatedClipValue(currentClip, v, time) +
                               blendFactor * EvaluatedClipValue(nextClip, v, time);
            // The clip's full value, without the blend factor: the empty side does not pull the
            // layer towards the defaults. It is accounted for by the auto weight in the next line,
            // which lowers how far the layer overrides the base.
            const float synced = EvaluatedClipValue(syncedClip, v, time);
            const float expected = base + (synced - base) * syncedWeight * c.autoWeight;
            EXPECT_NEAR(f.output.m_Values->m_FloatValues[v], expected, 1e-4f) << "value " << v;
        }
        // A layer in transition keeps its result for a transition that interrupts this one.
        const BlendingState& saved = f.controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get()[3];
        EXPECT_NEAR(saved.m_DynamicValuesBlending->m_FloatValues[0], EvaluatedClipValue(syncedClip, 0, time), 1e-4f);
    }
}

// The saved values take the place of the current state's clips, and the result is then written
// back to the same state. For float 0 in the last case that gives 0.4 × 5.5 + 0.6 × -100 = -57.8,
// both as output and as the new saved value.
TEST(LayerEvaluation, AnInterruptedTransitionBlendsFromLastFramesResult)
{
    struct Case
    {
        const char* why;
        float blendFactor;
        // Without a clip in the next state, its share of the blend has nothing to sample and goes
        // to the defaults.
        bool nextHasClip;
    };
    const Case cases[] = {
        {"a third of the way into the new transition", 0.3f, true},
        {"at its start the saved result alone", 0.0f, true},
        {"into a state without clips the saved result fades to the defaults", 0.6f, false},
    };
    const float time = 0.2f;
    const uint32_t currentClip = 0, nextClip = 7;
    // Not taken from a clip, so the saved result can be told apart from a fresh sampling of the
    // current state.
    const float saved[kEvaluatedFloats] = {5.5f, -2.0f, 8.25f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f;
        StateMachineOutput& output = StartTransition(f, c.blendFactor);
        // Set in addition to m_InTransition from StartTransition. This flag is what makes the pass
        // read the saved state in place of the current leaves.
        f.Machine(0).m_InInterruptedTransition = true;
        // The current state still has a playing clip on purpose: its value does not appear in the
        // expected result, so sampling it by mistake would fail the test.
        f.SetLeaves(output.m_Current, 0, {{currentClip, 1}}, time);
        if (c.nextHasClip)
            f.SetLeaves(output.m_Next, 0, {{nextClip, 1}}, time);
        // A reference into the controller memory: it is the input of the evaluation here and holds
        // its saved result afterwards, so the loop below checks the updated contents.
        BlendingState& state = f.controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get()[0];
        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        {
            state.m_DynamicValuesBlending->m_FloatValues[v] = saved[v];
            // The mask says which saved floats hold a value. All three are marked, so each takes
            // part in the blend and none falls back to its default.
            state.m_DynamicValuesBlendingMask->m_FloatValues[v] = true;
        }
        EvaluateLayers(f.bindings, f.input, f.output, *f.memory, f.scratch, *f.clipMemories);

        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        {
            // The saved result stands for the current state; the defaults make up a total below 1.
            const float next = c.nextHasClip ? EvaluatedClipValue(nextClip, v, time) : Default(v);
            const float expected = (1 - c.blendFactor) * saved[v] + c.blendFactor * next;
            EXPECT_NEAR(f.output.m_Values->m_FloatValues[v], expected, 1e-4f) << "value " << v;
            EXPECT_NEAR(state.m_DynamicValuesBlending->m_FloatValues[v], expected, 1e-4f)
                << "this frame's result is saved for the next interruption";
        }
    }
}

// Left foot: 1.3 + 0.1 - 1 = 0.4 moved in 0.5, a speed of 0.8. Right foot: -1.1 + 0.1 + 1 = 0, so
// the motion delta cancels its goal's offset. Leaving the delta out would give 0.6 for the left
// foot and a false speed of 0.2 for the right.
TEST(LayerEvaluation, FeetSpeedsAreZeroWithoutAStepAndMaximaOtherwise)
{
    // The left foot's goal moves 0.3 along x from where it was and turns 0.2 rad about y; the right
    // foot stays. The motion delta moves everything 0.1 further along x.
    MotionOutput motion;
    motion.m_DX.t = {0.1f, 0, 0, 0};
    motion.m_PrevLeftFootX.t = {1, 0, 0, 0};
    motion.m_PrevRightFootX.t = {-1, 0, 0, 0};
    HumanPose pose;
    pose.m_GoalArray[0].m_X.t = {1.3f, 0, 0, 0};
    pose.m_GoalArray[0].m_X.q = AxisAngle(0, 1, 0, 0.2f);
    pose.m_GoalArray[1].m_X.t = {-1.1f, 0, 0, 0};
    struct Case
    {
        const char* why;
        float deltaTime;
        // The speeds already held before the call. AccumulateFeetSpeeds updates them in place and
        // keeps the larger of old and new for each component, so several slots can be fed in turn.
        float4 before;
        float4 expected;
    };
    const float dt = 0.5f;
    // Comparisons with a NaN are false, so a guard written as "step <= 0" lets it through to the
    // division. Its case pins down that the speeds stay as they were; a NaN result would also fail
    // EXPECT_NEAR.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A turn of 0.2 has sin(0.1) and cos(0.1) as the quaternion's y and w. The arc tangent of
    // their ratio gives back the half angle, twice that is 0.2, and over the step of 0.5 it makes
    // 0.4 rad per unit of time.
    const float leftRotation = 2 * std::atan(std::sin(0.1f) / std::cos(0.1f)) / dt;
    const Case cases[] = {
        {"a step: distance and angle over it", dt, {0, 0, 0, 0}, {0.4f / dt, leftRotation, 0.0f, 0}},
        {"faster speeds of an earlier slot stay", dt, {9, 9, 9, 9}, {9, 9, 9, 9}},
        {"a zero step leaves the speeds", 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"a negative step leaves the speeds", -0.1f, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"a step that is not a number leaves the speeds", nan, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A copy, because the call changes its argument and the case is constant.
        float4 speeds = c.before;
        AccumulateFeetSpeeds(motion, pose, c.deltaTime, speeds);
        EXPECT_NEAR(speeds.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(speeds.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(speeds.z, c.expected.z, 1e-4f);
        EXPECT_NEAR(speeds.w, c.expected.w, 1e-4f);
    }
}

// The weight is the left foot's share of the summed speeds, with 0.25 added to each. It falls
// towards 0 when the left foot is the slower and rises towards 1 when the right one is: speeds 0
// and 100 give 0.25 / 100.5, about 0.0025.
TEST(LayerEvaluation, TheFeetPivotMovesTowardsTheSlowerFoot)
{
    struct Case
    {
        float left, right;
    };
    // With both speeds 0 the added 0.25 keeps the divisor at 0.5, so the result is 0.5 and not 0 /
    // 0. Equal speeds of 2 give 2.25 / 4.5, again 0.5.
    const Case cases[] = {{0, 1}, {1, 0}, {0, 0}, {2, 2}, {0, 100}};
    for (const Case& c : cases)
    {
        const float expected = (c.left + 0.25f) / (c.left + c.right + 0.5f);
        EXPECT_FLOAT_EQ(FeetPivotWeight(c.left, c.right), expected) << c.left << ", " << c.right;
    }
    // Repeats the first case with written-out numbers, so the result does not rest only on the
    // formula in the loop.
    EXPECT_NEAR(FeetPivotWeight(0, 1), 0.25f / 1.5f, 1e-7f);
}

TEST(LayerEvaluation, RootMotionComposesTheDeltaOntoTheAvatar)
{
    // A generic avatar with a root-motion node takes the delta unscaled.
    AvatarConstant avatar;
    // An index of 0 or above names the root-motion node. The second half of the test uses -1,
    // which means there is none.
    avatar.m_RootMotionBoneIndex = 0;
    MotionOutput motion;
    motion.m_DX.t = {1, 0, 2, 0};
    motion.m_DX.q = AxisAngle(0, 1, 0, 0.5f);
    AnimatorOutput output;
    output.m_Motion = &motion;
    AvatarMemory memory;
    memory.m_AvatarX.t = {3, 1, 0, 0};
    memory.m_AvatarX.q = AxisAngle(0, 1, 0, 1.0f);
    // A scale other than 1 shows that the delta's translation is scaled by the avatar before it is
    // rotated; with a scale of 1 a missing factor would go unnoticed.
    memory.m_AvatarX.s = {2, 2, 2, 1};
    // Copied because AccumulateRootMotion changes the transform in place and the checks need the
    // starting position.
    const xform before = memory.m_AvatarX;
    AccumulateRootMotion(avatar, AnimatorInput{}, output, memory);
    // t = X.t + X.q rotating (X.s × D.t); q = X.q · D.q; s = X.s × D.s.
    const float c = std::cos(1.0f), s = std::sin(1.0f);
    // The delta (1, 0, 2) scaled by 2 is (2, 0, 4). Turned by the avatar's own angle of 1.0, not
    // by the delta's, it moves x from 3 to about 7.45 and z from 0 to about 0.48.
    const float dx = 2 * 1, dz = 2 * 2;
    EXPECT_NEAR(memory.m_AvatarX.t.x, before.t.x + c * dx + s * dz, 1e-5f);
    EXPECT_NEAR(memory.m_AvatarX.t.z, before.t.z - s * dx + c * dz, 1e-5f);
    EXPECT_NEAR(memory.m_AvatarX.t.y, 1.0f, 1e-6f);
    // Both turns are about y, so composing them just adds the angles: 1.0 + 0.5.
    const float4 q = AxisAngle(0, 1, 0, 1.5f);
    EXPECT_NEAR(memory.m_AvatarX.q.y, q.y, 1e-6f);
    EXPECT_NEAR(memory.m_AvatarX.q.w, q.w, 1e-6f);

    // The output still carries the same non-zero motion, so an unchanged transform shows that the
    // missing node stops it and not an empty delta.
    avatar.m_RootMotionBoneIndex = -1;
    const xform moved = memory.m_AvatarX;
    AccumulateRootMotion(avatar, AnimatorInput{}, output, memory);
    EXPECT_EQ(memory.m_AvatarX, moved) << "an avatar without root motion does not move";
}

// Two fixtures prepared alike take the two routes. One calls EvaluateFloatStateClips, which
// samples and blends in one go. The other fills one slot per played clip with EvaluateStateClips
// and then blends the slots with BlendClipValues.
TEST(LayerEvaluation, TheFloatPathEqualsSamplingIntoSlotsThenBlending)
{
    // Each case: one layer's current leaves; every clip drives the three floats from one run of
    // curves. The float path must give the slot path's values bit for bit, its mask and its list of
    // played clips.
    struct Case
    {
        const char* why;
        std::vector<LayerEvaluationFixture::LeafPlan> leaves;
        float time;
        bool loop = false;
        bool streamedClip2 = false; // clip 2's curves are streamed: sampled into the buffer first
    };
    // The cases aim at the places where the routes could part: the sum of the weights (a copy,
    // exactly 1, below 1, above 1), the time (reversed, past the end, wrapped, negative) and the
    // number and kind of clips. Three leaves of 0.2, 0.3 and 0.1, for example, leave 0.4 to the
    // defaults.
    const Case cases[] = {
        {"one leaf of weight 1 is a copy", {{0, 1}}, 0.3f},
        {"one leaf within the copy tolerance", {{1, 1.0000001f}}, 0.45f},
        {"two leaves summing to 1", {{0, 0.3f}, {1, 0.7f}}, 0.6f},
        {"three leaves below 1: the defaults make up the rest", {{0, 0.2f}, {3, 0.3f}, {5, 0.1f}}, 0.25f},
        {"weights above 1 take no default", {{4, 0.8f}, {6, 0.9f}}, 0.75f},
        {"a reversed leaf", {{0, 0.5f}, {1, 0.5f, true}}, 0.2f},
        {"past the end of clips that do not loop", {{2, 0.4f}, {7, 0.6f}}, 1.7f},
        {"looping clips wrap", {{2, 0.4f}, {7, 0.6f}}, 1.7f, true},
        {"a negative time", {{0, 0.5f}, {1, 0.5f}}, -0.4f, true},
        {"a leaf whose clip is beyond the set takes no slot", {{0, 0.5f}, {kEvaluatedClips + 3, 0.2f}, {1, 0.3f}}, 0.5f},
        {"a streamed clip among dense ones", {{0, 0.25f}, {2, 0.5f}, {1, 0.25f}}, 0.4f, false, true},
        {"no leaves", {}, 0.5f},
        {"six leaves below 1: more dense leaves than one pass adds, then the defaults' rest",
         {{0, 0.1f}, {1, 0.2f}, {3, 0.15f}, {4, 0.1f}, {5, 0.2f}, {6, 0.1f}}, 0.35f},
        {"a streamed clip after four dense ones and before a fifth",
         {{0, 0.1f}, {1, 0.2f}, {3, 0.2f}, {4, 0.1f}, {2, 0.3f}, {5, 0.1f}}, 0.65f, false, true},
    };
    // Applied to both fixtures with the same case, so any difference found later comes from the
    // evaluation and not from the set-up.
    auto prepare = [](LayerEvaluationFixture& f, const Case& c)
    {
        f.ClearLeaves();
        if (c.streamedClip2)
        {
            // Curve k goes from its start by slope k + 1, keyed once at 0.
            BlobTransferScope scope(&f.constants, 0, "streamed");
            Clip* curves = scope.Create<Clip>();
            std::vector<sampleclips::StreamedKey> keys;
            // One key at time 0 per curve, holding its slope and its start value. Curve 2 at time
            // 0.4 is therefore its start plus 3 × 0.4 = 1.2.
            for (uint32_t k = 0; k < kEvaluatedFloats; ++k)
                keys.push_back({k, 0, 0, float(k + 1), EvaluatedClipStart(2, k)});
            sampleclips::WriteStreamedClip(curves->m_StreamedClip, kEvaluatedFloats, {{0, keys}});
            f.clips[2]->m_Clip.Set(curves);
            // The clip memories have to match the curves of their clips, so they are created again
            // after clip 2 has received a streamed clip.
            f.clipMemories = CreateClipMemorySet(*f.set, false, f.records);
        }
        for (ClipMuscleConstant* clip : f.clips)
            clip->m_LoopTime = c.loop;
        // The last argument is the previous time, 0.05 before the current one. It does not enter
        // the sampled values but is carried into the clip list, where it is compared below.
        f.SetLeaves(f.Output(0).m_Current, 0, c.leaves, c.time, c.time - 0.05f);
        // The test calls the inner steps directly and not EvaluateLayers, so it empties the clip
        // list and the written mask itself. Both routes must start from the same state for their
        // lists and masks to be comparable.
        f.scratch.m_ControllerScratch->m_ClipListCount = 0;
        SetMask(*f.scratch.m_ControllerScratch->m_LayerWrittenMask, false);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture fast, slots;
        prepare(fast, c);
        prepare(slots, c);
        // A value that no case can produce, so the comparison fails if the call returns true
        // without setting the count. With no leaves it must become 0.
        uint32_t fastCount = 99;
        ASSERT_TRUE(EvaluateFloatStateClips(fast.bindings, 0, fast.scratch, *fast.clipMemories, *fast.output.m_Values,
                                            fastCount));

        ControllerScratch& s = *slots.scratch.m_ControllerScratch;
        uint32_t slotCount = 0;
        // The slot count is passed by reference and grows with each slot filled. A leaf beyond the
        // clip set fills none, so its case ends with two slots for three leaves, and the weights
        // of those two are all the blend sees.
        EvaluateStateClips(slots.bindings, slots.input, 0, false, true, slotCount, slots.scratch, nullptr,
                           *slots.clipMemories, s.m_ClipSlots->m_Weights, 1);
        BlendClipValues(*slots.defaults, *s.m_LayerWrittenMask, s.m_ClipSlots->m_Values, s.m_ClipSlots->m_Weights,
                        slotCount, *slots.output.m_Values, nullptr, nullptr, nullptr, false);

        ControllerScratch& fs = *fast.scratch.m_ControllerScratch;
        ASSERT_EQ(fastCount, slotCount);
        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        {
            // Comparing bits is stricter than comparing floats: 0 and -0 count as different here,
            // and two equal NaN patterns as the same.
            EXPECT_EQ(std::bit_cast<uint32_t>(fast.output.m_Values->m_FloatValues[v]),
                      std::bit_cast<uint32_t>(slots.output.m_Values->m_FloatValues[v]))
                << "value " << v << ": " << fast.output.m_Values->m_FloatValues[v] << " against "
                << slots.output.m_Values->m_FloatValues[v];
            EXPECT_EQ(fs.m_LayerWrittenMask->m_FloatValues[v], s.m_LayerWrittenMask->m_FloatValues[v]) << v;
        }
        ASSERT_EQ(fs.m_ClipListCount, s.m_ClipListCount);
        for (uint32_t e = 0; e < s.m_ClipListCount; ++e)
        {
            // Entries are compared by position, so the order of the played clips has to agree as
            // well as their contents.
            const ClipListEntry &a = fs.m_ClipList[e], &b = s.m_ClipList[e];
            EXPECT_EQ(a.m_ClipID, b.m_ClipID);
            EXPECT_EQ(a.m_LayerIndex, b.m_LayerIndex);
            EXPECT_EQ(a.m_Weight, b.m_Weight);
            EXPECT_EQ(a.m_PreviousTime, b.m_PreviousTime);
            EXPECT_EQ(a.m_Time, b.m_Time);
            EXPECT_EQ(a.m_Reverse, b.m_Reverse);
        }
    }
}

// A refusal must have no side effects, because the caller then runs the slot route on the same
// scratch and output. Anything left behind in the list, mask or values would mix with that route's
// result.
TEST(LayerEvaluation, TheFloatPathDeclinesWhatItCannotShowAndChangesNothing)
{
    struct Case
    {
        const char* why;
        std::array<int16_t, kEvaluatedFloats> drives;
        bool loopBlend = false;
    };
    // Float v must come from curve first + v, with the whole run inside the clip's curves. {0, -1,
    // 2} has a gap, {1, 0, 2} breaks the order, and {1, 2, 3} is a proper run that asks for a
    // curve 3 where the last one is 2.
    const Case cases[] = {
        {"a value the clip does not drive", {0, -1, 2}},
        {"curves out of order", {1, 0, 2}},
        {"a run past the clip's curves", {1, 2, 3}},
        {"a clip with loop blending", {0, 1, 2}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        LayerEvaluationFixture f;
        f.ClearLeaves();
        f.floatCurves[1] = c.drives;
        f.RebuildMaps();
        f.clips[1]->m_LoopTime = c.loopBlend;
        f.clips[1]->m_LoopBlend = c.loopBlend;
        // The unsuitable clip is the second leaf and the first is fine, so the refusal is also
        // checked for a layer whose first clip could have been blended.
        f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.5f}, {1, 0.5f}}, 0.3f);
        // Marks of 7, 8 and 9 that must survive the refused call. The count's 99 serves the same
        // purpose.
        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
            f.output.m_Values->m_FloatValues[v] = 7.0f + float(v);
        ControllerScratch& s = *f.scratch.m_ControllerScratch;
        s.m_ClipListCount = 0;
        SetMask(*s.m_LayerWrittenMask, false);
        uint32_t count = 99;
        EXPECT_FALSE(EvaluateFloatStateClips(f.bindings, 0, f.scratch, *f.clipMemories, *f.output.m_Values, count));
        EXPECT_EQ(count, 99u);
        EXPECT_EQ(s.m_ClipListCount, 0u);
        for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        {
            EXPECT_EQ(f.output.m_Values->m_FloatValues[v], 7.0f + float(v));
            EXPECT_FALSE(s.m_LayerWrittenMask->m_FloatValues[v]);
        }
        // The whole pass then takes the slots' path, whose values the clips define.
        EvaluateLayers(f.bindings, f.input, f.output, *f.memory, f.scratch, *f.clipMemories);
        // Each of the two leaves is listed once: the pass may try the float path first, but that
        // attempt must add no entries of its own.
        EXPECT_EQ(s.m_ClipListCount, 2u);
    }
}

namespace
{
// The layer's mask keeps every float but one.
void DropFromLayerMask(LayerEvaluationFixture& f, uint32_t layer, uint32_t value)
{
    // The mask starts with everything kept, since only one float is to be dropped. It is stored in
    // the fixture's set, so this has to run before a plan is created from that set.
    ValueArrayMask* mask = ValueArrayMask::Create(f.shape.constant, f.records);
    SetMask(*mask, true);
    mask->m_FloatValues[value] = false;
    f.set->m_LayerMasks[layer] = mask;
}
} // namespace

TEST(LayerEvaluation, ThePlanGivesWhatTheGeneralPassGives)
{
    // Each case sets up one animator twice; one evaluates with the plan worked out at bind, the
    // other without. Two frames each: the values, bit for bit, and the played clips must agree,
    // whether the plan covers a layer or sends it to the general pass.
    using Fixture = LayerEvaluationFixture;
    struct Case
    {
        const char* why;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // fixture to set up as its argument.
        void (*prepare)(Fixture&);
    };
    const Case cases[] = {
        {"layers at rest, an override at half weight",
         [](Fixture& f)
         {
             f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.3f}, {1, 0.7f}}, 0.4f, 0.35f);
             f.SetLeaves(f.Output(1).m_Current, 0, {{9, 1}}, 0.6f);
             f.controllerMemory->m_LayerWeights.Get()[1] = 0.5f;
         }},
        {"weights below 1: the defaults make up the rest",
         [](Fixture& f) { f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.2f}, {3, 0.3f}}, 0.25f); }},
        {"layer 0 plays nothing: the override starts from the defaults",
         [](Fixture& f)
         {
             f.SetLeaves(f.Output(1).m_Current, 0, {{9, 1}}, 0.6f);
             f.controllerMemory->m_LayerWeights.Get()[1] = 0.5f;
         }},
        {"an additive layer takes the general pass",
         [](Fixture& f)
         {
             f.SetLeaves(f.Output(0).m_Current, 0, {{0, 1}}, 0.3f);
             f.SetLeaves(f.Output(2).m_Current, 0, {{10, 1}}, 0.3f);
             f.controllerMemory->m_LayerWeights.Get()[2] = 0.75f;
         }},
        {"a machine in transition takes the general pass",
         [](Fixture& f)
         {
             StateMachineOutput& output = StartTransition(f, 0.4f);
             f.SetLeaves(output.m_Current, 0, {{0, 1}}, 0.5f);
             f.SetLeaves(output.m_Next, 0, {{4, 1}}, 0.5f);
             f.SetLeaves(f.Output(1).m_Current, 0, {{9, 1}}, 0.2f);
             f.controllerMemory->m_LayerWeights.Get()[1] = 0.5f;
         }},
        {"a layer mask drops a float",
         [](Fixture& f)
         {
             // Layer 1 may not write float 1, so that float keeps layer 0's value while floats 0
             // and 2 move halfway to clip 9.
             DropFromLayerMask(f, 1, 1);
             f.SetLeaves(f.Output(0).m_Current, 0, {{0, 1}}, 0.3f);
             f.SetLeaves(f.Output(1).m_Current, 0, {{9, 1}}, 0.8f);
             f.controllerMemory->m_LayerWeights.Get()[1] = 0.5f;
         }},
        {"layer 0's mask drops a float: it stays pending for the defaults",
         [](Fixture& f)
         {
             // No other layer plays here, so float 2 is written by none and has to end as its
             // default.
             DropFromLayerMask(f, 0, 2);
             f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.5f}, {1, 0.5f}}, 0.3f);
         }},
        {"a clip with loop blending sends its layer to the general pass",
         [](Fixture& f)
         {
             f.clips[1]->m_LoopTime = f.clips[1]->m_LoopBlend = true;
             f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.5f}, {1, 0.5f}}, 0.3f);
             f.SetLeaves(f.Output(1).m_Current, 0, {{9, 1}}, 0.6f);
         }},
        {"a clip whose map breaks the run sends its layer to the general pass",
         [](Fixture& f)
         {
             // The missing middle curve breaks the run the float path needs. The maps are rebuilt
             // at once so that the plan, created after this set-up, sees the change.
             f.floatCurves[1] = {0, -1, 2};
             f.RebuildMaps();
             f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.5f}, {1, 0.5f}}, 0.3f);
         }},
        {"a leaf whose clip is beyond the set takes no slot",
         [](Fixture& f)
         { f.SetLeaves(f.Output(0).m_Current, 0, {{0, 0.5f}, {kEvaluatedClips + 3, 0.2f}, {1, 0.3f}}, 0.5f); }},
        {"nothing plays", [](Fixture&) {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Fixture planned, general;
        for (Fixture* f : {&planned, &general})
        {
            f->ClearLeaves();
            c.prepare(*f);
            f->input.m_DeltaTime = 0.02f;
        }
        // Created only after the case's set-up, so that masks, maps and loop flags are final when
        // the plan is worked out. The other fixture's m_Plan is left alone, which keeps it on the
        // general pass.
        planned.bindings.m_Plan =
            CreateLayerEvaluationPlan(planned.bindings, planned.scratch, *planned.clipMemories, planned.records);
        // Without a plan both fixtures would take the same route and the comparison would prove
        // nothing.
        ASSERT_NE(planned.bindings.m_Plan, nullptr);
        // The second frame runs on the scratch, memory and output left by the first, so leftovers
        // that only one of the routes clears would show here.
        for (uint32_t frame = 0; frame < 2; ++frame)
        {
            for (Fixture* f : {&planned, &general})
                EvaluateLayers(f->bindings, f->input, f->output, *f->memory, f->scratch, *f->clipMemories);
            for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
                EXPECT_EQ(std::bit_cast<uint32_t>(planned.output.m_Values->m_FloatValues[v]),
                          std::bit_cast<uint32_t>(general.output.m_Values->m_FloatValues[v]))
                    << "frame " << frame << ", value " << v << ": " << planned.output.m_Values->m_FloatValues[v]
                    << " against " << general.output.m_Values->m_FloatValues[v];
            const ControllerScratch &p = *planned.scratch.m_ControllerScratch, &g = *general.scratch.m_ControllerScratch;
            ASSERT_EQ(p.m_ClipListCount, g.m_ClipListCount);
            for (uint32_t e = 0; e < g.m_ClipListCount; ++e)
            {
                EXPECT_EQ(p.m_ClipList[e].m_ClipID, g.m_ClipList[e].m_ClipID);
                EXPECT_EQ(p.m_ClipList[e].m_LayerIndex, g.m_ClipList[e].m_LayerIndex);
                EXPECT_EQ(p.m_ClipList[e].m_Weight, g.m_ClipList[e].m_Weight);
                EXPECT_EQ(p.m_ClipList[e].m_Time, g.m_ClipList[e].m_Time);
            }
        }
    }

    // The plan is refused for a rig the float path cannot show, and ignored over other records.
    Fixture humanoid(-1, true), rooted(3), other, f;
    // A null result is a normal answer and not an error: an animator whose m_Plan is null is
    // evaluated by the general pass.
    EXPECT_EQ(CreateLayerEvaluationPlan(humanoid.bindings, humanoid.scratch, *humanoid.clipMemories, humanoid.records),
              nullptr);
    EXPECT_EQ(CreateLayerEvaluationPlan(rooted.bindings, rooted.scratch, *rooted.clipMemories, rooted.records), nullptr);
    f.ClearLeaves();
    f.SetLeaves(f.Output(0).m_Current, 0, {{0, 1}}, 0.3f);
    // The plan is made with another fixture's scratch and clip memories but evaluated with f's
    // own. The pass has to notice the mismatch and do without the plan; following it would work on
    // the other fixture's records.
    f.bindings.m_Plan = CreateLayerEvaluationPlan(f.bindings, other.scratch, *other.clipMemories, f.records);
    EvaluateLayers(f.bindings, f.input, f.output, *f.memory, f.scratch, *f.clipMemories);
    for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        EXPECT_NEAR(f.output.m_Values->m_FloatValues[v], EvaluatedClipValue(0, v, 0.3f), 1e-5f) << v;
}

TEST(LayerEvaluation, ThePlanReadsTheMachinesOfAMemoryReplacedAfterIt)
{
    // The animator's memory may be swapped for a copy without a new plan: the copy's machine, put
    // in transition, must send its layer to the general pass as the same memory does unplanned.
    using Fixture = LayerEvaluationFixture;
    Fixture planned, general;
    for (Fixture* f : {&planned, &general})
    {
        f->ClearLeaves();
        f->SetLeaves(f->Output(0).m_Current, 0, {{0, 1}}, 0.5f);
        // The next state gets its clip already here, but the machine is still at rest when the
        // plan is created. Only the flag set further down brings this clip into play.
        f->SetLeaves(f->Output(0).m_Next, 0, {{4, 1}}, 0.5f);
        f->SetLeaves(f->Output(1).m_Current, 0, {{9, 1}}, 0.2f);
        f->Output(0).m_BlendFactor = 0.4f;
        f->controllerMemory->m_LayerWeights.Get()[1] = 0.5f;
        f->input.m_DeltaTime = 0.02f;
    }
    planned.bindings.m_Plan =
        CreateLayerEvaluationPlan(planned.bindings, planned.scratch, *planned.clipMemories, planned.records);
    ASSERT_NE(planned.bindings.m_Plan, nullptr);
    uint32_t size = 0;
    planned.memory = CloneMemoryBlob(*planned.memory, planned.records, size);
    ASSERT_NE(planned.memory, nullptr);
    // The fixture's pointer still leads into the old memory after the swap. Without this line,
    // changes made through it would miss the copy that EvaluateLayers is given.
    planned.controllerMemory = planned.memory->m_ControllerMemory.Get();
    // Set after the copy was made, so the planned fixture's old memory still shows a machine at
    // rest. A plan holding on to that machine would give layer 0 clip 0 alone, where 0.6 of clip 0
    // and 0.4 of clip 4 are due.
    for (Fixture* f : {&planned, &general})
        f->Machine(0).m_InTransition = true;

    for (Fixture* f : {&planned, &general})
        EvaluateLayers(f->bindings, f->input, f->output, *f->memory, f->scratch, *f->clipMemories);
    for (uint32_t v = 0; v < kEvaluatedFloats; ++v)
        EXPECT_EQ(std::bit_cast<uint32_t>(planned.output.m_Values->m_FloatValues[v]),
                  std::bit_cast<uint32_t>(general.output.m_Values->m_FloatValues[v]))
            << "value " << v << ": " << planned.output.m_Values->m_FloatValues[v] << " against "
            << general.output.m_Values->m_FloatValues[v];
    // The next state's clip must be listed too, so a layer wrongly treated as at rest would also
    // show as a shorter list.
    EXPECT_EQ(planned.scratch.m_ControllerScratch->m_ClipListCount,
              general.scratch.m_ControllerScratch->m_ClipListCount);
}
