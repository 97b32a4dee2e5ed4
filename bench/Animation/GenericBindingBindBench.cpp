// Binding a generic character of 60 transforms to a controller of 20 clips (the generic binding set
// made and destroyed, as every bind of an Animator does; the controller's merged bindings are
// shared and built once) against what a user would otherwise write: the character's paths hashed
// into a std::unordered_map, then each of the controller's transform bindings looked up in it.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Binding/GenericBindingSet.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/GlibcAllocator.h"
#include "tests/Animation/GenericClipSupport.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Builds one character and one controller, keeps both for the whole benchmark, and times only the
// binding step on top of them. The scene's constructor starts the engine areas, makes the
// hierarchy, then the clips that refer to it by hashed path, and takes the controller's bindings
// last. Both timed sides read those same bindings and the same root, and each makes and drops its
// own result on each pass. Bone paths are the link between the parts: clips and the peer's map
// hash them with the same function, so a change to how paths are spelled must be made on both
// sides.
constexpr uint32_t kBenchCharacterChains = 6;
constexpr uint32_t kBenchChainLength = 10; // 60 transforms below the root
constexpr uint32_t kBenchClips = 20;

// Members depend on each other in the order the constructor fills them: clips need the bones and
// paths, and the bindings are requested from a controller that already has its clips. The timed
// code reads this object through a pointer and does not change its members.
struct BenchCharacter
{
    MadeAssets assets;
    Transform* root = nullptr;
    std::vector<Transform*> bones;
    std::vector<std::string> paths; // each bone's path below the root
    AnimatorController* controller = nullptr;
    const corvalt::animation::AnimationSetBindings* bindings = nullptr;
    corvalt::animation::AvatarConstant avatar; // a generic character: no skeleton
    corvalt::memory::CorvaltAllocator allocator{kMemAnimation};

    BenchCharacter()
    {
        // Has to come before the first object is made, since it registers the types that the calls
        // below create.
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        root = MakeTransform(nullptr, "Character");
        for (uint32_t c = 0; c < kBenchCharacterChains; ++c)
        {
            // Each chain starts again at the root with an empty path, so the root's own name is in
            // no path.
            Transform* parent = root;
            std::string path;
            for (uint32_t d = 0; d < kBenchChainLength; ++d)
            {
                const std::string name = "Bone" + std::to_string(c) + "_" + std::to_string(d);
                // For chain 2 the first bone has the path "Bone2_0" and the second
                // "Bone2_0/Bone2_1", so the deepest paths hold ten names.
                path = path.empty() ? name : path + "/" + name;
                parent = MakeTransform(parent, name);
                bones.push_back(parent);
                // Pushed together with the bone so that one index serves both lists: bone d of
                // chain c is entry 10 c + d, and entry 23 is "Bone2_3" under its three ancestors.
                paths.push_back(path);
            }
        }
        controller = assets.Add(CreateObjectFromCode<AnimatorController>());
        controller->SetControllerConstant(samplecontrollers::BuildSampleController(controller->GetBlobAllocator()), 0);
        std::vector<PPtr<AnimationClip>> clips;
        // MakeClip reads the bones and paths, so this loop can only run once the hierarchy is
        // complete.
        for (uint32_t k = 0; k < kBenchClips; ++k)
            clips.emplace_back(MakeClip(k));
        controller->SetAnimationClips(clips);
        // Taken after the clips are set, so that the bindings are those of all 20 clips.
        bindings = controller->GetAnimationSetBindings();
    }

    // Gives the object its Transform before parenting, and activates it last, when its place in
    // the hierarchy is settled. A null parent makes a root.
    static Transform* MakeTransform(Transform* parent, const std::string& name)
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

