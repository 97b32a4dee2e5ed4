/*
 * Holds geometry in GL buffers or client memory and draws it, for lasting meshes and for
 * short-lived chunks. GLES2VBO uploads its streams on update and draws through DrawInternal, which
 * turns vertex channels into attribute pointers. DynamicGLES2VBO lends scratch memory in GetChunk,
 * fixes the channel pointers in ReleaseChunk and draws in DrawChunk, in that order. Both share
 * GLES2SetupVertexAttributes and a file-wide record of the bound buffers, which stays true only
 * while binds go through GLES2BindBuffer. In draws a buffer name of zero stands for client memory.
 */
#include "Runtime/GfxDevice/OpenGLES20/GLES2VBO.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace
{
// Channels number the arrays in the vertex data, targets number the inputs they feed. Colour is 2
// in both, but the two values index different tables.
constexpr int kColorChannel = 2;
constexpr int kColorTarget = 2;
constexpr unsigned kTexCoordLocation = 3;
// The vertex input targets this device feeds and their attribute locations: position, colour,
// normal, then texture coordinates 0 to 7.
constexpr int kTargets[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// Indexed by target: target 5 maps to location 3 and target 12 to location 10. Entries 0 and 4 are
// fillers, since kTargets names neither.
constexpr unsigned kTargetLocation[13] = {0, 0, 1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10};
// Indexed by topology without a check, so the draw methods refuse values outside 0 to 5 first.
constexpr GLenum kPrimitiveModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                       GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
// The layout of a dynamic chunk's channels. It must agree with the channel sizes ReleaseChunk adds
// up, or attributes would read into their neighbours.
constexpr uint8_t kChunkComponents[kVertexChannelCount] = {3, 3, 4, 2, 2, 4};
constexpr GLenum kChunkTypes[kVertexChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};

// What the device's binds last named, by target; ~0 when unknown (no buffer has that name).
constexpr GLuint kUnknownBuffer = ~0u;
GLuint s_BoundArrayBuffer = kUnknownBuffer;
GLuint s_BoundElementBuffer = kUnknownBuffer;

GfxDeviceGLES20* Device()
{
    return dynamic_cast<GfxDeviceGLES20*>(RealGfxDevice());
}

// Render-thread work on another thread's behalf may not keep pointers into the caller's memory.
bool RenderingIsThreaded()
{
    return CurrentGfxDevice() != RealGfxDevice();
}

// GL memory is recorded under the buffer's name with the top two bits set.
const void* GLES2BufferTrackerKey(GLuint name)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(name | 0xC0000000u));
}

// Called after each glBufferData. The old record goes first because a reallocated buffer keeps its
// name, and with it its key.
void TrackBuffer(GLuint name, size_t bytes, const void* owner)
{
    AllocationTracker::Unregister(GLES2BufferTrackerKey(name));
    AllocationTracker::Register(GLES2BufferTrackerKey(name), bytes, owner, __FILE__, __LINE__);
}

// The record must go first: its key is made from the name, which GLES2DeleteBuffer sets to zero.
void DeleteTrackedBuffer(GLuint& name)
{
    if (name == 0)
        return;
    AllocationTracker::Unregister(GLES2BufferTrackerKey(name));
    GLES2DeleteBuffer(name);
}

// The buffer died with its context: its record goes, no GL call.
void ForgetTrackedBuffer(GLuint& name)
{
    if (name != 0)
        AllocationTracker::Unregister(GLES2BufferTrackerKey(name));
    name = 0;
}

// 0 for a format GL cannot take.
GLenum ChannelType(uint8_t format)
{
    switch (format)
    {
    case 0: return GL_FLOAT;
    // The half float constant of the ES 2.0 extension differs from the one in ES 3.0, so the value
    // comes from the capabilities.
    case 1: return GetGraphicsCaps().glesHalfFloatType;
    case 2: return GL_UNSIGNED_BYTE;
    case 3: return GL_BYTE;
    default: return 0;
    }
}

// True only when the colour input is fed by the vertex colours themselves; a colour target fed by
// another channel does not count.
bool FeedsColorChannel(const VertexChannelAssigns& channels)
{
    return (channels.targetMask & (1u << kColorTarget)) != 0 && channels.channelForTarget[kColorTarget] == kColorChannel;
}

// Null when the extension table or the entry itself is absent, so callers test the result before
// calling it.
template <typename Function> Function EntryPoint(void* GLESExtensionFunctions::*entry)
{
    return gGLESExtensionFunctions != nullptr ? reinterpret_cast<Function>(gGLESExtensionFunctions->*entry) : nullptr;
}

