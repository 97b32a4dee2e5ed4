// Choosing a program variant for the enabled keywords: the cached choice against a plain scan of
// the variants' 64-bit masks with the same scoring, over the same requested sets.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Fragmora/Program.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
class BenchGpuProgram final : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

constexpr int kVariantCount = 32;
constexpr int kRequestCount = 16;

void BM_CachedVariantSelection_VsPlainMaskScan(benchmark::State& state)
{
    Fragmora::Program program(kVariantCount, 1);
    std::vector<uint64_t> masks;
    for (int i = 0; i < kVariantCount; ++i)
    {
        auto* variant = new Fragmora::SubProgram();
        variant->program = new BenchGpuProgram();
        // Keyword combinations of five keywords, as a multi-compile directive produces them.
        const uint64_t mask = static_cast<uint64_t>(i) << 3;
        program.AddSubProgram(variant, mask);
        masks.push_back(mask);
    }
    std::vector<uint64_t> requests;
    for (int i = 0; i < kRequestCount; ++i)
        requests.push_back((static_cast<uint64_t>(i * 7 % kVariantCount) << 3) | (uint64_t(1) << 40));
    bool outNew = false;
    int next = 0;
    SideBySide(
        state, 10000, 1.0,
        [&] {
            benchmark::DoNotOptimize(program.FindSubProgram(requests[next], outNew));
            next = (next + 1) % kRequestCount;
        },
        [&] {
            KeepValue(Fragmora::ChooseVariant(masks.data(), kVariantCount, requests[next]));
            next = (next + 1) % kRequestCount;
        });
}
BENCHMARK(BM_CachedVariantSelection_VsPlainMaskScan)->Unit(benchmark::kMicrosecond);
}
