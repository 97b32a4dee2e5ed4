// The behaviour update pass over many members against a plain loop of virtual calls over the same
// objects (kept in a vector, called through the base class so the compiler cannot inline them).

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"

#include <memory>
#include <vector>

namespace
{
// A member that counts its updates; made directly, outside the object registry.
class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour() : Behaviour(kMemBaseObject, kCreateObjectDefault), m_UpdateNode(this) {}
    void Update() override { ++m_Updates; }
    BehaviourListNode m_UpdateNode;
    int m_Updates = 0;
};

void BM_BehaviourUpdatePass_VsVirtualCallLoop(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    const int count = int(state.range(0));
    BehaviourManager manager;
    std::vector<std::unique_ptr<CountingBehaviour>> behaviours;
    std::vector<Behaviour*> plain;
    for (int i = 0; i < count; ++i)
    {
        behaviours.push_back(std::make_unique<CountingBehaviour>());
        manager.AddBehaviour(behaviours.back()->m_UpdateNode, 0);
        plain.push_back(behaviours.back().get());
    }
    benchmark::DoNotOptimize(plain.data());
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] { manager.Update(); });
        peerSeconds += SecondsOf([&] {
            for (Behaviour* behaviour : plain)
                behaviour->Update();
        });
        ++iterations;
    }
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * count, count >= 10000 ? 1.2 : 0);
    for (auto& behaviour : behaviours)
        behaviour->m_UpdateNode.RemoveFromList();
}
BENCHMARK(BM_BehaviourUpdatePass_VsVirtualCallLoop)->Arg(1000)->Arg(10000)->Arg(100000);
}
