/*
 * Connects the platform's render surfaces with the device code that both OpenGL ES devices share.
 * The platform installs its hooks, has surface records made, gives them a framebuffer and
 * activates a pair as the back buffer. BeginFrame then binds and clears that framebuffer, and
 * presenting goes back out through a hook. The hooks, the back buffer pointers and the frame count
 * are file-wide state used by the free functions and the device alike. Records are allocated and
 * freed here, but the GL objects they name are not.
 */
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"

#include <GLES3/gl3.h>
#include <cstddef>

namespace
{
// All null until a platform installs its own, so each use tests its pointer first.
GfxDevicePlatformHooks s_Hooks{};
uint32_t s_FrameCount = 0;
RenderSurfaceGLES* s_BackColor = nullptr;
RenderSurfaceGLES* s_BackDepth = nullptr;
// A frame starts from the default camera background; cameras then clear their own rects.
const float kFrameStartClearColor[4] = {49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 1.0f};

// Refilling an old record keeps its address, so a back buffer pointer to it stays valid, but
// overwrites every field. The framebuffer returns to 0, so RegisterFramebufferGLES has to follow a
// refill.
RenderSurfaceGLES* FillRecord(RenderSurfaceGLES* record, int api, bool isColor, unsigned texture,
                              unsigned renderbuffer, int width, int height, bool highPrecision, int samples,
                              int backBuffer)
{
    if (record == nullptr)
        record = new RenderSurfaceGLES();
    *record = RenderSurfaceGLES{api,   isColor, texture, renderbuffer,  0,
                                width, height,  samples, highPrecision, backBuffer != 0};
    return record;
}

// Clears a matching back buffer pointer before the delete, so that the next BeginFrame does not
// read a freed record. Null is accepted.
void Forget(RenderSurfaceGLES* surface)
{
    if (s_BackColor == surface)
        s_BackColor = nullptr;
    if (s_BackDepth == surface)
        s_BackDepth = nullptr;
    delete surface;
}
}

GfxDeviceGLES::GfxDeviceGLES(int rendererKind)
{
    m_RendererKind = rendererKind;
    m_UsesOpenGLTextureCoords = true;
}

void GfxDeviceGLES::BeginFrame()
{
    // The frame counts as begun even without a back buffer, when there is nothing to bind or
    // clear.
    m_InsideFrame = true;
    if (s_BackColor == nullptr)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, s_BackColor->framebuffer);
    SetViewport(0, 0, s_BackColor->width, s_BackColor->height);
    Clear(kGfxClearColor | kGfxClearDepth, kFrameStartClearColor, 1.0f, 0);
}

void GfxDeviceGLES::PresentFrameImpl(const void*)
{
    // Counts presented frames whether or not a present hook is installed.
    s_FrameCount++;
    if (s_Hooks.present != nullptr)
        s_Hooks.present();
}

void GfxDeviceGLES::FinishRendering()
{
    glFinish();
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // glClear obeys the write masks, so with depth writes left off by an earlier draw the old
        // depth would survive. The mask stays on afterwards; the stencil mask below is handled the
        // same way.
        glDepthMask(GL_TRUE);
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        glStencilMask(0xFF);
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

void GfxDeviceGLES::SetViewport(int x, int y, int width, int height)
{
    NullGfxDevice::SetViewport(x, y, width, height);
    glViewport(x, y, width, height);
}

void GfxDeviceGLES::ForgetFogState()
{
    m_FogParams.mode = -1;
    for (float& component : m_FogParams.color)
        component = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
}

void GfxDeviceGLES::ResetFixedFunctionBuiltins()
{
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    // Walks from emission to shininess inclusive, so the material constants between them must stay
    // consecutive.
    for (int material = kShaderVecFFMatEmission; material <= kShaderVecFFMatShininess; ++material)
        vectors[material] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int cleared : {kShaderVecFFAlphaTestRef, kShaderVecFFFogColor, kShaderVecFFFogParams})
        vectors[cleared] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    vectors[kShaderVecFFColor] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int unit = 0; unit < 8; ++unit)
        vectors[kShaderVecTextureEnvColor0 + unit] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// Mode 0 is the program without fog, so usable modes run from 1 to kFogVariantCount - 1. A result
// of 0 means no variant was made.
int GfxDeviceGLES::CreateProgramForVariant(void* variantBlock, int fogMode)
{
    if (variantBlock == nullptr || fogMode <= 0 || fogMode >= Fragmora::SubProgram::kFogVariantCount)
        return 0;
    // The block is the sub-program's channel assignment.
    auto* record = reinterpret_cast<Fragmora::SubProgram*>(static_cast<uint8_t*>(variantBlock) -
                                                           offsetof(Fragmora::SubProgram, channels));
    // Gives null for a program of another kind as well as for a missing one.
    auto* program = dynamic_cast<GlslGpuProgramGLES*>(record->program);
    GpuProgramParameters* table = record->parameters[fogMode];
    // A mode that shares the table of the program without fog stops here, before anything can
    // clear or refill that table.
    if (program == nullptr || table == nullptr || table == record->parameters[0])
        return 0;
    const int made = program->GetFogVariant(fogMode, *table, record->channels);
    if (made == 0 && program->GetGLProgram(0) != 0)
    {
        // Uniform locations belong to one GL program, so the table is emptied and read again from
        // the program without fog, which is the one drawn instead. Name indices are resolved last,
        // once the entries exist.
        table->Clear();
        GLESFillProgramParameters(program->GetGLProgram(0), *table);
        table->ResolveNameIndices();
    }
    return made;
}

