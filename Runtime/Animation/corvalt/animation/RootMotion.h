#pragma once
// The motion of a character's root that one clip leaf yields between the previous frame and this
// one, for avatars with a root-motion bone (generic) and for humanoids, whose clip pose is also
// moved into the clip's motion space, with the previous feet, a requested target, the loop blend
// and mirroring.

#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/Math.h"

#include <cstdint>

namespace corvalt
{
struct ClipMuscleConstant;
}

namespace corvalt::animation
{
enum RootMotionTarget : int32_t
{
    kTargetRoot = 0,
    kTargetBody = 1,
    kTargetLeftFoot = 2, // then right foot, left hand, right hand
};

struct ClipLeafInput
{
    float m_Time = 0;         // the state's normalized time this frame
    float m_PreviousTime = 0; // and the frame before
    int32_t m_TargetIndex = kTargetRoot;
    float m_TargetNormalizedTime = 1;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0; // the leaf's, added to the clip's
};

// The vertical part of x's rotation, with the clip's orientation and height rules against the
// start transform S. Scale 1.
xform ProjectMotionX(const xform& x, const xform& start, const ClipMuscleConstant& clip);
// The motion from prev to cur; a looping clip whose positions n and previousN lie more than half
// a cycle apart wrapped through its end (n < previousN) or its start.
xform ComputeMotionDelta(const xform& prev, const xform& cur, const xform& start, const xform& stop,
                         bool loop, float n, float previousN);

// Root-motion bone: the motion transforms and delta; identity without a "MotionT.x" curve.
void EvaluateGenericRootMotion(const ClipMuscleConstant& clip, const ClipLeafInput& leaf,
                               MotionOutput& motion, ClipMemory& memory);
// Humanoid, before the clip is sampled at this frame's time: the body and feet of the previous one.
void EvaluateHumanPreviousFrame(const ClipMuscleConstant& clip, const ClipLeafInput& leaf,
                                MotionOutput& motion, ClipMemory& memory);
// Humanoid, after the clip was sampled at this frame's time into values (valueCount floats).
void EvaluateHumanClip(const ClipMuscleConstant& clip, const ClipLeafInput& leaf, const float* values,
                       uint32_t valueCount, MotionOutput& motion, HumanPose& pose, ClipMemory& memory);
} // namespace corvalt::animation
