// One crowd step with 100 and 500 agents walking across an open floor 60 x 60 (each to the mirrored
// place, so that they meet in the middle) against the peer's crowd update over the same agents on
// the same tiles, which is what a user without our crowd would run (goal: serially at most 1.0
// times the peer; on 4 job workers reported beside it). Each iteration times 100 steps of 0.05 s of
// a fresh walk, after 10 untimed steps that give every agent its path, on both sides, alternating
// which side goes first; the peer times its own steps in its process (its set-up and the pipe not
// counted). The step's labelled phases (move requests, grid) come from CrowdPhaseTimes as counters,
// per step; the mean distance each side's agents walked shows that both did the same work.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "bench/Support/BenchRatio.h"
#include "tests/NavMesh/CrowdPeer.h"

using namespace navtest;

namespace
{
constexpr int kCrowdBenchSteps = 100;
constexpr int kCrowdBenchWarmUpSteps = 10;
constexpr float kCrowdBenchStep = 0.05f;
// Our path queue hands out at most the budget's search iterations a step, where the peer's crowd
// plans a first stretch of every new path at once: without a budget for the warm-up, most of our
// agents would stand waiting for their paths through the timed steps.
constexpr int kCrowdBenchSearchBudget = 1 << 20;

navpeer::CrowdPlan floorPlan(int agents)
{
    navpeer::CrowdPlan plan = crossingPlan(0, 0, 0, kCrowdBenchSteps, kCrowdBenchStep);
    plan.warmUpSteps = kCrowdBenchWarmUpSteps;
    const dtAgentParameters p = crowdAgentParameters();
    for (int i = 0; i < agents; ++i)
    {
        const float x = 2.0f + 2.0f * static_cast<float>(i % 25), z = 2.0f + 2.0f * static_cast<float>(i / 25);
        plan.agents.push_back({{x, 0, z}, {60.0f - x, 0, 60.0f - z}, p.radius, p.height, p.maxAcceleration, p.maxSpeed});
    }
    return plan;
}

// Goal 0: reported without a goal.
void crowdStepVsPeer(benchmark::State& state, int workers, double goal)
{
    JobScheduler scheduler;
    if (workers > 0)
        scheduler.Init(workers, JobScheduler::kGroupCount, -1);
    JobScheduler* previous = ExchangeJobScheduler(workers > 0 ? &scheduler : nullptr);
    {
        FloorLevel floor;
        PeerProcess peer(OVRIN_NAVMESH_PEER);
        if (!loadPeerTiles(peer, *floor.mesh))
            state.SkipWithError("the peer did not load the floor");
        const navpeer::CrowdPlan plan = floorPlan(static_cast<int>(state.range(0)));
        CrowdPhaseTimes times;
        int slices = 0;
        auto ours = [&] {
            TestCrowd test(floor.mesh, 4, kCrowdBenchSearchBudget);
            addPlanAgents(test, plan);
            for (int step = 0; step < plan.warmUpSteps; ++step)
                test.crowd.update(plan.dt, nullptr);
            const double seconds = SecondsOf([&] {
                for (int step = 0; step < plan.steps; ++step)
                    test.crowd.update(OpaqueValue(plan.dt), &times);
            });
            KeepValue(test.crowd.getAgent(test.handles.back())->position[0]);
            slices = test.crowd.getLastJobCount();
            return seconds;
        };
        std::vector<double> oursRuns, peerRuns, ratios;
        bool peerFirst = false;
        for (auto _ : state)
        {
            const double peerBefore = peerFirst ? peerCrowdSeconds(peer, plan) : 0;
            const double oursSeconds = ours();
            const double peerSeconds = peerFirst ? peerBefore : peerCrowdSeconds(peer, plan);
            peerFirst = !peerFirst;
            oursRuns.push_back(oursSeconds);
            peerRuns.push_back(peerSeconds);
            ratios.push_back(peerSeconds > 0 ? oursSeconds / peerSeconds : 0);
        }
        // Both walked alike: the mean distance an agent covered over the walk, on either side.
        const size_t last = (static_cast<size_t>(plan.steps) - 1) * plan.agents.size() * 3;
        // (from the start: the warm-up's walk counted too)
        auto meanWalked = [&](const std::vector<float>& trace) {
            double total = 0;
            for (size_t i = 0; i < plan.agents.size(); ++i)
                total += std::sqrt(dtVdist2DSqr(&trace[last + i * 3], plan.agents[i].start));
            return total / static_cast<double>(plan.agents.size());
        };
        state.counters["ours_walked_m"] = meanWalked(ourCrowdTrace(floor.mesh, plan, kCrowdBenchSearchBudget));
        state.counters["peer_walked_m"] = meanWalked(peerCrowdTrace(peer, plan));
        ReportRatio(state, MedianOf(oursRuns), MedianOf(peerRuns), plan.steps, goal);
        state.counters["ratio"] = MedianOf(ratios);
        const double steps = static_cast<double>(oursRuns.size()) * plan.steps;
        state.counters["slices"] = slices;
        state.counters["move_requests_ns"] =
            static_cast<double>(times.getSampleTime(CrowdProfiler::kLabelMoveRequests)) / steps;
        state.counters["grid_ns"] = static_cast<double>(times.getSampleTime(CrowdProfiler::kLabelGrid)) / steps;
    }
    ExchangeJobScheduler(previous);
    if (workers > 0)
        scheduler.Shutdown();
}

void BM_CrowdStepSerial_VsPeerCrowdUpdate(benchmark::State& state)
{
    crowdStepVsPeer(state, 0, 1.0);
}

void BM_CrowdStepFourWorkers_VsPeerCrowdUpdate(benchmark::State& state)
{
    crowdStepVsPeer(state, 4, 0);
}
} // namespace

BENCHMARK(BM_CrowdStepSerial_VsPeerCrowdUpdate)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdStepFourWorkers_VsPeerCrowdUpdate)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
