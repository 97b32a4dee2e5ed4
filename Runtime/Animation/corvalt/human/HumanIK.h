#pragma once
// Inverse kinematics on a local pose of the human skeleton: the look-at of the spine, chest, neck,
// head and eyes, then a two-bone solve with stretch for each limb whose goal has a position weight,
// then each goal's rotation. Chains are refreshed one at a time; nothing runs for a weight of 0.

#include "Runtime/Animation/corvalt/Human.h"

namespace corvalt::human
{
// The bone's muscle frame in global space from its global rotation, and back.
float4 HumanGetBoneFrame(const Human* human, int32_t node, const float4& globalQ);
float4 HumanGetBoneRotationFromFrame(const Human* human, int32_t node, const float4& frame);

// The weighted shortest turn of −(frame applied to axis), seen from origin, towards target: the
// turn's vector part scaled by weight, renormalised. The identity when either direction is null.
float4 HumanLookAtRotation(const float4& origin, const float4& frame, const float4& axis, const float4& target,
                           float weight);

// The look-at target as the clamp weight c leaves it, seen from the origin along the unit aim: within
// (1 − c) × 180° of the aim it stays; beyond, its part along the aim is pulled towards its whole
// distance, fully at c = 1 and the less the nearer the target lies to the limit.
float4 HumanClampLookAtTarget(const float4& origin, const float4& aim, const float4& target, float c);

// Lengthens the limb by up to 1 + stretch when the target is nearly out of its reach.
void HumanLimbStretch(int32_t top, int32_t middle, int32_t end, const float4& target, float stretch,
                      skeleton::SkeletonPose* localPose, const skeleton::SkeletonPose* globalPose);
// Bends the middle joint so that the end can reach the target and aims the limb at it, by weight.
void HumanLimbSolve(const skeleton::Skeleton* skeleton, int32_t top, int32_t middle, int32_t end,
                    const float4& target, float weight, skeleton::SkeletonPose* localPose,
                    skeleton::SkeletonPose* globalPose);
// Turns the goal's end bone so that its muscle frame moves towards the goal's rotation by the goal's
// rotation weight, the twist carried by the limb's middle bone.
void HumanGoalRotation(const Human* human, const HumanPose* pose, uint32_t goal, skeleton::SkeletonPose* localPose,
                       skeleton::SkeletonPose* globalPose);

// The whole pass. The caller has set node 0 of the local pose to the pose's root and made the global
// pose from the local one; every chain is refreshed in place, so no scratch pose is needed.
void HumanApplyIK(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose,
                  skeleton::SkeletonPose* globalPose);
} // namespace corvalt::human
