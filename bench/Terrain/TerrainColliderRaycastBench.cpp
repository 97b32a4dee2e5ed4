// 10,000 closest-hit ray casts onto a 513 x 513 terrain collider through the physics manager,
// against raw Bullet's rayTest onto a btHeightfieldTerrainShape over the same 16-bit samples, placed
// and scaled the same way. The raw world is built once, out of the timed loop, as a user would keep it.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/RawBulletRays.h"
#include "bench/Support/TerrainPeers.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using terrainbench::HillAndValley;
using terrainbench::kLevels;
using terrainbench::kSide;
constexpr int kRays = 10000;
const Vector3f kScale(2.0f, 300.0f, 2.0f);

// The raw peer: one collision object holding Bullet's field over the samples (rows along x).
struct RawWorld
{
    explicit RawWorld(const std::vector<int16_t>& samples) : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration)
    {
        heights.resize(samples.size());
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
                heights[size_t(x) + size_t(z) * kSide] = samples[size_t(z) + size_t(x) * kSide];
        const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
        shape = std::make_unique<btHeightfieldTerrainShape>(kSide, kSide, heights.data(), 1.0f, float(*lowest),
                                                            float(*highest), 1, PHY_SHORT, true);
        const btVector3 scale(kScale.x, kScale.y / 32766.0f, kScale.z);
        shape->setLocalScaling(scale);
        object.setCollisionShape(shape.get());
        // Bullet centres a field on its bounds.
        object.setWorldTransform(btTransform(
            btQuaternion::getIdentity(),
            btVector3(float(kSide - 1) * 0.5f, (float(*lowest) + float(*highest)) * 0.5f, float(kSide - 1) * 0.5f) * scale));
        world.addCollisionObject(&object);
        world.updateAabbs();
    }
    ~RawWorld() { world.removeCollisionObject(&object); }
    std::vector<short> heights;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::unique_ptr<btHeightfieldTerrainShape> shape;
    btCollisionObject object;
};

struct Scene
{
    MadeAssets assets;
    std::vector<Ray> rays;
    std::unique_ptr<RawWorld> raw;
    PhysicsManager* manager = nullptr;
};

Scene MakeScene()
{
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &AddPhysicsModule, &AddTerrainModule});
    Scene made;
    made.manager = CreateObjectFromCode<PhysicsManager>();
    SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
    const std::vector<int16_t> heights = HillAndValley();
    TerrainData* data = made.assets.Add(CreateObjectFromCode<TerrainData>());
    data->GetHeightmap().SetScale(kScale);
    data->GetHeightmap().SetHeights(kLevels, heights);
    GameObject* terrain = CreateActiveGameObjectWithComponents("terrain", "Transform", "TerrainCollider", nullptr);
    terrain->QueryComponent<TerrainCollider>()->SetTerrainData(data->GetInstanceID());
    made.raw = std::make_unique<RawWorld>(heights);
    const float extent = float(kSide - 1) * kScale.x;
    std::mt19937 random(513);
    std::uniform_real_distribution<float> across(0.0f, extent), tilt(-0.3f, 0.3f);
    for (int i = 0; i < kRays; ++i)
        made.rays.emplace_back(Vector3f(across(random), 400.0f, across(random)),
                               Normalize(Vector3f(tilt(random), -1.0f, tilt(random))));
    return made;
}

// Made by the benchmark's first run, gone after its last (the physics manager stays in its slot).
Scene& StartOnce()
{
    return SceneKeptForThisBenchmark<Scene>([] { return new Scene(MakeScene()); });
}

void BM_TerrainColliderRaycast_VsRawHeightfieldRayTest(benchmark::State& state)
{
    Scene& scene = StartOnce();
    const float distance = OpaqueValue(1000.0f);
    int hits = 0, rawHits = 0;
    RaycastHit hit{};
    RaysSideBySide(
        state, 1.1, scene.rays, distance, scene.raw->world,
        [&](const Ray& ray, float length) { return scene.manager->RaycastClosest(ray, length, hit, ~0u); }, hits,
        rawHits);
    // The share of rays that hit, the same on both sides (a ray tilted off the terrain's side misses).
    const double cast = double(kRays) * double(state.iterations());
    state.counters["hits"] = double(hits) / cast;
    state.counters["raw_hits"] = double(rawHits) / cast;
}
BENCHMARK(BM_TerrainColliderRaycast_VsRawHeightfieldRayTest)->Unit(benchmark::kMillisecond);
} // namespace
