// One crowd step with 100 and 500 agents walking across an open floor 60 x 60 (each to the mirrored
// place, so that they meet in the middle), serially and on 4 job workers, with the step's labelled
// phases (move requests, grid) from CrowdPhaseTimes as counters. The iterations continue one walk,
// so that the later ones time agents that have arrived and stand. The peer's crowd is not measured
// yet: these runs give our own serial-against-workers ratio.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/NavMesh/CrowdTestLevels.h"

using namespace navtest;

namespace
{
struct CrowdFloor : TestMesh
{
    CrowdFloor() : TestMesh(16, gridParams(16, 1024, 60.0f))
    {
        TileSpec plan;
        plan.size = 60.0f;
        plan.cellsX = 30;
        plan.cellsZ = 30;
        add(plan);
    }
};

void crowdStep(benchmark::State& state, int workers)
{
    JobScheduler scheduler;
    JobScheduler* previous = nullptr;
    if (workers > 0)
    {
        scheduler.Init(workers, JobScheduler::kGroupCount, -1);
        previous = ExchangeJobScheduler(&scheduler);
    }
    else
        previous = ExchangeJobScheduler(nullptr);
    {
        CrowdFloor floor;
        TestCrowd test(floor.mesh);
        const int agents = static_cast<int>(state.range(0));
        for (int i = 0; i < agents; ++i)
        {
            const float x = 2.0f + 2.0f * static_cast<float>(i % 25), z = 2.0f + 2.0f * static_cast<float>(i / 25);
            const float start[3] = {x, 0, z}, target[3] = {60.0f - x, 0, 60.0f - z};
            test.walker(start, target);
        }
        CrowdPhaseTimes times;
        int steps = 0;
        for (auto _ : state)
        {
            test.crowd.update(0.05f, &times);
            ++steps;
        }
        state.counters["slices"] = test.crowd.getLastJobCount();
        state.counters["move requests ns"] =
            static_cast<double>(times.getSampleTime(CrowdProfiler::kLabelMoveRequests)) / steps;
        state.counters["grid ns"] = static_cast<double>(times.getSampleTime(CrowdProfiler::kLabelGrid)) / steps;
    }
    ExchangeJobScheduler(previous);
    if (workers > 0)
        scheduler.Shutdown();
}

void BM_CrowdStepSerial(benchmark::State& state)
{
    crowdStep(state, 0);
}

void BM_CrowdStepFourWorkers(benchmark::State& state)
{
    crowdStep(state, 4);
}
} // namespace

BENCHMARK(BM_CrowdStepSerial)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdStepFourWorkers)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