// The texgen units' attributes read positions (channel 0) or normals (channel 1).
uint32_t AddTexGenInputs(GfxDeviceGLES20& device, const VertexChannelAssigns& channels, const GLES2VertexArrays& arrays,
                         uint32_t enabled)
{
    // Capped at 8 because there are eight texture coordinate locations, 3 to 10.
    const int units = std::min(GetGraphicsCaps().maxTextureImageUnits, 8);
    for (int channel = 0; channel < 2; ++channel)
    {
        const bool any = channel == 0 ? device.IsPositionRequiredForTexGen() : device.IsNormalRequiredForTexGen();
        if (!any || (channels.sourceMask & (1u << channel)) == 0 || arrays.components[channel] == 0)
            continue;
        for (int unit = 0; unit < units; ++unit)
        {
            const bool wanted = channel == 0 ? device.IsPositionRequiredForTexGenUnit(unit)
                                             : device.IsNormalRequiredForTexGenUnit(unit);
            if (!wanted)
                continue;
            // Unit 2, for example, writes location 5, replacing whatever pointer the mesh's own
            // texture coordinates set there.
            const GLuint location = kTexCoordLocation + static_cast<GLuint>(unit);
            glVertexAttribPointer(location, arrays.components[channel], arrays.types[channel], GL_FALSE,
                                  arrays.strides[channel], arrays.pointers[channel]);
            enabled |= 1u << location;
        }
    }
    return enabled;
}
} // namespace

// Skips binds that would change nothing. Targets other than the two recorded ones go to GL each
// time. A direct glBindBuffer elsewhere would make the record stale and a needed bind could be
// skipped.
void GLES2BindBuffer(unsigned target, unsigned buffer)
{
    GLuint* bound = target == GL_ARRAY_BUFFER           ? &s_BoundArrayBuffer
                    : target == GL_ELEMENT_ARRAY_BUFFER ? &s_BoundElementBuffer
                                                        : nullptr;
    if (bound != nullptr)
    {
        if (*bound == buffer)
            return;
        *bound = buffer;
    }
    glBindBuffer(target, buffer);
}

void GLES2DeleteBuffer(unsigned& buffer)
{
    if (buffer == 0)
        return;
    // GL may hand out a deleted name again. If the record still held it, binding the new buffer
    // would look redundant and be skipped.
    for (GLuint* bound : {&s_BoundArrayBuffer, &s_BoundElementBuffer})
        if (*bound == buffer)
            *bound = kUnknownBuffer;
    glDeleteBuffers(1, &buffer);
    buffer = 0;
}

// With both entries unknown the next bind of either target reaches GL, which is needed after a
// context change or after binds made elsewhere.
void GLES2ForgetBufferBindings()
{
    s_BoundArrayBuffer = s_BoundElementBuffer = kUnknownBuffer;
}

// glVertexAttribPointer captures the current GL_ARRAY_BUFFER, so the caller must bind the vertex
// buffer first, or 0 when the pointers are client addresses. missingChannels has a bit for each
// channel to leave off.
void GLES2SetupVertexAttributes(GfxDeviceGLES20& device, const VertexChannelAssigns& channels,
                                const GLES2VertexArrays& arrays, uint32_t missingChannels)
{
    uint32_t enabled = 0;
    for (int target : kTargets)
    {
        if ((channels.targetMask & (1u << target)) == 0)
            continue;
        const int channel = channels.channelForTarget[target];
        if (channel < 0 || channel >= kVertexChannelCount || (missingChannels & (1u << channel)) != 0)
            continue;
        const GLenum type = arrays.types[channel];
        // Colour bytes must reach the shader as 0 to 1 and signed bytes as -1 to 1; without
        // normalization a colour byte of 255 would arrive as 255.0.
        const bool normalized = target == kColorTarget || type == GL_BYTE;
        const GLuint location = kTargetLocation[target];
        glVertexAttribPointer(location, arrays.components[channel], type, normalized ? GL_TRUE : GL_FALSE,
                              arrays.strides[channel], arrays.pointers[channel]);
        enabled |= 1u << location;
    }
    // Runs after the loop on purpose, so that texture coordinate generation has the last word on
    // its locations. The mask it returns has one bit per attribute location.
    enabled = AddTexGenInputs(device, channels, arrays, enabled);
    device.SetEnabledVertexAttribArrays(enabled);
}

GLES2VBO::GLES2VBO()
{
    m_VertexUsage = m_IndexUsage = GL_STATIC_DRAW;
}

