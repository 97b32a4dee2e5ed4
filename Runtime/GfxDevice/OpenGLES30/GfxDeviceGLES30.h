#pragma once
// The OpenGL ES 3.0 device. Created for renderer kind 11 after the capability step has filled
// GraphicsCaps. Operations not written yet keep the behaviour of NullGfxDevice; the frame is the
// one GfxDeviceGLES shares.

#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLESRenderStateShadow.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3RenderSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VertexAttribs.h"

#include <memory>
#include <vector>

class DataBufferGLES30;
class GlslGpuProgramGLES;

// The device's state block. The shared layer reads its first part through gGLESDeviceState;
// units 0 to 7 are the fixed-function state's own records there.
struct GLESDeviceState
{
    enum MatrixDirty : uint32_t
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4,
    };
    static constexpr int kTextureUnits = 32;

    DeviceStateGLES shared;
    ConstantBufferSetGLES constantBuffers;

    Matrix4x4f world = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f worldView = Matrix4x4f::identity;
    uint32_t matrixDirty = 0;

    TextureUnitStateGLES highUnits[kTextureUnits - 8] = {};
    int activeTextureUnit = -1;
    // Bits over the units: texture-coordinate generation reads positions (A), normals (B).
    uint32_t positionMask = 0;
    uint32_t normalMask = 0;

    // The shader program of the coming draws (null: fixed function), its parameters and a private
    // copy of its prepared values.
    GlslGpuProgramGLES* program = nullptr;
    const GpuProgramParameters* programParameters = nullptr;
    std::vector<uint8_t> preparedValues;

    float diffuse[4] = {};
    float ambient[4] = {};
    float specular[4] = {};
    float emission[4] = {};
    float shininess = 0.0f; // clamp(shininess, 0, 1) * 128
    float ambientLight[4] = {};
    int normalization = -1;
    float constantColor[4] = {};

    DataBufferGLES30* quadIndexBuffer = nullptr;

    TextureUnitStateGLES& Unit(int unit) { return unit < 8 ? shared.fixedFunction.units[unit] : highUnits[unit - 8]; }
    const TextureUnitStateGLES& Unit(int unit) const
    {
        return unit < 8 ? shared.fixedFunction.units[unit] : highUnits[unit - 8];
    }
    int& UnitsInUse() { return shared.fixedFunction.unitCount; }
    // Every cached value unknown, every unit reset.
    void Reset();
};

