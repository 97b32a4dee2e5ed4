// Packing the deltas of 1,000 moving transforms (each against its own baseline, as a view keeps
// it) against a plain loop writing the same ten floats of each transform into a byte buffer. The
// transforms move between the timed pairs, so both sides read the same state. Goal: within 2x.

#include "Platform/NetKit/NetKitBitStream.h"
#include "Runtime/Networking/BitstreamPacker.h"
#include "Runtime/Networking/StateSynchronisation.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kTransforms = 1000;

struct MovingTransforms
{
    MovingTransforms()
    {
        StartEngineAreasForBench({&RegisterObjectModelTypes});
        for (int i = 0; i < kTransforms; ++i)
        {
            Transform* transform = CreateGameObjectFromScript("Moving")->QueryComponent<Transform>();
            transform->SetLocalPosition(Vector3f(float(i), 0.0f, 0.0f));
            transforms.push_back(transform);
        }
        baselines.resize(kTransforms);
    }
    void Move(int frame)
    {
        for (int i = 0; i < kTransforms; ++i)
        {
            const Vector3f position = transforms[size_t(i)]->GetLocalPosition();
            transforms[size_t(i)]->SetLocalPosition(position + Vector3f(0.01f, (frame + i) % 3 == 0 ? 0.02f : 0.0f, 0.0f));
        }
    }
    std::vector<Transform*> transforms;
    std::vector<std::vector<uint8_t>> baselines;
};

void BM_PackTransformDeltas(benchmark::State& state)
{
    // Made by the first run, gone after the last.
    MovingTransforms& scene = SceneKeptForThisBenchmark<MovingTransforms>();
    NetKitBitStream stream;
    std::vector<uint8_t> plain;
    plain.reserve(kTransforms * 10 * sizeof(float));
    const auto ours = [&] {
        stream.Reset();
        for (int i = 0; i < kTransforms; ++i)
        {
            std::vector<uint8_t>& baseline = scene.baselines[size_t(i)];
            BitstreamPacker packer(stream, &baseline, baseline.data(), uint32_t(baseline.size()), false);
            PackTransformState(*scene.transforms[size_t(i)], packer);
        }
        KeepValue(stream.GetData()[0]);
    };
    const auto peer = [&] {
        plain.clear();
        for (Transform* transform : scene.transforms)
        {
            float values[10];
            std::memcpy(values, &transform->GetLocalPosition(), 3 * sizeof(float));
            std::memcpy(values + 3, &transform->GetLocalRotation(), 4 * sizeof(float));
            std::memcpy(values + 7, &transform->GetLocalScale(), 3 * sizeof(float));
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
            plain.insert(plain.end(), bytes, bytes + sizeof values);
        }
        KeepValue(plain.data()[OpaqueValue(0)]);
    };
    // Both sides of a pair pack the same frame: the transforms move, untimed, once both have run.
    int runs = 0, frames = 0;
    PairedSideBySide(state, 1, kTransforms, 2.0, ours, peer, [&] {
        if (++runs % 2 == 0)
            scene.Move(frames++);
    });
}
} // namespace

BENCHMARK(BM_PackTransformDeltas);
