#pragma once
// The device that stands in front of a real device for a caller that asks for threading: threaded,
// every call that changes the device is written as a command into the ring the render thread
// replays; direct, every call goes straight to the real device. In both modes the state engine code
// reads back (matrices, viewport, scissor, surfaces, flags, statistics) is kept here on the main
// thread, and proxies (state records, render surfaces, compute cells) exist before the render
// thread has made the real objects. Calls are recorded into display lists the same way.
// Queries of the real device itself (native pointers, validity) borrow it from the render thread
// for the call.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandItems.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedDynamicVBO;

// Creation flags of CreateGfxDeviceClient.
enum GfxClientFlags : uint32_t
{
    kGfxClientThreaded = 1,
    kGfxClientDeviceOption = 2, // handed on to CreateRealGfxDevice
    kGfxClientDirectDevice = 4, // no client: the real device itself
};

// bufferSize 0: 8 MiB; a ring of the client's own smaller than the minimum is raised to it.
// bufferMemory, when given, holds the ring (its cursors first) and stays the caller's. Null when
// the real device cannot be made or the memory is too small.
GfxDevice* CreateGfxDeviceClient(int rendererKind, uint32_t flags, uint32_t bufferSize = 0,
                                 void* bufferMemory = nullptr);

class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr uint32_t kDefaultBufferSize = 0x800000;
    // A chunk of a large block must fit beside whatever the render thread still holds while it
    // waits for the chunk (the command's records, far less than a chunk), wherever in the ring
    // that lies: twice a chunk with room to spare. Every fixed item fits many times over.
    static constexpr uint32_t kMinimumBufferSize = 4 * CommandRingBuffer::kDataChunkSize;
    static_assert(kMinimumBufferSize >= 3 * CommandRingBuffer::kLargestChunkItem);
    // The ring a size asks for: 0 is the default.
    static uint32_t BufferSizeFor(uint32_t asked) { return asked == 0 ? kDefaultBufferSize : asked; }

    GfxDeviceClient(bool threaded, uint32_t bufferSize, void* bufferMemory);
    ~GfxDeviceClient() override;

    // Makes the real device for the renderer kind (and the render thread when startThread); false
    // when it cannot be made or cannot be driven from a render thread.
    bool CreateRealDevice(int rendererKind, bool option);
    // Drives a device the caller owns (tests, tools); the worker does not destroy it. The device is
    // the registered real device while the client lives.
    void AttachExistingDevice(GfxThreadableDevice* device);

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    GfxDeviceWorker* GetWorker() const { return m_Worker.get(); }
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    // The command stream the render thread reads.
    CommandRingBuffer& GetMainQueue() { return m_Contexts[0].queue; }

    // False, with an error, while a recording is under way: recordings do not nest.
    bool BeginDisplayListRecording();
    // False, with list null, when the recording holds something a display list cannot replay.
    bool EndDisplayListRecording(ThreadedDisplayList*& list);
    // Plays a list: queued for the render thread, or replayed at once without one. A list that
    // would nest deeper than the render thread replays is refused with an error (and fails the
    // recording it was called in).
    void CallDisplayList(ThreadedDisplayList& list);

    void InvalidateState() override;
    void SetDeviceParameter(int value) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    DeviceBlendState* CreateBlendState(const void* descriptor) override;
    DeviceDepthState* CreateDepthState(const void* descriptor) override;
    DeviceStencilState* CreateStencilState(const void* descriptor) override;
    DeviceRasterState* CreateRasterState(const void* descriptor) override;
    // The recording forms: values from shader properties, read again at every play of the list.
    void RecordSetBlendState(const DeviceBlendState* state, const Fragmora::FloatPropertyRef& alphaRef,
                             const Fragmora::DevicePropertySheet* sheet) override;
    void RecordSetMaterial(const Fragmora::ColorPropertyRef& ambient, const Fragmora::ColorPropertyRef& diffuse,
                           const Fragmora::ColorPropertyRef& specular, const Fragmora::ColorPropertyRef& emissive,
                           const Fragmora::FloatPropertyRef& shininess, const Fragmora::DevicePropertySheet* sheet) override;
    void RecordSetColor(const Fragmora::ColorPropertyRef& color, const Fragmora::DevicePropertySheet* sheet) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int reference) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetBackfaceMode(bool backface) override;
    void SetWireframe(bool wireframe) override;
    void SetStereoTarget(int eye) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParamValues.matrices[kViewMatrix]; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionAsGiven; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override
    {
        return m_BuiltinParamValues.matrices[kProjectionMatrix];
    }
    void SetInverseScale(float inverseScale) override;
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetLightingFlags(bool on, bool flagA, bool flagB) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    void GetScissorRect(int out[4]) const override;
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet* sheet, bool flagA,
                                                   bool flagB) override;
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet) override;
    void SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension, float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy, bool hasMips,
                          int colorSpace) override;
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const MaterialPropertyRecords& properties) override;
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramParameterInfo& info) override;
    void SetShadersMainThread(Fragmora::SubProgram* const programs[6], const Fragmora::DevicePropertySheet* sheet) override;
    bool IsShaderActive(int stage) const override;
    void DestroySubProgram(Fragmora::SubProgram* program) override;
    void SetConstantBufferInfo(int nameID, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float color[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* buffer) override;
    DynamicVBO& GetDynamicVBO() override;
    void BeginSkinningJobs(int jobCount) override;
    bool QueueSkinningJob(const SkinMeshInfo& job, VBO* buffer) override;
    void EndSkinningJobs() override;
    void BeginStaticBatching(const VertexChannelAssigns& channels, int topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndex,
                         uint32_t indexCount) override;
    void EndStaticBatching(VBO& buffer, const float matrix[16], int transformType, int unused) override;
    void BeginDynamicBatching(const VertexChannelAssigns& channels, uint32_t channelMask, uint32_t vertexCapacity,
                              uint32_t indexCount, int topology) override;
    void DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndex,
                          uint32_t indexCount) override;
    void EndDynamicBatching(int transformType) override;
    void DynamicBatchSprite(const float matrix[16], const SpriteVertexData& sprite, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, uint32_t color) override;
    void AddBatchingStats(int primitives, int vertices, int batchedObjects) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* boneInfluences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 int dimension, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          int face) override;
    void SetRenderTarget(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face,
                         uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ClearActiveSurfacesState() override;
    void ClearSurfaceState(RenderSurfaceHandle surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    bool IsRenderTargetSizeSupported(int width, int height) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t value, uint32_t keepMask) override;
    intptr_t AdoptNativeTexture(intptr_t native) override;
    void RegisterNativeTexture(TextureID texture, intptr_t native) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usage,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    IntPair ReservedSyncQuery(int a, int b, int c, int d, int e, int f) override;
    void ReservedDataCommand(int a, int b, int c, int d, const void* data, size_t size, int last) override;
    bool ResetsStatsAtFrameEnd() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrameImpl(const void* presentInfo) override;
    void PresentFrame(const void* presentInfo) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int topology) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;
    void ReservedSyncCommand(int value) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SyncStats() override;
    void RestoreAfterContextLoss() override {}
    void* GetNativeDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeTexturePointerBase(TextureID texture) override;
    void InvokePluginEvent(int eventID) override;
    void ComputeSetData(ComputeBufferHandle buffer, const void* data, int size) override;
    void ComputeGetData(ComputeBufferHandle buffer, void* destination, int size) override;
    void ComputeCommandA(int a, int b, int c) override;
    void ComputeCommandB(int a, int b) override;
    void ComputeCommandC(int a, int b) override;
    void ComputeCommandD() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferHandle* out) override;
    void DestroyComputeConstantBuffers(int count, ComputeBufferHandle* buffers) override;
    void ComputeCommandE(int a, int b, int c, int d) override;
    void ComputeReleaseHandle(ComputeBufferHandle handle) override;
    void UpdateComputeConstantBuffers(int count, ComputeBufferHandle* buffers, uint32_t word, const uint8_t* data,
                                      const uint32_t* wordsA, const uint32_t* wordsB) override;
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureUnits,
                                int bufferCount, const ComputeBufferHandle* buffers, const int* bufferUnits) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override;
    void ComputeCommandF(int a, int b, int c) override;
    void ComputeCommandG(int a, int b, int c) override;
    void SetOutputSelector(int index) override;
    void ReservedCameraHook(int value) override;

