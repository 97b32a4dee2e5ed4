// The root motion of one clip leaf: generic motion curves projected by the clip's orientation and
// height rules, the delta across a loop's wrap, and a humanoid clip's motion, pose in motion space,
// height from its feet, target and mirroring.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"
#include "Runtime/Animation/corvalt/animation/RootMotion.h"
#include "tests/Animation/RotationTestMath.h"
#include "tools/ContentWriter/SampleClipCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// Both time 0 and time 1 need a sample, hence one more frame than the ten intervals.
constexpr uint32_t kRootMotionFrames = 11; // 10 frames per second over one second

// A clip whose listed index slots are dense curves with the given value at each frame time.
struct DenseMuscleClip
{
    // The clip is built through this allocator and used long after the constructor's scope has
    // ended, so the allocator has to live as long as the struct.
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* clip = nullptr;
    ClipMemory memory;
    std::vector<float> output;

    // The order of slots fixes the order of the curves: slots[k] becomes curve k, in the samples,
    // in the index array and in output. The value function is called only in here, so it may
    // capture the caller's locals by reference.
    DenseMuscleClip(const std::vector<uint32_t>& slots, const std::function<float(uint32_t, float)>& value)
    {
        BlobTransferScope scope(&allocator, 0, "built");
        clip = scope.Create<ClipMuscleConstant>();
        Clip* curves = scope.Create<Clip>();
        clip->m_Clip.Set(curves);
        // Samples are laid out frame by frame, with the values of all slots side by side inside a
        // frame.
        std::vector<float> samples;
        for (uint32_t f = 0; f < kRootMotionFrames; ++f)
            for (uint32_t slot : slots)
                samples.push_back(value(slot, float(f) / 10));
        // A constructor cannot use the fatal ASSERT macros, since they return from the function,
        // so a failed write is reported and the test goes on.
        EXPECT_TRUE(sampleclips::WriteDenseClip(curves->m_DenseClip, uint32_t(slots.size()), 10, 0, samples));
        for (uint32_t k = 0; k < slots.size(); ++k)
            clip->m_IndexArray[slots[k]] = int32_t(k);
        // Cleared so that the start height is subtracted only in the cases that ask for it.
        clip->m_KeepOriginalPositionY = false;
        // No sample time equals minus infinity, so the fresh cache cannot match a time that is
        // asked for.
        memory.m_CachedTime = -std::numeric_limits<float>::infinity();
        output.resize(slots.size());
    }
    // Takes a clip time as it is, without wrapping it for a loop. The returned pointer is to the
    // shared output buffer, which the next call overwrites.
    const float* Sample(float time)
    {
        EvaluateClip(*clip->m_Clip, time, memory, output.data());
        return output.data();
    }
};

// The angle is in radians; values in degrees, such as the clip's orientation offset, are converted
// by the caller.
float4 Yaw(float angle)
{
    return AxisAngle(0, 1, 0, angle);
}

// Motion curves: translation (2t, 0.3 + 0.1t, -t), a yaw of t radians over a slight tilt.
xform MotionAt(float t)
{
    xform x;
    x.t = {2 * t, 0.3f + 0.1f * t, -t, 0};
    // The tilt is applied first and the yaw after it. This keeps y and w proportional to those of
    // the yaw alone, which lets Projected recover exactly t.
    x.q = Unit(Hamilton(Yaw(t), AxisAngle(1, 0, 0, 0.2f)));
    return x;
}

