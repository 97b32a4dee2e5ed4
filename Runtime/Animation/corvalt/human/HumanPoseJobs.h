#pragma once
// The humanoid steps of an Animator's update, after its controller job: the human pose becomes a
// local pose of the human skeleton with foot goals (EvaluateHumanPose), IK adjusts it
// (HumanApplyIKStep), and the result is carried onto the avatar's own skeleton
// (HumanRetargetStep). Each works on one Animator's records; the batched update runs them on the
// workers, waiting for all Animators between steps.

#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"

namespace corvalt::human
{
// What the steps read and write of one Animator's records; all must be non-null but the controller.
struct HumanPoseJobRecords
{
    const animation::AvatarConstant* avatar = nullptr;
    const animation::AnimatorInput* input = nullptr;
    animation::AnimatorOutput* output = nullptr;
    animation::AvatarMemory* memory = nullptr;
    animation::AnimatorScratch* scratch = nullptr;
    const animation::ControllerConstant* controller = nullptr;

    // Every record present, the avatar's human has nodes and the human poses and scratch poses exist.
    bool HasHuman() const;
};

// The root pose (layers that drive the root) places the body, the full pose (all layers) gives
// goals and muscles; with the pose override flag the full pose does both. Then the foot goals,
// when an evaluated state asks for foot IK. Nothing without a controller.
void EvaluateHumanPose(const HumanPoseJobRecords& records);

// Eases the foot goal (left or right) of the full pose from last frame's goal towards the animated
// one, no faster than the feet and the avatar move, when the stabilize-feet flag is set; weights 1.
void HumanStabilizeFootGoal(bool left, const HumanPoseJobRecords& records);

// Runs IK when some look-at or goal weight of the full pose is above 0, stores the foot goals for
// the next frame and zeroes every weight: a script's goals last one pass.
void HumanApplyIKStep(const HumanPoseJobRecords& records);

// The human skeleton pose, its twist distributed, onto the output's avatar pose (local): covered
// bones take the retargeted rotations, the hips are placed relative to the avatar node above them,
// and every other node keeps its default local value with node 0 at the avatar's placement.
void HumanRetargetStep(const HumanPoseJobRecords& records);
} // namespace corvalt::human
