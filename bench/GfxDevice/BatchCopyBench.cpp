// The dynamic batch's copies against memcpy of the same bytes, over 100 parts: each part's 900
// indices moved by the part's first vertex in the batch, and each part's vertices (positions,
// normals, uvs in one interleaved stream, and the other layouts a batch takes) transformed by an
// identity matrix into the batch layout, which is the source's; and the same vertices turned,
// scaled and moved, whose products the copy does not do.

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "bench/Support/BenchRatio.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kParts = 100, kVertices = 300;

__attribute__((noinline)) void CopyParts(uint8_t* destination, const uint8_t* source, size_t bytes)
{
    for (uint32_t part = 0; part < kParts; ++part)
        std::memcpy(destination + part * bytes, source, bytes);
}

// Parts as large as batching takes them: 300 vertices, or 900 attributes of the layout's channels.
void VertexCopyAgainstMemcpy(benchmark::State& state, uint32_t channels, const Matrix4x4f& matrix, double goal)
{
    const uint32_t stride = DefaultVertexStride(channels);
    const uint32_t vertices = std::min(kVertices, 900u / uint32_t(std::popcount(channels)));
    std::vector<uint8_t> source(size_t(vertices) * stride);
    for (size_t i = 0; i < source.size() / 4; ++i)
    {
        const float value = float(i % 97) * 0.25f;
        std::memcpy(source.data() + 4 * i, &value, 4);
    }
    VertexBufferData data = {};
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if (channels & (1u << channel))
        {
            data.channels[channel] = {0, uint8_t(offset), 0,
                                      uint8_t(channel == 2 ? 1 : kDefaultVertexChannelSize[channel] / 4)};
            offset += kDefaultVertexChannelSize[channel];
        }
    data.streams[0] = {channels, 0, 0, uint8_t(stride), 0};
    data.buffer = source.data();
    data.dataSize = int(source.size());
    data.vertexCount = int(vertices);
    std::vector<uint8_t> batch(source.size() * kParts), peer(source.size() * kParts);
    PairedSideBySide(
        state, 20, double(kParts) * vertices, goal,
        [&]
        {
            uint8_t* out = batch.data();
            for (uint32_t part = 0; part < kParts; ++part)
                out += stride * DynamicBatcher::TransformVertices(out, matrix, data, 0, vertices, channels);
            benchmark::DoNotOptimize(batch.data());
        },
        [&]
        {
            CopyParts(peer.data(), source.data(), source.size());
            benchmark::DoNotOptimize(peer.data());
        });
    Vector3f first, expected;
    std::memcpy(&first, batch.data() + batch.size() - source.size(), 12);
    std::memcpy(&expected, source.data(), 12);
    expected = matrix.MultiplyPoint3(expected);
    const bool identity = std::memcmp(matrix.GetPtr(), Matrix4x4f::identity.GetPtr(), 64) == 0;
    if (std::memcmp(&first, &expected, 12) != 0 || (identity && batch != peer))
        state.SkipWithError("the copies differ");
}

void BM_DynamicBatchVertexCopy_VsMemcpy(benchmark::State& state)
{
    VertexCopyAgainstMemcpy(state, (1u << 0) | (1u << 1) | (1u << 3), Matrix4x4f::identity, 1.5); // 32 bytes a vertex
}
BENCHMARK(BM_DynamicBatchVertexCopy_VsMemcpy)->Unit(benchmark::kMicrosecond);

// Turned parts: each 32-byte vertex's position and normal take their products and sums together,
// each coordinate spread across the lanes first: nine floating-point instructions a vertex (three
// permutes, three products, three sums) where the copy has one load and one store, so at least
// 2.25 times the copy's time on a processor with four such pipes (2.7-3.0 measured).
void BM_DynamicBatchTurnedVertices_VsMemcpy(benchmark::State& state)
{
    Matrix4x4f turned;
    turned.SetTRS(Vector3f(1.5f, -2.25f, 7.0f), Quaternionf(0.1f, 0.7f, -0.3f, 0.64f), Vector3f(1.3f, 0.7f, 2.1f));
    VertexCopyAgainstMemcpy(state, (1u << 0) | (1u << 1) | (1u << 3), turned, 3.5);
}
BENCHMARK(BM_DynamicBatchTurnedVertices_VsMemcpy)->Unit(benchmark::kMicrosecond);

// The other layouts by channel mask: positions alone, with normals, with a colour, with a uv; all
// six channels but the second uv; positions, normals, colours and both uvs.
void BM_DynamicBatchVertexLayouts_VsMemcpy(benchmark::State& state)
{
    VertexCopyAgainstMemcpy(state, uint32_t(state.range(0)), Matrix4x4f::identity, 1.5);
}
BENCHMARK(BM_DynamicBatchVertexLayouts_VsMemcpy)
    ->Arg(0x01)
    ->Arg(0x03)
    ->Arg(0x05)
    ->Arg(0x09)
    ->Arg(0x2f)
    ->Arg(0x1f)
    ->Unit(benchmark::kMicrosecond);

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
        [&]
        {
            uint32_t written = 0;
            for (uint32_t part = 0; part < kParts; ++part)
                written += BatchCopyIndicesWithOffset(batch.data() + written, written, source.data(), 0,
                                                      kIndices, part * kVertices, false);
            benchmark::DoNotOptimize(batch.data());
        },
        [&]
        {
            CopyIndexParts(peer.data(), source.data(), kIndices);
            benchmark::DoNotOptimize(peer.data());
        });
    if (batch[kIndices + 1] != uint16_t(source[1] + kVertices))
        state.SkipWithError("the indices were not moved");
}
BENCHMARK(BM_DynamicBatchIndexCopy_VsMemcpy)->Unit(benchmark::kMicrosecond);
}
