#include "Runtime/GfxDevice/GfxDevice.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Counters shared by every device; any thread may allocate.
std::atomic<int32_t> s_TextureIDCounter{10};
std::atomic<uint32_t> s_ResourceIDCounter{0};
std::atomic<uint64_t> s_DeviceSerialCounter{0};
GfxDeviceReleaseHook s_DeviceReleaseHook = nullptr;

constexpr size_t kStaticBatchIndexBytes = 0x18000;

std::vector<RenderPluginEventCallback>& PluginCallbacks()
{
    static std::vector<RenderPluginEventCallback> callbacks;
    return callbacks;
}
}

static std::atomic<JobFunction> s_SkinningJobFunction{nullptr};

void SetSkinningJobFunction(JobFunction function)
{
    s_SkinningJobFunction.store(function, std::memory_order_release);
}

int RunSkinningJob(void* userData)
{
    if (JobFunction function = s_SkinningJobFunction.load(std::memory_order_acquire))
        return function(userData);
    const SkinMeshInfo& job = *static_cast<const SkinMeshInfo*>(userData);
    if (job.inVertices != nullptr && job.outVertices != nullptr && job.vertexCount > 0 && job.inStride > 0)
        std::memcpy(job.outVertices, job.inVertices, size_t(job.vertexCount) * size_t(job.inStride));
    return 0;
}

struct GfxDeviceState::SkinningJobEntry
{
    SkinMeshInfo job;
    VBO* buffer;
};

GfxDeviceState::GfxDeviceState()
    : m_PendingProperties(kMemDynamicArray), m_PendingValues(kMemDynamicArray),
      m_Serial(s_DeviceSerialCounter.fetch_add(1, std::memory_order_relaxed) + 1), m_SkinningJobs(kMemDynamicArray)
{
    m_FogParams = {};
    InitCommonState();
}

GfxDeviceState::~GfxDeviceState()
{
    m_LiveVBOs.Clear();
    OVRIN_FREE(kMemBatchedGeometry, m_StaticBatch.indices);
    m_StaticBatch.indices = nullptr;
}

GfxDevice::GfxDevice() = default;

void SetGfxDeviceReleaseHook(GfxDeviceReleaseHook hook)
{
    s_DeviceReleaseHook = hook;
}

void ReleaseObjectsMadeOnDevice(GfxDevice& device)
{
    if (s_DeviceReleaseHook != nullptr)
        s_DeviceReleaseHook(device.GetSerial(), &device);
}

GfxDevice::~GfxDevice()
{
    if (s_DeviceReleaseHook != nullptr)
        s_DeviceReleaseHook(m_Serial, nullptr);
}

void GfxDeviceState::InitCommonState()
{
    m_Stats.ResetDrawCounters();
    m_SavedStats.ResetDrawCounters();
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = m_IsRecording = m_IsThreadable = m_InvertProjection = false;
    m_DepthBufferKind = 0;
    for (const BuiltinMatrixParams*& table : m_BuiltinMatrixParamsPerStage)
        table = &m_DefaultBuiltinMatrixParams;
    m_LiveVBOs.Clear();
}

void GfxDevice::RegisterVBO(VBO& buffer)
{
    m_LiveVBOs.PushBack(buffer.GetListNode());
}

void GfxDevice::UnregisterVBO(VBO& buffer)
{
    buffer.GetListNode().RemoveFromList();
}

void GfxDevice::ResetAllVBOBuffers()
{
    for (ListNode<VBO>* node = m_LiveVBOs.First(); node != nullptr; node = m_LiveVBOs.Next(*node))
        node->GetOwner()->MarkBuffersLost();
}

