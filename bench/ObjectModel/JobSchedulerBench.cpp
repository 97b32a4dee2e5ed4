// The render thread, skinning and particles split their batches into scheduler jobs: what one job
// costs on top of its work, against the same work as a plain loop on one thread.
#include "Platform/System/SystemInfo.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// A small job: a few hundred dependent multiply-adds.
int SmallWork(void* data)
{
    unsigned value = *static_cast<unsigned*>(data);
    for (int i = 0; i < 256; ++i)
        value = value * 1664525u + 1013904223u;
    return static_cast<int>(value);
}

void PlainLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<unsigned> inputs(count, 1);
    std::vector<int> results(count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            results[i] = SmallWork(&inputs[i]);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(PlainLoop)->Arg(64)->Arg(1024);

// Arg 0: jobs per group; arg 1: worker count (0 runs every job inline on the submitter).
void SchedulerGroup(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    JobScheduler scheduler;
    scheduler.Init(static_cast<int>(state.range(1)), JobScheduler::kGroupCount, -1);
    std::vector<unsigned> inputs(count, 1);
    std::vector<int> results(count);
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(count);
        for (int i = 0; i < count; ++i)
            scheduler.SubmitJob(group, SmallWork, &inputs[i], &results[i]);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(results.data());
    }
    scheduler.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(SchedulerGroup)
    ->Args({64, 0})
    ->Args({1024, 0})
    ->Args({64, 1})
    ->Args({1024, 1})
    ->Args({64, std::max(JobWorkerCountForProcessors(GetProcessorCount()), 0)})
    ->Args({1024, std::max(JobWorkerCountForProcessors(GetProcessorCount()), 0)})
    ->UseRealTime();
}