GLES2VBO::~GLES2VBO()
{
    DeleteBuffers();
    GetListNode().RemoveFromList();
}

// Client arrays are used only if all four conditions hold; 1024 bytes of vertices still qualify,
// 1025 do not. With threaded rendering the data always goes into GL.
bool GLES2VBO::UseGLVertexBuffer() const
{
    return !(IsDynamic() && !RenderingIsThreaded() && GetGraphicsCaps().glesClientArraysForDynamicVertices &&
             m_UsedSize <= 1024);
}

// The limit counts indices, not bytes: 512 indices are 1024 bytes.
bool GLES2VBO::UseGLIndexBuffer() const
{
    return !(m_IndicesDynamic && !RenderingIsThreaded() && GetGraphicsCaps().glesClientArraysForDynamicVertices &&
             m_Indices.size() <= 512);
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& data)
{
    const uint32_t oldSize = m_UsedSize;
    bool staticOnly = true;
    // One stream in use with a non-zero mode is enough to require a CPU copy of the whole layout.
    for (int s = 0; s < kMaxStreams; ++s)
        if (data.streams[s].channelMask != 0 && m_StreamModes[s] != 0)
            staticOnly = false;
    // Either call sets the new layout and m_UsedSize. LayOutAllStreams is chosen when the source
    // can be uploaded directly, without a copy in between; on failure the buffers stay as they
    // are.
    if (!(staticOnly && data.buffer != nullptr ? LayOutAllStreams(data) : BufferAllStreams(data)))
        return;
    m_CopyRetained = false;
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    // The GL store is reallocated only when the data grew: going from 4000 to 3000 bytes rewrites
    // the front of the existing store. The source is passed along only when no copy was made.
    UpdateVertexBuffer(m_UsedSize > oldSize, HasVertexCopy() ? nullptr : &data);
}

// Keeps a CPU copy of vertices that are already uploaded, so the count must match the current one.
// The flag stops UpdateVertexBuffer from freeing the copy and lasts until the next
// UpdateVertexData.
void GLES2VBO::RetainVertexData(const VertexBufferData& data)
{
    if (data.buffer == nullptr || data.vertexCount != m_VertexCount || !BufferAllStreams(data))
        return;
    m_CopyRetained = true;
}

void GLES2VBO::UpdateVertexBuffer(bool grown, const VertexBufferData* source)
{
    const bool dynamic = IsDynamic();
    int first = 0, count = 0;
    bool full = grown;
    // Works out which buffers to create. The first upload creates one, or kRotation for dynamic
    // data; a static mesh turned dynamic gets the others added; one turned static gives up the
    // extras. New buffers have no store yet, hence full.
    if (m_VertexBuffers[0] == 0)
    {
        count = dynamic ? kRotation : 1;
        full = true;
    }
    else if (m_VertexBuffers[1] == 0 && dynamic)
    {
        first = 1;
        count = kRotation - 1;
        full = true;
    }
    else if (m_VertexBuffers[1] != 0 && !dynamic)
    {
        DeleteTrackedBuffer(m_VertexBuffers[1]);
        DeleteTrackedBuffer(m_VertexBuffers[2]);
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_VerticesInGL = UseGLVertexBuffer();
    m_CurrentBuffer = 0;
    // Small dynamic data stays in m_Copy and is drawn from there. Leaving before glGenBuffers
    // keeps the names at zero, so a later switch to GL allocates in full.
    if (!m_VerticesInGL)
        return;

    if (count > 0)
        glGenBuffers(count, m_VertexBuffers + first);
    // Without a copy the source goes in whole when it is laid out as the copy would be, else
    // stream by stream.
    const uint8_t* whole = m_Copy;
    bool byStream = false;
    if (source != nullptr && source->buffer != nullptr)
    {
        // The source may go in with one call only if it is at least m_UsedSize bytes long and each
        // stream in use starts at the same offset in both layouts. A negative dataSize counts as
        // 0.
        bool sameLayout = m_UsedSize <= static_cast<uint32_t>(std::max(source->dataSize, 0));
        for (int s = 0; s < kMaxStreams; ++s)
            if (m_StreamCopy[s].channelMask != 0 && m_StreamCopy[s].offset != source->streams[s].offset)
                sameLayout = false;
        whole = sameLayout ? source->buffer : nullptr;
        byStream = !sameLayout;
    }
    GfxDeviceGLES20* device = Device();
    // Each buffer of the rotation gets the same vertices, so when MapVertexStream moves on and
    // rewrites a single stream, the other streams in that buffer are already there.
    for (int index = 0; index < (dynamic ? kRotation : 1); ++index)
    {
        GLES2BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[index]);
        // When going stream by stream, whole is null, so this only reserves the store; the loop
        // below fills it.
        if (full)
        {
            glBufferData(GL_ARRAY_BUFFER, m_UsedSize, whole, m_VertexUsage);
            TrackBuffer(m_VertexBuffers[index], m_UsedSize, this);
        }
        else if (!byStream)
            glBufferSubData(GL_ARRAY_BUFFER, 0, m_UsedSize, whole);
        if (byStream)
            for (int s = 0; s < kMaxStreams; ++s)
                if (m_StreamCopy[s].channelMask != 0)
                    glBufferSubData(GL_ARRAY_BUFFER, m_StreamCopy[s].offset,
                                    GLsizeiptr{m_StreamCopy[s].stride} * m_VertexCount,
                                    source->buffer + source->streams[s].offset);
        if (device != nullptr)
        {
            device->GetFrameStats().vertexBufferUploads += 1;
            device->GetFrameStats().vertexBufferUploadBytes += static_cast<int32_t>(m_UsedSize);
        }
    }
    // GL now holds the static vertices, so the copy is given up. The price is that Recreate cannot
    // restore them after a context loss.
    if (!HasStreamWithMode(1) && !dynamic && !m_CopyRetained)
        FreeVertexCopy();
    // With a buffer left bound, a later glVertexAttribPointer given a client address would take it
    // as an offset.
    GLES2BindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& data)
{
    if (!AcceptsIndexData(data))
        return;
    // The indices are always kept on the CPU as well: quad conversion, client-side drawing and
    // Recreate all read m_Indices.
    if (data.indices != nullptr && data.count > 0)
        m_Indices.assign(data.indices, data.indices + data.count);
    else
        m_Indices.clear();
    UpdateIndexBuffer();
}