// Seven consecutive slots hold translation x, y, z and then rotation x, y, z, w, so slot 0 is the
// translation's x.
float MotionChannel(uint32_t slot, float t)
{
    const xform x = MotionAt(t);
    const float channels[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    return channels[slot % 7];
}

std::vector<uint32_t> Slots(uint32_t first, uint32_t count)
{
    std::vector<uint32_t> slots;
    for (uint32_t s = first; s < first + count; ++s)
        slots.push_back(s);
    return slots;
}

// The clip's orientation and height rules, written out.
xform Projected(const xform& x, const xform& s, const ClipMuscleConstant& clip)
{
    xform p;
    p.t = x.t;
    // Keeping only y and w and normalizing leaves the turn about the vertical axis. For MotionAt
    // both carry the same factor cos(0.1) from the tilt, which the normalizing removes.
    float4 q = Unit({0, x.q.y, 0, x.q.w});
    const float4 startQ = Unit({0, s.q.y, 0, s.q.w});
    if (clip.m_LoopBlendOrientation)
        q = startQ;
    // Runs after the loop blend, so with both flags set the start's yaw is multiplied by its own
    // inverse and no rotation is left.
    if (clip.m_KeepOriginalOrientation)
        q = Hamilton(Conjugate(startQ), q);
    // The offset comes last, so neither flag above can cancel it.
    p.q = Unit(Hamilton(Yaw(clip.m_OrientationOffsetY * std::numbers::pi_v<float> / 180), q));
    // With the start at 0.3 and a curve height of 0.36, blending gives 0.3 and keeping gives 0.06.
    // Because the blend runs first, both together give 0.
    if (clip.m_LoopBlendPositionY)
        p.t.y = s.t.y;
    if (clip.m_KeepOriginalPositionY)
        p.t.y -= s.t.y;
    // Added after both height rules, so the level survives them: 0.3 becomes 1.0 with a level of
    // 0.7.
    p.t.y += clip.m_Level;
    if (clip.m_LoopBlendPositionXZ)
        p.t.x = s.t.x, p.t.z = s.t.z;
    if (clip.m_KeepOriginalPositionXZ)
        p.t.x -= s.t.x, p.t.z -= s.t.z;
    return p;
}

void ExpectSameXform(const xform& got, const xform& want, const char* what, float tolerance = 2e-5f)
{
    ExpectNear4(got.t, want.t, what, tolerance);
    ExpectSameRotation(got.q, want.q, tolerance);
}
} // namespace

// The expected motion is rebuilt from MotionAt through Projected and Compose, then compared with
// what the evaluator reads from the sampled curves.
TEST(ClipRootMotion, GenericMotionFollowsItsCurvesAcrossTheLoop)
{
    struct Case
    {
        bool loop;
        float previous, time;
        int wrap; // 0 plain delta, 1 through the end, -1 through the start
        const char* why;
    };
    const Case cases[] = {
        {true, 0.2f, 0.4f, 0, "forward inside the cycle"},
        {true, 0.9f, 1.1f, 1, "looping from 0.9 to 0.1 wraps through the end"},
        {true, 1.1f, 0.9f, -1, "from 0.1 back to 0.9 wraps through the start"},
        {true, 0.2f, 0.7f, 0, "a difference of exactly 0.5 is no wrap"},
        {false, 1.2f, 1.7f, 0, "past the end of a non-looping clip: no motion"},
        {false, 0.3f, 0.6f, 0, "non-looping forward"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A new clip for each case, so no cached sample carries over from the case before.
        DenseMuscleClip f(Slots(0, 7), MotionChannel);
        f.clip->m_LoopTime = c.loop;
        f.clip->m_MotionStartX = MotionAt(0);
        f.clip->m_MotionStopX = MotionAt(1);
        MotionOutput motion;
        ClipLeafInput leaf;
        leaf.m_PreviousTime = c.previous;
        leaf.m_Time = c.time;
        EvaluateGenericRootMotion(*f.clip, leaf, motion, f.memory);
        // A looping time keeps its fractional part, so 1.1 reads the curves at 0.1. A non-looping
        // time is held in 0 to 1, so 1.2 and 1.7 both read the end and their delta is the
        // identity.
        auto position = [&](float t) { return c.loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f); };
        const xform& s = f.clip->m_MotionStartX;
        // Projected reads its flags from the same clip as the evaluator, so flags left at their
        // defaults count equally on both sides.
        const xform cur = Projected(MotionAt(position(c.time)), s, *f.clip);
        const xform prev = Projected(MotionAt(position(c.previous)), s, *f.clip);
        const xform start = Projected(MotionAt(0), s, *f.clip), stop = Projected(MotionAt(1), s, *f.clip);
        // The delta is expressed in the space of the previous motion: composing the previous
        // motion with it gives the current one.
        xform delta = Compose(Inverse(prev), cur);
        // Through the end, the path is previous to stop, then start to current. From 0.9 to 0.1
        // that turns by 0.1 + 0.1 = 0.2 radians, where the plain delta would turn back by 0.8. The
        // other direction swaps start and stop and gives -0.2.
        if (c.wrap == 1)
            delta = Compose(Compose(Compose(Inverse(prev), stop), Inverse(start)), cur);
        else if (c.wrap == -1)
            delta = Compose(Compose(Compose(Inverse(prev), start), Inverse(stop)), cur);
        ExpectSameXform(motion.m_MotionX, cur, "motion");
        ExpectSameXform(motion.m_DX, delta, "delta");
        // The start and stop in the output are projected by the same rules as the motion, not
        // copied raw from the clip.
        ExpectSameXform(motion.m_MotionStartX, start, "start");
        ExpectSameXform(motion.m_MotionStopX, stop, "stop");
        if (!c.loop && c.previous >= 1)
            ExpectSameXform(motion.m_DX, xform(), "identity past the end");
    }
}

