// World-position queries and world-position writes over a 10,000-transform hierarchy, side by side
// with the same arithmetic done with GLM on a flat array of local values and parent indices. Each
// pair runs in one benchmark so that the ratio can be reported.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
const int kTransformCount = 10000;
const int kBranching = 4; // about seven levels deep

struct FlatNode
{
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    int parent;
};

// The same tree twice: engine game objects with transforms, and flat GLM nodes (node i's parent is
// (i - 1) / kBranching in both).
struct Hierarchy
{
    Hierarchy()
    {
        InitEngineRuntimeOnce();
        InitializeEngine();
        for (int i = 0; i < kTransformCount; ++i)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
            Transform* transform = CreateObjectFromCode<Transform>();
            gameObject->AddComponentInternal(*transform);
            const int parent = i == 0 ? -1 : (i - 1) / kBranching;
            if (parent >= 0)
                transform->SetParent(transforms[size_t(parent)], kLocalPositionStays);
            const Vector3f position(0.5f * float(i % 7), 1.0f, -0.25f * float(i % 5));
            const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.01f * float(i % 13));
            const Vector3f scale(1.0f, 1.0f + 0.001f * float(i % 3), 1.0f);
            transform->SetLocalTRS(position, rotation, scale);
            gameObjects.push_back(gameObject);
            transforms.push_back(transform);
            flat.push_back(FlatNode{glm::vec3(position.x, position.y, position.z),
                                    glm::quat(rotation.w, rotation.x, rotation.y, rotation.z),
                                    glm::vec3(scale.x, scale.y, scale.z), parent});
        }
    }
    ~Hierarchy()
    {
        for (GameObject* gameObject : gameObjects)
            gameObject->MarkDestroying();
        for (size_t i = transforms.size(); i-- > 0;)
        {
            Object::DeleteObject(transforms[i]);
            Object::DeleteObject(gameObjects[i]);
        }
    }

    glm::vec3 FlatWorldPosition(int index) const
    {
        glm::vec3 position = flat[size_t(index)].position;
        for (int parent = flat[size_t(index)].parent; parent >= 0; parent = flat[size_t(parent)].parent)
        {
            const FlatNode& node = flat[size_t(parent)];
            position = node.position + node.rotation * (node.scale * position);
        }
        return position;
    }
    // The local position that puts node index at the world position (the flat inverse walk).
    glm::vec3 FlatInverseOfParent(int index, glm::vec3 world) const
    {
        const int parent = flat[size_t(index)].parent;
        if (parent < 0)
            return world;
        glm::vec3 local = FlatInverseOfParent(parent, world);
        const FlatNode& node = flat[size_t(parent)];
        local = glm::conjugate(node.rotation) * (local - node.position);
        return local / node.scale;
    }

    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> transforms;
    std::vector<FlatNode> flat;
};

template <class Work>
double SecondsOf(Work work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportPair(benchmark::State& state, double engineSeconds, double glmSeconds, int iterations)
{
    const double operations = double(iterations) * kTransformCount;
    state.counters["engine_ns_per_transform"] = engineSeconds * 1e9 / operations;
    state.counters["glm_ns_per_transform"] = glmSeconds * 1e9 / operations;
    state.counters["engine_over_glm"] = glmSeconds > 0 ? engineSeconds / glmSeconds : 0;
}

void BM_WorldPositionOf10kTransforms_VsGlmFlatArray(benchmark::State& state)
{
    Hierarchy hierarchy;
    double engineSeconds = 0, glmSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        engineSeconds += SecondsOf([&] {
            for (Transform* transform : hierarchy.transforms)
                benchmark::DoNotOptimize(transform->GetPosition());
        });
        glmSeconds += SecondsOf([&] {
            for (int i = 0; i < kTransformCount; ++i)
                benchmark::DoNotOptimize(hierarchy.FlatWorldPosition(i));
        });
        ++iterations;
    }
    ReportPair(state, engineSeconds, glmSeconds, iterations);
}
BENCHMARK(BM_WorldPositionOf10kTransforms_VsGlmFlatArray)->Unit(benchmark::kMillisecond);

// Cached world matrices: after one query every later one is a copy until something moves.
void BM_CachedLocalToWorldOf10kTransforms_VsGlmFlatArray(benchmark::State& state)
{
    Hierarchy hierarchy;
    Matrix4x4f matrix;
    for (Transform* transform : hierarchy.transforms)
        transform->GetLocalToWorldMatrix(matrix);
    double engineSeconds = 0, glmSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        engineSeconds += SecondsOf([&] {
            for (Transform* transform : hierarchy.transforms)
            {
                transform->GetLocalToWorldMatrix(matrix);
                benchmark::DoNotOptimize(matrix);
            }
        });
        glmSeconds += SecondsOf([&] {
            for (int i = 0; i < kTransformCount; ++i)
                benchmark::DoNotOptimize(hierarchy.FlatWorldPosition(i));
        });
        ++iterations;
    }
    ReportPair(state, engineSeconds, glmSeconds, iterations);
}
BENCHMARK(BM_CachedLocalToWorldOf10kTransforms_VsGlmFlatArray)->Unit(benchmark::kMillisecond);

// World-position writes on the leaves (no listeners: only flags are cleared below each one).
void BM_SetPositionOf10kTransforms_VsGlmFlatArray(benchmark::State& state)
{
    Hierarchy hierarchy;
    std::vector<glm::vec3> flatLocal(kTransformCount);
    double engineSeconds = 0, glmSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        const float offset = float(iterations % 2);
        engineSeconds += SecondsOf([&] {
            for (Transform* transform : hierarchy.transforms)
                transform->SetPosition(Vector3f(offset, 2.0f, 3.0f));
        });
        glmSeconds += SecondsOf([&] {
            for (int i = 0; i < kTransformCount; ++i)
                flatLocal[size_t(i)] = hierarchy.FlatInverseOfParent(i, glm::vec3(offset, 2.0f, 3.0f));
            benchmark::DoNotOptimize(flatLocal.data());
        });
        ++iterations;
    }
    ReportPair(state, engineSeconds, glmSeconds, iterations);
}
BENCHMARK(BM_SetPositionOf10kTransforms_VsGlmFlatArray)->Unit(benchmark::kMillisecond);
}
