#pragma once
// The OpenGL ES 3.0 device. Created for renderer kind 11 after the capability step has filled
// GraphicsCaps. Operations not written yet keep the behaviour of NullGfxDevice; the frame is the
// one GfxDeviceGLES shares.

#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"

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
    float GetAlphaReference() const { return m_Cache.alphaReference; }

private:
    // The last value given to GL of each piece of state; InvalidateState's values never match.
    struct StateCache
    {
        int blendEnabled = -1;
        uint32_t blendFactors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        uint32_t blendEquations[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        int colorMask = -1;
        int alphaFunction = 255;
        float alphaReference = -1.0f;
        int cullMode = -1;
        float depthBias = -1000.0f;
        float slopeDepthBias = -1000.0f;
        bool userBackface = false;
        bool transformBackface = false;
        const DeviceBlendState* blend = nullptr;
        const DeviceDepthState* depth = nullptr;
        const DeviceStencilState* stencil = nullptr;
        int stencilReference = -1;
        const DeviceRasterState* raster = nullptr;
    };
    void ApplyFrontFace();
    // Whether the active render target has a colour attachment; render targets come later.
    bool TargetHasColor() const { return true; }

    GLESDeviceState m_State;
    StateCache m_Cache;
    GLES3StateCache<GfxBlendStateDescriptor, DeviceBlendState> m_BlendStates;
    GLES3StateCache<GfxDepthStateDescriptor, DeviceDepthState> m_DepthStates;
    GLES3StateCache<GfxStencilStateDescriptor, DeviceStencilState> m_StencilStates;
    GLES3StateCache<GfxRasterStateDescriptor, DeviceRasterState> m_RasterStates;
};

// The platform's surface and context, the capability step, then the device; null only when the
// platform cannot set up its surface.
GfxDevice* CreateGfxDeviceGLES30(bool option);
