#pragma once
// Metal vertex buffers. A MetalVBO keeps each vertex stream and its indices in shared-memory
// buffers that callers write directly. DynamicMetalVBO appends per-frame geometry (batches,
// particles, GUI, immediate mode) into rings of three per-frame buffers, so no draw of a frame
// overwrites bytes an earlier draw or an earlier frame still on the GPU reads.

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/Metal/MetalIndexRing.h"
#include "Runtime/GfxDevice/Metal/MetalVertexDescriptors.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>

// A shared-memory buffer with the bytes (or zeroed), autoreleased; nil on failure.
metal::Id MetalNewBuffer(const void* bytes, int32_t length);
// The buffer again with the bytes copied in, or a new one when it is nil, forceNew is set or its
// length differs. outLength gets the resulting length (0 for nil). The slot keeps a reference.
void MetalUpdateBuffer(metal::Id& buffer, bool forceNew, const void* bytes, int32_t length, int32_t* outLength);

// The buffer's data, out of the polymorphic class for the reason VBOState is.
struct MetalVBOState
{
    metal::Id m_StreamBuffers[4] = {};
    metal::Id m_IndexBuffer = nullptr;
    StreamInfo m_Streams[4] = {};
    MetalVertexLayout m_Layout;
    int32_t m_IndexByteLength = 0;
    int32_t m_VertexCount = 0;
};

class MetalVBO : public VBO, private MetalVBOState
{
public:
    ~MetalVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    // No indices (or none at all): the index buffer goes.
    void UpdateIndexData(const uint16_t* indices, int count);
    void UpdateIndexData(const IndexBufferData& data) override { UpdateIndexData(data.indices, data.count); }
    // Quads become triangles in the dynamic index ring, in draws of at most 64,000 indices.
    void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    // The caller's indices go through the dynamic index ring; more than 64,000 are refused.
    void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) override;
    void MarkBuffersLost() override {}
    void Recreate() override {}
    // Writes go straight into the buffer's shared memory.
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int) override {}
    int GetRuntimeMemorySize() const override;

    metal::Id GetStreamBuffer(int stream) const { return m_StreamBuffers[stream]; }
    metal::Id GetIndexBuffer() const { return m_IndexBuffer; }

private:
    // The buffer's own stream records, not the base's.
    using MetalVBOState::m_Streams;

    bool BindStreams(const VertexChannelAssigns& channels);
};

// The dynamic buffer's data, in a plain base: an access to a member of its own (polymorphic) class
// takes the sanitizer's dynamic-type check, traced and made an edge of its own in the fuzz build,
// and every draw through the buffer reads a dozen.
struct DynamicMetalVBOState
{
    MetalRingBuffer m_IndexRing[3];
    MetalRingBuffer m_VertexRing[3];
    int m_CurrentSlot = 0;
    int32_t m_LastVertexOffset = 0;
    int32_t m_LastIndexOffset = 0;
    metal::Id m_QuadIndexBuffer = nullptr;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    int m_DrawMode = 0;
    bool m_ChunkLent = false;};

class DynamicMetalVBO : public DynamicVBO, private DynamicMetalVBOState
{
public:
    // The most vertices one quad chunk may hold (the shared quad index buffer's 16,380 quads).
    static constexpr uint32_t kMaxQuadVertices = 65520;

    DynamicMetalVBO(int32_t vertexBytes, int32_t indexBytes, int32_t frame);
    ~DynamicMetalVBO() override;

    // False (nothing lent) for quad chunks above kMaxQuadVertices and sizes a slot cannot hold.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode, void** vertices,
                  void** indices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelAssigns& channels) override;
    void Recreate() override {}
    // Immediate-mode vertices (76 bytes each): mode 0 triangles, 1 strip, 2 quads, 3 lines.
    void DrawImmediate(int mode, int texcoordCount, const VertexChannelAssigns& channels, uint32_t vertexCount,
                       const void* vertices);
    void BeginFrame(int32_t frame);

    const MetalRingBuffer& VertexSlot(int slot) const { return m_VertexRing[slot]; }
    const MetalRingBuffer& IndexSlot(int slot) const { return m_IndexRing[slot]; }
    int CurrentSlot() const { return m_CurrentSlot; }

private:
    metal::Id QuadIndexBuffer();
    void DrawQuads(uint32_t vertexCount);
};
