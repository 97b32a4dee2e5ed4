// The CPU copy of a buffered vertex buffer.

#include "Runtime/GfxDevice/BufferedVBO.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstring>

namespace
{
constexpr size_t kCopyAlignment = 32;
// A power of two, because the rounding in LayOutStreams masks with kStreamAlignment - 1.
constexpr uint32_t kStreamAlignment = 16;
} // namespace

BufferedVBO::~BufferedVBO()
{
    FreeVertexCopy();
}

// Checks the data before touching any member, which is why a refusal leaves the old layout whole.
bool BufferedVBO::LayOutStreams(const VertexBufferData& data, const bool copyForMode[3], bool laidOut[kMaxStreams])
{
    if (!AcceptsVertexData(data))
        return false;
    // The channel records are copied whole, even for streams that get no place; those channels
    // then lead to a zeroed stream record.
    std::memcpy(m_ChannelCopy, data.channels, sizeof(m_ChannelCopy));
    uint32_t running = 0;
    for (int s = 0; s < kMaxStreams; ++s)
    {
        const StreamInfo& stream = data.streams[s];
        const uint8_t mode = m_StreamModes[s];
        // The test on mode comes first because copyForMode has just three entries.
        laidOut[s] = mode < 3 && copyForMode[mode] && stream.channelMask != 0;
        if (laidOut[s])
        {
            m_StreamCopy[s] = stream;
            m_StreamCopy[s].offset = running;
            const uint32_t bytes = uint32_t{stream.stride} * static_cast<uint32_t>(data.vertexCount);
            // Rounds the end of this stream up to the next multiple of 16, where the next chosen
            // stream starts. With stride 20 and 5 vertices, 100 bytes from offset 0 give (100 +
            // 15) & ~15 = 112.
            running = (running + bytes + kStreamAlignment - 1) & ~(kStreamAlignment - 1);
        }
        else
            m_StreamCopy[s] = StreamInfo{};
    }
    m_UsedSize = running;
    m_VertexCount = data.vertexCount;
    return true;
}

bool BufferedVBO::BufferVertexData(const VertexBufferData& data, const bool copyForMode[3])
{
    bool copied[kMaxStreams] = {};
    if (!LayOutStreams(data, copyForMode, copied))
        return false;
    // A few bytes past the end, so that readers of a stream's last element may read whole words.
    const uint32_t needed = m_UsedSize + kStreamAlignment;
    // A block of exactly the right size is reused with its old contents. Any other size, smaller
    // or larger, is released before the new block is requested.
    if (needed != m_AllocatedSize)
    {
        FreeVertexCopy();
        m_AllocatedSize = needed;
        m_Copy = static_cast<uint8_t*>(AllocLabelled(needed, kMemVertexData, kCopyAlignment, __FILE__, __LINE__));
    }

    // Without source vertices the block and layout still stand, ready to be written through
    // MapStream.
    if (!data.buffer)
        return true;
    // Source and destination offsets differ, since the copy packs only the chosen streams: if
    // stream 0 is skipped, stream 1 moves to offset 0.
    for (int s = 0; s < kMaxStreams; ++s)
        if (copied[s])
            std::memcpy(m_Copy + m_StreamCopy[s].offset, data.buffer + data.streams[s].offset,
                        size_t{data.streams[s].stride} * static_cast<size_t>(data.vertexCount));
    return true;
}

bool BufferedVBO::LayOutAllStreams(const VertexBufferData& data)
{
    static const bool kAll[3] = {true, true, true};
    bool laidOut[kMaxStreams] = {};
    if (!LayOutStreams(data, kAll, laidOut))
        return false;
    FreeVertexCopy();
    return true;
}

bool BufferedVBO::BufferAllStreams(const VertexBufferData& data)
{
    static const bool kAll[3] = {true, true, true};
    return BufferVertexData(data, kAll);
}

bool BufferedVBO::BufferNonStaticStreams(const VertexBufferData& data)
{
    // Mode 0 is the static one, which MapStream refuses as well.
    static const bool kNonStatic[3] = {false, true, true};
    return BufferVertexData(data, kNonStatic);
}

void BufferedVBO::FreeVertexCopy()
{
    // BufferVertexData requests at least 16 bytes, so a size of zero means there is no block.
    // Resetting both members lets this run twice, as when the destructor follows
    // UnloadSourceVertices.
    if (m_AllocatedSize != 0)
        FreeLabelled(m_Copy, kMemVertexData);
    m_Copy = nullptr;
    m_AllocatedSize = 0;
}

uint8_t* BufferedVBO::GetChannelDataAndStride(int channel, uint32_t& stride) const
{
    const ChannelInfo& info = m_ChannelCopy[channel];
    if (info.dimension == 0)
    {
        stride = 0;
        return nullptr;
    }
    // The mask keeps the index inside the array as long as kMaxStreams is a power of two.
    const StreamInfo& stream = m_StreamCopy[info.stream & (kMaxStreams - 1)];
    stride = stream.stride;
    return m_Copy + stream.offset + info.offset;
}

void BufferedVBO::GetAllChannelData(uint8_t* data[kVertexChannelCount], uint32_t strides[kVertexChannelCount]) const
{
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        data[channel] = GetChannelDataAndStride(channel, strides[channel]);
}

void BufferedVBO::GetAllChannelOffsets(uint32_t offsets[kVertexChannelCount],
                                       uint32_t strides[kVertexChannelCount]) const
{
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = m_ChannelCopy[channel];
        const StreamInfo& stream = m_StreamCopy[info.stream & (kMaxStreams - 1)];
        offsets[channel] = stream.offset + info.offset;
        strides[channel] = stream.stride;
    }
}

bool BufferedVBO::MapStream(VertexStreamData& out, int stream)
{
    if (m_StreamModes[stream] == 0 || !m_Copy)
        return false;
    // The pointer leads straight into the copy, so it dies when the block is freed or reallocated.
    out.buffer = GetStreamData(stream);
    out.channelMask = m_StreamCopy[stream].channelMask;
    out.stride = m_StreamCopy[stream].stride;
    out.vertexCount = static_cast<uint32_t>(m_VertexCount);
    m_StreamMapped[stream] = 1;
    return true;
}
