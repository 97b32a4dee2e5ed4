// The OpenGL ES 3.0 device's render surfaces and targets, resolves, discards, screenshots, frames
// and the restore after a lost context.

#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsResources.h"
#include "Runtime/GfxDevice/ImageReadback.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinning.h"
#include "Runtime/ObjectModel/Memory/AllocationTracker.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t kColorFlagSRGB = 4;
constexpr uint32_t kDepthFlagShadowMap = 8;
constexpr uint32_t kFlagNoStorage = 64;

void CountRenderTargetSwitch(GfxDeviceStats& stats)
{
    // The addition is done unsigned so that a counter at its maximum wraps; signed overflow would
    // be undefined.
    stats.renderTargetChanges = static_cast<int32_t>(static_cast<uint32_t>(stats.renderTargetChanges) + 1u);
}

// These are normalised fixed-point formats, which GL can read back as GL_RGBA with
// GL_UNSIGNED_BYTE, the pair CaptureScreenshot uses. Float and integer formats do not allow that
// pair and are refused.
bool IsScreenshotFormat(uint32_t format)
{
    for (uint32_t allowed : {GL_RGB8, GL_RGBA4, GL_RGB5_A1, GL_RGBA8, GL_RGB10_A2, GL_R8, GL_RG8, GL_SRGB8,
                             GL_SRGB8_ALPHA8, GL_RGB565})
        if (format == allowed)
            return true;
    return false;
}

// GL answers both queries for the framebuffer bound for drawing, so the result describes the back
// buffer only while that one is bound. Both callers ask only when m_ActiveFramebuffer is null.
bool BackBufferIsMultisampled()
{
    GLint sampleBuffers = 0, samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    return sampleBuffers > 0 || samples > 1;
}
}

GLES3FramebufferCache& GfxDeviceGLES30::Framebuffers()
{
    if (m_FramebufferCache == nullptr)
        m_FramebufferCache = std::make_unique<GLES3FramebufferCache>();
    return *m_FramebufferCache;
}

// A back-buffer surface record takes precedence over the framebuffer remembered from the platform.
// A result of 0 means GL's default framebuffer, which needs other buffer names than a framebuffer
// object does.
unsigned GfxDeviceGLES30::BackBufferFramebufferName() const
{
    const RenderSurfaceGLES* back = GetActiveColorSurfaceGLES();
    return back != nullptr ? back->framebuffer : m_PlatformFramebuffer;
}

// This records whatever is bound at the moment, so it must run before the device binds a
// framebuffer of its own; RestoreAfterContextLoss calls it first for that reason. The name can be
// non-zero where the platform draws into a framebuffer object.
void GfxDeviceGLES30::RememberPlatformFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    m_PlatformFramebuffer = static_cast<unsigned>(bound);
}

void GfxDeviceGLES30::BindBackBuffer()
{
    const unsigned name = BackBufferFramebufferName();
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    // The default framebuffer accepts GL_BACK and a framebuffer object accepts
    // GL_COLOR_ATTACHMENT0. With the names swapped, GL raises an error and keeps the old draw
    // buffer.
    const GLenum drawBuffer = name != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK;
    glDrawBuffers(1, &drawBuffer);
    // Both members are needed to say that the back buffer is bound. InvalidateState also sets
    // m_ActiveFramebuffer to null, but with m_BackBufferBound false, and so forces the next switch
    // to bind.
    m_ActiveFramebuffer = nullptr;
    m_BackBufferBound = true;
}

// Puts the drawing target back after a blit or readback has bound other framebuffers.
// GL_FRAMEBUFFER sets the read and draw bindings together. The switch count and the records stay
// as they are, because the device's target has not changed.
void GfxDeviceGLES30::BindActiveFramebuffer()
{
    if (m_ActiveFramebuffer != nullptr)
        glBindFramebuffer(GL_FRAMEBUFFER, m_ActiveFramebuffer->fbo);
    else
        glBindFramebuffer(GL_FRAMEBUFFER, BackBufferFramebufferName());
}

