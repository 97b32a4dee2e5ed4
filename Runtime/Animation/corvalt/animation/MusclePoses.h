#pragma once
// The human channels of a muscle clip (motion and root transforms, the four goals, body and finger
// muscles) read into transforms and human poses, and the whole-pose arithmetic of clip and blend
// evaluation: weighting, adding, subtracting and mirroring.

#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/Math.h"

#include <cstdint>

namespace corvalt
{
struct ClipMuscleConstant;
}

namespace corvalt::animation
{
// First slots of the channels in a muscle clip's index array.
enum MuscleClipSlot : uint32_t
{
    kMotionTSlot = 0,
    kMotionQSlot = 3,
    kRootTSlot = 7,
    kRootQSlot = 10,
    kGoalSlot = 14, // seven per goal: translation, then rotation
    kGoalSlotStride = 7,
    kBodyMuscleSlot = 42,
    kLeftFingerSlot = 94,
    kRightFingerSlot = 114,
};

// Each present channel sampled at time; a missing channel reads 0 and a missing rotation w 1.
// t = (x, y, z, 0), q normalized, s = 1.
xform GetMotionX(const ClipMuscleConstant& clip, ClipMemory& memory, float time);
xform GetRootX(const ClipMuscleConstant& clip, ClipMemory& memory, float time);
xform GetGoalX(const ClipMuscleConstant& clip, ClipMemory& memory, float time, uint32_t goal);
bool HasMotionCurves(const ClipMuscleConstant& clip);

// Root, goal transforms and muscles from a sampled clip output of valueCount floats (a channel
// beyond them reads as missing). Look-at, goal weights and the hands' other fields keep theirs.
void GetHumanPose(const ClipMuscleConstant& clip, const float* values, uint32_t valueCount,
                  HumanPose& outPose);
// The same from each curve's start value: the clip's first pose.
void GetHumanPoseFromStartValues(const ClipMuscleConstant& clip, HumanPose& outPose);

// t·w, q weighted from the identity, s = 1.
xform WeightXform(const xform& x, float w);
// out may be the same record as an input in all four.
void HumanPoseWeight(HumanPose& out, const HumanPose& in, float w);
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
// b undone from a, without scale.
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b);
// Left and right exchanged across the body's x = 0 plane.
void HumanPoseMirror(HumanPose& out, const HumanPose& in);
// One transform across that plane: t.x negated, q.y and q.z negated, s kept.
xform MirrorXform(const xform& x);
// A foot's or hand's transform mirrored, then turned half about its own axis (y for the feet, z for
// the hands) so that it reads as the other side's.
constexpr float4 kFootHalfTurn{0, 1, 0, 0}, kHandHalfTurn{0, 0, 1, 0};
xform MirrorLimbXform(const xform& x, const float4& halfTurn);

// out = combine(a, b) for each body and finger muscle.
template <class Combine>
void CombineHumanMuscles(HumanPose& out, const HumanPose& a, const HumanPose& b, Combine&& combine)
{
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        out.m_DoFArray[m] = combine(a.m_DoFArray[m], b.m_DoFArray[m]);
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
    {
        out.m_LeftHandPose.m_DoFArray[f] =
            combine(a.m_LeftHandPose.m_DoFArray[f], b.m_LeftHandPose.m_DoFArray[f]);
        out.m_RightHandPose.m_DoFArray[f] =
            combine(a.m_RightHandPose.m_DoFArray[f], b.m_RightHandPose.m_DoFArray[f]);
    }
}
} // namespace corvalt::animation
