/*
 * Works out how far a clip leaf moves the character's root between two frames and expresses the
 * pose in the space of that motion. Both paths turn the leaf's previous and current time into clip
 * positions, build a motion transform for each, and hand them to ComputeMotionDelta with the
 * clip's start and stop. For a humanoid, EvaluateHumanPreviousFrame must run first, because
 * EvaluateHumanClip reads the previous body and feet from the MotionOutput and then overwrites
 * those feet. Generic clips need only EvaluateGenericRootMotion.
 */
#include "Runtime/Animation/corvalt/animation/RootMotion.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "Runtime/Animation/corvalt/animation/ClipValues.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvalt::animation
{
namespace
{
// A step longer than half a cycle is read as a wrap: going from 0.9 to 0.1 moves n by 0.8, so the
// clip passed its end.
constexpr float kLoopWrapDistance = 0.5f;
// Just inside a quarter turn, so that the tangent stays finite.
constexpr float kMostHalfOffsetAngle = std::numbers::pi_v<float> / 2 - 1e-4f;

float4 VerticalRotation(const float4& q)
{
    // Dropping x and z and normalizing again keeps just the turn about the vertical axis; lean and
    // roll are lost.
    return NormalizeRotation({0, q.y, 0, q.w});
}

xform InverseMotion(const xform& x)
{
    return math::inverseCompose(x, xform());
}

// a ∘ b with a unit scale, as every motion transform has.
xform ComposeMotion(const xform& a, const xform& b)
{
    xform x = math::compose(a, b);
    // Motions are chained several deep, so the scale is reset at each step instead of being
    // multiplied along.
    x.s = {1, 1, 1, 1};
    return x;
}

// The leaf's position in the clip and the matching clip time.
struct RootMotionClipPosition
{
    float n = 0;
    float time = 0;
};

RootMotionClipPosition LeafClipPosition(const ClipMuscleConstant& clip, const ClipLeafInput& leaf, float time)
{
    RootMotionClipPosition position;
    float cycles = 0;
    // ComputeClipTime also fills position.n, which the wrap test and the loop blend use; the cycle
    // count is not needed here.
    position.time =
        ComputeClipTime(time, clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset + leaf.m_CycleOffset,
                        clip.m_LoopTime, leaf.m_Reverse, position.n, cycles);
    return position;
}

// The body's height lowered to the lower of its feet placed on it.
xform BodyOnFeet(const xform& body, const xform& leftFoot, const xform& rightFoot)
{
    xform x = body;
    // The body's own height takes part in the minimum, so the result never rises above it. With
    // the body at 1.0 and the feet at 0.1 and 0.3, y becomes 0.1; x, z and the rotation stay.
    x.t.y = std::min({body.t.y, math::compose(body, leftFoot).t.y, math::compose(body, rightFoot).t.y});
    return x;
}

// The motion transform a humanoid clip gives at a clip time: its motion curves, or else its body
// projected (on its feet with "m_HeightFromFeet").
xform HumanMotionAt(const ClipMuscleConstant& clip, ClipMemory& memory, float time)
{
    // Motion curves are returned as they are, without the projection rules, matching what
    // EvaluateHumanClip does with them.
    if (HasMotionCurves(clip))
        return GetMotionX(clip, memory, time);
    xform body = GetRootX(clip, memory, time);
    if (clip.m_HeightFromFeet)
        body = BodyOnFeet(body, GetGoalX(clip, memory, time, 0), GetGoalX(clip, memory, time, 1));
    // The start is lowered like the body, since the height rules subtract one from the other and
    // both must be measured at the same point.
    const xform start = clip.m_HeightFromFeet
                            ? BodyOnFeet(clip.m_StartX, clip.m_LeftFootStartX, clip.m_RightFootStartX)
                            : clip.m_StartX;
    return ProjectMotionX(body, start, clip);
}

// The target's transform in the current motion space; the foot and hand goals of the given side.
xform HumanTargetX(const ClipMuscleConstant& clip, ClipMemory& memory, const MotionOutput& motion,
                   int32_t target, float targetTime, bool mirror)
{
    float tt;
    if (clip.m_LoopTime)
    {
        const float whole = std::isfinite(targetTime) ? std::trunc(targetTime) : 0.0f;
        // In a looping clip a whole target time from 1 upwards means the clip's end, not its
        // start: 2.0 gives 1, 2.25 gives 0.25, and 0 stays 0. A time that is not finite gives 0.
        tt = whole >= 1 && targetTime == whole ? 1.0f
                                               : (std::isfinite(targetTime) ? targetTime - whole : 0.0f);
    }
    else
        tt = std::isnan(targetTime) ? 0.0f : std::clamp(targetTime, 0.0f, 1.0f);
    const float time = clip.m_StartTime + tt * (clip.m_StopTime - clip.m_StartTime);
    // Reads m_MotionX, so the caller must have stored this frame's motion already.
    const xform toMotion = InverseMotion(motion.m_MotionX);
    if (target <= kTargetRoot)
    {
        const xform x = ComposeMotion(toMotion, HumanMotionAt(clip, memory, time));
        return mirror ? MirrorXform(x) : x;
    }
    const xform body = ComposeMotion(toMotion, GetRootX(clip, memory, time));
    if (target == kTargetBody)
        return mirror ? MirrorXform(body) : body;
    // Goals count from 0 as left foot, right foot, left hand, right hand; a target above 5 is
    // taken as the right hand.
    const uint32_t goal = uint32_t(std::min(target, 5) - kTargetLeftFoot);
    // Mirrored, a left goal is the right one seen across the body.
    const uint32_t source = mirror ? goal ^ 1u : goal;
    // Goals are sampled relative to the body, hence the body on the left.
    const xform x = ComposeMotion(body, GetGoalX(clip, memory, time, source));
    return mirror ? MirrorLimbXform(x, goal < 2 ? kFootHalfTurn : kHandHalfTurn) : x;
}
} // namespace

// The rules run in a fixed order: lock to the start, then measure from the start, then add the
// clip's offset. Locking and measuring together therefore leave only the offset.
xform ProjectMotionX(const xform& x, const xform& start, const ClipMuscleConstant& clip)
{
    xform projected;
    projected.t = {x.t.x, x.t.y, x.t.z, 0};
    float4 q = VerticalRotation(x.q);
    const float4 startQ = VerticalRotation(start.q);
    if (clip.m_LoopBlendOrientation)
        q = startQ;
    if (clip.m_KeepOriginalOrientation)
        q = math::quatMul(math::quatConj(startQ), q);
    // Degrees become half an angle in radians, hence the 360. An offset of 90 gives a tangent of
    // 1, and normalizing (0, 1, 0, 1) gives the quarter turn.
    const float halfAngle = std::clamp(clip.m_OrientationOffsetY * std::numbers::pi_v<float> / 360.0f,
                                       -kMostHalfOffsetAngle, kMostHalfOffsetAngle);
    const float4 offset = NormalizeRotation({0, std::tan(halfAngle), 0, 1});
    projected.q = NormalizeRotation(math::quatMul(offset, q));
    if (clip.m_LoopBlendPositionY)
        projected.t.y = start.t.y;
    if (clip.m_KeepOriginalPositionY)
        projected.t.y -= start.t.y;
    // With a start height of 1.0, a height of 1.2 and a level of 0.1, locking alone gives 1.1,
    // measuring from the start alone 0.3, and both together 0.1.
    projected.t.y += clip.m_Level;
    if (clip.m_LoopBlendPositionXZ)
    {
        projected.t.x = start.t.x;
        projected.t.z = start.t.z;
    }
    if (clip.m_KeepOriginalPositionXZ)
    {
        projected.t.x -= start.t.x;
        projected.t.z -= start.t.z;
    }
    return projected;
}

xform ComputeMotionDelta(const xform& prev, const xform& cur, const xform& start, const xform& stop,
                         bool loop, float n, float previousN)
{
    const xform fromPrev = InverseMotion(prev);
    // Written as a negated comparison so that a NaN position takes the direct path.
    if (!loop || !(std::fabs(n - previousN) > kLoopWrapDistance))
        return ComposeMotion(fromPrev, cur);
    // A forward wrap runs from prev to stop and then from start to cur; a backward one swaps the
    // two ends. Along one axis with start 0, stop 2, prev 1.8 and cur 0.1 the delta is 0.2 + 0.1 =
    // 0.3, where the direct difference would be -1.7.
    const xform& first = n < previousN ? stop : start;
    const xform& second = n < previousN ? start : stop;
    return ComposeMotion(ComposeMotion(ComposeMotion(fromPrev, first), InverseMotion(second)), cur);
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& clip, const ClipLeafInput& leaf,
                               MotionOutput& motion, ClipMemory& memory)
{
    motion.m_DX = xform();
    motion.m_MotionX = xform();
    if (clip.m_IndexArray[kMotionTSlot] == -1)
        return;
    const RootMotionClipPosition previous = LeafClipPosition(clip, leaf, leaf.m_PreviousTime);
    const RootMotionClipPosition current = LeafClipPosition(clip, leaf, leaf.m_Time);
    // The start serves as its own reference too, so that all four transforms went through the same
    // rules and can be subtracted.
    const xform& s = clip.m_MotionStartX;
    const xform prev = ProjectMotionX(GetMotionX(clip, memory, previous.time), s, clip);
    const xform cur = ProjectMotionX(GetMotionX(clip, memory, current.time), s, clip);
    const xform start = ProjectMotionX(clip.m_MotionStartX, s, clip);
    const xform stop = ProjectMotionX(clip.m_MotionStopX, s, clip);
    motion.m_MotionX = cur;
    motion.m_MotionStartX = start;
    motion.m_MotionStopX = stop;
    motion.m_DX = ComputeMotionDelta(prev, cur, start, stop, clip.m_LoopTime, current.n, previous.n);
}

void EvaluateHumanPreviousFrame(const ClipMuscleConstant& clip, const ClipLeafInput& leaf,
                                MotionOutput& motion, ClipMemory& memory)
{
    const float time = LeafClipPosition(clip, leaf, leaf.m_PreviousTime).time;
    // These are still in clip space, with the feet relative to the body; EvaluateHumanClip rebases
    // the feet later.
    motion.m_PrevRootX = GetRootX(clip, memory, time);
    motion.m_PrevLeftFootX = GetGoalX(clip, memory, time, 0);
    motion.m_PrevRightFootX = GetGoalX(clip, memory, time, 1);
}

void EvaluateHumanClip(const ClipMuscleConstant& clip, const ClipLeafInput& leaf, const float* values,
                       uint32_t valueCount, MotionOutput& motion, HumanPose& pose, ClipMemory& memory)
{
    // Comes first because the current motion below is taken from the pose's root and feet.
    GetHumanPose(clip, values, valueCount, pose);
    const RootMotionClipPosition previous = LeafClipPosition(clip, leaf, leaf.m_PreviousTime);
    const RootMotionClipPosition current = LeafClipPosition(clip, leaf, leaf.m_Time);

    xform prev, cur, start, stop;
    if (HasMotionCurves(clip))
    {
        prev = GetMotionX(clip, memory, previous.time);
        cur = GetMotionX(clip, memory, current.time);
        start = clip.m_MotionStartX;
        stop = clip.m_MotionStopX;
    }
    else
    {
        // The motion follows the body; on its feet with "m_HeightFromFeet". The clip's end keeps
        // the start's feet under its body.
        const bool onFeet = clip.m_HeightFromFeet;
        // Chosen so that the stop body composed with the delta root gives the start body.
        const xform stopBody = math::compose(clip.m_StartX, InverseMotion(clip.m_DeltaPose.m_RootX));
        auto body = [&](const xform& x, const xform& left, const xform& right)
        { return onFeet ? BodyOnFeet(x, left, right) : x; };
        const xform s = body(clip.m_StartX, clip.m_LeftFootStartX, clip.m_RightFootStartX);
        cur = ProjectMotionX(body(pose.m_RootX, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X), s, clip);
        prev = ProjectMotionX(body(motion.m_PrevRootX, motion.m_PrevLeftFootX, motion.m_PrevRightFootX), s,
                              clip);
        start = ProjectMotionX(s, s, clip);
        stop = ProjectMotionX(body(stopBody, clip.m_LeftFootStartX, clip.m_RightFootStartX), s, clip);
    }
    motion.m_MotionX = cur;
    motion.m_DX = ComputeMotionDelta(prev, cur, start, stop, clip.m_LoopTime, current.n, previous.n);

    // The pose in motion space, its goals placed on the body.
    pose.m_RootX = math::compose(InverseMotion(motion.m_MotionX), pose.m_RootX);
    if (clip.m_LoopTime && clip.m_LoopBlend)
    {
        const float n = current.n;
        // Adds the delta in proportion to the clip position: a muscle of 0.2 with a delta of 0.1
        // becomes 0.25 at n = 0.5.
        CombineHumanMuscles(pose, pose, clip.m_DeltaPose,
                            [n](float muscle, float delta) { return muscle + n * delta; });
        for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
            pose.m_GoalArray[g].m_X =
                math::compose(pose.m_GoalArray[g].m_X, WeightXform(clip.m_DeltaPose.m_GoalArray[g].m_X, n));
        // The body by the delta pose's root seen in the body's frame, and the motion's own gap from
        // stop to start, weighted by the position: at 1 the body meets the one at 0.
        xform tilt;
        tilt.q = pose.m_RootX.q;
        // Wrapping the delta between the tilt and its inverse turns it from the body's axes into
        // those of motion space, where the gap is applied.
        const xform delta = ComposeMotion(ComposeMotion(tilt, clip.m_DeltaPose.m_RootX), InverseMotion(tilt));
        const xform gap = ComposeMotion(ComposeMotion(delta, InverseMotion(start)), stop);
        pose.m_RootX = math::compose(WeightXform(gap, n), pose.m_RootX);
    }
    // Has to follow the loop blend, which edits the goals while they are still relative to the
    // body.
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = math::compose(pose.m_RootX, pose.m_GoalArray[g].m_X);

    // The previous feet go into the previous frame's motion space, not the current one.
    const xform fromPrev = InverseMotion(prev);
    motion.m_PrevLeftFootX =
        ComposeMotion(ComposeMotion(fromPrev, motion.m_PrevRootX), motion.m_PrevLeftFootX);
    motion.m_PrevRightFootX =
        ComposeMotion(ComposeMotion(fromPrev, motion.m_PrevRootX), motion.m_PrevRightFootX);

    // A mirrored leaf playing a mirrored clip cancels out.
    const bool mirror = leaf.m_Mirror != clip.m_Mirror;
    // Runs on unmirrored data and mirrors its own result, so it must not be given a mirrored
    // motion.
    motion.m_TargetX =
        HumanTargetX(clip, memory, motion, leaf.m_TargetIndex, leaf.m_TargetNormalizedTime, mirror);
    if (!mirror)
        return;
    HumanPoseMirror(pose, pose);
    motion.m_DX = MirrorXform(motion.m_DX);
    // The left foot is saved because the two sides trade places and the next line overwrites it.
    const xform left = motion.m_PrevLeftFootX;
    motion.m_PrevLeftFootX = MirrorLimbXform(motion.m_PrevRightFootX, kFootHalfTurn);
    motion.m_PrevRightFootX = MirrorLimbXform(left, kFootHalfTurn);
}
} // namespace corvalt::animation