void GLES2VBO::UpdateIndexBuffer()
{
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_IndicesInGL = UseGLIndexBuffer();
    // Deleting the buffer also sets its name to zero, which is how DrawVBO knows to read m_Indices
    // directly.
    if (!m_IndicesInGL)
    {
        DeleteTrackedBuffer(m_IndexBuffer);
        return;
    }
    const uint32_t bytes = static_cast<uint32_t>(m_Indices.size() * sizeof(uint16_t));
    if (m_IndexBuffer == 0)
        glGenBuffers(1, &m_IndexBuffer);
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, m_Indices.empty() ? nullptr : m_Indices.data(), m_IndexUsage);
    TrackBuffer(m_IndexBuffer, bytes, this);
    if (GfxDeviceGLES20* device = Device())
    {
        device->GetFrameStats().indexBufferUploads += 1;
        device->GetFrameStats().indexBufferUploadBytes += static_cast<int32_t>(bytes);
    }
    m_IndexBufferBytes = bytes;
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLES2VBO::DrawVBO(const VertexChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    const uint32_t firstIndex = firstIndexByte / sizeof(uint16_t);
    // The count is compared with what remains after firstIndex, not added to it, so a huge count
    // cannot wrap. With 600 indices and firstIndex 300, a count of 400 is refused.
    if (topology < 0 || topology > 5 || firstIndex > m_Indices.size() || indexCount > m_Indices.size() - firstIndex)
        return;
    const GLuint vertexBuffer = m_VerticesInGL ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (topology == kPrimitiveQuads)
    {
        // Converted from the copy on the CPU into the dynamic buffer's index scratch: a buffer of
        // each mesh's triangles would double its index memory for a topology few meshes use.
        GfxDeviceGLES20* device = Device();
        if (device == nullptr)
            return;
        // Four indices become two triangles, that is six indices or 12 bytes. Ten indices give 2
        // quads and 24 bytes, and the last two are ignored.
        const int quads = static_cast<int>(indexCount / 4);
        const uint32_t bytes = static_cast<uint32_t>(quads) * 12;
        auto* triangles = static_cast<uint16_t*>(GLES2AcquireDynamicChunk(
            static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO()), GL_ELEMENT_ARRAY_BUFFER, bytes, false));
        DynamicVBO::CopyQuadIndices(triangles, quads * 12, m_Indices.data() + firstIndex, quads);
        GLES2ReleaseDynamicChunk(bytes, false);
        // The triangles lie in client memory, so index buffer 0 is passed. GL reads them during
        // the draw call, which leaves the scratch free for reuse afterwards.
        DrawInternal(vertexBuffer, 0, channels, triangles, static_cast<uint32_t>(quads) * 6, kPrimitiveTriangles,
                     vertexCount);
        return;
    }
    // With an index buffer bound GL takes this argument as a byte offset, without one as an
    // address.
    const void* indices = m_IndexBuffer != 0 ? reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte))
                                             : static_cast<const void*>(m_Indices.data() + firstIndex);
    DrawInternal(vertexBuffer, m_IndexBuffer, channels, indices, indexCount, topology, vertexCount);
}

