// World-position queries (of an unchanged hierarchy and after a move) and world-position writes
// over hierarchies of 1,000 to 100,000 transforms, side by side with the same arithmetic done with
// GLM on a flat array of local values and parent indices.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace
{
const int kBranching = 4; // about seven levels deep at 10,000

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
    explicit Hierarchy(int count)
    {
        InitEngineRuntimeOnce();
        InitializeEngine();
        for (int i = 0; i < count; ++i)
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


enum class Move
{
    Nothing,
    ALeaf,
    TheRoot,
};

// Every transform's world position, after the given move in each run; ours and the peer in pairs.
void MeasureWorldPositions(benchmark::State& state, Move move)
{
    const int count = int(state.range(0));
    Hierarchy hierarchy(count);
    int engineRuns = 0, glmRuns = 0;
    const size_t moved = move == Move::TheRoot ? 0 : hierarchy.transforms.size() - 1;
    const auto ours = [&] {
        const Vector3f movedPosition(float(engineRuns++ % 2), 1.0f, 0.0f);
        if (move != Move::Nothing)
            hierarchy.transforms[moved]->SetLocalPosition(movedPosition);
        for (Transform* transform : hierarchy.transforms)
            benchmark::DoNotOptimize(transform->GetPosition());
    };
    const auto peer = [&] {
        const glm::vec3 movedPosition(float(glmRuns++ % 2), 1.0f, 0.0f);
        if (move != Move::Nothing)
            hierarchy.flat[moved].position = movedPosition;
        benchmark::DoNotOptimize(hierarchy.flat.data());
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(hierarchy.FlatWorldPosition(i));
    };
    // The peer walks every answer afresh: only after a root move is every answer of ours walked too.
    PairedSideBySide(state, 4, count, move == Move::TheRoot ? 2.0 : 0, ours, peer);
}

// A cache: an unchanged hierarchy answers from each transform's last result.
void BM_CachedWorldPositionOfTransforms_VsGlmFlatArray(benchmark::State& state)
{
    MeasureWorldPositions(state, Move::Nothing);
}
BENCHMARK(BM_CachedWorldPositionOfTransforms_VsGlmFlatArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A cache: a move makes only the moved transform's subtree (here the leaf) walked afresh.
void BM_CachedWorldPositionAfterALeafMove_VsGlmFlatArray(benchmark::State& state)
{
    MeasureWorldPositions(state, Move::ALeaf);
}
BENCHMARK(BM_CachedWorldPositionAfterALeafMove_VsGlmFlatArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The walk itself: after a root move every answer is stale.
void BM_WorldPositionAfterARootMove_VsGlmFlatArray(benchmark::State& state)
{
    MeasureWorldPositions(state, Move::TheRoot);
}
BENCHMARK(BM_WorldPositionAfterARootMove_VsGlmFlatArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Cached world matrices: after one query every later one is a copy until something moves.
void BM_CachedLocalToWorldOfTransforms_VsGlmFlatArray(benchmark::State& state)
{
    const int count = int(state.range(0));
    Hierarchy hierarchy(count);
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
            for (int i = 0; i < count; ++i)
                benchmark::DoNotOptimize(hierarchy.FlatWorldPosition(i));
        });
        ++iterations;
    }
    ReportRatio(state, engineSeconds, glmSeconds, double(iterations) * count, 0);
}
BENCHMARK(BM_CachedLocalToWorldOfTransforms_VsGlmFlatArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// World-position writes on every transform, the root first (no listeners: only flags and cached
// answers are cleared below each one; the first write of a round clears the whole tree's).
void BM_SetPositionOfTransforms_VsGlmFlatArray(benchmark::State& state)
{
    const int count = int(state.range(0));
    Hierarchy hierarchy(count);
    std::vector<glm::vec3> flatLocal(static_cast<size_t>(count));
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
            for (int i = 0; i < count; ++i)
                flatLocal[size_t(i)] = hierarchy.FlatInverseOfParent(i, glm::vec3(offset, 2.0f, 3.0f));
            benchmark::DoNotOptimize(flatLocal.data());
        });
        ++iterations;
    }
    ReportRatio(state, engineSeconds, glmSeconds, double(iterations) * count, 0);
}
BENCHMARK(BM_SetPositionOfTransforms_VsGlmFlatArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}
