// A muscle clip's human channels read into transforms and poses, and the whole-pose arithmetic:
// weighting, adding, subtracting and mirroring.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"
#include "tests/Animation/RotationTestMath.h"
#include "tools/ContentWriter/SampleClipCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// Identity here means no translation, the rotation {0, 0, 0, 1} and a scale of one in all four
// lanes; what labels a failure.
void ExpectIdentity(const xform& x, const char* what)
{
    ExpectNear4(x.t, {0, 0, 0, 0}, what);
    ExpectNear4(x.q, {0, 0, 0, 1}, what);
    ExpectNear4(x.s, {1, 1, 1, 1}, what);
}

// A pose with a distinct value in every field.
HumanPose MakePose(float seed)
{
    HumanPose pose;
    // The argument k sets the transforms of one pose apart, and seed sets poses apart. With seed 2
    // and k 1 the translation is {3, -0.5, 2.25, 0}.
    auto x = [&](float k)
    {
        xform v;
        v.t = {seed + k, -0.5f * k, 0.25f + k * seed, 0};
        v.q = AxisAngle(0.3f, 0.9f - 0.1f * k, 0.2f * seed, 0.4f + 0.3f * k + seed);
        v.s = {1, 1, 1, 1};
        return v;
    };
    pose.m_RootX = x(0);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X = x(1.0f + float(g));
        pose.m_GoalArray[g].m_WeightT = 0.1f * float(g);
        pose.m_GoalArray[g].m_WeightR = 0.2f * float(g);
    }
    // With seed 2, muscle 10 gets 2 + 0.1 - 0.3 = 1.8.
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        pose.m_DoFArray[m] = seed + 0.01f * float(m) - 0.3f;
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
    {
        // Left values fall with the finger index and right values rise, so an exchange of the
        // hands can be seen.
        pose.m_LeftHandPose.m_DoFArray[f] = seed - 0.02f * float(f);
        pose.m_RightHandPose.m_DoFArray[f] = seed + 0.03f * float(f);
    }
    pose.m_LeftHandPose.m_Grab = 0.25f;
    pose.m_RightHandPose.m_Grab = 0.75f;
    pose.m_LookAtPosition = {1, 2, 3, 0};
    pose.m_LookAtWeight = {0.5f, 0, 0, 0};
    return pose;
}

// Leaves out scales, goal weights, grab and look-at values. A test that cares about those has to
// compare them itself.
void ExpectSamePose(const HumanPose& got, const HumanPose& want, float tolerance)
{
    ExpectNear4(got.m_RootX.t, want.m_RootX.t, "root t", tolerance);
    ExpectNear4(got.m_RootX.q, want.m_RootX.q, "root q", tolerance);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        ExpectNear4(got.m_GoalArray[g].m_X.t, want.m_GoalArray[g].m_X.t, "goal t", tolerance);
        ExpectNear4(got.m_GoalArray[g].m_X.q, want.m_GoalArray[g].m_X.q, "goal q", tolerance);
    }
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        EXPECT_NEAR(got.m_DoFArray[m], want.m_DoFArray[m], tolerance) << "muscle " << m;
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
    {
        EXPECT_NEAR(got.m_LeftHandPose.m_DoFArray[f], want.m_LeftHandPose.m_DoFArray[f], tolerance) << f;
        EXPECT_NEAR(got.m_RightHandPose.m_DoFArray[f], want.m_RightHandPose.m_DoFArray[f], tolerance) << f;
    }
}

// A clip of constant curves whose index array maps the given slots to curves 0, 1, 2, ... in
// order; curve k holds value(k) and starts at start(k).
struct ConstantMuscleClip
{
    // Backs the clip's constant data, so the constant pointer is good only as long as this struct
    // lives.
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = nullptr;
    // Also serves as the sampled output that tests hand to GetHumanPose, since a constant curve
    // samples to its own value.
    std::vector<float> values;
    ClipMemory memory;