TEST(ClipRootMotion, GenericFlagsShapeTheProjection)
{
    struct Case
    {
        bool loopY, keepY, loopOrientation, keepOrientation, loopXZ, keepXZ;
        float level, offsetDegrees;
        const char* why;
    };
    const Case cases[] = {
        {true, false, false, false, false, false, 0, 0, "loop-blended height holds the start's 0.3"},
        {false, true, false, false, false, false, 0, 0, "kept height subtracts 0.3"},
        {true, false, false, false, false, false, 0.7f, 0, "the level adds 0.7 after the loop blend"},
        {false, true, false, false, false, false, 0.7f, 0, "the level adds 0.7 after the subtraction"},
        {false, false, true, true, false, false, 0, 0, "loop-blended and kept orientation: no rotation"},
        {false, false, false, false, false, false, 0, 45, "an orientation offset of 45 degrees"},
        {false, false, false, false, true, false, 0, 0, "loop-blended ground position"},
        {false, false, false, false, false, true, 0, -30, "kept ground position with an offset"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        DenseMuscleClip f(Slots(0, 7), MotionChannel);
        ClipMuscleConstant& clip = *f.clip;
        clip.m_MotionStartX = MotionAt(0);
        clip.m_MotionStopX = MotionAt(1);
        clip.m_LoopBlendPositionY = c.loopY;
        clip.m_KeepOriginalPositionY = c.keepY;
        clip.m_LoopBlendOrientation = c.loopOrientation;
        clip.m_KeepOriginalOrientation = c.keepOrientation;
        clip.m_LoopBlendPositionXZ = c.loopXZ;
        clip.m_KeepOriginalPositionXZ = c.keepXZ;
        clip.m_Level = c.level;
        clip.m_OrientationOffsetY = c.offsetDegrees;
        MotionOutput motion;
        ClipLeafInput leaf;
        leaf.m_PreviousTime = 0.3f;
        leaf.m_Time = 0.6f;
        EvaluateGenericRootMotion(clip, leaf, motion, f.memory);
        // The times 0.3 and 0.6 lie inside one cycle, so no wrap takes part and only the flags
        // shape the result.
        const xform expected = Projected(MotionAt(0.6f), clip.m_MotionStartX, clip);
        ExpectSameXform(motion.m_MotionX, expected, "motion");
        if (c.loopY)
        {
            // The curve height at 0.6 is 0.36; the blend must replace it with the start's 0.3
            // before the level is added.
            EXPECT_NEAR(motion.m_MotionX.t.y, 0.3f + c.level, 1e-5f);
            EXPECT_NEAR(motion.m_DX.t.y, 0, 1e-5f) << "no vertical delta";
        }
        // At 0.6 the curve height is 0.3 + 0.06, and subtracting the start leaves the 0.06.
        if (c.keepY)
            EXPECT_NEAR(motion.m_MotionX.t.y, 0.1f * 0.6f + c.level, 1e-5f);
        if (c.loopOrientation && c.keepOrientation)
            ExpectSameRotation(motion.m_MotionX.q, {0, 0, 0, 1});
        // The offset and the clip's own yaw add up to about 0.785 + 0.6 = 1.385 radians, with no
        // trace of the curves' tilt.
        if (c.offsetDegrees == 45)
            ExpectSameRotation(motion.m_MotionX.q, Hamilton(Yaw(std::numbers::pi_v<float> / 4), Yaw(0.6f)));
    }
    // No "MotionT.x" curve: identity motion, start and stop untouched.
    DenseMuscleClip f(Slots(1, 6), MotionChannel);
    MotionOutput motion;
    // Filled with a value the evaluator would not produce, so that both a reset to identity and a
    // field left alone can be told apart.
    motion.m_DX.t = motion.m_MotionX.t = motion.m_MotionStartX.t = {5, 5, 5, 0};
    ClipLeafInput leaf;
    leaf.m_Time = 0.5f;
    EvaluateGenericRootMotion(*f.clip, leaf, motion, f.memory);
    EXPECT_EQ(motion.m_DX, xform());
    EXPECT_EQ(motion.m_MotionX, xform());
    EXPECT_EQ(motion.m_MotionStartX.t, (float4{5, 5, 5, 0}));
}

TEST(ClipRootMotion, HumanoidMotionAndPoseInMotionSpace)
{
    struct Case
    {
        bool motionCurves;
        bool heightFromFeet;
        // A foot at 0.953 is given as 0.953 - 1.15 = -0.197, because goal curves are relative to
        // the body.
        float leftFootY, rightFootY; // goal heights relative to a body at 1.15
        const char* why;
    };
    const Case cases[] = {
        {true, false, 0, 0, "motion curves: the flags change nothing"},
        {false, false, 0, 0,
         "no motion curves: the body's vertical rotation and position move into the motion"},
        {false, true, 0.953f - 1.15f, 1.642f - 1.15f, "height from the lower foot"},
        {false, true, 0.1f, 0.2f, "both feet above the body: its own height"},
    };
    // Body (t, 1.15, 0.5t) with a yaw of t over a tilt of 0.3 about x; foot goals fixed.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        std::vector<uint32_t> slots = Slots(kRootTSlot, 7);
        // Only the vertical translation of each foot goal gets a curve; the right foot's goal lies
        // one stride after the left's.
        const std::vector<uint32_t> feet = {kGoalSlot + 1, kGoalSlot + kGoalSlotStride + 1};
        slots.insert(slots.end(), feet.begin(), feet.end());
        // Giving the first seven slots curves is what makes the clip take its motion from them
        // instead of from the body.
        if (c.motionCurves)
        {
            const std::vector<uint32_t> motionSlots = Slots(0, 7);
            slots.insert(slots.end(), motionSlots.begin(), motionSlots.end());
        }
        // Untilted when the feet set the height, so that the feet stand at the heights given.
        const float tilt = c.heightFromFeet ? 0.0f : 0.3f;
        auto body = [tilt](float t)
        {
            xform x;
            x.t = {t, 1.15f, 0.5f * t, 0};
            x.q = Unit(Hamilton(Yaw(t), AxisAngle(1, 0, 0, tilt)));
            return x;
        };
        // The feet are matched before the root channels, because their slots lie outside the seven
        // entries of the channels array.
        DenseMuscleClip f(slots,
                          [&](uint32_t slot, float t)
                          {
                              if (slot < kRootTSlot)
                                  return MotionChannel(slot, t);
                              if (slot == feet[0])
                                  return c.leftFootY;
                              if (slot == feet[1])
                                  return c.rightFootY;
                              const xform b = body(t);
                              const float channels[7] = {b.t.x, b.t.y, b.t.z, b.q.x, b.q.y, b.q.z, b.q.w};
                              return channels[slot - kRootTSlot];
                          });
        ClipMuscleConstant& clip = *f.clip;
        clip.m_HeightFromFeet = c.heightFromFeet;
        // With motion curves these settings are made deliberately strong, so that any use of them
        // would show as a wrong height or yaw.
        clip.m_LoopBlendPositionY = c.motionCurves;
        clip.m_Level = c.motionCurves ? 0.7f : 0;
        clip.m_OrientationOffsetY = c.motionCurves ? 45 : 0;
        // The body is projected against m_StartX, the motion curves against m_MotionStartX, so
        // each source has its own start.
        clip.m_StartX = body(0);
        clip.m_MotionStartX = MotionAt(0);
        clip.m_MotionStopX = MotionAt(1);
        ClipLeafInput leaf;
        leaf.m_PreviousTime = 0.4f;
        leaf.m_Time = 0.6f;
        leaf.m_TargetIndex = kTargetBody;
        // Equal to the current time, so the target has to match the body pose of this very frame.
        leaf.m_TargetNormalizedTime = 0.6f;
        MotionOutput motion;
        HumanPose pose;
        // The samples passed to EvaluateHumanClip are for the current time only, so the previous
        // time has its own call first, with the same motion and memory. Keep this order in each
        // evaluation.
        EvaluateHumanPreviousFrame(clip, leaf, motion, f.memory);
        EvaluateHumanClip(clip, leaf, f.Sample(0.6f), uint32_t(f.output.size()), motion, pose, f.memory);
        xform expected;
        // The motion curves are taken as they are, tilt included, without passing through
        // Projected.
        if (c.motionCurves)
            expected = MotionAt(0.6f);
        else
        {
            xform lowered = body(0.6f);
            xform left, right;
            left.t = {0, c.leftFootY, 0, 0};
            right.t = {0, c.rightFootY, 0, 0};
            // The body drops to the lowest of itself and its two feet: min(1.15, 0.953, 1.642) =
            // 0.953. Feet at +0.1 and +0.2 stand at 1.25 and 1.35, so the body's own 1.15 wins.
            if (c.heightFromFeet)
                lowered.t.y =
                    std::min({lowered.t.y, Compose(lowered, left).t.y, Compose(lowered, right).t.y});
            expected = Projected(lowered, clip.m_StartX, clip);
        }
        ExpectSameXform(motion.m_MotionX, expected, "motion");
        if (c.heightFromFeet)
            EXPECT_NEAR(motion.m_MotionX.t.y, c.leftFootY < 0 ? 0.953f : 1.15f, 1e-5f);
        // The pose is stored relative to the motion, so composing the motion with it gives the
        // body's original place back.
        const xform inMotion = Compose(Inverse(motion.m_MotionX), body(0.6f));
        ExpectSameXform(pose.m_RootX, inMotion, "the pose's body in motion space");
        ExpectSameXform(motion.m_TargetX, inMotion, "the body target");
        // The motion has taken the body's position and yaw, which leaves the 0.3 tilt alone in the
        // pose.
        if (!c.motionCurves && !c.heightFromFeet)
        {
            ExpectSameRotation(pose.m_RootX.q, AxisAngle(1, 0, 0, 0.3f));
            ExpectNear4(pose.m_RootX.t, {0, 0, 0, 0}, "only the tilt stays");
        }
        // The left foot goal placed on the body in motion space.
        xform goal;
        goal.t = {0, c.leftFootY, 0, 0};
        ExpectSameXform(pose.m_GoalArray[0].m_X, Compose(pose.m_RootX, goal), "left foot");
    }
}

