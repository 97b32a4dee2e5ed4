// Skin matrices of 100 optimised rigs (Animators without a transform hierarchy over an avatar of a
// 60-node skeleton) taken from the evaluated skeleton as a skinned renderer does each frame: the
// pose snapshot on this thread, then the module's skin-matrix job per rig. The peer is what a user
// would otherwise write: a GLM loop multiplying the same root matrix, global poses and bind poses.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/BaseClasses/IAnimation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/GlibcAllocator.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <glm/glm.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kSkinBenchRigs = 100;
constexpr uint32_t kSkinBenchBones = 60;

// The peer's containers take glibc's heap, as a user's would.
template <class T> using PlainVector = std::vector<T, GlibcAllocator<T>>;

// The peer's rig: the same matrices in GLM.
struct PlainRig
{
    glm::mat4 root;
    PlainVector<glm::mat4> global;
};

// Writes 60 matrices per rig back to back, so out needs room for rigs.size() * 60. Each product
// applies the bind pose first, then the bone's global pose, then the rig's root.
__attribute__((noinline)) void PlainSkinMatrices(const PlainVector<PlainRig>& rigs,
                                                 const glm::mat4* bindPoses, glm::mat4* out)
{
    for (const PlainRig& rig : rigs)
    {
        for (uint32_t i = 0; i < kSkinBenchBones; ++i)
            out[i] = rig.root * rig.global[i] * bindPoses[i];
        out += kSkinBenchBones;
    }
}

glm::mat4 ToGlm(const Matrix4x4f& m)
{
    glm::mat4 g;
    // Copies the 16 floats in their stored order without transposing, so both types must lay out
    // their elements alike. A mismatch would show up in the matrix_difference counter.
    std::memcpy(&g[0][0], m.GetPtr(), sizeof(float) * 16);
    return g;
}

// The constructor builds and evaluates everything once. SkinMatrices then does the measured work,
// and PlainRigs exports the same inputs for the peer.
struct SkinBenchScene
{
    Avatar* avatar = nullptr;
    AnimatorController* controller = nullptr;
    std::vector<Animator*> animators;
    std::vector<uint16_t> nodes; // each bone's skeleton node
    std::vector<Matrix4x4f> bindPoses;
    PlainVector<glm::mat4> plainBindPoses;
    std::vector<AnimationSkinRecord> records;
    std::vector<float> output;

