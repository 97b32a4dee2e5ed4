/*
 * Takes a humanoid's pose through three steps over one set of records: the human skeleton's local
 * pose is built in the first scratch pose, bent towards the look-at and limb goals, then carried
 * over to the avatar's own skeleton. The steps must run in that order, since the later ones read
 * what the earlier ones left in the scratch and the output. Foot goals stored in the memory link
 * one frame to the next, and nodes that come out not finite are replaced from a fallback pose.
 */
#include "Runtime/Animation/corvalt/human/HumanPoseJobs.h"

#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/human/HumanIK.h"
#include "Runtime/Animation/corvalt/XformMath.h"

#include <algorithm>
#include <cmath>

namespace corvalt::human
{
namespace
{
float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The angle of the turn from one unit rotation to another, in radians.
float TurnAngle(const float4& a, const float4& b)
{
    // q and −q are the same rotation, hence the absolute value; the cap at 1 keeps a rounding
    // excess from making acos return NaN.
    return 2.0f * std::acos(std::min(1.0f, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w)));
}

// A limb speed, taken as no movement below the threshold and as twice itself above the fast one.
float GatedSpeed(float speed, float threshold, float fast)
{
    // With threshold 0.1 and fast 1, a speed of 0.05 gives 0, 0.5 stays 0.5 and 1.5 becomes 3. A
    // NaN speed fails the comparison and counts as 0.
    if (!(speed > threshold))
        return 0;
    return speed > fast ? speed * 2 : speed;
}

// The fraction of the way to the animated goal the foot may move: no further than speed × delta time.
float StepFraction(float speed, float needed)
{
    // Nothing to cover counts as arrived, which also avoids dividing by 0; a speed of 0.5 against
    // a needed 2 gives 0.25.
    return needed > 0 ? std::min(speed, needed) / needed : 1.0f;
}

// Every node of the pose that is not finite takes the fallback's value.
void KeepFiniteNodes(skeleton::SkeletonPose& pose, const skeleton::SkeletonPose& fallback, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& x = pose.m_X[i];
        if (!IsFinite(x.t) || !IsFinite(x.q) || !IsFinite(x.s))
            pose.m_X[i] = fallback.m_X[i];
    }
}

const Human& HumanOf(const HumanPoseJobRecords& records)
{
    return *records.avatar->m_Human;
}
} // namespace

// The avatar test must stay ahead of the loop, which reads the human skeleton's count. The
// controller is left to the callers, as the retarget step runs without one.
bool HumanPoseJobRecords::HasHuman() const
{
    if (avatar == nullptr || input == nullptr || output == nullptr || memory == nullptr || scratch == nullptr ||
        !animation::IsHumanoidAvatar(*avatar))
        return false;
    for (const skeleton::SkeletonPose* pose : scratch->m_HumanSkeletonPose)
        if (pose == nullptr || pose->m_X.Size() < avatar->m_Human->m_Skeleton->m_Count)
            return false;
    return output->m_HumanPose != nullptr && output->m_SecondHumanPose != nullptr;
}

void EvaluateHumanPose(const HumanPoseJobRecords& records)
{
    if (records.controller == nullptr || !records.HasHuman())
        return;
    const xform avatarX = records.memory->m_AvatarX;
    HumanPose second;
    HumanPose* root = records.output->m_HumanPose;
    HumanPose* full = records.output->m_SecondHumanPose;
    const HumanPose* secondPose = nullptr;
    if (records.input->m_PoseOverride)
        HumanPoseCopy(root, full, false);
    else if (records.controller->m_LayerArray.Size() >= 2)
    {
        // full is also passed to the pose computation below as a separate argument, so the second
        // pose is read from a copy of its own.
        HumanPoseCopy(&second, full, false);
        secondPose = &second;
    }
    skeleton::SkeletonPose* const* poses = records.scratch->m_HumanSkeletonPose;
    const Human& human = HumanOf(records);
    HumanPoseComputeSkeletonPose(&human, root, secondPose, avatarX, full, poses[0], poses[1]);
    if (const skeleton::SkeletonPose* defaults = human.m_SkeletonPose.Get())
        KeepFiniteNodes(*poses[0], *defaults, human.m_Skeleton->m_Count);
    if (records.scratch->m_IKOnFeet)
    {
        HumanStabilizeFootGoal(true, records);
        HumanStabilizeFootGoal(false, records);
    }
}

