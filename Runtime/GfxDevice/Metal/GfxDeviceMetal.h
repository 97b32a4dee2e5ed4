#pragma once
// The Metal device (renderer kind 16). It reaches Metal only through the Metal seam and the
// platform through MetalPlatformHooks. What it does not implement yet keeps NullGfxDevice's
// behaviour.

#include "Runtime/GfxDevice/Metal/MetalConstantRing.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalShaderGenerator.h"
#include "Runtime/GfxDevice/Metal/MetalStateObjects.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/GfxDevice/Metal/MetalVertexDescriptors.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <span>
#include <vector>

struct GraphicsCaps;

class DynamicMetalVBO;

// The 76-byte vertex of immediate mode.
struct MetalImmediateVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[4][3];
};
static_assert(sizeof(MetalImmediateVertex) == kMetalImmediateVertexStride);

// The device's data, in a plain base: each access to a member of the device's own class takes the
// sanitizer's dynamic-type check, which the fuzz build traces and splits into a coverage edge of
// its own, and the draw path reads dozens of members per draw. Here they take none.
struct MetalDeviceState
{
    // What a state invalidation resets.
    void ResetBoundState();
    // The device's SetTextureTransform, and the texgen masks of a unit after a change.
    void SetUnitTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]);
    void UpdateTexGenMasks(int unit);

    static constexpr int kTargetTextureCount = 6;
    metal::Id m_TargetTextures[kTargetTextureCount] = {};
    int32_t m_TargetFormats[kTargetTextureCount] = {};
    bool m_TargetFormatsKnown = false;
    MetalConstantRing m_ConstantRing;
    MetalSamplerCache m_SamplerCache;
    MetalStateMap<GfxBlendStateDescriptor, MetalBlendState> m_BlendStates;
    MetalStateMap<GfxDepthStateDescriptor, MetalDepthState> m_DepthStates;
    MetalStateMap<GfxStencilStateDescriptor, MetalStencilState> m_StencilStates;
    MetalStateMap<GfxRasterStateDescriptor, MetalRasterState> m_RasterStates;
    // Before the vertex descriptors, which forget their pipelines in it until they are destroyed.
    MetalStateCache m_StateCache;
    MetalVertexDescriptorCache m_VertexDescriptors{m_StateCache};
    uint32_t m_TexGenMasks[2] = {};
    const MetalBlendState* m_CurrentBlendState = nullptr;
    const MetalRasterState* m_CurrentRasterState = nullptr;
    const MetalDepthState* m_CurrentDepthState = nullptr;
    const MetalStencilState* m_CurrentStencilState = nullptr;
    bool m_MirroredBackface = false;
    bool m_UserBackface = false;
    uint8_t m_RasterDirty = 1;
    uint8_t m_DepthStencilDirty = 1;
    int32_t m_StencilReference = -1;
    GpuProgramMetal* m_Programs[6] = {};
    const GpuProgramParameters* m_Parameters[6] = {};
    GpuProgramMetal* m_FogCapablePrograms[6] = {};
    VertexChannelAssigns m_ChannelAssigns;
    uint32_t m_TextureBindings[6][32] = {};
    metal::Id m_DefaultVertexStream = nullptr;
    metal::Id m_FogConstantBuffer = nullptr;
    int32_t m_FogBufferOffset = 0;
    float m_FogValueCache[8];
    int32_t m_FrameIndex = 0;
    int32_t m_FrameIndexAtLastBeginFrame = 0;
    bool m_DrawPrepared = false;
    bool m_ReportedSkippedDraw = false;
    Matrix4x4f m_WorldView;
    uint32_t m_MatrixDirty = 7; // bit 0 world, 1 view, 2 projection
    int32_t m_NormalizationMode = 0;
    MetalFixedFunctionState m_FixedFunction;
    float m_MaterialAmbient[4] = {};
    float m_MaterialDiffuse[4] = {};
    float m_MaterialSpecular[4] = {};
    float m_MaterialEmission[4] = {};
    float m_MaterialShininess = 0.0f;
    metal::Id m_StreamBuffers[4] = {};
    int32_t m_StreamOffsets[4] = {-1, -1, -1, -1};
    DynamicMetalVBO* m_DynamicVBO = nullptr;
    std::vector<MetalImmediateVertex> m_ImmediateVertices;
    MetalImmediateVertex m_ImmediateCurrent = {};
    int32_t m_ImmediateMode = 0;
    bool m_ImmediateColorSet = false;
};

