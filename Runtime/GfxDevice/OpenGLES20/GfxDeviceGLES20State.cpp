// The OpenGL ES 2.0 device's state objects, GL state shadow, clearing and InvalidateState.

#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace
{
using AlphaFuncQCOM = void(GL_APIENTRY*)(GLenum function, GLclampf reference);

constexpr int kAlphaGreater = 5;

bool IsMinOrMax(uint32_t equation)
{
    return equation == GL_MIN_EXT || equation == GL_MAX_EXT;
}
}

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const void* descriptor)
{
    return FindOrInsertGLESState(m_BlendStates, descriptor, MakeGLES3BlendState, "blend");
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const void* descriptor)
{
    return FindOrInsertGLESState(m_DepthStates, descriptor, MakeGLES3DepthState, "depth");
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const void* descriptor)
{
    return FindOrInsertGLESState(m_StencilStates, descriptor, MakeGLES3StencilState, "stencil");
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const void* descriptor)
{
    return FindOrInsertGLESState(m_RasterStates, descriptor, MakeGLES3RasterState, "raster");
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_Shadow.blend && alphaRef == m_Shadow.alphaReference)
        return;
    m_Shadow.blend = state;
    if (state == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxBlendStateDescriptor& blend = state->descriptor;
    const bool blendOff = IsGLESBlendOff(blend);

    int mask = TargetWritesColor() ? static_cast<int>(blend.writeMask & 15u) : 0;
    if (caps.glesNeedsFullColorMaskWorkaround && !blendOff && mask != 0 && mask != 15 && IsActiveTargetMultisampled())
        mask = 15;
    if (mask != m_Shadow.colorMask)
    {
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_Shadow.colorMask = mask;
    }

    if (blendOff)
    {
        if (m_Shadow.blendEnabled != 0)
            glDisable(GL_BLEND);
        m_Shadow.blendEnabled = 0;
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
        if (std::memcmp(factors, m_Shadow.blendFactors, sizeof(factors)) != 0)
        {
            glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
            std::memcpy(m_Shadow.blendFactors, factors, sizeof(factors));
        }
        // Minimum and maximum need their extension; without it the equations stay as they were.
        const bool unsupported = !caps.hasBlendMinMax && (IsMinOrMax(equations[0]) || IsMinOrMax(equations[1]));
        if (std::memcmp(equations, m_Shadow.blendEquations, sizeof(equations)) != 0 && !unsupported)
        {
            glBlendEquationSeparate(equations[0], equations[1]);
            std::memcpy(m_Shadow.blendEquations, equations, sizeof(equations));
        }
        if (m_Shadow.blendEnabled != 1)
            glEnable(GL_BLEND);
        m_Shadow.blendEnabled = 1;
    }

    int alphaFunction = blend.alphaTest;
    // These GPUs test "greater than almost nothing" faster as no test at all.
    if (alphaFunction == kAlphaGreater && caps.glesIsPowerVROrAdreno && static_cast<double>(alphaRef) <= 0.01)
        alphaFunction = 0;
    const bool alphaChanged = alphaFunction != m_Shadow.alphaFunction || alphaRef != m_Shadow.alphaReference;
    if (caps.glesHasAlphaTestQCOM && alphaChanged && gGLESExtensionFunctions != nullptr)
    {
        if (alphaFunction != 0)
        {
            uint32_t function = GL_ALWAYS;
            TranslateGLES3Comparison(alphaFunction, function);
            reinterpret_cast<AlphaFuncQCOM>(gGLESExtensionFunctions->alphaFuncQCOM)(function, alphaRef);
            glEnable(GL_ALPHA_TEST_QCOM);
        }
        else
            glDisable(GL_ALPHA_TEST_QCOM);
    }
    // The generated programs test alpha themselves from these.
    m_Shadow.alphaFunction = alphaFunction;
    m_Shadow.alphaReference = alphaRef;
    m_State.fixedFunction.alphaFunc = alphaFunction;
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthState* previous = m_Shadow.depth;
    if (state == previous || state == nullptr)
        return;
    m_Shadow.depth = state;
    const GfxDepthStateDescriptor& depth = state->descriptor;
    // Invalidation always leaves a current depth object.
    if (depth.comparison != previous->descriptor.comparison)
    {
        if (depth.comparison != 0)
        {
            if (previous->descriptor.comparison == 0)
                glEnable(GL_DEPTH_TEST);
            glDepthFunc(state->glComparison);
        }
        else
            glDisable(GL_DEPTH_TEST);
    }
    if (depth.write != previous->descriptor.write)
        glDepthMask(depth.write != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int reference)
{
    if (state == m_Shadow.stencil && reference == m_Shadow.stencilReference)
        return;
    m_Shadow.stencil = state;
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
    m_Shadow.stencilReference = reference;
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    m_Shadow.raster = state;
    if (state == nullptr)
        return;
    const GfxRasterStateDescriptor& raster = state->descriptor;
    if (raster.cullMode != m_Shadow.cullMode)
    {
        if (raster.cullMode == 0)
            glDisable(GL_CULL_FACE);
        else
        {
            glCullFace(raster.cullMode == 2 ? GL_BACK : GL_FRONT);
            glEnable(GL_CULL_FACE);
        }
        m_Shadow.cullMode = raster.cullMode;
    }
    const float factor = raster.slopeScaledDepthBias;
    const float units = static_cast<float>(raster.depthBias);
    if (factor != m_Shadow.polygonOffsetFactor || units != m_Shadow.polygonOffsetUnits)
    {
        glPolygonOffset(factor, units);
        if (factor == 0.0f && units == 0.0f)
            glDisable(GL_POLYGON_OFFSET_FILL);
        else
            glEnable(GL_POLYGON_OFFSET_FILL);
        m_Shadow.polygonOffsetFactor = factor;
        m_Shadow.polygonOffsetUnits = units;
    }
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!TargetWritesColor())
        clearFlags &= ~static_cast<uint32_t>(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (m_Shadow.colorMask != 15)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_Shadow.colorMask = 15;
            // The next blend state is applied in full.
            m_Shadow.blend = nullptr;
        }
        glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        const GfxDepthStateDescriptor writeOnly = {1, {0, 0, 0}, 0};
        m_Shadow.depth = CreateDepthState(&writeOnly);
        glDepthFunc(GL_NEVER);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        m_Shadow.stencil = nullptr;
        m_Shadow.stencilReference = -1;
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

void GfxDeviceGLES20::InvalidateState()
{
    ForgetFogState();
    // The current objects are forgotten too: after invalidation the next state of each kind
    // reaches GL even when it is the one set before.
    m_Shadow = Shadow();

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
    for (int location = 0; location < GetGraphicsCaps().glesMaxVertexAttribs; ++location)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    m_EnabledAttributes = 0;
    m_Viewport[0] = m_Viewport[1] = m_Viewport[2] = m_Viewport[3] = 0;
    m_Scissor[0] = m_Scissor[1] = m_Scissor[2] = m_Scissor[3] = 0;
    m_ScissorEnabled = false;
    ApplyFrontFace();
    m_TransformDirty = kWorldDirty | kViewDirty | kProjectionDirty;

    const GfxDepthStateDescriptor off = {0, {0, 0, 0}, 0};
    m_Shadow.depth = CreateDepthState(&off);
    glDepthFunc(GL_NEVER);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    ResetFixedFunctionBuiltins();
}
