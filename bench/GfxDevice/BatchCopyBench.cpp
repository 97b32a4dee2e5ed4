// The dynamic batch's copies against memcpy of the same bytes, over 100 parts: each part's 900
// indices moved by the part's first vertex in the batch, and each part's 300 vertices (positions,
// normals, uvs in one interleaved stream) transformed by an identity matrix into the batch layout,
// which is the source's.

#include "Runtime/GfxDevice/BatchRendering.h"
#include "bench/Support/BenchRatio.h"

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kParts = 100, kVertices = 300;
constexpr uint32_t kChannels = (1u << 0) | (1u << 1) | (1u << 3);

__attribute__((noinline)) void CopyParts(uint8_t* destination, const uint8_t* source, size_t bytes)
{
    for (uint32_t part = 0; part < kParts; ++part)
        std::memcpy(destination + part * bytes, source, bytes);
}

void BM_DynamicBatchVertexCopy_VsMemcpy(benchmark::State& state)
{
    const uint32_t stride = DefaultVertexStride(kChannels); // 32 bytes
    std::vector<uint8_t> source(size_t(kVertices) * stride);
    for (size_t i = 0; i < source.size() / 4; ++i)
    {
        const float value = float(i % 97) * 0.25f;
        std::memcpy(source.data() + 4 * i, &value, 4);
    }
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.channels[1] = {0, 12, 0, 3};
    data.channels[3] = {0, 24, 0, 2};
    data.streams[0] = {kChannels, 0, 0, uint8_t(stride), 0};
    data.buffer = source.data();
    data.dataSize = int(source.size());
    data.vertexCount = int(kVertices);
    Matrix4x4f identity;
    identity.SetIdentity();
    std::vector<uint8_t> batch(source.size() * kParts), peer(source.size() * kParts);
    PairedSideBySide(
        state, 20, double(kParts) * kVertices, 1.5,
        [&] {
            uint8_t* out = batch.data();
            for (uint32_t part = 0; part < kParts; ++part)
                out += stride * DynamicBatcher::TransformVertices(out, identity, data, 0, kVertices, kChannels);
            benchmark::DoNotOptimize(batch.data());
        },
        [&] {
            CopyParts(peer.data(), source.data(), source.size());
            benchmark::DoNotOptimize(peer.data());
        });
    if (batch != peer)
        state.SkipWithError("the copies differ");
}
BENCHMARK(BM_DynamicBatchVertexCopy_VsMemcpy)->Unit(benchmark::kMicrosecond);

__attribute__((noinline)) void CopyIndexParts(uint16_t* destination, const uint16_t* source, uint32_t count)
{
    for (uint32_t part = 0; part < kParts; ++part)
        std::memcpy(destination + part * count, source, sizeof(uint16_t) * count);
}

void BM_DynamicBatchIndexCopy_VsMemcpy(benchmark::State& state)
{
    constexpr uint32_t kIndices = 900;
    std::vector<uint16_t> source(kIndices);
    for (uint32_t i = 0; i < kIndices; ++i)
        source[i] = uint16_t((i * 7) % kVertices);
    std::vector<uint16_t> batch(size_t(kIndices) * kParts), peer(batch.size());
    PairedSideBySide(
        state, 20, double(kParts) * kIndices, 1.5,
        [&] {
            uint32_t written = 0;
            for (uint32_t part = 0; part < kParts; ++part)
                written += BatchCopyIndicesWithOffset(batch.data() + written, written, source.data(), 0, kIndices,
                                                      part * kVertices, false);
            benchmark::DoNotOptimize(batch.data());
        },
        [&] {
            CopyIndexParts(peer.data(), source.data(), kIndices);
            benchmark::DoNotOptimize(peer.data());
        });
    if (batch[kIndices + 1] != uint16_t(source[1] + kVertices))
        state.SkipWithError("the indices were not moved");
}
BENCHMARK(BM_DynamicBatchIndexCopy_VsMemcpy)->Unit(benchmark::kMicrosecond);
}