void GfxDeviceGLES::DestroySubProgram(Fragmora::SubProgram* program)
{
    if (program == nullptr)
        return;
    // ActiveProgram is null for fixed function, so without the first test a record with no program
    // would match it. The switch must come before Destroy, while the program still exists.
    if (program->program != nullptr && ActiveProgram() == program->program)
    {
        GpuProgram* const noPrograms[6] = {};
        const GpuProgramParameters* const noTables[6] = {};
        const uint8_t* const noValues[6] = {};
        SetShadersThreadable(nullptr, noPrograms, noTables, noValues);
    }
    program->Destroy(*this);
    delete program;
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    // Without this hook lost stays false and the device carries on. A lost context is restored
    // before InvalidateState, which runs on every call that returns true, lost or not.
    if (s_Hooks.clearContextLostFlag != nullptr && !s_Hooks.clearContextLostFlag(&lost))
        return false;
    if (lost)
        RestoreAfterContextLoss();
    InvalidateState();
    return true;
}

void MakeGfxDeviceContextCurrent()
{
    if (s_Hooks.makeContextCurrent != nullptr)
        s_Hooks.makeContextCurrent();
}

void ClearGfxDeviceContext()
{
    if (s_Hooks.clearCurrentContext != nullptr)
        s_Hooks.clearCurrentContext();
}

bool InitRenderingSurfaceForGfxDevice(int api)
{
    if (s_Hooks.initRenderingSurface == nullptr || !s_Hooks.initRenderingSurface(api))
        return false;
    // The count restarts only after the surface was set up; a failed attempt leaves it as it was.
    s_FrameCount = 0;
    return true;
}

RenderSurfaceGLES* CreateColorSurfaceRecordGLES(int api, RenderSurfaceGLES* old, unsigned texture,
                                                unsigned renderbuffer, int width, int height, bool rgba8,
                                                int samples, int backBuffer)
{
    return FillRecord(old, api, true, texture, renderbuffer, width, height, rgba8, samples, backBuffer);
}

RenderSurfaceGLES* CreateDepthSurfaceRecordGLES(int api, RenderSurfaceGLES* old, unsigned texture,
                                                unsigned renderbuffer, int width, int height, bool depth24,
                                                int samples, int backBuffer)
{
    return FillRecord(old, api, false, texture, renderbuffer, width, height, depth24, samples, backBuffer);
}

void DestroyColorSurfaceRecordGLES(RenderSurfaceGLES* surface)
{
    Forget(surface);
}

void DestroyDepthSurfaceRecordGLES(RenderSurfaceGLES* surface)
{
    Forget(surface);
}

void RegisterFramebufferGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, unsigned framebuffer)
{
    if (color != nullptr)
        color->framebuffer = framebuffer;
    if (depth != nullptr)
        depth->framebuffer = framebuffer;
}

void ActivateBackBufferGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    // Stored even before a device exists, for BeginFrame to pick up later. With a device, the
    // framebuffer is bound directly in GL, so the device is told to forget which one it believes
    // is bound.
    s_BackColor = color;
    s_BackDepth = depth;
    if (color != nullptr && IsGfxDeviceCreated())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, color->framebuffer);
        glViewport(0, 0, color->width, color->height);
        if (auto* device = dynamic_cast<GfxDeviceGLES*>(RealGfxDevice()))
            device->ForgetBoundFramebuffer();
    }
}

RenderSurfaceGLES* GetActiveColorSurfaceGLES()
{
    return s_BackColor;
}

void SetGLES20DevicePlatformHooks(const GfxDevicePlatformHooks& hooks)
{
    // The struct is copied, so the caller's need not outlive the call, though its functions must
    // stay callable.
    s_Hooks = hooks;
    SetGfxDeviceCreator(kRendererGLES20, CreateGfxDeviceGLES20);
    SetGlslGpuProgramMaker(CreateGlslGpuProgramGLES);
}

void SetGfxDevicePlatformHooks(const GfxDevicePlatformHooks& hooks)
{
    SetGLES20DevicePlatformHooks(hooks);
    SetGfxDeviceCreator(kRendererGLES30, CreateGfxDeviceGLES30);
}

void DestroyGfxDevice()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // Objects made on the device are released while it is still current, and it stops being
    // current before it is deleted. The surface records are only forgotten here; the destroy
    // functions above free them.
    ReleaseObjectsMadeOnDevice(*device);
    SetCurrentGfxDevice(nullptr);
    delete device;
    s_BackColor = s_BackDepth = nullptr;
}

int GetGfxDeviceAPI()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return 0;
    // Any renderer kind other than kRendererGLES20 is reported as 3.
    return device->GetRenderer() == kRendererGLES20 ? 2 : 3;
}

void GfxDeviceFinishRendering()
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->FinishRendering();
}

uint32_t GetGfxDeviceFrameCount()
{
    return s_FrameCount;
}
