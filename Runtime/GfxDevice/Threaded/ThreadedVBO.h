#pragma once
// The vertex buffer a threaded client hands out: each operation becomes a command the render thread
// performs on the real device's buffer. The main thread keeps what it must answer or write without
// waiting: stream modes, mapped and lost flags, and a CPU copy of the streams it rewrites, whose
// bytes an unmap sends in pieces through the command stream.

#include "Runtime/GfxDevice/BufferedVBO.h"

#include <atomic>
#include <cstdint>

class GfxDeviceClient;
struct VertexChannelAssigns;

// Heap cell whose address the commands carry: the render thread makes the real buffer into it
// (and frees both), and publishes the real buffer's memory size after each update, so the main
// thread never reads the real buffer itself.
struct ThreadedVBOCell
{
    VBO* real = nullptr;
    std::atomic<int32_t> runtimeMemorySize{0};
};

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    void SetVertexStreamMode(int stream, int mode) override;
    void MarkBuffersLost() override;
    bool IsVertexBufferLost() const override { return m_VertexLost; }
    bool IsIndexBufferLost() const { return m_IndexLost; }
    // The size the render thread last published; 0 until it has made the real buffer.
    int GetRuntimeMemorySize() const override { return m_Cell->runtimeMemorySize.load(); }
    void SetCPUCopyDisabled(bool disabled) { m_CPUCopyDisabled = disabled; }
    bool IsIndicesDynamic() const { return m_IndicesDynamic; }
    void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }

private:
    GfxDeviceClient& m_Client;
    ThreadedVBOCell* m_Cell;
    bool m_CPUCopyDisabled = false;
    bool m_VertexLost = false;
    bool m_IndexLost = false;
};
