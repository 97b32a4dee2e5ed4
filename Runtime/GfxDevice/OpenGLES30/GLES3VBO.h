#pragma once
// The OpenGL ES 3.0 vertex buffers. GLES3VBO uploads its owner's vertices straight into GL and
// keeps no copy of them: after a lost context it reports its vertices lost and the owner uploads
// them again from its own data, unless the owner dropped that data and had the buffer retain a
// copy. It keeps a CPU copy of its indices, to expand quads and rebuild after a lost context. A
// stream rewritten every frame rotates through three pooled GL buffers, so the CPU never writes
// one the GPU may still read. DynamicGLES3VBO lends one chunk at a time: small chunks are drawn
// from client memory, larger ones from pooled buffers.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>
#include <vector>

class DataBufferGLES30;

class GLES3VBO : public VBO
{
public:
    static constexpr int kStreams = 4;
    static constexpr int kRotation = 3;

    GLES3VBO() = default;
    ~GLES3VBO() override;

    // Mode 2 marks a stream rewritten often (dynamic buffers); any other is static.
    void SetVertexStreamMode(int stream, int mode) override
    {
        VBO::SetVertexStreamMode(stream, mode);
        m_Streams[stream].mode = static_cast<uint8_t>(mode);
    }
    // New buffers for every present stream, filled from data (null: storage only); a retained copy
    // is dropped and the vertices are no longer lost.
    void UpdateVertexData(const VertexBufferData& data) override;
    // A copy of data's streams, for Recreate to rebuild from without the owner.
    void RetainVertexData(const VertexBufferData& data) override;
    // Null indices with count 0 empty the copy and give a 0-byte buffer.
    void UpdateIndexData(const uint16_t* indices, int count);
    void UpdateIndexData(const IndexBufferData& data) override { UpdateIndexData(data.indices, data.count); }
    // Quads (topology 2) become two triangles each on the CPU.
    void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) override;

    void MarkBuffersLost() override {}
    // The GL names died with the context: new index buffers from the index copy, new vertex
    // buffers from a retained copy; without one the vertices are lost until the next update.
    void Recreate() override;
    bool IsVertexBufferLost() const override { return m_VerticesLost; }
    // False, with out untouched, when GL refuses to map the stream's buffer or the vertices are lost.
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    // Every buffer back to the pool and the retained copies freed.
    void ReleaseBuffers();
    int GetRuntimeMemorySize() const override;
    // Stream 0's buffer that transform feedback writes this frame.
    unsigned GetSkinningOutputBuffer();

    // The attributes a draw with this assignment feeds from the streams.
    void BuildVertexAttribSetup(GLES3VertexAttribSetup& setup, const VertexChannelAssigns& channels) const;
    unsigned GetStreamBufferName(int stream) const;
    unsigned GetIndexBufferName() const;
    int GetCurrentBufferIndex(int stream) const { return m_Streams[stream].current; }
    const std::vector<uint16_t>& GetIndexCopy() const { return m_Indices; }

private:
    struct Stream
    {
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        int current = 0;
        DataBufferGLES30* buffers[kRotation] = {};
        // The owner's vertices when it asked the buffer to retain them; else empty.
        std::vector<uint8_t> retained;
        // Where the caller writes a mapped stream when GL buffers are not written by mapping.
        std::vector<uint8_t> mapScratch;
        uint8_t mode = 0;
        bool mapped = false;

        int Kind() const;
        uint32_t Bytes(int vertexCount) const { return stride * static_cast<uint32_t>(vertexCount); }
    };
    void DrawIndexed(DataBufferGLES30* indexBuffer, const VertexChannelAssigns& channels, int topology,
                     uint32_t indexCount, uint32_t firstIndexByte, uint32_t vertexCount);
    void ReleaseStreamBuffers(Stream& stream);
    int IndexKind() const;

    Stream m_Streams[kStreams];
    ChannelInfo m_Channels[kVertexChannelCount] = {};
    int m_VertexCount = 0;
    bool m_VerticesLost = false;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode, void** vertices,
                  void** indices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelAssigns& channels) override;
    void Recreate() override;
    void ReleaseBuffers();

    bool ChunkUsesVertexBuffer() const { return m_VertexBuffer != nullptr; }

private:
    DataBufferGLES30* GetQuadIndexBuffer(uint32_t vertexCount);
    // The kept buffer when it holds bytes, else a larger one in its place, mapped for the chunk.
    void* MapKept(DataBufferGLES30*& kept, uint32_t bytes, int kind);

    std::vector<uint8_t> m_VertexMemory;
    std::vector<uint16_t> m_IndexMemory;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
    // Mapped chunks reuse these from chunk to chunk: invalidating the whole buffer on each map lets
    // the driver hand over fresh storage without waiting, where taking a new buffer each chunk
    // made the driver allocate and clear one.
    DataBufferGLES30* m_KeptVertexBuffer = nullptr;
    DataBufferGLES30* m_KeptIndexBuffer = nullptr;
    int m_DrawMode = 0;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
};

// Four indices of each quad become the triangles (b+1, b+2, b) and (b+2, b+3, b).
void FillQuadIndexPattern(uint16_t* out, uint32_t quads);
