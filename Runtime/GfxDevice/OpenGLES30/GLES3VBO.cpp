/*
 * Keeps mesh vertices and indices in pooled GL buffers and draws from them. GLES3VBO holds an
 * index buffer and a small ring of buffers per vertex stream: draws mark buffers as used, and
 * later writes turn to another buffer when the current one is in flight. It also keeps client
 * copies from which Recreate refills buffers after the context is lost. DynamicGLES3VBO serves one
 * short-lived chunk at a time, in the order GetChunk, writing by the caller, ReleaseChunk,
 * DrawChunk. Both classes turn a shader's channel assignments into an attribute setup just before
 * the draw.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Platform/System/MonotonicClock.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace
{
// The shader input target that feeds each attribute location.
constexpr int kLocationTargets[GLES3VertexAttribSetup::kLocations] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// Texture unit n reads location 3 + n, so unit 7 reads location 10.
constexpr int kTexCoordLocation = 3;
constexpr uint8_t kNoChannel = 0xFF;
constexpr int kColorTarget = 2;
constexpr int kColorChannel = 2;
// Chunks below this many bytes stay in client memory.
constexpr uint32_t kChunkBufferBytes = 1024;

// Indexed by topology. OpenGL ES has no quad primitive, so quads are turned into triangle indices
// before they reach GL.
constexpr GLenum kPrimitives[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};

DataBufferPoolGLES30& Pool()
{
    return DataBufferPoolGLES30::Get();
}

// Takes the pointer by reference and clears it, so giving back the same member twice does nothing
// the second time.
void GiveBack(DataBufferGLES30*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

// The buffer's record is gone with the context: no GL call, not back to the pool.
void Forget(DataBufferGLES30*& buffer)
{
    if (buffer == nullptr)
        return;
    buffer->ForgetName();
    delete buffer;
    buffer = nullptr;
}

GfxDeviceGLES30* Device()
{
    return GfxDeviceGLES30::RealDevice();
}

bool FeedsColorBytes(const VertexChannelAssigns& channels)
{
    // True when the shader reads the colour target and channel 2 feeds it; a colour target fed
    // from another channel does not count.
    return (channels.targetMask & (1u << kColorTarget)) != 0 && channels.channelForTarget[kColorTarget] == kColorChannel;
}

// Locations 3 and up take positions or normals where texture-coordinate generation reads them.
template <typename SetChannel> void AddTexGenInputs(uint32_t present, SetChannel setChannel)
{
    GfxDevice* device = RealGfxDevice();
    if (device == nullptr)
        return;
    // At most 8 units, so the highest location written is 10, the last that kLocationTargets
    // lists.
    const int units = std::min(GetGraphicsCaps().maxFixedFunctionTextureUnits, 8);
    if ((present & 1u) && device->IsPositionRequiredForTexGen())
        for (int unit = 0; unit < units; ++unit)
            if (device->IsPositionRequiredForTexGenUnit(unit))
                setChannel(kTexCoordLocation + unit, 0);
    // Bit 0 of present stands for channel 0 and bit 1 for channel 1. Normals are set after
    // positions, so a unit that asks for both ends with the normal.
    if ((present & 2u) && device->IsNormalRequiredForTexGen())
        for (int unit = 0; unit < units; ++unit)
            if (device->IsNormalRequiredForTexGenUnit(unit))
                setChannel(kTexCoordLocation + unit, 1);
}
}

void FillQuadIndexPattern(uint16_t* out, uint32_t quads)
{
    for (uint32_t quad = 0; quad < quads; ++quad)
    {
        // Quad 1 starts at vertex 4 and yields 5, 6, 4 and 6, 7, 4. Indices have 16 bits, so quad
        // 16383, ending at vertex 65535, is the last that fits.
        const uint16_t b = static_cast<uint16_t>(4 * quad);
        const uint16_t pattern[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                     static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
        std::memcpy(out + 6 * quad, pattern, sizeof(pattern));
    }
}

int GLES3VBO::Stream::Kind() const
{
    return mode == 2 ? kDataBufferVertexDynamic : kDataBufferVertexStatic;
}

int GLES3VBO::IndexKind() const
{
    return m_IndicesDynamic ? kDataBufferIndexDynamic : kDataBufferIndexStatic;
}

GLES3VBO::~GLES3VBO()
{
    // The buffers go back first; leaving the list then keeps a later walk over it from reaching a
    // destroyed object.
    ReleaseBuffers();
    GetListNode().RemoveFromList();
}

void GLES3VBO::ReleaseStreamBuffers(Stream& stream)
{
    for (DataBufferGLES30*& buffer : stream.buffers)
        GiveBack(buffer);
}

void GLES3VBO::ReleaseBuffers()
{
    GiveBack(m_IndexBuffer);
    for (Stream& stream : m_Streams)
    {
        ReleaseStreamBuffers(stream);
        // Assigning an empty vector frees the memory, which clear() would keep.
        stream.retained = std::vector<uint8_t>();
        stream.mapScratch = std::vector<uint8_t>();
    }
}

void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    // Refused data returns before anything is touched, so the mesh keeps its former vertices.
    if (!AcceptsVertexData(data))
        return;
    for (Stream& stream : m_Streams)
    {
        // The whole ring is emptied and new buffers are taken below, so no slot is left with the
        // old layout. The retained copy describes the old vertices and goes too, which means
        // RetainVertexData has to be called after this method.
        ReleaseStreamBuffers(stream);
        stream.retained = std::vector<uint8_t>();
    }
    for (int s = 0; s < kStreams; ++s)
    {
        Stream& stream = m_Streams[s];
        const StreamInfo& info = data.streams[s];
        stream.channelMask = info.channelMask;
        stream.stride = info.stride;
        if (info.channelMask == 0)
            continue;
        const uint32_t bytes = stream.Bytes(data.vertexCount);
        DataBufferGLES30* buffer = Pool().GetBuffer(static_cast<int>(bytes), stream.Kind());
        // Any slot will do, since all are empty now; current need not return to 0.
        stream.buffers[stream.current] = buffer;
        // Without source data a null pointer is passed on, so the stream offset is not added to
        // null.
        buffer->Upload(static_cast<int>(bytes), data.buffer != nullptr ? data.buffer + info.offset : nullptr);
    }
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = data.vertexCount;
    // Fresh data ends the lost state, and draws and maps work again.
    m_VerticesLost = false;
}

void GLES3VBO::RetainVertexData(const VertexBufferData& data)
{
    if (data.buffer == nullptr || !AcceptsVertexData(data))
        return;
    for (int s = 0; s < kStreams; ++s)
    {
        Stream& stream = m_Streams[s];
        const StreamInfo& info = data.streams[s];
        stream.retained.clear();
        // A copy is kept when it matches the stride and vertex count of the last update. A
        // mismatching stream ends with an empty copy, and Recreate then counts its vertices as
        // lost.
        if (info.channelMask == 0 || info.stride != stream.stride || data.vertexCount != m_VertexCount)
            continue;
        const uint8_t* source = data.buffer + info.offset;
        stream.retained.assign(source, source + stream.Bytes(m_VertexCount));
    }
}

void GLES3VBO::UpdateIndexData(const uint16_t* indices, int count)
{
    if (!AcceptsIndexData(IndexBufferData{indices, count, 0}))
        return;
    // Null indices or a count of 0 or less become an empty upload.
    const int bytes = indices != nullptr && count > 0 ? count * 2 : 0;
    // A buffer that pending draws may still read is exchanged for another rather than overwritten;
    // an idle one is reused.
    if (m_IndexBuffer != nullptr && m_IndexBuffer->IsInFlight())
        GiveBack(m_IndexBuffer);
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = Pool().GetBuffer(bytes, IndexKind());
    m_IndexBuffer->Upload(bytes, indices);
    // This client copy is what DrawVBO expands quads from and what Recreate refills the index
    // buffer with.
    m_Indices.assign(indices, indices + bytes / 2);
}

void GLES3VBO::BuildVertexAttribSetup(GLES3VertexAttribSetup& setup, const VertexChannelAssigns& channels) const
{
    setup.enabledMask = 0;
    // Gathers the channels of all streams, so that a channel no stream carries is skipped below.
    uint32_t present = 0;
    for (const Stream& stream : m_Streams)
        present |= stream.channelMask;
    // The mask keeps the stream index within 0 to 3. Format 2 is passed with four components
    // whatever dimension the channel states.
    auto setChannel = [&](int location, int channel) {
        const ChannelInfo& info = m_Channels[channel];
        const Stream& stream = m_Streams[info.stream & 3];
        setup.Set(location, GetStreamBufferName(info.stream & 3), info.offset, info.format,
                  info.format == 2 ? 4 : info.dimension, static_cast<int>(stream.stride));
    };
    for (int location = 0; location < GLES3VertexAttribSetup::kLocations; ++location)
    {
        const int target = kLocationTargets[location];
        const uint8_t channel = channels.channelForTarget[target];
        // A location is left out when the shader does not read its target or the mesh has no
        // channel for it. The range test comes before the last shift, because shifting by a value
        // such as 0xFF is undefined. Location 3, for instance, is looked up as target 5.
        if ((channels.targetMask & (1u << target)) == 0 || channel == kNoChannel || channel >= kVertexChannelCount ||
            (present & (1u << channel)) == 0)
            continue;
        setChannel(location, channel);
    }
    // Runs after the loop, so texture-coordinate generation has the last word on locations 3 and
    // up.
    AddTexGenInputs(present, setChannel);
}

unsigned GLES3VBO::GetStreamBufferName(int stream) const
{
    const DataBufferGLES30* buffer = m_Streams[stream].buffers[m_Streams[stream].current];
    return buffer != nullptr ? buffer->GetName() : 0;
}

unsigned GLES3VBO::GetIndexBufferName() const
{
    return m_IndexBuffer != nullptr ? m_IndexBuffer->GetName() : 0;
}

void GLES3VBO::DrawIndexed(DataBufferGLES30* indexBuffer, const VertexChannelAssigns& channels, int topology,
                           uint32_t indexCount, uint32_t firstIndexByte, uint32_t vertexCount)
{
    GfxDeviceGLES30* device = Device();
    // Lost vertices have no GL buffer: attributes would read client memory at the offsets.
    if (device == nullptr || indexBuffer == nullptr || topology < 0 || topology > 5 || m_VerticesLost)
        return;
    // The colour flag and the topology are set before BeforeDrawCall, and the attributes are
    // applied after it; keep that order.
    device->SetVertexColorsAreBytes(FeedsColorBytes(channels));
    GLESSetDrawTopology(topology);
    device->BeforeDrawCall();
    GLES3VertexAttribSetup setup;
    BuildVertexAttribSetup(setup, channels);
    GLES3ApplyVertexAttribSetup(setup);

    // With an element buffer bound, the pointer argument of glDrawElements is a byte offset into
    // it, which is why firstIndexByte is cast to a pointer.
    GLES3BindElementBuffer(indexBuffer->GetName());
    // The two readings enclose the GL call alone, so they measure the time spent issuing the draw,
    // not the GPU's work.
    const uint64_t start = GetMonotonicTicks();
    glDrawElements(kPrimitives[topology], static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte)));
    const uint64_t end = GetMonotonicTicks();
    device->GetFrameStats().AddDrawCall(static_cast<int>(indexCount), topology, static_cast<int>(vertexCount),
                                        static_cast<int64_t>(end - start));
    // The index buffer stays bound: the next draw from it makes no call.
    for (Stream& stream : m_Streams)
        if (DataBufferGLES30* buffer = stream.buffers[stream.current])
            buffer->MarkUsed();
    // Buffers are marked after the draw, and the writing methods ask IsInFlight before they reuse
    // one.
    indexBuffer->MarkUsed();
}

void GLES3VBO::DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    if (topology != kPrimitiveQuads)
    {
        DrawIndexed(m_IndexBuffer, channels, topology, indexCount, firstIndexByte, vertexCount);
        return;
    }
    // Only quads wholly inside the index copy are expanded.
    const size_t first = firstIndexByte / 2;
    // A start beyond the copy gives 0 instead of wrapping around. With 10 indices and
    // firstIndexByte 4, first is 2 and 8 are available, so an indexCount of 12 draws 2 quads.
    const size_t available = first < m_Indices.size() ? m_Indices.size() - first : 0;
    const uint32_t quads = static_cast<uint32_t>(std::min<size_t>(indexCount, available) / 4);
    std::vector<uint16_t> triangles(6 * static_cast<size_t>(quads));
    for (uint32_t quad = 0; quad < quads; ++quad)
    {
        const uint16_t* q = m_Indices.data() + first + 4 * quad;
        // Corners 0, 1, 2, 3 become triangles 0, 1, 2 and 0, 2, 3, keeping the quad's winding.
        const uint16_t expanded[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
        std::memcpy(triangles.data() + 6 * quad, expanded, sizeof(expanded));
    }
    // Six 16-bit indices make 12 bytes per quad.
    DataBufferGLES30* buffer = Pool().GetBuffer(static_cast<int>(12 * quads), kDataBufferIndexDynamic);
    buffer->Upload(static_cast<int>(12 * quads), triangles.data());
    DrawIndexed(buffer, channels, kPrimitiveTriangles, 6 * quads, 0, vertexCount);
    // The buffer serves this one draw; DrawIndexed has marked it used if it drew, so it can go
    // back at once.
    buffer->Release();
}

void GLES3VBO::DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                                 int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t)
{
    // Takes the same route as expanded quads, through a pooled buffer for one draw. The vertex
    // range feeds the frame statistics alone: firstVertex 10 and endVertex 30 count 20 vertices.
    DataBufferGLES30* buffer = Pool().GetBuffer(static_cast<int>(indexCount * 2), kDataBufferIndexDynamic);
    buffer->Upload(static_cast<int>(indexCount * 2), indices);
    DrawIndexed(buffer, channels, topology, indexCount, 0, endVertex - firstVertex);
    buffer->Release();
}

void GLES3VBO::Recreate()
{
    if (m_IndexBuffer != nullptr)
    {
        // Forgotten rather than given back, since its GL name died with the context. The index
        // copy is kept by each accepted update, so indices can be refilled here.
        Forget(m_IndexBuffer);
        const int bytes = static_cast<int>(m_Indices.size() * 2);
        m_IndexBuffer = Pool().GetBuffer(bytes, IndexKind());
        m_IndexBuffer->Upload(bytes, m_Indices.data());
    }
    for (Stream& stream : m_Streams)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            Forget(buffer);
        // Every slot is empty now, so the ring starts again at slot 0.
        stream.current = 0;
        const uint32_t bytes = stream.Bytes(m_VertexCount);
        if (stream.channelMask == 0 || bytes == 0)
            continue;
        // The copy must match the stream's size exactly. An absent or stale one sets
        // m_VerticesLost, which stops DrawIndexed and MapVertexStream until UpdateVertexData
        // brings new data.
        if (stream.retained.size() != bytes)
        {
            m_VerticesLost = true;
            continue;
        }
        stream.buffers[0] = Pool().GetBuffer(static_cast<int>(bytes), stream.Kind());
        stream.buffers[0]->Upload(static_cast<int>(bytes), stream.retained.data());
    }
    // A stream that could not be rebuilt leaves nothing for the others to draw with.
    if (m_VerticesLost)
        for (Stream& stream : m_Streams)
            ReleaseStreamBuffers(stream);
}

bool GLES3VBO::MapVertexStream(VertexStreamData& out, int s)
{
    if (s < 0 || s >= kStreams || m_Streams[s].channelMask == 0 || m_VerticesLost)
        return false;
    Stream& stream = m_Streams[s];
    const uint32_t bytes = stream.Bytes(m_VertexCount);
    DataBufferGLES30* current = stream.buffers[stream.current];
    // Moves one slot on, wrapping at kRotation, when the GPU may still read the current buffer.
    // The next slot gets a buffer the first time the ring reaches it, so a stream that is never
    // rewritten while in flight keeps one.
    if (current != nullptr && current->IsInFlight())
    {
        stream.current = (stream.current + 1) % kRotation;
        if (stream.buffers[stream.current] == nullptr)
            stream.buffers[stream.current] = Pool().GetBuffer(static_cast<int>(bytes), stream.Kind());
    }
    uint8_t* data = nullptr;
    if (!GetGraphicsCaps().glesBuffersWrittenByMapping)
    {
        // Without mapping the caller writes to client memory, which UnmapVertexStream uploads.
        stream.mapScratch.resize(bytes);
        data = stream.mapScratch.data();
    }
    else
    {
        // Unsynchronized mapping makes GL skip its wait for earlier draws, so the move to another
        // slot above is what keeps their vertices intact. Invalidation discards the old contents,
        // so the caller has to write the whole stream.
        data = static_cast<uint8_t*>(stream.buffers[stream.current]->Map(
            0, static_cast<int>(bytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT));
        if (data == nullptr)
            return false;
    }
    out = {data, stream.channelMask, stream.stride, static_cast<uint32_t>(m_VertexCount)};
    // Lets UnmapVertexStream ignore a call that has no successful map before it.
    stream.mapped = true;
    return true;
}

void GLES3VBO::UnmapVertexStream(int s)
{
    if (s < 0 || s >= kStreams || !m_Streams[s].mapped)
        return;
    Stream& stream = m_Streams[s];
    // current has to be the slot that was mapped, so nothing may turn the ring between map and
    // unmap.
    DataBufferGLES30* buffer = stream.buffers[stream.current];
    if (GetGraphicsCaps().glesBuffersWrittenByMapping)
        buffer->Unmap();
    else
        buffer->Upload(static_cast<int>(stream.Bytes(m_VertexCount)), stream.mapScratch.data());
    stream.mapped = false;
}

int GLES3VBO::GetRuntimeMemorySize() const
{
    // Counts all slots of each ring, not just the current ones; the client copies are left out.
    int size = m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0;
    for (const Stream& stream : m_Streams)
        for (const DataBufferGLES30* buffer : stream.buffers)
            if (buffer != nullptr)
                size += buffer->GetSize();
    return size;
}

unsigned GLES3VBO::GetSkinningOutputBuffer()
{
    Stream& stream = m_Streams[0];
    const int bytes = static_cast<int>(stream.Bytes(m_VertexCount));
    // Storage is reserved without an upload, because the vertices will be written by transform
    // feedback.
    auto takeOutputBuffer = [&]() {
        DataBufferGLES30* buffer = Pool().GetBuffer(bytes, kDataBufferTransformFeedback);
        buffer->EnsureStorage(bytes);
        return buffer;
    };
    DataBufferGLES30*& current = stream.buffers[stream.current];
    // A slot holding an ordinary vertex buffer, or none, is given a transform feedback buffer, so
    // the stream's former vertices leave that slot.
    if (current == nullptr || current->GetKind() != kDataBufferTransformFeedback)
    {
        GiveBack(current);
        current = takeOutputBuffer();
    }
    // Output must not overwrite vertices that pending draws still read, so it goes to the next
    // slot. That slot may hold an ordinary buffer from an earlier map and is exchanged in the same
    // way.
    if (current->IsInFlight())
    {
        stream.current = (stream.current + 1) % kRotation;
        DataBufferGLES30*& next = stream.buffers[stream.current];
        if (next != nullptr && next->GetKind() != kDataBufferTransformFeedback)
            GiveBack(next);
        if (next == nullptr)
            next = takeOutputBuffer();
    }
    // Looked up again, because the reference named current still refers to the slot chosen before
    // the ring moved. Later draws read this slot as the stream's vertices.
    DataBufferGLES30* output = stream.buffers[stream.current];
    output->MarkWritten();
    return output->GetName();
}

// The dynamic buffer

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    // Recreate gives back every buffer and takes no new one, so it serves as the clean-up too.
    Recreate();
}

void DynamicGLES3VBO::ReleaseBuffers()
{
    // The kept buffers stay; a chunk's own (uploaded) buffers go back to the pool.
    if (m_VertexBuffer != m_KeptVertexBuffer)
        GiveBack(m_VertexBuffer);
    if (m_IndexBuffer != m_KeptIndexBuffer)
        GiveBack(m_IndexBuffer);
    // Clearing these pointers ends the chunk; a kept buffer stays reachable through its own
    // member. The zero vertex count below makes DrawChunk return at once.
    m_VertexBuffer = m_IndexBuffer = nullptr;
    m_DrawMode = 0;
    m_ChannelMask = m_Stride = m_VertexCount = m_IndexCount = 0;
}

void DynamicGLES3VBO::Recreate()
{
    // Has to come first. Once the kept pointers are null, ReleaseBuffers would take a chunk
    // pointer to the same buffer for the chunk's own and release it twice.
    ReleaseBuffers();
    GiveBack(m_KeptVertexBuffer);
    GiveBack(m_KeptIndexBuffer);
    GiveBack(m_QuadIndexBuffer);
}

void* DynamicGLES3VBO::MapKept(DataBufferGLES30*& kept, uint32_t bytes, int kind)
{
    // The kept buffer is replaced when too small and otherwise reused, so it settles at the
    // largest chunk asked for.
    if (kept != nullptr && kept->GetSize() < static_cast<int>(bytes))
        GiveBack(kept);
    if (kept == nullptr)
        kept = Pool().GetBuffer(static_cast<int>(bytes), kind);
    // Explicit flushing lets ReleaseChunk hand over just the part that was written, often less
    // than the maximum mapped here.
    const uint32_t access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT;
    return kept->Map(0, static_cast<int>(bytes), access);
}

bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode,
                               void** vertices, void** indices)
{
    // The former chunk ends here, even if the new one fails.
    ReleaseBuffers();
    const uint32_t stride = DefaultVertexStride(channelMask);
    // Rounds up to a multiple of 64: 10 vertices of 28 bytes take 280, which becomes 320.
    const uint32_t vertexBytes = (maxVertices * stride + 63) & ~63u;
    const uint32_t indexBytes = (maxIndices * 2 + 63) & ~63u;
    const bool mapping = GetGraphicsCaps().glesBuffersWrittenByMapping;
    // The rounded size decides: 1000 bytes become 1024 and are mapped, while 960 stay in client
    // memory. Vertices and indices are judged separately, so one may be mapped and the other not.
    const bool vertexBuffer = mapping && vertexBytes >= kChunkBufferBytes;
    const bool indexBuffer = mapping && indexBytes >= kChunkBufferBytes;
    if (vertexBuffer)
    {
        *vertices = MapKept(m_KeptVertexBuffer, vertexBytes, kDataBufferVertexDynamic);
        m_VertexBuffer = m_KeptVertexBuffer;
    }
    else
    {
        if (m_VertexMemory.size() < vertexBytes)
            m_VertexMemory.resize(vertexBytes);
        // For an empty chunk the caller's pointer is left as it was, so it must not be used.
        if (vertexBytes > 0)
            *vertices = m_VertexMemory.data();
    }
    if (indexBuffer)
    {
        *indices = MapKept(m_KeptIndexBuffer, indexBytes, kDataBufferIndexDynamic);
        m_IndexBuffer = m_KeptIndexBuffer;
    }
    else
    {
        // m_IndexMemory counts 16-bit elements, hence the factor of 2 against bytes.
        if (m_IndexMemory.size() * 2 < indexBytes)
            m_IndexMemory.resize(indexBytes / 2);
        if (maxIndices > 0)
            *indices = m_IndexMemory.data();
    }
    m_DrawMode = drawMode;
    m_ChannelMask = channelMask;
    m_Stride = stride;
    // A refused map leaves nothing to write into.
    const bool vertexOk = !vertexBuffer || *vertices != nullptr;
    const bool indexOk = !indexBuffer || *indices != nullptr;
    if (!vertexOk || !indexOk)
    {
        // Resets the vertex count too, so a DrawChunk after a failed GetChunk draws nothing.
        ReleaseBuffers();
        return false;
    }
    return true;
}

void DynamicGLES3VBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    // Works with the counts really written, which must not exceed the maxima given to GetChunk.
    const uint32_t vertexBytes = (vertexCount * m_Stride + 63) & ~63u;
    if (m_VertexBuffer != nullptr)
    {
        // The map asked for explicit flushing, so without this call before Unmap the written bytes
        // would be undefined to GL.
        m_VertexBuffer->FlushMappedRange(0, static_cast<int>(vertexBytes));
        m_VertexBuffer->Unmap();
    }
    else if (vertexCount * m_Stride >= kChunkBufferBytes)
    {
        // Reached when the chunk was written to client memory but is large enough for a buffer.
        // This one belongs to the chunk, and ReleaseBuffers gives it back.
        m_VertexBuffer = Pool().GetBuffer(static_cast<int>(vertexBytes), kDataBufferVertexDynamic);
        // The rounded size is capped at the vector's size, so the upload does not read past its
        // end.
        m_VertexBuffer->UploadRange(0, static_cast<int>(std::min<size_t>(vertexBytes, m_VertexMemory.size())),
                                    m_VertexMemory.data());
    }
    const uint32_t indexBytes = (indexCount * 2 + 63) & ~63u;
    if (m_IndexBuffer != nullptr)
    {
        m_IndexBuffer->FlushMappedRange(0, static_cast<int>(indexBytes));
        m_IndexBuffer->Unmap();
    }
    else if (indexCount * 2 >= kChunkBufferBytes)
    {
        m_IndexBuffer = Pool().GetBuffer(static_cast<int>(indexBytes), kDataBufferIndexDynamic);
        m_IndexBuffer->UploadRange(0, static_cast<int>(std::min<size_t>(indexBytes, m_IndexMemory.size() * 2)),
                                   m_IndexMemory.data());
    }
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
}

DataBufferGLES30* DynamicGLES3VBO::GetQuadIndexBuffer(uint32_t vertexCount)
{
    const uint32_t quads = vertexCount / 4;
    const int bytes = static_cast<int>(12 * quads);
    // The pattern for few quads is the beginning of the pattern for many, so a larger buffer
    // serves as it is. 10 vertices hold 2 whole quads and need 24 bytes.
    if (m_QuadIndexBuffer != nullptr && m_QuadIndexBuffer->GetSize() >= bytes)
        return m_QuadIndexBuffer;
    std::vector<uint16_t> indices(6 * static_cast<size_t>(quads));
    FillQuadIndexPattern(indices.data(), quads);
    if (m_QuadIndexBuffer != nullptr && m_QuadIndexBuffer->IsInFlight())
        GiveBack(m_QuadIndexBuffer);
    if (m_QuadIndexBuffer == nullptr)
        m_QuadIndexBuffer = Pool().GetBuffer(bytes, kDataBufferIndexStatic);
    m_QuadIndexBuffer->Upload(bytes, indices.data());
    return m_QuadIndexBuffer;
}

void DynamicGLES3VBO::DrawChunk(const VertexChannelAssigns& channels)
{
    GfxDeviceGLES30* device = Device();
    if (m_VertexCount == 0 || device == nullptr)
        return;
    const unsigned bufferName = m_VertexBuffer != nullptr ? m_VertexBuffer->GetName() : 0;
    // Attributes take offsets from 0 in a buffer, or real addresses when the vertices stayed in
    // client memory. Adding base to each channel's offset covers both.
    const uintptr_t base = m_VertexBuffer != nullptr ? 0 : reinterpret_cast<uintptr_t>(m_VertexMemory.data());
    uint32_t offsets[kVertexChannelCount] = {};
    // Channels lie in ascending order within a vertex, and absent ones take no room. With channels
    // 0 and 2 present, channel 2 starts right after channel 0.
    for (uint32_t channel = 0, offset = 0; channel < kVertexChannelCount; ++channel)
        if (m_ChannelMask & (1u << channel))
        {
            offsets[channel] = offset;
            offset += kDefaultVertexChannelSize[channel];
        }
    GLES3VertexAttribSetup setup;
    auto setChannel = [&](int location, int channel) {
        const int format = kDefaultVertexChannelFormat[channel];
        setup.Set(location, bufferName, base + offsets[channel], format,
                  format == 2 ? 4 : kDefaultVertexChannelDimension[channel], static_cast<int>(m_Stride));
    };
    for (int location = 0; location < GLES3VertexAttribSetup::kLocations; ++location)
    {
        const int target = kLocationTargets[location];
        const uint8_t channel = channels.channelForTarget[target];
        if ((channels.targetMask & (1u << target)) == 0 || channel >= kVertexChannelCount ||
            (m_ChannelMask & (1u << channel)) == 0)
            continue;
        setChannel(location, channel);
    }
    AddTexGenInputs(m_ChannelMask, setChannel);

    // Maps the draw mode to a topology: the quads of mode 2 count as triangles (0), mode 3 as a
    // strip (1), mode 4 as lines (3).
    static constexpr int kModeTopology[7] = {0, 1, 0, 1, 3, 5, 0};
    if (m_DrawMode >= 0 && m_DrawMode <= 6)
        GLESSetDrawTopology(kModeTopology[m_DrawMode]);
    device->SetVertexColorsAreBytes(FeedsColorBytes(channels));
    device->BeforeDrawCall();
    GLES3ApplyVertexAttribSetup(setup);

    // Indices in client memory are read only while no index buffer is bound.
    const void* indices = nullptr;
    GLES3BindElementBuffer(m_IndexBuffer != nullptr ? m_IndexBuffer->GetName() : 0);
    if (m_IndexBuffer == nullptr && !m_IndexMemory.empty())
        indices = m_IndexMemory.data();
    const GLsizei v = static_cast<GLsizei>(m_VertexCount);
    const GLsizei i = static_cast<GLsizei>(m_IndexCount);
    int primitives = 0;
    switch (m_DrawMode)
    {
    case 0:
    case 6:
        glDrawElements(GL_TRIANGLES, i, GL_UNSIGNED_SHORT, indices);
        primitives = i / 3;
        break;
    case 1:
        // Mode 1 draws the vertices in order and ignores the chunk's indices; 4 vertices make 2
        // triangles.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, v);
        primitives = v - 2;
        break;
    case 2:
    {
        DataBufferGLES30* quads = GetQuadIndexBuffer(m_VertexCount);
        // Replaces the element buffer bound above, since quads use the shared pattern and not the
        // chunk's indices. 8 vertices give 12 indices and 4 triangles.
        GLES3BindElementBuffer(quads->GetName());
        glDrawElements(GL_TRIANGLES, (v / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        quads->MarkUsed();
        primitives = v / 2;
        break;
    }
    case 3:
        glDrawElements(GL_TRIANGLE_STRIP, i, GL_UNSIGNED_SHORT, indices);
        // A strip of fewer than 2 indices would give a negative count, hence the floor of 0.
        primitives = std::max(i - 2, 0);
        break;
    case 4:
        glDrawElements(GL_LINES, i, GL_UNSIGNED_SHORT, indices);
        primitives = i;
        break;
    case 5:
        glDrawElements(GL_POINTS, i, GL_UNSIGNED_SHORT, indices);
        primitives = 2 * i;
        break;
    default: break;
    }
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->MarkUsed();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->MarkUsed();
    device->GetFrameStats().AddDraw(primitives, static_cast<int>(m_VertexCount), 0);
}
