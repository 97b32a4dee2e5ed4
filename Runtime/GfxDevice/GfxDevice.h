#pragma once
// GfxDevice: the one interface through which the engine reaches the GPU. The virtual operations
// keep the order of GfxDeviceCommands.h, which the threaded client and the render thread share.
// "abstract" operations are implemented by every concrete device; the others have the base
// behaviour of GfxDevice.cpp.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstddef>
#include <cstdint>

class RenderTexture;
struct ShaderPropertyRecord;

// The base's data, in a plain struct (as MetalDeviceState): each access to a member of a
// polymorphic class takes the sanitizer's dynamic-type check, and every device reads these on
// each draw and state change.
struct GfxDeviceState
{
    GfxDeviceState();
    GfxDeviceState(const GfxDeviceState&) = delete;
    GfxDeviceState& operator=(const GfxDeviceState&) = delete;
    ~GfxDeviceState();

    // The frame statistics and per-stage matrix tables of a fresh device.
    void InitCommonState();

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    // Copies of the frame buffer into render textures since the device was made.
    int32_t m_GrabCount = 0;
    // Targets whose rows run as the back buffer's: no projection inversion, no texel-size flip.
    bool m_UprightRenderTargets = false;
    const BuiltinMatrixParams* m_BuiltinMatrixParamsPerStage[6];
    BuiltinMatrixParams m_DefaultBuiltinMatrixParams;
    DynamicArray<ShaderPropertyRecord> m_PendingProperties;
    DynamicArray<uint32_t> m_PendingValues;
    bool m_InvertProjection = false;
    int32_t m_RendererKind = 0;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int32_t m_DeviceParameter = 0;
    int32_t m_OutputSelector = 0;
    int32_t m_DepthBufferKind = 0;
    RenderSurfaceHandle m_BackBufferColorSurface = nullptr;
    RenderSurfaceHandle m_BackBufferDepthSurface = nullptr;
    List<VBO> m_LiveVBOs;
    // Never reused, unlike the device's address: objects made on a device are keyed by it.
    const uint64_t m_Serial;

private:
    friend class GfxDevice;
    struct SkinningJobEntry;
    struct StaticBatchState
    {
        bool inProgress = false;
        uint64_t startTicks = 0;
        VertexChannelAssigns channels;
        uint16_t* indices = nullptr;
        uint32_t indexCount = 0;
        uint32_t vertexCount = 0;
        uint32_t meshCount = 0;
        int topology = 0;
        uint32_t firstVertex = 0;
        uint32_t endVertex = 0;
    };
    struct DynamicBatchState
    {
        bool chunkValid = false;
        uint64_t startTicks = 0;
        VertexChannelAssigns channels;
        uint32_t channelMask = 0;
        uint32_t vertexCapacity = 0;
        uint32_t indexCapacity = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        uint32_t meshCount = 0;
        int topology = 0;
        uint32_t stride = 0;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
    };
    // Room for count more vertices and indices in the open chunk.
    bool DynamicBatchHasRoom(uint32_t vertexCount, uint32_t indexCount) const;

    int m_SkinningJobGroup = -1;
    DynamicArray<SkinningJobEntry> m_SkinningJobs;
    StaticBatchState m_StaticBatch;
    DynamicBatchState m_DynamicBatch;
};

