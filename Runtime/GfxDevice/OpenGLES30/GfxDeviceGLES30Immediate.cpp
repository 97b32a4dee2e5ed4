// The OpenGL ES 3.0 device's immediate mode: vertices collected one at a time and drawn with one
// call, from client memory when the batch is small and from a pooled buffer otherwise.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
// An index buffer for 512 quads needs indices up to 512 * 4 - 1 = 2047, which fit in 16 bits. A
// quad batch must not hold more quads; the flush in ImmediateVertex keeps it to 511.
constexpr int kQuadIndexBufferQuads = 512;
constexpr int kQuadIndexBufferBytes = kQuadIndexBufferQuads * 6 * 2;
// Batches below this many bytes are drawn from client memory.
constexpr size_t kClientMemoryBytes = 2048;
constexpr size_t kFlushVertexCount = 2043;
constexpr int kStride = sizeof(ImmediateVertexGLES30);

// Clamping comes first because converting a float too large for a byte is undefined. The fraction
// is cut off, not rounded: 0.5 becomes 127.5 and is stored as 127.
uint8_t ColorByte(float component)
{
    return static_cast<uint8_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

// The pattern never changes, so one buffer serves all quad batches until InvalidateState releases
// it or a context loss drops it.
DataBufferGLES30* MakeQuadIndexBuffer()
{
    std::vector<uint16_t> indices(kQuadIndexBufferQuads * 6);
    FillQuadIndexPattern(indices.data(), kQuadIndexBufferQuads);
    DataBufferGLES30* buffer = DataBufferPoolGLES30::Get().GetBuffer(kQuadIndexBufferBytes, kDataBufferIndexStatic);
    buffer->Upload(kQuadIndexBufferBytes, indices.data());
    return buffer;
}
}

void GfxDeviceGLES30::ImmediateBegin(int topology)
{
    m_ImmediateKind = topology;
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES30::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    // Long batches are split before the new vertex is stored, and at a multiple of the primitive's
    // size: quads go out at 2044 vertices (511 quads), triangles at 2046, the first multiple of 3
    // above 2043. ImmediateEnd leaves m_ImmediateVertex alone, so the current normal, colour and
    // texture coordinates carry over.
    if (count > kFlushVertexCount && count % (m_ImmediateKind == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        ImmediateEnd();
        ImmediateBegin(m_ImmediateKind);
    }
    m_ImmediateVertex.position[0] = x;
    m_ImmediateVertex.position[1] = y;
    m_ImmediateVertex.position[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateVertex);
}

void GfxDeviceGLES30::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateVertex.normal[0] = x;
    m_ImmediateVertex.normal[1] = y;
    m_ImmediateVertex.normal[2] = z;
}

void GfxDeviceGLES30::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateVertex.color[0] = ColorByte(r);
    m_ImmediateVertex.color[1] = ColorByte(g);
    m_ImmediateVertex.color[2] = ColorByte(b);
    m_ImmediateVertex.color[3] = ColorByte(a);
}

void GfxDeviceGLES30::ImmediateTexCoordAll(float x, float y, float z)
{
    const int sets = std::clamp(GetGraphicsCaps().maxTexCoords, 0, 32);
    for (int unit = 0; unit < sets; ++unit)
    {
        m_ImmediateVertex.texCoords[unit][0] = x;
        m_ImmediateVertex.texCoords[unit][1] = y;
        m_ImmediateVertex.texCoords[unit][2] = z;
    }
}

void GfxDeviceGLES30::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateVertex.texCoords[unit][0] = x;
    m_ImmediateVertex.texCoords[unit][1] = y;
    m_ImmediateVertex.texCoords[unit][2] = z;
}

void GfxDeviceGLES30::ImmediateEnd()
{
    const size_t count = m_ImmediateVertices.size();
    if (count == 0)
        return;
    const size_t bytes = count * kStride;
    DataBufferGLES30* vertexBuffer = nullptr;
    // The base is a client address or, once the vertices are in a buffer, offset zero within it;
    // the member offsets below are added to either. A client address must stay valid until the
    // draw, so the vector is cleared only at the end.
    uintptr_t base = reinterpret_cast<uintptr_t>(m_ImmediateVertices.data());
    if (bytes >= kClientMemoryBytes)
    {
        vertexBuffer = DataBufferPoolGLES30::Get().GetBuffer(static_cast<int>(bytes), kDataBufferVertexDynamic);
        vertexBuffer->UploadRange(0, static_cast<int>(bytes), m_ImmediateVertices.data());
        base = 0;
    }
    if (m_ImmediateKind == kPrimitiveQuads && m_State.quadIndexBuffer == nullptr)
        m_State.quadIndexBuffer = MakeQuadIndexBuffer();

    const unsigned bufferName = vertexBuffer != nullptr ? vertexBuffer->GetName() : 0;
    GLES3VertexAttribSetup setup;
    setup.Set(0, bufferName, base + offsetof(ImmediateVertexGLES30, position), 0, 3, kStride);
    setup.Set(2, bufferName, base + offsetof(ImmediateVertexGLES30, normal), 0, 3, kStride);
    setup.Set(1, bufferName, base + offsetof(ImmediateVertexGLES30, color), 2, 4, kStride);
    const int locations = std::min(GetGraphicsCaps().glesMaxVertexAttribs, GLES3VertexAttribSetup::kLocations);
    // A set is three floats, 12 bytes, so set 2 starts 24 bytes into texCoords. Sets without a
    // free location are dropped: with 8 attributes, sets 0 to 4 take locations 3 to 7 and the rest
    // are not passed.
    for (int unit = 0; unit < 8 && 3 + unit < locations; ++unit)
        setup.Set(3 + unit, bufferName, base + offsetof(ImmediateVertexGLES30, texCoords) + 12 * unit, 0, 3, kStride);

    SetVertexColorsAreBytes(true);
    GLESSetDrawTopology(m_ImmediateKind);
    BeforeDrawCall();
    GLES3ApplyVertexAttribSetup(setup);

    const GLsizei n = static_cast<GLsizei>(count);
    bool drawn = true;
    switch (m_ImmediateKind)
    {
    case kPrimitiveTriangles:
        glDrawArrays(GL_TRIANGLES, 0, n);
        break;
    case kPrimitiveTriangleStripDeprecated:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        break;
    case kPrimitiveQuads:
        GLES3BindElementBuffer(m_State.quadIndexBuffer->GetName());
        // A quad becomes two triangles, so 8 vertices give 12 indices, and the division leaves out
        // a trailing incomplete quad. The null pointer means offset zero in the bound element
        // buffer.
        glDrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        m_State.quadIndexBuffer->MarkUsed();
        break;
    case kPrimitiveLines:
        glDrawArrays(GL_LINES, 0, n);
        break;
    // An unknown topology draws and counts nothing, but the pooled buffer is still released and
    // the vertices are still dropped.
    default: drawn = false; break;
    }
    if (drawn)
        m_Stats.AddDrawCall(n, m_ImmediateKind, n, 0);
    if (vertexBuffer != nullptr)
    {
        vertexBuffer->MarkUsed();
        vertexBuffer->Release();
    }
    m_ImmediateVertices.clear();
}
