// The shared parts of the vertex-buffer interface.

#include "Runtime/GfxDevice/VBO.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Bytes the layout reads from the data's block: the end of the furthest stream.
uint64_t VertexDataBytesNeeded(const VertexBufferData& data)
{
    uint64_t needed = 0;
    const uint64_t count = static_cast<uint64_t>(std::max(data.vertexCount, 0));
    // Every stream with a stride, channels or not: some devices upload a stream whatever it holds.
    for (const StreamInfo& stream : data.streams)
        if (stream.stride != 0 && count != 0)
            needed = std::max(needed, uint64_t{stream.offset} + uint64_t{stream.stride} * count);
    return needed;
}
} // namespace

bool VBO::AcceptsVertexData(const VertexBufferData& data) const
{
    const uint64_t needed = VertexDataBytesNeeded(data);
    // Sizes alone (no block) still become buffers of that many bytes.
    const uint64_t given = data.buffer != nullptr ? static_cast<uint64_t>(std::max(data.dataSize, 0)) : INT32_MAX;
    if (data.vertexCount >= 0 && needed <= given && needed <= INT32_MAX)
        return true;
    ErrorStringFormat("Vertex data of mesh \"%s\" refused: %d vertices need %llu bytes, %d given", GetName(),
                      data.vertexCount, static_cast<unsigned long long>(needed), data.buffer != nullptr ? data.dataSize : 0);
    return false;
}

bool VBO::AcceptsIndexData(const IndexBufferData& data) const
{
    if (data.count == 0 || (data.indices != nullptr && data.count > 0 && data.count <= INT32_MAX / 2))
        return true;
    if (data.indices == nullptr && data.count > 0)
        ErrorStringFormat("Index data of mesh \"%s\" refused: %d indices without data", GetName(), data.count);
    else
        ErrorStringFormat("Index data of mesh \"%s\" refused: a count of %d", GetName(), data.count);
    return false;
}

bool VBOState::HasStreamWithMode(int mode) const
{
    for (int stream = 0; stream < kMaxStreams; ++stream)
        if (m_StreamModes[stream] == mode && m_Streams[stream].channelMask != 0)
            return true;
    return false;
}

int DynamicVBO::CopyQuadIndices(uint16_t* destination, int destinationBytes, const uint16_t* source, int quadCount)
{
    const int quads = std::min(destinationBytes / 12, quadCount);
    for (int quad = 0; quad < quads; ++quad)
    {
        const uint16_t* in = source + quad * 4;
        uint16_t* out = destination + quad * 6;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return std::max(quads, 0);
}
