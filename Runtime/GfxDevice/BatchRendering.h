#pragma once
// The batching helpers the device base uses for the render loops' batches: index copies with a
// vertex offset (joining strips with degenerate triangles) and vertex transforms into a batch.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <numeric>
#include <utility>

// Copies count indices, adding offset (modulo 2^16, as the indices are stored): 32 at a time (four
// registers a step, so the loop's own counting and branch are a small share of the work and its
// speed does not hang on where the loop lands in the code), then eight, then four (a quad's six),
// the rest one by one.
inline void CopyIndicesWithOffset(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t offset)
{
    const __m128i add = _mm_set1_epi16(static_cast<short>(offset));
    const auto copyEight = [&](uint32_t at)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at)), add));
    };
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32)
    {
        copyEight(i);
        copyEight(i + 8);
        copyEight(i + 16);
        copyEight(i + 24);
    }
    for (; i + 8 <= count; i += 8)
        copyEight(i);
    if (i + 4 <= count)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + i),
                         _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i)), add));
        i += 4;
    }
    for (; i < count; ++i)
        destination[i] = static_cast<uint16_t>(source[i] + offset);
}

// Copies count indices from source + first, adding offset; a strip is joined to what the
// destination already holds (existing) by degenerate triangles. Answers the indices written. An
// empty part may have no indices at all (source null): its first index is never applied.
inline uint32_t BatchCopyIndicesWithOffset(uint16_t* destination, uint32_t existing, const uint16_t* source,
                                           uint32_t first, uint32_t count, uint32_t offset, bool strip)
{
    if (count == 0)
        return 0;
    uint32_t written = 0;
    if (strip && existing > 0)
    {
        destination[written++] = destination[-1];
        destination[written++] = static_cast<uint16_t>(source[first] + offset);
        if (existing % 2 == 1)
            destination[written++] = static_cast<uint16_t>(source[first] + offset);
    }
    CopyIndicesWithOffset(destination + written, source + first, count, offset);
    return written + count;
}

// Appends a mesh part's indices (count from source + first) to a static batch buffer.
inline void DynamicBatchAppendIndices(uint16_t* buffer, uint32_t& indexCount, const uint16_t* source, uint32_t first,
                                      uint32_t count, bool strip)
{
    indexCount += BatchCopyIndicesWithOffset(buffer + indexCount, indexCount, source, first, count, 0, strip);
}

// One sprite's vertices: positions, a colour and one texture coordinate each. The strides (in floats) let
// a sprite hand over its interleaved records (position then uv, 5 floats each) as they are.
struct SpriteVertexData
{
    const float* positions;
    const float* uvs;
    uint32_t positionStride = 3;
    uint32_t uvStride = 2;
};

// Whether every channel of channelMask that the data holds has its vertices [first, first + count)
// inside the data's bytes (a part whose sub-mesh claims more vertices than its mesh has is not).
inline bool VertexDataHoldsVertices(const VertexBufferData& data, uint32_t first, uint32_t count, uint32_t channelMask)
{
    if (data.buffer == nullptr || count == 0)
        return true;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        if (!(channelMask & (1u << channel)) || info.dimension == 0)
            continue;
        const StreamInfo& stream = data.streams[info.stream & 3];
        const uint64_t end = uint64_t(stream.offset) + (uint64_t(first) + count - 1) * stream.stride + info.offset +
                             kDefaultVertexChannelSize[channel];
        if (data.dataSize < 0 || end > uint64_t(data.dataSize))
            return false;
    }
    return true;
}

namespace DynamicBatcher
{
// The matrix's columns in registers, for products and sums in the order of
// Matrix4x4f::MultiplyPoint3; a direction adds a translation of -0, which leaves every sum as it
// is (a +0 would turn a -0 into +0), so the bits of MultiplyVector3.
struct MatrixColumns
{
    __m128 c0, c1, c2, c3;
    // Each column one load with its fourth element masked off (the matrix holds all sixteen).
    MatrixColumns(const float c[16], bool point)
    {
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        c0 = _mm_and_ps(_mm_loadu_ps(c), xyz);
        c1 = _mm_and_ps(_mm_loadu_ps(c + 4), xyz);
        c2 = _mm_and_ps(_mm_loadu_ps(c + 8), xyz);
        c3 = point ? _mm_and_ps(_mm_loadu_ps(c + 12), xyz) : _mm_set1_ps(-0.0f);
    }
    MatrixColumns(const Matrix4x4f& m, bool point) : MatrixColumns(m.GetPtr(), point) {}
    // Every element of the upper 3x3 part divided by divisor (the quotients, not products with a
    // reciprocal, so the bits of dividing each element).
    void DivideBy(float divisor)
    {
        const __m128 d = _mm_set1_ps(divisor);
        c0 = _mm_div_ps(c0, d);
        c1 = _mm_div_ps(c1, d);
        c2 = _mm_div_ps(c2, d);
    }
    // v holds x, y, z in its first three lanes.
    __m128 Apply(__m128 v) const
    {
        const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z)), c3);
    }
    // Apply on the three floats at in, each broadcast straight from memory: no gathering into one
    // register to spread again, and no byte read past them.
    __m128 ApplyAt(const float* in) const
    {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(in[0])), _mm_mul_ps(c1, _mm_set1_ps(in[1]))),
                                     _mm_mul_ps(c2, _mm_set1_ps(in[2]))),
                          c3);
    }
    // The upper 3x3 part alone applied to v, in the order of Matrix4x4f::MultiplyVector3 (no zero
    // translation added, which would turn a -0 into +0).
    __m128 Turn(__m128 v) const
    {
        const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z));
    }
};

// Three floats into lanes 0 to 2 (lane 3 zero), reading no byte past them.
inline __m128 LoadThree(const float* in)
{
    return _mm_movelh_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in))), _mm_load_ss(in + 2));
}

