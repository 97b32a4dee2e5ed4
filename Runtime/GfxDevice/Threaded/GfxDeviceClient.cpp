#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

namespace
{
const Fragmora::DevicePropertySheet& SheetOrGlobal(const Fragmora::DevicePropertySheet* sheet)
{
    return sheet != nullptr ? *sheet : Fragmora::GlobalDevicePropertySheet();
}

template <class T> const T& As(const void* record)
{
    return *static_cast<const T*>(record);
}

ClientRenderSurface* Proxy(RenderSurfaceHandle surface)
{
    return static_cast<ClientRenderSurface*>(surface);
}
} // namespace

GfxDevice* CreateGfxDeviceClient(int rendererKind, uint32_t flags, uint32_t bufferSize, void* bufferMemory)
{
    const bool option = (flags & kGfxClientDeviceOption) != 0;
    if ((flags & kGfxClientDirectDevice) != 0)
        return CreateRealGfxDevice(rendererKind, option);
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    LogPrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    bufferSize = GfxDeviceClient::BufferSizeFor(bufferSize);
    if (bufferMemory != nullptr &&
        bufferSize < GfxDeviceClient::kMinimumBufferSize + CommandRingBuffer::kSharedHeaderSize)
    {
        ErrorStringFormat("Command buffer memory of %u bytes is too small for commands", bufferSize);
        return nullptr;
    }
    SetGfxDeviceRendererValue(threaded ? 1 : 2);
    GfxDeviceClient* client = new GfxDeviceClient(threaded, bufferSize, bufferMemory);
    // Code run while the OpenGL ES 3.0 device is made finds the client.
    if (rendererKind == kRendererGLES30)
        SetCurrentGfxDevice(client);
    if (!client->CreateRealDevice(rendererKind, option))
    {
        SetGfxDeviceRendererValue(0);
        if (CurrentGfxDevice() == client)
            SetCurrentGfxDevice(nullptr);
        delete client;
        return nullptr;
    }
    return client;
}

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t bufferSize, void* bufferMemory)
    : m_Threaded(threaded), m_Serialize(threaded), m_CurrentQueue(&m_Contexts[0].queue),
      m_CurrentContext(&m_Contexts[0])
{
    if (threaded)
    {
        bufferSize = BufferSizeFor(bufferSize);
        const bool shared = bufferMemory != nullptr &&
                            bufferSize >= kMinimumBufferSize + CommandRingBuffer::kSharedHeaderSize &&
                            m_Contexts[0].queue.CreateShared(kRingShared, bufferSize, bufferMemory);
        // Memory too small for the commands is not used: the ring is then the client's own.
        if (!shared)
            m_Contexts[0].queue.CreateStorage(kRingThreaded, std::max(bufferSize, kMinimumBufferSize));
        m_DynamicVBO = std::make_unique<ThreadedDynamicVBO>(*this);
    }
    m_Contexts[1].queue.CreateStorage(kRingGrowable, 0);
    ResetMatrices();
    m_Worker = std::make_unique<GfxDeviceWorker>(kMaxDisplayListDepth, &m_Contexts[0].queue);
    InitCommonState();
    // A back-buffer proxy keeps a null real surface: the render thread substitutes the real device's.
    m_BackBufferColor.colorSurface = 1;
    m_BackBufferColor.backBuffer = 1;
    m_BackBufferDepth.backBuffer = 1;
    SetBackBufferColorSurface(&m_BackBufferColor);
    SetBackBufferDepthSurface(&m_BackBufferDepth);
}

GfxDeviceClient::~GfxDeviceClient()
{
    ReleaseObjectsMadeOnDevice(*this);
    if (m_Threaded && m_RealDevice != nullptr)
    {
        m_CurrentQueue = &m_Contexts[0].queue;
        Write(kGfxCmdQuit);
        WriteAndWait(m_Contexts[0].queue);
    }
    m_Worker.reset();
    for (DisplayListContext& context : m_Contexts)
        for (ThreadedDisplayList* list : context.calledLists)
            list->Release();
    if (m_RegisteredExistingDevice && RegisteredRealGfxDevice() == m_RealDevice)
        SetRealGfxDevice(m_PreviousRealDevice);
}

void GfxDeviceClient::AttachRealDevice(GfxThreadableDevice* device, bool ownsDevice)
{
    m_RealDevice = device;
    m_RendererKind = device->GetRenderer();
    m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
    m_DeviceParameter = device->GetDeviceParameter();
    m_DepthBufferKind = device->GetDepthBufferKind();
    if (!m_Worker->Start(device, m_Threaded, ownsDevice))
    {
        // Without its thread the client drives the device itself.
        m_Threaded = m_Serialize = false;
    }
    AcquireThreadOwnership();
    m_RealDevice->ReservedThreadableHook(false);
    ReleaseThreadOwnership();
}

bool GfxDeviceClient::CreateRealDevice(int rendererKind, bool option)
{
    GfxDevice* device = CreateRealGfxDevice(rendererKind, option);
    if (device == nullptr)
        return false;
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(device);
    if (threadable == nullptr)
    {
        ErrorStringFormat("GfxDevice of renderer kind %d cannot be driven by the device client",
                          rendererKind);
        delete device;
        return false;
    }
    SetRealGfxDevice(threadable);
    AttachRealDevice(threadable, true);
    return true;
}

void GfxDeviceClient::AttachExistingDevice(GfxThreadableDevice* device)
{
    // Resource code finds the API objects through RealGfxDevice: with the client current, it would
    // find the client and draw nothing. The previous registration comes back with the client.
    m_PreviousRealDevice = RegisteredRealGfxDevice();
    m_RegisteredExistingDevice = true;
    SetRealGfxDevice(device);
    AttachRealDevice(device, false);
}

