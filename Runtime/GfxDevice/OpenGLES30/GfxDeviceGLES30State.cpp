// The OpenGL ES 3.0 device's state objects, state cache, clearing, scissor and InvalidateState.

#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace
{
// The QCOM alpha test's enable enum, absent from the OpenGL ES 3.0 headers.
constexpr GLenum kGLAlphaTestQCOM = 0x0BC0;
using AlphaFuncQCOM = void(GL_APIENTRY*)(GLenum function, GLclampf reference);
}

DeviceBlendState* GfxDeviceGLES30::CreateBlendState(const void* descriptor)
{
    return FindOrInsertGLESState(m_BlendStates, descriptor, MakeGLES3BlendState, "blend");
}

DeviceDepthState* GfxDeviceGLES30::CreateDepthState(const void* descriptor)
{
    return FindOrInsertGLESState(m_DepthStates, descriptor, MakeGLES3DepthState, "depth");
}

DeviceStencilState* GfxDeviceGLES30::CreateStencilState(const void* descriptor)
{
    return FindOrInsertGLESState(m_StencilStates, descriptor, MakeGLES3StencilState, "stencil");
}

DeviceRasterState* GfxDeviceGLES30::CreateRasterState(const void* descriptor)
{
    return FindOrInsertGLESState(m_RasterStates, descriptor, MakeGLES3RasterState, "raster");
}

void GfxDeviceGLES30::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_Cache.blend && alphaRef == m_Cache.alphaReference)
        return;
    m_Cache.blend = state;
    if (state == nullptr)
        return;
    const GfxBlendStateDescriptor& blend = state->descriptor;

    const int mask = TargetHasColor() ? static_cast<int>(blend.writeMask & 15u) : 0;
    if (mask != m_Cache.colorMask)
    {
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_Cache.colorMask = mask;
    }

    // One, zero, one, zero is no blending whatever the operations.
    if (IsGLESBlendOff(blend))
    {
        if (m_Cache.blendEnabled != 0)
            glDisable(GL_BLEND);
        m_Cache.blendEnabled = 0;
    }
    else
    {
        // The values were checked when the object was made.
        uint32_t factors[4], equations[2];
        TranslateGLES3BlendFactor(blend.sourceColor, factors[0]);
        TranslateGLES3BlendFactor(blend.destColor, factors[1]);
        TranslateGLES3BlendFactor(blend.sourceAlpha, factors[2]);
        TranslateGLES3BlendFactor(blend.destAlpha, factors[3]);
        TranslateGLES3BlendOperation(blend.colorOperation, equations[0]);
        TranslateGLES3BlendOperation(blend.alphaOperation, equations[1]);
        if (std::memcmp(factors, m_Cache.blendFactors, sizeof(factors)) != 0)
        {
            glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
            std::memcpy(m_Cache.blendFactors, factors, sizeof(factors));
        }
        if (std::memcmp(equations, m_Cache.blendEquations, sizeof(equations)) != 0)
        {
            glBlendEquationSeparate(equations[0], equations[1]);
            std::memcpy(m_Cache.blendEquations, equations, sizeof(equations));
        }
        if (m_Cache.blendEnabled != 1)
            glEnable(GL_BLEND);
        m_Cache.blendEnabled = 1;
    }

    const bool alphaChanged = blend.alphaTest != m_Cache.alphaFunction || alphaRef != m_Cache.alphaReference;
    if (GetGraphicsCaps().glesHasAlphaTestQCOM && alphaChanged && gGLESExtensionFunctions != nullptr)
    {
        if (blend.alphaTest != 0)
        {
            uint32_t function = GL_ALWAYS;
            TranslateGLES3Comparison(blend.alphaTest, function);
            reinterpret_cast<AlphaFuncQCOM>(gGLESExtensionFunctions->alphaFuncQCOM)(function, alphaRef);
            glEnable(kGLAlphaTestQCOM);
        }
        else
            glDisable(kGLAlphaTestQCOM);
    }
    // The generated programs test alpha themselves from these.
    m_Cache.alphaFunction = blend.alphaTest;
    m_Cache.alphaReference = alphaRef;
    m_State.shared.fixedFunction.alphaFunc = blend.alphaTest;
}