// The three lanes of value at out, as four when Room says the vertex goes on past them (what is
// written there next overwrites the fourth), else as eight bytes and four.
template <bool Room>
inline void StoreThree(void* out, __m128 value)
{
    if constexpr (Room)
        _mm_storeu_ps(static_cast<float*>(out), value);
    else
    {
        _mm_storel_pi(static_cast<__m64*>(out), value);
        _mm_store_ss(static_cast<float*>(out) + 2, _mm_movehl_ps(value, value));
    }
}

// Lanes 0 to 2 of value with lane 3 of carried.
inline __m128 WithFourthLane(__m128 value, __m128 carried)
{
    const __m128 high = _mm_shuffle_ps(value, carried, _MM_SHUFFLE(3, 3, 2, 2)); // v2 v2 c3 c3
    return _mm_shuffle_ps(value, high, _MM_SHUFFLE(2, 0, 1, 0));                 // v0 v1 v2 c3
}

// A vertex colour's four channels (r, g, b, a in lanes 0 to 3) as bytes, red in the low byte: below
// 0 and NaN give 0, above 1 gives 255, else truncate(value x 255 + 0.5). All four at once, with no
// branch.
inline uint32_t PackColorBytes(__m128 rgba)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(rgba, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i words = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i halves = _mm_packs_epi32(words, words);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
}

// The instruction sets the batch layout's transforms are written for, in order: each processor
// takes the last one it has, and a test can run the ones before it on the same data.
enum class BatchVectorPath : uint8_t
{
    kSSE,
    kAVX,
    kAVX2,
    kAVX512, // AVX-512 on 32-byte registers (64-byte ones for the copies of moved parts)
};

inline BatchVectorPath ProcessorBatchVectorPath()
{
    static const BatchVectorPath s_Path = __builtin_cpu_supports("avx512vl") ? BatchVectorPath::kAVX512
                                          : __builtin_cpu_supports("avx2")     ? BatchVectorPath::kAVX2
                                          : __builtin_cpu_supports("avx")      ? BatchVectorPath::kAVX
                                                                               : BatchVectorPath::kSSE;
    return s_Path;
}

namespace Detail
{
// Channel by channel over all vertices: each loop has one source and one destination stride and
// no branch per vertex. The three floats go straight between memory and registers: staged through
// a stack array, each wide load would wait on the narrower stores before it.
inline void TransformPoints(const uint8_t* source, uint32_t sourceStride, uint8_t* destination,
                            uint32_t destinationStride, uint32_t count, const Matrix4x4f& m, bool point)
{
    const MatrixColumns columns(m, point);
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        StoreThree<false>(destination, columns.Apply(LoadThree(reinterpret_cast<const float*>(source))));
}

// Whether the data holds every channel of channelMask, positions among them, in one stream laid
// out as the batch is (the default offsets and stride).
inline bool IsBatchLayout(const VertexBufferData& data, uint32_t channelMask, uint32_t stride)
{
    if (data.buffer == nullptr || !(channelMask & 1u))
        return false;
    const int stream = data.channels[0].stream & 3;
    if (data.streams[stream].stride != stride)
        return false;
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if (!(channelMask & (1u << channel)))
            continue;
        const ChannelInfo& info = data.channels[channel];
        if (info.dimension == 0 || (info.stream & 3) != stream || info.offset != offset)
            return false;
        offset += kDefaultVertexChannelSize[channel];
    }
    return true;
}

// Whether a batch-layout vertex goes on past its position, and its normal, for a read of four
// floats at each to stay within it.
inline bool HasRoomForFour(uint32_t stride, bool normals)
{
    return stride >= (normals ? 28u : 16u);
}

// Vertices in the batch layout: one copy of the whole range, then each position (and normal)
// written over it as four floats whose fourth is the byte-for-byte copy of what follows, so each
// vertex is two loads, the products and two stores, with no dispatch per channel or vertex.
// Within the vertex: the position's load ends at byte 16, the normal's at 28 (HasRoomForFour).
template <bool Normals>
inline void TransformBatchLayout(const uint8_t* source, uint8_t* destination, uint32_t stride, uint32_t count,
                                 const Matrix4x4f& m)
{
    std::memcpy(destination, source, size_t(stride) * count);
    const MatrixColumns point(m, true), direction(m, false);
    for (uint32_t v = 0; v < count; ++v, source += stride, destination += stride)
    {
        const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(source));
        _mm_storeu_ps(reinterpret_cast<float*>(destination), WithFourthLane(point.Apply(position), position));
        if (Normals)
        {
            const __m128 normal = _mm_loadu_ps(reinterpret_cast<const float*>(source + 12));
            _mm_storeu_ps(reinterpret_cast<float*>(destination + 12),
                          WithFourthLane(direction.Apply(normal), normal));
        }
    }
}

// The columns times in[0..2] plus translation, with in[3] as the fourth lane.
__attribute__((target("avx"))) inline __m128 ApplyAVX(__m128 c0, __m128 c1, __m128 c2, __m128 translation,
                                                       const float* in)
{
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_broadcast_ss(in)),
                                                        _mm_mul_ps(c1, _mm_broadcast_ss(in + 1))),
                                             _mm_mul_ps(c2, _mm_broadcast_ss(in + 2))),
                                  translation);
    return _mm_blend_ps(sum, _mm_broadcast_ss(in + 3), 8);
}

// Two vertices' x, y, z (and a fourth value) from a and b, one in each half.
__attribute__((target("avx"))) inline __m256 LoadPairAVX(const float* a, const float* b)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}

// ApplyAVX on both halves at once: each half's coordinates spread across it by in-lane permutes,
// then the same products and sums in the same order, so the same bits.
__attribute__((target("avx"))) inline __m256 ApplyPairAVX(__m256 c0, __m256 c1, __m256 c2, __m256 translation,
                                                           __m256 in)
{
    const __m256 x = _mm256_permute_ps(in, 0x00), y = _mm256_permute_ps(in, 0x55), z = _mm256_permute_ps(in, 0xaa);
    const __m256 sum = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, x), _mm256_mul_ps(c1, y)), _mm256_mul_ps(c2, z)), translation);
    return _mm256_blend_ps(sum, in, 0x88);
}

