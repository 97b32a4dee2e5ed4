#pragma once
// The compiled avatar: the character's skeleton with its two poses, an optional humanoid
// description, and the root-motion bone with its own small skeleton. Checked once after a read.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/Skeleton.h"

#include <cstdint>

namespace corvalt::animation
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    BlobArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<human::Human> m_Human;
    // Per human skeleton node, the avatar skeleton node of the same ID or -1.
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;

    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_AvatarSkeleton);
        TRANSFER(m_AvatarSkeletonPose);
        TRANSFER(m_DefaultPose);
        TRANSFER(m_SkeletonNameIDArray);
        TRANSFER(m_Human);
        TRANSFER(m_HumanSkeletonIndexArray);
        TRANSFER(m_HumanSkeletonReverseIndexArray);
        TRANSFER(m_RootMotionBoneIndex);
        TRANSFER(m_RootMotionBoneX);
        TRANSFER(m_RootMotionSkeleton);
        TRANSFER(m_RootMotionSkeletonPose);
        TRANSFER(m_RootMotionSkeletonIndexArray);
        transfer.Align();
    }
};

static_assert(sizeof(AvatarConstant) == 160 && alignof(AvatarConstant) == 16);

// Null when the skeletons, poses and human hold (FindSkeletonFault, FindSkeletonPoseFault,
// FindHumanFault), every cross index lies within the skeleton it names or is -1, and the stored
// transforms and human settings are finite; otherwise what is wrong, for the refusal's message.
const char* FindAvatarConstantFault(const AvatarConstant& constant);
} // namespace corvalt::animation