bool GfxDeviceGLES30::TargetHasColor() const
{
    return m_ActiveFramebuffer == nullptr || m_ActiveFramebuffer->FirstColorAttachmentIndex() >= 0;
}

// The caller owns the result and ends it with DestroyRenderSurface. A texture is rendered to
// directly only with fewer than two samples; with more, a renderbuffer is made even when a texture
// is given, and a resolve has to move its pixels. Dimensions other than 2 and 4 yield null.
RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, int dimension, int format, uint32_t flags)
{
    if (flags & kFlagNoStorage)
        return new DummyRenderSurfaceGLES30(width, height);
    const uint32_t glFormat = (flags & kColorFlagSRGB) ? GL_SRGB8_ALPHA8 : GLES3RenderTextureInternalFormat(format);
    if (texture != 0 && samples < 2)
    {
        if (dimension == 2)
            return new RenderTexture2DGLES30(texture, glFormat, width, height);
        if (dimension == 4)
            return new RenderTextureCubeGLES30(texture, glFormat, width, height);
        return nullptr;
    }
    // GL rejects counts above its limit, so 8 samples become 4 where the limit is 4. The inner max
    // covers a reported limit of 0: std::clamp is undefined when its upper bound lies below the
    // lower one.
    const int clamped = std::clamp(samples, 1, std::max(1, GetGraphicsCaps().glesMaxSamples));
    if (dimension == 2)
        return new RenderBufferGLES30(glFormat, width, height, clamped);
    if (dimension == 4)
        return new RenderBufferCubeGLES30(glFormat, width, height, clamped);
    return nullptr;
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              int dimension, int depthFormat, uint32_t flags)
{
    // A depth format of 0 asks for no depth buffer. The caller still gets a handle, to a
    // placeholder, and not null.
    if (depthFormat == 0 || (flags & kFlagNoStorage))
        return new DummyRenderSurfaceGLES30(width, height);
    const bool shadowMap = (flags & kDepthFlagShadowMap) != 0;
    const uint32_t glFormat =
        shadowMap ? GLES3DepthInternalFormat(depthFormat) : GLES3DepthStencilInternalFormat(depthFormat);
    if (texture != 0 && samples < 2)
    {
        RenderSurfaceGLES30* surface = nullptr;
        if (dimension == 2)
            surface = new RenderTexture2DGLES30(texture, glFormat, width, height);
        else if (dimension == 4)
            surface = new RenderTextureCubeGLES30(texture, glFormat, width, height);
        if (surface != nullptr && shadowMap)
        {
            const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            // glTexParameteri acts on the texture bound to the target, so the surface's texture
            // has to be bound at this point. With comparison on, a shadow lookup passes where the
            // reference is at or below the stored depth: against 0.5, 0.4 passes and 0.6 fails.
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        return surface;
    }
    const int clamped = std::clamp(samples, 1, std::max(1, GetGraphicsCaps().glesMaxSamples));
    if (dimension == 2)
        return new RenderBufferGLES30(glFormat, width, height, clamped);
    if (dimension == 4)
        return new RenderBufferCubeGLES30(glFormat, width, height, clamped);
    return nullptr;
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = RenderSurfaceGLES30::FromHandle(handle);
    if (surface == nullptr)
        return;
    // The order matters. The device leaves the target first, or m_ActiveFramebuffer would still
    // name a framebuffer whose attachment is gone. The cache is told next, while the surface
    // pointer is still valid, and the surface is deleted last.
    if (m_ActiveFramebuffer != nullptr && m_ActiveFramebuffer->UsesSurface(surface))
        BindBackBuffer();
    if (m_FramebufferCache != nullptr)
        m_FramebufferCache->RemoveSurface(surface);
    delete surface;
    handle = nullptr;
}

void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int,
                                       int face)
{
    const bool backBuffer = count > 0 && colors != nullptr && colors[0] == m_BackBufferColorSurface &&
                            depth == m_BackBufferDepthSurface;
    if (backBuffer)
    {
        if (m_ActiveFramebuffer == nullptr && m_BackBufferBound)
            return;
        BindBackBuffer();
        CountRenderTargetSwitch(m_Stats);
        return;
    }
    GLES3FramebufferKey key;
    // The key has room for kMaxColors colours, so larger counts are cut. A negative count becomes
    // 0, a target with depth alone.
    key.colorCount = std::clamp(count, 0, GLES3FramebufferKey::kMaxColors);
    for (int slot = 0; slot < key.colorCount; ++slot)
        key.color[slot] = RenderSurfaceGLES30::FromHandle(colors[slot]);
    key.depth = RenderSurfaceGLES30::FromHandle(depth);
    key.cubeFace = face;
    GLES3Framebuffer* framebuffer = Framebuffers().FindOrCreate(key);
    // On failure the back buffer becomes the target, so that later draws do not land in the
    // previous one. It counts as a switch only if the back buffer was not already bound.
    if (framebuffer == nullptr)
    {
        ErrorString("Could not switch to the render target: drawing goes to the back buffer");
        if (m_ActiveFramebuffer != nullptr || !m_BackBufferBound)
        {
            BindBackBuffer();
            CountRenderTargetSwitch(m_Stats);
        }
        return;
    }
    if (framebuffer == m_ActiveFramebuffer)
        return;
    GLES3BindFramebuffer(*framebuffer);
    m_ActiveFramebuffer = framebuffer;
    m_BackBufferBound = false;
    CountRenderTargetSwitch(m_Stats);
}