__attribute__((target("avx"))) inline void StorePairAVX(uint8_t* a, uint8_t* b, __m256 value)
{
    _mm_storeu_ps(reinterpret_cast<float*>(a), _mm256_castps256_ps128(value));
    _mm_storeu_ps(reinterpret_cast<float*>(b), _mm256_extractf128_ps(value, 1));
}

// Tangents in place in batch-layout vertices (the last 16 bytes of each), two at a time with AVX:
// xyz turned as MatrixColumns::Apply turns them, w kept by the blend.
__attribute__((target("avx"))) inline void TransformTangentsAVX(const uint8_t* source, uint8_t* destination,
                                                                 uint32_t stride, uint32_t count,
                                                                 const Matrix4x4f& m)
{
    const float* c = m.GetPtr();
    const __m128 c0 = _mm_setr_ps(c[0], c[1], c[2], 0.0f), c1 = _mm_setr_ps(c[4], c[5], c[6], 0.0f),
                 c2 = _mm_setr_ps(c[8], c[9], c[10], 0.0f);
    const __m256 p0 = _mm256_set_m128(c0, c0), p1 = _mm256_set_m128(c1, c1), p2 = _mm256_set_m128(c2, c2),
                 minusZero = _mm256_set1_ps(-0.0f);
    source += stride - 16;
    destination += stride - 16;
    uint32_t v = 0;
    for (; v + 2 <= count; v += 2, source += 2 * stride, destination += 2 * stride)
        StorePairAVX(destination, destination + stride,
                     ApplyPairAVX(p0, p1, p2, minusZero,
                                  LoadPairAVX(reinterpret_cast<const float*>(source),
                                              reinterpret_cast<const float*>(source + stride))));
    if (v < count)
        _mm_storeu_ps(reinterpret_cast<float*>(destination),
                      ApplyAVX(c0, c1, c2, _mm_set1_ps(-0.0f), reinterpret_cast<const float*>(source)));
}

// The same with AVX where the processor has it, two vertices at a time, one in each half of the
// registers: half the products and sums of one vertex at a time, with the shuffles, loads and
// stores (what bounds the single path above) no more than the arithmetic. The same products and
// sums in the same order, so the same bits.
template <bool Normals>
__attribute__((target("avx"))) inline void TransformBatchLayoutAVX(const uint8_t* source, uint8_t* destination,
                                                                    uint32_t stride, uint32_t count,
                                                                    const Matrix4x4f& m)
{
    // Up to 44 bytes a vertex is three stores: its last 16 bytes as they are, then the position
    // and the normal over them; longer vertices are copied whole first. Every store stays within
    // its own vertex, so a pair's stores may come in any order between the two.
    const bool tailStore = stride <= 44;
    if (!tailStore)
        std::memcpy(destination, source, size_t(stride) * count);
    const float* c = m.GetPtr();
    const __m128 c0 = _mm_setr_ps(c[0], c[1], c[2], 0.0f), c1 = _mm_setr_ps(c[4], c[5], c[6], 0.0f),
                 c2 = _mm_setr_ps(c[8], c[9], c[10], 0.0f), c3 = _mm_setr_ps(c[12], c[13], c[14], 0.0f),
                 zero = _mm_set1_ps(-0.0f);
    const __m256 p0 = _mm256_set_m128(c0, c0), p1 = _mm256_set_m128(c1, c1), p2 = _mm256_set_m128(c2, c2),
                 p3 = _mm256_set_m128(c3, c3), pZero = _mm256_set1_ps(-0.0f);
    uint32_t v = 0;
    for (; v + 2 <= count; v += 2, source += 2 * stride, destination += 2 * stride)
    {
        const float* in0 = reinterpret_cast<const float*>(source);
        const float* in1 = reinterpret_cast<const float*>(source + stride);
        uint8_t* out1 = destination + stride;
        if (tailStore)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(destination + stride - 16),
                          _mm_loadu_ps(reinterpret_cast<const float*>(source + stride - 16)));
            _mm_storeu_ps(reinterpret_cast<float*>(out1 + stride - 16),
                          _mm_loadu_ps(reinterpret_cast<const float*>(source + 2 * stride - 16)));
        }
        StorePairAVX(destination, out1, ApplyPairAVX(p0, p1, p2, p3, LoadPairAVX(in0, in1)));
        if (Normals)
            StorePairAVX(destination + 12, out1 + 12, ApplyPairAVX(p0, p1, p2, pZero, LoadPairAVX(in0 + 3, in1 + 3)));
    }
    if (v < count)
    {
        const float* in = reinterpret_cast<const float*>(source);
        if (tailStore)
            _mm_storeu_ps(reinterpret_cast<float*>(destination + stride - 16),
                          _mm_loadu_ps(reinterpret_cast<const float*>(source + stride - 16)));
        _mm_storeu_ps(reinterpret_cast<float*>(destination), ApplyAVX(c0, c1, c2, c3, in));
        if (Normals)
            _mm_storeu_ps(reinterpret_cast<float*>(destination + 12), ApplyAVX(c0, c1, c2, zero, in + 3));
    }
}

// Batch-layout vertices through a 32-byte register, a window on the vertex data: the positions
// and normals in it take their products and sums together, each lane's coordinates spread to it by
// a cross-lane permute, and the other lanes keep the bytes as they are. A window holds one vertex
// (its position in lanes 0 to 2, its normal in lanes 3 to 5), or two when they have no normals and
// are at most 20 bytes long (two positions in eight lanes). The same products and sums in the same
// order as one vertex at a time, so the same bits (a normal's lanes add a translation of -0, as the
// single path does).
struct VertexWindowLayout
{
    uint32_t vertices;    // in one window
    uint32_t transformed; // a bit for each lane transformed
};

