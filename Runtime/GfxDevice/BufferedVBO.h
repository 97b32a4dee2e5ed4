#pragma once
// A vertex buffer that keeps its own CPU copy of chosen streams: the OpenGL ES 2.0 buffer draws
// from it (client arrays or after a lost context) and the threaded proxy lets the main thread
// write mapped streams into it.

#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>

// The CPU copy's records, out of the polymorphic class for the reason VBOState is.
struct BufferedVBOState
{
    ChannelInfo m_ChannelCopy[kVertexChannelCount] = {};
    StreamInfo m_StreamCopy[VBOState::kMaxStreams] = {};
    uint8_t* m_Copy = nullptr;
    uint32_t m_UsedSize = 0;
    int m_VertexCount = 0;
    uint32_t m_AllocatedSize = 0;
};

class BufferedVBO : public VBO, protected BufferedVBOState
{
public:
    ~BufferedVBO() override;

    bool IsVertexBufferLost() const override = 0;
    void UnloadSourceVertices() override { FreeVertexCopy(); }
    int GetRuntimeMemorySize() const override { return static_cast<int>(m_AllocatedSize); }

    // Copies the layout and, for each stream whose mode copyForMode[mode] selects, its vertices
    // (when data has any) into the CPU copy, each stream 16-byte aligned. False, with the copy
    // unchanged, for data the buffer does not accept (VBO::AcceptsVertexData).
    bool BufferVertexData(const VertexBufferData& data, const bool copyForMode[3]);
    bool BufferAllStreams(const VertexBufferData& data);
    bool BufferNonStaticStreams(const VertexBufferData& data);
    // The layout BufferAllStreams makes, with no copy: for a buffer that uploads straight from data.
    bool LayOutAllStreams(const VertexBufferData& data);
    // The layout, used size and vertex count stay.
    void FreeVertexCopy();

private:
    // The records of the streams copyForMode selects, each 16-byte aligned; false, with nothing
    // changed, for data the buffer does not accept. Answers which streams it laid out.
    bool LayOutStreams(const VertexBufferData& data, const bool copyForMode[3], bool laidOut[kMaxStreams]);

public:

    uint8_t* GetStreamData(int stream) const { return m_Copy + m_StreamCopy[stream].offset; }
    // Null with stride 0 for an absent channel.
    uint8_t* GetChannelDataAndStride(int channel, uint32_t& stride) const;
    void GetAllChannelData(uint8_t* data[kVertexChannelCount], uint32_t strides[kVertexChannelCount]) const;
    // Offsets into the copy; an absent channel gets its (zero) stream record's values.
    void GetAllChannelOffsets(uint32_t offsets[kVertexChannelCount], uint32_t strides[kVertexChannelCount]) const;
    // False for a static stream or when there is no CPU copy.
    bool MapStream(VertexStreamData& out, int stream);
    void UnmapStream(int stream) { m_StreamMapped[stream] = 0; }

    bool HasVertexCopy() const { return m_Copy != nullptr; }
    const ChannelInfo& GetChannelCopy(int channel) const { return m_ChannelCopy[channel]; }
    const StreamInfo& GetStreamCopy(int stream) const { return m_StreamCopy[stream]; }
    uint32_t GetUsedSize() const { return m_UsedSize; }
    int GetVertexCount() const { return m_VertexCount; }
    uint32_t GetAllocatedSize() const { return m_AllocatedSize; }
};