    // The position in slots becomes the curve index: slots {6} sets m_IndexArray[6] to 0 and
    // stores the single value value(0). Slots not listed keep what Create gave them and read as
    // missing channels.
    ConstantMuscleClip(const std::vector<uint32_t>& slots, float (*value)(uint32_t))
    {
        BlobTransferScope scope(&allocator, 0, "built");
        constant = scope.Create<ClipMuscleConstant>();
        Clip* clip = scope.Create<Clip>();
        constant->m_Clip.Set(clip);
        for (uint32_t k = 0; k < slots.size(); ++k)
        {
            constant->m_IndexArray[slots[k]] = int32_t(k);
            values.push_back(value(k));
        }
        // An EXPECT, because a fatal gtest assertion returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(sampleclips::WriteConstantClip(clip->m_ConstantClip, values));
        constant->m_ValueArrayDelta.Allocate(uint32_t(values.size()));
        // The start is twice the curve's value, so a reader that takes the wrong source is
        // noticed: curve 0 of CurveValue samples to 0.1 and starts at 0.2.
        for (uint32_t k = 0; k < values.size(); ++k)
            constant->m_ValueArrayDelta[k] = {values[k] * 2, 0};
        // No finite sample time equals minus infinity, so the first read cannot match the cached
        // time.
        memory.m_CachedTime = -std::numeric_limits<float>::infinity();
        memory.m_ConstantCurveCount = uint32_t(values.size());
    }
};

// Never zero and different for each curve, so neither a channel taken as missing nor two swapped
// channels can pass. Curve 3 gives 0.25.
float CurveValue(uint32_t k)
{
    return 0.1f + 0.05f * float(k);
}

// Both ends are included: 0 to 6 gives seven slots. If first is above last the result is empty.
std::vector<uint32_t> SlotRange(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> slots;
    for (uint32_t s = first; s <= last; ++s)
        slots.push_back(s);
    return slots;
}
} // namespace

TEST(MuscleClipPoses, TransformsReadTheirChannelsAndFillWhatIsMissing)
{
    struct Case
    {
        std::vector<uint32_t> slots; // mapped to curves 0, 1, ... in order
        float4 expectedT;
        // Missing x, y and z lanes count as 0 and a missing w as 1. For slot 4 alone this is {0,
        // 0.1, 0, 1}, which normalizes to about {0, 0.0995, 0, 0.995}. For slot 6 alone, w = 0.1
        // normalizes to 1, the identity rotation.
        float4 expectedQ; // before normalization
        // A single mapped slot from 0 to 6 is enough for true, even if it is one rotation lane.
        bool motion;
        const char* why;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}, {0, 0, 0, 1}, false, "no channel at all"},
        {{0, 1, 2},
         {CurveValue(0), CurveValue(1), CurveValue(2), 0},
         {0, 0, 0, 1},
         true,
         "rotation curves missing"},
        {{6}, {0, 0, 0, 0}, {0, 0, 0, CurveValue(0)}, true, "a rotation with only w"},
        {SlotRange(0, 6),
         {CurveValue(0), CurveValue(1), CurveValue(2), 0},
         {CurveValue(3), CurveValue(4), CurveValue(5), CurveValue(6)},
         true,
         "every channel"},
        {{4}, {0, 0, 0, 0}, {0, CurveValue(0), 0, 1}, true, "one rotation lane and the w that is missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ConstantMuscleClip clip(c.slots, CurveValue);
        EXPECT_EQ(HasMotionCurves(*clip.constant), c.motion);
        // The curves are constant, so the time chosen does not affect the result.
        const xform x = GetMotionX(*clip.constant, clip.memory, 0.5f);
        ExpectNear4(x.t, c.expectedT, "t");
        ExpectNear4(x.q, Unit(c.expectedQ), "q");
        ExpectNear4(x.s, {1, 1, 1, 1}, "s");
        ExpectIdentity(GetRootX(*clip.constant, clip.memory, 0.5f), "no root channels");
    }
    // The root and each goal read their own seven slots.
    for (uint32_t target = 0; target < 5; ++target)
    {
        // Target 0 is the root and targets 1 to 4 are goals 0 to 3, hence the target - 1 here and
        // in the call to GetGoalX.
        const uint32_t first =
            target == 0 ? uint32_t(kRootTSlot) : kGoalSlot + kGoalSlotStride * (target - 1);
        std::vector<uint32_t> slots = SlotRange(first, first + 2);
        // The root's rotation slots are named by their own constant, while a goal's rotation
        // follows directly after its three translation slots.
        if (target == 0)
            slots.insert(slots.end(), {kRootQSlot, kRootQSlot + 1, kRootQSlot + 2, kRootQSlot + 3});
        else
            slots.insert(slots.end(), {first + 3, first + 4, first + 5, first + 6});
        ConstantMuscleClip clip(slots, CurveValue);
        const xform x = target == 0 ? GetRootX(*clip.constant, clip.memory, 0)
                                    : GetGoalX(*clip.constant, clip.memory, 0, target - 1);
        ExpectNear4(x.t, {CurveValue(0), CurveValue(1), CurveValue(2), 0}, "t");
        ExpectNear4(x.q, Unit({CurveValue(3), CurveValue(4), CurveValue(5), CurveValue(6)}), "q");
        // Root and goal channels must not count as motion curves.
        EXPECT_FALSE(HasMotionCurves(*clip.constant));
    }
}

