// The navigation manager's frame with 500 agents walking across an open floor 60 x 60 (each to the
// mirrored place), against the bare crowd step a user would otherwise run over the same agents
// with the same parameters: the manager's share is the link upkeep, each agent's state and the
// write-back of positions and yaws into 500 transforms (goal: at most 1.1 times the bare step).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "tests/NavMesh/CrowdTestLevels.h"

namespace
{
constexpr int kManagerBenchAgents = 500;
constexpr float kManagerBenchStep = 0.05f;

struct ManagerBenchFloor : navtest::TestMesh
{
    ManagerBenchFloor() : TestMesh(16, navtest::gridParams(16, 1024, 60.0f))
    {
        navtest::TileSpec plan;
        plan.size = 60.0f;
        plan.cellsX = 30;
        plan.cellsZ = 30;
        add(plan);
    }
};

Vector3f ManagerBenchStart(int i)
{
    return Vector3f(2.0f + 2.0f * static_cast<float>(i % 25), 0, 2.0f + 2.0f * static_cast<float>(i / 25));
}

// The agents on game objects, walked by the global manager.
struct ManagedWalkers
{
    ManagedWalkers()
    {
        StartEngineAreasForBench({&RegisterObjectModelTypes, &AddNavMeshModule});
        GetNavMeshManager()->LoadNavMesh(floor.mesh, nullptr);
        for (int i = 0; i < kManagerBenchAgents; ++i)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->AddComponentInternal(*CreateObjectFromCode<Transform>());
            gameObject->FindTransform()->SetPosition(ManagerBenchStart(i));
            NavMeshAgent* agent = CreateObjectFromCode<NavMeshAgent>();
            gameObject->AddComponentInternal(*agent);
            gameObject->Activate();
            const Vector3f start = ManagerBenchStart(i);
            agent->SetDestination(Vector3f(60.0f - start.x, 0, 60.0f - start.z));
            agents.push_back(agent);
        }
    }
    ManagerBenchFloor floor;
    std::vector<NavMeshAgent*> agents;
};

// The same agents in a crowd of its own, with the parameters a default agent hands over.
struct BareWalkers
{
    explicit BareWalkers(const NavMeshAgent& model) : test(floor.mesh)
    {
        dtAgentParameters params;
        model.FillCrowdAgentParams(params);
        for (int i = 0; i < kManagerBenchAgents; ++i)
        {
            const Vector3f start = ManagerBenchStart(i);
            const float from[3] = {start.x, 0, start.z}, to[3] = {60.0f - start.x, 0, 60.0f - start.z};
            test.walker(from, to, params);
        }
    }
    ManagerBenchFloor floor;
    navtest::TestCrowd test;
    CrowdProfiler profiler;
};

// The two crowds, the bare one modelled on the managed one's first agent: made by the first run,
// gone after the last.
struct BothWalkers
{
    ManagedWalkers managed;
    BareWalkers bare{*managed.agents.front()};
};

void BM_NavMeshManagerStep500_VsBareCrowdStep(benchmark::State& state)
{
    BothWalkers& walkers = SceneKeptForThisBenchmark<BothWalkers>();
    ManagedWalkers* managed = &walkers.managed;
    BareWalkers* bare = &walkers.bare;
    NavMeshManager& manager = *GetNavMeshManager();
    PairedSideBySide(
        state, 5, kManagerBenchAgents, 1.1,
        [&] {
            manager.Step(OpaqueValue(kManagerBenchStep));
            KeepValue(managed->agents.back()->GetGameObject().FindTransform()->GetLocalPosition().x);
        },
        [&] {
            bare->test.crowd.update(OpaqueValue(kManagerBenchStep), &bare->profiler);
            KeepValue(bare->test.crowd.getAgent(kManagerBenchAgents - 1)->position[0]);
        });
}
} // namespace

BENCHMARK(BM_NavMeshManagerStep500_VsBareCrowdStep)->Unit(benchmark::kMicrosecond);
