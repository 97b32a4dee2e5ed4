#pragma once
// The OpenGL ES 2.0 device (renderer kind 8). OpenGL ES 2.0 has no fixed-function pipeline: render
// state goes to GL through a shadow of what GL holds, while transforms, lights, material, fog and
// colour are only recorded here and reach GL at draw preparation. Operations not written yet keep
// NullGfxDevice's behaviour; the frame is the one GfxDeviceGLES shares.

#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLESRenderStateShadow.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2RenderSurfaces.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/OpenGLES20/ImmediateModeGLES20.h"

#include <memory>
#include <vector>

class FixedFunctionProgramCacheGLES;
class GlslGpuProgramGLES;
class UniformCacheGLES;

class GfxDeviceGLES20;

// The device's data, out of the polymorphic class for the reason GfxDeviceState is.
struct GfxDeviceGLES20State
{
    explicit GfxDeviceGLES20State(GfxDeviceGLES20& device) : m_Targets(device) {}

    // What draw preparation reads.
    struct FixedFunctionValues
    {
        float ambient[4];
        float diffuse[4];
        float specular[4];
        float emission[4];
        float shininess;
        float ambientLight[4];
        float constantColor[4];
        int normalizationMode;
    };
    enum TransformDirty
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4,
    };

    DeviceStateGLES m_State;
    GLESRenderStateShadow m_RenderState;
    int m_ScissorShadow = -1; // -1 unknown, 0 off, 1 on
    GlslGpuProgramGLES* m_ActiveProgram = nullptr;
    const GpuProgramParameters* m_ActiveParameters = nullptr;
    std::vector<uint8_t> m_ParameterBuffer;
    uint32_t m_EnabledAttributes = 0;
    int m_ActiveUnit = -1;
    bool m_WaitedForTextureUpdate = false; // this frame
    uint32_t m_PositionMask = 0;
    uint32_t m_NormalMask = 0;
    ImmediateModeGLES20 m_Immediate;
    std::unique_ptr<DynamicGLES2VBO> m_DynamicVBO;
    FixedFunctionValues m_Values{};
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_TransformDirty = kWorldDirty | kViewDirty | kProjectionDirty;
    GLES2RenderSurfaces m_Targets;
};

class GfxDeviceGLES20 : public GfxDeviceGLES, private GfxDeviceGLES20State
{
public:
    // Publishes the state block; the capability record must be filled.
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    // Every shadow becomes unknown, so the next state of each kind reaches GL; GL gets depth
    // testing off and the front face.
    void InvalidateState() override;
    // The plug-in draws into the engine's current target.
    void BeforePluginEvent() override;
    void AfterPluginEvent() override { InvalidateState(); }
    void ForgetBoundFramebuffer() override { m_Targets.ForgetBoundFramebuffer(); }
    void RestoreAfterContextLoss() override;

    // Equal descriptors give one object for the device's life; null (logged) for a descriptor
    // with a value outside its table.
    DeviceBlendState* CreateBlendState(const void* descriptor) override;
    DeviceDepthState* CreateDepthState(const void* descriptor) override;
    DeviceStencilState* CreateStencilState(const void* descriptor) override;
    DeviceRasterState* CreateRasterState(const void* descriptor) override;
    // Each makes only the GL calls whose shadowed value differs.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int reference) override;
    // Leaves depth and stencil testing off; glClear is called even with nothing to clear.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetInvertProjectionMatrix(bool) override {}