void GfxDeviceClient::WriteAndWait(CommandRingBuffer& queue)
{
    queue.WriteSubmitData();
    // A render thread that stopped on a broken stream answers nothing more.
    if (m_Worker->IsDeviceValid())
        m_Worker->WaitForReply();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void GfxDeviceClient::WriteBulkData(const void* data, uint32_t size)
{
    const int32_t half = static_cast<int32_t>(m_CurrentQueue->CurrentSize() / 2);
    if (half < static_cast<int32_t>(size) && !m_IsRecording)
    {
        m_CurrentQueue->WriteData(data, size);
        return;
    }
    Submit();
    void* block = m_CurrentQueue->GetWriteDataPointer((size + 3) & ~3u, CommandRingBuffer::kItemAlignment);
    if (size != 0)
        memcpy(block, data, size);
    Submit();
}

void GfxDeviceClient::MarkCannotRecord()
{
    if (m_IsRecording)
        m_CurrentContext->cannotRecord = true;
}

void GfxDeviceClient::ResetMatrices()
{
    m_World.SetIdentity();
    m_ProjectionAsGiven.SetIdentity();
    m_WorldView.SetIdentity();
    m_BuiltinParamValues.matrices[kViewMatrix].SetIdentity();
    m_BuiltinParamValues.matrices[kProjectionMatrix].SetIdentity();
    m_TransformDirty = 7;
}

void GfxDeviceClient::InvalidateState()
{
    ResetMatrices();
    m_FogParams.mode = -1;
    std::fill(std::begin(m_FogParams.color), std::end(m_FogParams.color), -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    if (!m_Serialize)
        return m_RealDevice->InvalidateState();
    Write(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetDeviceParameter(int value)
{
    m_DeviceParameter = value;
    if (!m_Serialize)
        return m_RealDevice->SetDeviceParameter(value);
    Write(kGfxCmd_SetDeviceParameter, int32_t(value));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (IsTimingFrame())
    {
        if ((clearFlags & kGfxClearColor) != 0)
            for (ClientRenderSurface* surface : m_ActiveColors)
                if (surface != nullptr)
                    surface->contents = 1;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0 && m_ActiveDepth != nullptr)
            m_ActiveDepth->contents = 1;
    }
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    GfxClearItem item{clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
    Write(kGfxCmd_Clear, item);
    Submit();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(invert);
    Write(kGfxCmd_SetInvertProjectionMatrix, int32_t(invert));
}

template <class Record, class Descriptor>
Record* GfxDeviceClient::FindOrCreateState(std::map<std::vector<uint8_t>, std::unique_ptr<Record>>& map,
                                           const void* descriptor, int32_t command)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(descriptor);
    auto [node, inserted] = map.try_emplace(std::vector<uint8_t>(bytes, bytes + sizeof(Descriptor)));
    if (!inserted)
        return node->second.get();
    node->second = std::make_unique<Record>();
    Record* record = node->second.get();
    record->descriptor = As<Descriptor>(descriptor);
    if (!m_Serialize)
    {
        if constexpr (std::is_same_v<Record, ClientBlendState>)
            record->real = m_RealDevice->CreateBlendState(descriptor);
        else if constexpr (std::is_same_v<Record, ClientDepthState>)
            record->real = m_RealDevice->CreateDepthState(descriptor);
        else if constexpr (std::is_same_v<Record, ClientStencilState>)
            record->real = m_RealDevice->CreateStencilState(descriptor);
        else
            record->real = m_RealDevice->CreateRasterState(descriptor);
        return record;
    }
    Write(command, static_cast<void*>(record));
    Submit();
    return record;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const void* descriptor)
{
    return reinterpret_cast<DeviceBlendState*>(FindOrCreateState<ClientBlendState, GfxBlendStateDescriptor>(
        m_BlendStates, descriptor, kGfxCmd_CreateBlendState));
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const void* descriptor)
{
    return reinterpret_cast<DeviceDepthState*>(FindOrCreateState<ClientDepthState, GfxDepthStateDescriptor>(
        m_DepthStates, descriptor, kGfxCmd_CreateDepthState));
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const void* descriptor)
{
    return reinterpret_cast<DeviceStencilState*>(FindOrCreateState<ClientStencilState, GfxStencilStateDescriptor>(
        m_StencilStates, descriptor, kGfxCmd_CreateStencilState));
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const void* descriptor)
{
    return reinterpret_cast<DeviceRasterState*>(FindOrCreateState<ClientRasterState, GfxRasterStateDescriptor>(
        m_RasterStates, descriptor, kGfxCmd_CreateRasterState));
}

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Fragmora::FloatPropertyRef& alphaRef,
                                          const Fragmora::DevicePropertySheet* sheet)
{
    if (!m_IsRecording)
    {
        float value = 0.0f;
        ResolveShaderFloatProperty(nullptr, alphaRef, value, reinterpret_cast<const uint8_t*>(&value),
                                   SheetOrGlobal(sheet));
        return SetBlendState(state, value);
    }
    Write(kGfxCmd_SetBlendState, reinterpret_cast<const ClientBlendState*>(state));
    float* value = ReserveItem<float>();
    ResolveShaderFloatProperty(&m_CurrentContext->patches.floats, alphaRef, *value, RecordStart(),
                               SheetOrGlobal(sheet));
}

void GfxDeviceClient::RecordSetMaterial(const Fragmora::ColorPropertyRef& ambient,
                                        const Fragmora::ColorPropertyRef& diffuse,
                                        const Fragmora::ColorPropertyRef& specular,
                                        const Fragmora::ColorPropertyRef& emissive,
                                        const Fragmora::FloatPropertyRef& shininess,
                                        const Fragmora::DevicePropertySheet* sheet)
{
    const Fragmora::DevicePropertySheet& properties = SheetOrGlobal(sheet);
    GfxMaterialItem local;
    const bool recording = m_IsRecording;
    if (recording)
        WriteItem(int32_t(kGfxCmd_SetMaterial));
    GfxMaterialItem& item = recording ? *ReserveItem<GfxMaterialItem>() : local;
    GfxPatchLists* patches = recording ? &m_CurrentContext->patches : nullptr;
    const uint8_t* start = recording ? RecordStart() : reinterpret_cast<const uint8_t*>(&local);
    ResolveShaderVectorProperty(patches, ambient, item.ambient, start, properties);
    ResolveShaderVectorProperty(patches, diffuse, item.diffuse, start, properties);
    ResolveShaderVectorProperty(patches, specular, item.specular, start, properties);
    ResolveShaderVectorProperty(patches, emissive, item.emission, start, properties);
    ResolveShaderFloatProperty(patches != nullptr ? &patches->floats : nullptr, shininess, item.shininess, start,
                               properties);
    if (!recording)
        SetMaterial(item.ambient, item.diffuse, item.specular, item.emission, item.shininess);
}

void GfxDeviceClient::RecordSetColor(const Fragmora::ColorPropertyRef& color, const Fragmora::DevicePropertySheet* sheet)
{
    if (!m_IsRecording)
    {
        GfxFloats4Item value;
        ResolveShaderVectorProperty(nullptr, color, value.values, reinterpret_cast<const uint8_t*>(&value),
                                    SheetOrGlobal(sheet));
        return SetColor(value.values);
    }
    WriteItem(int32_t(kGfxCmd_SetColor));
    GfxFloats4Item* value = ReserveItem<GfxFloats4Item>();
    ResolveShaderVectorProperty(&m_CurrentContext->patches, color, value->values, RecordStart(),
                                SheetOrGlobal(sheet));
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientBlendState* record = reinterpret_cast<const ClientBlendState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetBlendState(record != nullptr ? record->real : nullptr, alphaRef);
    Write(kGfxCmd_SetBlendState, record, alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientRasterState* record = reinterpret_cast<const ClientRasterState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetRasterState(record != nullptr ? record->real : nullptr);
    Write(kGfxCmd_SetRasterState, record);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDepthState* record = reinterpret_cast<const ClientDepthState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetDepthState(record != nullptr ? record->real : nullptr);
    Write(kGfxCmd_SetDepthState, record);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int reference)
{
    const ClientStencilState* record = reinterpret_cast<const ClientStencilState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(record != nullptr ? record->real : nullptr, reference);
    Write(kGfxCmd_SetStencilState, record, int32_t(reference));
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    Write(kGfxCmd_SetSRGBWrite, int32_t(enable));
}

void GfxDeviceClient::SetBackfaceMode(bool backface)
{
    if (!m_Serialize)
        return m_RealDevice->SetBackfaceMode(backface);
    Write(kGfxCmd_SetBackfaceMode, int32_t(backface));
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wireframe);
    Write(kGfxCmd_SetWireframe, int32_t(wireframe));
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    // The worker's devices (ES and Metal) have no eye targets, so the command stream carries none.
    if (!m_Serialize)
        m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    m_World = Matrix4x4f(matrix);
    m_TransformDirty |= 1;
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(matrix);
    Write(kGfxCmd_SetWorldMatrix, As<GfxFloats16Item>(matrix));
}

void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    m_TransformDirty |= 3;
    m_BuiltinParamValues.matrices[kViewMatrix] = Matrix4x4f(matrix);
    m_World.SetIdentity();
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(matrix);
    Write(kGfxCmd_SetViewMatrix, As<GfxFloats16Item>(matrix));
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_TransformDirty |= 4;
    m_ProjectionAsGiven = matrix;
    Matrix4x4f& adjusted = m_BuiltinParamValues.matrices[kProjectionMatrix];
    adjusted = matrix;
    MakeDeviceProjectionMatrix(adjusted, m_UsesOpenGLTextureCoords, m_InvertProjection);
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    Write(kGfxCmd_SetProjectionMatrix, As<GfxFloats16Item>(matrix.GetPtr()));
}

void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& out) const
{
    if ((m_TransformDirty & 3) != 0)
    {
        MultiplyMatrices4x4(m_BuiltinParamValues.matrices[kViewMatrix], m_World, m_WorldView);
        m_TransformDirty &= ~3u;
    }
    out = m_WorldView;
}

void GfxDeviceClient::SetInverseScale(float inverseScale)
{
    GfxDevice::SetInverseScale(inverseScale);
    if (!m_Serialize)
        return m_RealDevice->SetInverseScale(inverseScale);
    Write(kGfxCmd_SetInverseScale, inverseScale);
}

void GfxDeviceClient::SetNormalizationBackface(int mode, bool backface)
{
    if (!m_Serialize)
        return m_RealDevice->SetNormalizationBackface(mode, backface);
    Write(kGfxCmd_SetNormalizationBackface, GfxNormalizationItem{mode, uint8_t(backface), {}});
}

void GfxDeviceClient::SetLightingFlags(bool on, bool flagA, bool flagB)
{
    if (!m_Serialize)
        return m_RealDevice->SetLightingFlags(on, flagA, flagB);
    Write(kGfxCmd_SetLightingFlags, GfxLightingFlagsItem{uint8_t(on), uint8_t(flagA), {}, int32_t(flagB)});
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
    GfxMaterialItem item;
    memcpy(item.ambient, ambient, sizeof(item.ambient));
    memcpy(item.diffuse, diffuse, sizeof(item.diffuse));
    memcpy(item.specular, specular, sizeof(item.specular));
    memcpy(item.emission, emissive, sizeof(item.emission));
    item.shininess = shininess;
    Write(kGfxCmd_SetMaterial, item);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
        return m_RealDevice->SetColor(color);
    Write(kGfxCmd_SetColor, As<GfxFloats4Item>(color));
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(x, y, width, height);
    Write(kGfxCmd_SetViewport, GfxInts4Item{{x, y, width, height}});
}