// Limits how far a foot goal may go from its stored place towards the animated one, position and
// rotation apart. Both weights become 1 even when the limit is off or on the first evaluation, so
// the IK step then pulls the foot to the animated goal.
void HumanStabilizeFootGoal(bool left, const HumanPoseJobRecords& records)
{
    HumanGoal& goal = records.output->m_SecondHumanPose->m_GoalArray[left ? kLeftFootGoal : kRightFootGoal];
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;
    const animation::AvatarMemory& memory = *records.memory;
    if (!records.input->m_StabilizeFeet || memory.m_FirstEval)
        return;
    const xform previous = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const float deltaTime = records.input->m_DeltaTime;
    // A paused frame (or one stepped backwards) has no speed to move by: the foot stays where it was.
    if (!(deltaTime > 0))
    {
        goal.m_X = previous;
        return;
    }
    const xform& newAvatarX = records.scratch->m_NewAvatarX;
    const float4 speeds = records.scratch->m_FeetSpeeds;
    const xform animated = goal.m_X;

    // The avatar's own speed is added to the foot's, so the foot may keep up with a moving avatar.
    // memory.m_AvatarX must not have been advanced to the new transform yet, or this would be 0.
    const float moved = Distance(newAvatarX.t, memory.m_AvatarX.t) / deltaTime;
    const float speedT = GatedSpeed((left ? speeds.x : speeds.z) + moved, 0.1f, 1.0f);
    const float4 offset = animated.t - previous.t;
    // With a delta time of 0.02 and the animated foot 0.02 away, a speed of 1 is needed: 0.5 moves
    // the foot by 0.01, and anything up to 0.1 leaves it planted.
    const float fractionT = StepFraction(speedT, Distance(animated.t, previous.t) / deltaTime);

    const float turned =
        TurnAngle(math::normalize(newAvatarX.q), math::normalize(memory.m_AvatarX.q)) / deltaTime;
    // The same gate for turning, in radians per second: the bounds are 10° and 100°.
    const float speedR = GatedSpeed((left ? speeds.y : speeds.w) + turned, 0.1745329f, 1.7453293f);
    const float4 fromQ = math::normalize(previous.q), toQ = math::normalize(animated.q);
    const float fractionR = StepFraction(speedR, TurnAngle(fromQ, toQ) / deltaTime);

    goal.m_X.t = previous.t + offset * fractionT;
    goal.m_X.q = math::slerp(fromQ, toQ, fractionR);
    goal.m_X.s = previous.s;
}

