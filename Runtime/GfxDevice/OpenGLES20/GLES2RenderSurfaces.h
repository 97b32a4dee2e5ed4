#pragma once
// The render-target layer of the OpenGL ES 2.0 device: colour and depth surfaces behind render
// textures, one cached framebuffer per combination of surfaces, lazy target switches (recorded,
// bound only when something renders), pending discards and clears, copies into textures and
// read-backs. The back buffer is the framebuffer the platform renders into.

#include "Runtime/GfxDevice/RenderSurfaceBase.h"

#include <cstdint>
#include <map>

class GfxDeviceGLES20;

// This device's surface: the handle part, then what GL needs to attach it.
struct RenderSurfaceRecord : RenderSurfaceBase
{
    uint8_t discardPending = 0;
    uint8_t clearPending = 0;
    uint32_t renderbuffer = 0;
    int32_t format = 0;    // colour: render-texture format; depth: 0 none, 1 16-bit, 2 24-bit
    int32_t dimension = 0; // colour: 2 (2D) or 4 (cube map)
    uint8_t stencil = 0;   // depth: the buffer carries stencil
};

// The surfaces of one framebuffer; the key of the framebuffer cache.
struct RenderTargetSet
{
    RenderSurfaceRecord* colors[4] = {};
    RenderSurfaceRecord* depth = nullptr;
    int32_t count = 1;
    int32_t mipLevel = 0;
    int32_t face = -1;

    bool Holds(const RenderSurfaceRecord* surface) const;
    friend bool operator==(const RenderTargetSet&, const RenderTargetSet&) = default;
    friend auto operator<=>(const RenderTargetSet&, const RenderTargetSet&) = default;
};

class ImageReference;

class GLES2RenderSurfaces
{
public:
    // The back buffer is active and counts as bound: nothing is bound before targets change.
    explicit GLES2RenderSurfaces(GfxDeviceGLES20& device);
    ~GLES2RenderSurfaces();
    GLES2RenderSurfaces(const GLES2RenderSurfaces&) = delete;
    GLES2RenderSurfaces& operator=(const GLES2RenderSurfaces&) = delete;

    // Null without render textures or for a format the GPU does not render.
    RenderSurfaceRecord* CreateRenderColorSurface(TextureID texture, int width, int height, int dimension,
                                                  uint32_t flags, int format, int samples);
    RenderSurfaceRecord* CreateRenderDepthSurface(TextureID texture, int width, int height, uint32_t flags,
                                                  int depthFormat, int samples);
    // Back-buffer records are left alone; the framebuffers holding the surface are deleted.
    void DestroyRenderSurface(RenderSurfaceRecord*& surface);
    // True when the targets differ from the active ones; nothing is bound yet.
    bool SetRenderTargets(int count, RenderSurfaceRecord* const* colors, RenderSurfaceRecord* depth, int mipLevel,
                          int face);
    // Binds the active targets when they are not bound, with the pending clears.
    void BindActiveRenderTargets();
    // GL's framebuffer binding is no longer known (a plug-in or other code may have bound its
    // own): the next clear, draw or read-back binds the active targets again.
    void ForgetBoundFramebuffer() { m_IsApplied = false; }
    RenderSurfaceRecord* GetActiveColorSurface() const { return m_Active.colors[0]; }
    RenderSurfaceRecord* GetActiveDepthSurface() const { return m_Active.depth; }
    bool ActiveTargetWritesColor() const;
    bool IsActiveTargetMultisampled() const;
    int GetActiveColorFormat() const;
    void DiscardSurfaceContents(RenderSurfaceRecord* surface);
    void ActivateBackBuffer(bool clear);
    void DiscardBackBufferDepth();
    // Logs and does nothing: this device has no resolve of its own beyond the extension's.
    void ResolveColorSurface(RenderSurfaceRecord* source, RenderSurfaceRecord* destination);
    // Copies the rectangle of the active target into the surface's texture.
    void GrabIntoRenderTexture(RenderSurfaceRecord* surface, int x, int y, int width, int height);
    // False for a format that cannot be read and for a rectangle that does not fit the image.
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY);
    // Reach GL only while the targets are bound.
    void SetViewportRect(int x, int y, int width, int height);
    void SetScissorRect(int x, int y, int width, int height);
    void EnsureBackBufferFormat();
    // After a lost context: the names died with it.
    void ClearFramebufferCache();

    RenderSurfaceRecord* BackBufferColor() { return &m_BackColor; }
    RenderSurfaceRecord* BackBufferDepth() { return &m_BackDepth; }
    // The framebuffer of the set, made (and left bound) on first use; an incomplete one is not
    // kept and the back buffer's is given instead.
    unsigned GetFramebufferForTargets(const RenderTargetSet& set);

private:
    RenderTargetSet SimpleSet(RenderSurfaceRecord* color, RenderSurfaceRecord* depth);
    void BindActiveFramebuffer(unsigned framebuffer);
    void DiscardAttachments(bool color, bool depth, unsigned target);
    void ApplyPendingDiscardOrClear(bool clear);
    void BindSurfaceTexture(const RenderSurfaceRecord& surface, int dimension);

    GfxDeviceGLES20& m_Device;
    RenderSurfaceRecord m_PlaceholderColor;
    RenderSurfaceRecord m_PlaceholderDepth;
    RenderSurfaceRecord m_BackColor;
    RenderSurfaceRecord m_BackDepth;
    RenderTargetSet m_BackBufferSet;
    RenderTargetSet m_Active;
    RenderTargetSet m_Applied;
    bool m_IsApplied = true;
    std::map<RenderTargetSet, unsigned> m_Framebuffers;
    int m_BackBufferFormat = 0;
    bool m_BackBufferFormatKnown = false;
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
};
