/*
 * Turns mesh and per-frame geometry into Metal draw calls. Each draw path binds its vertex
 * buffers, fetches a matching vertex descriptor from the device's cache, binds the default stream
 * when that descriptor reads it, and lets MetalPrepareDraw decide whether the encoder call may
 * follow. Meshes keep one buffer per stream plus an index buffer, while dynamic geometry is
 * appended to the ring slot of the current frame. A dynamic chunk goes through GetChunk,
 * ReleaseChunk and DrawChunk in that order, and BeginFrame must not come between them, because the
 * saved offsets belong to the slot current at GetChunk.
 */
#include "Runtime/GfxDevice/Metal/MetalVBO.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalIndexRing.h"
#include "Runtime/GfxDevice/Metal/MetalStateObjects.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kTopologyQuads = 2;
// 16380 quads use 65520 vertices, so the highest index is 65519 and still fits in 16 bits.
const uint32_t kQuadIndexBufferQuads = 16380;
const char* const kDrawIndexed = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:";
const char* const kDraw = "drawPrimitives:vertexStart:vertexCount:";

metal::Id Encoder()
{
    return GetMetalContext().renderEncoder;
}

// Adds to the frame statistics of the current device; without a device nothing is counted.
void CountDraw(int primitives, uint32_t vertices)
{
    if (GfxDeviceMetal* device = CurrentMetalDevice())
        device->GetFrameStats().AddDraw(primitives, static_cast<int>(vertices), 0);
}
}

// The "new" selectors return an owned reference, which the autorelease hands to the pool, so a
// caller that keeps the buffer must take its own reference, as MetalUpdateBuffer does through
// Replace. Options 0 is Metal's shared storage mode, which lets the CPU write through "contents"
// later.
metal::Id MetalNewBuffer(const void* bytes, int32_t length)
{
    metal::Id device = GetMetalContext().device;
    metal::Id buffer = bytes != nullptr ? metal::Send(device, "newBufferWithBytes:length:options:", {bytes, length, 0})
                                        : metal::Send(device, "newBufferWithLength:options:", {length, 0});
    metal::Autorelease(buffer);
    return buffer;
}

// A buffer of exactly the requested length is reused and overwritten in place; any other length
// gets a new buffer, even a smaller one. With null bytes and an unchanged length, the old contents
// stay as they are.
void MetalUpdateBuffer(metal::Id& buffer, bool forceNew, const void* bytes, int32_t length, int32_t* outLength)
{
    if (buffer == nullptr || forceNew || metal::AsInteger(metal::Send(buffer, "length")) != length)
        metal::Replace(buffer, MetalNewBuffer(bytes, length));
    else if (bytes != nullptr)
        std::memcpy(metal::Send(buffer, "contents"), bytes, static_cast<size_t>(length));
    // The length is read back from the buffer instead of copied from the argument, so a failed
    // allocation reports 0.
    if (outLength != nullptr)
        *outLength = buffer != nullptr ? static_cast<int32_t>(metal::AsInteger(metal::Send(buffer, "length"))) : 0;
}

MetalVBO::~MetalVBO()
{
    for (metal::Id& buffer : m_StreamBuffers)
        metal::Release(buffer);
    metal::Release(m_IndexBuffer);
}

// Strides are packed one byte per stream, with stream 0 lowest: strides of 32 and 12 give 0x0C20.
// BindStreams passes this value to the descriptor cache and GetRuntimeMemorySize unpacks it, so it
// has to match the buffers made here.
void MetalVBO::UpdateVertexData(const VertexBufferData& data)
{
    if (!AcceptsVertexData(data))
        return;
    m_Layout.strides = 0;
    for (int stream = 0; stream < 4; ++stream)
    {
        m_Streams[stream] = data.streams[stream];
        const int32_t size = int32_t(data.streams[stream].stride) * data.vertexCount;
        // A stream without stride or vertices gives up its buffer, and its stride byte stays 0, so
        // no vertex layout is made for it.
        if (size > 0 && data.vertexCount > 0)
        {
            // Without source data the buffer is still sized, so that a caller can fill it through
            // MapVertexStream.
            MetalUpdateBuffer(m_StreamBuffers[stream], false,
                              data.buffer != nullptr ? data.buffer + data.streams[stream].offset : nullptr, size, nullptr);
            m_Layout.strides |= uint32_t(data.streams[stream].stride) << (8 * stream);
        }
        else
            metal::Release(m_StreamBuffers[stream]);
    }
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        m_Layout.channels[channel] = {info.stream, info.offset, info.format, info.dimension};
    }
    // A negative count becomes 0, which keeps the unsigned count in MapVertexStream and the memory
    // size sensible.
    m_VertexCount = std::max(data.vertexCount, 0);
}

