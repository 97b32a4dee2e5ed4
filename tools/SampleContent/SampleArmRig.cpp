#include "tools/SampleContent/SampleArmRig.h"

#include "Game/Sample/SampleArm.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/Clip.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleClipCurves.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <map>
#include <string>

namespace
{
uint32_t Hash(const std::string& name)
{
    return Animator::StringToHash(name.c_str());
}

// The avatar's skeleton: the Animator's own node (the path "", hash 0) and the bones in their
// chain below it, each named by its path's hash, as the clips' bindings and the mesh's bones are.
Avatar* MakeArmAvatar()
{
    using namespace corvalt;
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    avatar->SetName("Arm");
    constexpr uint32_t nodes = kSampleArmBones + 1;
    BlobTransferScope scope(&avatar->GetBlobAllocator(), 0, "built");
    animation::AvatarConstant* built = scope.Create<animation::AvatarConstant>();
    skeleton::Skeleton* chain = sampleavatars::MakeChain(scope, nodes, 0);
    built->m_SkeletonNameIDArray.Allocate(nodes);
    skeleton::SkeletonPose* rest = sampleavatars::MakePose(scope, nodes);
    for (uint32_t i = 0; i < nodes; ++i)
    {
        const uint32_t id = i == 0 ? 0 : Hash(kSampleArmBonePaths[i - 1]);
        chain->m_ID.Get()[i] = id;
        built->m_SkeletonNameIDArray[i] = id;
        const float* at = i == 0 ? nullptr : kSampleArmBoneOffsets[i - 1];
        rest->m_X[i].t = at != nullptr ? float4{at[0], at[1], at[2], 0} : float4{0, 0, 0, 0};
    }
    built->m_AvatarSkeleton.Set(chain);
    built->m_AvatarSkeletonPose.Set(rest);
    skeleton::SkeletonPose* defaults = sampleavatars::MakePose(scope, nodes);
    for (uint32_t i = 0; i < nodes; ++i)
        defaults->m_X[i] = rest->m_X[i];
    built->m_DefaultPose.Set(defaults);
    avatar->SetConstant(built, 0);
    return avatar;
}

// The cubic of the Hermite segment from k0 to k1 as the key stream stores it, from k0's time on.
sampleclips::StreamedKey SegmentOf(uint32_t curve, float t0, float v0, float m0, float t1, float v1, float m1)
{
    const float h = t1 - t0, d = (v1 - v0) / h;
    return {curve, (m0 + m1 - 2 * d) / (h * h), (3 * d - 2 * m0 - m1) / h, m0, v0};
}

// A looping generic clip of the bones' rotation curves (x, y, z, w each): x and y stay 0, z and w
// run the keys' Hermite segments.
AnimationClip* MakeArmClip(const SampleArmClip& plan)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(plan.name);
    std::map<float, sampleclips::StreamedFrame> frames;
    for (uint32_t bone = 0; bone < kSampleArmBones; ++bone)
    {
        GenericBinding binding;
        binding.path = Hash(kSampleArmBonePaths[bone]);
        binding.attribute = corvalt::animation::kBindTransformRotation;
        binding.classID = 4; // Transform
        clip->m_ClipBindingConstant.genericBindings.PushBack(binding);
        for (uint32_t k = 0; k + 1 < std::size(plan.keys[bone]); ++k)
        {
            const SampleArmRotationKey a = SampleArmRotationKeyOf(plan.keys[bone][k]);
            const SampleArmRotationKey b = SampleArmRotationKeyOf(plan.keys[bone][k + 1]);
            sampleclips::StreamedFrame& frame = frames[a.time];
            frame.time = a.time;
            const uint32_t first = bone * 4;
            frame.keys.push_back({first, 0, 0, 0, 0});
            frame.keys.push_back({first + 1, 0, 0, 0, 0});
            frame.keys.push_back(SegmentOf(first + 2, a.time, a.z, a.zSlope, b.time, b.z, b.zSlope));
            frame.keys.push_back(SegmentOf(first + 3, a.time, a.w, a.wSlope, b.time, b.w, b.wSlope));
        }
    }
    std::vector<sampleclips::StreamedFrame> ordered;
    for (auto& [time, frame] : frames)
        ordered.push_back(frame);
    corvalt::memory::ChainedAllocator& blob = clip->GetBlobAllocator();
    constexpr uint32_t size = 16384;
    corvalt::BlobTransferScope scope(&blob, clip->GetInstanceID(), "Clip");
    blob.Reserve(size);
    corvalt::Clip* parts = nullptr;
    corvalt::ClipMuscleConstant* muscle = sampleclips::CreateGenericMuscleClip(scope, plan.length, parts);
    sampleclips::WriteStreamedClip(parts->m_StreamedClip, kSampleArmBones * 4, ordered);
    clip->m_AnimationType = AnimationClip::kGeneric;
    clip->SetMuscleClip(muscle, size);
    return clip;
}