void GfxDeviceClient::GetViewport(int out[4]) const
{
    std::copy(std::begin(m_Viewport), std::end(m_Viewport), out);
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    m_ScissorState = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(x, y, width, height);
    Write(kGfxCmd_SetScissorRect, GfxInts4Item{{x, y, width, height}});
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    Write(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::GetScissorRect(int out[4]) const
{
    std::copy(std::begin(m_Scissor), std::end(m_Scissor), out);
}

TextureCombinersHandle* GfxDeviceClient::CreateTextureCombiners(int count,
                                                                const Fragmora::TexEnvDescription* environments,
                                                                const Fragmora::DevicePropertySheet* sheet, bool flagA,
                                                                bool flagB)
{
    if (count < 0 || count > std::min(GetGraphicsCaps().maxFixedFunctionTextureUnits, kGfxMaxCombinerStages) || (count > 0 && environments == nullptr))
        return nullptr;
    for (int stage = 0; stage < count; ++stage)
        if (!m_RealDevice->ReservedThreadableQuery())
            return nullptr;
    // A stage whose texture the device cannot bind (a 3D one without 3D textures) makes no set.
    const Fragmora::DevicePropertySheet& stageSheet = sheet != nullptr ? *sheet : Fragmora::GlobalDevicePropertySheet();
    for (int stage = 0; stage < count; ++stage)
        if (!Fragmora::IsTextureDimensionUsable(Fragmora::GetTexEnvForDevice(environments[stage], stageSheet)->GetDimension()))
            return nullptr;
    ClientCombinerRecord* record = OVRIN_NEW(ClientCombinerRecord, kMemGfxThread)();
    record->count = count;
    record->environments = count > 0 ? static_cast<Fragmora::TexEnvDescription*>(
                                          OVRIN_MALLOC(kMemGfxThread, sizeof(Fragmora::TexEnvDescription) * count)) : nullptr;
    std::copy(environments, environments + count, record->environments);
    if (!m_Serialize)
    {
        // Directly the caller learns of a set the device refuses; threaded, the set stays empty.
        record->real = m_RealDevice->CreateTextureCombiners(count, record->environments, sheet, flagA, flagB);
        if (record->real == nullptr)
        {
            FreeClientCombinerRecord(record);
            return nullptr;
        }
        return reinterpret_cast<TextureCombinersHandle*>(record);
    }
    MarkCannotRecord();
    Write(kGfxCmd_CreateTextureCombiners, record, GfxCreateCombinersItem{count, uint8_t(flagA), uint8_t(flagB), {}});
    return reinterpret_cast<TextureCombinersHandle*>(record);
}

void FreeClientCombinerRecord(ClientCombinerRecord* record)
{
    if (record->environments != nullptr)
        OVRIN_FREE(kMemGfxThread, record->environments);
    OVRIN_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle*& combiners)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    combiners = nullptr;
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DeleteTextureCombiners(record->real);
        return FreeClientCombinerRecord(record);
    }
    Write(kGfxCmd_DeleteTextureCombiners, record);
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    if (record == nullptr)
        return;
    const Fragmora::DevicePropertySheet& properties = SheetOrGlobal(sheet);
    const int count = record->count;
    // Each stage's texture-coordinate generation decides which vertex inputs the draw needs.
    for (int unit = 0; unit < 32; ++unit)
    {
        int texGen = 0;
        if (unit < count)
        {
            TextureBinding binding;
            const Fragmora::TexEnvDescription& description = record->environments[unit];
            Fragmora::GetTexEnvForDevice(description, properties)
                ->PrepareForDevice(description.matrixProperty, properties, binding);
            texGen = static_cast<int>((binding.flags >> 4) & 0xF);
        }
        UpdateTexGenMasks(unit, texGen);
    }
    if (!m_Serialize)
        return m_RealDevice->SetTextureCombiners(record->real, sheet);
    Write(kGfxCmd_SetTextureCombiners, record);
    const bool recording = m_IsRecording;
    uint8_t* bindings = static_cast<uint8_t*>(
        m_CurrentQueue->GetWriteDataPointer(sizeof(TextureBinding) * count, CommandRingBuffer::kItemAlignment));
    for (int stage = 0; stage < count; ++stage)
    {
        const Fragmora::TexEnvDescription& description = record->environments[stage];
        uint8_t* binding = bindings + sizeof(TextureBinding) * stage;
        if (!recording)
        {
            Fragmora::GetTexEnvForDevice(description, properties)
                ->PrepareForDevice(description.matrixProperty, properties,
                                   *reinterpret_cast<TextureBinding*>(binding));
            continue;
        }
        if (!GpuProgramParameters::RecordTextureValue(
                m_CurrentContext->patches, description.textureProperty, description.matrixProperty,
                description.textureDimension, binding, RecordStart(), properties))
            MarkCannotRecord();
    }
    float* colors = static_cast<float*>(
        m_CurrentQueue->GetWriteDataPointer(sizeof(float) * 4 * count, CommandRingBuffer::kItemAlignment));
    for (int stage = 0; stage < count; ++stage)
        ResolveShaderVectorProperty(recording ? &m_CurrentContext->patches : nullptr,
                                    record->environments[stage].constantColor, colors + 4 * stage, RecordStart(),
                                    properties);
    Submit();
}

void GfxDeviceClient::SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension,
                                 float mipBias)
{
    if (!m_Serialize)
        return m_RealDevice->SetTexture(stage, unit, samplerUnit, texture, dimension, mipBias);
    Write(kGfxCmd_SetTexture, GfxSetTextureItem{stage, unit, samplerUnit, texture, dimension, mipBias});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy,
                                       bool hasMips, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisotropy, hasMips, colorSpace);
    Write(kGfxCmd_SetTextureParams,
          GfxTextureParamsItem{texture, dimension, filter, wrap, anisotropy, uint8_t(hasMips), {}, colorSpace});
    Submit();
}

void GfxDeviceClient::UpdateTexGenMasks(int unit, int mode)
{
    if (unit < 0 || unit >= 32)
        return;
    const uint32_t bit = 1u << unit;
    m_TexGenMaskA = (mode == 2 || mode == 3) ? (m_TexGenMaskA | bit) : (m_TexGenMaskA & ~bit);
    m_TexGenMaskB = (mode == 1 || mode == 4 || mode == 5) ? (m_TexGenMaskB | bit) : (m_TexGenMaskB & ~bit);
}

void GfxDeviceClient::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    UpdateTexGenMasks(unit, texGen);
    if (!m_Serialize)
        return m_RealDevice->SetTextureTransform(unit, dimension, texGen, identity, matrix);
    GfxTextureTransformItem item{unit, dimension, texGen, uint8_t(identity), {}, {}};
    memcpy(item.matrix, matrix, sizeof(item.matrix));
    Write(kGfxCmd_SetTextureTransform, item);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    const size_t length = strlen(name) + 1;
    // The name is one item: one that could not fit the ring is cut to what can.
    const size_t limit = m_IsRecording ? UINT32_MAX : m_CurrentQueue->CurrentSize() / 2;
    const uint32_t written = static_cast<uint32_t>(std::min(length, limit));
    Write(kGfxCmd_SetTextureName, GfxTextureNameItem{texture, written});
    char* characters = static_cast<char*>(m_CurrentQueue->GetWriteDataPointer(written, 1));
    memcpy(characters, name, written - 1);
    characters[written - 1] = '\0';
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyRecords& properties)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterialProperties(properties);
    const uint32_t propertyCount = properties.recordCount;
    const uint32_t valueCount = properties.valueCount;
    if (!FitsOneItem(sizeof(ShaderPropertyRecord) * uint64_t{propertyCount}) ||
        !FitsOneItem(sizeof(uint32_t) * uint64_t{valueCount}))
    {
        ErrorStringFormat("Material properties of %u records and %u values do not fit the command buffer",
                          propertyCount, valueCount);
        return;
    }
    Write(kGfxCmd_SetMaterialProperties,
          GfxMaterialPropertiesItem{static_cast<int32_t>(propertyCount), static_cast<int32_t>(valueCount)});
    void* records =
        m_CurrentQueue->GetWriteDataPointer(sizeof(ShaderPropertyRecord) * propertyCount, CommandRingBuffer::kItemAlignment);
    if (propertyCount != 0)
        memcpy(records, properties.records, sizeof(ShaderPropertyRecord) * propertyCount);
    void* values = m_CurrentQueue->GetWriteDataPointer(sizeof(uint32_t) * valueCount, CommandRingBuffer::kItemAlignment);
    if (valueCount != 0)
        memcpy(values, properties.values, sizeof(uint32_t) * valueCount);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* source, GpuProgramParameterInfo& info)
{
    if (!SendsToRenderThread())
        return m_RealDevice->CreateGpuProgram(source, info);
    // The render thread reads the source from this thread's memory while this thread waits.
    GpuProgram* result = nullptr;
    CommandRingBuffer& queue = m_Contexts[0].queue;
    WriteItemTo(queue, int32_t(kGfxCmd_CreateGpuProgram));
    WriteItemTo(queue, GfxCreateGpuProgramItem{source, &info, &result});
    WriteAndWait(queue);
    return result;
}

