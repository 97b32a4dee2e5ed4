#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"

#include <algorithm>

namespace corvalt::animation
{
namespace
{
// count ints at 4-byte alignment into array; the array stays empty when they cannot be had.
int32_t* AllocateIndexArray(BlobArray<int32_t>& array, uint32_t count, memory::Allocator& allocator)
{
    int32_t* data = count != 0 ? static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * count, 4)) : nullptr;
    array.m_Data.Set(data);
    array.m_Count = data != nullptr ? count : 0;
    return data;
}

bool HasHumanSkeleton(const AvatarConstant& avatar)
{
    return IsHumanoidAvatar(avatar) && !avatar.m_AvatarSkeleton.IsNull();
}

const ValueArrayConstant& CurvesOf(const AnimatorBinding& binding)
{
    static const ValueArrayConstant kNone{};
    return binding.curveValues != nullptr ? *binding.curveValues : kNone;
}
} // namespace

skeleton::SkeletonPose* CreateSkeletonPose(const skeleton::Skeleton& skeleton, memory::Allocator& allocator)
{
    skeleton::SkeletonPose* pose = memory::NewRecords<skeleton::SkeletonPose>(allocator);
    if (pose == nullptr || skeleton.m_Count == 0)
        return pose;
    if (xform* nodes = memory::NewRecords<xform>(allocator, skeleton.m_Count))
    {
        pose->m_X.m_Data.Set(nodes);
        pose->m_X.m_Count = skeleton.m_Count;
    }
    return pose;
}

void DestroySkeletonPose(skeleton::SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.Begin());
    allocator.Deallocate(pose);
}

AvatarConstant* CreateAvatarConstant(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* skeletonPose,
                                     const skeleton::SkeletonPose* defaultPose, const human::Human* human,
                                     const skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* constant = memory::NewRecords<AvatarConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    // The constant only points: blob readers hold the parts as mutable, the runtime never writes them.
    constant->m_AvatarSkeleton.Set(const_cast<skeleton::Skeleton*>(skeleton));
    constant->m_AvatarSkeletonPose.Set(const_cast<skeleton::SkeletonPose*>(skeletonPose));
    constant->m_DefaultPose.Set(const_cast<skeleton::SkeletonPose*>(defaultPose));
    constant->m_Human.Set(const_cast<human::Human*>(human));
    constant->m_RootMotionSkeleton.Set(const_cast<skeleton::Skeleton*>(rootMotionSkeleton));
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;

    static const skeleton::Skeleton kNoNodes{};
    const skeleton::Skeleton& avatarSkeleton = skeleton != nullptr ? *skeleton : kNoNodes;
    if (human != nullptr)
    {
        const skeleton::Skeleton& humanSkeleton = human->m_Skeleton.IsNull() ? kNoNodes : *human->m_Skeleton;
        int32_t* forward = AllocateIndexArray(constant->m_HumanSkeletonIndexArray, humanSkeleton.m_Count, allocator);
        if (forward != nullptr)
            skeleton::BuildIndexMap(forward, humanSkeleton, avatarSkeleton);
        int32_t* reverse =
            AllocateIndexArray(constant->m_HumanSkeletonReverseIndexArray, avatarSkeleton.m_Count, allocator);
        if (reverse != nullptr && forward != nullptr)
            skeleton::BuildReverseIndexMap(reverse, forward, humanSkeleton, avatarSkeleton);
        else if (reverse != nullptr)
            std::fill_n(reverse, avatarSkeleton.m_Count, -1);
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        if (int32_t* map = AllocateIndexArray(constant->m_RootMotionSkeletonIndexArray, rootMotionSkeleton->m_Count,
                                              allocator))
            skeleton::BuildIndexMap(map, *rootMotionSkeleton, avatarSkeleton);
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Begin());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Begin());
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Begin());
    allocator.Deallocate(constant);
}

AnimatorInput* CreateAnimatorInput(memory::Allocator& allocator)
{
    return memory::NewRecords<AnimatorInput>(allocator);
}

void DestroyAnimatorInput(AnimatorInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_GotoStateRequests);
    allocator.Deallocate(input);
}

AnimatorOutput* CreateAnimatorOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                     memory::Allocator& allocator)
{
    AnimatorOutput* output = memory::NewRecords<AnimatorOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    const bool humanoid = IsHumanoidAvatar(avatar);
    const skeleton::Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    if (avatarSkeleton != nullptr && avatarSkeleton->m_Count != 0 && (!hasTransformHierarchy || humanoid))
        output->m_SkeletonPose = CreateSkeletonPose(*avatarSkeleton, allocator);
    if (humanoid || HasRootMotion(avatar))
        output->m_Motion = memory::NewRecords<MotionOutput>(allocator);
    if (humanoid)
    {
        output->m_HumanPose = memory::NewRecords<HumanPose>(allocator);
        output->m_SecondHumanPose = memory::NewRecords<HumanPose>(allocator);
    }
    return output;
}

void DestroyAnimatorOutput(AnimatorOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    ValueArray::Destroy(output->m_Values, allocator);
    DestroySkeletonPose(output->m_SkeletonPose, allocator);
    allocator.Deallocate(output->m_Motion);
    allocator.Deallocate(output->m_SecondHumanPose);
    allocator.Deallocate(output->m_HumanPose);
    allocator.Deallocate(output);
}