TEST(MuscleClipPoses, PosesTakeTheHumanChannelsOfASampleOrOfTheStart)
{
    struct Case
    {
        bool withCurves;
        bool fromStart;
        const char* why;
    };
    const Case cases[] = {{false, false, "no human curves: identity transforms and zero muscles"},
                          {true, false, "from a sampled output"},
                          {true, true, "from the start values"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Maps every slot from the root translation to the end of the index array and leaves out
        // the motion slots before it.
        ConstantMuscleClip clip(c.withCurves ? SlotRange(kRootTSlot, ClipMuscleConstant::kIndexCount - 1)
                                             : std::vector<uint32_t>{},
                                CurveValue);
        // Starts from a filled pose so that both kinds of mistake show: a missing channel that is
        // not reset to its default, and a field that should have been left alone.
        HumanPose pose = MakePose(3);
        const HumanPose before = pose;
        if (c.fromStart)
            GetHumanPoseFromStartValues(*clip.constant, pose);
        else
            GetHumanPose(*clip.constant, clip.values.data(), uint32_t(clip.values.size()), pose);
        // Curve k is slot 7 + k.
        auto channel = [&](uint32_t slot, float missing)
        {
            // The expected value of one slot. With curves, slot 9 is curve 2, so a sample gives
            // 0.2 and the start value gives 0.4.
            if (!c.withCurves)
                return missing;
            const float v = CurveValue(slot - kRootTSlot);
            return c.fromStart ? 2 * v : v;
        };
        auto expectXform = [&](const xform& got, uint32_t t, uint32_t q, const char* what)
        {
            ExpectNear4(got.t, {channel(t, 0), channel(t + 1, 0), channel(t + 2, 0), 0}, what);
            // Only w falls back to 1. In the start case all four lanes are doubled, which
            // normalization cancels, so there the translation and the muscles are what tell the
            // sources apart.
            ExpectNear4(got.q, Unit({channel(q, 0), channel(q + 1, 0), channel(q + 2, 0), channel(q + 3, 1)}),
                        what);
        };
        expectXform(pose.m_RootX, kRootTSlot, kRootQSlot, "root");
        ExpectNear4(pose.m_RootX.s, {1, 1, 1, 1}, "root s");
        for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        {
            const uint32_t first = kGoalSlot + kGoalSlotStride * g;
            expectXform(pose.m_GoalArray[g].m_X, first, first + 3, "goal");
            EXPECT_EQ(pose.m_GoalArray[g].m_WeightT, before.m_GoalArray[g].m_WeightT);
            EXPECT_EQ(pose.m_GoalArray[g].m_X.s, before.m_GoalArray[g].m_X.s)
                << "a goal's scale is not written";
        }
        for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
            EXPECT_FLOAT_EQ(pose.m_DoFArray[m], channel(kBodyMuscleSlot + m, 0)) << m;
        for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
        {
            EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[f], channel(kLeftFingerSlot + f, 0)) << f;
            EXPECT_FLOAT_EQ(pose.m_RightHandPose.m_DoFArray[f], channel(kRightFingerSlot + f, 0)) << f;
        }
        EXPECT_EQ(pose.m_LookAtPosition, before.m_LookAtPosition);
        EXPECT_EQ(pose.m_LeftHandPose.m_Grab, before.m_LeftHandPose.m_Grab);
    }
    // A channel whose curve lies past the sampled output reads as missing.
    ConstantMuscleClip clip({kRootQSlot + 3, kBodyMuscleSlot}, CurveValue);
    HumanPose pose = MakePose(1);
    // The sample count is 0, so curve indices 0 and 1 are both past its end although their slots
    // are mapped. The w lane must then fall back to 1 and the muscle to 0, not to the values
    // behind the pointer.
    GetHumanPose(*clip.constant, clip.values.data(), 0, pose);
    ExpectIdentity(pose.m_RootX, "nothing sampled");
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
}