void MetalVBO::UpdateIndexData(const uint16_t* indices, int count)
{
    if (!AcceptsIndexData(IndexBufferData{indices, count, 0}))
        return;
    if (indices == nullptr || count <= 0)
    {
        metal::Release(m_IndexBuffer);
        m_IndexByteLength = 0;
        return;
    }
    // Two bytes per index, so 36 indices make 72 bytes. If the allocation fails the stored length
    // becomes 0, and DrawVBO then returns without drawing.
    MetalUpdateBuffer(m_IndexBuffer, false, indices, count * 2, &m_IndexByteLength);
}

// Makes the encoder ready for a draw from this buffer's streams; on false the caller must not
// issue its draw. The descriptor refers to stream n as buffer n + 1, and it depends on the current
// texgen masks as well as on the layout, so it is looked up for each draw.
bool MetalVBO::BindStreams(const VertexChannelAssigns& channels)
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (device == nullptr)
        return false;
    for (int stream = 0; stream < 4; ++stream)
        if (m_StreamBuffers[stream] != nullptr)
            MetalSetVertexStreamBuffer(*device, m_StreamBuffers[stream], 0, stream);
    const MetalVertexDescriptor layout =
        device->GetVertexDescriptors().GetForLayout(channels, m_Layout, device->GetTexGenMasks());
    if (layout.usesDefaultStream)
        MetalBindDefaultVertexStream(*device);
    return MetalPrepareDraw(*device, layout.descriptor != nullptr ? &layout : nullptr, channels);
}

void MetalVBO::DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                       uint32_t, uint32_t vertexCount)
{
    // An empty index buffer is an ordinary case and returns silently; indices without their
    // buffers are logged below.
    if (m_IndexByteLength == 0)
        return;
    if (m_StreamBuffers[0] == nullptr || m_IndexBuffer == nullptr)
    {
        LogPrintf("metal: VB or IB is null\n");
        return;
    }
    // The range must lie inside the index buffer.
    if (firstIndexByte % 2 != 0 || uint64_t(firstIndexByte) + uint64_t(indexCount) * 2 > uint64_t(m_IndexByteLength))
    {
        // The sum is taken in 64 bits so that a large count cannot wrap past the test. With 72
        // index bytes, a start at byte 60 allows 6 indices (60 + 12 = 72), while 9 would reach 78
        // and are refused.
        ErrorString("metal: index range outside the index buffer; draw skipped");
        return;
    }
    if (!BindStreams(channels))
        return;
    // Metal has no quad primitive, so the indices are read back through the CPU pointer of the
    // shared buffer and rewritten as triangles. The helper returns the count that goes into the
    // statistics.
    if (topology == kTopologyQuads)
    {
        const uint8_t* contents = static_cast<const uint8_t*>(metal::Send(m_IndexBuffer, "contents"));
        const int triangles = MetalDrawQuadIndices(Encoder(), reinterpret_cast<const uint16_t*>(contents + firstIndexByte),
                                                   static_cast<int>(indexCount));
        CountDraw(triangles, vertexCount);
        return;
    }
    // The range test bounds both the count and the offset by a 32-bit signed length, so the casts
    // to int keep their values.
    metal::Send(Encoder(), kDrawIndexed,
                {MetalPrimitiveType(topology), int(indexCount), kMetalIndexTypeUInt16, m_IndexBuffer, int(firstIndexByte)});
    CountDraw(GetPrimitiveCount(int(indexCount), topology), vertexCount);
}

