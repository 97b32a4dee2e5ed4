/*
 * Implements the device interface with empty bodies and fixed answers, so that rendering code can
 * run without a graphics API behind it. Creation calls return null, and the calls that later take
 * those handles ignore them, so a null handle can travel through the whole create, set and delete
 * cycle. A small set of plain members is the exception: the setters write them and the getters
 * return them unchanged. A derived device overrides what it really supports and inherits the rest,
 * including that shared state.
 */
#pragma once
// A device that draws nothing: every operation a concrete device must implement has no effect,
// state is kept where a caller reads it back (matrices, viewport, scissor, fog, sRGB, wireframe).
// The base of devices that implement only part of the interface.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

// The null device's state, out of the polymorphic class for the reason GfxDeviceState is.
struct NullGfxDeviceState
{
    // Only the matrices need work here; the other members have initialisers in the class.
    NullGfxDeviceState();

    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    // Both rectangles are stored as x, y, width, height, and read as four zeros until the first
    // set.
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
    // Separate from the rectangle, so switching the scissor off loses no coordinates.
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
};

// The state is a protected base: derived devices use the members directly, while other code has to
// go through the virtual getters and setters.
class NullGfxDevice : public GfxThreadableDevice, protected NullGfxDeviceState
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    // The frame calls do nothing but move this flag; nothing is submitted or presented at the end
    // of a frame.
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    // Callers must be ready for a null buffer here, as no object stands in for it.
    VBO* CreateVBO() override { return nullptr; }
    void DeleteVBO(VBO*) override {}
    // This one returns a reference, so it cannot answer with null as CreateVBO does. It hands out
    // a real object whose GetChunk fails, and a caller that checks the result skips its batch.
    DynamicVBO& GetDynamicVBO() override;
    // Replaces the world matrix alone. It has to come after SetViewMatrix, which resets the world
    // to identity.
    void SetWorldMatrix(const float matrix[16]) override { m_World = Matrix4x4f(matrix); }
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // The projection comes back exactly as it was set, with no adjustment to an API's clip space.
    // A derived device that adjusts its projection has to override this.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    // The rectangle stays stored, so GetScissorRect still returns the last one.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int out[4]) const override;
    void EnableFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    void DisableFog() override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetWireframe(bool wireframe) override { m_Wireframe = wireframe; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetTextureCombinersThreadable(TextureCombinersHandle*, const TextureBinding*, const float*) override {}
    void SetShadersThreadable(const VertexChannelAssigns*, GpuProgram* const[6], const GpuProgramParameters* const[6],
                              const uint8_t* const[6]) override {}

    void InvalidateState() override {  }
    void Clear(uint32_t, const float [4], float, int) override {  }
    // The four state creators return null, and the matching setters below accept it because they
    // never look at their argument.
    DeviceBlendState* CreateBlendState(const void*) override { return nullptr; }
    DeviceDepthState* CreateDepthState(const void*) override { return nullptr; }
    DeviceStencilState* CreateStencilState(const void*) override { return nullptr; }
    DeviceRasterState* CreateRasterState(const void*) override { return nullptr; }
    void SetBlendState(const DeviceBlendState*, float) override {  }
    void SetRasterState(const DeviceRasterState*) override {  }
    void SetDepthState(const DeviceDepthState*) override {  }
    void SetStencilState(const DeviceStencilState*, int) override {  }
    void SetBackfaceMode(bool) override {  }
    void SetNormalizationBackface(int, bool) override {  }
    void SetLightingFlags(bool, bool, bool) override {  }
    void SetMaterial(const float [4], const float [4], const float [4], const float [4], float) override {  }
    void SetColor(const float [4]) override {  }
    TextureCombinersHandle* CreateTextureCombiners(int, const Fragmora::TexEnvDescription*, const Fragmora::DevicePropertySheet*, bool, bool) override { return nullptr; }
    // The handle is passed by reference but left as it is; it is not set to null for the caller.
    void DeleteTextureCombiners(TextureCombinersHandle*&) override {  }
    void SetTextureCombiners(TextureCombinersHandle*, const Fragmora::DevicePropertySheet*) override {  }
    void SetTexture(int, int, int, TextureID, int, float) override {  }
    void SetTextureParams(TextureID, int, int, int, int, bool, int) override {  }
    void SetTextureTransform(int, int, int, bool, const float [16]) override {  }
    void SetTextureName(TextureID, const char*) override {  }
    // False even after SetShadersThreadable, which records nothing.
    bool IsShaderActive(int) const override { return false; }
    void DestroySubProgram(Fragmora::SubProgram*) override {  }
    void DisableLights(int) override {  }
    void SetLight(int, const GfxVertexLight&) override {  }
    void SetAmbient(const float [4]) override {  }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {  }
    void SkinOnGPU(GPUSkinningInfo*, bool) override {  }
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool) override {  }
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {  }
    // Surfaces are null handles, so callers cannot take a null result as proof of a failed
    // allocation on this device.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override { return nullptr; }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override { return nullptr; }
    void DestroyRenderSurface(RenderSurfaceHandle&) override {  }
    void SetRenderTargets(int, RenderSurfaceHandle*, RenderSurfaceHandle, int, int) override {  }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {  }
    void DiscardContents(RenderSurfaceHandle&) override {  }
    // SetRenderTargets keeps nothing, so the active surfaces read as null even straight after
    // targets were set.
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return nullptr; }
    void UploadTexture2D(TextureID, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override {  }
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int, int) override {  }
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint32_t, int) override {  }
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override {  }
    void DeleteTexture(TextureID) override {  }
    bool ResetsStatsAtFrameEnd() const override { return true; }
    void PresentFrameImpl(const void*) override {  }
    // There is no graphics context that could become invalid, so the answer is constant.
    bool IsValidState() override { return true; }
    void FinishRendering() override {  }
    void ImmediateVertex(float, float, float) override {  }
    void ImmediateNormal(float, float, float) override {  }
    void ImmediateColor(float, float, float, float) override {  }
    void ImmediateTexCoordAll(float, float, float) override {  }
    void ImmediateTexCoord(int, float, float, float) override {  }
    void ImmediateBegin(int) override {  }
    void ImmediateEnd() override {  }
    // False tells the caller that no pixels were written; the output buffer keeps its earlier
    // contents. ReadbackImage answers the same way.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {  }
    void BeforeDrawCall() override {  }
    // No texture generation state is kept, so these four queries report that neither positions nor
    // normals are needed for it. A derived device that generates texture coordinates must override
    // them together, or the per-unit and overall answers will disagree.
    bool IsPositionRequiredForTexGenUnit(int) const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    // The kept state lives in ordinary members rather than in a context, so there is nothing to
    // rebuild.
    void RestoreAfterContextLoss() override {  }
};
