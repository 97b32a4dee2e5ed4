// The render thread, skinning and particles split their batches into scheduler jobs: a group of jobs
// run by the workers (and the waiting submitter) against the same jobs run inline on one thread, for
// jobs of about 1 µs and 100 µs.
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "bench/Support/BenchRatio.h"

#include <algorithm>
#include <vector>

namespace
{
const int kJobsPerGroup = 64;

// Dependent multiply-adds: the job's work, which neither side can vectorise or skip.
unsigned Churn(unsigned value, int rounds)
{
    for (int i = 0; i < rounds; ++i)
        value = value * 1664525u + 1013904223u;
    return value;
}

// Rounds of Churn that take about a microsecond here, measured once.
int RoundsPerMicrosecond()
{
    static const int rounds = []
    {
        const int probe = 1 << 22;
        unsigned sink = 1;
        const double seconds = SecondsOf([&] { sink = Churn(sink, probe); });
        benchmark::DoNotOptimize(sink);
        return std::max(1, int(probe / (seconds * 1e6)));
    }();
    return rounds;
}

struct JobInput
{
    unsigned seed;
    int rounds;
};

int ChurnJob(void* data)
{
    const JobInput* input = static_cast<const JobInput*>(data);
    return static_cast<int>(Churn(input->seed, input->rounds));
}

// Arg 0: microseconds per job; arg 1: worker count (-1: one per processor but the submitter's);
// arg 2: the processors its threads need, which `./build.sh bench --check` gives it.
void BM_JobGroup_VsInline(benchmark::State& state)
{
    const int microseconds = int(state.range(0));
    const int workers =
        state.range(1) < 0 ? std::max(JobWorkerCountForProcessors(int(state.range(2))), 0) : int(state.range(1));
    JobScheduler scheduler;
    scheduler.Init(workers, JobScheduler::kGroupCount, -1);
    std::vector<JobInput> inputs(kJobsPerGroup, JobInput{1, RoundsPerMicrosecond() * microseconds});
    std::vector<int> results(kJobsPerGroup);
    // With workers the group should beat the inline loop once jobs are long enough to share out.
    PairedSideBySide(
        state, 5, kJobsPerGroup, workers > 0 && microseconds >= 100 ? 1.0 : 0,
        [&]
        {
            const int group = scheduler.BeginGroup(kJobsPerGroup);
            for (int i = 0; i < kJobsPerGroup; ++i)
                scheduler.SubmitJob(group, ChurnJob, &inputs[size_t(i)], &results[size_t(i)]);
            scheduler.WaitForGroup(group);
            benchmark::DoNotOptimize(results.data());
        },
        [&]
        {
            for (int i = 0; i < kJobsPerGroup; ++i)
                results[size_t(i)] = ChurnJob(&inputs[size_t(i)]);
            benchmark::DoNotOptimize(results.data());
        });
    scheduler.Shutdown();
    state.counters["workers"] = workers;
}
BENCHMARK(BM_JobGroup_VsInline)
    ->ArgNames({"us", "workers", "processors"})
    ->Args({1, 0, 1})
    ->Args({1, 1, 2})
    ->Args({1, -1, 4})
    ->Args({100, 1, 2})
    ->Args({100, -1, 4})
    ->UseRealTime();
}