int GfxDeviceClient::RequestFogVariant(Fragmora::SubProgram& program, int fogMode)
{
    if (!SendsToRenderThread())
        return m_RealDevice->CreateProgramForVariant(program.VariantBlock(), fogMode);
    int32_t result = 0;
    CommandRingBuffer& queue = m_Contexts[0].queue;
    WriteItemTo(queue, int32_t(kGfxCmd_CreateProgramForVariant));
    WriteItemTo(queue, GfxProgramVariantItem{program.VariantBlock(), fogMode, &result});
    WriteAndWait(queue);
    return result;
}

void GfxDeviceClient::SetShadersMainThread(Fragmora::SubProgram* const programs[6],
                                           const Fragmora::DevicePropertySheet* sheet)
{
    const Fragmora::DevicePropertySheet& properties = SheetOrGlobal(sheet);
    // Direct, the real device's fog decides the variant, as it would without the client. Only the
    // OpenGL ES devices have fog variants; the others read fog themselves from the mode-0 tables,
    // threaded or not.
    int fogMode = m_Serialize ? m_FogParams.mode : m_RealDevice->GetFogParams().mode;
    const int realKind = m_RealDevice->GetRenderer();
    if (realKind != 0 && realKind != kRendererGLES20 && realKind != 10 && realKind != kRendererGLES30)
        fogMode = 0;
    fogMode = std::clamp(fogMode, 0, Fragmora::SubProgram::kFogVariantCount - 1);
    GfxSetShadersItem item = {};
    std::fill(std::begin(m_StageActive), std::end(m_StageActive), false);
    for (int stage = 0; stage < 6; ++stage)
    {
        Fragmora::SubProgram* program = programs[stage];
        if (program == nullptr)
            continue;
        GpuProgramParameters* parameters = program->parameters[fogMode];
        if (parameters != nullptr && parameters->GetStatus() != GpuProgramParameters::kStatusResolved)
        {
            RequestFogVariant(*program, fogMode);
            parameters->ResolveNameIndices();
        }
        item.programs[stage] = program->program;
        item.parameters[stage] = parameters;
        item.preparedSizes[stage] = parameters != nullptr ? parameters->GetPreparedSize() : 0;
        if (m_Serialize && !FitsOneItem(static_cast<uint64_t>(item.preparedSizes[stage])))
        {
            ErrorStringFormat("Shader values of %d bytes do not fit the command buffer",
                              item.preparedSizes[stage]);
            return;
        }
        const int type = program->program != nullptr ? program->program->GetProgramType() : kGpuProgramNone;
        if (type == kGpuProgramCombinedGLSL)
            m_StageActive[kGpuProgramVertex] = m_StageActive[kGpuProgramFragment] = true;
        else if (type == stage)
            m_StageActive[stage] = true;
    }
    if (!m_Serialize)
    {
        std::vector<uint8_t> buffers[6];
        const uint8_t* values[6] = {};
        for (int stage = 0; stage < 6; ++stage)
        {
            if (item.preparedSizes[stage] <= 0)
                continue;
            buffers[stage].resize(static_cast<size_t>(item.preparedSizes[stage]));
            item.parameters[stage]->PrepareValues(properties, buffers[stage].data(),
                                                  buffers[stage].data() + buffers[stage].size());
            values[stage] = buffers[stage].data();
        }
        const VertexChannelAssigns* channels =
            programs[kVertexProgramSlot] != nullptr ? &programs[kVertexProgramSlot]->channels : nullptr;
        return m_RealDevice->SetShadersThreadable(channels, item.programs, item.parameters, values);
    }
    Write(kGfxCmd_SetShadersMainThread, item);
    const bool recording = m_IsRecording;
    for (int stage = 0; stage < 6; ++stage)
    {
        if (item.preparedSizes[stage] <= 0)
            continue;
        uint8_t* values = static_cast<uint8_t*>(m_CurrentQueue->GetWriteDataPointer(
            static_cast<uint32_t>(item.preparedSizes[stage]), CommandRingBuffer::kItemAlignment));
        item.parameters[stage]->PrepareValues(properties, values, values + item.preparedSizes[stage], RecordStart(),
                                              recording ? &m_CurrentContext->patches : nullptr,
                                              recording ? &m_CurrentContext->cannotRecord : nullptr);
    }
}

bool GfxDeviceClient::IsShaderActive(int stage) const
{
    return stage >= 0 && stage < 6 && m_StageActive[stage];
}

void GfxDeviceClient::DestroySubProgram(Fragmora::SubProgram* program)
{
    if (!m_Serialize)
        return m_RealDevice->DestroySubProgram(program);
    Write(kGfxCmd_DestroySubProgram, program);
}

void GfxDeviceClient::SetConstantBufferInfo(int nameID, int size)
{
    if (!m_Serialize)
        return m_RealDevice->SetConstantBufferInfo(nameID, size);
    Write(kGfxCmd_SetConstantBufferInfo, int32_t(nameID), int32_t(size));
}

void GfxDeviceClient::DisableLights(int startLight)
{
    if (!m_Serialize)
        return m_RealDevice->DisableLights(startLight);
    Write(kGfxCmd_DisableLights, int32_t(startLight));
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    ComputeVertexLightParams(light, data);
    if (!m_Serialize)
        return m_RealDevice->SetLight(light, data);
    Write(kGfxCmd_SetLight, int32_t(light), data);
}

void GfxDeviceClient::SetAmbient(const float color[4])
{
    m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient] = Vector4f(color[0], color[1], color[2], color[3]);
    if (!m_Serialize)
        return m_RealDevice->SetAmbient(color);
    Write(kGfxCmd_SetAmbient, As<GfxFloats4Item>(color));
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serialize)
        return m_RealDevice->EnableFog(fog);
    Write(kGfxCmd_EnableFog, fog);
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableFog();
    Write(kGfxCmd_DisableFog);
}

VBO* GfxDeviceClient::CreateVBO()
{
    // Without a render thread the real device's own buffer serves.
    if (!m_Threaded)
        return m_RealDevice->CreateVBO();
    ThreadedVBO* buffer = new ThreadedVBO(*this);
    RegisterVBO(*buffer);
    return buffer;
}

void GfxDeviceClient::DeleteVBO(VBO* buffer)
{
    if (buffer == nullptr)
        return;
    if (!m_Threaded)
        return m_RealDevice->DeleteVBO(buffer);
    UnregisterVBO(*buffer);
    delete buffer;
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

ThreadedVBOCell* GfxDeviceClient::CellOf(VBO* buffer)
{
    ThreadedVBO* proxy = dynamic_cast<ThreadedVBO*>(buffer);
    if (buffer != nullptr && proxy == nullptr)
        ErrorString("A vertex buffer the threaded device client did not make cannot reach its render thread");
    return proxy != nullptr ? proxy->GetCell() : nullptr;
}

void GfxDeviceClient::BeginSkinningJobs(int jobCount)
{
    if (!SendsToRenderThread())
        return m_RealDevice->BeginSkinningJobs(jobCount);
    Write(kGfxCmd_BeginSkinningJobs, int32_t(jobCount));
    // Jobs that name their own output memory are skinned on this thread.
    GfxDevice::BeginSkinningJobs(jobCount);
}

bool GfxDeviceClient::QueueSkinningJob(const SkinMeshInfo& job, VBO* buffer)
{
    if (!SendsToRenderThread())
        return m_RealDevice->QueueSkinningJob(job, buffer);
    if (buffer == nullptr)
        return GfxDevice::QueueSkinningJob(job, nullptr);
    ThreadedVBOCell* cell = CellOf(buffer);
    if (cell == nullptr)
        return false;
    Write(kGfxCmd_QueueSkinningJob, job, cell);
    Submit();
    return true;
}

void GfxDeviceClient::EndSkinningJobs()
{
    if (!SendsToRenderThread())
        return m_RealDevice->EndSkinningJobs();
    Write(kGfxCmd_EndSkinningJobs);
    GfxDevice::EndSkinningJobs();
}

void GfxDeviceClient::BeginStaticBatching(const VertexChannelAssigns& channels, int topology)
{
    if (!SendsToRenderThread())
        return m_RealDevice->BeginStaticBatching(channels, topology);
    Write(kGfxCmd_BeginStaticBatching, GfxBeginStaticBatchItem{channels, topology});
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                      uint32_t firstIndex, uint32_t indexCount)
{
    if (!SendsToRenderThread())
        return m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndex, indexCount);
    Write(kGfxCmd_StaticBatchMesh, GfxStaticBatchMeshItem{firstVertex, vertexCount, indices, firstIndex, indexCount});
}

