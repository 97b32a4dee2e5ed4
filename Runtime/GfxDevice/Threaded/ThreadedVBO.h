#pragma once
// The vertex buffer a threaded client hands out: each operation becomes a command the render thread
// performs on the real device's buffer. The main thread keeps what it must answer or write without
// waiting: stream modes, mapped and lost flags, and a CPU copy of the streams it rewrites, whose
// bytes an unmap sends in pieces through the command stream, or of all streams when the owner had
// it retain them, which a lost context sends again.

#include "Runtime/GfxDevice/BufferedVBO.h"

#include <atomic>
#include <cstdint>
#include <vector>

class GfxDeviceClient;
struct VertexChannelAssigns;

// Heap cell whose address the commands carry: the render thread makes the real buffer into it
// (and frees both), and publishes the real buffer's memory size after each update, so the main
// thread never reads the real buffer itself.
struct ThreadedVBOCell
{
    VBO* real = nullptr;
    std::atomic<int32_t> runtimeMemorySize{0};

    // The real buffer's update (none while there is no real buffer), then its size published.
    void UpdateVertexData(const VertexBufferData& data);
    void UpdateIndexData(const IndexBufferData& data);
};

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    // Threaded, the copy stays with the proxy (the real buffer is rebuilt through the stream);
    // unthreaded, the real buffer keeps it.
    void RetainVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    void SetVertexStreamMode(int stream, int mode) override;
    // Sends the retained copy again, or marks the vertices lost; the indices are marked lost.
    void MarkBuffersLost() override;
    // Driven directly, the real buffer knows whether its storage was lost; threaded, the flag set by
    // MarkBuffersLost and cleared by the next vertex update.
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const { return m_IndexLost; }
    // The size the render thread last published; 0 until it has made the real buffer.
    int GetRuntimeMemorySize() const override { return m_Cell->runtimeMemorySize.load(); }
    void SetCPUCopyDisabled(bool disabled) { m_CPUCopyDisabled = disabled; }
    bool IsIndicesDynamic() const { return m_IndicesDynamic; }
    void SetIndicesDynamic(bool dynamic) override { m_IndicesDynamic = dynamic; }
    ThreadedVBOCell* GetCell() const { return m_Cell; }

private:
    // The real buffer's update from data, through the stream when threaded.
    void SendVertexData(const VertexBufferData& data);

    GfxDeviceClient& m_Client;
    ThreadedVBOCell* m_Cell;
    bool m_CPUCopyDisabled = false;
    bool m_CopyRetained = false;
    bool m_VertexLost = false;
    bool m_IndexLost = false;
};

// The dynamic geometry buffer of a threaded client: a chunk is lent from the client's own memory,
// and its release sends the bytes the caller wrote to a chunk of the real device's buffer.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode, void** vertices,
                  void** indices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const VertexChannelAssigns& channels) override;
    void Recreate() override {}

private:
    GfxDeviceClient& m_Client;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    int32_t m_DrawMode = 0;
    bool m_ChunkLent = false;
    bool m_ChunkReady = false;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};