void HumanApplyIKStep(const HumanPoseJobRecords& records)
{
    if (records.controller == nullptr || !records.HasHuman())
        return;
    HumanPose& full = *records.output->m_SecondHumanPose;
    bool needed = full.m_LookAtWeight.x > 0 || full.m_LookAtWeight.y > 0 || full.m_LookAtWeight.z > 0 ||
                  full.m_LookAtWeight.w > 0;
    for (const HumanGoal& goal : full.m_GoalArray.m_Data)
        needed = needed || goal.m_WeightT > 0 || goal.m_WeightR > 0;
    const Human& human = HumanOf(records);
    skeleton::SkeletonPose* const* poses = records.scratch->m_HumanSkeletonPose;
    // Kept to fall back on: a degenerate stored pose (a zero rotation or scale, which the avatar check
    // accepts) or a root beyond the float range leaves no defined answer.
    skeleton::SkeletonPoseCopy(poses[0], poses[2]);
    poses[0]->m_X[0] = full.m_RootX;
    if (needed)
    {
        skeleton::SkeletonPoseComputeGlobal(human.m_Skeleton.Get(), poses[0], poses[1]);
        HumanApplyIK(&human, &full, poses[0], poses[1]);
    }
    KeepFiniteNodes(*poses[0], *poses[2], human.m_Skeleton->m_Count);
    // Stored whether or not the IK ran, as the next frame's foot limit starts from these places.
    records.memory->m_LeftFootX = full.m_GoalArray[kLeftFootGoal].m_X;
    records.memory->m_RightFootX = full.m_GoalArray[kRightFootGoal].m_X;
    full.m_LookAtWeight = float4{0, 0, 0, 0};
    for (HumanGoal& goal : full.m_GoalArray.m_Data)
        goal.m_WeightT = goal.m_WeightR = 0;
}

void HumanRetargetStep(const HumanPoseJobRecords& records)
{
    if (!records.HasHuman())
        return;
    const animation::AvatarConstant& avatar = *records.avatar;
    const skeleton::Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    const skeleton::SkeletonPose* defaultPose = avatar.m_AvatarSkeletonPose.Get();
    skeleton::SkeletonPose* avatarPose = records.output->m_SkeletonPose;
    const BlobArray<int32_t>& humanToAvatar = avatar.m_HumanSkeletonIndexArray;
    if (avatarSkeleton == nullptr || avatarSkeleton->m_Count == 0 || defaultPose == nullptr || avatarPose == nullptr ||
        humanToAvatar.Size() == 0)
        return;
    const Human& human = HumanOf(records);
    const skeleton::Skeleton* humanSkeleton = human.m_Skeleton.Get();
    skeleton::SkeletonPose* const* poses = records.scratch->m_HumanSkeletonPose;
    skeleton::SkeletonPose* copy = poses[1];
    skeleton::SkeletonPoseCopy(poses[0], copy);
    HumanDistributeTwist(&human, copy, poses[2]);

    // The default pose goes in first, so that avatar nodes without a human counterpart still have
    // a value.
    skeleton::SkeletonPoseCopy(defaultPose, avatarPose);
    avatarPose->m_X[0] = records.memory->m_AvatarX;
    // The avatar node above the hips; without one the hips are placed relative to the avatar's root.
    const int32_t r = std::max(humanToAvatar[0], 0);
    skeleton::SkeletonPoseComputeGlobalChain(avatarSkeleton, avatarPose, avatarPose, r, 0);
    if (humanSkeleton->m_Count > 1)
    {
        // Gives human node 1 a new parent without moving it in space: it is made global under the
        // human root, node 0 is replaced by avatar node r's global transform, and the local
        // transform is then taken relative to that.
        skeleton::SkeletonPoseComputeGlobalChain(humanSkeleton, copy, copy, 1, 1);
        copy->m_X[0] = avatarPose->m_X[uint32_t(r)];
    }
    skeleton::SkeletonPoseComputeLocalChain(avatarSkeleton, avatarPose, avatarPose, r, 0);
    if (humanSkeleton->m_Count > 1)
        skeleton::SkeletonPoseComputeLocalChain(humanSkeleton, copy, copy, 1, 1);
    // Node 0 may hold a global transform by now, while the copy by index passes on local ones;
    // with node r's own local transform in it, the copy leaves node r unchanged.
    copy->m_X[0] = avatarPose->m_X[uint32_t(r)];
    skeleton::SkeletonPoseCopyByIndex(copy, avatarPose, std::min(humanToAvatar.Size(), humanSkeleton->m_Count),
                                      humanToAvatar.Begin());
    // A node that a degenerate stored pose left undefined keeps its default.
    KeepFiniteNodes(*avatarPose, *defaultPose, avatarSkeleton->m_Count);
}
} // namespace corvalt::human
