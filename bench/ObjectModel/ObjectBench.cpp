// Producing, destroying and finding engine objects, side by side with plain new/delete and a plain
// hash-map find of the same count. Each pair runs in one benchmark so that the ratio can be reported.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_map>
#include <vector>

namespace
{
const int kObjectCount = 100000;

void StartEngine()
{
    InitEngineRuntimeOnce();
    InitializeEngine();
}

// A plain object of the same size as the engine object, made without the registry.
struct PlainObject
{
    virtual ~PlainObject() = default;
    char payload[sizeof(Transform) - sizeof(void*)];
};

template <class Work>
double SecondsOf(Work work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportPair(benchmark::State& state, double engineSeconds, double plainSeconds, int iterations)
{
    state.counters["engine_ns_per_object"] = engineSeconds * 1e9 / (double(iterations) * kObjectCount);
    state.counters["plain_ns_per_object"] = plainSeconds * 1e9 / (double(iterations) * kObjectCount);
    state.counters["engine_over_plain"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
}

void BM_CreateDestroy100kObjects_VsNewDelete(benchmark::State& state)
{
    StartEngine();
    std::vector<Object*> objects(kObjectCount);
    std::vector<PlainObject*> plain(kObjectCount);
    double engineSeconds = 0, plainSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        engineSeconds += SecondsOf([&] {
            for (Object*& object : objects)
                object = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            for (Object* object : objects)
                Object::DeleteObject(object);
        });
        plainSeconds += SecondsOf([&] {
            for (PlainObject*& object : plain)
                object = new PlainObject();
            benchmark::DoNotOptimize(plain.data());
            for (PlainObject* object : plain)
                delete object;
        });
        ++iterations;
    }
    ReportPair(state, engineSeconds, plainSeconds, iterations);
}
BENCHMARK(BM_CreateDestroy100kObjects_VsNewDelete)->Unit(benchmark::kMillisecond);

void BM_FindByInstanceID100k_VsUnorderedMapFind(benchmark::State& state)
{
    StartEngine();
    std::vector<Object*> objects(kObjectCount);
    std::vector<int> ids(kObjectCount);
    std::unordered_map<int, Object*> plainMap;
    for (int i = 0; i < kObjectCount; ++i)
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
    ReportPair(state, engineSeconds, plainSeconds, iterations);
    for (Object* object : objects)
        Object::DeleteObject(object);
}
BENCHMARK(BM_FindByInstanceID100k_VsUnorderedMapFind)->Unit(benchmark::kMillisecond);
}