    // Every clip turns every bone, moves three of its own and holds one bone's scale constant.
    AnimationClip* MakeClip(uint32_t k)
    {
        AnimationClip* clip = assets.Add(CreateObjectFromCode<AnimationClip>());
        // Stores the hash of the path, not its text; the peer's map is keyed by the same function,
        // so equal paths meet there.
        auto binding = [](const std::string& path, uint32_t attribute) {
            GenericBinding b;
            b.path = Animator::StringToHash(path.c_str());
            b.attribute = attribute;
            b.classID = 4;
            return b;
        };
        std::vector<float> samples;
        // Counts the float curves as their bindings are added: 60 rotations of 4 and 3 positions
        // of 3 make 249.
        uint32_t sampled = 0;
        // Writes two rows of 249 floats, rotations first and then positions. The bindings below
        // must be added in that same order, or a binding would read another one's columns.
        for (uint32_t frame = 0; frame < 2; ++frame)
        {
            for (uint32_t i = 0; i < bones.size(); ++i)
                samples.insert(samples.end(), {0, 0.1f * float(frame), 0, 1});
            for (uint32_t i = 0; i < 3; ++i)
                samples.insert(samples.end(), {float(frame), 0, 0});
        }
        for (uint32_t i = 0; i < bones.size(); ++i, sampled += 4)
            clip->m_ClipBindingConstant.genericBindings.PushBack(binding(paths[i], corvalt::animation::kBindTransformRotation));
        // Clip k moves bones 3k to 3k + 2, so clip 19 moves bones 57 to 59 and the 20 clips
        // together move each of the 60 bones once.
        for (uint32_t i = 0; i < 3; ++i, sampled += 3)
            clip->m_ClipBindingConstant.genericBindings.PushBack(
                binding(paths[(k * 3 + i) % bones.size()], corvalt::animation::kBindTransformPosition));
        // The scale comes last and leaves the count of sampled curves alone, because its three
        // values are passed below as the constants 1, 1, 1 and have no column in the rows. Each
        // clip thus has 64 bindings, and the 20 clips have 1,280, of which 140 differ in path or
        // attribute: 60 rotations, 60 positions and 20 scales.
        clip->m_ClipBindingConstant.genericBindings.PushBack(
            binding(paths[k % bones.size()], corvalt::animation::kBindTransformScale));
        animationtest::FillGenericMuscleClip(*clip, 2, sampled, samples, {1, 1, 1});
        return clip;
    }
};

void BM_GenericSetBind_VsPathHashMap(benchmark::State& state)
{
    BenchCharacter* character = &SceneKeptForThisBenchmark<BenchCharacter>();
    const corvalt::animation::AnimationSetBindings& bindings = *character->bindings;
    const corvalt::animation::ControllerConstant& constant = *character->controller->GetControllerConstant();
    PairedSideBySide(
        state, 50, 1, 1.5,
        [&] {
            // The set is created and destroyed within the pass with the same allocator, so no pass
            // can reuse the work of an earlier one.
            GenericBindingSet* set =
                GenericBindingSet::CreateForHierarchy(bindings, *OpaqueValue(character->root), character->avatar,
                                                      constant, true, character->allocator);
            KeepValue(set->m_TransformCount);
            GenericBindingSet::Destroy(set, character->allocator);
        },
        [&] {
            // The paths below the root, built and hashed walking the hierarchy as the set does.
            using PathMap = GlibcUnorderedMap<uint32_t, Transform*>;
            // A new map for each pass, so its growth and its release are timed as the set's
            // creation and destruction are.
            PathMap byPath;
            // A named struct rather than a lambda, because the walk has to call itself for each
            // child.
            struct Walk
            {
                PathMap& map;
                void operator()(Transform& transform, const GlibcString& prefix) const
                {
                    // Goes depth first and adds children only, so the root passed in gets no
                    // entry. Each child hands its own path down as the next prefix.
                    for (int i = 0; i < transform.GetChildrenCount(); ++i)
                    {
                        Transform& child = *transform.GetChild(i);
                        const GlibcString path = prefix.empty() ? GlibcString(child.GetName()) : prefix + "/" + child.GetName();
                        // If two paths had the same hash, emplace would keep the transform met
                        // first.
                        map.emplace(Animator::StringToHash(path.c_str()), &child);
                        (*this)(child, path);
                    }
                }
            };
            Walk{byPath}(*OpaqueValue(character->root), GlibcString());
            // Adds one for each binding whose path is in the map and goes through all of them, so
            // the work does not depend on where a match is.
            uint32_t found = 0;
            for (uint32_t i = 0; i < bindings.m_TransformBindingCount; ++i)
                found += byPath.count(bindings.m_TransformBindings[i].path) != 0;
            KeepValue(found);
        });
    // Shows the number of merged bindings beside the times, as the lookup loop grows with it.
    state.counters["bindings"] = double(bindings.m_TransformBindingCount);
}
BENCHMARK(BM_GenericSetBind_VsPathHashMap)->Unit(benchmark::kMicrosecond);
} // namespace
