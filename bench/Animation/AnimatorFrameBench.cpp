// The frame of 100 generic characters of 60 bones, each an Animator playing a two-state controller
// whose first state blends two clips (Hermite key streams, a rotation and a position per bone) at
// 0.7 and 0.3: the batched update's controller and write-back passes against what a user would
// otherwise write, a plain loop that samples the same cubic segments with a cursor per curve, mixes
// them with the same weights and sets each bone's local position and rotation. The workers are off
// for the frame, so both sides run on this thread.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/Animation/corvalt/Clip.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/GlibcAllocator.h"
#include "tools/ContentWriter/SampleClipCurves.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kFrameBenchCharacters = 100;
constexpr uint32_t kFrameBenchChains = 6;
constexpr uint32_t kFrameBenchChainLength = 10; // 60 bones below the root
constexpr uint32_t kFrameBenchBones = kFrameBenchChains * kFrameBenchChainLength;
constexpr uint32_t kFrameBenchCurvesPerBone = 7; // rotation, then position
constexpr uint32_t kFrameBenchCurves = kFrameBenchBones * kFrameBenchCurvesPerBone;
constexpr uint32_t kFrameBenchKeys = 30; // a segment per curve every 1/30 s over one second
constexpr float kFrameBenchStep = 1.0f / 60;
constexpr float kFrameBenchBlend = 0.3f; // the first state's blend parameter: clips at 0.7 and 0.3

struct PlainSegment
{
    float time, c0, c1, c2, c3;
};

// The peer's containers take glibc's heap, as a user's would.
template <class T> using PlainVector = std::vector<T, GlibcAllocator<T>>;

// The peer's clip: per curve its segments in time order.
struct PlainClip
{
    PlainVector<PlainVector<PlainSegment>> curves;
};

// A character the peer animates: its bones and a cursor per curve of each clip.
struct PlainCharacter
{
    std::vector<Transform*> bones;
    PlainVector<uint32_t> cursors[2];
};

Transform* MakeTransform(Transform* parent, const std::string& name)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name.c_str());
    Transform* transform = CreateObjectFromCode<Transform>();
    gameObject->AddComponentInternal(*transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    gameObject->Activate();
    return transform;
}

// The bones below root, chain after chain, with the path of each.
void MakeBones(Transform* root, std::vector<Transform*>& bones, std::vector<std::string>* paths)
{
    for (uint32_t c = 0; c < kFrameBenchChains; ++c)
    {
        Transform* parent = root;
        std::string path;
        for (uint32_t d = 0; d < kFrameBenchChainLength; ++d)
        {
            const std::string name = "Bone" + std::to_string(c) + "_" + std::to_string(d);
            path = path.empty() ? name : path + "/" + name;
            parent = MakeTransform(parent, name);
            bones.push_back(parent);
            if (paths != nullptr)
                paths->push_back(path);
        }
    }
}

__attribute__((noinline)) float PlainSample(const PlainVector<PlainSegment>& segments, uint32_t& k, float t)
{
    if (k >= segments.size() || segments[k].time > t)
        k = 0; // the clip looped
    while (k + 1 < segments.size() && segments[k + 1].time <= t)
        ++k;
    const PlainSegment& g = segments[k];
    const float dt = t - g.time;
    return ((g.c0 * dt + g.c1) * dt + g.c2) * dt + g.c3;
}

__attribute__((noinline)) void PlainFrame(const PlainClip* clips, const float* weights, float time,
                                          PlainVector<PlainCharacter>& characters)
{
    const float t = time - std::floor(time); // both clips last one second and loop
    for (PlainCharacter& character : characters)
        for (uint32_t b = 0; b < kFrameBenchBones; ++b)
        {
            float value[kFrameBenchCurvesPerBone] = {};
            for (uint32_t clip = 0; clip < 2; ++clip)
                for (uint32_t v = 0; v < kFrameBenchCurvesPerBone; ++v)
                {
                    const uint32_t curve = b * kFrameBenchCurvesPerBone + v;
                    value[v] += weights[clip] *
                                PlainSample(clips[clip].curves[curve], character.cursors[clip][curve], t);
                }
            character.bones[b]->SetLocalRotation(
                NormalizeSafe(Quaternionf(value[0], value[1], value[2], value[3])));
            character.bones[b]->SetLocalPosition(Vector3f(value[4], value[5], value[6]));
        }
}

struct FrameBenchScene
{
    AnimatorController* controller = nullptr;
    std::vector<Animator*> animators;
    std::vector<Transform*> firstCharacterBones;
    PlainClip plainClips[2];
    PlainVector<PlainCharacter> plainCharacters;
    float plainTime = 0;