void GfxDeviceClient::EndStaticBatching(VBO& buffer, const float matrix[16], int transformType, int unused)
{
    if (!SendsToRenderThread())
        return m_RealDevice->EndStaticBatching(buffer, matrix, transformType, unused);
    ThreadedVBOCell* cell = CellOf(&buffer);
    if (cell == nullptr)
        return;
    GfxEndStaticBatchItem item{cell, {}, transformType, unused};
    memcpy(item.matrix, matrix, sizeof(item.matrix));
    Write(kGfxCmd_EndStaticBatching, item);
    Submit();
}

void GfxDeviceClient::BeginDynamicBatching(const VertexChannelAssigns& channels, uint32_t channelMask,
                                           uint32_t vertexCapacity, uint32_t indexCount, int topology)
{
    if (!SendsToRenderThread())
        return m_RealDevice->BeginDynamicBatching(channels, channelMask, vertexCapacity, indexCount, topology);
    Write(kGfxCmd_BeginDynamicBatching,
          GfxBeginDynamicBatchItem{channels, channelMask, vertexCapacity, indexCount, topology});
}

void GfxDeviceClient::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndex,
                                       uint32_t indexCount)
{
    if (!SendsToRenderThread())
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndex,
                                              indexCount);
    GfxDynamicBatchMeshItem item{{}, vertices, firstVertex, vertexCount, indices, firstIndex, indexCount};
    memcpy(item.matrix, matrix, sizeof(item.matrix));
    Write(kGfxCmd_DynamicBatchMesh, item);
    Submit();
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!SendsToRenderThread())
        return m_RealDevice->EndDynamicBatching(transformType);
    Write(kGfxCmd_EndDynamicBatching, int32_t(transformType));
    Submit();
}

void GfxDeviceClient::DynamicBatchSprite(const float matrix[16], const SpriteVertexData& sprite,
                                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                         uint32_t color)
{
    if (!SendsToRenderThread())
        return m_RealDevice->DynamicBatchSprite(matrix, sprite, vertexCount, indices, indexCount, color);
    GfxDynamicBatchSpriteItem item{{}, sprite, vertexCount, indices, indexCount, color};
    memcpy(item.matrix, matrix, sizeof(item.matrix));
    Write(kGfxCmd_DynamicBatchSprite, item);
    Submit();
}

void GfxDeviceClient::AddBatchingStats(int primitives, int vertices, int batchedObjects)
{
    if (!SendsToRenderThread())
        return m_RealDevice->AddBatchingStats(primitives, vertices, batchedObjects);
    Write(kGfxCmd_AddBatchingStats, GfxInts3Item{{primitives, vertices, batchedObjects}});
}

GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    // Made on this thread: the renderer fills in its plain fields before any skinning command.
    GPUSkinningInfo* real = m_RealDevice->CreateGPUSkinningInfo();
    return real != nullptr ? new ClientGPUSkinningInfo(real) : nullptr;
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    ClientGPUSkinningInfo* proxy = static_cast<ClientGPUSkinningInfo*>(info);
    if (proxy == nullptr)
        return;
    if (!SendsToRenderThread())
        m_RealDevice->DeleteGPUSkinningInfo(proxy->real);
    else
    {
        Write(kGfxCmd_DeleteGPUSkinningInfo, proxy->real);
        Submit();
    }
    delete proxy;
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    ClientGPUSkinningInfo* proxy = static_cast<ClientGPUSkinningInfo*>(info);
    if (proxy == nullptr)
        return;
    if (!SendsToRenderThread())
    {
        proxy->real->SetDestVBO(proxy->GetDestVBO());
        return m_RealDevice->SkinOnGPU(proxy->real, lastThisFrame);
    }
    ThreadedVBOCell* cell = CellOf(proxy->GetDestVBO());
    Write(kGfxCmd_SkinOnGPU, proxy->real, cell);
    *static_cast<uint8_t*>(m_CurrentQueue->GetWriteDataPointer(1, 1)) = lastThisFrame;
    Submit();
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* boneInfluences,
                                           bool dirty)
{
    ClientGPUSkinningInfo* proxy = static_cast<ClientGPUSkinningInfo*>(info);
    if (proxy == nullptr)
        return;
    if (!SendsToRenderThread())
        return m_RealDevice->UpdateSkinSourceData(proxy->real, vertices, boneInfluences, dirty);
    Write(kGfxCmd_UpdateSkinSourceData, GfxSkinSourceItem{proxy->real, vertices, boneInfluences});
    *static_cast<uint8_t*>(m_CurrentQueue->GetWriteDataPointer(1, 1)) = dirty;
    Submit();
    // The render thread reads both blocks from the caller's memory: return once it has.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    ClientGPUSkinningInfo* proxy = static_cast<ClientGPUSkinningInfo*>(info);
    if (proxy == nullptr || boneCount < 0)
        return;
    if (!SendsToRenderThread())
        return m_RealDevice->UpdateSkinBonePoses(proxy->real, boneCount, poses);
    if (!FitsOneItem(sizeof(Matrix4x4f) * uint64_t(boneCount)))
    {
        ErrorStringFormat("%d bone matrices do not fit the command buffer", boneCount);
        return;
    }
    Write(kGfxCmd_UpdateSkinBonePoses, proxy->real, int32_t(boneCount));
    memcpy(m_CurrentQueue->GetWriteDataPointer(sizeof(Matrix4x4f) * boneCount, CommandRingBuffer::kItemAlignment),
           poses, sizeof(Matrix4x4f) * boneCount);
    Submit();
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int depth, int dimension, int format, uint32_t flags)
{
    ClientRenderSurface* proxy = OVRIN_NEW(ClientRenderSurface, kMemGfxThread)();
    proxy->width = width;
    proxy->height = height;
    if (!m_Serialize)
    {
        proxy->real.store(
            m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags));
        return proxy;
    }
    Write(kGfxCmd_CreateRenderColorSurface, static_cast<void*>(proxy),
          GfxColorSurfaceItem{texture, width, height, samples, depth, dimension, format, flags});
    return proxy;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              int dimension, int depthFormat, uint32_t flags)
{
    ClientRenderSurface* proxy = OVRIN_NEW(ClientRenderSurface, kMemGfxThread)();
    proxy->width = width;
    proxy->height = height;
    proxy->depthFormat = depthFormat;
    if (!m_Serialize)
    {
        proxy->real.store(
            m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, flags));
        return proxy;
    }
    Write(kGfxCmd_CreateRenderDepthSurface, static_cast<void*>(proxy),
          GfxDepthSurfaceItem{texture, width, height, samples, dimension, depthFormat, flags});
    return proxy;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientRenderSurface* proxy = Proxy(surface);
    if (proxy == nullptr)
        return;
    surface = nullptr;
    // A destroyed surface is no longer a target the bookkeeping may touch.
    for (ClientRenderSurface*& active : m_ActiveColors)
        if (active == proxy)
            active = nullptr;
    if (m_ActiveDepth == proxy)
        m_ActiveDepth = nullptr;
    if (!m_Serialize)
    {
        RenderSurfaceHandle real = proxy->real.load();
        m_RealDevice->DestroyRenderSurface(real);
        OVRIN_DELETE(proxy, kMemGfxThread);
        return;
    }
    Write(kGfxCmd_DestroyRenderSurface, static_cast<void*>(proxy));
}

RenderSurfaceHandle GfxDeviceClient::RealSurface(RenderSurfaceHandle proxy) const
{
    return proxy != nullptr ? Proxy(proxy)->real.load() : nullptr;
}