// Copies the caller's indices into the dynamic ring and draws them with this buffer's vertices, so
// the caller's array is not needed after the call.
void MetalVBO::DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                                 int topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    if (m_StreamBuffers[0] == nullptr)
    {
        LogPrintf("metal: VB is null\n");
        return;
    }
    // Tested while still unsigned, before the count is cast to int for the ring.
    if (indexCount > uint32_t(MetalDynamicIndexRing::kMaxIndices))
    {
        ErrorString("metal: a custom-indexed draw of more than 64000 indices is refused");
        return;
    }
    if (indices == nullptr || indexCount == 0)
        return;
    uint16_t* ring = MetalDynamicIndexRing::Allocate(static_cast<int>(indexCount));
    if (ring == nullptr)
        return;
    std::memcpy(ring, indices, size_t(indexCount) * 2);
    if (!BindStreams(channels))
        return;
    // Quads come as triangle indices from the caller.
    metal::Send(Encoder(), kDrawIndexed,
                {topology == kTopologyQuads ? kMetalPrimitiveTriangle : MetalPrimitiveType(topology), int(indexCount),
                 kMetalIndexTypeUInt16, MetalDynamicIndexRing::CurrentBuffer(), MetalDynamicIndexRing::CurrentOffset()});
    // Advance takes bytes where Allocate took a number of indices. It comes after the draw because
    // CurrentOffset has to name the start of these indices when the draw is encoded; a failed
    // BindStreams returns without advancing.
    MetalDynamicIndexRing::Advance(static_cast<int32_t>(indexCount) * 2);
    CountDraw(GetPrimitiveCount(int(indexCount), topology), vertexCount);
}

// Lends the CPU address of the stream's buffer. The pointer is good only while that buffer is
// kept: an UpdateVertexData with another size replaces it. On failure the output is left
// untouched.
bool MetalVBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (stream < 0 || stream >= 4 || m_StreamBuffers[stream] == nullptr)
    {
        LogPrintf("metal: attempt to map null vertex buffer\n");
        return false;
    }
    out.buffer = static_cast<uint8_t*>(metal::Send(m_StreamBuffers[stream], "contents"));
    out.channelMask = m_Streams[stream].channelMask;
    out.stride = m_Streams[stream].stride;
    out.vertexCount = static_cast<uint32_t>(m_VertexCount);
    return true;
}

// Sums the packed strides and multiplies by the vertex count. Strides 32 and 12 with 100 vertices
// and 72 index bytes give 72 + 100 * 44 = 4472.
int MetalVBO::GetRuntimeMemorySize() const
{
    int strides = 0;
    for (int stream = 0; stream < 4; ++stream)
        strides += (m_Layout.strides >> (8 * stream)) & 0xFF;
    return m_IndexByteLength + m_VertexCount * strides;
}

DynamicMetalVBO::DynamicMetalVBO(int32_t vertexBytes, int32_t indexBytes, int32_t frame)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        MetalRingMakeBuffer(m_VertexRing[slot], vertexBytes);
        MetalRingMakeBuffer(m_IndexRing[slot], indexBytes);
    }
    BeginFrame(frame);
}

DynamicMetalVBO::~DynamicMetalVBO()
{
    metal::Release(m_QuadIndexBuffer);
    for (int slot = 0; slot < 3; ++slot)
    {
        metal::Release(m_VertexRing[slot].buffer);
        metal::Release(m_IndexRing[slot].buffer);
    }
}

// Frames take the three slots in turn: frame 7 uses slot 1, last used by frame 4. The frame number
// must not be negative, because the remainder indexes the ring arrays.
void DynamicMetalVBO::BeginFrame(int32_t frame)
{
    m_CurrentSlot = frame % 3;
    MetalRingBeginFrame(m_VertexRing[m_CurrentSlot], frame);
    MetalRingBeginFrame(m_IndexRing[m_CurrentSlot], frame);
}

bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode,
                               void** vertices, void** indices)
{
    // Cleared first, so that after a refusal DrawChunk finds no chunk and does nothing.
    m_ChannelMask = 0;
    const uint32_t stride = DefaultVertexStride(channelMask);
    // A request for 0 vertices still reserves room for 8. The product is 64-bit so that the size
    // limit is tested on the true value.
    const uint64_t vertexBytes = uint64_t(stride) * (maxVertices == 0 ? 8 : maxVertices);
    // Quads draw through the shared quad index buffer of 16,380 quads; sizes a 32-bit ring offset
    // cannot hold are refused too.
    if ((drawMode == 2 && maxVertices > kMaxQuadVertices) || vertexBytes > (1u << 30) || maxIndices > (1u << 29))
    {
        ErrorString("metal: dynamic chunk too large; nothing lent");
        return false;
    }
    m_ChunkLent = true;
    m_DrawMode = drawMode;
    m_ChannelMask = channelMask;
    m_Stride = stride;
    MetalRingBuffer& vertexSlot = m_VertexRing[m_CurrentSlot];
    uint8_t* vertexMemory = MetalRingReserve(vertexSlot, static_cast<int32_t>(vertexBytes));
    // Read after the reserve, so that it is the offset at which the returned memory starts. The
    // write offset itself moves only in ReleaseChunk, once the used size is known.
    m_LastVertexOffset = vertexSlot.writeOffset;
    if (vertices != nullptr)
        *vertices = vertexMemory;
    uint8_t* indexMemory = nullptr;
    // Modes 1 (strip) and 2 (quads) draw without caller indices, so for them the caller's index
    // pointer is not written.
    if (maxIndices != 0 && drawMode != 1 && drawMode != 2)
    {
        MetalRingBuffer& indexSlot = m_IndexRing[m_CurrentSlot];
        indexMemory = MetalRingReserve(indexSlot, static_cast<int32_t>(maxIndices * 2));
        m_LastIndexOffset = indexSlot.writeOffset;
        if (indices != nullptr)
            *indices = indexMemory;
    }
    // If either reservation fails the whole chunk is withdrawn, even though one of the output
    // pointers may already have been set.
    if (vertexMemory == nullptr || (maxIndices != 0 && drawMode != 1 && drawMode != 2 && indexMemory == nullptr))
    {
        m_ChunkLent = false;
        m_ChannelMask = 0;
        return false;
    }
    return true;
}

// Takes the counts really written, which must not exceed those asked for in GetChunk. An empty
// chunk clears the mask and leaves the write offsets alone, so the next chunk reuses the space.
void DynamicMetalVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_ChunkLent = false;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    if (vertexCount == 0 || (indexCount == 0 && m_DrawMode != 1 && m_DrawMode != 2))
    {
        m_ChannelMask = 0;
        return;
    }
    // Until this point the lent bytes lie beyond the write offset, so another reservation in the
    // same slot, such as DrawImmediate makes, must not happen while a chunk is lent.
    m_VertexRing[m_CurrentSlot].writeOffset += MetalRingAlign(static_cast<int32_t>(m_Stride * vertexCount));
    m_IndexRing[m_CurrentSlot].writeOffset += MetalRingAlign(static_cast<int32_t>(2 * indexCount));
}