// Idle and Wave, each a leaf of its clip (the controller's clips 0 and 1), and their transitions.
AnimatorController* MakeArmController(const std::vector<Object*>& clips)
{
    using namespace samplecontrollers;
    const std::string layer = kSampleArmLayer;
    const uint32_t waving = Hash(kSampleArmWaving), nod = Hash(kSampleArmNod);
    StatePlan idle;
    idle.nameID = Hash(kSampleArmIdle.name);
    idle.pathID = Hash(layer + "." + kSampleArmIdle.name);
    idle.trees = {{Leaf(1)}};
    idle.transitions = {{1, {{kConditionIf, waving}}, kSampleArmToWaveDuration}};
    StatePlan wave;
    wave.nameID = Hash(kSampleArmWave.name);
    wave.pathID = Hash(layer + "." + kSampleArmWave.name);
    wave.trees = {{Leaf(2)}};
    wave.transitions = {{0, {{kConditionIf, nod}}, kSampleArmToIdleDuration}};
    StateMachinePlan machine;
    machine.states = {idle, wave};
    ControllerPlan plan;
    plan.stateMachines = {machine};
    plan.layers = {LayerPlan{}};
    plan.parameters = {{waving, 0, kBoolType, 0}, {nod, 0, kTriggerType, 1}};

    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    controller->SetName("Arm");
    ControllerConstant* built = BuildController(controller->GetBlobAllocator(), plan);
    for (uint32_t s = 0; s < 2; ++s)
        built->m_StateMachineArray[0]->m_StateConstantArray[s]->m_Loop = true;
    controller->SetControllerConstant(built, 0);
    std::map<uint32_t, std::string> strings{
        {waving, kSampleArmWaving}, {nod, kSampleArmNod}, {Hash(layer), layer}};
    for (const SampleArmClip* state : {&kSampleArmIdle, &kSampleArmWave})
    {
        strings[Hash(state->name)] = state->name;
        strings[Hash(layer + "." + state->name)] = layer + "." + state->name;
    }
    controller->SetStrings(std::move(strings));
    std::vector<PPtr<AnimationClip>> linked;
    for (Object* clip : clips)
        linked.emplace_back(ObjectCast<AnimationClip>(clip));
    controller->SetAnimationClips(linked);
    return controller;
}
} // namespace

uint32_t SampleArmNameHash(const char* name)
{
    return Animator::StringToHash(name);
}

SampleArmRig MakeSampleArmRig()
{
    SampleArmRig rig;
    rig.avatar = MakeArmAvatar();
    rig.clips = {MakeArmClip(kSampleArmIdle), MakeArmClip(kSampleArmWave)};
    rig.controller = MakeArmController(rig.clips);
    return rig;
}

Object* AddSampleArmAnimator(GameObject& gameObject, const SampleArmRig& rig)
{
    std::string error;
    auto* animator = static_cast<Animator*>(AddComponentByClassName(gameObject, "Animator", error));
    if (animator == nullptr)
        return nullptr;
    animator->SetHasTransformHierarchy(false);
    animator->SetApplyRootMotion(false);
    animator->SetAvatar(ObjectCast<Avatar>(rig.avatar));
    animator->SetRuntimeAnimatorController(ObjectCast<AnimatorController>(rig.controller));
    return animator;
}