constexpr VertexWindowLayout WindowLayoutOf(uint32_t stride, bool normals)
{
    if (normals)
        return {1, 0x3f};
    if (stride > 20)
        return {1, 0x07};
    return {2, 0x07u | (0x07u << (stride / 4))};
}

// A window's constants for each lane, from the lane mask: the element of a matrix column each lane
// takes (lane minus the first lane of its triple), the lane each coordinate comes from (the
// triple's first lane plus 0, 1 or 2; a kept lane its own), and lane masks.
template <uint32_t Transformed>
struct WindowLanes
{
    static constexpr bool IsTransformed(int lane) { return ((Transformed >> lane) & 1u) != 0; }
    // Runs of set bits are whole triples from their first lane.
    static constexpr int TripleStart(int lane)
    {
        int run = lane;
        while (run > 0 && IsTransformed(run - 1))
            --run;
        return lane - (lane - run) % 3;
    }
    static constexpr std::array<int32_t, 8> Source(int coordinate)
    {
        std::array<int32_t, 8> lanes = {};
        for (int lane = 0; lane < 8; ++lane)
            lanes[lane] = IsTransformed(lane) ? TripleStart(lane) + coordinate : lane;
        return lanes;
    }
    static constexpr std::array<int32_t, 8> Element()
    {
        std::array<int32_t, 8> lanes = {};
        for (int lane = 0; lane < 8; ++lane)
            lanes[lane] = IsTransformed(lane) ? lane - TripleStart(lane) : 0;
        return lanes;
    }
    static constexpr std::array<int32_t, 8> Mask(uint32_t bits)
    {
        std::array<int32_t, 8> lanes = {};
        for (int lane = 0; lane < 8; ++lane)
            lanes[lane] = ((bits >> lane) & 1u) != 0 ? -1 : 0;
        return lanes;
    }
    static constexpr std::array<int32_t, 8> kX = Source(0), kY = Source(1), kZ = Source(2);
    static constexpr std::array<int32_t, 8> kElement = Element(), kTransformed = Mask(Transformed);
    static constexpr std::array<int32_t, 8> kPoints = Mask(Transformed & ~0x38u); // a normal in lanes 3 to 5
    static constexpr std::array<int32_t, 8> kNormalSigns = {0, 0, 0, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0};
};

// Transformed is the layout's lane mask (a constant, for the instruction that keeps the others).
template <uint32_t Transformed>
struct VertexWindowAVX2
{
    using Lanes = WindowLanes<Transformed>;
    __m256 c0, c1, c2, translation;
    __m256i x, y, z;
    uint32_t vertices, step; // in one window, and bytes from one window to the next

    __attribute__((target("avx2"))) static __m256i Load(const std::array<int32_t, 8>& lanes)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.data()));
    }

    // A matrix column's elements spread to the lanes that take them, zero in the others.
    __attribute__((target("avx2"))) static __m256 Spread(const float* column,
                                                         const std::array<int32_t, 8>& mask)
    {
        const __m256 elements = _mm256_permutevar8x32_ps(
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(column)), Load(Lanes::kElement));
        return _mm256_and_ps(elements, _mm256_castsi256_ps(Load(mask)));
    }

    __attribute__((target("avx2"))) VertexWindowAVX2(const float c[16], uint32_t stride, bool normals)
    {
        vertices = WindowLayoutOf(stride, normals).vertices;
        step = vertices * stride;
        c0 = Spread(c, Lanes::kTransformed);
        c1 = Spread(c + 4, Lanes::kTransformed);
        c2 = Spread(c + 8, Lanes::kTransformed);
        translation = Spread(c + 12, normals ? Lanes::kPoints : Lanes::kTransformed);
        if (normals)
            translation = _mm256_or_ps(translation, _mm256_castsi256_ps(Load(Lanes::kNormalSigns)));
        x = Load(Lanes::kX);
        y = Load(Lanes::kY);
        z = Load(Lanes::kZ);
    }

    // The products and the first two sums, to which the translation is added.
    __attribute__((target("avx2"))) __m256 Turn(__m256 v) const
    {
        const __m256 xs = _mm256_mul_ps(c0, _mm256_permutevar8x32_ps(v, x));
        const __m256 ys = _mm256_mul_ps(c1, _mm256_permutevar8x32_ps(v, y));
        const __m256 zs = _mm256_mul_ps(c2, _mm256_permutevar8x32_ps(v, z));
        return _mm256_add_ps(_mm256_add_ps(xs, ys), zs);
    }

    // The window's 32 bytes from in to out.
    __attribute__((target("avx2"))) void Apply(const uint8_t* in, uint8_t* out) const
    {
        const __m256 v = _mm256_loadu_ps(reinterpret_cast<const float*>(in));
        _mm256_storeu_ps(reinterpret_cast<float*>(out),
                         _mm256_blend_ps(_mm256_add_ps(Turn(v), translation), v, ~Transformed & 0xff));
    }
};

// The same where the processor has AVX-512 for 32-byte registers: the last sum writes only the
// transformed lanes and keeps the others, with no blend after it (one instruction of the seven on
// the ports the products and sums use).
template <uint32_t Transformed>
struct VertexWindowAVX512 : VertexWindowAVX2<Transformed>
{
    using VertexWindowAVX2<Transformed>::VertexWindowAVX2;

    __attribute__((target("avx2,avx512f,avx512vl"))) void Apply(const uint8_t* in, uint8_t* out) const
    {
        const __m256 v = _mm256_loadu_ps(reinterpret_cast<const float*>(in));
        _mm256_storeu_ps(reinterpret_cast<float*>(out),
                         _mm256_mask_add_ps(v, Transformed, this->Turn(v), this->translation));
    }
};