void GfxDevice::RecreateAllVBOs()
{
    for (ListNode<VBO>* node = m_LiveVBOs.First(); node != nullptr; node = m_LiveVBOs.Next(*node))
        node->GetOwner()->Recreate();
    if (GfxDevice* current = CurrentGfxDevice())
        current->GetDynamicVBO().Recreate();
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    m_InvertProjection = invert;
    m_BuiltinParamValues.vectors[kShaderVecProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.matrices[kShaderMatProj];
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Fragmora::FloatPropertyRef&,
                                    const Fragmora::DevicePropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordSetMaterial(const Fragmora::ColorPropertyRef&, const Fragmora::ColorPropertyRef&,
                                  const Fragmora::ColorPropertyRef&, const Fragmora::ColorPropertyRef&,
                                  const Fragmora::FloatPropertyRef&, const Fragmora::DevicePropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordSetColor(const Fragmora::ColorPropertyRef&, const Fragmora::DevicePropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordEnableFog(int, const Fragmora::FloatPropertyRef&, const Fragmora::FloatPropertyRef&,
                                const Fragmora::FloatPropertyRef&, const Fragmora::ColorPropertyRef&,
                                const Fragmora::DevicePropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::SetWorldMatrixAndType(const float matrix[16], int type)
{
    SetWorldMatrix(matrix);
    SetNormalizationBackface(type & 3, ((type >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float inverseScale)
{
    m_BuiltinParamValues.objectVector = Vector4f(0.0f, 0.0f, 0.0f, inverseScale);
}

void GfxDevice::SetMaterialProperties(const MaterialPropertyRecords& properties)
{
    m_PendingProperties.Assign(properties.records, properties.records + properties.recordCount);
    m_PendingValues.Assign(properties.values, properties.values + properties.valueCount);
}

MaterialPropertyRecords GfxDevice::PendingPropertyRecords() const
{
    MaterialPropertyRecords pending;
    pending.records = m_PendingProperties.begin();
    pending.recordCount = m_PendingProperties.Size();
    pending.values = m_PendingValues.begin();
    pending.valueCount = m_PendingValues.Size();
    return pending;
}

GpuProgram* GfxDevice::CreateGpuProgram(const char* source, GpuProgramParameterInfo& info)
{
    return ::CreateGpuProgram(source, info);
}

void GfxDevice::ReleaseProgramObject(GpuProgram* program)
{
    delete program;
}

void GfxDevice::ComputeVertexLightParams(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Matrix4x4f& view = values.matrices[kShaderMatView];
    values.vectors[kShaderVecLightColor0 + light] =
        Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]);
    if (data.type == kGfxLightDirectional)
    {
        Vector3f direction = view.MultiplyVector3(Vector3f(data.position));
        values.vectors[kShaderVecLightPosition0 + light] = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
    }
    else
    {
        Vector3f position = view.MultiplyPoint3(Vector3f(data.position));
        values.vectors[kShaderVecLightPosition0 + light] = Vector4f(position, 1.0f);
    }
    float rangeSquared = data.range * data.range;
    if (data.spotAngle <= 0.0f)
    {
        values.vectors[kShaderVecSpotDirection0 + light] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        values.vectors[kShaderVecLightAtten0 + light] = Vector4f(-1.0f, 1.0f, data.quadAttenuation, rangeSquared);
        return;
    }
    const float kPi = 3.14159274f;
    float angle = (data.spotAngle / 360.0f + data.spotAngle / 360.0f) * kPi;
    Vector3f spot = view.MultiplyVector3(Vector3f(data.spotDirection));
    values.vectors[kShaderVecSpotDirection0 + light] = Vector4f(-spot.x, -spot.y, -spot.z, 0.0f);
    float cosHalf = std::cos(angle / 2.0f);
    float cosQuarter = std::cos(angle / 4.0f);
    float difference = cosQuarter - cosHalf;
    float k = difference != 0.0f ? 1.0f / difference : 1.0f;
    values.vectors[kShaderVecLightAtten0 + light] = Vector4f(cosHalf, k, data.quadAttenuation, rangeSquared);
}

void GfxDevice::ImmediateShape(float x, float y, float z, float size, int kind)
{
    if (kind != kImmediateShapeCube && kind != kImmediateShapeSphere)
    {
        ErrorString("Unknown ImmediateShape");
        return;
    }
    if (kind == kImmediateShapeCube)
    {
        // Signs of x, y, z per corner, four corners per face.
        static const int8_t kCorners[24][3] = {
            {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, // z-
            {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1}, // z+
            {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, // x-
            {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1}, // x+
            {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1}, // y-
            {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, // y+
        };
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const int8_t* corner : kCorners)
            ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmediateEnd();
        return;
    }
    static const float kDodecahedron[20][3] = {
        {0.607f, 0.0f, 0.795f},     {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},
        {-0.491f, -0.357f, 0.795f}, {0.188f, -0.577f, 0.795f},  {0.982f, 0.0f, 0.188f},
        {0.304f, 0.934f, 0.188f},   {-0.795f, 0.577f, 0.188f},  {-0.795f, -0.577f, 0.188f},
        {0.304f, -0.934f, 0.188f},  {0.795f, 0.577f, -0.188f},  {-0.304f, 0.934f, -0.188f},
        {-0.982f, 0.0f, -0.188f},   {-0.304f, -0.934f, -0.188f}, {0.795f, -0.577f, -0.188f},
        {0.491f, 0.357f, -0.795f},  {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},
        {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
    };
    static const uint8_t kFaces[12][5] = {
        {0, 1, 2, 3, 4},     {0, 4, 9, 14, 5},    {0, 5, 10, 6, 1},   {1, 6, 11, 7, 2},
        {2, 7, 12, 8, 3},    {3, 8, 13, 9, 4},    {5, 14, 19, 15, 10}, {6, 10, 15, 16, 11},
        {7, 11, 16, 17, 12}, {8, 12, 17, 18, 13}, {9, 13, 18, 19, 14}, {15, 19, 18, 17, 16},
    };
    const float radius = size * 1.258408f;
    ImmediateBegin(kPrimitiveTriangles);
    ImmediateNormal(0.0f, 0.0f, 0.0f);
    for (const uint8_t* face : kFaces)
    {
        for (int triangle = 0; triangle < 3; ++triangle)
        {
            for (int corner : {face[0], face[triangle + 1], face[triangle + 2]})
            {
                const float* p = kDodecahedron[corner];
                ImmediateVertex(x + radius * p[0], y + radius * p[1], z + radius * p[2]);
            }
        }
    }
    ImmediateEnd();
}

void GfxDevice::BeginSkinningJobs(int jobCount)
{
    JobScheduler* scheduler = GetJobScheduler();
    m_SkinningJobGroup = scheduler != nullptr ? scheduler->BeginGroup(jobCount) : -1;
    if (jobCount > 0)
        m_SkinningJobs.Reserve(static_cast<uint32_t>(jobCount));
}

bool GfxDevice::QueueSkinningJob(const SkinMeshInfo& job, VBO* buffer)
{
    VertexStreamData stream = {};
    if (buffer != nullptr && !buffer->MapVertexStream(stream, 0))
    {
        SkinMeshInfo failed = job;
        failed.ReleaseBuffers();
        return false;
    }
    // The entries' addresses are handed to the workers: the list must not move while they run.
    if (m_SkinningJobs.Size() == m_SkinningJobs.Capacity() && m_SkinningJobGroup >= 0)
    {
        ErrorString("More skinning jobs queued than announced");
        if (buffer != nullptr)
            buffer->UnmapVertexStream(0);
        SkinMeshInfo failed = job;
        failed.ReleaseBuffers();
        return false;
    }
    SkinningJobEntry* entry = m_SkinningJobs.EmplaceBack();
    entry->job = job;
    entry->buffer = buffer;
    if (buffer != nullptr)
        entry->job.outVertices = stream.buffer;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr || m_SkinningJobGroup < 0 ||
        !scheduler->SubmitJob(m_SkinningJobGroup, RunSkinningJob, &entry->job, nullptr))
        RunSkinningJob(&entry->job);
    return true;
}

void GfxDevice::EndSkinningJobs()
{
    if (JobScheduler* scheduler = GetJobScheduler(); scheduler != nullptr && m_SkinningJobGroup >= 0)
        scheduler->WaitForGroup(m_SkinningJobGroup);
    m_SkinningJobGroup = -1;
    for (SkinningJobEntry& entry : m_SkinningJobs)
    {
        if (entry.buffer != nullptr)
            entry.buffer->UnmapVertexStream(0);
        entry.job.ReleaseBuffers();
    }
    m_SkinningJobs.Clear();
}

void GfxDevice::BeginStaticBatching(const VertexChannelAssigns& channels, int topology)
{
    if (m_StaticBatch.indices == nullptr)
        m_StaticBatch.indices =
            static_cast<uint16_t*>(OVRIN_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexBytes, 32));
    m_StaticBatch.startTicks = GetMonotonicTicks();
    m_StaticBatch.channels = channels;
    m_StaticBatch.indexCount = m_StaticBatch.vertexCount = m_StaticBatch.meshCount = 0;
    m_StaticBatch.firstVertex = UINT32_MAX;
    m_StaticBatch.endVertex = 0;
    m_StaticBatch.topology = topology;
    m_StaticBatch.inProgress = true;
}

void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                uint32_t firstIndex, uint32_t indexCount)
{
    // A strip after the first joins with up to three degenerate indices; a list needs only its own,
    // so a batch fills exactly to the limit.
    const bool strip = m_StaticBatch.topology == kPrimitiveTriangleStripDeprecated;
    const uint64_t joining = strip && m_StaticBatch.indexCount > 0 && indexCount > 0 ? 3 : 0;
    if (m_StaticBatch.indices == nullptr ||
        uint64_t(m_StaticBatch.indexCount) + indexCount + joining > uint64_t(GetStaticBatchIndexLimit()))
    {
        ErrorString("Static batch exceeds its index limit");
        return;
    }
    m_StaticBatch.vertexCount += vertexCount;
    m_StaticBatch.firstVertex = std::min(m_StaticBatch.firstVertex, firstVertex);
    m_StaticBatch.endVertex = std::max(m_StaticBatch.endVertex, firstVertex + vertexCount);
    DynamicBatchAppendIndices(m_StaticBatch.indices, m_StaticBatch.indexCount, indices, firstIndex, indexCount, strip);
    m_StaticBatch.meshCount += 1;
}

void GfxDevice::EndStaticBatching(VBO& buffer, const float matrix[16], int transformType, int)
{
    SetWorldMatrixAndType(matrix, transformType);
    buffer.DrawCustomIndexed(m_StaticBatch.channels, m_StaticBatch.indices, m_StaticBatch.indexCount,
                             m_StaticBatch.topology, m_StaticBatch.firstVertex, m_StaticBatch.endVertex,
                             m_StaticBatch.vertexCount);
    int64_t elapsed = static_cast<int64_t>(GetMonotonicTicks() - m_StaticBatch.startTicks);
    m_Stats.AddBatch(m_StaticBatch.meshCount, GetPrimitiveCount(m_StaticBatch.indexCount, m_StaticBatch.topology),
                     m_StaticBatch.vertexCount, elapsed);
    m_StaticBatch.inProgress = false;
}

void GfxDevice::BeginDynamicBatching(const VertexChannelAssigns& channels, uint32_t channelMask,
                                     uint32_t vertexCapacity, uint32_t indexCount, int topology)
{
    DynamicBatchState& batch = m_DynamicBatch;
    batch.startTicks = GetMonotonicTicks();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.vertexCapacity = vertexCapacity;
    batch.indexCapacity = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    batch.vertexCount = batch.indexCount = batch.meshCount = 0;
    batch.topology = topology;
    batch.stride = DefaultVertexStride(channelMask);
    void* vertices = nullptr;
    void* indices = nullptr;
    batch.chunkValid = GetDynamicVBO().GetChunk(channelMask, vertexCapacity, batch.indexCapacity,
                                                DynamicDrawModeForTopology(topology), &vertices, &indices);
    batch.vertexWrite = batch.chunkValid ? static_cast<uint8_t*>(vertices) : nullptr;
    batch.indexWrite = batch.chunkValid ? static_cast<uint16_t*>(indices) : nullptr;
}

bool GfxDeviceState::DynamicBatchHasRoom(uint32_t vertexCount, uint32_t indexCount) const
{
    const DynamicBatchState& batch = m_DynamicBatch;
    return batch.chunkValid && batch.vertexCount + vertexCount <= batch.vertexCapacity &&
           batch.indexCount + indexCount <= batch.indexCapacity;
}

void GfxDevice::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndex,
                                 uint32_t indexCount)
{
    DynamicBatchState& batch = m_DynamicBatch;
    bool quads = batch.topology == kPrimitiveQuads;
    bool strip = batch.topology == kPrimitiveTriangleStripDeprecated;
    uint32_t copied = quads ? indexCount / 4 * 6 : indexCount + (strip ? 3 : 0);
    if (!DynamicBatchHasRoom(vertexCount, copied))
        return;
    if (!VertexDataHoldsVertices(vertices, firstVertex, vertexCount, batch.channelMask))
    {
        ErrorString("A dynamic batch part's vertices lie outside its vertex data; the part is not drawn");
        return;
    }
    uint32_t written = 0;
    if (quads)
    {
        for (uint32_t quad = 0; quad + 4 <= indexCount; quad += 4)
        {
            const uint16_t* q = indices + firstIndex + quad;
            const uint16_t triangles[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
            written += BatchCopyIndicesWithOffset(batch.indexWrite + written, 0, triangles, 0, 6, batch.vertexCount,
                                                  false);
        }
    }
    else
        written = BatchCopyIndicesWithOffset(batch.indexWrite, batch.indexCount, indices, firstIndex, indexCount,
                                             batch.vertexCount, strip);
    uint32_t transformed = DynamicBatcher::TransformVertices(batch.vertexWrite, Matrix4x4f(matrix), vertices,
                                                             firstVertex, vertexCount, batch.channelMask);
    batch.indexWrite += written;
    batch.vertexWrite += transformed * batch.stride;
    batch.indexCount += written;
    batch.vertexCount += transformed;
    batch.meshCount += 1;
}

void GfxDevice::DynamicBatchSprite(const float matrix[16], const SpriteVertexData& sprite, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, uint32_t color)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!DynamicBatchHasRoom(vertexCount, indexCount))
        return;
    uint32_t written = DynamicBatcher::AppendGeometry(batch.vertexWrite, batch.indexWrite, batch.channelMask,
                                                      matrix, sprite, vertexCount, indices, indexCount,
                                                      color, batch.vertexCount);
    batch.indexWrite += indexCount;
    batch.vertexWrite += written * batch.stride;
    batch.indexCount += indexCount;
    batch.vertexCount += written;
    batch.meshCount += 1;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    DynamicBatchState& batch = m_DynamicBatch;
    // A batch whose chunk could not be had is skipped whole: nothing was written, nothing is drawn.
    if (!batch.chunkValid)
        return;
    DynamicVBO& dynamic = GetDynamicVBO();
    dynamic.ReleaseChunk(batch.vertexCount, batch.indexCount);
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity.GetPtr(), transformType);
    dynamic.DrawChunk(batch.channels);
    int64_t elapsed = static_cast<int64_t>(GetMonotonicTicks() - batch.startTicks);
    int drawnTopology = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    m_Stats.AddBatch(batch.meshCount, GetPrimitiveCount(batch.indexCount, drawnTopology), batch.vertexCount, elapsed);
    batch.chunkValid = false;
}

void GfxDevice::AddBatchingStats(int primitives, int vertices, int batchedObjects)
{
    m_Stats.AddBatch(batchedObjects, primitives, vertices, 0);
}

void GfxDevice::SetRenderTarget(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                int face, uint32_t)
{
    SetRenderTargets(count, colors, depth, mipLevel, face);
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    int maximum = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maximum && height <= maximum;
}

TextureID GfxDevice::AllocateTextureID()
{
    return s_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

uint32_t GfxDevice::AllocateResourceID()
{
    return s_ResourceIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t native)
{
    TextureIdMap::Update(texture, native);
}

intptr_t GfxDevice::GetNativeTexturePointerBase(TextureID texture)
{
    return TextureIdMap::Query(texture);
}

void GfxDevice::InvokePluginEvent(int eventID)
{
    GfxDevice* real = RealGfxDevice();
    if (real == nullptr)
        return;
    for (RenderPluginEventCallback callback : PluginCallbacks())
    {
        real->BeforePluginEvent();
        callback(eventID);
        real->AfterPluginEvent();
    }
}

void RegisterRenderPluginEventCallback(RenderPluginEventCallback callback)
{
    PluginCallbacks().push_back(callback);
}

void ClearRenderPluginEventCallbacks()
{
    PluginCallbacks().clear();
}

void GfxDevice::SaveStats()
{
    GfxDeviceStats::CopyDrawStats(m_SavedStats, m_Stats);
    GfxDeviceStats::CopyStateChangeStats(m_SavedStats, m_Stats);
}

void GfxDevice::RestoreStats()
{
    GfxDeviceStats::CopyDrawStats(m_Stats, m_SavedStats);
    GfxDeviceStats::CopyStateChangeStats(m_Stats, m_SavedStats);
}

GfxThreadableDevice::GfxThreadableDevice()
{
    m_IsThreadable = true;
}

void GfxThreadableDevice::SetShadersMainThread(Fragmora::SubProgram* const[6], const Fragmora::DevicePropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void MakeDeviceProjectionMatrix(Matrix4x4f& matrix, bool keep, bool flip)
{
    if (keep)
        return;
    if (flip)
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = 0.5f * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}
