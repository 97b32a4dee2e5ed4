// One culling pass of four linked 1025 x 1025 terrains (2 x 2) for each point of a camera path
// flying over them: every terrain's level-of-detail selection, the repair across the borders, and
// the stitch mask of every drawn patch. Reported with the patches drawn per pass (no peer: the
// pass is the engine's own work).

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Flies a camera over four joined terrains and times the level-of-detail work for each point of
// its path. The terrains, their neighbor links and the path are built once in a static and reused.
// Each pass goes through all the renderers three times: to select levels, to repair them across
// borders, and to compute the edge masks of drawn nodes. Renderers keep their selection between
// these steps, so the order matters.
constexpr int kCullingLevels = 6;
// 16 * 64 + 1 = 1025 samples, or 1,024 intervals; the extra sample is the border shared with the
// next tile.
constexpr int kCullingSide = 16 * (1 << kCullingLevels) + 1;
constexpr float kCullingExtent = 1024.0f;
constexpr int kCullingPathPoints = 64;

struct LinkedTerrains
{
    // Held by pointer, so the addresses linked through SetNeighbors stay valid when the vector
    // grows or the struct is moved.
    std::vector<std::unique_ptr<TerrainRenderer>> renderers;
    std::vector<Vector3f> path;
    float distanceFactor = 0.0f;
};

LinkedTerrains& StartCullingOnce()
{
    static LinkedTerrains terrains = []
    {
        StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                  &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                  &AddPhysicsModule, &AddTerrainModule});
        LinkedTerrains made;
        for (int tile = 0; tile < 4; ++tile)
        {
            const int tileX = tile % 2, tileZ = tile / 2;
            std::vector<int16_t> heights(size_t(kCullingSide) * kCullingSide);
            // One landscape across all four: border samples shared.
            for (int x = 0; x < kCullingSide; ++x)
                for (int z = 0; z < kCullingSide; ++z)
                {
                    // Tiles are offset by 1,024 samples, not 1,025: x = 1024 on tile 0 and x = 0
                    // on tile 1 both give wx = 1024, and so the same height.
                    const double wx = x + tileX * (kCullingSide - 1), wz = z + tileZ * (kCullingSide - 1);
                    // The waves add at most 12,000 either way, so heights stay between 4,000 and
                    // 28,000 and fit in 16 bits.
                    heights[size_t(z + x * kCullingSide)] =
                        int16_t(16000.0 + 9000.0 * std::sin(wx * 0.011) * std::cos(wz * 0.007) +
                                3000.0 * std::sin(wx * 0.05 + wz * 0.03));
                }
            TerrainData* data = CreateObjectFromCode<TerrainData>();
            // Dividing by the intervals, not the samples, makes each tile exactly 1,024 units
            // wide, matching the offsets given to the renderers below.
            data->GetHeightmap().SetScale(Vector3f(kCullingExtent / (kCullingSide - 1), 300.0f,
                                                   kCullingExtent / (kCullingSide - 1)));
            data->GetHeightmap().SetHeights(kCullingLevels, heights);
            made.renderers.push_back(std::make_unique<TerrainRenderer>(
                PPtr<TerrainData>(data), Vector3f(tileX * kCullingExtent, 0.0f, tileZ * kCullingExtent), -1));
        }
        // Index is tileX + 2 * tileZ, so r[1] lies to the right of r[0] and r[2] above it, toward
        // larger z.
        TerrainRenderer* r[4] = {made.renderers[0].get(), made.renderers[1].get(), made.renderers[2].get(),
                                 made.renderers[3].get()};
        // left, top, right, bottom
        r[0]->SetNeighbors(nullptr, r[2], r[1], nullptr);
        // Links must agree from both sides: r[0] names r[1] as its right neighbor, and r[1] names
        // r[0] as its left. Outer edges get null.
        r[1]->SetNeighbors(r[0], r[3], nullptr, nullptr);
        r[2]->SetNeighbors(nullptr, nullptr, r[3], r[0]);
        r[3]->SetNeighbors(r[2], nullptr, nullptr, r[1]);
        for (int i = 0; i < kCullingPathPoints; ++i)
        {
            // Stops short of 1: the last point is at 63/64, or x = 2,016 of 2,048. Height runs
            // from 60 to 180 and z swings about the border at 1,024.
            const float t = float(i) / float(kCullingPathPoints);
            made.path.emplace_back(2.0f * kCullingExtent * t, 120.0f + 60.0f * std::sin(t * 6.28f),
                                   kCullingExtent * (1.0f + 0.6f * std::sin(t * 9.42f)));
        }
        // A 60-degree camera 720 pixels high with the terrain's default budget of 5 pixels.
        made.distanceFactor = TerrainRenderer::ComputeDistanceFactor(60.0f, 0.3f, 720.0f, 5.0f);
        return made;
    }();
    return terrains;
}

void BM_CullingPassOfFourLinkedTerrainsAlongACameraPath(benchmark::State& state)
{
    LinkedTerrains& terrains = StartCullingOnce();
    double seconds = 0, passes = 0, patches = 0;
    for (auto _ : state)
    {
        seconds += SecondsOf(
            [&]
            {
                for (const Vector3f& camera : terrains.path)
                {
                    // Finishes for all four terrains before any repair. In a single merged loop,
                    // the first terrain would be repaired against neighbors still holding their
                    // levels from the previous camera point.
                    for (auto& renderer : terrains.renderers)
                        renderer->SelectLOD(camera, OpaqueValue(terrains.distanceFactor), 0, 1000.0f);
                    for (auto& renderer : terrains.renderers)
                        renderer->EnforceNeighborLevels();
                    // Masks are computed after every repair, since a later one could still change
                    // the levels they depend on. The sum exists to give the calls a visible
                    // result.
                    int masks = 0;
                    for (auto& renderer : terrains.renderers)
                        for (const QuadTreeNode& node : renderer->GetNodes())
                            if (node.state == kQuadTreeNodeDrawn)
                            {
                                masks += renderer->ComputeEdgeMask(node);
                                patches += 1;
                            }
                    KeepValue(masks);
                }
            });
        // One benchmark iteration covers the whole path, so it counts as 64 passes.
        passes += kCullingPathPoints;
    }
    // Nanoseconds per camera point for the four terrains together, unlike the benchmark's own
    // time, which is per path. The check avoids dividing by zero when nothing ran.
    state.counters["ours_ns"] = passes > 0 ? seconds * 1e9 / passes : 0;
    state.counters["patches"] = passes > 0 ? patches / passes : 0;
}
} // namespace

BENCHMARK(BM_CullingPassOfFourLinkedTerrainsAlongACameraPath)->Unit(benchmark::kMillisecond);
