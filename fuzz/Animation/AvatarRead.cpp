// An avatar read from arbitrary bytes: its skeletons, poses, human description and node maps. An
// avatar the check accepts has its poses composed to global space over its skeletons, its human
// muscles set on the human skeleton and every node map followed, so an index the check let
// through reads outside a blob under ASan. Accepted or refused, the avatar writes again.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"

#include <cstdint>
#include <vector>

namespace
{
using namespace corvalt;

// The pose composed over the skeleton into scratch storage of the pose's own length.
void ComposeGlobal(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose)
{
    if (skeleton == nullptr || pose == nullptr || skeleton->m_Count == 0)
        return;
    std::vector<xform> storage(pose->m_X.m_Count);
    skeleton::SkeletonPose global;
    global.m_X.m_Count = uint32_t(storage.size());
    global.m_X.m_Data.Set(storage.data());
    skeleton::SkeletonPoseComputeGlobal(skeleton, pose, &global);
}

uint64_t FollowMap(const BlobArray<int32_t>& map, const skeleton::SkeletonPose* target)
{
    uint64_t sum = 0;
    for (const int32_t* i = map.Begin(); i != map.End(); ++i)
        if (*i != -1 && target != nullptr)
            sum += target->m_X[uint32_t(*i)].t.x > 0;
    return sum;
}

Avatar& StartOnce()
{
    static Avatar* avatar = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        return CreateObjectFromCode<Avatar>();
    }();
    return *avatar;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Avatar& avatar = StartOnce();
    ReadObjectFromBuffer(avatar, data, size, kTransferObjectCopy);
    avatar.CheckConsistency();
    if (const animation::AvatarConstant* constant = avatar.GetConstant())
    {
        // The runtime records an Animator binds over it, its memory copied into one block, then freed.
        memory::CorvaltAllocator allocator(kMemAnimation);
        animation::AnimatorRuntime runtime;
        animation::AnimatorBinding binding;
        binding.avatar = constant;
        binding.hasTransformHierarchy = false;
        animation::BindAnimatorRuntime(runtime, binding, allocator);
        if (runtime.m_Memory != nullptr)
            animation::ReplaceAnimatorMemory(runtime, *runtime.m_Memory, allocator);
        animation::UnbindAnimatorRuntime(runtime, allocator);
        ComposeGlobal(constant->m_AvatarSkeleton.Get(), constant->m_AvatarSkeletonPose.Get());
        ComposeGlobal(constant->m_AvatarSkeleton.Get(), constant->m_DefaultPose.Get());
        ComposeGlobal(constant->m_RootMotionSkeleton.Get(), constant->m_RootMotionSkeletonPose.Get());
        uint64_t sum = FollowMap(constant->m_RootMotionSkeletonIndexArray, constant->m_DefaultPose.Get());
        if (constant->m_RootMotionBoneIndex != -1)
            sum += constant->m_DefaultPose->m_X[uint32_t(constant->m_RootMotionBoneIndex)].t.y > 0;
        if (avatar.IsHuman())
        {
            const human::Human& body = *constant->m_Human;
            sum += FollowMap(constant->m_HumanSkeletonIndexArray, constant->m_DefaultPose.Get());
            sum += FollowMap(constant->m_HumanSkeletonReverseIndexArray, body.m_SkeletonPose.Get());
            ComposeGlobal(body.m_Skeleton.Get(), body.m_SkeletonPose.Get());
            if (const skeleton::SkeletonPose* pose = body.m_SkeletonPose.Get())
            {
                std::vector<xform> storage(pose->m_X.Begin(), pose->m_X.End());
                skeleton::SkeletonPose local;
                local.m_X.m_Count = uint32_t(storage.size());
                local.m_X.m_Data.Set(storage.data());
                HumanPose muscles;
                human::HumanSetMuscles(&body, &muscles, &local);
            }
        }
        fuzzinput::Require(sum != (uint64_t(1) << 63));
    }
    std::vector<uint8_t> written;
    WriteObjectToBuffer(avatar, written, kTransferObjectCopy);
    return 0;
}
