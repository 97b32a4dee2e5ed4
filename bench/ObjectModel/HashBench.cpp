// Renderers hash property blocks and shaders hash pass state every frame; the voxel cache hashes
// one cell per particle collision query.
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/ObjectModel/Utilities/VoxelHashMap.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times two hash functions over byte buffers of several lengths, and lookups in a voxel map. The
// buffers are filled before timing starts, and throughput is reported in bytes. The map is filled
// once and then only searched.
void MurmurHash2ABytes(benchmark::State& state)
{
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2A(data.data(), data.size(), kRenderStateHashSeed));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(MurmurHash2ABytes)->Arg(16)->Arg(256)->Arg(4096);

void MurmurHash64ABytes(benchmark::State& state)
{
    std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash64A(data.data(), data.size(), kVoxelCellHashSeed));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// 12 bytes is one 8-byte block plus a 4-byte tail, so the shortest run also covers the tail
// handling.
BENCHMARK(MurmurHash64ABytes)->Arg(12)->Arg(256)->Arg(4096);

void VoxelMapFind(benchmark::State& state)
{
    VoxelHashMap map;
    const float values[4] = {};
    // Fills a 64 by 64 grid with distinct cells.
    for (int i = 0; i < 4096; ++i)
        map.Insert({float(i % 64), float(i / 64), 1}, {0, 1, 0}, values, i, i, 1.0f);
    float out[4];
    int32_t a = 0, b = 0;
    int i = 0;
    for (auto _ : state)
    {
        // Wrapping both coordinates keeps each query on an inserted cell: i = 4097 asks for (1, 0)
        // again.
        benchmark::DoNotOptimize(map.Find({float(i % 64), float((i / 64) % 64), 1}, {0, 1, 0}, out, a, b, 1.0f));
        ++i;
    }
}
BENCHMARK(VoxelMapFind);
}