void GfxDeviceGLES30::SetRasterState(const DeviceRasterState* state)
{
    m_Cache.raster = state;
    if (state == nullptr)
        return;
    const GfxRasterStateDescriptor& raster = state->descriptor;
    if (raster.cullMode != m_Cache.cullMode)
    {
        if (raster.cullMode == 0)
            glDisable(GL_CULL_FACE);
        else
        {
            glCullFace(raster.cullMode == 2 ? GL_BACK : GL_FRONT);
            glEnable(GL_CULL_FACE);
        }
        m_Cache.cullMode = raster.cullMode;
    }
    const float bias = static_cast<float>(raster.depthBias);
    if (raster.slopeScaledDepthBias != m_Cache.slopeDepthBias || bias != m_Cache.depthBias)
    {
        glPolygonOffset(raster.slopeScaledDepthBias, bias);
        if (raster.slopeScaledDepthBias == 0.0f && bias == 0.0f)
            glDisable(GL_POLYGON_OFFSET_FILL);
        else
            glEnable(GL_POLYGON_OFFSET_FILL);
        m_Cache.slopeDepthBias = raster.slopeScaledDepthBias;
        m_Cache.depthBias = bias;
    }
}

void GfxDeviceGLES30::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthState* previous = m_Cache.depth;
    if (state == previous || state == nullptr)
        return;
    m_Cache.depth = state;
    const GfxDepthStateDescriptor& depth = state->descriptor;
    const bool full = previous == nullptr;
    if (full || depth.comparison != previous->descriptor.comparison)
    {
        if (depth.comparison != 0)
        {
            if (full || previous->descriptor.comparison == 0)
                glEnable(GL_DEPTH_TEST);
            glDepthFunc(state->glComparison);
        }
        else
            glDisable(GL_DEPTH_TEST);
    }
    if (full || depth.write != previous->descriptor.write)
        glDepthMask(depth.write != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES30::SetStencilState(const DeviceStencilState* state, int reference)
{
    if (state == m_Cache.stencil && reference == m_Cache.stencilReference)
        return;
    m_Cache.stencil = state;
    if (state == nullptr)
        return;
    const GfxStencilStateDescriptor& stencil = state->descriptor;
    if (stencil.enabled != 0)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        glStencilFuncSeparate(GL_FRONT, state->frontFunction, reference, stencil.readMask);
        glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
        glStencilFuncSeparate(GL_BACK, state->backFunction, reference, stencil.readMask);
        glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    }
    else
    {
        glStencilFunc(state->frontFunction, reference, stencil.readMask);
        glStencilOp(state->frontFail, state->frontDepthFail, state->frontPass);
    }
    glStencilMask(stencil.writeMask);
    m_Cache.stencilReference = reference;
}

void GfxDeviceGLES30::ApplyFrontFace()
{
    glFrontFace(m_Cache.userBackface == m_Cache.transformBackface ? GL_CW : GL_CCW);
}

void GfxDeviceGLES30::SetBackfaceMode(bool backface)
{
    if (backface == m_Cache.userBackface)
        return;
    m_Cache.userBackface = backface;
    ApplyFrontFace();
}

void GfxDeviceGLES30::SetNormalizationBackface(int, bool backface)
{
    if (backface == m_Cache.transformBackface)
        return;
    m_Cache.transformBackface = backface;
    ApplyFrontFace();
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!TargetHasColor())
        clearFlags &= ~static_cast<uint32_t>(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (m_Cache.colorMask != 15)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_Cache.colorMask = 15;
            // The next blend state is applied in full.
            m_Cache.blend = nullptr;
        }
        glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        const GfxDepthStateDescriptor writeOnly = {1, {0, 0, 0}, 0};
        m_Cache.depth = CreateDepthState(&writeOnly);
        glDepthFunc(GL_NEVER);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        m_Cache.stencil = nullptr;
        m_Cache.stencilReference = -1;
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0)
        glClear(bits);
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
    m_FogParams.mode = -1;
    for (float& component : m_FogParams.color)
        component = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    m_Cache = StateCache();
    m_State.Reset();
    m_State.shared.fixedFunction.alphaFunc = -1;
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

    const GfxDepthStateDescriptor off = {0, {0, 0, 0}, 0};
    m_Cache.depth = CreateDepthState(&off);
    glDepthFunc(GL_NEVER);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    for (int material = kShaderVecFFMatEmission; material <= kShaderVecFFMatShininess; ++material)
        vectors[material] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int cleared : {kShaderVecFFAlphaTestRef, kShaderVecFFFogColor, kShaderVecFFFogParams})
        vectors[cleared] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    vectors[kShaderVecFFColor] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int unit = 0; unit < 8; ++unit)
        vectors[kShaderVecTextureEnvColor0 + unit] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    // The flag must tell GL's state: the scissor test is off.
    glDisable(GL_SCISSOR_TEST);
    m_ScissorEnabled = false;
    ApplyFrontFace();
}