    FrameBenchScene()
    {
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        controller = CreateObjectFromCode<AnimatorController>();
        controller->SetControllerConstant(BuildController(controller->GetBlobAllocator()), 0);
        std::vector<std::string> paths;
        for (uint32_t a = 0; a < kFrameBenchCharacters; ++a)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(("Character" + std::to_string(a)).c_str());
            Transform* root = CreateObjectFromCode<Transform>();
            gameObject->AddComponentInternal(*root);
            Animator* animator = CreateObjectFromCode<Animator>();
            gameObject->AddComponentInternal(*animator);
            gameObject->Activate();
            std::vector<Transform*> bones;
            MakeBones(root, bones, paths.empty() ? &paths : nullptr);
            if (a == 0)
                firstCharacterBones = bones;
            animator->SetRuntimeAnimatorController(controller);
            animators.push_back(animator);

            PlainCharacter plain;
            MakeBones(MakeTransform(nullptr, "Plain" + std::to_string(a)), plain.bones, nullptr);
            for (PlainVector<uint32_t>& cursors : plain.cursors)
                cursors.assign(kFrameBenchCurves, 0);
            plainCharacters.push_back(std::move(plain));
        }
        controller->SetAnimationClips({MakeClip(paths, 1, plainClips[0]), MakeClip(paths, 2, plainClips[1])});
    }

    // The two-state controller with its blend parameter at kFrameBenchBlend; the first state's
    // leaves play the controller's clips 0 and 1.
    static corvalt::animation::ControllerConstant*
    BuildController(corvalt::memory::ChainedAllocator& allocator)
    {
        using namespace corvalt::animation;
        ControllerConstant* c = samplecontrollers::BuildSampleController(allocator);
        corvalt::BlobTransferScope scope(&allocator, 0, "built");
        c->m_DefaultValues->m_FloatValues[0] = kFrameBenchBlend;
        LeafInfoConstant& leaves =
            c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_LeafInfoArray.Get()[0];
        leaves.m_IDArray.Allocate(2);
        leaves.m_IDArray[0] = 201;
        leaves.m_IDArray[1] = 202;
        leaves.m_IndexOffset = 0;
        return c;
    }

    // A clip of Hermite segments for every bone's rotation and position, the same segments in plain.
    static AnimationClip* MakeClip(const std::vector<std::string>& paths, uint32_t seed, PlainClip& plain)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        for (const std::string& path : paths)
            for (uint32_t attribute :
                 {corvalt::animation::kBindTransformRotation, corvalt::animation::kBindTransformPosition})
            {
                GenericBinding binding;
                binding.path = Animator::StringToHash(path.c_str());
                binding.attribute = attribute;
                binding.classID = 4;
                clip->m_ClipBindingConstant.genericBindings.PushBack(binding);
            }
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> small(-0.2f, 0.2f);
        std::vector<sampleclips::StreamedFrame> frames;
        plain.curves.assign(kFrameBenchCurves, {});
        for (uint32_t f = 0; f < kFrameBenchKeys; ++f)
        {
            sampleclips::StreamedFrame frame{float(f) / kFrameBenchKeys, {}};
            for (uint32_t curve = 0; curve < kFrameBenchCurves; ++curve)
            {
                const bool w = curve % kFrameBenchCurvesPerBone == 3; // a rotation's w stays near 1
                const sampleclips::StreamedKey key{curve, small(random), small(random), small(random),
                                                   (w ? 1.0f : 0.0f) + small(random)};
                frame.keys.push_back(key);
                plain.curves[curve].push_back({frame.time, key.c0, key.c1, key.c2, key.c3});
            }
            frames.push_back(frame);
        }
        corvalt::memory::ChainedAllocator& blob = clip->GetBlobAllocator();
        const uint32_t size = 1 << 20;
        corvalt::BlobTransferScope scope(&blob, clip->GetInstanceID(), "Clip");
        blob.Reserve(size);
        corvalt::Clip* parts = nullptr;
        corvalt::ClipMuscleConstant* muscle = sampleclips::CreateGenericMuscleClip(scope, 1, parts);
        sampleclips::WriteStreamedClip(parts->m_StreamedClip, kFrameBenchCurves, frames);
        clip->m_AnimationType = AnimationClip::kGeneric;
        clip->SetMuscleClip(muscle, size);
        return clip;
    }
};

void BM_AnimatorFrameOf100Characters_VsPlainLoop(benchmark::State& state)
{
    // Kept from run to run: the Animators keep their time.
    FrameBenchScene* scene = &SceneKeptForThisBenchmark<FrameBenchScene>();
    JobScheduler* previous = ExchangeJobScheduler(nullptr);
    const float weights[2] = {OpaqueValue(1 - kFrameBenchBlend), OpaqueValue(kFrameBenchBlend)};
    float& time = scene->plainTime; // the Animators keep their time from run to run
    SideBySide(
        state, 2, 1.5,
        [&]
        {
            AnimatorManager::UpdateAnimators(scene->animators.data(), uint32_t(scene->animators.size()),
                                             OpaqueValue(kFrameBenchStep), true, true, kFrameBenchStep);
        },
        [&]
        {
            time += OpaqueValue(kFrameBenchStep);
            PlainFrame(scene->plainClips, weights, time, scene->plainCharacters);
        });
    ExchangeJobScheduler(previous);
    // Both sides advanced the same frames: the first character's bones stand where the peer's do.
    float difference = 0;
    for (uint32_t b = 0; b < kFrameBenchBones; ++b)
    {
        const Vector3f d = scene->firstCharacterBones[b]->GetLocalPosition() -
                           scene->plainCharacters[0].bones[b]->GetLocalPosition();
        difference =
            std::fmax(difference, std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z))));
    }
    state.counters["pose_difference"] = difference;
    state.counters["characters"] = double(kFrameBenchCharacters);
}
BENCHMARK(BM_AnimatorFrameOf100Characters_VsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