RenderSurfaceHandle GfxDeviceClient::RealOrBackBuffer(RenderSurfaceHandle proxy, bool depth) const
{
    RenderSurfaceHandle real = RealSurface(proxy);
    if (real != nullptr)
        return real;
    return depth ? m_RealDevice->GetBackBufferDepthSurface() : m_RealDevice->GetBackBufferColorSurface();
}

void GfxDeviceClient::SelectRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth)
{
    if (IsTimingFrame())
    {
        for (int i = 0; i < 4; ++i)
        {
            ClientRenderSurface* previous = m_ActiveColors[i];
            const bool stays = i < count && Proxy(colors[i]) == previous;
            if (previous != nullptr && previous->contents != 0 && !stays)
                previous->contents = 3;
        }
        if (m_ActiveDepth != nullptr && m_ActiveDepth->contents != 0 && m_ActiveDepth != Proxy(depth))
            m_ActiveDepth->contents = 3;
    }
    for (int i = 0; i < 4; ++i)
        m_ActiveColors[i] = i < count ? Proxy(colors[i]) : nullptr;
    m_ActiveDepth = Proxy(depth);
    const ClientRenderSurface* first = m_ActiveColors[0];
    if (first != nullptr && first->backBuffer == 0 && m_ActiveDepth != nullptr &&
        (first->width != m_ActiveDepth->width || first->height != m_ActiveDepth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                       int mipLevel, int face)
{
    ApplyRenderTargets(count, colors, depth, mipLevel, face, nullptr);
}

void GfxDeviceClient::SetRenderTarget(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      int mipLevel, int face, uint32_t flags)
{
    ApplyRenderTargets(count, colors, depth, mipLevel, face, &flags);
}

void GfxDeviceClient::ApplyRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                         int mipLevel, int face, const uint32_t* flags)
{
    count = std::clamp(count, 0, 4);
    SelectRenderTargets(count, colors, depth);
    if (!m_Serialize)
    {
        RenderSurfaceHandle real[4] = {};
        for (int i = 0; i < count; ++i)
            real[i] = RealOrBackBuffer(colors[i], false);
        RenderSurfaceHandle realDepth = RealOrBackBuffer(depth, true);
        if (flags == nullptr)
            return m_RealDevice->SetRenderTargets(count, real, realDepth, mipLevel, face);
        return m_RealDevice->SetRenderTarget(count, real, realDepth, mipLevel, face, *flags);
    }
    GfxRenderTargetsItem item{{}, Proxy(depth), count, mipLevel, face};
    for (int i = 0; i < count; ++i)
        item.colors[i] = Proxy(colors[i]);
    if (flags == nullptr)
        Write(kGfxCmd_SetRenderTargets, item);
    else
        Write(kGfxCmd_SetRenderTarget, item, *flags);
    Submit();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
    Write(kGfxCmd_ResolveColorSurface, Proxy(source), Proxy(destination));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    ClientRenderSurface* proxy = Proxy(surface);
    if (proxy == nullptr)
        return;
    proxy->contents = 0;
    if (!m_Serialize)
    {
        RenderSurfaceHandle real = proxy->real.load();
        return m_RealDevice->DiscardContents(real);
    }
    Write(kGfxCmd_DiscardContents, proxy);
}

void GfxDeviceClient::ClearActiveSurfacesState()
{
    for (ClientRenderSurface* surface : m_ActiveColors)
        if (surface != nullptr)
            surface->contents = 0;
    if (m_ActiveDepth != nullptr)
        m_ActiveDepth->contents = 0;
}

void GfxDeviceClient::ClearSurfaceState(RenderSurfaceHandle surface)
{
    if (surface != nullptr)
        Proxy(surface)->contents = 0;
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthIntoTexture(RealSurface(color), RealSurface(depth));
    Write(kGfxCmd_ResolveDepthIntoTexture, Proxy(color), Proxy(depth));
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < 4 ? m_ActiveColors[index] : nullptr;
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height) const
{
    return m_RealDevice->IsRenderTargetSizeSupported(width, height);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t value, uint32_t keepMask)
{
    if (!m_Serialize)
        return m_RealDevice->SetSurfaceFlags(RealSurface(surface), value, keepMask);
    Write(kGfxCmd_SetSurfaceFlags, GfxSurfaceFlagsItem{Proxy(surface), value, keepMask});
}

intptr_t GfxDeviceClient::AdoptNativeTexture(intptr_t native)
{
    return OnRealDevice([&](GfxThreadableDevice& device) { return device.AdoptNativeTexture(native); });
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t native)
{
    OnRealDevice([&](GfxThreadableDevice& device) { device.RegisterNativeTexture(texture, native); });
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                      int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                                      int usage, int colorSpace)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                             uploadFlags, skipMipLevels, usage, colorSpace);
    dataSize = std::max(dataSize, 0);
    Write(kGfxCmd_UploadTexture2D, GfxUpload2DItem{texture, dimension, dataSize, width, height, format, mipCount,
                                                   uploadFlags, skipMipLevels, usage, colorSpace});
    WriteBulkData(data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel,
                                             int x, int y, int width, int height, int format, int colorSpace)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                    colorSpace);
    dataSize = std::max(dataSize, 0);
    Write(kGfxCmd_UploadTextureSubData2D,
          GfxUploadSubData2DItem{texture, dataSize, mipLevel, x, y, width, height, format, colorSpace});
    WriteBulkData(data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                               uploadFlags, colorSpace);
    dataSize = std::max(dataSize, 0);
    Write(kGfxCmd_UploadTextureCube,
          GfxUploadCubeItem{texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace});
    WriteBulkData(data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                             uploadFlags);
    dataSize = std::max(dataSize, 0);
    Write(kGfxCmd_UploadTexture3D,
          GfxUpload3DItem{texture, dataSize, width, height, depth, format, mipCount, uploadFlags});
    WriteBulkData(data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    Write(kGfxCmd_DeleteTexture, int32_t(texture));
}

GfxDevice::IntPair GfxDeviceClient::ReservedSyncQuery(int a, int b, int c, int d, int e, int f)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->ReservedSyncQuery(a, b, c, d, e, f);
    IntPair result{1, 1};
    Write(kGfxCmd_ReservedSyncQuery, GfxSyncQueryItem{{a, b, c, d, e, f}, &result});
    WriteAndWait(*m_CurrentQueue);
    return result;
}

void GfxDeviceClient::ReservedDataCommand(int a, int b, int c, int d, const void* data, size_t size, int last)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->ReservedDataCommand(a, b, c, d, data, size, last);
    const int32_t dataSize = data != nullptr ? static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)) : 0;
    Write(kGfxCmd_ReservedDataCommand, GfxDataCommandItem{{a, b, c, d}, dataSize, last});
    if (dataSize != 0)
        WriteBulkData(data, static_cast<uint32_t>(dataSize));
}

bool GfxDeviceClient::ResetsStatsAtFrameEnd() const
{
    return m_Threaded || m_RealDevice->ResetsStatsAtFrameEnd();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serialize)
        return m_RealDevice->BeginFrame();
    if (m_PresentPending)
    {
        // At most one frame ahead of the render thread.
        if (m_Worker->IsDeviceValid())
            m_Worker->WaitForPresent();
        m_PresentPending = false;
    }
    Write(kGfxCmd_BeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
        return m_RealDevice->EndFrame();
    Write(kGfxCmd_EndFrame);
}

void GfxDeviceClient::PresentFrameImpl(const void*)
{
    PresentFrame(nullptr);
}

void GfxDeviceClient::PresentFrame(const void* presentInfo)
{
    m_BackBufferColor.contents = 0;
    m_BackBufferDepth.contents = 0;
    if (!m_Serialize)
        return m_RealDevice->PresentFrameImpl(presentInfo);
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCounter;
    Write(kGfxCmdPresent, GfxPresentItem{uint8_t(!wasPending), uint8_t(presentInfo != nullptr), {}, m_PresentCounter});
    if (presentInfo != nullptr)
        memcpy(m_CurrentQueue->GetWriteDataPointer(kGfxPresentInfoSize, CommandRingBuffer::kItemAlignment),
               presentInfo, kGfxPresentInfoSize);
    Submit();
}

