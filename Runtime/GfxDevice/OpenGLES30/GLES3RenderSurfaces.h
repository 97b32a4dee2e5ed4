#pragma once
// The OpenGL ES 3.0 render surfaces (2D and cube textures, render buffers, cubes of render
// buffers, placeholders) and the cache that turns each combination of colour and depth surfaces
// into exactly one GL framebuffer. A framebuffer GL finds incomplete is never cached: the caller
// falls back to the back buffer.

#include "Runtime/GfxDevice/RenderSurfaceBase.h"

#include <map>
#include <tuple>

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    enum Type : int32_t
    {
        kTexture2D = 0,
        kTextureCube = 1,
        kRenderBuffer = 2,
        kRenderBufferCube = 3,
        kPlaceholder = 4,
    };

    RenderSurfaceGLES30(Type type, uint32_t glFormat, int width, int height, int samples);
    virtual ~RenderSurfaceGLES30() = default;
    RenderSurfaceGLES30(const RenderSurfaceGLES30&) = delete;
    RenderSurfaceGLES30& operator=(const RenderSurfaceGLES30&) = delete;

    // Attach the storage to colour attachment index, or to depth (and stencil for the packed
    // formats), of the bound framebuffer; faces outside 0..5 are clamped.
    virtual void AttachColor(int index, int cubeFace) = 0;
    virtual void AttachDepth(int cubeFace) = 0;
    // The GL objects died with the context: the destructor deletes nothing.
    virtual void ForgetGLObjects() {}

    static RenderSurfaceGLES30* FromHandle(RenderSurfaceHandle handle) { return static_cast<RenderSurfaceGLES30*>(handle); }

    Type type;
    uint32_t glFormat;
    uint32_t pendingFlags = 0; // bit 0: discard at the next bind

protected:
    // GL_DEPTH_STENCIL_ATTACHMENT for the packed depth-stencil formats.
    uint32_t DepthAttachment() const;
};

constexpr uint32_t kSurfacePendingDiscard = 1;

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    // Adopting keeps the texture's storage as it is.
    RenderTexture2DGLES30(TextureID texture, uint32_t glFormat, int width, int height, bool adopt = false);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int index, int cubeFace) override;
    void AttachDepth(int cubeFace) override;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(TextureID texture, uint32_t glFormat, int width, int height);
    void AttachColor(int index, int cubeFace) override;
    void AttachDepth(int cubeFace) override;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // A render buffer not 0 is adopted as it is (and deleted with the surface).
    RenderBufferGLES30(uint32_t glFormat, int width, int height, int samples, unsigned existing = 0);
    ~RenderBufferGLES30() override;
    void AttachColor(int index, int cubeFace) override;
    void AttachDepth(int cubeFace) override;
    void ForgetGLObjects() override { renderBuffer = 0; }

    unsigned renderBuffer = 0;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(uint32_t glFormat, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachColor(int index, int cubeFace) override;
    void AttachDepth(int cubeFace) override;
    void ForgetGLObjects() override;

    RenderBufferGLES30* faces[6] = {};
};

class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height) : RenderSurfaceGLES30(kPlaceholder, 0, width, height, 1) {}
    void AttachColor(int, int) override {}
    void AttachDepth(int) override {}
};

struct GLES3FramebufferKey
{
    static constexpr int kMaxColors = 4;
    int32_t colorCount = 0;
    RenderSurfaceGLES30* color[kMaxColors] = {};
    RenderSurfaceGLES30* depth = nullptr;
    int32_t cubeFace = -1;
};

struct GLES3FramebufferKeyLess
{
    bool operator()(const GLES3FramebufferKey& a, const GLES3FramebufferKey& b) const;
};

struct GLES3Framebuffer
{
    unsigned fbo = 0; // 0: the default framebuffer
    GLES3FramebufferKey key;

    bool UsesSurface(const RenderSurfaceGLES30* surface) const;
    RenderSurfaceGLES30* GetColor(int index) const
    {
        return index >= 0 && index < key.colorCount ? key.color[index] : nullptr;
    }
    RenderSurfaceGLES30* GetDepth() const { return key.depth; }
    // The first slot holding a surface that is not a placeholder, or -1.
    int FirstColorAttachmentIndex() const;
};

// Binds the framebuffer, invalidates the attachments marked for discard and selects the draw
// buffers: slots without a surface get GL_NONE, so slots 0 and 2 give {0, NONE, 2}.
void GLES3BindFramebuffer(GLES3Framebuffer& framebuffer);

class GLES3FramebufferCache
{
public:
    GLES3FramebufferCache() = default;
    ~GLES3FramebufferCache() { Clear(); }
    GLES3FramebufferCache(const GLES3FramebufferCache&) = delete;
    GLES3FramebufferCache& operator=(const GLES3FramebufferCache&) = delete;

    static constexpr long long kNoFramebuffer = -1;
    // The cached framebuffer of the key, made on a miss (adopting existing when not -1). Null,
    // after logging "Framebuffer is not complete: %s", when GL finds the new one incomplete: it is
    // deleted and not cached, so a later call tries again.
    GLES3Framebuffer* FindOrCreate(const GLES3FramebufferKey& key, long long existing = kNoFramebuffer);
    RenderBufferGLES30* GetScratchRenderBuffer(uint32_t glFormat, int width, int height);
    // An off-screen single-sample target of the size; a format 0 leaves that attachment out.
    GLES3Framebuffer* GetScratchFramebuffer(uint32_t colorFormat, uint32_t depthFormat, int width, int height);
    // Drops every framebuffer that names the surface.
    void RemoveSurface(const RenderSurfaceGLES30* surface);
    void Clear();
    // After a lost context: forgets every GL name, then clears without GL calls.
    void ForgetAll();

    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

private:
    std::map<GLES3FramebufferKey, GLES3Framebuffer*, GLES3FramebufferKeyLess> m_Framebuffers;
    std::map<std::tuple<uint32_t, int, int>, RenderBufferGLES30*> m_ScratchRenderBuffers;
};

// The text of a framebuffer status for the log.
const char* GLES3FramebufferStatusName(uint32_t status);
