/*
 * Gives the client a vertex buffer whose real counterpart may be driven by the render thread. When
 * the client is not serializing, a call goes straight to the real buffer; otherwise it becomes a
 * command that carries the cell's address, with any vertex or index bytes written behind it. The
 * cell links the two sides, holding the real buffer and its last known memory size. CPU copies of
 * the streams serve mapping and the resending of lost contents. The dynamic variant lends out its
 * own arrays, then queues a fill and a draw of that chunk.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

void ThreadedVBOCell::UpdateVertexData(const VertexBufferData& data)
{
    if (real == nullptr)
        return;
    real->UpdateVertexData(data);
    // Read back after the update, since new data can change the size.
    runtimeMemorySize.store(real->GetRuntimeMemorySize());
}

void ThreadedVBOCell::UpdateIndexData(const IndexBufferData& data)
{
    if (real == nullptr)
        return;
    real->UpdateIndexData(data);
    runtimeMemorySize.store(real->GetRuntimeMemorySize());
}

ThreadedVBO::ThreadedVBO(GfxDeviceClient& client) : m_Client(client), m_Cell(OVRIN_NEW(ThreadedVBOCell, kMemGfxThread)())
{
    // Without serializing, the real buffer is created before the constructor ends. Otherwise only
    // the cell exists here, and the client reaches the buffer through commands that name the cell.
    if (!m_Client.IsSerializing())
    {
        m_Cell->real = m_Client.GetRealDevice()->CreateVBO();
        return;
    }
    m_Client.Write(kGfxCmdCreateVBO, m_Cell);
    m_Client.Submit();
}

ThreadedVBO::~ThreadedVBO()
{
    if (!m_Client.IsSerializing())
    {
        // The real buffer goes first, because its pointer is kept in the cell.
        m_Client.GetRealDevice()->DeleteVBO(m_Cell->real);
        OVRIN_DELETE(m_Cell, kMemGfxThread);
        return;
    }
    // The render thread deletes the real buffer and the cell.
    m_Client.Write(kGfxCmdDeleteVBO, m_Cell);
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& data)
{
    // Refused here, bad data never enters the stream.
    if (!AcceptsVertexData(data))
        return;
    // New data ends the lost state. It also makes a copy kept by RetainVertexData out of date, so
    // MarkBuffersLost must not send that copy again.
    m_VertexLost = false;
    m_CopyRetained = false;
    if (m_CPUCopyDisabled)
        FreeVertexCopy();
    else
        BufferNonStaticStreams(data);
    SendVertexData(data);
}

void ThreadedVBO::SendVertexData(const VertexBufferData& data)
{
    if (!m_Client.IsSerializing())
    {
        m_Cell->UpdateVertexData(data);
        return;
    }
    m_Client.Write(kGfxCmdUpdateVertexData, m_Cell, data);
    // The bytes follow the command only when there is a buffer. A negative size is sent as 0,
    // since the cast would otherwise turn it into a huge length.
    if (data.buffer != nullptr)
        m_Client.WriteBulkData(data.buffer, static_cast<uint32_t>(data.dataSize > 0 ? data.dataSize : 0));
}

void ThreadedVBO::RetainVertexData(const VertexBufferData& data)
{
    if (!m_Client.IsSerializing())
    {
        if (m_Cell->real != nullptr)
            m_Cell->real->RetainVertexData(data);
        return;
    }
    // Only a complete copy counts as retained: for a buffer of 100 vertices, data with 50 is
    // ignored and the flag stays as it was.
    if (data.buffer != nullptr && data.vertexCount == GetVertexCount() && BufferAllStreams(data))
        m_CopyRetained = true;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& data)
{
    if (!AcceptsIndexData(data))
        return;
    m_IndexLost = false;
    // A null pointer or a count below 1 is sent as zero indices.
    const int32_t count = data.indices != nullptr && data.count > 0 ? data.count : 0;
    if (!m_Client.IsSerializing())
    {
        m_Cell->UpdateIndexData(data);
        return;
    }
    m_Client.Write(kGfxCmdUpdateIndexData, m_Cell, count, data.topologyMask);
    // Indices are 16-bit, so 36 of them take 72 bytes. Unlike the vertex block, this one is
    // written even when it is empty.
    m_Client.WriteBulkData(data.indices, static_cast<uint32_t>(count) * 2);
}

void ThreadedVBO::DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                          int topology, uint32_t firstVertex, uint32_t vertexCount)
{
    // Called ahead of the draw on both paths, so anything it queues lands in the stream before the
    // draw command.
    m_Client.BeforeDrawCall();
    if (!m_Client.IsSerializing())
    {
        if (VBO* real = m_Cell->real)
            real->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    m_Client.Write(kGfxCmdDrawVBO, GfxDrawVBOItem{m_Cell, channels, firstIndexByte, indexCount, topology,
                                                  firstVertex, vertexCount});
    m_Client.Submit();
}

void ThreadedVBO::DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices,
                                    uint32_t indexCount, int topology, uint32_t firstVertex, uint32_t endVertex,
                                    uint32_t vertexCount)
{
    m_Client.BeforeDrawCall();
    if (!m_Client.IsSerializing())
        return m_Cell->real->DrawCustomIndexed(channels, indices, indexCount, topology, firstVertex, endVertex,
                                               vertexCount);
    m_Client.Write(kGfxCmdDrawCustomIndexed,
                   GfxDrawCustomIndexedItem{m_Cell, channels, indexCount, topology, firstVertex, endVertex,
                                            vertexCount});
    m_Client.m_CurrentQueue->WriteData(indices, indexCount * 2);
}

void ThreadedVBO::Recreate()
{
    if (!m_Client.IsSerializing())
        return m_Cell->real->Recreate();
    m_Client.Write(kGfxCmdRecreateVBO, m_Cell);
}

bool ThreadedVBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (stream < 0 || stream >= kMaxStreams)
        return false;
    // The caller writes into the CPU copy; the unmap sends it.
    return MapStream(out, stream);
}

void ThreadedVBO::UnmapVertexStream(int stream)
{
    // An unmap without a matching map is ignored and sends nothing.
    if (stream < 0 || stream >= kMaxStreams || !IsVertexStreamMapped(stream))
        return;
    UnmapStream(stream);
    // The whole stream is sent, whatever part the caller changed: a stride of 16 and 100 vertices
    // give 1600 bytes.
    const uint32_t size = uint32_t{m_StreamCopy[stream].stride} * static_cast<uint32_t>(GetVertexCount());
    if (!m_Client.IsSerializing())
    {
        VertexStreamData mapped;
        if (m_Cell->real->MapVertexStream(mapped, stream))
        {
            // The real stream's extent may differ from the copy's, so the smaller size is used and
            // neither side is overrun.
            memcpy(mapped.buffer, GetStreamData(stream), std::min(size, mapped.stride * mapped.vertexCount));
            m_Cell->real->UnmapVertexStream(stream);
        }
        return;
    }
    m_Client.Write(kGfxCmdFillVertexStream, m_Cell, int32_t(stream), size);
    m_Client.m_CurrentQueue->WriteData(GetStreamData(stream), size);
}

void ThreadedVBO::SetVertexStreamMode(int stream, int mode)
{
    if (stream < 0 || stream >= kMaxStreams || m_StreamModes[stream] == mode)
        return;
    VBO::SetVertexStreamMode(stream, mode);
    if (!m_Client.IsSerializing())
        return m_Cell->real->SetVertexStreamMode(stream, mode);
    m_Client.Write(kGfxCmdSetVertexStreamMode, m_Cell, int32_t(stream), int32_t(mode));
}

bool ThreadedVBO::IsVertexBufferLost() const
{
    // When serializing, the client's own flag answers, so the call need not wait for the render
    // thread.
    if (!m_Client.IsSerializing() && m_Cell->real != nullptr)
        return m_Cell->real->IsVertexBufferLost();
    return m_VertexLost;
}

void ThreadedVBO::MarkBuffersLost()
{
    // No index copy is retained, so the indices stay lost until UpdateIndexData accepts new ones.
    m_IndexLost = true;
    if (!m_CopyRetained || !HasVertexCopy())
    {
        m_VertexLost = true;
        return;
    }
    // Rebuilds the description from the saved layouts and the copy. It goes through SendVertexData
    // because UpdateVertexData would clear m_CopyRetained; this way the same copy can also serve
    // the next loss.
    VertexBufferData data = {};
    std::memcpy(data.channels, m_ChannelCopy, sizeof(data.channels));
    std::memcpy(data.streams, m_StreamCopy, sizeof(data.streams));
    data.buffer = m_Copy;
    data.dataSize = static_cast<int>(GetUsedSize());
    data.vertexCount = GetVertexCount();
    SendVertexData(data);
}

// Lends arrays that are reused from chunk to chunk and grow only when a request exceeds them, so
// the pointers hold only until the next call. The layout and limits are remembered here because
// ReleaseChunk builds its command from them.
bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode,
                                  void** vertices, void** indices)
{
    m_ChunkLent = true;
    m_DrawMode = drawMode;
    m_ChannelMask = channelMask;
    m_Stride = DefaultVertexStride(channelMask);
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    if (m_Vertices.size() < size_t{maxVertices} * m_Stride)
        m_Vertices.resize(size_t{maxVertices} * m_Stride);
    if (m_Indices.size() < maxIndices)
        m_Indices.resize(maxIndices);
    *vertices = m_Vertices.data();
    if (indices != nullptr)
        *indices = m_Indices.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_ChunkLent = false;
    m_ChunkReady = false;
    // An empty chunk is not queued, and with m_ChunkReady left false the next DrawChunk does
    // nothing. Zero indices count as empty only if some were requested: with m_MaxIndices 0,
    // releasing 4 vertices and 0 indices still sends the vertices.
    if (vertexCount == 0 || (m_MaxIndices != 0 && indexCount == 0))
        return;
    m_ChunkReady = true;
    // No more than the chunk that was lent.
    vertexCount = std::min(vertexCount, m_MaxVertices);
    indexCount = std::min(indexCount, m_MaxIndices);
    m_Client.Write(kGfxCmdFillDynamicChunk,
                   GfxDynamicChunkItem{m_ChannelMask, m_Stride, vertexCount, indexCount, m_DrawMode});
    m_Client.m_CurrentQueue->WriteData(m_Vertices.data(), vertexCount * m_Stride);
    // The item already carries the clamped counts, so the blocks behind it must use the same ones,
    // vertices first.
    if (indexCount != 0)
        m_Client.m_CurrentQueue->WriteData(m_Indices.data(), indexCount * 2);
    m_Client.Submit();
}

void ThreadedDynamicVBO::DrawChunk(const VertexChannelAssigns& channels)
{
    // The flag survives the draw, so one filled chunk can be drawn repeatedly until the next
    // ReleaseChunk.
    if (!m_ChunkReady)
        return;
    m_Client.BeforeDrawCall();
    m_Client.Write(kGfxCmdDrawDynamicChunk, channels);
    m_Client.Submit();
}