TEST(ClipRootMotion, HumanoidMirroringFollowsTheLeafAgainstTheClip)
{
    struct Case
    {
        bool leafMirror, clipMirror;
        bool mirrored;
    };
    // Mirroring happens when leaf and clip disagree; two set flags cancel out.
    for (const Case& c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true},
                          Case{false, true, true}})
    {
        SCOPED_TRACE(::testing::Message() << "leaf " << c.leafMirror << " clip " << c.clipMirror);
        std::vector<uint32_t> slots = Slots(kRootTSlot, 7);
        const std::vector<uint32_t> feet = Slots(kGoalSlot, 2 * kGoalSlotStride);
        slots.insert(slots.end(), feet.begin(), feet.end());
        slots.push_back(kBodyMuscleSlot + 1);
        DenseMuscleClip f(slots,
                          [&](uint32_t slot, float t)
                          {
                              if (slot == kBodyMuscleSlot + 1)
                                  return 0.25f;
                              // Root and goals are treated as runs of seven channels counted from
                              // kRootTSlot, in the usual order of translation, then rotation.
                              const uint32_t k = (slot - kRootTSlot) % 7;
                              // Translations move with the slot; rotations are a yaw by slot and time.
                              const float4 q = Yaw(0.1f * float(slot) + t);
                              const float channels[7] = {
                                  0.05f * float(slot), 0.5f + t, -0.02f * float(slot), q.x, q.y, q.z, q.w};
                              return channels[k];
                          });
        ClipMuscleConstant& clip = *f.clip;
        clip.m_Mirror = c.clipMirror;
        clip.m_StartX = xform();
        ClipLeafInput leaf;
        leaf.m_PreviousTime = 0.2f;
        leaf.m_Time = 0.5f;
        leaf.m_Mirror = c.leafMirror;
        leaf.m_TargetIndex = kTargetLeftFoot;
        leaf.m_TargetNormalizedTime = 0.5f;
        MotionOutput motion;
        HumanPose pose;
        EvaluateHumanPreviousFrame(clip, leaf, motion, f.memory);
        EvaluateHumanClip(clip, leaf, f.Sample(0.5f), uint32_t(f.output.size()), motion, pose, f.memory);
        // The same leaf unmirrored, for reference.
        ClipLeafInput plainLeaf = leaf;
        // A leaf flag equal to the clip's means no mirroring, whichever value the clip has.
        plainLeaf.m_Mirror = clip.m_Mirror;
        MotionOutput plainMotion;
        HumanPose plainPose;
        EvaluateHumanPreviousFrame(clip, plainLeaf, plainMotion, f.memory);
        EvaluateHumanClip(clip, plainLeaf, f.Sample(0.5f), uint32_t(f.output.size()), plainMotion, plainPose,
                          f.memory);
        // Reflects across the plane x = 0: x changes sign, and so do the y and z parts of the
        // rotation. A yaw of 0.3 becomes a yaw of -0.3.
        auto mirrorMotion = [](const xform& x)
        {
            xform m = x;
            m.t.x = -x.t.x;
            m.q = {x.q.x, -x.q.y, -x.q.z, x.q.w};
            return m;
        };
        // A foot also needs a half turn about its own y axis, so the extra rotation is multiplied
        // on the right.
        auto mirrorFoot = [&](const xform& x)
        {
            xform m = mirrorMotion(x);
            m.q = Hamilton(m.q, {0, 1, 0, 0});
            return m;
        };
        ExpectSameXform(motion.m_MotionX, plainMotion.m_MotionX, "the motion is never mirrored");
        if (!c.mirrored)
        {
            ExpectSameXform(motion.m_DX, plainMotion.m_DX, "delta");
            EXPECT_EQ(pose.m_DoFArray[1], 0.25f);
            continue;
        }
        // The delta is mirrored although the motion itself is not, so it cannot be derived from
        // m_MotionX in this case.
        ExpectSameXform(motion.m_DX, mirrorMotion(plainMotion.m_DX), "delta");
        // Mirroring swaps the sides as well: the left foot comes from the unmirrored right foot.
        ExpectSameXform(motion.m_PrevLeftFootX, mirrorFoot(plainMotion.m_PrevRightFootX),
                        "previous left foot");
        EXPECT_EQ(pose.m_DoFArray[1], -0.25f) << "a spine muscle changes sign";
        // The left-foot target is the right foot's, mirrored.
        ClipLeafInput rightLeaf = plainLeaf;
        // An evaluation fills one target, so the right foot's needs a run of its own, again
        // without mirroring.
        rightLeaf.m_TargetIndex = kTargetLeftFoot + 1;
        MotionOutput rightMotion;
        HumanPose rightPose;
        EvaluateHumanPreviousFrame(clip, rightLeaf, rightMotion, f.memory);
        EvaluateHumanClip(clip, rightLeaf, f.Sample(0.5f), uint32_t(f.output.size()), rightMotion, rightPose,
                          f.memory);
        const xform expected = mirrorFoot(rightMotion.m_TargetX);
        ExpectSameXform(motion.m_TargetX, expected, "mirrored left-foot target");
    }
}

