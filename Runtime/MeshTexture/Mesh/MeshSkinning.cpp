/*
 * Deforms a mesh's vertices on the CPU, blend shapes first and bones second. Shape offsets are
 * added into a scratch copy of the vertices, and the bone pass reads that copy, or the input when
 * there are no shape weights. Tightly packed vertices go through a table of fixed-layout routines;
 * other layouts are declined there and take a general path that runs the same loop with the job's
 * own offsets. A vertex naming a bone outside the matrices makes the call report failure, though
 * the output is still written.
 */
#include "Runtime/MeshTexture/Mesh/MeshSkinning.h"

#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
using float4 = float __attribute__((vector_size(16)));

constexpr float kBlendShapeEpsilon = 1e-4f;
constexpr int32_t kPositionBytes = 12;
constexpr int32_t kNormalBytes = 12;
constexpr int32_t kTangentBytes = 16;
constexpr int kPrefetchBytes = 256;

struct SkinLayout
{
    int32_t inStride;
    int32_t outStride;
    int32_t normalOffset;
    int32_t tangentOffset;
    bool copyWholeVertex; // the stream holds more than the skinned channels
};

constexpr int32_t PackedStride(bool normals, bool tangents)
{
    return kPositionBytes + (normals ? kNormalBytes : 0) + (tangents ? kTangentBytes : 0);
}

// Channels follow one another without gaps: with normals and tangents the stride is 12 + 12 + 16 =
// 40, normals at 12 and tangents at 24. The tangent offset leaves room for a normal, so it fits
// only when normals are present.
constexpr SkinLayout PackedLayout(bool normals, bool tangents)
{
    const int32_t stride = PackedStride(normals, tangents);
    return {stride, stride, kPositionBytes, kPositionBytes + kNormalBytes, false};
}

// One bone stores just a 4-byte index, its weight being 1. Otherwise all weights come first, then
// all indices, 4 bytes each: 16 bytes for two bones, 32 for four.
template <int Bones>
constexpr size_t InfluenceBytes()
{
    return Bones == 1 ? 4 : Bones * 8;
}

inline float4 LoadColumn(const float* matrix, int column)
{
    float4 value;
    std::memcpy(&value, matrix + column * 4, sizeof value);
    return value;
}