    // Recorded only; draw preparation turns them into uniforms.
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    void SetNormalizationBackface(int mode, bool backface) override;
    void SetBackfaceMode(bool backface) override;
    void SetLightingFlags(bool lighting, bool specular, bool colorMaterial) override;
    // Ambient, specular and emission get alpha 1; shininess is 128 times the value clamped to 0..1.
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // True only once the scissor test is known to be on.
    bool IsScissorEnabled() const override { return m_ScissorShadow == 1; }
    // Lights from the first index on go dark; the count is at most four.
    void DisableLights(int startLight) override;
    // Indices above 3 are ignored.
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float color[4]) override;
    // Turning fog off when it is off keeps the density.
    void DisableFog() override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }

    // Buffers are registered with the device, which marks them lost with the context.
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* buffer) override;
    // Made on the first request, kept for the device's life.
    DynamicVBO& GetDynamicVBO() override;

    // A GLSL program in the fragment slot becomes the active program with its prepared values;
    // anything else leaves fixed function.
    void SetShadersThreadable(const VertexChannelAssigns* channels, GpuProgram* const programs[6],
                              const GpuProgramParameters* const parameters[6],
                              const uint8_t* const preparedValues[6]) override;
    // Null (logged) when the stages and the three fixed attributes do not fit the vertex attributes.
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* environments,
                                                   const Fragmora::DevicePropertySheet* sheet, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet) override;
    // Binds each stage's texture and gives its unit the stage's colour and combiners; the units
    // above lose their texgen bits and fixed function takes over from any GPU program.
    void SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                       const float* constantColors) override;
    bool IsShaderActive(int) const override { return m_ActiveProgram != nullptr; }
    const GpuProgram* ActiveProgram() const override;

    // Binds the texture's GL name (0 when it has none) on the unit; nothing when the unit in use
    // already holds it. Stage, sampler unit and bias are not used on this device.
    void SetTexture(int stage, int unit, int samplerUnit, TextureID texture, int dimension, float mipBias) override;
    // Makes a GL name for an unknown ID; leaves unit 0 empty.
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisotropy, bool hasMips,
                          int colorSpace) override;
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void SetTextureName(TextureID, const char*) override {}
    // Units that held the texture are reset, so the next bind there reaches GL.
    void DeleteTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // False at or beyond the unit count and while a GPU program is active.
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool IsPositionRequiredForTexGen() const override { return m_PositionMask != 0 && m_ActiveProgram == nullptr; }
    bool IsNormalRequiredForTexGen() const override { return m_NormalMask != 0 && m_ActiveProgram == nullptr; }
    // Binds the program of the draw (the active program's fog variant, or the generated program of
    // the fixed-function state) and sends the per-draw built-ins.
    void BeforeDrawCall() override;
    // Whether the coming draw's vertices have colours (an input of the generated programs).
    void SetVertexColorsPresent(bool present) { m_State.fixedFunction.meshHasColors = present; }
    // Enables the arrays of the mask (a bit per attribute location) and disables the others that are on.
    void SetEnabledVertexAttribArrays(uint32_t wanted);

    void ImmediateBegin(int topology) override;
    // Draws a full batch of whole primitives first.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    // Units 8 and above are refused (logged).
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    // One draw of the collected vertices; nothing without vertices.
    void ImmediateEnd() override;
    // Uploads through the table of GLES2TextureUpload.h; data that does not hold its levels is refused.
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usage,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    // Logs that this device has no 3D textures.
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    // Half-float RGBA when the GPU renders it, else the default format.
    int GetDefaultHDRRenderTextureFormat() override;
    // RGBA bytes of the rectangle of the active target.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba) override;

    // Render surfaces and targets: switches are recorded and reach GL when something renders.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 int dimension, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          int face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int GetDefaultRenderTextureFormat() override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // The rectangle of the active target into the image at the destination position; false for a
    // format that cannot be read (Alpha8, RGB24, RGBA32, ARGB32 and RGB565 can) or a rectangle that
    // does not fit.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void SetViewport(int x, int y, int width, int height) override;
    // The frame starts on the back buffer and drops its depth at the end.
    void BeginFrame() override;
    void EndFrame() override;
    GLES2RenderSurfaces& GetRenderSurfaces() { return m_Targets; }

    DeviceStateGLES& GetState() { return m_State; }
    float GetAlphaReference() const { return m_RenderState.GetAlphaReference(); }

    using FixedFunctionValues = GfxDeviceGLES20State::FixedFunctionValues;
    const FixedFunctionValues& GetFixedFunctionValues() const { return m_Values; }

private:
    // InvalidateState but for the framebuffer binding, which the render-target layer keeps.
    void ResetStateShadows();
    // The world-view product, when world or view changed since the last one.
    void UpdateWorldView() const;
    bool TargetWritesColor() const { return m_Targets.ActiveTargetWritesColor(); }
    bool IsActiveTargetMultisampled() const { return m_Targets.IsActiveTargetMultisampled(); }

    // The per-draw matrices and scale of the bound program's built-in table.
    void SendPerDrawBuiltins(const BuiltinMatrixParams& builtins, UniformCacheGLES* cache);
    void ActivateUnit(int unit);
    // With the Adreno workaround, the first update of an existing texture in a frame waits for
    // the GPU (glFinish); later ones in the frame do not.
    void FinishOnceBeforeTextureUpdate(TextureID texture);
    // The unit's bits of both texgen masks from its flags.
    void UpdateTexGenMasks(int unit);
};

// The process's generated fixed-function programs of this device (GLSL 100, no uniform blocks).
FixedFunctionProgramCacheGLES& GetFixedFunctionProgramCacheGLES20();
// Deletes every generated shader and program.
void ClearFixedFunctionProgramCaches();

// The platform's surface and context for API 2, the capability step, then the device; null only
// when the platform cannot set up its surface.
GfxDevice* CreateGfxDeviceGLES20(bool option);