class GfxDeviceMetal : public NullGfxDevice, private MetalDeviceState
{
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // The scissor is always applied as a rectangle; it reads as off.
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int out[4]) const override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          int face) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void BeginFrame() override;
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrameImpl(const void* presentInfo) override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void BeforeDrawCall() override;

    // Program types 0..5 and units 0..31 (the binding cache); others are refused with an error.
    void SetTexture(int programType, int unit, int samplerUnit, TextureID texture, int dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy, bool hasMips,
                          int colorSpace) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usage,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override { MetalDeleteTexture(texture); }
    // A record holding the native texture, not entered in the texture map.
    intptr_t AdoptNativeTexture(intptr_t native) override;
    void RegisterNativeTexture(TextureID texture, intptr_t native) override;
    int CreateTextureFromNative(TextureID texture, intptr_t native) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension,
                                                 int depthFormat, uint32_t flags) override;
    // Back-buffer surfaces belong to the platform and are left alone.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // The destination's texture ID samples the source's resolve texture (the pass's store action).
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override { return m_TexGenMasks[0] != 0 && !IsShaderActive(1); }
    bool IsNormalRequiredForTexGen() const override { return m_TexGenMasks[1] != 0 && !IsShaderActive(1); }
    // The units whose texture coordinates the fixed-function texgen takes from the position or normal.
    void SetTexGenMasks(uint32_t needsPosition, uint32_t needsNormal);
    const uint32_t* GetTexGenMasks() const { return m_TexGenMasks; }
    MetalVertexDescriptorCache& GetVertexDescriptors() { return m_VertexDescriptors; }
    MetalSamplerCache& GetSamplerCache() { return m_SamplerCache; }

    // A fog value change gets a fresh 32-byte record in the fog buffer (parameters, then the colour
    // as halves), so draws already encoded keep reading theirs.
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    int32_t GetFogBufferOffset() const { return m_FogBufferOffset; }
    // RGBA bytes of the back buffer, bottom row first; the frame's later draws open a new pass.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba) override;
    // Colour target 0's rectangle into the image at the destination position, bottom row first and
    // converted; refused when it does not fit the image. The pass ends and state is invalidated.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    // Copies a rectangle of colour target 0 (from its bottom-left) into the surface's texture,
    // converted to its format; both paths give the same rows.
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // State handles are the device's interned descriptors; a descriptor with a code Metal has no
    // value for is refused (null, with an error).
    DeviceBlendState* CreateBlendState(const void* descriptor) override;
    DeviceDepthState* CreateDepthState(const void* descriptor) override;
    DeviceStencilState* CreateStencilState(const void* descriptor) override;
    DeviceRasterState* CreateRasterState(const void* descriptor) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int reference) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetBackfaceMode(bool backface) override;
    void SetWireframe(bool wireframe) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatView]; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_BuiltinParamValues.matrices[kShaderMatProj]; }
    void SetLightingFlags(bool lighting, bool specular, bool colorMaterial) override;
    // Alphas of ambient, specular and emission become 1; shininess min(s, 1) x 128, 0 when negative.
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;
    void SetAmbient(const float color[4]) override;
    void DisableLights(int firstLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    // Units take the stages' combiner words; the set's stage count (at most 8) says how many.
    void SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                       const float* constantColors) override;
    // A set of the caller's stage descriptions (kept by pointer) with, from the sheet, the texgen
    // mode of each unit's texture; null (logged) for a negative count or no descriptions.
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet* sheet, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet) override;
    // The combiner words of a unit (as the texture environments of the shader code give them).
    void SetTextureUnitCombiners(int unit, uint32_t color, uint32_t alpha);
    void* GetNativeDevice() override { return GetMetalContext().device; }
    void* GetNativeTexturePointer(TextureID texture) override { return MetalLookupNativeTexture(texture); }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    // The colour-material mode: 0 none, 1 emission, 2 ambient and diffuse.
    void SetColorMaterialMode(int mode) { m_FixedFunction.colorMaterial = mode; }
    MetalFixedFunctionState& GetFixedFunctionState() { return m_FixedFunction; }
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* buffer) override;
    // Made on first use: 1 MB of vertices and 64 KB of indices per frame slot.
    DynamicVBO& GetDynamicVBO() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    // Components above 1 give 255, others max(c, 0) x 255 rounded; NaN gives 0.
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int topology) override;
    void ImmediateEnd() override;
    size_t ImmediateVertexCount() const { return m_ImmediateVertices.size(); }
    // Binds a vertex stream (buffer index stream + 1) unless the same buffer and offset are bound.
    void SetVertexStreamBuffer(metal::Id buffer, int32_t offset, int stream);
    void BindDefaultVertexStream();
    // Programs (generated for fixed-function state), constants, encoder and state for one draw.
    // False when nothing may be drawn: no layout, no pass, no constant buffer or no pipeline.
    bool PrepareDraw(const MetalVertexDescriptor* layout, const VertexChannelAssigns& channels);
    // Binds the programs, lays out their constant block and writes their constants.
    void SetShadersThreadable(const VertexChannelAssigns* channels, GpuProgram* const programs[6],
                              const GpuProgramParameters* const parameters[6],
                              const uint8_t* const preparedValues[6]) override;
    bool IsShaderActive(int stage) const override;
    // Unbinds the variant's tables and program, forgets the pipelines made with it, releases the
    // program and the tables and frees the record; nothing for null.
    void DestroySubProgram(Fragmora::SubProgram* subProgram) override;
    // Unbinds the program and forgets its pipelines before deleting it.
    void ReleaseProgramObject(GpuProgram* program) override;
    // The same for many programs at once (nulls are skipped).
    void ReleaseProgramObjects(std::span<GpuProgram* const> programs);
    // The pipeline for the bound programs, the current state and targets and a vertex layout;
    // set on the encoder when it changed. Nil when it could not be made.
    metal::Id ApplyPipelineState(const MetalVertexDescriptor* layout);
    MetalStateCache& GetStateCache() { return m_StateCache; }
    size_t StateRecordCount() const
    {
        return m_BlendStates.Size() + m_DepthStates.Size() + m_StencilStates.Size() + m_RasterStates.Size();
    }

    void SetFrameIndex(int32_t frameIndex);
    // Any thread (the completion handler's).
    void SetCompletedFrame(int32_t frameIndex);
    int32_t GetFrameIndex() const { return m_FrameIndex; }
    MetalConstantRing& GetConstantRing() { return m_ConstantRing; }
    metal::Id GetDefaultVertexStream() const { return m_DefaultVertexStream; }
    metal::Id GetFogConstantBuffer() const { return m_FogConstantBuffer; }
    // The last draw preparation found a pass and a constant buffer to write into.
    bool IsDrawPrepared() const { return m_DrawPrepared; }

