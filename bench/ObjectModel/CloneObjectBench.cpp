// Instantiating a hierarchy: one root with a number of children, each with a transform and two
// components, cloned through the serialization and woken, then destroyed as one batch.

#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <benchmark/benchmark.h>

namespace
{
GameObject* MakeHierarchy(int childCount)
{
    GameObject* root = CreateActiveGameObjectWithComponents("Root", "Transform", "BoxCollider", nullptr);
    for (int i = 0; i < childCount; ++i)
    {
        GameObject* child = CreateActiveGameObjectWithComponents("Child", "Transform", "MeshFilter", "BoxCollider", nullptr);
        child->FindTransform()->SetParent(root->FindTransform());
    }
    return root;
}

// Game objects and components: the root has two components, each child three.
int64_t ObjectCount(int childCount)
{
    return 3 + 4 * int64_t(childCount);
}

void CloneHierarchy(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    const int childCount = int(state.range(0));
    GameObject* source = MakeHierarchy(childCount);
    for (auto _ : state)
    {
        Object* clone = CloneObject(*source);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        DestroyObjectImmediate(clone);
        state.ResumeTiming();
    }
    DestroyObjectImmediate(source);
    state.SetItemsProcessed(state.iterations() * ObjectCount(childCount));
}
BENCHMARK(CloneHierarchy)->Arg(1)->Arg(16)->Arg(128);

void DestroyHierarchy(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    const int childCount = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        GameObject* root = MakeHierarchy(childCount);
        state.ResumeTiming();
        DestroyGameObjectImmediate(*root);
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount(childCount));
}
BENCHMARK(DestroyHierarchy)->Arg(16)->Arg(128);
}
