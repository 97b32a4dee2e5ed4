// Ray casts over 1,000 boxes: 10,000 closest-hit casts through the physics manager against raw
// Bullet's rayTest over the same boxes, and one batch of 1,000 segments through the engine's
// ray-cast service against 1,000 single raw casts. The raw world is built before the timed
// loop, as a user would keep it (Bullet's allocations go through the allocator the kit installed,
// but no timed raw cast allocates).

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "bench/Physics/PhysicsBenchStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RawBulletRays.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;
constexpr int kSegments = 1000;

struct Box
{
    btVector3 centre, halfExtents;
};

// The raw peer: a collision world of the same boxes, cast as its documentation shows.
struct RawWorld
{
    explicit RawWorld(const std::vector<Box>& boxes) : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration)
    {
        for (const Box& box : boxes)
        {
            shapes.push_back(std::make_unique<btBoxShape>(box.halfExtents));
            objects.push_back(std::make_unique<btCollisionObject>());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), box.centre));
            world.addCollisionObject(objects.back().get());
        }
        world.updateAabbs();
    }
    ~RawWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

// The boxes live only while a benchmark of this file runs: left in the physics scene, they would
// be stepped (and hit) by the rigid-body benchmarks' manager side, which their raw side never sees.
struct Scene
{
    std::vector<Box> boxes;
    std::vector<Ray> rays;
    std::vector<BatchedRaycast> segments;
    std::vector<GameObject*> objects;
    std::unique_ptr<RawWorld> raw;
    PhysicsManager* manager = nullptr;

    Scene()
    {
        manager = StartManagerOnce();
        std::mt19937 random(93);
        std::uniform_real_distribution<float> position(-50.0f, 50.0f), size(0.5f, 2.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            const Box box{btVector3(position(random), position(random), position(random)),
                          btVector3(size(random), size(random), size(random))};
            boxes.push_back(box);
            GameObject* gameObject = CreateActiveGameObjectWithComponents("box", "Transform", "BoxCollider", nullptr);
            gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(box.centre.x(), box.centre.y(), box.centre.z()));
            gameObject->QueryComponent<BoxCollider>()->SetSize(
                Vector3f(box.halfExtents.x() * 2, box.halfExtents.y() * 2, box.halfExtents.z() * 2));
            objects.push_back(gameObject);
        }
        for (int i = 0; i < kRays; ++i)
        {
            const Vector3f origin(position(random), position(random), position(random));
            const Vector3f target(position(random), position(random), position(random));
            rays.emplace_back(origin, Normalize(target - origin));
        }
        for (int i = 0; i < kSegments; ++i)
        {
            const Vector3f from(position(random), position(random), position(random));
            segments.push_back({i, from, from + Vector3f(position(random), position(random), position(random)) * 0.1f});
        }
        raw = std::make_unique<RawWorld>(boxes);
    }
    ~Scene()
    {
        for (GameObject* gameObject : objects)
            DestroyObjectImmediate(gameObject);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static PhysicsManager* StartManagerOnce()
    {
        static PhysicsManager* made = [] {
            StartPhysicsBenchEngine();
            auto* manager = CreateObjectFromCode<PhysicsManager>();
            SetGameManagerSlot(kPhysicsManagerSlot, manager);
            return manager;
        }();
        return made;
    }
};

void BM_ManagerRaycastClosest_VsRawBulletRayTest(benchmark::State& state)
{
    Scene scene;
    const float distance = OpaqueValue(200.0f);
    int hits = 0, rawHits = 0;
    RaycastHit hit{};
    RaysSideBySide(
        state, 1.1, scene.rays, distance, scene.raw->world,
        [&](const Ray& ray, float length) { return scene.manager->RaycastClosest(ray, length, hit, ~0u); }, hits,
        rawHits);
}
BENCHMARK(BM_ManagerRaycastClosest_VsRawBulletRayTest)->Unit(benchmark::kMillisecond);

void BM_ServiceBatchOfSegments_VsSingleRawCasts(benchmark::State& state)
{
    Scene scene;
    IRaycast* service = GetIRaycast();
    std::vector<BatchedRaycastHit> hits(scene.segments.size());
    int written = 0, rawHits = 0;
    SideBySide(
        state, 1, 1.0,
        [&] { written += service->BatchRaycast(scene.segments.data(), int(scene.segments.size()), hits.data(), ~0u, false); },
        [&] {
            for (const BatchedRaycast& segment : scene.segments)
                rawHits += RawClosest(scene.raw->world, Bt(segment.from), Bt(segment.to)) ? 1 : 0;
        });
    KeepValue(written);
    KeepValue(rawHits);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_ServiceBatchOfSegments_VsSingleRawCasts)->Unit(benchmark::kMicrosecond);
} // namespace