AnimatorScratch* CreateAnimatorScratch(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AnimatorScratch* scratch = memory::NewRecords<AnimatorScratch>(allocator);
    if (scratch == nullptr)
        return nullptr;
    if (HasHumanSkeleton(avatar))
    {
        for (skeleton::SkeletonPose*& pose : scratch->m_HumanSkeletonPose)
            pose = CreateSkeletonPose(*avatar.m_Human->m_Skeleton, allocator);
        scratch->m_HumanPose = memory::NewRecords<HumanPose>(allocator);
    }
    else if (!IsHumanoidAvatar(avatar) && HasRootMotion(avatar) && !avatar.m_RootMotionSkeleton.IsNull())
    {
        for (skeleton::SkeletonPose*& pose : scratch->m_RootMotionPose)
            pose = CreateSkeletonPose(*avatar.m_RootMotionSkeleton, allocator);
    }
    return scratch;
}

void DestroyAnimatorScratch(AnimatorScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    for (int i = 3; i-- > 0;)
        DestroySkeletonPose(scratch->m_HumanSkeletonPose[i], allocator);
    for (int i = 2; i-- > 0;)
        DestroySkeletonPose(scratch->m_RootMotionPose[i], allocator);
    allocator.Deallocate(scratch->m_HumanPose);
    allocator.Deallocate(scratch);
}

void BindAnimatorRuntime(AnimatorRuntime& runtime, const AnimatorBinding& binding, memory::Allocator& allocator)
{
    UnbindAnimatorRuntime(runtime, allocator);
    if (binding.avatar != nullptr)
        runtime.m_AvatarConstant = binding.avatar;
    else
    {
        runtime.m_AvatarConstant =
            CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform{}, allocator);
        runtime.m_OwnsAvatarConstant = runtime.m_AvatarConstant != nullptr;
    }
    if (runtime.m_AvatarConstant == nullptr)
        return; // out of memory: stays unbound
    const AvatarConstant& avatar = *runtime.m_AvatarConstant;
    runtime.m_MemoryBlockSize = 0;
    runtime.m_Memory = CreateAvatarMemory(allocator);
    runtime.m_Input = CreateAnimatorInput(allocator);
    runtime.m_Scratch = CreateAnimatorScratch(avatar, allocator);
    runtime.m_Output = CreateAnimatorOutput(avatar, binding.hasTransformHierarchy, allocator);
    if (runtime.m_Memory != nullptr)
    {
        runtime.m_Memory->m_AvatarX = binding.avatarX;
        runtime.m_Memory->m_AvatarX.t.w = 0;
        runtime.m_Memory->m_AvatarX.s.w = 1;
    }

    if (binding.controller == nullptr || binding.animationSet == nullptr)
        return;
    const ControllerConstant& controller = *binding.controller;
    runtime.m_ControllerConstant = &controller;
    runtime.m_AnimationSet = binding.animationSet;
    runtime.m_CurveValues = binding.curveValues;
    if (runtime.m_Memory != nullptr)
        runtime.m_Memory->m_ControllerMemory.Set(
            CreateControllerMemory(controller, &avatar, CurvesOf(binding), allocator));
    runtime.m_ClipMemories = CreateClipMemorySet(*binding.animationSet, binding.constantClipSampling, allocator);
    if (runtime.m_Scratch != nullptr)
        runtime.m_Scratch->m_ControllerScratch =
            CreateControllerScratch(controller, &avatar, *binding.animationSet, CurvesOf(binding), allocator);
    if (runtime.m_Output != nullptr)
        runtime.m_Output->m_Values = ValueArray::Create(CurvesOf(binding), allocator);
    if (runtime.m_Input != nullptr && controller.m_LayerArray.Size() != 0)
        runtime.m_Input->m_GotoStateRequests =
            memory::NewRecords<GotoStateRequest>(allocator, controller.m_LayerArray.Size());
}

void UnbindAnimatorRuntime(AnimatorRuntime& runtime, memory::Allocator& allocator)
{
    if (!runtime.IsBound())
        return;
    DestroyClipMemorySet(runtime.m_ClipMemories, allocator);
    if (runtime.m_Scratch != nullptr)
        DestroyControllerScratch(runtime.m_Scratch->m_ControllerScratch, allocator);
    DestroyAnimatorOutput(runtime.m_Output, allocator);
    DestroyAnimatorInput(runtime.m_Input, allocator);
    // A memory copied into one block is freed with it; separate records are freed one by one.
    if (runtime.m_MemoryBlockSize == 0)
        DestroyAvatarMemory(runtime.m_Memory, allocator);
    else
        allocator.Deallocate(runtime.m_Memory);
    DestroyAnimatorScratch(runtime.m_Scratch, allocator);
    if (runtime.m_OwnsAvatarConstant)
        DestroyAvatarConstant(const_cast<AvatarConstant*>(runtime.m_AvatarConstant), allocator);
    runtime = AnimatorRuntime{};
}
} // namespace corvalt::animation