// One vertex range by one loop, specialised by bone count and channels; the packed routines pass a
// constant layout, the fallback the job's own.
template <int Bones, bool Normals, bool Tangents>
bool SkinRange(const float* bones, int32_t boneCount, const uint8_t* source, size_t count, const uint8_t* influence,
               uint8_t* destination, const SkinLayout& layout)
{
    bool allInRange = true;
    for (size_t v = 0; v < count; ++v, source += layout.inStride, destination += layout.outStride,
                influence += InfluenceBytes<Bones>())
    {
        __builtin_prefetch(source + kPrefetchBytes);
        if constexpr (Bones > 1)
            __builtin_prefetch(influence + kPrefetchBytes);
        float weight[Bones];
        int32_t index[Bones];
        if constexpr (Bones == 1)
        {
            std::memcpy(index, influence, sizeof index);
            weight[0] = 1.0f;
        }
        else
        {
            std::memcpy(weight, influence, sizeof weight);
            std::memcpy(index, influence + sizeof weight, sizeof index);
        }
        bool inRange = true;
        // The unsigned comparison also rejects negative indices: -1 becomes 4294967295, above any
        // int32 count.
        for (int k = 0; k < Bones; ++k)
            inRange &= uint32_t(index[k]) < uint32_t(boneCount);
        // This copy must come before the skinned channels are written, or it would put the
        // unskinned values back over them.
        if (layout.copyWholeVertex)
            std::memcpy(destination, source, size_t(std::min(layout.inStride, layout.outStride)));
        if (!inRange) [[unlikely]]
        {
            // A bone outside the matrices would be read from before or past them.
            allInRange = false;
            // Such a vertex keeps its input position, normal and tangent while the rest of the
            // range is still skinned; the caller learns of it from the return value.
            std::memcpy(destination, source, kPositionBytes);
            if constexpr (Normals)
                std::memcpy(destination + layout.normalOffset, source + layout.normalOffset, kNormalBytes);
            if constexpr (Tangents)
                std::memcpy(destination + layout.tangentOffset, source + layout.tangentOffset, kTangentBytes);
            continue;
        }
        const float* first = bones + size_t(index[0]) * 16;
        float4 c0 = LoadColumn(first, 0), c1 = LoadColumn(first, 1), c2 = LoadColumn(first, 2), c3 = LoadColumn(first, 3);
        // The matrices are blended once and the result transforms each channel. With weights 0.75
        // and 0.25 and x translations 4 and 8, the blended translation is 3 + 2 = 5. Weights are
        // used as stored, not rescaled to sum to 1.
        if constexpr (Bones > 1)
        {
            c0 *= weight[0];
            c1 *= weight[0];
            c2 *= weight[0];
            c3 *= weight[0];
            for (int k = 1; k < Bones; ++k)
            {
                const float* bone = bones + size_t(index[k]) * 16;
                c0 += LoadColumn(bone, 0) * weight[k];
                c1 += LoadColumn(bone, 1) * weight[k];
                c2 += LoadColumn(bone, 2) * weight[k];
                c3 += LoadColumn(bone, 3) * weight[k];
            }
        }
        float p[3];
        std::memcpy(p, source, sizeof p);
        const float4 position = c0 * p[0] + c1 * p[1] + c2 * p[2] + c3;
        // Only 12 of the vector's 16 bytes are stored: the fourth float would land on the next
        // channel or vertex, and past the buffer after the last position-only vertex.
        std::memcpy(destination, &position, kPositionBytes);
        if constexpr (Normals)
        {
            float n[3];
            std::memcpy(n, source + layout.normalOffset, sizeof n);
            // Directions leave out c3, the translation column, and the result is not normalised
            // here.
            const float4 normal = c0 * n[0] + c1 * n[1] + c2 * n[2];
            std::memcpy(destination + layout.normalOffset, &normal, kNormalBytes);
        }
        if constexpr (Tangents)
        {
            float t[4];
            std::memcpy(t, source + layout.tangentOffset, sizeof t);
            float4 tangent = c0 * t[0] + c1 * t[1] + c2 * t[2];
            // The fourth component is not part of the direction, so the input's value replaces
            // what the matrix arithmetic left there.
            tangent[3] = t[3];
            std::memcpy(destination + layout.tangentOffset, &tangent, kTangentBytes);
        }
    }
    return allInRange;
}

template <int Bones, bool Normals, bool Tangents>
bool SkinPacked(const float* bones, int32_t boneCount, const uint8_t* begin, const uint8_t* end, const void* influences,
                uint8_t* destination)
{
    // Being constexpr, the layout reaches the shared loop as known numbers the compiler can fold
    // in.
    constexpr SkinLayout layout = PackedLayout(Normals, Tangents);
    const size_t count = size_t(end - begin) / size_t(layout.inStride);
    return SkinRange<Bones, Normals, Tangents>(bones, boneCount, begin, count,
                                               static_cast<const uint8_t*>(influences), destination, layout);
}

// By bones per vertex (1, 2, 4), then position; position, normal; position, normal, tangent.
template <int Bones>
bool SkinByChannels(const SkinMeshInfo& job, const SkinLayout& layout, bool normals, bool tangents)
{
    const auto* influences = static_cast<const uint8_t*>(job.influences);
    const size_t count = size_t(job.vertexCount);
    if (normals && tangents)
        return SkinRange<Bones, true, true>(job.boneMatrices, job.boneCount, job.inVertices, count, influences,
                                            job.outVertices, layout);
    if (normals)
        return SkinRange<Bones, true, false>(job.boneMatrices, job.boneCount, job.inVertices, count, influences,
                                             job.outVertices, layout);
    return SkinRange<Bones, false, false>(job.boneMatrices, job.boneCount, job.inVertices, count, influences,
                                          job.outVertices, layout);
}

