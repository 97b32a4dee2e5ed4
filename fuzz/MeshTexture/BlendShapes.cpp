// Blend shapes read from arbitrary bytes for a mesh of the vertex count the first four bytes give:
// no input may crash or allocate beyond its bytes; every channel kept after the checks a read mesh
// makes has its frames, full weights and records inside the data and names only mesh vertices;
// what is kept writes and reads back the same.

#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/MeshTexture/TransferBytes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Reads every record of every frame of every channel; aborts on one outside the data.
float TouchEveryFrame(const BlendShapeData& data, uint32_t vertexCount)
{
    float sum = 0;
    for (const MeshBlendShapeChannel& channel : data.channels)
    {
        if (data.GetChannelIndex(channel.name) < 0 || data.GetChannelIndexByHash(channel.nameHash) < 0)
            std::abort();
        for (int32_t f = channel.frameIndex; f < channel.frameIndex + channel.frameCount; ++f)
        {
            const MeshBlendShape& frame = data.shapes.at(size_t(f));
            sum += data.fullWeights.at(size_t(f));
            for (uint32_t r = frame.firstVertex; r < frame.firstVertex + frame.vertexCount; ++r)
            {
                const BlendShapeVertex& record = data.vertices.at(r);
                if (record.index >= vertexCount)
                    std::abort();
                sum += record.vertex.x + record.normal.y + record.tangent.z;
            }
        }
    }
    return sum;
}

bool SameShapes(const BlendShapeData& a, const BlendShapeData& b)
{
    if (a.vertices.size() != b.vertices.size() || a.shapes.size() != b.shapes.size() ||
        a.channels.size() != b.channels.size() || a.fullWeights.size() != b.fullWeights.size())
        return false;
    // Bytes, not values: a NaN weight is stored as it came.
    if (!a.fullWeights.empty() &&
        std::memcmp(a.fullWeights.data(), b.fullWeights.data(), a.fullWeights.size() * sizeof(float)) != 0)
        return false;
    if (!a.vertices.empty() && std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(BlendShapeVertex)) != 0)
        return false;
    for (size_t i = 0; i < a.shapes.size(); ++i)
        if (a.shapes[i].firstVertex != b.shapes[i].firstVertex || a.shapes[i].vertexCount != b.shapes[i].vertexCount ||
            a.shapes[i].hasNormals != b.shapes[i].hasNormals || a.shapes[i].hasTangents != b.shapes[i].hasTangents)
            return false;
    for (size_t i = 0; i < a.channels.size(); ++i)
        if (a.channels[i].name != b.channels[i].name || a.channels[i].nameHash != b.channels[i].nameHash ||
            a.channels[i].frameIndex != b.channels[i].frameIndex || a.channels[i].frameCount != b.channels[i].frameCount)
            return false;
    return true;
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
    if (size < 4)
        return 0;
    uint32_t vertexCount = 0;
    std::memcpy(&vertexCount, bytes, 4);

    BlendShapeData data;
    ReadFromBytes(data, bytes + 4, size - 4);
    data.DropChannelsOutsideData(vertexCount, "fuzzed");
    volatile float sink = TouchEveryFrame(data, vertexCount);
    (void)sink;

    const std::vector<uint8_t> written = WriteToBytes(data);
    BlendShapeData back;
    ReadFromBytes(back, written.data(), written.size());
    if (!SameShapes(data, back))
        std::abort();
    return 0;
}
