// Scripts' terrain heights: 1,000,000 OvrinEngine.Terrain.SampleHeight calls at seeded points of a
// 513 x 513 terrain (the managed property check, the stub, the binding, the terrain instance and
// Heightmap::GetInterpolatedHeight) against the plain bilinear loop a user would write over the
// same 16-bit samples. The heightmap's own call has its goal in the terrain benchmarks; this one
// reports what the managed call adds.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Terrain/Terrain.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/Terrain/TerrainData.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/ScriptingStart.h"
#include "bench/Support/TerrainPeers.h"

#include <vector>

namespace
{
namespace engine = ovrinengine;
using namespace terrainbench;

struct ManagedTerrain
{
    MadeAssets assets;

    ManagedTerrain()
    {
        StartScriptingForBench({"OvrinEngine.dll"});
        heights = HillAndValley();
        // The terrain is kSide - 1 units wide: a point's world x and z are its u and v times that.
        data = assets.Add(CreateObjectFromCode<TerrainData>());
        data->GetHeightmap().SetScale(Vector3f(1.0f, kHeightScale, 1.0f));
        data->GetHeightmap().SetHeights(kLevels, heights);
        auto gameObject = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("Terrain"));
        terrain = tavrec::vm::As<engine::Terrain>(gameObject->AddComponent(engine::TypeObjectOf<engine::Terrain>()));
        terrain->set_terrainData(
            reinterpret_cast<engine::TerrainData*>(ToManagedObject(ObjectToScriptingWrapper(data))));
        points = SeededPoints();
    }
    std::vector<int16_t> heights;
    TerrainData* data = nullptr;
    tavrec::gc::Root<engine::Terrain> terrain;
    Points points;
};

void BM_ManagedTerrainSampleHeight_VsPlainBilinearLoop(benchmark::State& state)
{
    ManagedTerrain& world = SceneKeptForThisBenchmark<ManagedTerrain>();
    const float extent = OpaqueValue(float(kSide - 1));
    float sum = 0.0f, rawSum = 0.0f;
    SideBySide(
        state, 1, 0.0,
        [&] {
            for (int i = 0; i < kPoints; ++i)
                sum += world.terrain->SampleHeight(
                    engine::Vector3{world.points.u[size_t(i)] * extent, 0.0f, world.points.v[size_t(i)] * extent});
        },
        [&] {
            for (int i = 0; i < kPoints; ++i)
                rawSum += PlainBilinear(world.heights, world.points.u[size_t(i)], world.points.v[size_t(i)]);
        });
    KeepValue(sum);
    KeepValue(rawSum);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ManagedTerrainSampleHeight_VsPlainBilinearLoop)->Unit(benchmark::kMillisecond);
} // namespace
