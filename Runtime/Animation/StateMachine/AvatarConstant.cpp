/*
 * Walks an avatar record part by part and returns the text of the first fault found, or null.
 * Skeletons are checked ahead of what leans on them: their node counts then bound the poses, the
 * index arrays and the root-motion bone. The helpers return either a message, which is passed up
 * unchanged, or a bool that the caller turns into one. Nothing is written, so a refused avatar is
 * left as it was.
 */
#include "Runtime/Animation/StateMachine/AvatarConstant.h"

#include <cmath>

namespace corvalt::animation
{
namespace
{
// A missing skeleton counts as 0 nodes, so any index into it other than -1 is refused.
uint32_t NodeCount(const OffsetPtr<skeleton::Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

// Each entry -1 or a node of a skeleton of count nodes.
bool IndicesWithin(const BlobArray<int32_t>& indices, uint32_t count)
{
    // Begin and End are both null here, so the loop below would pass a count that has no elements
    // behind it.
    if (indices.m_Count != 0 && indices.m_Data.IsNull())
        return false;
    // For 3 nodes, -1 and 2 pass while -2 and 3 fail. Negatives are sorted out before the cast,
    // which would turn them into huge unsigned numbers.
    for (const int32_t* i = indices.Begin(); i != indices.End(); ++i)
        if (*i < -1 || (*i != -1 && uint32_t(*i) >= count))
            return false;
    return true;
}

bool IsFinite(const xform& x)
{
    return IsFinite(x.t) && IsFinite(x.q) && IsFinite(x.s);
}

// A skeleton and the poses paired with it.
const char* FindSkeletonWithPosesFault(const OffsetPtr<skeleton::Skeleton>& skeleton,
                                       std::initializer_list<const skeleton::SkeletonPose*> poses)
{
    if (!skeleton.IsNull())
        if (const char* fault = skeleton::FindSkeletonFault(*skeleton))
            return fault;
    // Null poses are skipped; a pose without a skeleton is checked against 0 nodes.
    for (const skeleton::SkeletonPose* pose : poses)
        if (pose != nullptr)
            if (const char* fault = skeleton::FindSkeletonPoseFault(*pose, NodeCount(skeleton)))
                return fault;
    return nullptr;
}

const char* FindHumanSettingsFault(const human::Human& human)
{
    if (!IsFinite(human.m_RootX))
        return "a human's root transform is not finite";
    for (float f : {human.m_Scale, human.m_ArmTwist, human.m_ForeArmTwist, human.m_UpperLegTwist, human.m_LegTwist,
                    human.m_ArmStretch, human.m_LegStretch, human.m_FeetSpacing})
        if (!std::isfinite(f))
            return "a human's scale, twist, stretch or feet spacing is not finite";
    for (float mass : human.m_HumanBoneMass.m_Data)
        if (!std::isfinite(mass))
            return "a human bone's mass is not finite";
    return nullptr;
}
} // namespace

const char* FindAvatarConstantFault(const AvatarConstant& constant)
{
    if (const char* fault = FindSkeletonWithPosesFault(
            constant.m_AvatarSkeleton, {constant.m_AvatarSkeletonPose.Get(), constant.m_DefaultPose.Get()}))
        return fault;
    if (const char* fault =
            FindSkeletonWithPosesFault(constant.m_RootMotionSkeleton, {constant.m_RootMotionSkeletonPose.Get()}))
        return fault;
    const uint32_t avatarNodes = NodeCount(constant.m_AvatarSkeleton);
    const human::Human* human = constant.m_Human.Get();
    const uint32_t humanNodes = human != nullptr ? NodeCount(human->m_Skeleton) : 0;
    // Reading gives a null link a default record, so an avatar that is not humanoid can still
    // carry a human with no nodes. Its checks are skipped, and humanNodes stays 0 for the reverse
    // map below.
    if (human != nullptr && humanNodes != 0)
    {
        if (const char* fault = human::FindHumanFault(*human))
            return fault;
        if (const char* fault = FindHumanSettingsFault(*human))
            return fault;
    }
    // Entries are bounded by the skeleton they point into, not the one they are listed for: human
    // to avatar here, avatar to human in the next test.
    if (!IndicesWithin(constant.m_HumanSkeletonIndexArray, avatarNodes))
        return "a human skeleton node maps outside the avatar skeleton";
    if (!IndicesWithin(constant.m_HumanSkeletonReverseIndexArray, humanNodes))
        return "an avatar skeleton node maps outside the human skeleton";
    if (constant.m_RootMotionBoneIndex < -1 ||
        (constant.m_RootMotionBoneIndex != -1 && uint32_t(constant.m_RootMotionBoneIndex) >= avatarNodes))
        return "the root-motion bone lies outside the avatar skeleton";
    if (!IndicesWithin(constant.m_RootMotionSkeletonIndexArray, avatarNodes))
        return "a root-motion skeleton node maps outside the avatar skeleton";
    // Tested even when the bone index is -1.
    if (!IsFinite(constant.m_RootMotionBoneX))
        return "the root-motion bone's transform is not finite";
    return nullptr;
}
} // namespace corvalt::animation