// Batch-layout vertices a window at a time: a window whose vertices span up to 32 bytes is one load
// and one store; longer ones are copied whole first (one copy of the range moves their other bytes
// faster than a store for each) and the windows stored over them. A window shorter than 32 bytes
// runs into the next vertices, whose own stores then overwrite it; the last vertices, where
// windows would run past the range, go channel by channel, so any stride takes this path. Inlined
// into each instruction set's caller.
template <class Window>
__attribute__((always_inline)) inline void TransformWindows(const uint8_t* source, uint8_t* destination,
                                                            uint32_t stride, uint32_t count,
                                                            const Matrix4x4f& m, bool normals)
{
    const Window window(m.GetPtr(), stride, normals);
    const size_t step = window.step, span = std::max<size_t>(32, step), bytes = size_t(count) * stride;
    const size_t windows = bytes < span ? 0 : (bytes - span) / step + 1;
    if (step > 32)
        std::memcpy(destination, source, bytes);
    const uint8_t* const end = source + windows * step;
    for (; source != end; source += step, destination += step)
        window.Apply(source, destination);
    const uint32_t last = count - uint32_t(windows) * window.vertices;
    std::memcpy(destination, source, size_t(stride) * last);
    TransformPoints(source, stride, destination, stride, last, m, true);
    if (normals)
        TransformPoints(source + 12, stride, destination + 12, stride, last, m, false);
}

// Each layout's lanes as a constant: the loop for each, chosen once per part.
template <template <uint32_t> class Window>
__attribute__((always_inline)) inline void TransformWindowLayouts(const uint8_t* source, uint8_t* destination,
                                                                  uint32_t stride, uint32_t count,
                                                                  const Matrix4x4f& m, bool normals)
{
    switch (WindowLayoutOf(stride, normals).transformed)
    {
    case 0x3f: TransformWindows<Window<0x3f>>(source, destination, stride, count, m, normals); break;
    case 0x07: TransformWindows<Window<0x07>>(source, destination, stride, count, m, normals); break;
    case 0x77: TransformWindows<Window<0x77>>(source, destination, stride, count, m, normals); break;
    case 0xe7: TransformWindows<Window<0xe7>>(source, destination, stride, count, m, normals); break;
    }
}

__attribute__((target("avx2"))) inline void TransformBatchLayoutAVX2(const uint8_t* source,
                                                                      uint8_t* destination, uint32_t stride,
                                                                      uint32_t count, const Matrix4x4f& m,
                                                                      bool normals)
{
    TransformWindowLayouts<VertexWindowAVX2>(source, destination, stride, count, m, normals);
}

__attribute__((target("avx2,avx512f,avx512vl"))) inline void
TransformBatchLayoutAVX512(const uint8_t* source, uint8_t* destination, uint32_t stride, uint32_t count,
                           const Matrix4x4f& m, bool normals)
{
    TransformWindowLayouts<VertexWindowAVX512>(source, destination, stride, count, m, normals);
}

// Whether the matrix's upper 3x3 part is the identity, so that it only moves points: a position's
// product is then x + t (its zero products add nothing but a zero's sign), and normals and tangents
// come out as they went in.
inline bool OnlyTranslates(const Matrix4x4f& m)
{
    const float* c = m.GetPtr();
    return c[0] == 1.0f && c[1] == 0.0f && c[2] == 0.0f && c[4] == 0.0f && c[5] == 1.0f && c[6] == 0.0f &&
           c[8] == 0.0f && c[9] == 0.0f && c[10] == 1.0f;
}

// Vertices [from, count) one at a time: copied, each position's floats plus the translation.
inline void TranslateVertices(const uint8_t* source, uint8_t* destination, uint32_t stride, uint32_t from,
                              uint32_t count, const float translation[3])
{
    std::memcpy(destination + size_t(from) * stride, source + size_t(from) * stride,
                size_t(count - from) * stride);
    for (uint32_t v = from; v < count; ++v)
        for (int i = 0; i < 3; ++i)
        {
            float value;
            std::memcpy(&value, source + size_t(v) * stride + 4 * i, 4);
            value += translation[i];
            std::memcpy(destination + size_t(v) * stride + 4 * i, &value, 4);
        }
}

// Moved vertices a register of Lanes floats at a time. The lanes' roles repeat every
// lcm(stride, 4 x Lanes) bytes, a whole number of vertices: for each stride (4 to 60 bytes) and
// each window of that period, the translation component each lane adds (0 to 2), or 3 for a lane
// past the position, whose bits are kept (a colour's bytes may read as a signalling NaN, which an
// addition would change).
template <uint32_t Lanes>
struct TranslationWindows
{
    static constexpr uint32_t kStrides = 16, kMostWindows = 16;
    // By stride in floats: the windows of a period, and its vertices (Lanes over the two's greatest
    // common divisor: a power of two).
    static constexpr auto kWindows = [] {
        std::array<uint32_t, kStrides> windows = {};
        for (uint32_t k = 1; k < kStrides; ++k)
            windows[k] = std::lcm(k, Lanes) / Lanes;
        return windows;
    }();
    static constexpr auto kPeriodVertices = [] {
        std::array<uint32_t, kStrides> vertices = {};
        for (uint32_t k = 1; k < kStrides; ++k)
            vertices[k] = std::lcm(k, Lanes) / k;
        return vertices;
    }();
    // The vertices of count that whole periods hold.
    static uint32_t WholePeriods(uint32_t stride, uint32_t count)
    {
        return count & ~(kPeriodVertices[stride / 4] - 1);
    }
    static constexpr auto kComponents = [] {
        std::array<std::array<std::array<int32_t, Lanes>, kMostWindows>, kStrides> table = {};
        for (uint32_t k = 1; k < kStrides; ++k)
            for (uint32_t f = 0; f < std::lcm(k, Lanes); ++f)
                table[k][f / Lanes][f % Lanes] = int32_t(std::min(f % k, 3u));
        return table;
    }();
    static bool Takes(uint32_t stride) { return stride > 0 && stride % 4 == 0 && stride / 4 < kStrides; }
};