    SkinBenchScene()
    {
        // Comes first because the objects below are instances of the types registered here.
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        avatar = CreateObjectFromCode<Avatar>();
        avatar->SetName("Rig");
        // The constant is built in the avatar's own blob allocator, so its memory lives with the
        // avatar that uses it.
        avatar->SetConstant(BuildAvatar(avatar->GetBlobAllocator()), 0);
        controller = CreateObjectFromCode<AnimatorController>();
        controller->SetControllerConstant(
            samplecontrollers::BuildSampleController(controller->GetBlobAllocator()), 0);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> unit(-1, 1);
        for (uint32_t a = 0; a < kSkinBenchRigs; ++a)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(("Rig" + std::to_string(a)).c_str());
            Transform* root = CreateObjectFromCode<Transform>();
            gameObject->AddComponentInternal(*root);
            Animator* animator = CreateObjectFromCode<Animator>();
            gameObject->AddComponentInternal(*animator);
            animator->SetHasTransformHierarchy(false);
            animator->SetAvatar(avatar);
            animator->SetRuntimeAnimatorController(controller);
            // Activated only once both components are attached and the animator has its avatar and
            // controller.
            gameObject->Activate();
            // Gives each rig its own root matrix, with x and z within 10 units of the origin, so a
            // mixed-up root would change the result.
            root->SetPosition(Vector3f(unit(random) * 10, 0, unit(random) * 10));
            animators.push_back(animator);
        }
        // The bones name the skeleton's nodes in reverse, as a mesh's bone list need not follow it.
        std::vector<uint32_t> hashes;
        // Bone 0 asks for 1000 + 60 - 1 - 0 = 1059 and bone 59 for 1000.
        for (uint32_t i = 0; i < kSkinBenchBones; ++i)
            hashes.push_back(kSkinBenchFirstNode + kSkinBenchBones - 1 - i);
        // Sized beforehand because the mapping writes through a raw pointer. One table serves all
        // the rigs, since they share one avatar. BuildAvatar stores ID 1059 at index 59, so bone 0
        // belongs to node 59.
        nodes.resize(kSkinBenchBones);
        GetIAnimation()->MapBoneNameHashes(*animators[0], hashes.data(), int(kSkinBenchBones), nodes.data());
        for (uint32_t i = 0; i < kSkinBenchBones; ++i)
        {
            // Each bind pose differs, so a swapped bone is visible in the output. The rotation's w
            // of 1 keeps its length above zero before normalizing.
            Matrix4x4f bind;
            bind.SetTRS(Vector3f(unit(random), -float(i), unit(random)),
                        NormalizeSafe(Quaternionf(unit(random) * 0.3f, unit(random) * 0.3f, 0, 1)),
                        Vector3f(1, 1, 1));
            bindPoses.push_back(bind);
            plainBindPoses.push_back(ToGlm(bind));
        }
        records.resize(kSkinBenchRigs);
        // 100 rigs * 60 bones * 16 floats is 96,000 floats. The records keep pointers into this
        // buffer, which is not resized afterwards.
        output.resize(size_t(kSkinBenchRigs) * kSkinBenchBones * 16);
        // One frame evaluates every rig's skeleton.
        AnimatorManager::UpdateAnimators(animators.data(), uint32_t(animators.size()), 1.0f / 60, true, true,
                                         1.0f / 60);
    }

    // Node n is named 1000 + n. Starting well above the 60 node indices means that an index passed
    // as an ID by mistake matches no node.
    static constexpr uint32_t kSkinBenchFirstNode = 1000;

    static corvalt::animation::AvatarConstant* BuildAvatar(corvalt::memory::ChainedAllocator& allocator)
    {
        using namespace corvalt;
        // The scope ends with this function, but the returned constant is still used by
        // SetConstant, so it relies on the allocator outliving the scope.
        BlobTransferScope scope(&allocator, 0, "built");
        animation::AvatarConstant* built = scope.Create<animation::AvatarConstant>();
        built->m_AvatarSkeleton.Set(sampleavatars::MakeChain(scope, kSkinBenchBones, kSkinBenchFirstNode));
        built->m_AvatarSkeletonPose.Set(sampleavatars::MakePose(scope, kSkinBenchBones));
        built->m_DefaultPose.Set(sampleavatars::MakePose(scope, kSkinBenchBones));
        // The array must be allocated before it is indexed, with one ID per skeleton node in node
        // order.
        built->m_SkeletonNameIDArray.Allocate(kSkinBenchBones);
        for (uint32_t i = 0; i < kSkinBenchBones; ++i)
            built->m_SkeletonNameIDArray[i] = kSkinBenchFirstNode + i;
        return built;
    }

    // What a renderer does per frame: the pose snapshot, then the job filling its record.
    __attribute__((noinline)) void SkinMatrices(JobFunction job)
    {
        IAnimation& module = *GetIAnimation();
        for (uint32_t a = 0; a < kSkinBenchRigs; ++a)
        {
            AnimationSkinRecord& record = records[a];
            // Taken anew for each rig on every call, so the snapshot is part of the measured time.
            record.skeletonPose = module.GetSkeletonPose(*animators[a]);
            record.skeletonIndices = nodes.data();
            record.rootMatrix =
                animators[a]->GetGameObject().QueryComponent<Transform>()->GetLocalToWorldMatrixByValue();
            record.boneCount = int32_t(kSkinBenchBones);
            record.bindPoses = bindPoses.data();
            // Each rig owns a slice of 960 floats: rig 0 starts at 0, rig 2 at 1,920. No two jobs
            // write the same elements.
            record.output = output.data() + size_t(a) * kSkinBenchBones * 16;
            // Called directly, so the rigs run one after another on this thread and the output is
            // complete on return.
            job(&record);
        }
    }

    // The peer's rigs: the same root matrices and evaluated global poses.
    PlainVector<PlainRig> PlainRigs()
    {
        PlainVector<PlainRig> rigs(kSkinBenchRigs);
        for (uint32_t a = 0; a < kSkinBenchRigs; ++a)
        {
            // The interface's pose pointer carries no layout, so it is cast to the animation
            // module's pose type to reach the world matrices.
            const auto* pose =
                static_cast<const AnimatorSkeletonPose*>(GetIAnimation()->GetSkeletonPose(*animators[a]));
            rigs[a].root = ToGlm(
                animators[a]->GetGameObject().QueryComponent<Transform>()->GetLocalToWorldMatrixByValue());
            // Stores the poses already in bone order. The peer's timed loop therefore needs no
            // node lookup, while the module receives the nodes table with each record.
            for (uint32_t i = 0; i < kSkinBenchBones; ++i)
                rigs[a].global.push_back(ToGlm(pose->worldMatrices[nodes[i]]));
        }
        return rigs;
    }
};

void BM_SkinMatricesOf100Rigs_VsGlmLoop(benchmark::State& state)
{
    SkinBenchScene* scene = &SceneKeptForThisBenchmark<SkinBenchScene>();
    // Must come before PlainRigs, which dereferences the pose. Skipping reports the reason instead
    // of timing rigs without a pose.
    if (GetIAnimation()->GetSkeletonPose(*scene->animators[0]) == nullptr)
    {
        state.SkipWithError("the rig has no evaluated skeleton");
        return;
    }
    const JobFunction job = OpaqueValue(GetIAnimation()->GetSkinMatrixJob());
    const PlainVector<PlainRig> rigs = scene->PlainRigs();
    PlainVector<glm::mat4> peer(size_t(kSkinBenchRigs) * kSkinBenchBones);
    // The engine side includes fetching poses and root matrices; the peer starts from matrices
    // gathered beforehand.
    SideBySide(
        state, 4, 1.2, [&] { scene->SkinMatrices(job); },
        [&] { PlainSkinMatrices(rigs, OpaqueValue(scene->plainBindPoses.data()), peer.data()); });
    // Both sides computed the same matrices.
    float difference = 0;
    // Matrix i starts at float i * 16 in the engine's output. For example, i = 61 is rig 1, bone
    // 1, at floats 976 to 991.
    for (size_t i = 0; i < peer.size(); ++i)
        for (int k = 0; k < 16; ++k)
            difference =
                std::fmax(difference, std::fabs((&peer[i][0][0])[k] - scene->output[i * 16 + size_t(k)]));
    // The largest absolute element difference is only reported; no threshold fails the run.
    state.counters["matrix_difference"] = difference;
    state.counters["rigs"] = double(kSkinBenchRigs);
}
BENCHMARK(BM_SkinMatricesOf100Rigs_VsGlmLoop)->Unit(benchmark::kMicrosecond);
} // namespace