// Built on first use and then shared by all quad draws of this object. Each quad becomes two
// triangles: quad 1 starts at vertex 4 and gives 5, 6, 4 and 6, 7, 4.
metal::Id DynamicMetalVBO::QuadIndexBuffer()
{
    if (m_QuadIndexBuffer != nullptr)
        return m_QuadIndexBuffer;
    std::vector<uint16_t> indices(kQuadIndexBufferQuads * 6);
    for (uint32_t quad = 0; quad < kQuadIndexBufferQuads; ++quad)
    {
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        const uint16_t pattern[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
        std::copy(pattern, pattern + 6, indices.data() + quad * 6);
    }
    metal::Replace(m_QuadIndexBuffer, MetalNewBuffer(indices.data(), int32_t(indices.size() * 2)));
    return m_QuadIndexBuffer;
}

// Vertices beyond the last whole quad are dropped: 10 vertices draw 2 quads with 12 indices. The
// indices count from vertex 0, so the stream must be bound at the offset where the quads start.
void DynamicMetalVBO::DrawQuads(uint32_t vertexCount)
{
    const uint32_t quads = std::min(vertexCount / 4, kQuadIndexBufferQuads);
    if (quads != 0)
        metal::Send(Encoder(), kDrawIndexed, {kMetalPrimitiveTriangle, int(quads * 6), kMetalIndexTypeUInt16, QuadIndexBuffer(), 0});
}

void DynamicMetalVBO::DrawChunk(const VertexChannelAssigns& channels)
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (m_ChannelMask == 0 || m_ChunkLent || device == nullptr)
        return;
    // Binding at the chunk's own offset makes its first vertex number 0, which the indices and the
    // vertexStart of 0 rely on.
    MetalSetVertexStreamBuffer(*device, m_VertexRing[m_CurrentSlot].buffer, m_LastVertexOffset, 0);
    const MetalVertexDescriptor layout =
        device->GetVertexDescriptors().GetForChannelMask(channels, m_ChannelMask, device->GetTexGenMasks());
    if (layout.usesDefaultStream)
        MetalBindDefaultVertexStream(*device);
    if (!MetalPrepareDraw(*device, layout.descriptor != nullptr ? &layout : nullptr, channels))
        return;
    const int vertices = int(m_VertexCount);
    const int indices = int(m_IndexCount);
    metal::Id indexBuffer = m_IndexRing[m_CurrentSlot].buffer;
    int primitives = 0;
    auto indexed = [&](int primitiveType) {
        metal::Send(Encoder(), kDrawIndexed, {primitiveType, indices, kMetalIndexTypeUInt16, indexBuffer, m_LastIndexOffset});
    };
    switch (m_DrawMode)
    {
    case 0:
    case 6: indexed(kMetalPrimitiveTriangle); primitives = indices / 3; break;
    case 1:
        metal::Send(Encoder(), kDraw, {kMetalPrimitiveTriangleStrip, 0, vertices});
        primitives = std::max(vertices - 2, 0);
        break;
    // Two triangles per quad is one for every two vertices: 8 vertices count as 4.
    case 2: DrawQuads(m_VertexCount); primitives = vertices / 2; break;
    case 3: indexed(kMetalPrimitiveTriangleStrip); primitives = std::max(indices - 2, 0); break;
    case 4: indexed(kMetalPrimitiveLine); primitives = indices / 2; break;
    case 5: indexed(kMetalPrimitivePoint); primitives = indices; break;
    default: indexed(kMetalPrimitiveTriangle); break;
    }
    CountDraw(primitives, m_VertexCount);
}

// Copies, binds and draws in one call. It leaves the saved chunk offsets and counts alone, so a
// released chunk can still be drawn afterwards.
void DynamicMetalVBO::DrawImmediate(int mode, int texcoordCount, const VertexChannelAssigns& channels,
                                    uint32_t vertexCount, const void* vertices)
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (device == nullptr || vertexCount == 0 || vertices == nullptr)
        return;
    const int32_t bytes = static_cast<int32_t>(vertexCount) * kMetalImmediateVertexStride;
    MetalRingBuffer& slot = m_VertexRing[m_CurrentSlot];
    uint8_t* memory = MetalRingReserve(slot, bytes);
    if (memory == nullptr)
        return;
    // Saved before the write offset moves past the copied vertices, since the draw has to start at
    // the old position.
    const int32_t offset = slot.writeOffset;
    std::memcpy(memory, vertices, static_cast<size_t>(bytes));
    slot.writeOffset += MetalRingAlign(bytes);
    MetalSetVertexStreamBuffer(*device, slot.buffer, offset, 0);
    const MetalVertexDescriptor layout =
        device->GetVertexDescriptors().GetForImmediate(texcoordCount, channels.sourceMask, device->GetTexGenMasks());
    if (layout.usesDefaultStream)
        MetalBindDefaultVertexStream(*device);
    if (!MetalPrepareDraw(*device, layout.descriptor != nullptr ? &layout : nullptr, channels))
        return;
    const int count = static_cast<int>(vertexCount);
    int primitives = 0;
    switch (mode)
    {
    case 0: metal::Send(Encoder(), kDraw, {kMetalPrimitiveTriangle, 0, count}); primitives = count / 3; break;
    case 1: metal::Send(Encoder(), kDraw, {kMetalPrimitiveTriangleStrip, 0, count}); primitives = std::max(count - 2, 0); break;
    case 2: DrawQuads(vertexCount); primitives = count / 2; break;
    case 3: metal::Send(Encoder(), kDraw, {kMetalPrimitiveLine, 0, count}); primitives = count / 2; break;
    default: break;
    }
    CountDraw(primitives, vertexCount);
}
