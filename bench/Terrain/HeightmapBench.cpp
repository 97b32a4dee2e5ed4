// 1,000,000 interpolated heights at seeded points of a 513 x 513 terrain through the heightmap,
// against the plain bilinear loop a user would write over the same 16-bit samples.

#include "Runtime/Terrain/Heightmap.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/TerrainPeers.h"

#include <cstdint>
#include <vector>

namespace
{
using namespace terrainbench;

// Sums interpolated heights at the same points twice per iteration, first through the heightmap
// and then through the plain loop, timing each block separately. The samples, points and map are
// statics, so they are made on the first entry and reused. The two times and the number of points
// looked up go to ReportRatio after the loop.
void BM_InterpolatedHeight_VsPlainBilinearLoop(benchmark::State& state)
{
    static const std::vector<int16_t> heights = HillAndValley();
    static const Points points = SeededPoints();
    // Initialized after the samples above, which its lambda reads; keep that order. The map is
    // never deleted.
    static Heightmap* map = []
    {
        auto* made = new Heightmap;
        made->SetScale(Vector3f(1.0f, kHeightScale, 1.0f));
        made->SetHeights(kLevels, heights);
        return made;
    }();
    double oursSeconds = 0, peerSeconds = 0;
    double items = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf(
            [&]
            {
                float sum = 0.0f;
                for (int i = 0; i < kPoints; ++i)
                    sum += map->GetInterpolatedHeight(points.u[size_t(i)], points.v[size_t(i)]);
                // Uses the sum so that the lookups have a visible result.
                KeepValue(sum);
            });
        peerSeconds += SecondsOf(
            [&]
            {
                float sum = 0.0f;
                for (int i = 0; i < kPoints; ++i)
                    sum += PlainBilinear(heights, points.u[size_t(i)], points.v[size_t(i)]);
                KeepValue(sum);
            });
        items += kPoints;
    }
    ReportRatio(state, oursSeconds, peerSeconds, items, 1.2);
    state.counters["points"] = kPoints;
}
} // namespace

BENCHMARK(BM_InterpolatedHeight_VsPlainBilinearLoop)->Unit(benchmark::kMillisecond);
