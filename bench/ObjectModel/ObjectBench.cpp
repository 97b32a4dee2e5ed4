// Producing, destroying and finding engine objects, side by side with glibc new/delete of a class of
// the same size and a std::unordered_map find of the same count.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace
{
void StartEngine()
{
    InitEngineRuntimeOnce();
    InitializeEngine();
}

// A plain object of the same size as the engine object, made without the registry. Its own
// operators keep it on glibc's heap: the global ones are the engine's.
struct PlainObject
{
    static void* operator new(size_t size) { return std::malloc(size); }
    static void operator delete(void* pointer) { std::free(pointer); }
    virtual ~PlainObject() = default;
    char payload[sizeof(Transform) - sizeof(void*)];
};

void BM_CreateDestroyObjects_VsGlibcNewDelete(benchmark::State& state)
{
    StartEngine();
    const int objectCount = int(state.range(0));
    std::vector<Object*> objects(objectCount);
    std::vector<PlainObject*> plain(objectCount);
    const auto engineRound = [&] {
        for (Object*& object : objects)
            object = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        for (Object* object : objects)
            Object::DeleteObject(object);
    };
    const auto plainRound = [&] {
        for (PlainObject*& object : plain)
            object = new PlainObject();
        benchmark::DoNotOptimize(plain.data());
        for (PlainObject* object : plain)
            delete object;
    };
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
    std::unordered_map<int, Object*> plainMap;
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
