// Carving one moving obstacle per frame on the peer's 4 x 4 level (re-encoded into our tiles) against
// the peer rebuilding the tile under it with its own builder, the box marked unwalkable before
// erosion, and swapping it into its mesh: what a user without carving would do each frame (goal:
// at most 1.0 times the peer). Ours is the carver's whole update (collect, restore from the baked
// tile, cut, write, swap) on a NavMeshObstacle; the peer times its own loop in its process.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/NavMesh/Carving/TileCarver.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "tests/NavMesh/NavPeer.h"

namespace
{
constexpr int kCarvingFrames = 64;
const Vector3f kCarvingBoxExtents(1.0f, 1.0f, 1.0f);

// Inside tile (1, 1) of the level, [9.6, 19.2] on x and z, so that one tile is cut each frame.
Vector3f CarvingBoxAt(int frame)
{
    return Vector3f(11.8f + 0.08f * static_cast<float>(frame), 0.0f,
                    12.0f + 0.05f * static_cast<float>(frame));
}

struct CarvingScene
{
    CarvingScene() : peer(OVRIN_NAVMESH_PEER)
    {
        StartEngineAreasForBench({&RegisterObjectModelTypes, &AddNavMeshModule});
        const navtest::PeerLevel level = navtest::buildPeerLevel(peer, navtest::testLevel());
        const std::vector<unsigned char> set = navtest::toNavSet(level);
        if (!level.built)
            throw std::runtime_error("carving bench: the peer did not build the level");
        asset = CreateObjectFromCode<NavMesh>();
        asset->SetMeshData(set.data(), set.size());
        settings = CreateObjectFromCode<NavMeshSettings>();
        SetGameManagerSlot(kNavMeshSettingsSlot, settings);
        settings->SetNavMesh(asset);
        settings->AfterLoad(0);
        if (GetNavMeshManager()->GetTileCarver() == nullptr)
            throw std::runtime_error("carving bench: no carver");

        gameObject = CreateObjectFromCode<GameObject>();
        gameObject->AddComponentInternal(*CreateObjectFromCode<Transform>());
        box = gameObject->FindTransform();
        box->SetPosition(CarvingBoxAt(0));
        NavMeshObstacle* obstacle = CreateObjectFromCode<NavMeshObstacle>();
        obstacle->m_Carve = true;
        obstacle->SetRadius(kCarvingBoxExtents.x);
        obstacle->SetHeight(kCarvingBoxExtents.y);
        gameObject->AddComponentInternal(*obstacle);
        gameObject->Activate();
        GetNavMeshManager()->GetTileCarver()->Update();

        for (int frame = 0; frame < kCarvingFrames; ++frame)
        {
            const Vector3f low = CarvingBoxAt(frame) - kCarvingBoxExtents,
                           high = CarvingBoxAt(frame) + kCarvingBoxExtents;
            boxes.insert(boxes.end(), {low.x, low.y, low.z, high.x, high.y, high.z});
        }
    }

    // The other benchmarks of the process find the navigation manager as they would without this one.
    ~CarvingScene()
    {
        DestroyGameObjectImmediate(*gameObject);
        SetGameManagerSlot(kNavMeshSettingsSlot, nullptr);
        Object::DeleteObject(settings);
        Object::DeleteObject(asset);
    }

    navtest::PeerProcess peer;
    NavMesh* asset = nullptr;
    NavMeshSettings* settings = nullptr;
    GameObject* gameObject = nullptr;
    Transform* box = nullptr;
    std::vector<float> boxes;
};

void BM_CarveOneMovingObstacle_VsPeerTileRebuild(benchmark::State& state)
{
    const std::unique_ptr<CarvingScene> scene = std::make_unique<CarvingScene>();
    TileCarver& carver = *GetNavMeshManager()->GetTileCarver();
    int replaced = 0;
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf(
            [&]
            {
                for (int frame = 0; frame < kCarvingFrames; ++frame)
                {
                    scene->box->SetPosition(CarvingBoxAt(frame));
                    replaced += carver.Update() ? 1 : 0;
                }
            });
        // The peer's own time for its loop, pipe traffic not counted.
        navpeer::Channel& c = scene->peer.channel();
        c.write(static_cast<uint32_t>(navpeer::TimeTileRebuild));
        c.write(static_cast<int32_t>(1));
        c.write(static_cast<int32_t>(1));
        c.writeVector(scene->boxes);
        c.flush();
        peerSeconds += static_cast<double>(c.read<uint64_t>()) * 1e-9;
    }
    KeepValue(replaced);
    // 1 when every frame replaced the tile.
    state.counters["tiles_per_frame"] =
        static_cast<double>(replaced) / (static_cast<double>(state.iterations()) * kCarvingFrames);
    ReportRatio(state, oursSeconds, peerSeconds, static_cast<double>(state.iterations()) * kCarvingFrames,
                1.0);
    state.SetItemsProcessed(state.iterations() * kCarvingFrames);
    state.counters["frames"] = kCarvingFrames;
}
} // namespace

BENCHMARK(BM_CarveOneMovingObstacle_VsPeerTileRebuild)->Unit(benchmark::kMillisecond);
