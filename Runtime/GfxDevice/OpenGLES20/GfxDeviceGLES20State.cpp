// The OpenGL ES 2.0 device's render states, clearing and InvalidateState.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

#include <GLES2/gl2.h>

#include <algorithm>

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const void* descriptor)
{
    return m_RenderState.CreateBlendState(descriptor);
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const void* descriptor)
{
    return m_RenderState.CreateDepthState(descriptor);
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const void* descriptor)
{
    return m_RenderState.CreateStencilState(descriptor);
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const void* descriptor)
{
    return m_RenderState.CreateRasterState(descriptor);
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLESBlendOptions options;
    options.writesColor = TargetWritesColor();
    options.hasBlendMinMax = caps.hasBlendMinMax;
    // These GPUs test "greater than almost nothing" faster as no test at all.
    options.weakGreaterIsOff = caps.glesIsPowerVROrAdreno;
    options.fullColorMask = caps.glesNeedsFullColorMaskWorkaround && IsActiveTargetMultisampled();
    m_RenderState.SetBlend(state, alphaRef, options);
    m_State.fixedFunction.alphaFunc = m_RenderState.GetAlphaFunction();
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    m_RenderState.SetDepth(state);
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int reference)
{
    m_RenderState.SetStencil(state, reference, GetGraphicsCaps().hasTwoSidedStencil);
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    m_RenderState.SetRaster(state);
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    m_Targets.BindActiveRenderTargets();
    // Unlike the ES 3.0 device, a clear of no buffers still reaches GL as glClear(0).
    m_RenderState.Clear(clearFlags, color, depth, stencil, TargetWritesColor(), true);
}

void GfxDeviceGLES20::InvalidateState()
{
    ResetStateShadows();
    // Whatever ran since may have bound its own framebuffer.
    m_Targets.ForgetBoundFramebuffer();
}

void GfxDeviceGLES20::ResetStateShadows()
{
    ForgetFogState();
    // The current state objects are forgotten too: after invalidation the next state of each
    // kind reaches GL even when it is the one set before.
    m_RenderState.Invalidate();
    m_ScissorShadow = -1;

    FixedFunctionValues& values = m_Values;
    for (float* color : {values.ambient, values.diffuse, values.specular, values.emission, values.ambientLight,
                         values.constantColor})
        std::fill(color, color + 4, -1.0f);
    values.shininess = -1.0f;
    values.normalizationMode = -1;
    FixedFunctionDeviceState& state = m_State.fixedFunction;
    state.lighting = state.specular = false;
    state.colorMaterial = 255;
    state.meshHasColors = true;
    state.lightCount = 0;
    std::fill(state.lightTypes, state.lightTypes + 8, 1);
    state.alphaFunc = -1;
    state.unitCount = 0;
    for (TextureUnitStateGLES& unit : state.units)
        unit.Reset();
    m_ActiveUnit = -1;
    m_PositionMask = m_NormalMask = 0;
    // No program name is ~0: the next program switch reaches GL.
    m_State.activeProgram = ~0u;
    m_ActiveProgram = nullptr;
    m_ActiveParameters = nullptr;
    m_ParameterBuffer.clear();
    m_Immediate.Reset(true);
    GLES2ForgetBufferBindings();
    for (int location = 0; location < GetGraphicsCaps().glesMaxVertexAttribs; ++location)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    m_EnabledAttributes = 0;
    m_Viewport[0] = m_Viewport[1] = m_Viewport[2] = m_Viewport[3] = 0;
    m_Scissor[0] = m_Scissor[1] = m_Scissor[2] = m_Scissor[3] = 0;
    m_ScissorEnabled = false;
    m_RenderState.ApplyFrontFace();
    m_TransformDirty = kWorldDirty | kViewDirty | kProjectionDirty;
    ResetFixedFunctionBuiltins();
}
