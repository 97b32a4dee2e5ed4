/*
 * Turns engine state objects into GL calls and remembers what was sent, so that a repeated or
 * partly equal state costs few calls or none. The Create methods intern descriptors, and the
 * setters compare the resulting pointers or single fields with m_Shadow. Clear changes masks and
 * tests behind the setters' backs, so it updates or forgets the matching shadow entries for the
 * next setter to restore them. Any GL state changed elsewhere has to be followed by Invalidate, or
 * later setters skip calls that are needed.
 */
#include "Runtime/GfxDevice/GLES/GLESRenderStateShadow.h"

#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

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

// Interning lets the setters treat an equal pointer as an equal state. The objects belong to the
// cache, and m_Shadow keeps plain pointers to them.
DeviceBlendState* GLESRenderStateShadow::CreateBlendState(const void* descriptor)
{
    return FindOrInsertGLESState(m_BlendStates, descriptor, MakeGLES3BlendState, "blend");
}

DeviceDepthState* GLESRenderStateShadow::CreateDepthState(const void* descriptor)
{
    return FindOrInsertGLESState(m_DepthStates, descriptor, MakeGLES3DepthState, "depth");
}

DeviceStencilState* GLESRenderStateShadow::CreateStencilState(const void* descriptor)
{
    return FindOrInsertGLESState(m_StencilStates, descriptor, MakeGLES3StencilState, "stencil");
}

DeviceRasterState* GLESRenderStateShadow::CreateRasterState(const void* descriptor)
{
    return FindOrInsertGLESState(m_RasterStates, descriptor, MakeGLES3RasterState, "raster");
}

namespace
{
// The mask has 8 for red, 4 for green, 2 for blue and 1 for alpha. With fullColorMask and blending
// on, 14 (no alpha) becomes 15, but 0 stays 0, so a state that writes no colour still writes none.
int GLESColorMask(const GfxBlendStateDescriptor& blend, const GLESBlendOptions& options)
{
    int mask = options.writesColor ? static_cast<int>(blend.writeMask & 15u) : 0;
    if (options.fullColorMask && !IsGLESBlendOff(blend) && mask != 0 && mask != 15)
        mask = 15;
    return mask;
}
}