SkinOutcome Outcome(bool allInRange)
{
    return allInRange ? SkinOutcome::kSkinned : SkinOutcome::kBoneOutsideBones;
}

// A record the routines can run on without reading or writing outside what it names.
bool IsUsableJob(const SkinMeshInfo& job)
{
    if (job.vertexCount <= 0 || job.inVertices == nullptr || job.outVertices == nullptr)
        return false;
    // Both strides must match because whole-buffer copies use inStride for input and output alike.
    if (job.inStride < kPositionBytes || job.outStride != job.inStride)
        return false;
    // The offset limit is the stride less the channel's size: at stride 40 a normal may start at
    // 28 at most and a tangent at 24. A stride smaller than the channel gives a negative limit,
    // which no accepted offset meets.
    if (job.skinNormals && (job.normalOffset < 0 || job.normalOffset > job.inStride - kNormalBytes))
        return false;
    if (job.skinTangents && (job.tangentOffset < 0 || job.tangentOffset > job.inStride - kTangentBytes))
        return false;
    if (job.boneCount > 0 && (job.boneMatrices == nullptr || job.influences == nullptr))
        return false;
    if (job.blendShapeWeightCount > 0 && (job.blendShapeWeights == nullptr || job.blendShapes == nullptr))
        return false;
    return true;
}

void ApplyBlendShapeFrame(const SkinMeshInfo& job, const BlendShapeData& shapes, size_t frameIndex, float weight,
                          uint8_t* buffer)
{
    // The negated comparison skips NaN as well. It also drops the frame whose share is 0 when a
    // weight falls exactly on its neighbour's full weight.
    if (!(weight > kBlendShapeEpsilon))
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& frame = shapes.shapes[frameIndex];
    const size_t last = std::min(size_t(frame.firstVertex) + frame.vertexCount, shapes.vertices.size());
    const bool normals = job.skinNormals && frame.hasNormals;
    const bool tangents = normals && job.skinTangents && frame.hasTangents;
    for (size_t r = frame.firstVertex; r < last; ++r)
    {
        const BlendShapeVertex& offset = shapes.vertices[r];
        if (offset.index >= uint32_t(job.vertexCount))
            continue;
        uint8_t* vertex = buffer + size_t(offset.index) * size_t(job.inStride);
        auto add = [weight](uint8_t* at, const Vector3f& delta) {
            float value[3];
            std::memcpy(value, at, sizeof value);
            value[0] += weight * delta.x;
            value[1] += weight * delta.y;
            value[2] += weight * delta.z;
            std::memcpy(at, value, sizeof value);
        };
        add(vertex, offset.vertex);
        if (normals)
            add(vertex + job.normalOffset, offset.normal);
        if (tangents)
            add(vertex + job.tangentOffset, offset.tangent);
    }
}
}

void InstallCPUSkinning()
{
    SetSkinningJobFunction(&DeformSkinnedMeshJob);
}

// Returns 0 on success and 1 on failure. userData has to point to a SkinMeshInfo, which is only
// read here and not freed.
int DeformSkinnedMeshJob(void* userData)
{
    return DeformSkinnedMeshCPU(*static_cast<const SkinMeshInfo*>(userData)) ? 0 : 1;
}

