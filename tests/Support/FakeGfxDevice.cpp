/*
 * Holds the parts of the recording device that do more than write one log line: buffer lifetime,
 * counting entries and the shader level in the shared graphics caps. Uploaded vertex and index
 * data is reduced to counts and a sum, while chunks and custom indices stay in vectors a test can
 * inspect. Calls that can be told to fail log first, so a failed attempt shows up too.
 */
#include "tests/Support/FakeGfxDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>

namespace ovrintest
{
bool FakeVBO::MapVertexStream(VertexStreamData& out, int stream)
{
    m_Log.push_back("VBO::MapVertexStream " + std::to_string(stream));
    if (!mapSucceeds)
        return false;
    // Any stream number maps the same storage. The default 4096 bytes at 12 per vertex give 341
    // vertices; the last 4 bytes stay outside the count.
    out = {stream0.data(), 1u, 12u, static_cast<uint32_t>(stream0.size() / 12)};
    return true;
}

void FakeVBO::UpdateVertexData(const VertexBufferData& data)
{
    // Unsigned, so a large sum wraps. A null buffer sums to 0, yet its size still reaches the log
    // and m_VertexBytes.
    uint32_t sum = 0;
    for (int i = 0; data.buffer != nullptr && i < data.dataSize; ++i)
        sum += data.buffer[i];
    m_Log.push_back("VBO::UpdateVertexData " + std::to_string(data.vertexCount) + " " + std::to_string(data.dataSize) +
                    " " + std::to_string(sum));
    m_VertexBytes = data.dataSize;
}

void FakeVBO::UpdateIndexData(const IndexBufferData& data)
{
    uint32_t sum = 0;
    for (int i = 0; data.indices != nullptr && i < data.count; ++i)
        sum += data.indices[i];
    m_Log.push_back("VBO::UpdateIndexData " + std::to_string(data.count) + " " + std::to_string(data.topologyMask) +
                    " " + std::to_string(sum));
    // Without indices none count towards the memory size, though the log shows the count asked
    // for.
    m_IndexCount = data.indices != nullptr ? data.count : 0;
}

void FakeVBO::DrawVBO(const VertexChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                      uint32_t firstVertex, uint32_t vertexCount)
{
    m_Log.push_back("VBO::DrawVBO " + std::to_string(firstIndexByte) + " " + std::to_string(indexCount) + " " +
                    std::to_string(topology) + " " + std::to_string(firstVertex) + " " + std::to_string(vertexCount));
}

void FakeVBO::DrawCustomIndexed(const VertexChannelAssigns&, const uint16_t* indices, uint32_t indexCount,
                                int topology, uint32_t firstVertex, uint32_t endVertex, uint32_t vertexCount)
{
    m_Log.push_back("VBO::DrawCustomIndexed " + std::to_string(indexCount) + " " + std::to_string(topology) + " " +
                    std::to_string(firstVertex) + " " + std::to_string(endVertex) + " " +
                    std::to_string(vertexCount));
    // Copied, since the caller's array need not outlive the call.
    drawnIndices.assign(indices, indices + indexCount);
}

bool FakeDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int drawMode,
                              void** vertexOut, void** indexOut)
{
    m_Log.push_back("DynamicVBO::GetChunk " + std::to_string(channelMask) + " " + std::to_string(maxVertices) + " " +
                    std::to_string(maxIndices) + " " + std::to_string(drawMode));
    if (!chunkSucceeds)
        return false;
    // Zero-filled afresh, so nothing of an earlier chunk remains; the pointers handed out hold
    // until the next successful GetChunk.
    vertices.assign(static_cast<size_t>(maxVertices) * DefaultVertexStride(channelMask), 0);
    indices.assign(maxIndices, 0);
    *vertexOut = vertices.data();
    if (indexOut != nullptr)
        *indexOut = indices.data();
    return true;
}

void FakeDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_Log.push_back("DynamicVBO::ReleaseChunk " + std::to_string(vertexCount) + " " + std::to_string(indexCount));
    releasedVertices = vertexCount;
    releasedIndices = indexCount;
}

void FakeDynamicVBO::DrawChunk(const VertexChannelAssigns&)
{
    m_Log.push_back("DynamicVBO::DrawChunk");
}

FakeGfxDevice::FakeGfxDevice(int rendererKind)
{
    m_RendererKind = rendererKind;
    m_UsesOpenGLTextureCoords = rendererKind != kRendererMetal;
    // Every device it stands for runs shaders of level 30: cameras keep the path they ask for
    // (a level-0 device would put them all on the vertex-lit path).
    m_SavedShaderCapsLevel = GetGraphicsCaps().shaderCapsLevel;
    // Only 0 is raised: a level of 20 stays 20. As each device saves what it finds, overlapping
    // devices must be destroyed in reverse order to restore the first level.
    if (GetGraphicsCaps().shaderCapsLevel == 0)
        GetGraphicsCaps().shaderCapsLevel = 30;
}

FakeGfxDevice::~FakeGfxDevice()
{
    GetGraphicsCaps().shaderCapsLevel = m_SavedShaderCapsLevel;
}

int FakeGfxDevice::Count(const std::string& call) const
{
    // Whole entries are compared: "VBO::MapVertexStream" does not match "VBO::MapVertexStream 0".
    return static_cast<int>(std::count(log.begin(), log.end(), call));
}

VBO* FakeGfxDevice::CreateVBO()
{
    Log("CreateVBO");
    FakeVBO* buffer = new FakeVBO(log);
    RegisterVBO(*buffer);
    return buffer;
}

void FakeGfxDevice::DeleteVBO(VBO* buffer)
{
    Log("DeleteVBO");
    if (buffer == nullptr)
        return;
    // Takes the live buffer, so it comes before the delete.
    UnregisterVBO(*buffer);
    delete buffer;
}
}
