#pragma once
// The OpenGL ES 3.0 device. Created for renderer kind 11 after the capability step has filled
// GraphicsCaps. Operations not written yet keep the behaviour of NullGfxDevice; the frame is the
// one GfxDeviceGLES shares.

#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLESRenderStateShadow.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

// The device's state block. The shared layer reads its first part through gGLESDeviceState.
struct GLESDeviceState
{
    DeviceStateGLES shared;
    ConstantBufferSetGLES constantBuffers;
};

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    // Publishes the state block; the capability record must be filled.
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    // OpenGL gets its known default state; every cached value becomes unknown, so the next
    // state of each kind reaches GL.
    void InvalidateState() override;
    // Ends the frame for the buffer pool too: its waiting and ageing count these frames.
    void EndFrame() override;
    void AfterPluginEvent() override { InvalidateState(); }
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

    GLESDeviceState& GetState() { return m_State; }
    float GetAlphaReference() const { return m_RenderState.GetAlphaReference(); }

private:
    // Whether the active render target has a colour attachment; render targets come later.
    bool TargetHasColor() const { return true; }

    GLESDeviceState m_State;
    GLESRenderStateShadow m_RenderState;
};

// The platform's surface and context, the capability step, then the device; null only when the
// platform cannot set up its surface.
GfxDevice* CreateGfxDeviceGLES30(bool option);