bool DeformSkinnedMeshCPU(const SkinMeshInfo& job)
{
    if (!IsUsableJob(job))
        return false;
    const size_t bytes = size_t(job.inStride) * size_t(job.vertexCount);
    const bool bones = job.boneCount > 0;
    if (!bones && job.blendShapeWeightCount <= 0)
    {
        std::memcpy(job.outVertices, job.inVertices, bytes);
        return true;
    }
    // A copy of the job lets the bone pass read the blended vertices while the caller's record
    // stays unchanged. The scratch buffer must outlive that pass, so it is freed only afterwards.
    SkinMeshInfo skin = job;
    uint8_t* blended = nullptr;
    if (job.blendShapeWeightCount > 0)
    {
        blended = static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(kMemSkinning, bytes, 16));
        ApplyBlendShapes(job, blended);
        if (bones)
            skin.inVertices = blended;
        else
            std::memcpy(job.outVertices, blended, bytes);
    }
    SkinOutcome outcome = SkinOutcome::kSkinned;
    if (bones)
    {
        // Declining happens before anything is written, so the general path starts on untouched
        // output.
        outcome = SkinVerticesVectorized(skin);
        if (outcome == SkinOutcome::kDeclined)
            outcome = SkinVerticesByBoneCount(skin);
    }
    if (blended != nullptr)
        OVRIN_FREE(kMemSkinning, blended);
    return outcome == SkinOutcome::kSkinned;
}