void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle)
{
    RenderSurfaceGLES30* source = RenderSurfaceGLES30::FromHandle(sourceHandle);
    RenderSurfaceGLES30* destination = RenderSurfaceGLES30::FromHandle(destinationHandle);
    if (source == nullptr || destination == nullptr)
        return;
    GLES3FramebufferKey key;
    key.colorCount = 1;
    key.color[0] = destination;
    GLES3Framebuffer* to = Framebuffers().FindOrCreate(key);
    key.color[0] = source;
    GLES3Framebuffer* from = Framebuffers().FindOrCreate(key);
    if (to != nullptr && from != nullptr)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->fbo);
        // Both rectangles have the destination's size and start at the origin. ES 3.0 demands
        // equal rectangles when the source is multisampled, so this copy neither scales nor
        // shifts.
        glBlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width,
                          destination->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    BindActiveFramebuffer();
}

// The bound target's depth, from its viewport, copied into a depth texture of the viewport's size
// (the formats must match, as a depth blit asks).
void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depthHandle)
{
    RenderSurfaceGLES30* destination = RenderSurfaceGLES30::FromHandle(depthHandle);
    if (destination == nullptr || destination->type == RenderSurfaceGLES30::kPlaceholder)
        return;
    GLES3FramebufferKey key;
    key.colorCount = 0;
    key.depth = destination;
    GLES3Framebuffer* to = Framebuffers().FindOrCreate(key);
    if (to == nullptr)
        return;
    int viewport[4];
    GetViewport(viewport);
    glBindFramebuffer(GL_READ_FRAMEBUFFER,
                      m_ActiveFramebuffer != nullptr ? m_ActiveFramebuffer->fbo : BackBufferFramebufferName());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->fbo);
    // The viewport holds an origin and a size, while the blit takes corners: 100, 50, 640, 480 is
    // read from (100, 50) to (740, 530). GL_NEAREST is the only filter GL allows for depth.
    glBlitFramebuffer(viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3], 0, 0,
                      destination->width, destination->height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    BindActiveFramebuffer();
}

