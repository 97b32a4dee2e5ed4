#pragma once
// Avatar constants for tests and fuzz seeds, built in a blob allocator: a generic one (a chain of
// three nodes with a root-motion bone) and a humanoid one whose human skeleton maps onto it.
// Callers link the Animation area.

#include "Runtime/Animation/StateMachine/AvatarConstant.h"

namespace sampleavatars
{
using namespace corvalt;

// A chain of count nodes named id0, id0 + 1, ..., one axes record per node after the first.
inline skeleton::Skeleton* MakeChain(BlobTransferScope& scope, uint32_t count, uint32_t id0)
{
    skeleton::Skeleton* chain = scope.Create<skeleton::Skeleton>();
    chain->m_Count = count;
    chain->m_Node.Set(scope.Create<skeleton::Node>(count));
    chain->m_ID.Set(scope.Create<uint32_t>(count));
    chain->m_AxesCount = count - 1;
    chain->m_AxesArray.Set(scope.Create<skeleton::Axes>(count - 1));
    for (uint32_t i = 0; i < count; ++i)
    {
        chain->m_Node.Get()[i] = {int32_t(i) - 1, int32_t(i) - 1};
        chain->m_ID.Get()[i] = id0 + i;
    }
    return chain;
}

inline skeleton::SkeletonPose* MakePose(BlobTransferScope& scope, uint32_t count)
{
    skeleton::SkeletonPose* pose = scope.Create<skeleton::SkeletonPose>();
    pose->m_X.Allocate(count);
    for (uint32_t i = 0; i < count; ++i)
        pose->m_X[i].t = {0, float(i), 0, 0};
    return pose;
}

inline animation::AvatarConstant* BuildSampleAvatar(memory::ChainedAllocator& allocator, bool humanoid)
{
    BlobTransferScope scope(&allocator, 0, "built");
    animation::AvatarConstant* avatar = scope.Create<animation::AvatarConstant>();
    avatar->m_AvatarSkeleton.Set(MakeChain(scope, 3, 10));
    avatar->m_AvatarSkeletonPose.Set(MakePose(scope, 3));
    avatar->m_DefaultPose.Set(MakePose(scope, 3));
    avatar->m_SkeletonNameIDArray.Allocate(3);
    avatar->m_RootMotionBoneIndex = 1;
    avatar->m_RootMotionSkeleton.Set(MakeChain(scope, 2, 10));
    avatar->m_RootMotionSkeletonPose.Set(MakePose(scope, 2));
    avatar->m_RootMotionSkeletonIndexArray.Allocate(2);
    avatar->m_RootMotionSkeletonIndexArray[1] = 1;
    if (!humanoid)
        return avatar;
    // The human skeleton: a root above the hips, the hips and the spine, named as avatar nodes 0-2.
    human::Human* body = scope.Create<human::Human>();
    avatar->m_Human.Set(body);
    body->m_Skeleton.Set(MakeChain(scope, 3, 10));
    body->m_SkeletonPose.Set(MakePose(scope, 3));
    body->m_HumanBoneIndex[human::kHips] = 1;
    body->m_HumanBoneIndex[human::kSpine] = 2;
    body->m_LeftHand.Set(scope.Create<human::Hand>());
    body->m_RightHand.Set(scope.Create<human::Hand>());
    avatar->m_HumanSkeletonIndexArray.Allocate(3);
    avatar->m_HumanSkeletonReverseIndexArray.Allocate(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        avatar->m_HumanSkeletonIndexArray[uint32_t(i)] = i;
        avatar->m_HumanSkeletonReverseIndexArray[uint32_t(i)] = i;
    }
    return avatar;
}
} // namespace sampleavatars

using sampleavatars::BuildSampleAvatar;
