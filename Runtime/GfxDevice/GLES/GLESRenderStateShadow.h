#pragma once
// Render state of both OpenGL ES devices: the interned state objects and a shadow of what GL
// holds, so that each setter makes only the GL calls whose value differs. Invalidation puts the
// shadow into values no real state has, so the next state of each kind reaches GL.

#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"

// How a device's blending differs.
struct GLESBlendOptions
{
    bool writesColor = true;       // false: the active target takes no colour (mask 0)
    bool hasBlendMinMax = true;    // without it minimum and maximum keep the old equations
    bool weakGreaterIsOff = false; // "greater than at most 0.01" is no alpha test
    bool fullColorMask = false;    // a partial mask while blending becomes the full one
};

class GLESRenderStateShadow
{
public:
    // Equal descriptors give one object for the shadow's life; null (logged) for a descriptor
    // with a value outside its table.
    DeviceBlendState* CreateBlendState(const void* descriptor);
    DeviceDepthState* CreateDepthState(const void* descriptor);
    DeviceStencilState* CreateStencilState(const void* descriptor);
    DeviceRasterState* CreateRasterState(const void* descriptor);

    // Null leaves GL as it is (the blend and stencil shadows then keep their values).
    void SetBlend(const DeviceBlendState* state, float alphaRef, const GLESBlendOptions& options);
    void SetDepth(const DeviceDepthState* state);
    void SetStencil(const DeviceStencilState* state, int reference, bool twoSided);
    void SetRaster(const DeviceRasterState* state);
    // Clockwise front faces when both backface flags agree.
    void SetUserBackface(bool backface);
    void SetTransformBackface(bool backface);
    void ApplyFrontFace();
    // Leaves depth and stencil testing off; with clearEmpty glClear is called with no bits too.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil, bool writesColor, bool clearEmpty);
    // Everything unknown; GL gets depth testing off with its depth object current.
    void Invalidate();

    // The alpha test in effect (engine comparison, 0 none) and its reference.
    int GetAlphaFunction() const { return m_Shadow.alphaFunction; }
    float GetAlphaReference() const { return m_Shadow.alphaReference; }
    // The next blend state is applied in full.
    void ForgetBlend() { m_Shadow.blend = nullptr; }

private:
    struct Shadow
    {
        int blendEnabled = -1;
        uint32_t blendFactors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        uint32_t blendEquations[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        int colorMask = -1;
        int alphaFunction = 255;
        float alphaReference = -1.0f;
        int cullMode = -1;
        float polygonOffsetFactor = -1000.0f;
        float polygonOffsetUnits = -1000.0f;
        int stencilReference = -1;
        bool userBackface = false;
        bool transformBackface = false;
        const DeviceBlendState* blend = nullptr;
        const DeviceDepthState* depth = nullptr;
        const DeviceStencilState* stencil = nullptr;
        const DeviceRasterState* raster = nullptr;
    };

    Shadow m_Shadow;
    GLES3StateCache<GfxBlendStateDescriptor, DeviceBlendState> m_BlendStates;
    GLES3StateCache<GfxDepthStateDescriptor, DeviceDepthState> m_DepthStates;
    GLES3StateCache<GfxStencilStateDescriptor, DeviceStencilState> m_StencilStates;
    GLES3StateCache<GfxRasterStateDescriptor, DeviceRasterState> m_RasterStates;
};