// One vertex as immediate mode collects it; its size is also the stride of every attribute.
struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES30) == 412);

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    // Publishes the state block; the capability record must be filled.
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    // The real device when it is an OpenGL ES 3.0 device, else null. Every draw asks: the device
    // made last answers with a compare, any other through a cast.
    static GfxDeviceGLES30* RealDevice();

    // OpenGL gets its known default state; every cached value becomes unknown, so the next
    // state of each kind reaches GL.
    void InvalidateState() override;
    // Clears the whole back buffer; the stored viewport and scissor stay as they were.
    void BeginFrame() override;
    // Ends the frame for the buffer pool too: its waiting and ageing count these frames.
    void EndFrame() override;
    void AfterPluginEvent() override { InvalidateState(); }
    // Which target GL has bound is unknown until the next switch.
    void ForgetBoundFramebuffer() override
    {
        m_ActiveFramebuffer = nullptr;
        m_BackBufferBound = false;
    }
    void BeforePluginEvent() override {}

    // Equal descriptors give one object for the device's life; null (logged) for a descriptor
    // with a value outside its table.
    DeviceBlendState* CreateBlendState(const void* descriptor) override;
    DeviceDepthState* CreateDepthState(const void* descriptor) override;
    DeviceStencilState* CreateStencilState(const void* descriptor) override;
    DeviceRasterState* CreateRasterState(const void* descriptor) override;
    // Each makes only the GL calls whose cached value differs.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int reference) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetBackfaceMode(bool backface) override;
    void SetNormalizationBackface(int mode, bool backface) override;
    // Leaves depth and stencil testing off: callers apply their states again after a clear.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;

    // Transforms and fixed-function state, gathered for the next draw.
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.world; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_State.projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_State.projection; }
    void SetInvertProjectionMatrix(bool) override {}
    void SetLightingFlags(bool lighting, bool specular, bool colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;
    void DisableLights(int firstLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float color[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // Textures: an unknown identifier or dimension 1 binds nothing; a unit already holding the
    // texture makes no GL call.
    void SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension, float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps,
                          int unused) override;
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void SetTextureName(TextureID, const char*) override {}
    // Null when the stages and the three fixed attributes do not fit the vertex attributes.
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet* sheet, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                       const float* constantColors) override;
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    // Programs: an OpenGL ES program becomes current with a copy of its prepared values; any
    // other (or none) means fixed function.
    void SetShadersThreadable(const VertexChannelAssigns* channels, GpuProgram* const programs[6],
                              const GpuProgramParameters* const parameters[6],
                              const uint8_t* const preparedValues[6]) override;
    bool IsShaderActive(int) const override { return m_State.program != nullptr; }
    const GpuProgram* ActiveProgram() const override;
    void SetConstantBufferInfo(int nameID, int size) override;

    // Applies the program and uploads the built-in values, matrices and uniform buffers; every
    // draw path calls it right before its GL draw.
    void BeforeDrawCall() override;
    void SetVertexColorsAreBytes(bool bytes) { m_State.shared.fixedFunction.meshHasColors = bytes; }
    void UseProgramCached(unsigned program) { GLESUseProgram(&m_State.shared, program); }
    void SetActiveTextureUnit(int unit);

    // Immediate mode: vertices collected between Begin and End, drawn with one call. A batch is
    // flushed at a primitive boundary once it holds more than 2,043 vertices.
    void ImmediateBegin(int topology) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateEnd() override;

    // Buffers live in the device's list until deleted; the dynamic buffer is made on first use.
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* buffer) override;
    DynamicVBO& GetDynamicVBO() override;

    // Transform-feedback skinning records (TransformFeedbackSkinning.h); null without the capability.
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* boneInfluences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    // Render surfaces and targets. One framebuffer per distinct set of surfaces; a set GL finds
    // incomplete is logged and drawing goes to the back buffer.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 int dimension, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          int face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    // Invalidates the surface now when the bound target holds it, else at its next bind.
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    // Uploads: data that does not hold the levels named is refused with an error.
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
    void* GetNativeTexturePointer(TextureID texture) override;
    // RGBA bytes of the rectangle, resolving a multisampled target first; false (logged) for a
    // target that cannot be read or a rectangle outside it.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba) override;
    // The rectangle into the image at the destination position, converted to its format; a
    // rectangle that does not fit the image is refused.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    // Copies the rectangle of the bound target (or the back buffer) into a single-sample surface.
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // The GL objects died with the context: buffers, programs and framebuffers are made again.
    void RestoreAfterContextLoss() override;
    GLES3FramebufferCache& Framebuffers();

    // The generated programs of this device type, process-wide.
    static FixedFunctionProgramCacheGLES& FixedFunctionPrograms();
    static void DeleteFixedFunctionPrograms();

    GLESDeviceState& GetState() { return m_State; }
    float GetAlphaReference() const { return m_RenderState.GetAlphaReference(); }

private:
    // The generated program of the current state, made on first use; answers its parameters.
    const GpuProgramParameters* ApplyFixedFunctionProgram();
    // Sends the per-renderer values the shader program names, then empties the block.
    void ApplyPropertyBlock(int fogIndex);
    void UploadBuiltinMatrices(const GpuProgramParameters& parameters);
    void UploadBuiltinMatrix(const GpuProgramParameters& parameters, int builtin, const float* matrix);
    void UploadTextureMatrices(const GpuProgramParameters& parameters);
    void RefreshTexGenMasks(int unit);
    // Whether the bound render target has a colour attachment.
    bool TargetHasColor() const;
    // The platform's back-buffer record names its framebuffer; without a record, the framebuffer
    // bound when the device was made (or restored) stands for the back buffer, as on ES 2.0.
    unsigned BackBufferFramebufferName() const;
    void RememberPlatformFramebuffer();
    void BindBackBuffer();
    // The active target again, after a blit or a read.
    void BindActiveFramebuffer();

    GLESDeviceState m_State;
    GLESRenderStateShadow m_RenderState;
    std::unique_ptr<DynamicGLES3VBO> m_DynamicVBO;
    std::unique_ptr<GLES3FramebufferCache> m_FramebufferCache;
    GLES3Framebuffer* m_ActiveFramebuffer = nullptr; // null: the back buffer, when bound
    bool m_BackBufferBound = false;
    unsigned m_PlatformFramebuffer = 0;
    DummyRenderSurfaceGLES30 m_BackColorPlaceholder{0, 0};
    DummyRenderSurfaceGLES30 m_BackDepthPlaceholder{0, 0};
    std::vector<ImmediateVertexGLES30> m_ImmediateVertices;
    ImmediateVertexGLES30 m_ImmediateVertex = {};
    int m_ImmediateKind = 0;
};

// The platform's surface and context, the capability step, then the device; null only when the
// platform cannot set up its surface.
GfxDevice* CreateGfxDeviceGLES30(bool option);
