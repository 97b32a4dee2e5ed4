#pragma once
// Stand-in of the render loops' batching helpers that the device base uses: index copies with a
// vertex offset (joining strips with degenerate triangles) and vertex transforms into a batch.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <cstdint>
#include <cstring>

// Copies count indices from source + first, adding offset; a strip is joined to what the
// destination already holds (existing) by degenerate triangles. Answers the indices written.
inline uint32_t BatchCopyIndicesWithOffset(uint16_t* destination, uint32_t existing, const uint16_t* source,
                                           uint32_t first, uint32_t count, uint32_t offset, bool strip)
{
    uint32_t written = 0;
    if (strip && existing > 0 && count > 0)
    {
        destination[written++] = destination[-1];
        destination[written++] = static_cast<uint16_t>(source[first] + offset);
        if (existing % 2 == 1)
            destination[written++] = static_cast<uint16_t>(source[first] + offset);
    }
    for (uint32_t i = 0; i < count; ++i)
        destination[written++] = static_cast<uint16_t>(source[first + i] + offset);
    return written;
}

// Appends a mesh part's indices to a static batch buffer.
inline void DynamicBatchAppendIndices(uint16_t* buffer, uint32_t& indexCount, const uint16_t* source, uint32_t count,
                                      bool strip)
{
    indexCount += BatchCopyIndicesWithOffset(buffer + indexCount, indexCount, source, 0, count, 0, strip);
}

// One sprite's vertices: positions, a colour and one texture coordinate each.
struct SpriteVertexData
{
    const float* positions; // 3 floats per vertex
    const float* uvs;       // 2 floats per vertex
};

namespace DynamicBatcher
{
// Writes vertices [first, first + count) of the channels in channelMask, positions transformed by
// the matrix and normals rotated, in the default layout. Answers the vertices written.
inline uint32_t TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, const VertexBufferData& data,
                                  uint32_t first, uint32_t count, uint32_t channelMask)
{
    for (uint32_t v = first; v < first + count; ++v)
    {
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            if (!(channelMask & (1u << channel)))
                continue;
            const ChannelInfo& info = data.channels[channel];
            const StreamInfo& stream = data.streams[info.stream & 3];
            int size = kDefaultVertexChannelSize[channel];
            if (info.dimension == 0 || data.buffer == nullptr)
                std::memset(destination, 0, size);
            else
            {
                const uint8_t* source = data.buffer + stream.offset + v * stream.stride + info.offset;
                if (channel <= 1)
                {
                    Vector3f value;
                    std::memcpy(&value, source, 12);
                    Vector3f out = channel == 0 ? matrix.MultiplyPoint3(value) : matrix.MultiplyVector3(value);
                    std::memcpy(destination, &out, 12);
                }
                else
                    std::memcpy(destination, source, size);
            }
            destination += size;
        }
    }
    return count;
}

// Writes a sprite's transformed vertices (position, colour, uv in the channels asked for) and its
// indices offset by indexOffset. Answers the vertices written.
inline uint32_t AppendGeometry(uint8_t* vertices, uint16_t* indices, uint32_t channelMask, const Matrix4x4f& matrix,
                               const SpriteVertexData& sprite, uint32_t vertexCount, const uint16_t* source,
                               uint32_t indexCount, uint32_t color, uint32_t indexOffset)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        if (channelMask & 1u)
        {
            Vector3f position(sprite.positions + 3 * v);
            Vector3f out = matrix.MultiplyPoint3(position);
            std::memcpy(vertices, &out, 12);
            vertices += 12;
        }
        if (channelMask & 4u)
        {
            std::memcpy(vertices, &color, 4);
            vertices += 4;
        }
        if (channelMask & 8u)
        {
            std::memcpy(vertices, sprite.uvs + 2 * v, 8);
            vertices += 8;
        }
    }
    for (uint32_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<uint16_t>(source[i] + indexOffset);
    return vertexCount;
}
}