void GLES2VBO::DrawCustomIndexed(const VertexChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                                 int topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    // Quads are refused since the caller's indices go to GL as they are, and ES 2.0 has no quad
    // primitive.
    if (topology < 0 || topology > 5 || topology == kPrimitiveQuads)
        return;
    DrawInternal(m_VerticesInGL ? m_VertexBuffers[m_CurrentBuffer] : 0, 0, channels, indices, indexCount, topology,
                 vertexCount);
}

void GLES2VBO::DrawInternal(unsigned vertexBuffer, unsigned indexBuffer, const VertexChannelAssigns& channels,
                            const void* indices, uint32_t indexCount, int topology, uint32_t vertexCount)
{
    GfxDeviceGLES20* device = Device();
    // Lost vertices (a lost context, or a static copy freed) have nothing to point at.
    if (device == nullptr || (vertexBuffer == 0 && !HasVertexCopy()) || indexCount == 0)
        return;
    uint32_t present = 0;
    // A channel the shader wants but no stream carries goes into missing, so its attribute is left
    // disabled and not pointed at unrelated bytes.
    for (const StreamInfo& stream : m_Streams)
        present |= stream.channelMask;
    uint32_t missing = channels.sourceMask & ~present;

    GLES2VertexArrays arrays;
    uint32_t offsets[kVertexChannelCount], strides[kVertexChannelCount];
    GetAllChannelOffsets(offsets, strides);
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = m_ChannelCopy[channel];
        if (info.dimension == 0)
            continue;
        const GLenum type = ChannelType(info.format);
        if (type == 0)
        {
            // Logged once per buffer, and the attribute left off: GL refuses type 0.
            if (!m_InvalidFormatLogged)
                ErrorString("Vertex channel has invalid type for GLES");
            m_InvalidFormatLogged = true;
            missing |= 1u << channel;
            continue;
        }
        // Same offsets, two meanings: relative to the start of the bound buffer, or added to the
        // copy's address when drawing from client memory.
        arrays.pointers[channel] = vertexBuffer != 0 ? reinterpret_cast<const void*>(static_cast<uintptr_t>(offsets[channel]))
                                                     : static_cast<const void*>(m_Copy + offsets[channel]);
        arrays.strides[channel] = static_cast<int>(strides[channel]);
        // Byte colours are packed as four bytes, so four components are read whatever dimension
        // the channel states.
        arrays.components[channel] = info.format == 2 ? 4 : info.dimension;
        arrays.types[channel] = type;
    }

    device->SetVertexColorsPresent(FeedsColorChannel(channels));
    // Both binds must precede the attribute setup and the draw, since GL interprets the pointers
    // and indices by what is bound at that moment.
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    GLES2BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    GLES2SetupVertexAttributes(*device, channels, arrays, missing);
    GLESSetDrawTopology(topology);
    device->BeforeDrawCall();
    // The ticks enclose the GL call alone, so the statistic is the CPU time spent submitting, not
    // the GPU's drawing time.
    const uint64_t start = GetMonotonicTicks();
    glDrawElements(kPrimitiveModes[topology], static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
    const uint64_t end = GetMonotonicTicks();
    device->GetFrameStats().AddDrawCall(static_cast<int>(indexCount), topology, static_cast<int>(vertexCount),
                                        static_cast<int64_t>(end - start));
}

