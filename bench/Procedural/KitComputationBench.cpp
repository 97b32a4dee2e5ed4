// One 512 x 512 brick material (value noise, a multiply blend over bricks whose mortar follows an
// input, normal from height) computed by the kit from an input change to the taken output, against
// the same generator functions called directly in a plain loop over buffers made once (what a user
// of the functions alone would write). Goal: at most 1.2 times the direct loop.

#include "bench/Procedural/BrickBench.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace brickbench;

void BM_BrickMaterialThroughTheKit_VsDirectGenerators(benchmark::State& state)
{
    KitBench kit;
    DirectBench direct;
    float mortar = OpaqueValue(0.5f);
    SideBySide(
        state, 1, 1.2,
        [&] {
            mortar = mortar > 0.9f ? 0.1f : mortar + 0.01f;
            kit.Generate(mortar);
        },
        [&] { direct.Generate(mortar); });
}
BENCHMARK(BM_BrickMaterialThroughTheKit_VsDirectGenerators)->Unit(benchmark::kMillisecond);
} // namespace
