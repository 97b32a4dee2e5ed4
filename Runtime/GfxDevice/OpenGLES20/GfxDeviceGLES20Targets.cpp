// The OpenGL ES 2.0 device's render-surface, render-target and read-back entry points: each
// prepares a little device state and hands the work to the render-target layer.

#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES2/gl2.h>

namespace
{
// The cast is unchecked, so a handle must be one of this device's own surface records. Null stays
// null.
RenderSurfaceRecord* Record(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceRecord*>(handle);
}
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, int dimension, int format, uint32_t flags)
{
    // The layer takes the arguments in another order, with samples last. The unnamed int is
    // ignored.
    return m_Targets.CreateRenderColorSurface(texture, width, height, dimension, flags, format, samples);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              int, int depthFormat, uint32_t flags)
{
    return m_Targets.CreateRenderDepthSurface(texture, width, height, flags, depthFormat, samples);
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface != nullptr)
    {
        RenderSurfaceRecord* record = Record(surface);
        // The layer works on a pointer of its own record type; whatever it leaves there is written
        // back to the caller's handle.
        m_Targets.DestroyRenderSurface(record);
        surface = record;
    }
    // Runs for a null surface too. It forgets the remembered GL state and the bound framebuffer,
    // so the next draw sets them up again.
    InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                       int face)
{
    RenderSurfaceRecord* records[4] = {};
    // The count is held to 1 to 4, the size of the array: 0 becomes 1 and 6 becomes 4. With a null
    // colour array the records all stay null.
    const int used = count < 1 ? 1 : count > 4 ? 4 : count;
    for (int i = 0; i < used && colors != nullptr; ++i)
        records[i] = Record(colors[i]);
    // A target without colour takes a mask of 0: the next blend state decides the mask again.
    if (m_Targets.SetRenderTargets(used, records, Record(depth), mipLevel, face))
        m_RenderState.ForgetBlend();
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    m_Targets.ResolveColorSurface(Record(source), Record(destination));
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    m_Targets.DiscardSurfaceContents(Record(surface));
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int)
{
    return m_Targets.GetActiveColorSurface();
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return m_Targets.GetActiveDepthSurface();
}

int GfxDeviceGLES20::GetDefaultRenderTextureFormat()
{
    const int format = m_Targets.GetActiveColorFormat();
    // The range test has to come first, because it guards the index into the capability table. A
    // format that is out of range or unsupported falls back to 0.
    const bool supported = format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
                           GetGraphicsCaps().supportsRenderTextureFormat[format];
    return supported ? format : 0;
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                            int height)
{
    // Only the colour surface is used; the second handle is ignored.
    m_Targets.GrabIntoRenderTexture(Record(color), x, y, width, height);
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    return m_Targets.ReadbackImage(image, left, bottom, width, height, destX, destY);
}

bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba)
{
    // glReadPixels reads the framebuffer bound in GL, so the active targets are bound first. The
    // caller's buffer needs 4 bytes a pixel: 100 by 50 takes 20000 bytes.
    m_Targets.BindActiveRenderTargets();
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    // The rectangle goes to the base class and to the render-target layer, and both have to be
    // given the same one.
    NullGfxDevice::SetViewport(x, y, width, height);
    m_Targets.SetViewportRect(x, y, width, height);
}

void GfxDeviceGLES20::BeginFrame()
{
    // The back buffer is bound before the shared frame clears it.
    m_Targets.ActivateBackBuffer(false);
    m_Targets.BindActiveRenderTargets();
    GfxDeviceGLES::BeginFrame();
}

void GfxDeviceGLES20::EndFrame()
{
    // The back buffer's depth is given up here, so no later frame may count on its contents.
    m_Targets.DiscardBackBufferDepth();
    m_InsideFrame = false;
    m_WaitedForTextureUpdate = false;
}

void GfxDeviceGLES20::BeforePluginEvent()
{
    // A plugin's own GL calls draw into whatever framebuffer is bound, so the active targets must
    // be in place before it runs.
    m_Targets.BindActiveRenderTargets();
}