bool GLES2VBO::MapVertexStream(VertexStreamData& out, int stream)
{
    if (stream < 0 || stream >= kMaxStreams)
        return false;
    // Dynamic data moves on to the next buffer, so that the write does not have to wait for the
    // GPU to finish with the one drawn last. Later draws use this buffer too.
    m_CurrentBuffer = IsDynamic() ? (m_CurrentBuffer + 1) % kRotation : 0;
    const uint32_t offset = m_StreamCopy[stream].offset;
    const uint32_t bytes = uint32_t{m_StreamCopy[stream].stride} * static_cast<uint32_t>(m_VertexCount);
    // True when this stream is all the buffer holds: 100 vertices of stride 32 at offset 0 fill a
    // buffer of 3200 bytes. A second stream in the buffer makes it false.
    const bool whole = offset == 0 && bytes == m_UsedSize;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLuint buffer = m_VertexBuffers[m_CurrentBuffer];
    // glMapBufferOES can only map the entire buffer, so it is used just for a stream that fills
    // it. Otherwise the CPU copy is lent out, and UnmapVertexStream uploads it.
    if (!m_VerticesInGL || buffer == 0 || m_StreamCopy[stream].channelMask == 0 ||
        !(caps.glesHasMapBufferRange || (whole && caps.glesHasMapBuffer)))
        return MapStream(out, stream);

    GLES2BindBuffer(GL_ARRAY_BUFFER, buffer);
    uint8_t* mapped = nullptr;
    if (caps.glesHasMapBufferRange)
    {
        auto mapRange = EntryPoint<PFNGLMAPBUFFERRANGEEXTPROC>(&GLESExtensionFunctions::mapBufferRange);
        // Invalidating spares the driver from preserving old contents, so the writer must fill the
        // whole stream. With other streams in the buffer only this range is given up, or their
        // vertices would be lost.
        const GLbitfield access =
            GL_MAP_WRITE_BIT_EXT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT_EXT : GL_MAP_INVALIDATE_RANGE_BIT_EXT);
        if (mapRange != nullptr)
            mapped = static_cast<uint8_t*>(mapRange(GL_ARRAY_BUFFER, offset, bytes, access));
    }
    else
    {
        auto map = EntryPoint<PFNGLMAPBUFFEROESPROC>(&GLESExtensionFunctions::mapBuffer);
        if (map != nullptr)
            if (uint8_t* start = static_cast<uint8_t*>(map(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)))
                mapped = start + offset;
    }
    // The copy has not been touched yet at this point, so a failed mapping loses no vertices.
    if (mapped == nullptr)
    {
        GLES2BindBuffer(GL_ARRAY_BUFFER, 0);
        return false;
    }
    out.buffer = mapped;
    out.channelMask = m_StreamCopy[stream].channelMask;
    out.stride = m_StreamCopy[stream].stride;
    out.vertexCount = static_cast<uint32_t>(m_VertexCount);
    // The mapped GL buffer holds the new vertices; the copy would be stale from now on.
    FreeVertexCopy();
    m_StreamMapped[stream] = 1;
    // Records that the mapping came from glMapBufferOES, so that UnmapVertexStream can tell it
    // from a lent CPU copy on devices without range mapping.
    m_WholeBufferMapped = whole && caps.glesHasMapBuffer && !caps.glesHasMapBufferRange;
    return true;
}

void GLES2VBO::UnmapVertexStream(int stream)
{
    if (stream < 0 || stream >= kMaxStreams)
        return;
    m_StreamMapped[stream] = 0;
    // Vertices in client memory need no upload: DrawInternal reads the copy the caller just wrote.
    if (!m_VerticesInGL || m_VertexBuffers[m_CurrentBuffer] == 0)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLES2BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
    if (caps.glesHasMapBufferRange || (caps.glesHasMapBuffer && m_WholeBufferMapped))
    {
        if (auto unmap = EntryPoint<PFNGLUNMAPBUFFEROESPROC>(&GLESExtensionFunctions::unmapBuffer))
            unmap(GL_ARRAY_BUFFER);
    }
    else if (HasVertexCopy())
        glBufferSubData(GL_ARRAY_BUFFER, 0, m_UsedSize, m_Copy);
    GLES2BindBuffer(GL_ARRAY_BUFFER, 0);
    m_WholeBufferMapped = false;
}

// For use after the context is gone: the old names mean nothing in a new context and could even
// belong to other objects there, so they are zeroed and not deleted.
void GLES2VBO::MarkBuffersLost()
{
    for (GLuint& name : m_VertexBuffers)
        ForgetTrackedBuffer(name);
    ForgetTrackedBuffer(m_IndexBuffer);
    if (!m_VerticesInGL)
    {
        FreeVertexCopy();
        m_VerticesInGL = true;
    }
    m_IndicesInGL = true;
}

void GLES2VBO::Recreate()
{
    MarkBuffersLost();
    // Vertices come back only if a CPU copy survived; otherwise DrawInternal skips the mesh until
    // new data arrives. Passing true forces full allocation of the new stores.
    if (HasVertexCopy() && m_UsedSize > 0)
        UpdateVertexBuffer(true);
    // A non-zero size means the indices were in GL before, and m_Indices still holds them.
    if (m_IndexBufferBytes > 0)
        UpdateIndexBuffer();
}