bool GfxDeviceClient::IsValidState()
{
    if (!m_Worker->IsDeviceValid())
        return false;
    return m_RealDevice == nullptr || OnRealDevice([](GfxThreadableDevice& device) { return device.IsValidState(); });
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // A broken command stream cannot be recovered from.
    if (!m_Worker->IsDeviceValid())
        return false;
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    const bool recovered = OnRealDevice([](GfxThreadableDevice& device) { return device.HandleInvalidState(); });
    // The render thread may have lost the context with the buffers' storage: the proxies' owners
    // upload again (or a proxy sends its retained copy).
    if (recovered && m_Serialize)
        ResetAllVBOBuffers();
    if (recovered && wasInsideFrame)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
        return m_RealDevice->FinishRendering();
    Write(kGfxCmd_FinishRendering);
    WriteAndWait(*m_CurrentQueue);
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    Write(kGfxCmdCPUFence);
    Submit();
    return static_cast<uint32_t>(++m_CPUFence);
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? static_cast<uint32_t>(m_CPUFence + 1) : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    if (static_cast<int32_t>(fence) - m_CPUFence > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(static_cast<int32_t>(fence));
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || m_OwnershipCount++ > 0)
        return;
    // The render thread gives the device up before this thread takes it.
    CommandRingBuffer& queue = m_Contexts[0].queue;
    WriteItemTo(queue, int32_t(kGfxCmdReleaseThreadOwnership));
    WriteAndWait(queue);
    m_RealDevice->AcquireThreadOwnership();
    SetGfxRenderThreadId();
    m_Serialize = m_IsRecording;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || --m_OwnershipCount > 0)
        return;
    m_OwnershipCount = 0;
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    CommandRingBuffer& queue = m_Contexts[0].queue;
    WriteItemTo(queue, int32_t(kGfxCmdAcquireThreadOwnership));
    WriteAndWait(queue);
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    Write(kGfxCmd_ImmediateVertex, GfxVector3Item{x, y, z});
    Submit();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    Write(kGfxCmd_ImmediateNormal, GfxVector3Item{x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    Write(kGfxCmd_ImmediateColor, GfxFloats4Item{{r, g, b, a}});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    Write(kGfxCmd_ImmediateTexCoordAll, GfxVector3Item{x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    Write(kGfxCmd_ImmediateTexCoord, GfxTexCoordItem{unit, x, y, z});
}

void GfxDeviceClient::ImmediateBegin(int topology)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(topology);
    Write(kGfxCmd_ImmediateBegin, int32_t(topology));
    Submit();
}

void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    Write(kGfxCmd_ImmediateEnd);
    Submit();
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba);
    bool result = false;
    Write(kGfxCmd_CaptureScreenshot, GfxScreenshotItem{left, bottom, width, height, rgba, &result});
    WriteAndWait(*m_CurrentQueue);
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    Write(kGfxCmd_ReadbackImage, GfxReadbackItem{&image, left, bottom, width, height, destX, destY, &result});
    WriteAndWait(*m_CurrentQueue);
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
    Write(kGfxCmd_GrabIntoRenderTexture, GfxGrabItem{Proxy(color), Proxy(depth), x, y, width, height});
    Submit();
}

void GfxDeviceClient::BeforeDrawCall()
{
    if (!IsTimingFrame())
        return;
    for (ClientRenderSurface* surface : m_ActiveColors)
        if (surface != nullptr)
            surface->contents = 2;
    if (m_ActiveDepth != nullptr)
        m_ActiveDepth->contents = 2;
}

bool GfxDeviceClient::IsPositionRequiredForTexGenUnit(int unit) const
{
    return !m_StageActive[1] && unit >= 0 && unit < 32 && ((m_TexGenMaskA >> unit) & 1) != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGenUnit(int unit) const
{
    return !m_StageActive[1] && unit >= 0 && unit < 32 && ((m_TexGenMaskB >> unit) & 1) != 0;
}

bool GfxDeviceClient::IsPositionRequiredForTexGen() const
{
    return !m_StageActive[1] && m_TexGenMaskA != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen() const
{
    return !m_StageActive[1] && m_TexGenMaskB != 0;
}

void GfxDeviceClient::ReservedSyncCommand(int value)
{
    if (!m_Serialize)
        return m_RealDevice->ReservedSyncCommand(value);
    Write(kGfxCmd_ReservedSyncCommand, int32_t(value));
    WriteAndWait(*m_CurrentQueue);
}

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetDrawCounters();
    if (!m_Serialize)
        return m_RealDevice->ResetFrameStats();
    Write(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColor.contents = 0;
    m_BackBufferDepth.contents = 0;
    m_Stats.BeginFrameTiming();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    m_CurrentQueue->ResetWriterWaitSeconds();
    Write(kGfxCmdBeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndFrameTiming();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // Time spent blocked on a full ring is not the main thread's frame time.
    m_Stats.frameTime =
        static_cast<float>(static_cast<double>(m_Stats.frameTime) - m_CurrentQueue->GetWriterWaitSeconds());
    Write(kGfxCmdEndFrameStats);
}

void GfxDeviceClient::SaveStats()
{
    m_SavedStats = m_Stats;
    if (!m_Serialize)
        return m_RealDevice->SaveStats();
    Write(kGfxCmd_SaveStats);
}

void GfxDeviceClient::RestoreStats()
{
    m_Stats = m_SavedStats;
    if (!m_Serialize)
        return m_RealDevice->RestoreStats();
    Write(kGfxCmd_RestoreStats);
}

void GfxDeviceClient::SyncStats()
{
    if (!m_Threaded)
        return GfxDeviceStats::CopyDrawStats(m_Stats, m_RealDevice->GetFrameStats());
    // One request old: the render thread copies fresh counters when it reaches the command.
    m_Worker->GetStatsCopy(m_Stats);
    Write(kGfxCmdStatsCopy);
}

void* GfxDeviceClient::GetNativeDevice()
{
    return OnRealDevice([](GfxThreadableDevice& device) { return device.GetNativeDevice(); });
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return OnRealDevice([&](GfxThreadableDevice& device) { return device.GetNativeTexturePointer(texture); });
}

intptr_t GfxDeviceClient::GetNativeTexturePointerBase(TextureID texture)
{
    return OnRealDevice([&](GfxThreadableDevice& device) { return device.GetNativeTexturePointerBase(texture); });
}

void GfxDeviceClient::InvokePluginEvent(int eventID)
{
    if (!m_Serialize)
        return m_RealDevice->InvokePluginEvent(eventID);
    Write(kGfxCmd_InvokePluginEvent, int32_t(eventID));
}

void GfxDeviceClient::ComputeSetData(ComputeBufferHandle buffer, const void* data, int size)
{
    MarkCannotRecord();
    if (!m_Serialize)
        return m_RealDevice->ComputeSetData(buffer, data, size);
    size = std::max(size, 0);
    Write(kGfxCmd_ComputeSetData, buffer, int32_t(size));
    m_CurrentQueue->WriteData(data, static_cast<uint32_t>(size));
}

void GfxDeviceClient::ComputeGetData(ComputeBufferHandle buffer, void* destination, int size)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeGetData(buffer, destination, size);
    Write(kGfxCmd_ComputeGetData, buffer, int32_t(std::max(size, 0)), destination);
    WriteAndWait(*m_CurrentQueue);
}

void GfxDeviceClient::ComputeCommandA(int a, int b, int c)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandA(a, b, c);
    Write(kGfxCmd_ComputeCommandA, GfxInts3Item{{a, b, c}});
}

void GfxDeviceClient::ComputeCommandB(int a, int b)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandB(a, b);
    Write(kGfxCmd_ComputeCommandB, GfxInts2Item{{a, b}});
}

void GfxDeviceClient::ComputeCommandC(int a, int b)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandC(a, b);
    Write(kGfxCmd_ComputeCommandC, GfxInts2Item{{a, b}});
}