__attribute__((target("avx"))) inline void MoveWindowAVX(const uint8_t* in, uint8_t* out, __m256 add,
                                                         __m256 moves)
{
    const __m256 v = _mm256_loadu_ps(reinterpret_cast<const float*>(in));
    _mm256_storeu_ps(reinterpret_cast<float*>(out),
                     _mm256_or_ps(_mm256_and_ps(moves, _mm256_add_ps(v, add)), _mm256_andnot_ps(moves, v)));
}

__attribute__((target("avx512f"))) inline void MoveWindowAVX512(const uint8_t* in, uint8_t* out, __m512 add,
                                                                __mmask16 moves)
{
    const __m512 v = _mm512_loadu_ps(in);
    _mm512_storeu_ps(out, _mm512_mask_add_ps(v, moves, v, add));
}

// The windows with AVX: each lane's translation spread by an in-lane permute of (x, y, z, 0), the
// kept lanes chosen by a mask. Answers how many vertices the whole periods held, for
// TranslateVertices to finish.
__attribute__((target("avx"))) inline uint32_t TranslateVertexWindowsAVX(const uint8_t* source,
                                                                         uint8_t* destination,
                                                                         uint32_t stride, uint32_t count,
                                                                         const float translation[3])
{
    using Table = TranslationWindows<8>;
    if (!Table::Takes(stride))
        return 0;
    const uint32_t windows = Table::kWindows[stride / 4], period = windows * 32;
    const uint32_t vertices = Table::WholePeriods(stride, count);
    const __m256 xyz = _mm256_setr_ps(translation[0], translation[1], translation[2], 0.0f, translation[0],
                                      translation[1], translation[2], 0.0f);
    __m256 adds[Table::kMostWindows], moves[Table::kMostWindows];
    for (uint32_t w = 0; w < windows; ++w)
    {
        const __m256i components =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Table::kComponents[stride / 4][w].data()));
        adds[w] = _mm256_permutevar_ps(xyz, components);
        moves[w] = _mm256_cmp_ps(_mm256_cvtepi32_ps(components), _mm256_set1_ps(2.5f), _CMP_LT_OQ);
    }
    const uint8_t* const end = source + size_t(vertices) * stride;
    if (windows == 1)
        for (; source != end; source += period, destination += period)
            MoveWindowAVX(source, destination, adds[0], moves[0]);
    else
        for (; source != end; source += period, destination += period)
            for (uint32_t w = 0; w < windows; ++w)
                MoveWindowAVX(source + 32 * w, destination + 32 * w, adds[w], moves[w]);
    return vertices;
}

// The same with AVX-512 in 64-byte registers for a stride of Floats floats, where a masked
// addition keeps the other lanes; all count vertices. The stride fixed at compile time keeps the
// windows' additions in registers and their masks constants (all lanes moved, for positions alone,
// is a plain addition), with no set-up per part beyond the additions' permutes: at 300 vertices a
// part, the set-up of a stride read at run time cost a sixth of the part's time.
template <uint32_t Floats>
__attribute__((target("avx512f"))) uint32_t TranslateStrideAVX512(const uint8_t* source, uint8_t* destination,
                                                                  uint32_t count, const float translation[3])
{
    using Table = TranslationWindows<16>;
    constexpr uint32_t kWindows = Table::kWindows[Floats], kPeriod = kWindows * 64;
    constexpr auto kMoves = [] {
        std::array<__mmask16, kWindows> moves = {};
        for (uint32_t w = 0; w < kWindows; ++w)
            for (uint32_t lane = 0; lane < 16; ++lane)
                if (Table::kComponents[Floats][w][lane] < 3)
                    moves[w] = __mmask16(moves[w] | (1u << lane));
        return moves;
    }();
    const uint32_t vertices = Table::WholePeriods(Floats * 4, count);
    const __m512 xyz =
        _mm512_broadcast_f32x4(_mm_setr_ps(translation[0], translation[1], translation[2], 0.0f));
    __m512 adds[kWindows];
    for (uint32_t w = 0; w < kWindows; ++w)
        adds[w] = _mm512_permutevar_ps(xyz, _mm512_loadu_si512(Table::kComponents[Floats][w].data()));
    const uint8_t* const end = source + size_t(vertices) * Floats * 4;
    for (; source != end; source += kPeriod, destination += kPeriod)
        for (uint32_t w = 0; w < kWindows; ++w)
            MoveWindowAVX512(source + 64 * w, destination + 64 * w, adds[w], kMoves[w]);
    // The vertices after the last whole period, in the period's first windows, the last one's
    // loads and stores masked to the bytes that are there.
    for (uint32_t w = 0, left = (count - vertices) * Floats; left > 0; ++w, left -= std::min(left, 16u))
    {
        const __mmask16 there = left >= 16 ? __mmask16(0xffff) : __mmask16((1u << left) - 1);
        const __m512 v = _mm512_maskz_loadu_ps(there, source + 64 * w);
        _mm512_mask_storeu_ps(destination + 64 * w, there, _mm512_mask_add_ps(v, kMoves[w], v, adds[w]));
    }
    return count;
}

using TranslateStrideFunction = uint32_t (*)(const uint8_t*, uint8_t*, uint32_t, const float*);

// By stride in floats, from one (none for zero).
template <size_t... Above>
constexpr std::array<TranslateStrideFunction, sizeof...(Above) + 1> MakeStrideTranslators(std::index_sequence<Above...>)
{
    return {nullptr, &TranslateStrideAVX512<uint32_t(Above + 1)>...};
}

inline constexpr auto kStrideTranslatorsAVX512 =
    MakeStrideTranslators(std::make_index_sequence<TranslationWindows<16>::kStrides - 1>());