void GLES2VBO::DeleteBuffers()
{
    for (GLuint& name : m_VertexBuffers)
        DeleteTrackedBuffer(name);
    DeleteTrackedBuffer(m_IndexBuffer);
    GLES2BindBuffer(GL_ARRAY_BUFFER, 0);
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

DynamicGLES2VBO::DynamicGLES2VBO()
{
    // Both sizes are in bytes, so the index scratch starts with room for 2048 indices.
    GrowVertexScratch(8096);
    GrowIndexScratch(4096);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    FreeLabelled(m_VertexScratch, kMemDynamicGeometry);
    FreeLabelled(m_IndexScratch, kMemDynamicGeometry);
    DeleteTrackedBuffer(m_QuadIndexBuffer);
    FreeLabelled(m_QuadIndices, kMemDynamicGeometry);
}

namespace
{
// Areas only grow, and growing discards the contents: the old block is freed before the new one is
// allocated. Pointers from an earlier call are invalid once a larger size is asked for.
template <typename T> T* Grow(T*& area, uint32_t& capacity, uint32_t size)
{
    if (capacity < size)
    {
        FreeLabelled(area, kMemDynamicGeometry);
        capacity = size;
        area = static_cast<T*>(AllocLabelled(size, kMemDynamicGeometry, 32, __FILE__, __LINE__));
    }
    return area;
}

// 1 and 1024 both give 1024, and 1025 gives 2048. Sums near the top of the 32-bit range would
// wrap, which GetChunk rules out by its size limit.
uint32_t RoundUpTo1024(uint32_t bytes)
{
    return (bytes + 1023u) & ~1023u;
}
} // namespace

// The scratch areas are plain memory and survive a context loss. Only the quad index buffer is
// forgotten, and DrawChunk rebuilds it on the next quad draw.
void DynamicGLES2VBO::Recreate()
{
    ForgetTrackedBuffer(m_QuadIndexBuffer);
}

uint8_t* DynamicGLES2VBO::GrowVertexScratch(uint32_t size)
{
    return Grow(m_VertexScratch, m_VertexCapacity, size);
}

uint16_t* DynamicGLES2VBO::GrowIndexScratch(uint32_t size)
{
    return Grow(m_IndexScratch, m_IndexCapacity, size);
}

// The memory is the same scratch that GetChunk lends, so taking indices here overwrites those of a
// chunk not yet drawn. Targets other than the two buffer kinds give null.
void* GLES2AcquireDynamicChunk(DynamicGLES2VBO& chunks, unsigned target, uint32_t bytes, bool)
{
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return chunks.GrowIndexScratch(bytes);
    if (target == GL_ARRAY_BUFFER)
        return chunks.GrowVertexScratch(bytes);
    return nullptr;
}

// There is nothing to give back, as the scratch stays allocated for the next user.
unsigned GLES2ReleaseDynamicChunk(uint32_t, bool)
{
    return 0;
}

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode,
                               void** vertices, void** indices)
{
    m_ChunkLent = true;
    m_DrawMode = drawMode;
    m_ChannelMask = channelMask;
    m_Stride = DefaultVertexStride(channelMask);
    // 64-bit sums: a caller's wild counts must not wrap into a small area.
    const uint64_t vertexBytes = uint64_t{m_Stride} * (maxVertices != 0 ? maxVertices : 8u);
    const uint64_t indexBytes = uint64_t{maxIndices} * 2u;
    if (vertexBytes > 0x7fff0000u || indexBytes > 0x7fff0000u)
    {
        // An empty mask makes DrawChunk return early, so a refused chunk draws nothing.
        m_ChannelMask = 0;
        return false;
    }
    *vertices = GrowVertexScratch(RoundUpTo1024(static_cast<uint32_t>(vertexBytes)));
    // Modes 1 and 2 take no indices from the caller, and *indices is then left untouched. For the
    // others, 600 indices need 1200 bytes and get 2048.
    if (maxIndices != 0 && drawMode != 1 && drawMode != 2)
        *indices = GrowIndexScratch(RoundUpTo1024(static_cast<uint32_t>(indexBytes)));
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_ChunkLent = false;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    // A chunk without vertices, or without indices in a mode that needs them, is marked empty
    // through its mask.
    const bool indexed = m_DrawMode != 1 && m_DrawMode != 2;
    if (vertexCount == 0 || (indexed && indexCount == 0))
        m_ChannelMask = 0;
    uint32_t offset = 0;
    // Vertices are interleaved with their channels in ascending order, and absent channels take no
    // room: with channels 0 and 2 present, 2 starts right behind 0. The pointers address the first
    // vertex, and m_Stride leads to the next.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        m_ChannelPointers[channel] = nullptr;
        if (m_ChannelMask & (1u << channel))
        {
            m_ChannelPointers[channel] = m_VertexScratch + offset;
            offset += kDefaultVertexChannelSize[channel];
        }
    }
}