void GfxDeviceClient::ComputeCommandD()
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandD();
    Write(kGfxCmd_ComputeCommandD);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    ComputeProgramHandle* cell = OVRIN_NEW(ComputeProgramHandle, kMemGfxThread)(nullptr);
    if (!m_Serialize)
    {
        *cell = m_RealDevice->CreateComputeProgram(code, size);
        return cell;
    }
    MarkCannotRecord();
    const int32_t length = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
    Write(kGfxCmd_CreateComputeProgram, cell, length);
    m_CurrentQueue->WriteData(code, static_cast<uint32_t>(length));
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramHandle* cell = static_cast<ComputeProgramHandle*>(program);
    program = nullptr;
    if (cell == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(*cell);
        OVRIN_DELETE(cell, kMemGfxThread);
        return;
    }
    Write(kGfxCmd_DestroyComputeProgram, cell);
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferHandle* out)
{
    if (count <= 0)
        return;
    if (count > kGfxMaxComputeArray)
    {
        ErrorStringFormat("At most %d compute constant buffers at a time, not %d", kGfxMaxComputeArray,
                          count);
        std::fill(out, out + count, nullptr);
        return;
    }
    ComputeBufferCell* cells[kGfxMaxComputeArray];
    for (int i = 0; i < count; ++i)
    {
        cells[i] = OVRIN_NEW(ComputeBufferCell, kMemGfxThread)();
        cells[i]->size = sizes[i];
        out[i] = cells[i];
    }
    if (!m_Serialize)
    {
        ComputeBufferHandle handles[kGfxMaxComputeArray] = {};
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, handles);
        for (int i = 0; i < count; ++i)
            cells[i]->handle = handles[i];
        return;
    }
    Write(kGfxCmd_CreateComputeConstantBuffers, int32_t(count));
    for (int i = 0; i < count; ++i)
        WriteItem(cells[i]);
    Submit();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ComputeBufferHandle* buffers)
{
    if (count <= 0)
        return;
    if (count > kGfxMaxComputeArray)
    {
        ErrorStringFormat("At most %d compute constant buffers at a time, not %d", kGfxMaxComputeArray,
                          count);
        return;
    }
    ComputeBufferCell* cells[kGfxMaxComputeArray];
    for (int i = 0; i < count; ++i)
    {
        cells[i] = static_cast<ComputeBufferCell*>(buffers[i]);
        buffers[i] = nullptr;
    }
    if (!m_Serialize)
    {
        ComputeBufferHandle handles[kGfxMaxComputeArray] = {};
        for (int i = 0; i < count; ++i)
        {
            if (cells[i] == nullptr)
                continue;
            handles[i] = cells[i]->handle;
            OVRIN_DELETE(cells[i], kMemGfxThread);
        }
        return m_RealDevice->DestroyComputeConstantBuffers(count, handles);
    }
    Write(kGfxCmd_DestroyComputeConstantBuffers, int32_t(count));
    for (int i = 0; i < count; ++i)
        WriteItem(cells[i]);
    Submit();
}

void GfxDeviceClient::ComputeCommandE(int a, int b, int c, int d)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandE(a, b, c, d);
    Write(kGfxCmd_ComputeCommandE, GfxInts4Item{{a, b, c, d}});
}

void GfxDeviceClient::ComputeReleaseHandle(ComputeBufferHandle handle)
{
    if (handle == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->ComputeReleaseHandle(handle);
    Write(kGfxCmd_ComputeReleaseHandle, handle);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, ComputeBufferHandle* buffers, uint32_t word,
                                                   const uint8_t* data, const uint32_t* wordsA,
                                                   const uint32_t* wordsB)
{
    if (count <= 0)
        return;
    if (count > kGfxMaxComputeArray)
    {
        ErrorStringFormat("At most %d compute constant buffers at a time, not %d", kGfxMaxComputeArray,
                          count);
        return;
    }
    if (!m_Serialize)
    {
        ComputeBufferHandle handles[kGfxMaxComputeArray] = {};
        for (int i = 0; i < count; ++i)
            handles[i] = buffers[i] != nullptr ? static_cast<ComputeBufferCell*>(buffers[i])->handle : nullptr;
        return m_RealDevice->UpdateComputeConstantBuffers(count, handles, word, data, wordsA, wordsB);
    }
    // The data block holds the buffers' bytes one after the other.
    uint32_t size = 0;
    for (int i = 0; i < count; ++i)
        size += buffers[i] != nullptr ? static_cast<ComputeBufferCell*>(buffers[i])->size : 0;
    Write(kGfxCmd_UpdateComputeConstantBuffers, int32_t(count), word);
    for (int i = 0; i < count; ++i)
    {
        WriteItem(buffers[i]);
        WriteItem(wordsA[i]);
        WriteItem(wordsB[i]);
        WriteItem(uint32_t(0));
    }
    WriteItem(int32_t(size));
    m_CurrentQueue->WriteData(data, size);
    Submit();
}

void GfxDeviceClient::UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureUnits,
                                             int bufferCount, const ComputeBufferHandle* buffers,
                                             const int* bufferUnits)
{
    if (textureCount < 0 || textureCount > kGfxMaxComputeArray || bufferCount < 0 ||
        bufferCount > kGfxMaxComputeArray)
    {
        ErrorStringFormat("At most %d compute resources of each kind at a time", kGfxMaxComputeArray);
        return;
    }
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(textureCount, textures, textureUnits, bufferCount, buffers,
                                                    bufferUnits);
    Write(kGfxCmd_UpdateComputeResources, int32_t(textureCount));
    for (int i = 0; i < textureCount; ++i)
        WriteItem(int32_t(textures[i]));
    WriteItem(int32_t(textureCount));
    for (int i = 0; i < textureCount; ++i)
        WriteItem(int32_t(textureUnits[i]));
    WriteItem(int32_t(bufferCount));
    for (int i = 0; i < bufferCount; ++i)
        WriteItem(buffers[i]);
    WriteItem(int32_t(bufferCount));
    for (int i = 0; i < bufferCount; ++i)
        WriteItem(int32_t(bufferUnits[i]));
    Submit();
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    ComputeProgramHandle* cell = static_cast<ComputeProgramHandle*>(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(*cell, x, y, z);
    Write(kGfxCmd_DispatchComputeProgram, cell, GfxInts3Item{{x, y, z}});
}

void GfxDeviceClient::ComputeCommandF(int a, int b, int c)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandF(a, b, c);
    Write(kGfxCmd_ComputeCommandF, GfxInts3Item{{a, b, c}});
}

void GfxDeviceClient::ComputeCommandG(int a, int b, int c)
{
    if (!m_Serialize)
        return m_RealDevice->ComputeCommandG(a, b, c);
    Write(kGfxCmd_ComputeCommandG, GfxInts3Item{{a, b, c}});
}

void GfxDeviceClient::SetOutputSelector(int index)
{
    GfxDevice::SetOutputSelector(index);
    if (!m_Serialize)
        return m_RealDevice->SetOutputSelector(index);
    Write(kGfxCmd_SetOutputSelector, int32_t(index));
}

void GfxDeviceClient::ReservedCameraHook(int value)
{
    if (!m_Serialize)
        return m_RealDevice->ReservedCameraHook(value);
    Write(kGfxCmd_ReservedCameraHook, int32_t(value));
    Submit();
}

bool GfxDeviceClient::BeginDisplayListRecording()
{
    if (m_IsRecording)
    {
        ErrorString("A display list recording cannot begin inside another one");
        return false;
    }
    m_IsRecording = true;
    m_CurrentContext = &m_Contexts[1];
    m_CurrentQueue = &m_CurrentContext->queue;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndDisplayListRecording(ThreadedDisplayList*& list)
{
    list = nullptr;
    if (!m_IsRecording)
        return false;
    Write(kGfxCmdEndDisplayList);
    DisplayListContext& context = *m_CurrentContext;
    ThreadedDisplayList* recorded = new ThreadedDisplayList(context.queue.GetBuffer(), context.queue.CurrentSize(),
                                                            std::move(context.calledLists), &context.patches);
    context.calledLists.clear();
    ClearPatchLists(context.patches);
    const bool cannotRecord = context.cannotRecord;
    context.cannotRecord = false;
    context.queue.ResetCursors();
    m_IsRecording = false;
    m_Serialize = m_Threaded && m_OwnershipCount == 0;
    m_CurrentContext = &m_Contexts[0];
    m_CurrentQueue = &m_CurrentContext->queue;
    // Nothing recorded has taken effect yet: this play performs it.
    CallDisplayList(*recorded);
    if (cannotRecord)
    {
        recorded->Release();
        return false;
    }
    list = recorded;
    return true;
}

void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list)
{
    // The render thread would refuse the call by failing the whole stream.
    const int depth = list.GetNestingDepth() + (m_IsRecording ? 1 : 0);
    if (depth > kMaxDisplayListDepth)
    {
        ErrorStringFormat("A display list that nests %d lists deep is not played: at most %d nest", depth,
                          kMaxDisplayListDepth);
        if (m_IsRecording)
            m_CurrentContext->cannotRecord = true;
        return;
    }
    if (m_Serialize)
    {
        // Held by the recording being made, or by this call until the render thread replays it.
        list.AddRef();
        if (m_IsRecording)
            m_CurrentContext->calledLists.push_back(&list);
        Write(kGfxCmdCallDisplayList, &list);
        list.WritePatchValues(*m_CurrentQueue);
        return;
    }
    list.PatchInPlace();
    m_Worker->ExecuteDisplayListNow(list);
}
