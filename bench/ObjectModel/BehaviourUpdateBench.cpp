// The behaviour update pass over many members against a plain loop of virtual calls over the same
// objects (kept in a vector, called through the base class, compiled without devirtualisation so
// gcc cannot turn them into direct calls or inline them).
// The behaviours are allocated as the engine allocates its objects, each after a game object with
// a transform, so they lie in memory as a level's behaviours lie among their game objects.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"

#include <vector>

namespace
{
// A member that counts its updates; outside the object registry, so never found or destroyed by it.
class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}
    void Update() override { ++m_Updates; }
    BehaviourListNode m_UpdateNode;
    int m_Updates = 0;
};

struct Level
{
    explicit Level(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
            Transform* transform = CreateObjectFromCode<Transform>();
            gameObject->AddComponentInternal(*transform);
            gameObjects.push_back(gameObject);
            behaviours.push_back(
                static_cast<CountingBehaviour*>(ProduceObject<CountingBehaviour>(kMemBaseObject, kCreateObjectDefault)));
        }
    }
    ~Level()
    {
        for (CountingBehaviour* behaviour : behaviours)
        {
            behaviour->~CountingBehaviour();
            FreeLabelled(behaviour, kMemBaseObject);
        }
        for (GameObject* gameObject : gameObjects)
            gameObject->MarkDestroying();
        for (GameObject* gameObject : gameObjects)
        {
            Object::DeleteObject(gameObject->FindTransform());
            Object::DeleteObject(gameObject);
        }
    }
    std::vector<GameObject*> gameObjects;
    std::vector<CountingBehaviour*> behaviours;
};

void BM_BehaviourUpdatePass_VsVirtualCallLoop(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    const int count = int(state.range(0));
    Level level(count);
    BehaviourManager manager;
    std::vector<Behaviour*> plain(level.behaviours.begin(), level.behaviours.end());
    for (CountingBehaviour* behaviour : level.behaviours)
        manager.AddBehaviour(behaviour->m_UpdateNode, 0);
    benchmark::DoNotOptimize(plain.data());
    PairedSideBySide(
        state, 4, count, count >= 10000 ? 1.2 : 0, [&] { manager.Update(); },
        [&]
        {
            for (Behaviour* behaviour : plain)
                behaviour->Update();
        });
}
BENCHMARK(BM_BehaviourUpdatePass_VsVirtualCallLoop)->Arg(1000)->Arg(10000)->Arg(100000);
}