TEST(MuscleClipPoses, WeightingRunsFromTheIdentityPoseToThePose)
{
    const HumanPose in = MakePose(2);
    for (float w : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(w);
        // Filled with another seed, so fields that the weighting does not write keep values that
        // can be recognised.
        HumanPose out = MakePose(7);
        HumanPoseWeight(out, in, w);
        auto expectWeighted = [&](const xform& got, const xform& x, const char* what)
        {
            ExpectNear4(got.t, x.t * w, what);
            // The x, y and z lanes are scaled, w is kept and the result is normalized. This is not
            // an even split of the angle: half of a 90 degree turn has the half-angle tangent 0.5,
            // which is about 53 degrees.
            ExpectNear4(got.q, Unit({x.q.x * w, x.q.y * w, x.q.z * w, x.q.w}), what);
            ExpectNear4(got.s, {1, 1, 1, 1}, what);
        };
        expectWeighted(out.m_RootX, in.m_RootX, "root");
        for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        {
            expectWeighted(out.m_GoalArray[g].m_X, in.m_GoalArray[g].m_X, "goal");
            // Goal weights stay as they were in the output pose; they are not taken from the
            // input.
            EXPECT_EQ(out.m_GoalArray[g].m_WeightR, MakePose(7).m_GoalArray[g].m_WeightR);
        }
        for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
            EXPECT_FLOAT_EQ(out.m_DoFArray[m], in.m_DoFArray[m] * w);
        for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
            EXPECT_FLOAT_EQ(out.m_RightHandPose.m_DoFArray[f], in.m_RightHandPose.m_DoFArray[f] * w);
        if (w == 0)
            ExpectIdentity(out.m_RootX, "w = 0");
    }
    HumanPose same = in;
    // Output and input are the same object here, so weighting in place has to work, and a weight
    // of 1 must give the pose back.
    HumanPoseWeight(same, same, 1);
    ExpectSamePose(same, in, 1e-6f);
}

TEST(MuscleClipPoses, SubtractingAndAddingUndoEachOther)
{
    const HumanPose a = MakePose(1.5f), b = MakePose(-0.75f);
    HumanPose identity = MakePose(0);
    // The muscles must come out as exactly zero, while the transforms are compared with a
    // tolerance because their rotations are multiplied.
    HumanPoseSub(identity, a, a);
    ExpectIdentity(identity.m_RootX, "a - a root");
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        ExpectIdentity(identity.m_GoalArray[g].m_X, "a - a goal");
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        EXPECT_EQ(identity.m_DoFArray[m], 0.0f);

    HumanPose sum = MakePose(9);
    // Adding the identity difference on the right must return the first pose.
    HumanPoseAdd(sum, a, identity);
    ExpectSamePose(sum, a, 1e-5f);

    // b ∘ (a - b) is a again.
    HumanPose difference = MakePose(9);
    HumanPoseSub(difference, a, b);
    // The conjugate, which is the inverse of a unit quaternion. The difference is undo * a, so
    // putting b in front of it gives b * undo * a = a. The order matters because rotations do not
    // commute.
    const float4 undo{-b.m_RootX.q.x, -b.m_RootX.q.y, -b.m_RootX.q.z, b.m_RootX.q.w};
    ExpectNear4(difference.m_RootX.q, Unit(Hamilton(undo, a.m_RootX.q)), "a - b root rotation");
    // The output is also the second operand, so the add must read each value before it overwrites
    // it.
    HumanPoseAdd(difference, b, difference);
    // Twice the tolerance of the sum above, as rounding from both the subtraction and the addition
    // is in the result.
    ExpectSamePose(difference, a, 2e-5f);
}

