// An avatar read from arbitrary bytes: its skeletons, poses, human description and node maps. An
// avatar the check accepts has its poses composed to global space over its skeletons, its human
// muscles set on the human skeleton and every node map followed, so an index the check let
// through reads outside a blob under ASan. A humanoid also runs the human pose, IK and retargeting
// steps over its records, with muscles, goals, look-at, weights and foot settings from the bytes,
// and every pose they write stays finite. Accepted or refused, the avatar writes again.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "Runtime/Animation/corvalt/human/HumanPoseJobs.h"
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

bool PoseIsFinite(const skeleton::SkeletonPose* pose, uint32_t count)
{
    for (uint32_t i = 0; pose != nullptr && i < count && i < pose->m_X.Size(); ++i)
        if (!IsFinite(pose->m_X[i].t) || !IsFinite(pose->m_X[i].q) || !IsFinite(pose->m_X[i].s))
            return false;
    return true;
}

// Three updates of the humanoid steps (as three frames, or IK passes, of an Animator) over the
// records bound for the avatar, their inputs taken from the bytes.
void RunHumanPoseSteps(const animation::AnimatorRuntime& runtime, const uint8_t* data, size_t size)
{
    static animation::ControllerConstant twoLayers;
    twoLayers.m_LayerArray.m_Count = 2; // only counted by these steps
    const human::HumanPoseJobRecords records{runtime.m_AvatarConstant, runtime.m_Input, runtime.m_Output,
                                             runtime.m_Memory,         runtime.m_Scratch, &twoLayers};
    if (!records.HasHuman())
        return;
    auto byte = [&](size_t i) { return size == 0 ? uint8_t(0) : data[(i * 7919) % size]; };
    auto value = [&](size_t i) { return (float(byte(i)) - 128.0f) / 32.0f; };
    auto weight = [&](size_t i) { return float(byte(i) % 5) * 0.25f; };
    animation::AnimatorInput& input = *runtime.m_Input;
    animation::AnimatorScratch& scratch = *runtime.m_Scratch;
    const uint32_t humanNodes = runtime.m_AvatarConstant->m_Human->m_Skeleton->m_Count;
    const uint32_t avatarNodes = runtime.m_AvatarConstant->m_AvatarSkeleton.IsNull()
                                     ? 0
                                     : runtime.m_AvatarConstant->m_AvatarSkeleton->m_Count;
    for (size_t frame = 0; frame < 3; ++frame)
    {
        const size_t at = frame * 101;
        input.m_StabilizeFeet = byte(at + 1) & 1;
        input.m_PoseOverride = byte(at + 2) & 1;
        input.m_DeltaTime = float(byte(at + 3) % 4) * 0.05f - 0.05f; // a frame backwards, paused, two forwards
        runtime.m_Memory->m_FirstEval = frame == 0;
        scratch.m_IKOnFeet = byte(at + 4) & 1;
        scratch.m_FeetSpeeds = {value(at + 5), value(at + 6), value(at + 7), value(at + 8)};
        scratch.m_NewAvatarX.t = {value(at + 9), 0, value(at + 10), 0};
        for (HumanPose* pose : {runtime.m_Output->m_HumanPose, runtime.m_Output->m_SecondHumanPose})
        {
            pose->m_RootX.t = {value(at + 11), value(at + 12), value(at + 13), 0};
            for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
                pose->m_DoFArray[m] = value(at + 14 + m);
            for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
                pose->m_GoalArray[goal].m_X.t = {value(at + 70 + goal), value(at + 74 + goal), value(at + 78), 0};
        }
        human::EvaluateHumanPose(records);
        // What a script sets between the passes.
        HumanPose& full = *runtime.m_Output->m_SecondHumanPose;
        full.m_LookAtPosition = {value(at + 82), value(at + 83), value(at + 84), 0};
        full.m_LookAtWeight = {weight(at + 85), weight(at + 86), weight(at + 87), weight(at + 88)};
        for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
        {
            full.m_GoalArray[goal].m_WeightT = weight(at + 89 + goal);
            full.m_GoalArray[goal].m_WeightR = weight(at + 93 + goal);
        }
        human::HumanApplyIKStep(records);
        human::HumanRetargetStep(records);
        fuzzinput::Require(PoseIsFinite(scratch.m_HumanSkeletonPose[0], humanNodes));
        fuzzinput::Require(PoseIsFinite(runtime.m_Output->m_SkeletonPose, avatarNodes));
    }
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
        if (avatar.IsHuman())
            RunHumanPoseSteps(runtime, data, size);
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