// Answers the vertices written: all count, or none for a stride the table does not take.
inline uint32_t TranslateVertexWindowsAVX512(const uint8_t* source, uint8_t* destination, uint32_t stride,
                                             uint32_t count, const float translation[3])
{
    if (!TranslationWindows<16>::Takes(stride))
        return 0;
    return kStrideTranslatorsAVX512[stride / 4](source, destination, count, translation);
}

template <size_t Size>
inline void CopyChannel(const uint8_t* source, uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride,
                        uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        std::memcpy(destination, source, Size);
}
}

// Whether a batch part's channels (the bits of those it holds) go through the vector routines,
// which turn normals and tangents by the matrix as it is: one stream, a tangent only with a normal,
// and the copied words after the normal contiguous (not a colour and a second uv without the first).
// Otherwise they are turned by the normal matrix (BatchDirectionColumns).
inline bool BatchTakesVectorPath(uint32_t heldChannels, bool channelsInSeveralStreams)
{
    const bool normal = (heldChannels & 2u) != 0, colour = (heldChannels & 4u) != 0;
    const bool uv = (heldChannels & 8u) != 0, uv2 = (heldChannels & 0x10u) != 0;
    const bool tangent = (heldChannels & 0x20u) != 0;
    return !channelsInSeveralStreams && (!tangent || normal) && !(colour && uv2 && !uv);
}

// The columns normals and tangents are turned by: the upper 3x3 of the matrix as it is on the
// vector path, else divided by the length of its first column when that exceeds 1e-6.
inline MatrixColumns BatchDirectionColumns(const Matrix4x4f& m, bool vectorPath)
{
    MatrixColumns columns(m, false);
    const float scale = Magnitude(Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)));
    if (!vectorPath && scale > 1e-6f)
        columns.DivideBy(scale);
    return columns;
}

// A batch part's channels, each a first vertex's bytes and a stride (a null source: not held).
struct BatchChannelSources
{
    const uint8_t* source[kVertexChannelCount] = {};
    uint32_t stride[kVertexChannelCount] = {};
};

namespace Detail
{
inline void TransformDirections(const uint8_t* source, uint32_t sourceStride, uint8_t* destination,
                                uint32_t destinationStride, uint32_t count, const MatrixColumns& columns)
{
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        StoreThree<false>(destination, columns.Apply(LoadThree(reinterpret_cast<const float*>(source))));
}

// Tangents: xyz turned, w copied; each one load and one store of its 16 bytes.
inline void TransformTangents(const uint8_t* source, uint32_t sourceStride, uint8_t* destination,
                              uint32_t destinationStride, uint32_t count, const MatrixColumns& columns)
{
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
    {
        const __m128 tangent = _mm_loadu_ps(reinterpret_cast<const float*>(source));
        _mm_storeu_ps(reinterpret_cast<float*>(destination), WithFourthLane(columns.Apply(tangent), tangent));
    }
}
}

// Writes count vertices of the channels in layoutMask packed in channel order (the default layout),
// channel by channel: positions as points of the matrix, normals and tangents' xyz turned by the
// path's columns (BatchDirectionColumns), tangents' w and the other channels copied; a channel of
// the layout without a source written as zeros.
inline void TransformBatchChannels(uint8_t* destination, uint32_t layoutMask, const BatchChannelSources& sources,
                                   const Matrix4x4f& matrix, bool vectorPath, uint32_t count)
{
    const uint32_t stride = DefaultVertexStride(layoutMask);
    const MatrixColumns directions = BatchDirectionColumns(matrix, vectorPath);
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if (!(layoutMask & (1u << channel)))
            continue;
        const uint32_t size = kDefaultVertexChannelSize[channel];
        uint8_t* out = destination + offset;
        offset += size;
        const uint8_t* source = sources.source[channel];
        const uint32_t sourceStride = sources.stride[channel];
        if (source == nullptr)
        {
            for (uint32_t v = 0; v < count; ++v)
                std::memset(out + v * stride, 0, size);
            continue;
        }
        switch (channel)
        {
        case 0: Detail::TransformPoints(source, sourceStride, out, stride, count, matrix, true); break;
        case 1: Detail::TransformDirections(source, sourceStride, out, stride, count, directions); break;
        case 2: Detail::CopyChannel<4>(source, sourceStride, out, stride, count); break;
        case 5: Detail::TransformTangents(source, sourceStride, out, stride, count, directions); break;
        default: Detail::CopyChannel<8>(source, sourceStride, out, stride, count); break;
        }
    }
}