TEST(ClipRootMotion, HumanoidLoopBlendAddsTheDeltaPoseByPosition)
{
    struct Case
    {
        bool loopTime, loopBlend;
        float time;
    };
    // The delta pose counts only when both flags are set. The time 1.7 checks that its weight
    // follows the position in the cycle and not the total time.
    for (const Case& c :
         {Case{true, true, 0.4f}, Case{true, true, 1.7f}, Case{true, false, 0.4f}, Case{false, true, 0.4f}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "loop " << c.loopTime << " blend " << c.loopBlend << " at " << c.time);
        // Both muscles follow 0.1 + t, while the goal slot gives the left foot a fixed x of 0.5.
        DenseMuscleClip f({kBodyMuscleSlot + 4, kLeftFingerSlot + 2, kGoalSlot},
                          [](uint32_t slot, float t) { return slot == kGoalSlot ? 0.5f : 0.1f + t; });
        ClipMuscleConstant& clip = *f.clip;
        clip.m_LoopTime = c.loopTime;
        clip.m_LoopBlend = c.loopBlend;
        clip.m_DeltaPose.m_DoFArray[4] = -0.8f;
        clip.m_DeltaPose.m_LeftHandPose.m_DoFArray[2] = 0.4f;
        clip.m_DeltaPose.m_GoalArray[0].m_X.t = {0, 0.2f, 0, 0};
        ClipLeafInput leaf;
        leaf.m_PreviousTime = c.time - 0.1f;
        leaf.m_Time = c.time;
        MotionOutput motion;
        HumanPose pose;
        EvaluateHumanPreviousFrame(clip, leaf, motion, f.memory);
        // Sample does not wrap, so a looping time is reduced here: 1.7 reads the curves at 0.7.
        const float n = c.loopTime ? c.time - std::floor(c.time) : c.time;
        EvaluateHumanClip(clip, leaf, f.Sample(n), uint32_t(f.output.size()), motion, pose, f.memory);
        // The clip lasts one second, so the wrapped time is also the weight, growing from 0 at the
        // start towards 1 at the end.
        const float blend = c.loopTime && c.loopBlend ? n : 0.0f;
        // At 1.7 the body muscle is 0.1 + 0.7 - 0.7 * 0.8 = 0.24 and the finger 0.8 + 0.7 * 0.4 =
        // 1.08. Without blending at 0.4 both stay at 0.5.
        EXPECT_NEAR(pose.m_DoFArray[4], 0.1f + n + blend * -0.8f, 1e-5f);
        EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[2], 0.1f + n + blend * 0.4f, 1e-5f);
        // The goal relative to the body moved by the weighted delta goal, then placed on the body.
        xform goal;
        // At 1.7 the delta raises the goal by 0.2 * 0.7 = 0.14. It is added in the body's space,
        // before the goal is composed with the root.
        goal.t = {0.5f, 0.2f * blend, 0, 0};
        ExpectSameXform(pose.m_GoalArray[0].m_X, Compose(pose.m_RootX, goal), "left foot");
    }
}
