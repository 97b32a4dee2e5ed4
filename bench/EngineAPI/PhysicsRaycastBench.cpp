// Scripts' closest-hit ray casts over 1,000 boxes through the managed OvrinEngine.Physics.Raycast
// (its stub, the binding, the engine's ray-cast service and the physics manager) against raw
// Bullet's rayTest over the same boxes: reported beside the physics area's own benchmark, with no
// goal of its own.

#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/ScriptingStart.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
namespace engine = ovrinengine;

constexpr int kBoxes = 1000;
constexpr int kRays = 10000;

// A Bullet collision world with the objects and shapes it points to. Member order matters: the
// world keeps pointers to the three members declared before it, so they must be built earlier and
// destroyed later.
struct RawBoxes
{
    RawBoxes() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {}
    ~RawBoxes()
    {
        // The objects vector is destroyed before the world, so the objects are taken out while
        // they still exist. Otherwise the world's destructor would reach freed ones.
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    // Declared before the objects, which hold raw pointers to the shapes, so each shape outlives
    // its object.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

// Builds the same boxes twice, as game objects for the engine and as bare collision objects in
// raw, then draws the rays both sides share.
struct Boxes
{
    Boxes()
    {
        StartScriptingForBench({"OvrinEngine.dll"});
        // An earlier benchmark may already have installed a physics manager; it is kept, not
        // replaced.
        if (PeekPhysicsManager() == nullptr)
            SetGameManagerSlot(kPhysicsManagerSlot, CreateObjectFromCode<PhysicsManager>());
        // The fixed seed gives the same boxes and rays on each run of a build, so results can be
        // compared.
        std::mt19937 random(93);
        std::uniform_real_distribution<float> position(-50.0f, 50.0f), size(0.5f, 2.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            // Centre and size are drawn once and handed to both sides. Drawing separately for each
            // would give them different boxes.
            const btVector3 centre(position(random), position(random), position(random));
            const btVector3 half(size(random), size(random), size(random));
            GameObject* gameObject = CreateActiveGameObjectWithComponents("box", "Transform", "BoxCollider", nullptr);
            gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(centre.x(), centre.y(), centre.z()));
            // The collider takes full sizes and btBoxShape half extents: a half of 1.5 becomes a
            // size of 3.
            gameObject->QueryComponent<BoxCollider>()->SetSize(Vector3f(half.x() * 2, half.y() * 2, half.z() * 2));
            raw.shapes.push_back(std::make_unique<btBoxShape>(half));
            raw.objects.push_back(std::make_unique<btCollisionObject>());
            // Shape and transform are set before the object is added, because the world computes
            // its bounds from them on adding.
            raw.objects.back()->setCollisionShape(raw.shapes.back().get());
            raw.objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
            raw.world.addCollisionObject(raw.objects.back().get());
        }
        raw.world.updateAabbs();
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 origin(position(random), position(random), position(random));
            // The target only gives the direction; the ray's length comes from the distance chosen
            // in the benchmark.
            const btVector3 target(position(random), position(random), position(random));
            origins.push_back(origin);
            directions.push_back((target - origin).normalized());
        }
    }
    RawBoxes raw;
    std::vector<btVector3> origins, directions;
};

// Bullet wants two end points, not a direction and length. Kept out of line so that each ray costs
// the peer a real call.
__attribute__((noinline)) bool RawClosest(btCollisionWorld& world, const btVector3& from, const btVector3& to)
{
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world.rayTest(from, to, callback);
    return callback.hasHit();
}

void BM_ManagedPhysicsRaycast_VsRawBulletRayTest(benchmark::State& state)
{
    // Made by the first run, gone after the last.
    Boxes& boxes = SceneKeptForThisBenchmark<Boxes>();
    // Longer than the diagonal of the 100-unit cube that holds the centres, about 173, plus the
    // 3.5 a box can reach past its centre, so no ray ends short of a box in its path.
    const float distance = OpaqueValue(200.0f);
    int hits = 0, rawHits = 0;
    SideBySide(
        state, 1, 0.0,
        [&] {
            engine::RaycastHit hit{};
            for (size_t i = 0; i < boxes.origins.size(); ++i)
            {
                const btVector3& o = boxes.origins[i];
                const btVector3& d = boxes.directions[i];
                // Turning Bullet's vectors into the engine's is part of our timed side, as working
                // out the end point is part of the peer's.
                hits += engine::Physics::Raycast(engine::Vector3{o.x(), o.y(), o.z()}, engine::Vector3{d.x(), d.y(), d.z()},
                                                 hit, distance, -1)
                            ? 1
                            : 0;
            }
        },
        [&] {
            for (size_t i = 0; i < boxes.origins.size(); ++i)
                rawHits += RawClosest(boxes.raw.world, boxes.origins[i], boxes.origins[i] + boxes.directions[i] * distance)
                               ? 1
                               : 0;
        });
    // Using both totals after timing keeps the casts from being optimised away; they are not
    // compared with each other.
    KeepValue(hits);
    KeepValue(rawHits);
    // Counts rays, 10,000 per iteration, so the reported rate is rays per second and not passes.
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_ManagedPhysicsRaycast_VsRawBulletRayTest)->Unit(benchmark::kMillisecond);
} // namespace