void GLESRenderStateShadow::SetBlend(const DeviceBlendState* state, float alphaRef, const GLESBlendOptions& options)
{
    // The same state on a target of another kind (a depth-only shadow map, then the back buffer)
    // writes another colour mask.
    if (state == m_Shadow.blend && alphaRef == m_Shadow.alphaReference &&
        (state == nullptr || GLESColorMask(state->descriptor, options) == m_Shadow.colorMask))
        return;
    // Null is remembered too. Setting A, null and A again passes the early return, but the field
    // comparisons below still find nothing to send.
    m_Shadow.blend = state;
    if (state == nullptr)
        return;
    const GfxBlendStateDescriptor& blend = state->descriptor;
    const bool blendOff = IsGLESBlendOff(blend);

    const int mask = GLESColorMask(blend, options);
    if (mask != m_Shadow.colorMask)
    {
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_Shadow.colorMask = mask;
    }

    if (blendOff)
    {
        // The shadow is -1 while unknown, so the first state makes its call whether it turns
        // blending on or off. Factors and equations are left alone here, as GL keeps them while
        // blending is disabled.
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
        // An unsupported equation is neither sent nor recorded, so the shadow goes on describing
        // what GL really holds.
        const bool unsupported = !options.hasBlendMinMax && (IsMinOrMax(equations[0]) || IsMinOrMax(equations[1]));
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
    // The reference is widened to double, where 0.01f is slightly below 0.01, so a reference of
    // 0.01f counts as no test. 0.02f keeps the test.
    if (alphaFunction == kAlphaGreater && options.weakGreaterIsOff && static_cast<double>(alphaRef) <= 0.01)
        alphaFunction = 0;
    // Compared after the function was adjusted, so a weak "greater" that follows a state without a
    // test is no change of function.
    const bool alphaChanged = alphaFunction != m_Shadow.alphaFunction || alphaRef != m_Shadow.alphaReference;
    if (GetGraphicsCaps().glesHasAlphaTestQCOM && alphaChanged && gGLESExtensionFunctions != nullptr)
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
}

void GLESRenderStateShadow::SetDepth(const DeviceDepthState* state)
{
    // Unlike blend and stencil, a null state is not recorded: the previous object goes on
    // describing GL and is what the next state is compared with.
    const DeviceDepthState* previous = m_Shadow.depth;
    if (state == previous || state == nullptr)
        return;
    m_Shadow.depth = state;
    const GfxDepthStateDescriptor& depth = state->descriptor;
    const bool full = previous == nullptr;
    if (full || depth.comparison != previous->descriptor.comparison)
    {
        if (depth.comparison != 0)
        {
            // The test is already on when the previous comparison was non-zero, so then only the
            // function changes.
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

void GLESRenderStateShadow::SetStencil(const DeviceStencilState* state, int reference, bool twoSided)
{
    // One difference is enough to send the whole stencil state again; there is no comparison by
    // field as for blending.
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
    if (twoSided)
    {
        glStencilFuncSeparate(GL_FRONT, state->frontFunction, reference, stencil.readMask);
        glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
        glStencilFuncSeparate(GL_BACK, state->backFunction, reference, stencil.readMask);
        glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    }
    else
    {
        // The calls without a face set front and back alike, so the back values of the state are
        // not used here.
        glStencilFunc(state->frontFunction, reference, stencil.readMask);
        glStencilOp(state->frontFail, state->frontDepthFail, state->frontPass);
    }
    glStencilMask(stencil.writeMask);
    m_Shadow.stencilReference = reference;
}

void GLESRenderStateShadow::SetRaster(const DeviceRasterState* state)
{
    // The pointer is only recorded. The decision to call GL is made on the values, so two raster
    // states that differ in bias alone leave culling untouched.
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
            // Mode 2 culls back faces, and any other non-zero mode culls front faces.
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
        // The offset test is on only while one of the two values is non-zero.
        if (factor == 0.0f && units == 0.0f)
            glDisable(GL_POLYGON_OFFSET_FILL);
        else
            glEnable(GL_POLYGON_OFFSET_FILL);
        m_Shadow.polygonOffsetFactor = factor;
        m_Shadow.polygonOffsetUnits = units;
    }
}

void GLESRenderStateShadow::ApplyFrontFace()
{
    // Each flag flips the winding, so two flips cancel: false and false or true and true give
    // GL_CW, and a single true gives GL_CCW.
    glFrontFace(m_Shadow.userBackface == m_Shadow.transformBackface ? GL_CW : GL_CCW);
}

void GLESRenderStateShadow::SetUserBackface(bool backface)
{
    if (backface == m_Shadow.userBackface)
        return;
    m_Shadow.userBackface = backface;
    ApplyFrontFace();
}

void GLESRenderStateShadow::SetTransformBackface(bool backface)
{
    if (backface == m_Shadow.transformBackface)
        return;
    m_Shadow.transformBackface = backface;
    ApplyFrontFace();
}

void GLESRenderStateShadow::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil,
                                  bool writesColor, bool clearEmpty)
{
    if (!writesColor)
        clearFlags &= ~static_cast<uint32_t>(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // glClear obeys the colour mask, so a partial mask left by a blend state would keep some
        // channels from being cleared.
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
        // Write on and comparison 0 describes exactly what the calls below leave in GL, so the
        // next SetDepth finds the right differences.
        const GfxDepthStateDescriptor writeOnly = {1, {0, 0, 0}, 0};
        m_Shadow.depth = CreateDepthState(&writeOnly);
        // Any later state with a comparison differs from 0 and sends its own function, so this
        // value does not outlast it.
        glDepthFunc(GL_NEVER);
        glDisable(GL_DEPTH_TEST);
        // glClear ignores the depth test but obeys the depth mask; without this call, a state that
        // does not write depth would turn the clear into nothing.
        glDepthMask(GL_TRUE);
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        // Forgetting the state makes the next real one send everything, including its write mask,
        // which is overwritten below.
        m_Shadow.stencil = nullptr;
        m_Shadow.stencilReference = -1;
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0 || clearEmpty)
        glClear(bits);
}

void GLESRenderStateShadow::Invalidate()
{
    // Only the shadow is reset. The caches keep their objects, so pointers already handed out stay
    // valid.
    m_Shadow = Shadow();
    const GfxDepthStateDescriptor off = {0, {0, 0, 0}, 0};
    // Must follow the reset, which would wipe the pointer. Depth is thus known at once, and the
    // next SetDepth compares with this object.
    m_Shadow.depth = CreateDepthState(&off);
    glDepthFunc(GL_NEVER);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}