class GfxDevice : protected GfxDeviceState
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    // Destroy; DestroyAndFree is delete.
    virtual ~GfxDevice();

    virtual void InvalidateState() = 0;
    virtual void BeforePluginEvent() { InvalidateState(); }
    virtual void AfterPluginEvent() { InvalidateState(); }
    virtual void SetDeviceParameter(int value) { m_DeviceParameter = value; }
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);
    virtual DeviceBlendState* CreateBlendState(const void* descriptor) = 0;
    virtual DeviceDepthState* CreateDepthState(const void* descriptor) = 0;
    virtual DeviceStencilState* CreateStencilState(const void* descriptor) = 0;
    virtual DeviceRasterState* CreateRasterState(const void* descriptor) = 0;
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Fragmora::FloatPropertyRef& alphaRef,
                                     const Fragmora::DevicePropertySheet* sheet);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int reference) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetBackfaceMode(bool backface) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;
    // Bits 0 and 1 of type: normalization mode; bit 2: backface flip.
    virtual void SetWorldMatrixAndType(const float matrix[16], int type);
    virtual void SetWorldMatrix(const float matrix[16]) = 0;
    virtual void SetViewMatrix(const float matrix[16]) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& out) const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // The per-draw object vector becomes (0, 0, 0, inverseScale).
    virtual void SetInverseScale(float inverseScale);
    virtual void SetNormalizationBackface(int mode, bool backface) = 0;
    virtual void SetLightingFlags(bool on, bool flagA, bool flagB) = 0;
    virtual void RecordSetMaterial(const Fragmora::ColorPropertyRef& ambient, const Fragmora::ColorPropertyRef& diffuse,
                                   const Fragmora::ColorPropertyRef& specular,
                                   const Fragmora::ColorPropertyRef& emissive,
                                   const Fragmora::FloatPropertyRef& shininess, const Fragmora::DevicePropertySheet* sheet);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emissive[4], float shininess) = 0;
    virtual void RecordSetColor(const Fragmora::ColorPropertyRef& color, const Fragmora::DevicePropertySheet* sheet);
    virtual void SetColor(const float color[4]) = 0;
    // Selects the eye (0 left, 1 right) that stereo output draws into; the ES and Metal devices
    // have no eye targets and do nothing.
    virtual void SetStereoTarget(int /*eye*/) {}
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int out[4]) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int out[4]) const = 0;
    virtual TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                           const Fragmora::DevicePropertySheet* sheet, bool flagA,
                                                           bool flagB) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle*& combiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet) = 0;
    virtual void SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension,
                            float mipBias) = 0;
    virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy,
                                  bool hasMips, int colorSpace) = 0;
    virtual void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    // Copies a renderer's property records and value words into the pending lists; the next draw
    // writes them over what the pass set and then forgets them.
    virtual void SetMaterialProperties(const MaterialPropertyRecords& properties);
    // The program factory (GpuProgram.h).
    virtual GpuProgram* CreateGpuProgram(const char* source, GpuProgramParameterInfo& info);
    virtual void SetShadersMainThread(Fragmora::SubProgram* const programs[6], const Fragmora::DevicePropertySheet* sheet) = 0;
    virtual bool IsShaderActive(int stage) const = 0;
    virtual void DestroySubProgram(Fragmora::SubProgram* program) = 0;
    virtual void ReleaseProgramObject(GpuProgram* program);
    virtual void SetConstantBufferInfo(int /*nameID*/, int /*size*/) {}
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float color[4]) = 0;
    virtual void RecordEnableFog(int fogMode, const Fragmora::FloatPropertyRef& start,
                                 const Fragmora::FloatPropertyRef& end, const Fragmora::FloatPropertyRef& density,
                                 const Fragmora::ColorPropertyRef& color, const Fragmora::DevicePropertySheet* sheet);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* buffer) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;
    virtual void BeginSkinningJobs(int jobCount);
    virtual bool QueueSkinningJob(const SkinMeshInfo& job, VBO* buffer);
    virtual void EndSkinningJobs();
    virtual void BeginStaticBatching(const VertexChannelAssigns& channels, int topology);
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                 uint32_t firstIndex, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& buffer, const float matrix[16], int transformType, int unused);
    virtual void BeginDynamicBatching(const VertexChannelAssigns& channels, uint32_t channelMask,
                                      uint32_t vertexCapacity, uint32_t indexCount, int topology);
    virtual void DynamicBatchMesh(const float matrix[16], const struct VertexBufferData& vertices,
                                  uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                  uint32_t firstIndex, uint32_t indexCount);
    virtual void EndDynamicBatching(int transformType);
    virtual void DynamicBatchSprite(const float matrix[16], const struct SpriteVertexData& sprite,
                                    uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                    uint32_t color);
    virtual void AddBatchingStats(int primitives, int vertices, int batchedObjects);
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* boneInfluences,
                                      bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                         int depth, int dimension, int format, uint32_t flags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         int dimension, int depthFormat, uint32_t flags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                  int face) = 0;
    // Passes everything but the flags on to SetRenderTargets.
    virtual void SetRenderTarget(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                 int face, uint32_t flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void ClearActiveSurfacesState() {}
    virtual void ClearSurfaceState(RenderSurfaceHandle) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() { return m_BackBufferColorSurface; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return m_BackBufferDepthSurface; }
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle surface) { m_BackBufferColorSurface = surface; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle surface) { m_BackBufferDepthSurface = surface; }
    // Both at most the maximum render-texture size of GraphicsCaps.
    virtual bool IsRenderTargetSizeSupported(int width, int height) const;
    virtual void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) {}
    // From 11 on, unique across threads, never reused.
    virtual TextureID AllocateTextureID();
    virtual void ReleaseTextureID(TextureID) {}
    virtual intptr_t AdoptNativeTexture(intptr_t native) { return native; }
    virtual void RegisterNativeTexture(TextureID texture, intptr_t native);
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                                 int usage, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                        int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                 int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    struct IntPair
    {
        int first;
        int second;
    };
    virtual IntPair ReservedSyncQuery(int, int, int, int, int, int) { return {1, 1}; }
    virtual void ReservedDataCommand(int, int, int, int, const void*, size_t, int) {}
    // True: the player loop resets the frame statistics after the frame.
    virtual bool ResetsStatsAtFrameEnd() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrameImpl(const void* presentInfo) = 0;
    virtual void PresentFrame(const void* presentInfo) { PresentFrameImpl(presentInfo); }
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; false skips the frame.
    virtual bool HandleInvalidState() { return true; }
    virtual void ReservedRealDeviceHook() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}
    // A cube (kind 0, 24 vertices) or sphere (kind 1, 108 vertices) through the immediate operations.
    virtual void ImmediateShape(float x, float y, float z, float size, int kind);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(int topology) = 0;
    virtual void ImmediateEnd() = 0;
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void ReservedDrawHook() {}
    virtual bool IsPositionRequiredForTexGenUnit(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGenUnit(int unit) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void ReservedSyncCommand(int) {}
    virtual void ResetFrameStats() { m_Stats.ResetDrawCounters(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameTiming(); }
    virtual void EndFrameStats() { m_Stats.EndFrameTiming(); }
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SyncStats() {}
    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    virtual void RestoreAfterContextLoss() = 0;
    virtual int GetDefaultRenderTextureFormat() { return 0; }
    virtual int GetDefaultHDRRenderTextureFormat() { return 2; }
    virtual void* GetNativeDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID) { return nullptr; }
    // What TextureIdMap holds for the ID, or null.
    virtual intptr_t GetNativeTexturePointerBase(TextureID texture);
    virtual void InvokePluginEvent(int eventID);
    // From 1 on, unique across threads, never reused.
    virtual uint32_t AllocateResourceID();
    virtual void ReleaseResourceID(uint32_t) {}
    // The compute family has no effect on any device of this system.
    virtual void ComputeSetData(ComputeBufferHandle, const void*, int) {}
    virtual void ComputeGetData(ComputeBufferHandle, void*, int) {}
    virtual void ComputeCommandA(int, int, int) {}
    virtual void ComputeCommandB(int, int) {}
    virtual void ComputeCommandC(int, int) {}
    virtual void ComputeCommandD() {}
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) { return nullptr; }
    virtual void DestroyComputeProgram(ComputeProgramHandle& program) { program = nullptr; }
    virtual void CreateComputeConstantBuffers(int, const uint32_t*, ComputeBufferHandle*) {}
    virtual void DestroyComputeConstantBuffers(int, ComputeBufferHandle*) {}
    virtual void ComputeCommandE(int, int, int, int) {}
    virtual void ComputeReleaseHandle(ComputeBufferHandle) {}
    virtual void UpdateComputeConstantBuffers(int, ComputeBufferHandle*, uint32_t, const uint8_t*, const uint32_t*,
                                              const uint32_t*) {}
    virtual void UpdateComputeResources(int, const TextureID*, const int*, int, const ComputeBufferHandle*,
                                        const int*) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle, int, int, int) {}
    virtual void ComputeCommandF(int, int, int) {}
    virtual void ComputeCommandG(int, int, int) {}
    virtual void SetOutputSelector(int index) { m_OutputSelector = index; }
    virtual int ReservedQuery() { return 0; }
    virtual void ReservedCameraHook(int) {}

    // Non-virtual services of the base.
    using GfxDeviceState::InitCommonState;
    void RegisterVBO(VBO& buffer);
    void UnregisterVBO(VBO& buffer);
    void ResetAllVBOBuffers();
    void RecreateAllVBOs();
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }
    // Writes one fixed-function vertex light into the built-in vectors.
    void ComputeVertexLightParams(int light, const GfxVertexLight& data);

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxFogParams& GetFogParams() { return m_FogParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    GfxDeviceStats& GetSavedStats() { return m_SavedStats; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    int GetRenderer() const { return m_RendererKind; }
    // Unique among every device made in the process; never 0.
    uint64_t GetSerial() const { return m_Serial; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    // The render texture being drawn into; null for the back buffer.
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    int GetGrabCount() const { return m_GrabCount; }
    void CountGrab() { ++m_GrabCount; }
    bool HasUprightRenderTargets() const { return m_UprightRenderTargets; }
    int GetDeviceParameter() const { return m_DeviceParameter; }
    int GetOutputSelector() const { return m_OutputSelector; }
    int GetDepthBufferKind() const { return m_DepthBufferKind; }
    const BuiltinMatrixParams* GetBuiltinMatrixParams(int stage) const { return m_BuiltinMatrixParamsPerStage[stage]; }
    const DynamicArray<ShaderPropertyRecord>& GetPendingProperties() const { return m_PendingProperties; }
    const DynamicArray<uint32_t>& GetPendingValues() const { return m_PendingValues; }
    MaterialPropertyRecords PendingPropertyRecords() const;
    size_t GetLiveVBOCount() const { return m_LiveVBOs.Count(); }
    // Whether the dynamic batch that is open got its chunk; appends and the draw are skipped otherwise.
    bool IsDynamicBatchValid() const { return m_DynamicBatch.chunkValid; }
};

// The base of every device the render thread can drive: shaders are set through SetShadersThreadable.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice();
    // Logs that shaders go through the threadable form and changes nothing.
    void SetShadersMainThread(Fragmora::SubProgram* const programs[6], const Fragmora::DevicePropertySheet* sheet) override;

    virtual void ReservedThreadableHook(bool) {}
    virtual bool ReservedThreadableQuery() { return true; }
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                               const float* constantColors) = 0;
    virtual void SetShadersThreadable(const VertexChannelAssigns* channels, GpuProgram* const programs[6],
                                      const GpuProgramParameters* const parameters[6],
                                      const uint8_t* const preparedValues[6]) = 0;
    virtual int CreateProgramForVariant(void* /*subProgramSlot*/, int /*fogMode*/) { return 0; }
    virtual int CreateTextureFromNative(TextureID, intptr_t) { return 0; }
};

// Converts an OpenGL-convention projection for clip depth 0..w, unless keep is set.
void MakeDeviceProjectionMatrix(Matrix4x4f& matrix, bool keep, bool flip);
// The most indices one static batch may hold.
constexpr int GetStaticBatchIndexLimit()
{
    return 49152;
}

// Native render-plugin callbacks that InvokePluginEvent runs, each between the real device's
// BeforePluginEvent and AfterPluginEvent.
using RenderPluginEventCallback = void (*)(int eventID);
// What the areas above made on a device (state objects, combiner sets) goes with it. The owners
// that destroy a device (DestroyGfxDevice, a device client) release it first, through the device
// (working non-null); any device's destructor then forgets what is left of its serial (working
// null), so nothing refers to a dead device.
using GfxDeviceReleaseHook = void (*)(uint64_t serial, GfxDevice* working);
void SetGfxDeviceReleaseHook(GfxDeviceReleaseHook hook);
void ReleaseObjectsMadeOnDevice(GfxDevice& device);
void RegisterRenderPluginEventCallback(RenderPluginEventCallback callback);
void ClearRenderPluginEventCallbacks();