TEST(MuscleClipPoses, MirroringExchangesTheSidesAndTwiceRestoresThePose)
{
    const HumanPose in = MakePose(0.6f);
    HumanPose once = MakePose(4);
    HumanPoseMirror(once, in);
    // These muscles have no partner on the other side, so they stay in place and some change sign.
    // Muscle 1 is 0.6 + 0.01 - 0.3 = 0.31 and becomes -0.31.
    const float spine[6] = {1, -1, -1, 1, -1, -1};
    const float head[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (uint32_t m = 0; m < 6; ++m)
        EXPECT_EQ(once.m_DoFArray[m], in.m_DoFArray[m] * spine[m]) << m;
    for (uint32_t m = 0; m < 12; ++m)
        EXPECT_EQ(once.m_DoFArray[6 + m], in.m_DoFArray[6 + m] * head[m]) << 6 + m;
    // Muscles 18 to 25 trade places with 26 to 33, and the next loop trades 34 to 42 with 43 to
    // 51. Signs are kept in both.
    for (uint32_t m = 0; m < 8; ++m)
    {
        EXPECT_EQ(once.m_DoFArray[18 + m], in.m_DoFArray[26 + m]);
        EXPECT_EQ(once.m_DoFArray[26 + m], in.m_DoFArray[18 + m]);
    }
    for (uint32_t m = 0; m < 9; ++m)
    {
        EXPECT_EQ(once.m_DoFArray[34 + m], in.m_DoFArray[43 + m]);
        EXPECT_EQ(once.m_DoFArray[43 + m], in.m_DoFArray[34 + m]);
    }
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
        EXPECT_EQ(once.m_LeftHandPose.m_DoFArray[f], in.m_RightHandPose.m_DoFArray[f]);
    EXPECT_EQ(once.m_LeftHandPose.m_Grab, in.m_LeftHandPose.m_Grab) << "the hand's other values stay";
    auto mirrored = [](const xform& x)
    {
        // Reflection across the plane x = 0: the translation changes sign on x, and the rotation
        // changes sign on its y and z lanes.
        xform m = x;
        m.t.x = -x.t.x;
        m.q = {x.q.x, -x.q.y, -x.q.z, x.q.w};
        return m;
    };
    const xform root = mirrored(in.m_RootX);
    EXPECT_EQ(once.m_RootX.t, root.t);
    EXPECT_EQ(once.m_RootX.q, root.q);
    // Goals trade places in pairs, 0 with 1 and 2 with 3.
    const uint32_t exchanged[4] = {1, 0, 3, 2};
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        const xform x = mirrored(in.m_GoalArray[exchanged[g]].m_X);
        // After the reflection a goal gets a further half turn on the right, about y for goals 0
        // and 1 and about z for goals 2 and 3.
        const float4 turn = g < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
        ExpectNear4(once.m_GoalArray[g].m_X.t, x.t, "goal t", 0);
        ExpectNear4(once.m_GoalArray[g].m_X.q, Hamilton(x.q, turn), "goal q", 1e-7f);
        EXPECT_EQ(once.m_GoalArray[g].m_WeightT, in.m_GoalArray[g].m_WeightT)
            << "weights stay in their slots";
    }
    EXPECT_EQ(once.m_LookAtPosition, in.m_LookAtPosition);

    HumanPose twice = once;
    // Mirrors in place, so both sides of each pair have to be read before either is written. The
    // half turns cancel: the second reflection turns {0, 1, 0, 0} into {0, -1, 0, 0}, and that
    // times {0, 1, 0, 0} is {0, 0, 0, 1}. Hence the tolerance of 0 below.
    HumanPoseMirror(twice, twice);
    ExpectSamePose(twice, in, 0);
    // Compared here because ExpectSamePose does not look at scales.
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        EXPECT_EQ(twice.m_GoalArray[g].m_X.s, in.m_GoalArray[g].m_X.s);
}
