// Skinning jobs built from arbitrary bytes: any bones per vertex, bone count, influences, weights,
// strides and offsets, and blend shapes read without the checks a loaded mesh makes. No job may
// read or write outside the buffers it names (each exactly as large as its counts say), and a
// vertex naming a bone outside the bones comes out as it went in.

#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"
#include "Runtime/MeshTexture/Mesh/MeshSkinning.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/MeshTexture/TransferBytes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct Header
{
    uint8_t bonesPerVertex;
    uint8_t channels; // bit 0 normals, bit 1 tangents
    uint8_t boneCount;
    uint8_t vertexCount;
    int8_t strideExtra;
    int8_t normalOffset;
    int8_t tangentOffset;
    uint8_t weightCount;
};

// Fills a buffer from the input, repeating it, so short inputs still make whole records.
std::vector<uint8_t> Fill(size_t size, const uint8_t* bytes, size_t available, size_t& cursor)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size && available > 0; ++i)
        out[i] = bytes[(cursor++) % available];
    return out;
}

size_t InfluenceBytes(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool started = [] {
        RunRuntimeInitEntries();
        return true;
    }();
    (void)started;
    SetPrintfHook(DiscardConsoleOutput);
    Header header;
    if (size < sizeof header)
        return 0;
    std::memcpy(&header, bytes, sizeof header);
    bytes += sizeof header;
    size -= sizeof header;

    // The blend shapes take the input's tail as stored data, unchecked.
    const size_t shapeBytes = size / 2;
    BlendShapeData shapes;
    ReadFromBytes(shapes, bytes + size - shapeBytes, shapeBytes);
    size -= shapeBytes;

    SkinMeshInfo job;
    job.bonesPerVertex = header.bonesPerVertex % 6;
    job.skinNormals = (header.channels & 1) != 0;
    job.skinTangents = (header.channels & 2) != 0;
    job.boneCount = header.boneCount % 17;
    job.vertexCount = header.vertexCount;
    job.inStride = job.outStride = 12 + (job.skinNormals ? 12 : 0) + (job.skinTangents ? 16 : 0) + header.strideExtra % 16;
    job.normalOffset = header.normalOffset;
    job.tangentOffset = header.tangentOffset;
    job.blendShapeWeightCount = header.weightCount % 8;

    size_t cursor = 0;
    const size_t vertexBytes = job.inStride > 0 ? size_t(job.inStride) * job.vertexCount : 0;
    std::vector<uint8_t> vertices = Fill(vertexBytes, bytes, size, cursor);
    std::vector<uint8_t> influences = Fill(InfluenceBytes(job.bonesPerVertex) * job.vertexCount, bytes, size, cursor);
    std::vector<uint8_t> matrices = Fill(size_t(job.boneCount) * 64, bytes, size, cursor);
    std::vector<uint8_t> weights = Fill(size_t(job.blendShapeWeightCount) * 4, bytes, size, cursor);
    std::vector<uint8_t> output(vertexBytes, 0xEE);
    job.inVertices = vertices.data();
    job.outVertices = output.data();
    job.influences = influences.data();
    job.boneMatrices = reinterpret_cast<float*>(matrices.data());
    job.blendShapeWeights = reinterpret_cast<float*>(weights.data());
    job.blendShapes = &shapes;
    if (job.vertexCount == 0)
        job.inVertices = job.outVertices = nullptr; // an empty vector's data may be null or not

    const bool skinned = DeformSkinnedMeshCPU(job);
    bool written = false;
    for (uint8_t byte : output)
        written |= byte != 0xEE;
    // Without blend shapes, a refused bone leaves its vertex's position as it was (unless the whole
    // record was refused and nothing written).
    if (!skinned && written && job.blendShapeWeightCount == 0 && job.boneCount > 0 && job.bonesPerVertex == 4)
        for (int v = 0; v < job.vertexCount; ++v)
        {
            int32_t index[4];
            std::memcpy(index, influences.data() + size_t(v) * 32 + 16, sizeof index);
            bool outside = false;
            for (int32_t i : index)
                outside |= i < 0 || i >= job.boneCount;
            if (outside && std::memcmp(output.data() + size_t(v) * job.inStride,
                                       vertices.data() + size_t(v) * job.inStride, 12) != 0)
                std::abort();
        }
    return 0;
}