private:
    // Its commands go into the client's current queue like the client's own.
    friend class ThreadedVBO;
    friend class ThreadedDynamicVBO;

    static constexpr int kViewMatrix = 0;
    static constexpr int kProjectionMatrix = 1;
    static constexpr int kMaxDisplayListDepth = 4;
    // The slot of SetShadersMainThread's programs whose channel assignment the device receives.
    static constexpr int kVertexProgramSlot = 1; // the arrays are indexed by program type

    // The recording level's queue and what it may not hold.
    struct DisplayListContext
    {
        CommandRingBuffer queue;
        GfxPatchLists patches;
        bool cannotRecord = false;
        // Lists called while recording, one reference each, handed to the recorded list.
        std::vector<ThreadedDisplayList*> calledLists;
    };

    // Items are small and fixed: each fits any ring.
    template <class T> static void WriteItemTo(CommandRingBuffer& queue, const T& value)
    {
        memcpy(queue.GetWriteDataPointer(sizeof(T), CommandRingBuffer::kItemAlignment), &value, sizeof(T));
    }
    template <class T> void WriteItem(const T& value) { WriteItemTo(*m_CurrentQueue, value); }
    template <class... Items> void Write(int32_t command, const Items&... items)
    {
        WriteItem(command);
        (WriteItem(items), ...);
    }
    void Submit() { m_CurrentQueue->WriteSubmitData(); }
    // Room for an item filled in place; patches of it are offsets from RecordStart.
    template <class T> T* ReserveItem()
    {
        return static_cast<T*>(m_CurrentQueue->GetWriteDataPointer(sizeof(T), CommandRingBuffer::kItemAlignment));
    }
    const uint8_t* RecordStart() const { return static_cast<const uint8_t*>(m_CurrentQueue->GetBuffer()); }
    void WriteAndWait(CommandRingBuffer& queue);
    void AttachRealDevice(GfxThreadableDevice* device, bool ownsDevice);
    // Large blocks are chunked through the ring (not while recording: the recording grows).
    void WriteBulkData(const void* data, uint32_t size);
    // An operation a display list cannot replay was recorded.
    void MarkCannotRecord();
    // Runs a call on the real device on this thread; threaded, the render thread lends it.
    template <class Call> auto OnRealDevice(Call call)
    {
        AcquireThreadOwnership();
        struct Release
        {
            GfxDeviceClient& client;
            ~Release() { client.ReleaseThreadOwnership(); }
        } release{*this};
        return call(*m_RealDevice);
    }
    // Operations tested against threading rather than serializing: while this thread owns the
    // device they go to it directly.
    bool SendsToRenderThread() const { return m_Threaded && m_OwnershipCount == 0; }
    // The fog variant a shader needs, made by the real device (on the render thread, waited for).
    int RequestFogVariant(Fragmora::SubProgram& program, int fogMode);
    // The render thread's handle of a buffer this client made; null (logged) for any other.
    static ThreadedVBOCell* CellOf(VBO* buffer);
    // Whether a block of that many bytes fits one item of the current queue.
    bool FitsOneItem(uint64_t bytes) const
    {
        return m_IsRecording || bytes <= m_CurrentQueue->CurrentSize() / 2;
    }
    template <class Record, class Descriptor>
    Record* FindOrCreateState(std::map<std::vector<uint8_t>, std::unique_ptr<Record>>& map, const void* descriptor,
                              int32_t command);
    RenderSurfaceHandle RealSurface(RenderSurfaceHandle proxy) const;
    RenderSurfaceHandle RealOrBackBuffer(RenderSurfaceHandle proxy, bool depth) const;
    void UpdateTexGenMasks(int unit, int mode);
    void SelectRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth);
    // flags null: SetRenderTargets, else SetRenderTarget with them.
    void ApplyRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face,
                            const uint32_t* flags);
    bool IsTimingFrame() const { return m_Stats.isTiming; }
    void ResetMatrices();

    std::unique_ptr<GfxDeviceWorker> m_Worker;
    std::unique_ptr<ThreadedDynamicVBO> m_DynamicVBO; // threaded only
    GfxThreadableDevice* m_RealDevice = nullptr;
    // The real-device registration an attached device replaced, restored at destruction.
    GfxDevice* m_PreviousRealDevice = nullptr;
    bool m_RegisteredExistingDevice = false;
    bool m_Threaded;
    bool m_Serialize;
    CommandRingBuffer* m_CurrentQueue;
    DisplayListContext m_Contexts[2];
    DisplayListContext* m_CurrentContext;
    std::map<std::vector<uint8_t>, std::unique_ptr<ClientBlendState>> m_BlendStates;
    std::map<std::vector<uint8_t>, std::unique_ptr<ClientDepthState>> m_DepthStates;
    std::map<std::vector<uint8_t>, std::unique_ptr<ClientStencilState>> m_StencilStates;
    std::map<std::vector<uint8_t>, std::unique_ptr<ClientRasterState>> m_RasterStates;
    Matrix4x4f m_World;
    Matrix4x4f m_ProjectionAsGiven;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_TransformDirty = 7;
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    int32_t m_ScissorState = -1;
    ClientRenderSurface* m_ActiveColors[4] = {};
    ClientRenderSurface* m_ActiveDepth = nullptr;
    ClientRenderSurface m_BackBufferColor;
    ClientRenderSurface m_BackBufferDepth;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_StageActive[6] = {};
    uint32_t m_TexGenMaskA = 0;
    uint32_t m_TexGenMaskB = 0;
    int32_t m_OwnershipCount = 0;
    int32_t m_CPUFence = 0;
    int32_t m_PresentCounter = 0;
    bool m_PresentPending = false;
};