private:
    // Built-in matrices and pending per-renderer values into the stages' constants.
    void WriteBuiltinMatrices(int programType, const GpuProgramParameters& parameters, uint8_t* stage, int32_t stageBytes);
    void WritePendingValues(const GpuProgramParameters& parameters, uint8_t* stage, int32_t stageBytes);
    void ApplyFixedFunctionPrograms(const VertexChannelAssigns& channels);
    // The pixel formats of the four colour targets, the depth and the stencil texture.
    void UpdateTargetFormats();

    // After a readback or grab: a fresh command buffer, the targets kept, a new pass at the next draw.
    void ResumeAfterReadback();
    // False when the depth-stencil state could not be made (the draw is skipped).
    bool ApplyDepthStencilState();
    void ApplyRasterState();
};

// The draw code's names for the device's draw steps.
inline bool MetalPrepareDraw(GfxDeviceMetal& device, const MetalVertexDescriptor* layout, const VertexChannelAssigns& channels)
{
    return device.PrepareDraw(layout, channels);
}
inline void MetalSetVertexStreamBuffer(GfxDeviceMetal& device, metal::Id buffer, int32_t offset, int stream)
{
    device.SetVertexStreamBuffer(buffer, offset, stream);
}
inline void MetalBindDefaultVertexStream(GfxDeviceMetal& device)
{
    device.BindDefaultVertexStream();
}

// Null when the platform has no Metal device.
GfxDevice* CreateGfxDeviceMetal();
// Metal's capability values.
void FillMetalCapabilities(GraphicsCaps& caps, const char* rendererName);
