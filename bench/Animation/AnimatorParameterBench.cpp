// A script's trigger write on a bound Animator (by name hash, among the 16 parameters of its
// controller) against the write a user would otherwise make: a std::unordered_map<int, bool> of
// the same hashes.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// A power of two, so the running counters taken modulo this value keep cycling in order even when
// they wrap at 2^32.
constexpr uint32_t kBenchParameters = 16;

// The hash is unsigned where it is made and in the controller's table, but SetTrigger and the map
// are given it as a signed integer; the cast keeps the same bits.
int32_t BenchParameterHash(uint32_t i)
{
    return int32_t(Animator::StringToHash(("Trigger" + std::to_string(i)).c_str()));
}

// A bound Animator whose controller has 16 trigger parameters, and the peer's map of their hashes.
struct TriggerScene
{
    Animator* animator = nullptr;
    std::unordered_map<int32_t, bool> peer;
    std::vector<int32_t> hashes;

    // The controller's parameters must be complete before the Animator receives the controller and
    // binds to it, so the table is built first and the game object after it.
    TriggerScene()
    {
        using namespace corvalt::animation;
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
        corvalt::memory::ChainedAllocator& blob = controller->GetBlobAllocator();
        ControllerConstant* constant = samplecontrollers::BuildSampleController(blob);
        {
            // The inner block ends the transfer scope before the finished constant is handed to
            // the controller.
            corvalt::BlobTransferScope scope(&blob, 0, "built");
            constant->m_Values->m_ValueArray.Allocate(kBenchParameters);
            for (uint32_t i = 0; i < kBenchParameters; ++i)
            {
                hashes.push_back(BenchParameterHash(i));
                // The last field is the parameter's index among the bool values, 0 to 15, so
                // m_BoolValues needs the 16 entries allocated below.
                constant->m_Values->m_ValueArray[i] = {uint32_t(hashes.back()), 0, kTriggerType, i};
                peer[hashes.back()] = false;
            }
            constant->m_DefaultValues->m_BoolValues.Allocate(kBenchParameters);
        }
        controller->SetControllerConstant(constant, 0);
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->AddComponentInternal(*CreateObjectFromCode<Transform>());
        animator = CreateObjectFromCode<Animator>();
        gameObject->AddComponentInternal(*animator);
        gameObject->Activate();
        animator->SetRuntimeAnimatorController(controller);
        // Binding here keeps its cost out of the timed writes.
        animator->Bind();
    }
};

void BM_SetTrigger_VsUnorderedMapWrite(benchmark::State& state)
{
    TriggerScene* scene = &SceneKeptForThisBenchmark<TriggerScene>();
    // Each side has its own counter, so both walk the same sequence of hashes however their runs
    // are interleaved.
    uint32_t next = 0, peerNext = 0;
    SideBySide(
        state, 1000, 2.0,
        [&] {
            const int32_t hash = OpaqueValue(scene->hashes[next++ % kBenchParameters]);
            KeepValue(scene->animator->SetTrigger(hash));
        },
        [&] {
            const int32_t hash = OpaqueValue(scene->hashes[peerNext++ % kBenchParameters]);
            // Uses find because operator[] would insert an unknown hash, whereas this write is
            // meant to report whether the parameter exists, the result kept below.
            auto found = scene->peer.find(hash);
            if (found != scene->peer.end())
                found->second = true;
            KeepValue(found != scene->peer.end());
        });
}
BENCHMARK(BM_SetTrigger_VsUnorderedMapWrite)->Unit(benchmark::kMicrosecond);
} // namespace