// glInvalidateFramebuffer reaches only attachments of the bound framebuffer. A surface attached to
// the active target is therefore invalidated at once, in each slot it occupies, and any other is
// just marked in pendingFlags. Invalidated contents are undefined until they are cleared or drawn
// again.
void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = RenderSurfaceGLES30::FromHandle(handle);
    if (surface == nullptr)
        return;
    if (m_ActiveFramebuffer != nullptr)
    {
        GLenum attachments[GLES3FramebufferKey::kMaxColors + 1];
        int count = 0;
        const GLES3FramebufferKey& key = m_ActiveFramebuffer->key;
        for (int slot = 0; slot < key.colorCount; ++slot)
            if (key.color[slot] == surface)
                attachments[count++] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(slot);
        if (key.depth == surface)
            attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (count > 0)
        {
            glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
            return;
        }
    }
    surface->pendingFlags |= kSurfacePendingDiscard;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
{
    return m_ActiveFramebuffer != nullptr ? m_ActiveFramebuffer->GetColor(index) : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    return m_ActiveFramebuffer != nullptr ? m_ActiveFramebuffer->GetDepth() : nullptr;
}

void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    const intptr_t native = TextureIdMap::Query(texture);
    if (native == 0)
        return;
    GLuint name = static_cast<GLuint>(native);
    AllocationTracker::Unregister(TextureMemoryTrackerKey(texture));
    glDeleteTextures(1, &name);
    if (GetGraphicsCaps().glesIsEmulator)
    {
        GLuint unused = 0;
        glGenTextures(1, &unused);
    }
    const int units = std::min(GetGraphicsCaps().maxFixedFunctionTextureUnits, GLESDeviceState::kTextureUnits);
    // GL unbinds a deleted texture from the context's units and may give its name to a new
    // texture. A stale record would then claim that the new texture is already bound.
    for (int unit = 0; unit < units; ++unit)
        if (m_State.Unit(unit).texture == static_cast<int32_t>(name))
            m_State.Unit(unit).Reset();
    TextureIdMap::Remove(texture);
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                      int height, int format, int mipCount, uint32_t, int skipMipLevels, int,
                                      int colorSpace)
{
    // A negative size becomes 0 before the cast; -1 cast directly to size_t would turn into the
    // largest possible size. The other uploads below follow the same rule.
    GLES3UploadTexture2D(texture, dimension, data, static_cast<size_t>(std::max(dataSize, 0)), width, height, format,
                         mipCount, skipMipLevels, colorSpace);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int format, int)
{
    GLES3UploadTextureSubData2D(texture, data, static_cast<size_t>(std::max(dataSize, 0)), mipLevel, x, y, width,
                                height, format);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t, int colorSpace)
{
    GLES3UploadTextureCube(texture, data, static_cast<size_t>(std::max(dataSize, 0)),
                           static_cast<size_t>(std::max(faceDataSize, 0)), size, format, mipCount, colorSpace);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t)
{
    GLES3UploadTexture3D(texture, data, static_cast<size_t>(std::max(dataSize, 0)), width, height, depth, format,
                         mipCount);
}

// The pointer's value is the GL texture name itself, so name 7 comes back as address 7. It must
// not be dereferenced. Null means that the texture has no GL name.
void* GfxDeviceGLES30::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(TextureIdMap::Query(texture));
}