void DynamicGLES2VBO::DrawChunk(const VertexChannelAssigns& channels)
{
    GfxDeviceGLES20* device = Device();
    if (m_ChannelMask == 0 || device == nullptr || m_DrawMode < 0 || m_DrawMode > 6)
        return;
    const bool quads = m_DrawMode == 2;
    // Quads beyond the shared index buffer's 16,380 are not drawn.
    const uint32_t vertexCount = quads ? std::min(m_VertexCount / 4 * 4, kQuadCount * 4) : m_VertexCount;
    // The quad indices follow a fixed pattern, so one static buffer serves all quad chunks. It is
    // built on first use, and the CPU array is kept to refill it after a context loss.
    if (quads && m_QuadIndexBuffer == 0)
    {
        if (m_QuadIndices == nullptr)
        {
            m_QuadIndices = static_cast<uint16_t*>(
                AllocLabelled(kQuadCount * 12, kMemDynamicGeometry, 32, __FILE__, __LINE__));
            FillQuadIndexPattern(m_QuadIndices, kQuadCount);
        }
        glGenBuffers(1, &m_QuadIndexBuffer);
        GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadCount * 12, m_QuadIndices, GL_STATIC_DRAW);
        TrackBuffer(m_QuadIndexBuffer, kQuadCount * 12, this);
    }
    // The channel pointers are addresses in the vertex scratch, which GL accepts only while no
    // array buffer is bound.
    GLES2BindBuffer(GL_ARRAY_BUFFER, 0);
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads ? m_QuadIndexBuffer : 0);

    // Maps the draw mode to a topology: quads and modes 0 and 6 are triangles, mode 3 is a strip
    // like mode 1, mode 4 is lines and mode 5 points.
    static const int kTopology[7] = {0, 1, 0, 1, 3, 5, 0};
    GLESSetDrawTopology(kTopology[m_DrawMode]);
    device->SetVertexColorsPresent((m_ChannelMask & (1u << kColorChannel)) != 0);
    device->BeforeDrawCall();
    GLES2VertexArrays arrays;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        arrays.pointers[channel] = m_ChannelPointers[channel];
        arrays.strides[channel] = static_cast<int>(m_Stride);
        arrays.components[channel] = kChunkComponents[channel];
        arrays.types[channel] = kChunkTypes[channel];
    }
    // Channels the shader reads but the chunk lacks have null pointers, so they are passed as
    // missing and never enabled.
    GLES2SetupVertexAttributes(*device, channels, arrays, channels.sourceMask & ~m_ChannelMask);

    const GLsizei vertices = static_cast<GLsizei>(vertexCount), indices = static_cast<GLsizei>(m_IndexCount);
    const uint64_t start = GetMonotonicTicks();
    int primitives = 0;
    switch (m_DrawMode)
    {
    case 1:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        // A strip of n vertices has n - 2 triangles; the maximum keeps one or two vertices from
        // counting as negative.
        primitives = std::max(vertices - 2, 0);
        break;
    case 2:
        // Ten vertices were cut to 8, which makes 2 quads: 8 / 2 * 3 = 12 indices and 8 / 2 = 4
        // triangles. The null pointer is offset 0 in the bound quad index buffer.
        glDrawElements(GL_TRIANGLES, vertices / 2 * 3, GL_UNSIGNED_SHORT, nullptr);
        primitives = vertices / 2;
        break;
    case 3:
        glDrawElements(GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, m_IndexScratch);
        primitives = std::max(indices - 2, 0);
        break;
    case 4:
        glDrawElements(GL_LINES, indices, GL_UNSIGNED_SHORT, m_IndexScratch);
        primitives = indices / 2;
        break;
    case 5:
        glDrawElements(GL_POINTS, indices, GL_UNSIGNED_SHORT, m_IndexScratch);
        primitives = indices;
        break;
    default:
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, m_IndexScratch);
        primitives = indices / 3;
        break;
    }
    const uint64_t end = GetMonotonicTicks();
    device->GetFrameStats().AddDraw(primitives, vertices, static_cast<int64_t>(end - start));
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
