#pragma once
// The OpenGL ES 2.0 vertex buffers. GLES2VBO keeps a mesh's vertices in one GL buffer (three used
// in turn when a stream is dynamic, so the next frame never writes the one being drawn), or in its
// CPU copy when the data is small and dynamic; its indices in a GL buffer or in client memory.
// DynamicGLES2VBO draws every chunk from client memory, quads through one shared buffer of
// triangle indices.

#include "Runtime/GfxDevice/BufferedVBO.h"

#include <cstdint>
#include <vector>

struct VertexChannelAssigns;
class GfxDeviceGLES20;

// The arrays of one draw, by vertex channel (null pointers for absent channels).
struct GLES2VertexArrays
{
    const void* pointers[kVertexChannelCount] = {};
    int strides[kVertexChannelCount] = {};
    int components[kVertexChannelCount] = {};
    unsigned types[kVertexChannelCount] = {};
};

// Points the attributes of the assignment's targets at their channels and enables just those; a
// target whose channel is in missingChannels stays disabled. Texture-coordinate generation that
// reads positions or normals gets them in its unit's attribute.
void GLES2SetupVertexAttributes(GfxDeviceGLES20& device, const VertexChannelAssigns& channels,
                                const GLES2VertexArrays& arrays, uint32_t missingChannels);

// glBindBuffer, skipped for GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER when the device's last
// bind of the target named the same buffer. The record holds while every bind and deletion on the
// device's context goes through these calls: whatever binds or deletes buffers behind them must be
// followed by the device's InvalidateState, which forgets it.
void GLES2BindBuffer(unsigned target, unsigned buffer);
// glDeleteBuffers of one name, which becomes 0 (nothing for 0). GL unbinds the buffer, and a later
// glGenBuffers may hand its name out again.
void GLES2DeleteBuffer(unsigned& buffer);
// Nothing is known bound: the next bind of each target reaches GL.
void GLES2ForgetBufferBindings();

// The buffer's data, out of the polymorphic class for the reason VBOState is.
struct GLES2VBOState
{
    static constexpr int kRotation = 3;

    std::vector<uint16_t> m_Indices;
    unsigned m_VertexBuffers[kRotation] = {};
    int m_CurrentBuffer = 0;
    unsigned m_IndexBuffer = 0;
    uint32_t m_IndexBufferBytes = 0;
    unsigned m_VertexUsage;
    unsigned m_IndexUsage;
    bool m_VerticesInGL = false;
    bool m_IndicesInGL = false;
    bool m_WholeBufferMapped = false;
    bool m_InvalidFormatLogged = false;
    // The CPU copy holds the owner's vertices, retained for Recreate: uploads keep it.
    bool m_CopyRetained = false;
};

class GLES2VBO : public BufferedVBO, private GLES2VBOState
{
public:
    using GLES2VBOState::kRotation;

    GLES2VBO();
    ~GLES2VBO() override;

    // Static vertices go straight from data into GL; only a buffer with dynamic streams keeps the
    // CPU copy (client arrays, mapping).
    void UpdateVertexData(const VertexBufferData& data) override;
    // The CPU copy of data kept for Recreate (the owner drops its vertices).
    void RetainVertexData(const VertexBufferData& data) override;
    // The indices are copied: quads are converted from them and a lost context re-uploads them.
    void UpdateIndexData(const IndexBufferData& data) override;
    // Quads (topology 2) become two triangles each on the CPU. Nothing when the vertices are lost.
    void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) override;
    // New GL buffers from the CPU copies; without a vertex copy the vertices stay lost.
    void Recreate() override;
    // A dynamic buffer moves on to the next of its three GL buffers first; false for a static
    // stream without a copy or when GL refuses the mapping.
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool IsVertexBufferLost() const override { return m_VerticesInGL && m_VertexBuffers[m_CurrentBuffer] == 0; }
    bool IsIndexBufferLost() const { return m_IndicesInGL && m_IndexBuffer == 0; }
    bool UsesClientVertices() const { return m_VertexBuffers[0] == 0; }
    bool UsesClientIndices() const { return m_IndexBuffer == 0; }
    int GetRuntimeMemorySize() const override { return 0; }
    // The GL names died with the context: forgotten, not deleted.
    void MarkBuffersLost() override;
    void DeleteBuffers();

    unsigned GetVertexBufferName(int index) const { return m_VertexBuffers[index]; }
    int GetCurrentVertexBuffer() const { return m_CurrentBuffer; }
    unsigned GetIndexBufferName() const { return m_IndexBuffer; }

private:
    bool IsDynamic() const { return HasStreamWithMode(2); }
    bool UseGLVertexBuffer() const;
    bool UseGLIndexBuffer() const;
    // Uploads the CPU copy, or source's streams into the copy's layout when there is no copy.
    void UpdateVertexBuffer(bool grown, const VertexBufferData* source = nullptr);
    void UpdateIndexBuffer();
    void DrawInternal(unsigned vertexBuffer, unsigned indexBuffer, const VertexChannelAssigns& channels,
                      const void* indices, uint32_t indexCount, int topology, uint32_t vertexCount);
};

class DynamicGLES2VBO;

// The dynamic buffer's scratch lent for one draw's data: the index scratch for
// GL_ELEMENT_ARRAY_BUFFER, the vertex scratch for GL_ARRAY_BUFFER, grown to at least the bytes;
// null for any other target. Dynamic data stays in client memory on this device, so the force flag
// changes nothing and the release answers GL buffer 0 (draw from the returned memory).
void* GLES2AcquireDynamicChunk(DynamicGLES2VBO& chunks, unsigned target, uint32_t bytes, bool forceGL);
unsigned GLES2ReleaseDynamicChunk(uint32_t bytes, bool forceGL);

// DynamicGLES2VBO's data, likewise.
struct DynamicGLES2VBOState
{
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    int m_DrawMode = 0;
    bool m_ChunkLent = false;
    const void* m_ChannelPointers[kVertexChannelCount] = {};
    uint8_t* m_VertexScratch = nullptr;
    uint32_t m_VertexCapacity = 0;
    uint16_t* m_IndexScratch = nullptr;
    uint32_t m_IndexCapacity = 0;
    uint16_t* m_QuadIndices = nullptr;
    unsigned m_QuadIndexBuffer = 0;
};

class DynamicGLES2VBO : public DynamicVBO, private DynamicGLES2VBOState
{
public:
    // 16,380 quads of six indices: quad chunks hold at most 65,520 vertices.
    static constexpr uint32_t kQuadCount = 16380;

    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode, void** vertices,
                  void** indices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelAssigns& channels) override;
    // The quad index buffer died with the context: made again at the next quad draw.
    void Recreate() override;

    // The scratch areas, grown to at least size bytes; they never shrink.
    uint8_t* GrowVertexScratch(uint32_t size);
    uint16_t* GrowIndexScratch(uint32_t size);
    uint32_t GetVertexScratchCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexScratchCapacity() const { return m_IndexCapacity; }
    unsigned GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }
};