void ApplyBlendShapes(const SkinMeshInfo& job, uint8_t* buffer)
{
    // Offsets are added on top, so the buffer must first hold the undeformed vertices.
    std::memcpy(buffer, job.inVertices, size_t(job.inStride) * size_t(job.vertexCount));
    const BlendShapeData& shapes = *job.blendShapes;
    const size_t channelCount = std::min(size_t(job.blendShapeWeightCount), shapes.channels.size());
    for (size_t i = 0; i < channelCount; ++i)
    {
        float weight = job.blendShapeWeights[i];
        if (!(weight > kBlendShapeEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = shapes.channels[i];
        // Summed in 64 bits so that a large start and count cannot wrap and pass the range checks.
        const int64_t end = int64_t(channel.frameIndex) + channel.frameCount;
        if (channel.frameIndex < 0 || channel.frameCount <= 0 || end > int64_t(shapes.shapes.size()) ||
            end > int64_t(shapes.fullWeights.size()))
            continue;
        const size_t first = size_t(channel.frameIndex);
        const float* full = shapes.fullWeights.data() + first;
        // Below the first frame's full weight the shape grows from nothing: weight 25 against a
        // full weight of 50 applies the frame at 0.5.
        if (channel.frameCount == 1 || weight < full[0])
        {
            ApplyBlendShapeFrame(job, shapes, first, weight / full[0], buffer);
            continue;
        }
        // Past the last frame's full weight the frames define nothing further: the last one holds.
        const int last = channel.frameCount - 1;
        weight = std::min(weight, full[last]);
        // Finds the pair of frames around the weight. With full weights 30, 60 and 100 and a
        // weight of 80, k stops at 2 and t = (80 - 60) / (100 - 60) = 0.5, so the second and third
        // frames are added at half each.
        int k = 1;
        while (k < last && full[k] < weight)
            ++k;
        const float t = (weight - full[k - 1]) / (full[k] - full[k - 1]);
        ApplyBlendShapeFrame(job, shapes, first + size_t(k) - 1, 1.0f - t, buffer);
        ApplyBlendShapeFrame(job, shapes, first + size_t(k), t, buffer);
    }
}

SkinOutcome SkinVerticesVectorized(const SkinMeshInfo& job)
{
    if (job.skinTangents && !job.skinNormals)
        return SkinOutcome::kDeclined;
    const SkinLayout packed = PackedLayout(job.skinNormals, job.skinTangents);
    if (job.inStride != packed.inStride || job.outStride != packed.outStride ||
        (job.skinNormals && job.normalOffset != packed.normalOffset) ||
        (job.skinTangents && job.tangentOffset != packed.tangentOffset))
        return SkinOutcome::kDeclined;
    // Rows are 1, 2 and 4 bones; columns are position, then with normal, then with tangent. The
    // row and column chosen below rely on that order, and a misplaced entry would step through the
    // influences at the wrong size.
    static constexpr SkinVerticesFunction kRoutines[3][3] = {
        {SkinVertices1BonePos, SkinVertices1BonePosNormal, SkinVertices1BonePosNormalTangent},
        {SkinVertices2BonesPos, SkinVertices2BonesPosNormal, SkinVertices2BonesPosNormalTangent},
        {SkinVertices4BonesPos, SkinVertices4BonesPosNormal, SkinVertices4BonesPosNormalTangent},
    };
    int row;
    switch (job.bonesPerVertex)
    {
    case 1: row = 0; break;
    case 2: row = 1; break;
    case 4: row = 2; break;
    default: return SkinOutcome::kSkinned;
    }
    const int column = job.skinTangents ? 2 : job.skinNormals ? 1 : 0;
    // Warm the cache with the first matrices and vertices.
    const size_t matrixBytes = std::min<size_t>(size_t(job.boneCount) * 64, 4096);
    for (size_t at = 0; at < matrixBytes; at += 32)
        __builtin_prefetch(reinterpret_cast<const uint8_t*>(job.boneMatrices) + at);
    const size_t vertexBytes = std::min<size_t>(size_t(job.vertexCount - 1) * size_t(job.inStride), 512);
    for (size_t at = 0; at < vertexBytes; at += 32)
        __builtin_prefetch(job.inVertices + at);
    const uint8_t* end = job.inVertices + size_t(job.inStride) * size_t(job.vertexCount);
    return Outcome(
        kRoutines[row][column](job.boneMatrices, job.boneCount, job.inVertices, end, job.influences, job.outVertices));
}

SkinOutcome SkinVerticesByBoneCount(const SkinMeshInfo& job)
{
    const bool normals = job.skinNormals;
    // Tangents asked for without normals are not skinned; the whole-vertex copy carries them over
    // as they came in.
    const bool tangents = normals && job.skinTangents;
    const int32_t written = PackedStride(normals, tangents);
    // A stride of 48 with all three channels exceeds the 40 bytes written, so the vertex is copied
    // first to keep the other 8. At stride 40 the channels fill the vertex and the copy is
    // skipped.
    const SkinLayout layout = {job.inStride, job.outStride, job.normalOffset, job.tangentOffset,
                               job.inStride > written || job.skinTangents != tangents};
    switch (job.bonesPerVertex)
    {
    case 1: return Outcome(SkinByChannels<1>(job, layout, normals, tangents));
    case 2: return Outcome(SkinByChannels<2>(job, layout, normals, tangents));
    case 4: return Outcome(SkinByChannels<4>(job, layout, normals, tangents));
    default: return SkinOutcome::kSkinned;
    }
}

#define OVRIN_SKIN_ROUTINE(name, bones, normals, tangents)                                                        \
    bool name(const float* matrices, int32_t boneCount, const uint8_t* begin, const uint8_t* end,                 \
              const void* influences, uint8_t* destination)                                                        \
    {                                                                                                              \
        return SkinPacked<bones, normals, tangents>(matrices, boneCount, begin, end, influences, destination);     \
    }
// Name and arguments must agree: the table finds a routine by name, while the arguments decide how
// many influence bytes it reads and which channels it writes.
OVRIN_SKIN_ROUTINE(SkinVertices1BonePos, 1, false, false)
OVRIN_SKIN_ROUTINE(SkinVertices1BonePosNormal, 1, true, false)
OVRIN_SKIN_ROUTINE(SkinVertices1BonePosNormalTangent, 1, true, true)
OVRIN_SKIN_ROUTINE(SkinVertices2BonesPos, 2, false, false)
OVRIN_SKIN_ROUTINE(SkinVertices2BonesPosNormal, 2, true, false)
OVRIN_SKIN_ROUTINE(SkinVertices2BonesPosNormalTangent, 2, true, true)
OVRIN_SKIN_ROUTINE(SkinVertices4BonesPos, 4, false, false)
OVRIN_SKIN_ROUTINE(SkinVertices4BonesPosNormal, 4, true, false)
OVRIN_SKIN_ROUTINE(SkinVertices4BonesPosNormalTangent, 4, true, true)
#undef OVRIN_SKIN_ROUTINE
