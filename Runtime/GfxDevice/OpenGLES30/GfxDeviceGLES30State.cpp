// The OpenGL ES 3.0 device's state objects, clearing, scissor and InvalidateState; the state
// shadow is the one both OpenGL ES devices share.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"

#include <GLES3/gl3.h>

DeviceBlendState* GfxDeviceGLES30::CreateBlendState(const void* descriptor)
{
    return m_RenderState.CreateBlendState(descriptor);
}

DeviceDepthState* GfxDeviceGLES30::CreateDepthState(const void* descriptor)
{
    return m_RenderState.CreateDepthState(descriptor);
}

DeviceStencilState* GfxDeviceGLES30::CreateStencilState(const void* descriptor)
{
    return m_RenderState.CreateStencilState(descriptor);
}

DeviceRasterState* GfxDeviceGLES30::CreateRasterState(const void* descriptor)
{
    return m_RenderState.CreateRasterState(descriptor);
}

void GfxDeviceGLES30::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    GLESBlendOptions options;
    options.writesColor = TargetHasColor();
    m_RenderState.SetBlend(state, alphaRef, options);
    m_State.shared.fixedFunction.alphaFunc = m_RenderState.GetAlphaFunction();
}

void GfxDeviceGLES30::SetRasterState(const DeviceRasterState* state)
{
    m_RenderState.SetRaster(state);
}

void GfxDeviceGLES30::SetDepthState(const DeviceDepthState* state)
{
    m_RenderState.SetDepth(state);
}

void GfxDeviceGLES30::SetStencilState(const DeviceStencilState* state, int reference)
{
    m_RenderState.SetStencil(state, reference, GetGraphicsCaps().hasTwoSidedStencil);
}

void GfxDeviceGLES30::SetBackfaceMode(bool backface)
{
    m_RenderState.SetUserBackface(backface);
}

void GfxDeviceGLES30::SetNormalizationBackface(int, bool backface)
{
    m_RenderState.SetTransformBackface(backface);
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // Unlike the ES 2.0 device, a clear of no buffers makes no GL call.
    m_RenderState.Clear(clearFlags, color, depth, stencil, TargetHasColor(), false);
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    if (!m_ScissorEnabled)
        glEnable(GL_SCISSOR_TEST);
    NullGfxDevice::SetScissorRect(x, y, width, height);
    glScissor(x, y, width, height);
}

void GfxDeviceGLES30::DisableScissor()
{
    if (m_ScissorEnabled)
        glDisable(GL_SCISSOR_TEST);
    m_ScissorEnabled = false;
}

void GfxDeviceGLES30::InvalidateState()
{
    ForgetFogState();
    m_RenderState.Invalidate();
    m_State.Reset();
    m_State.shared.fixedFunction.alphaFunc = -1;
    ResetFixedFunctionBuiltins();
    if (m_State.quadIndexBuffer != nullptr)
    {
        m_State.quadIndexBuffer->Release();
        m_State.quadIndexBuffer = nullptr;
    }
    m_ImmediateVertices.clear();
    m_ImmediateVertex = {};
    // Which target GL has bound is unknown until the next switch or frame.
    m_ActiveFramebuffer = nullptr;
    m_BackBufferBound = false;
    GLES3ResetVertexAttribArrays();
    m_State.constantBuffers.ForgetBoundBuffers();

    // The flag must tell GL's state: the scissor test is off.
    glDisable(GL_SCISSOR_TEST);
    m_ScissorEnabled = false;
    m_RenderState.ApplyFrontFace();
}
