// Producing, destroying and finding engine objects, side by side with glibc new/delete of the same
// class and a std::unordered_map find (on glibc's heap) of the same count.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{
void StartEngine()
{
    InitEngineRuntimeOnce();
    InitializeEngine();
}

// The engine's Transform on glibc's heap, as new and delete of the class would make it: the global
// operators are the engine's, so the peer takes malloc and free directly. Nothing is registered.
Transform* NewTransformOnGlibcHeap()
{
    void* memory = std::malloc(sizeof(Transform));
    if (memory == nullptr)
        throw std::bad_alloc();
    return new (memory) Transform(kMemBaseObject, kCreateObjectDefault);
}

void DeleteTransformOnGlibcHeap(Transform* transform)
{
    transform->~Transform();
    std::free(transform);
}

void BM_CreateDestroyObjects_VsGlibcNewDelete(benchmark::State& state)
{
    StartEngine();
    const int objectCount = int(state.range(0));
    std::vector<Object*> objects(objectCount);
    std::vector<Transform*> plain(objectCount);
    const auto engineRound = [&] {
        for (Object*& object : objects)
            object = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        for (Object* object : objects)
            Object::DeleteObject(object);
    };
    const auto plainRound = [&] {
        for (Transform*& object : plain)
            object = NewTransformOnGlibcHeap();
        benchmark::DoNotOptimize(plain.data());
        for (Transform* object : plain)
            DeleteTransformOnGlibcHeap(object);
    };
    // glibc gives the top of its heap back to the system when a round frees it, and faults it in
    // again on the next; which side's blocks lie below decides whether that happens. Keeping the
    // heap measures glibc at its steady best whatever lies below (it never slows the peer).
    static const bool s_KeepGlibcHeapTop = mallopt(M_TRIM_THRESHOLD, 1 << 30) != 0;
    benchmark::DoNotOptimize(s_KeepGlibcHeapTop);
    // One untimed round each first: the first round on a cold heap grows it and, at 100,000
    // objects, ran ten times slower in glibc's malloc, which made a run of one iteration bimodal.
    engineRound();
    plainRound();
    double engineSeconds = 0, plainSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        engineSeconds += SecondsOf(engineRound);
        plainSeconds += SecondsOf(plainRound);
        ++iterations;
    }
    ReportRatio(state, engineSeconds, plainSeconds, double(iterations) * objectCount, 2.0);
}
BENCHMARK(BM_CreateDestroyObjects_VsGlibcNewDelete)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_FindByInstanceID_VsUnorderedMapFind(benchmark::State& state)
{
    StartEngine();
    const int objectCount = int(state.range(0));
    std::vector<Object*> objects(objectCount);
    std::vector<int> ids(objectCount);
    // On glibc's heap, as a user's map would be: its nodes spread as glibc places them.
    std::unordered_map<int, Object*, std::hash<int>, std::equal_to<int>, GlibcAllocator<std::pair<const int, Object*>>> plainMap;
    for (int i = 0; i < objectCount; ++i)
    {
        objects[i] = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        ids[i] = objects[i]->GetInstanceID();
        plainMap.emplace(ids[i], objects[i]);
    }
    double engineSeconds = 0, plainSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        engineSeconds += SecondsOf([&] {
            for (int id : ids)
                benchmark::DoNotOptimize(Object::FindByInstanceIDUnlocked(id));
        });
        plainSeconds += SecondsOf([&] {
            for (int id : ids)
                benchmark::DoNotOptimize(plainMap.find(id)->second);
        });
        ++iterations;
    }
    ReportRatio(state, engineSeconds, plainSeconds, double(iterations) * objectCount, 1.0);
    for (Object* object : objects)
        Object::DeleteObject(object);
}
BENCHMARK(BM_FindByInstanceID_VsUnorderedMapFind)->Arg(1000)->Arg(10000)->Arg(100000);
}