// Writes vertices [first, first + count) of the channels in channelMask in the default layout, as
// TransformBatchChannels does on the path the held channels take (BatchTakesVectorPath); a channel
// the data lacks is written as zeros. The caller checked the range (VertexDataHoldsVertices).
// Vertices laid out as the batch is, on the vector path, go through the path's instructions (the
// processor's best by default; the path must be one it has), with the same bits; under a matrix
// that only translates (OnlyTranslates), copied with the positions moved, on every path alike.
// Answers the vertices written.
inline uint32_t TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, const VertexBufferData& data,
                                  uint32_t first, uint32_t count, uint32_t channelMask,
                                  BatchVectorPath path = ProcessorBatchVectorPath())
{
    const uint32_t stride = DefaultVertexStride(channelMask);
    const bool normals = (channelMask & 2u) != 0;
    // Parts that are only moved (already in world space, or placed with no turn or scale) need no
    // products: whole vertices copied with the positions moved.
    const bool batchLayout = Detail::IsBatchLayout(data, channelMask, stride);
    if (batchLayout && Detail::OnlyTranslates(matrix))
    {
        const uint8_t* source =
            data.buffer + data.streams[data.channels[0].stream & 3].offset + first * stride;
        const float* translation = matrix.GetPtr() + 12;
        const uint32_t windowed =
            path >= BatchVectorPath::kAVX512
                ? Detail::TranslateVertexWindowsAVX512(source, destination, stride, count, translation)
            : path >= BatchVectorPath::kAVX
                ? Detail::TranslateVertexWindowsAVX(source, destination, stride, count, translation)
                : 0;
        Detail::TranslateVertices(source, destination, stride, windowed, count, translation);
        return count;
    }
    if (batchLayout && BatchTakesVectorPath(channelMask, false) &&
        (path >= BatchVectorPath::kAVX2 || Detail::HasRoomForFour(stride, normals)))
    {
        const uint8_t* source = data.buffer + data.streams[data.channels[0].stream & 3].offset + first * stride;
        switch (path)
        {
        case BatchVectorPath::kAVX512:
            Detail::TransformBatchLayoutAVX512(source, destination, stride, count, matrix, normals);
            break;
        case BatchVectorPath::kAVX2:
            Detail::TransformBatchLayoutAVX2(source, destination, stride, count, matrix, normals);
            break;
        case BatchVectorPath::kAVX:
            normals ? Detail::TransformBatchLayoutAVX<true>(source, destination, stride, count, matrix)
                    : Detail::TransformBatchLayoutAVX<false>(source, destination, stride, count, matrix);
            break;
        case BatchVectorPath::kSSE:
            normals ? Detail::TransformBatchLayout<true>(source, destination, stride, count, matrix)
                    : Detail::TransformBatchLayout<false>(source, destination, stride, count, matrix);
            break;
        }
        // The copies above moved the tangents, the last channel, as they were.
        if ((channelMask & 0x20u) && path >= BatchVectorPath::kAVX)
            Detail::TransformTangentsAVX(source, destination, stride, count, matrix);
        else if (channelMask & 0x20u)
            Detail::TransformTangents(source + stride - 16, stride, destination + stride - 16, stride, count,
                                      MatrixColumns(matrix, false));
        return count;
    }
    BatchChannelSources sources;
    uint32_t held = 0, streams = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        if (!(channelMask & (1u << channel)) || info.dimension == 0 || data.buffer == nullptr)
            continue;
        const StreamInfo& stream = data.streams[info.stream & 3];
        sources.source[channel] = data.buffer + stream.offset + first * stream.stride + info.offset;
        sources.stride[channel] = stream.stride;
        held |= 1u << channel;
        streams |= 1u << (info.stream & 3);
    }
    const bool severalStreams = (streams & (streams - 1)) != 0;
    TransformBatchChannels(destination, channelMask, sources, matrix, BatchTakesVectorPath(held, severalStreams),
                           count);
    return count;
}

namespace Detail
{
// A sprite's vertices in the batch layout of the channels in Mask (written in channel order, so a
// wide store is always overwritten by the next channel's): positions transformed, the flat normal,
// the colour, the uv, zeros for the second uv a sprite lacks, the tangent. Mask fixed at compile
// time, so each layout is one loop with no test per vertex.
template <uint32_t Mask>
void AppendSpriteVertices(uint8_t* out, const float matrix[16], const SpriteVertexData& sprite, uint32_t count,
                          uint32_t color)
{
    constexpr uint32_t kAfterPosition = Mask & ~1u, kAfterNormal = Mask & ~3u;
    // The sprite's fields in locals: the stores through out may alias anything, so members would be
    // read again after each.
    const float* positions = sprite.positions;
    const float* uvs = sprite.uvs;
    const uint32_t positionStride = sprite.positionStride, uvStride = sprite.uvStride;
    const MatrixColumns columns(matrix, true);
    // A flat sprite faces away from its z axis: the normal is minus the matrix's third column, the
    // tangent its first with w -1.
    const __m128 normal = _mm_setr_ps(-matrix[8], -matrix[9], -matrix[10], 0.0f);
    const __m128 tangent = _mm_setr_ps(matrix[0], matrix[1], matrix[2], -1.0f);
    for (uint32_t v = 0; v < count; ++v)
    {
        if constexpr ((Mask & 1u) != 0)
        {
            StoreThree<(kAfterPosition != 0)>(out, columns.ApplyAt(positions + size_t(positionStride) * v));
            out += 12;
        }
        if constexpr ((Mask & 2u) != 0)
        {
            StoreThree<(kAfterNormal != 0)>(out, normal);
            out += 12;
        }
        if constexpr ((Mask & 4u) != 0)
        {
            std::memcpy(out, &color, 4);
            out += 4;
        }
        if constexpr ((Mask & 8u) != 0)
        {
            std::memcpy(out, uvs + size_t(uvStride) * v, 8);
            out += 8;
        }
        if constexpr ((Mask & 0x10u) != 0)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
        if constexpr ((Mask & 0x20u) != 0)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out), tangent);
            out += 16;
        }
    }
}

using AppendSpriteVerticesFunction = void (*)(uint8_t*, const float*, const SpriteVertexData&, uint32_t,
                                              uint32_t);

template <size_t... Masks>
constexpr std::array<AppendSpriteVerticesFunction, sizeof...(Masks)> MakeSpriteAppenders(std::index_sequence<Masks...>)
{
    return {&AppendSpriteVertices<uint32_t(Masks)>...};
}

// One loop for each layout, chosen once per sprite.
inline constexpr auto kSpriteAppenders = MakeSpriteAppenders(std::make_index_sequence<1u << kVertexChannelCount>());
}

// Writes a sprite's transformed vertices in the channels asked for (position, normal, colour, uv,
// tangent; zeros for the second uv) and its indices offset by indexOffset. Answers the vertices written.
inline uint32_t AppendGeometry(uint8_t* vertices, uint16_t* indices, uint32_t channelMask, const float matrix[16],
                               const SpriteVertexData& sprite, uint32_t vertexCount, const uint16_t* source,
                               uint32_t indexCount, uint32_t color, uint32_t indexOffset)
{
    Detail::kSpriteAppenders[channelMask & ((1u << kVertexChannelCount) - 1)](vertices, matrix, sprite, vertexCount,
                                                                              color);
    CopyIndicesWithOffset(indices, source, indexCount, indexOffset);
    return vertexCount;
}
}
