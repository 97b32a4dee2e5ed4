// An Animator's generic binding set writing the local position, rotation and scale of 60 bound
// transforms (and sending their changes once, as the write-back does) against what a user would
// otherwise write: the same values stored into the same transforms through Transform's setters.

#include "Runtime/Animation/AnimationModule.h"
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

#include <cstdint>
#include <vector>

namespace
{
// Fills a binding set by hand, without an Animator or a controller, so that writing is the only
// work timed. The scene keeps the transforms, the bound curves and two arrays of values; the set
// only points at the curves. Both timed sides pick one of the two arrays by their own counter and
// write to the same transforms, so neither finds the values it wrote on its previous pass. Each
// transform uses the same slot number in the position, rotation and scale arrays, and the curves,
// the value layout and the peer's loop all rely on that.
constexpr uint32_t kBenchBoundTransforms = 60;

// A chain of 60 transforms below a root, one set binding each channel of each, and two value
// arrays that alternate so that every write changes every value.
struct BoundTransformScene
{
    Transform* root = nullptr;
    std::vector<Transform*> transforms;
    std::vector<BoundCurve> curves;
    corvalt::memory::CorvaltAllocator allocator{kMemAnimation};
    corvalt::animation::ValueArrayConstant* constant = nullptr;
    corvalt::animation::ValueArray* values[2] = {};
    GenericBindingSet set;

    BoundTransformScene()
    {
        using namespace corvalt::animation;
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        root = MakeTransform(nullptr);
        Transform* parent = root;
        // The assignment inside the call makes each new transform the parent of the next, so this
        // is one chain 60 deep and not 60 children of the root.
        for (uint32_t i = 0; i < kBenchBoundTransforms; ++i)
            transforms.push_back(parent = MakeTransform(parent));
        // Steps through the attribute values as numbers, so it needs position, rotation and scale
        // to be consecutive. The curves come out grouped by channel: 60 positions, 60 rotations,
        // 60 scales.
        for (uint32_t attribute = kBindTransformPosition; attribute <= kBindTransformScale; ++attribute)
            for (uint32_t i = 0; i < kBenchBoundTransforms; ++i)
            {
                BoundCurve bound;
                bound.targetObject = transforms[i];
                bound.kind = int32_t(attribute);
                // The slot within the channel's own array, not the place in the list of curves:
                // transform 5 has index 5 in all three groups.
                bound.index = int32_t(i);
                curves.push_back(bound);
            }
        set.m_TransformCount = uint32_t(curves.size());
        // Points into the vector's storage, so no curve may be added after this line: growth could
        // move the storage and leave the set with a stale pointer.
        set.m_TransformBindings = curves.data();
        // Positions, rotations and scales of one slot per transform each.
        constant = ValueArrayConstant::CreateEmpty(kPositionType, kBenchBoundTransforms * 3, allocator);
        // Division picks the channel and the remainder picks the slot. Entry 75 gives 75 / 60 = 1,
        // the type after position, and slot 15.
        for (uint32_t i = 0; i < kBenchBoundTransforms * 3; ++i)
            constant->m_ValueArray[i] = {i, 0, kPositionType + i / kBenchBoundTransforms, i % kBenchBoundTransforms};
        for (int v = 0; v < 2; ++v)
        {
            values[v] = ValueArray::Create(*constant, allocator);
            for (uint32_t i = 0; i < kBenchBoundTransforms; ++i)
            {
                // The offset v separates the two arrays: transform 10 has the position (0.1, 1.1,
                // 2.1) in the first and (1.1, 2.1, 3.1) in the second.
                const float f = float(i) * 0.01f + float(v);
                values[v]->m_PositionValues[i] = {f, 1 + f, 2 + f, 0};
                const float s = 0.6f + 0.4f * float(v);
                // Both rotations have unit length: the identity, and (0, 0.6, 0, 0.8) with 0.36 +
                // 0.64 = 1.
                values[v]->m_QuaternionValues[i] = {0, v != 0 ? 0.6f : 0.0f, 0, v != 0 ? 0.8f : 1.0f};
                values[v]->m_ScaleValues[i] = {s, s, s, 0};
            }
        }
        // Names all three kinds of change because the set binds all three channels.
        set.m_ChangeMask = kPositionChanged | kRotationChanged | kScaleChanged;
    }
    // The bindings belong to the vector of curves. The set is the last member and so is destroyed
    // first; clearing its pointer here means that it ends without a hold on memory it does not
    // own.
    ~BoundTransformScene() { set.m_TransformBindings = nullptr; }

    static Transform* MakeTransform(Transform* parent)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        Transform* transform = CreateObjectFromCode<Transform>();
        gameObject->AddComponentInternal(*transform);
        if (parent != nullptr)
            transform->SetParent(parent);
        gameObject->Activate();
        return transform;
    }
};

void BM_GenericSetWriteTransforms_VsTransformSetters(benchmark::State& state)
{
    BoundTransformScene* scene = &SceneKeptForThisBenchmark<BoundTransformScene>();
    // One counter per side, so each alternates between the arrays however the runs of the two are
    // interleaved.
    int next = 0, peerNext = 0;
    SideBySide(
        state, 100, 1.2,
        [&] {
            // The lowest bit of the counter gives 0, 1, 0, 1 and so on.
            const corvalt::animation::ValueArray& values = *scene->values[OpaqueValue(next++) & 1];
            scene->set.WriteTransforms(values, nullptr);
            // Called once from the root after all 180 channels are written, not once per
            // transform.
            scene->root->SendPendingChanges();
        },
        [&] {
            const corvalt::animation::ValueArray& values = *scene->values[OpaqueValue(peerNext++) & 1];
            for (uint32_t i = 0; i < kBenchBoundTransforms; ++i)
            {
                Transform& transform = *scene->transforms[i];
                // The arrays store four floats per slot; for position and scale only x, y and z
                // are passed on.
                const corvalt::float4 p = values.m_PositionValues[i];
                const corvalt::float4 q = values.m_QuaternionValues[i];
                const corvalt::float4 s = values.m_ScaleValues[i];
                transform.SetLocalPosition(Vector3f(p.x, p.y, p.z));
                transform.SetLocalRotation(Quaternionf(q.x, q.y, q.z, q.w));
                transform.SetLocalScale(Vector3f(s.x, s.y, s.z));
            }
        });
}
BENCHMARK(BM_GenericSetWriteTransforms_VsTransformSetters)->Unit(benchmark::kMicrosecond);
} // namespace