// The output must have room for width * height * 4 bytes, and rows arrive from the bottom up. Four
// bytes per pixel make each row a multiple of 4, so GL's default pack alignment adds no padding.
bool GfxDeviceGLES30::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || left < 0 || bottom < 0)
    {
        ErrorString("CaptureScreenshot: the rectangle or the output is not usable");
        return false;
    }
    uint32_t colorFormat = 0;
    int readIndex = 0;
    bool multisampled = false;
    // These are the rectangle's far edges, counted from the source's origin: left 10 and width 100
    // need 110 columns. They are checked against a bound surface and also size the resolve copy.
    int sourceWidth = left + width, sourceHeight = bottom + height;
    if (m_ActiveFramebuffer != nullptr)
    {
        readIndex = m_ActiveFramebuffer->FirstColorAttachmentIndex();
        const RenderSurfaceGLES30* color = readIndex >= 0 ? m_ActiveFramebuffer->GetColor(readIndex) : nullptr;
        if (color == nullptr || !IsScreenshotFormat(color->glFormat))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        // A rectangle outside the surface would read undefined pixels.
        if (sourceWidth > color->width || sourceHeight > color->height)
        {
            ErrorString("CaptureScreenshot: the rectangle does not fit the render target");
            return false;
        }
        colorFormat = color->glFormat;
        multisampled = color->samples > 1;
    }
    else
    {
        multisampled = BackBufferIsMultisampled();
        colorFormat = GLES3BackBufferColorFormat();
    }
    if (!multisampled)
    {
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(readIndex));
        glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return true;
    }
    // glReadPixels fails on a multisampled framebuffer, so the samples are resolved into a copy of
    // the same format first. The copy starts at the origin because the rectangles of such a blit
    // must match, and so left and bottom mean the same place in it.
    GLES3Framebuffer* resolve = Framebuffers().GetScratchFramebuffer(colorFormat, 0, sourceWidth, sourceHeight);
    if (resolve == nullptr)
        return false;
    const GLenum attachment0 = GL_COLOR_ATTACHMENT0;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->fbo);
    glDrawBuffers(1, &attachment0);
    // Only the draw binding has changed so far: this call selects the attachment in the source,
    // while glDrawBuffers above applied to the copy.
    glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(readIndex));
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    BindActiveFramebuffer();
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    if (!ReadbackFitsImage(image, width, height, destX, destY))
        return false;
    // Whole tight RGBA32 rows are read straight in; anything else goes through RGBA32 rows.
    if (image.GetFormat() == kTexFormatRGBA32 && destX == 0 && image.GetRowBytes() == width * 4)
        return CaptureScreenshot(left, bottom, width, height,
                                 image.GetImageData() + static_cast<size_t>(destY) * static_cast<size_t>(image.GetRowBytes()));
    // The sizes are widened before they are multiplied, since 32768 by 32768 pixels of 4 bytes
    // would overflow an int. On this path the image is written only after the capture has
    // succeeded.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (!CaptureScreenshot(left, bottom, width, height, rgba.data()))
        return false;
    BlitRGBA32IntoImage(image, rgba.data(), width, height, destX, destY);
    return true;
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x, int y,
                                            int width, int height)
{
    RenderSurfaceGLES30* destination = RenderSurfaceGLES30::FromHandle(colorHandle);
    if (destination == nullptr)
        return;
    if (destination->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    if (width <= 0 || height <= 0 || x < 0 || y < 0)
        return;
    // The source: the bound target's first colour attachment, or the back buffer.
    int readIndex = 0;
    uint32_t sourceFormat = GLES3BackBufferColorFormat();
    int sourceWidth = x + width, sourceHeight = y + height;
    bool multisampled = false;
    if (m_ActiveFramebuffer != nullptr)
    {
        // A target without colour reports -1, which becomes slot 0; the colour found there is null
        // and the grab ends without an error.
        readIndex = std::max(m_ActiveFramebuffer->FirstColorAttachmentIndex(), 0);
        const RenderSurfaceGLES30* source = m_ActiveFramebuffer->GetColor(readIndex);
        if (source == nullptr)
            return;
        sourceFormat = source->glFormat;
        sourceWidth = source->width;
        sourceHeight = source->height;
        multisampled = source->samples > 1;
    }
    else
        multisampled = BackBufferIsMultisampled();

    if (destination->type == RenderSurfaceGLES30::kTexture2D && m_ActiveFramebuffer == nullptr && !multisampled)
    {
        // For a single-sampled back buffer, glCopyTexSubImage2D reads the bound framebuffer
        // straight into the bound texture, with no second framebuffer. It cannot read multisampled
        // sources, which is why those take the blits below.
        SetTexture(2, 0, 0, destination->textureID, 2, std::numeric_limits<float>::infinity());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    GLES3FramebufferKey key;
    key.colorCount = 1;
    key.color[0] = destination;
    GLES3Framebuffer* target = Framebuffers().FindOrCreate(key);
    if (target == nullptr)
        return;
    const GLenum attachment0 = GL_COLOR_ATTACHMENT0;
    // ES 3.0 resolves a multisampled source only between equal formats and equal rectangles. The
    // first blit meets both by copying the source from its origin; the last one can then shift and
    // convert single samples. A grab from (16, 8) takes this path, while one from (0, 0) between
    // equal formats goes directly.
    if (sourceFormat != destination->glFormat || x != 0 || y != 0)
    {
        // Blits between formats or from an offset go through a copy of the whole source.
        GLES3Framebuffer* copy = Framebuffers().GetScratchFramebuffer(sourceFormat, 0, sourceWidth, sourceHeight);
        if (copy == nullptr)
            return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy->fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(readIndex));
        glDrawBuffers(1, &attachment0);
        glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, copy->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    else
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(readIndex));
    }
    glDrawBuffers(1, &attachment0);
    // The size is kept and the rectangle moves to the destination's origin: a 64 by 32 grab from
    // (16, 8) reads (16, 8) to (80, 40) and writes (0, 0) to (64, 32).
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindActiveFramebuffer();
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (m_ActiveFramebuffer != nullptr || !m_BackBufferBound)
        BindBackBuffer();
    // Without a back-buffer record the default framebuffer stands in; a surfaceless context has
    // none to clear, and clearing it would only raise a GL error.
    if (BackBufferFramebufferName() == 0 && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return;
    // glClear obeys the scissor test, so an enabled one would leave the last frame's pixels
    // outside its rectangle. m_ScissorEnabled is not changed here, and it agrees with GL again
    // once the test is back on.
    const bool scissor = m_ScissorEnabled;
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, 4096, 4096);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::EndFrame()
{
    if (m_ActiveFramebuffer == nullptr)
    {
        // Depth is not kept past the frame, and invalidating it lets a tile-based GPU skip writing
        // it to memory. A framebuffer object names the buffer GL_DEPTH_ATTACHMENT and the default
        // framebuffer GL_DEPTH; GL rejects the wrong one.
        const GLenum depth = BackBufferFramebufferName() != 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    DataBufferPoolGLES30::Get().OnFrame();
    m_InsideFrame = false;
}

// The order carries the method: names of the lost context are forgotten before the resources that
// held them are rebuilt, so that none is used in the new context, where the same number can mean
// another object.
void GfxDeviceGLES30::RestoreAfterContextLoss()
{
    RememberPlatformFramebuffer();
    // The record of bound buffers and pointers describes the lost context; the buffers rebuilt
    // below bind through it.
    GLES3ResetVertexAttribArrays();
    DataBufferPoolGLES30::Get().ReleaseAll();
    if (m_State.quadIndexBuffer != nullptr)
    {
        // The name is forgotten before the delete because it belongs to the lost context. The
        // pointer must be null before InvalidateState runs at the end, which would otherwise call
        // Release on a deleted buffer.
        m_State.quadIndexBuffer->ForgetName();
        delete m_State.quadIndexBuffer;
        m_State.quadIndexBuffer = nullptr;
    }
    FixedFunctionPrograms().ForgetAll();
    TransformFeedbackSkinningInfo::ForgetContextResources();
    // Deleting names of the lost context here touches nothing: no buffer was made in the new one yet.
    m_State.constantBuffers.Clear();
    ResetAllVBOBuffers();
    RecreateAllVBOs();
    // The texture names died too: uploads made by the reload get new ones.
    TextureIdMap::Clear();
    // Programs drop their names before the reload, which can then build them anew.
    GlslGpuProgramGLES::ForgetAllContextNames();
    ReloadGraphicsResources(kReloadAllGraphicsResources);
    if (m_FramebufferCache != nullptr)
        m_FramebufferCache->ForgetAll();
    m_ActiveFramebuffer = nullptr;
    m_BackBufferBound = false;
    // This comes last because the reload changes GL state on its way; the shadow and GL have to
    // agree again before the next draw.
    InvalidateState();
}
