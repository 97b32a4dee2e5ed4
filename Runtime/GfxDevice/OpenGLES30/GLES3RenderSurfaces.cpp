/*
 * Creates the GL storage behind render targets and caches the framebuffer objects that combine
 * them. A surface allocates or adopts its storage on construction and attaches itself through the
 * virtual AttachColor and AttachDepth, which act on whatever framebuffer is bound.
 * GLES3FramebufferCache uses these on a miss, and GLES3BindFramebuffer later makes a cached result
 * current and carries out pending discards. Cache keys hold raw surface pointers, so RemoveSurface
 * has to run before a surface that is in use as a key is freed. Except for forgetting lost
 * objects, the work needs a current GL context.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3RenderSurfaces.h"

#include "Runtime/GfxDevice/GLES/GLTextureName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <limits>

namespace
{
// The six face enums are consecutive, so the face is an offset from +X. Clamping lets the key's
// default face of -1 select +X, and 7 would select -Z.
GLenum CubeFaceTarget(int face)
{
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(std::clamp(face, 0, 5));
}

// Allocates mip level 0 of the texture currently bound, with undefined contents because the data
// pointer is null. The caller must bind first, and the format must have a pair in
// GLES3FormatAndType.
void TexImage(GLenum target, uint32_t glFormat, int width, int height)
{
    const GLES3FormatType pair = GLES3FormatAndType(glFormat);
    glTexImage2D(target, 0, static_cast<GLint>(glFormat), width, height, 0, pair.format, pair.type, nullptr);
}

bool IsPlaceholder(const RenderSurfaceGLES30* surface)
{
    return surface == nullptr || surface->type == RenderSurfaceGLES30::kPlaceholder;
}
}

RenderSurfaceGLES30::RenderSurfaceGLES30(Type type_, uint32_t glFormat_, int width_, int height_, int samples_)
    : type(type_), glFormat(glFormat_)
{
    // Assigned in the body because these members belong to RenderSurfaceBase and cannot appear in
    // this class's initialiser list.
    width = width_;
    height = height_;
    samples = samples_;
}

// The combined attachment point connects depth and stencil in a single call, which is how one
// packed image serves both.
uint32_t RenderSurfaceGLES30::DepthAttachment() const
{
    return glFormat == GL_DEPTH24_STENCIL8 || glFormat == GL_DEPTH32F_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                               : GL_DEPTH_ATTACHMENT;
}

RenderTexture2DGLES30::RenderTexture2DGLES30(TextureID texture, uint32_t glFormat_, int width_, int height_,
                                             bool adopt)
    : RenderSurfaceGLES30(kTexture2D, glFormat_, width_, height_, 1)
{
    textureID = texture;
    // Returning before the bind leaves both the GL texture binding and the existing storage alone.
    // The format and size given are recorded without being compared with the real texture.
    if (adopt)
        return;
    BindGLES3TextureForWriting(texture, 2);
    TexImage(GL_TEXTURE_2D, glFormat, width, height);
}

// The surface owns its texture, adopted or not. When there is no device left, the deletion is
// skipped.
RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    if (GfxDevice* device = RealGfxDevice())
        device->DeleteTexture(textureID);
}

void RenderTexture2DGLES30::AttachColor(int index, int)
{
    // The GL name is looked up from the texture ID on each attach and is not stored in the
    // surface.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index), GL_TEXTURE_2D,
                           GLTextureName(textureID), 0);
}

void RenderTexture2DGLES30::AttachDepth(int)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, DepthAttachment(), GL_TEXTURE_2D, GLTextureName(textureID), 0);
}

RenderTextureCubeGLES30::RenderTextureCubeGLES30(TextureID texture, uint32_t glFormat_, int width_, int height_)
    : RenderSurfaceGLES30(kTextureCube, glFormat_, width_, height_, 1)
{
    textureID = texture;
    BindGLES3TextureForWriting(texture, 4);
    // GL treats a cube map as complete only when its six faces have the same format and the same
    // square size, and attaching a face needs that, so they are allocated together.
    for (int face = 0; face < 6; ++face)
        TexImage(CubeFaceTarget(face), glFormat, width, height);
}

void RenderTextureCubeGLES30::AttachColor(int index, int cubeFace)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index), CubeFaceTarget(cubeFace),
                           GLTextureName(textureID), 0);
}

void RenderTextureCubeGLES30::AttachDepth(int cubeFace)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, DepthAttachment(), CubeFaceTarget(cubeFace), GLTextureName(textureID), 0);
}

// An adopted buffer returns early without being bound or given storage, and its size, format and
// sample count are taken as passed. A new one is left bound to GL_RENDERBUFFER afterwards.
RenderBufferGLES30::RenderBufferGLES30(uint32_t glFormat_, int width_, int height_, int samples_, unsigned existing)
    : RenderSurfaceGLES30(kRenderBuffer, glFormat_, width_, height_, samples_)
{
    if (existing != 0)
    {
        renderBuffer = existing;
        return;
    }
    glGenRenderbuffers(1, &renderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer);
    // Sample counts 0 and 1 both mean ordinary single-sample storage.
    if (samples < 2)
        glRenderbufferStorage(GL_RENDERBUFFER, glFormat, width, height);
    else
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, glFormat, width, height);
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    // The name is 0 after ForgetGLObjects, so destroying the surface then makes no GL call.
    if (renderBuffer != 0)
        glDeleteRenderbuffers(1, &renderBuffer);
}

void RenderBufferGLES30::AttachColor(int index, int)
{
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index), GL_RENDERBUFFER,
                              renderBuffer);
}

void RenderBufferGLES30::AttachDepth(int)
{
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, DepthAttachment(), GL_RENDERBUFFER, renderBuffer);
}

// GL has no cube-shaped render buffer, so six separate ones stand in for the faces. This object
// owns them and passes each call on to the one selected.
RenderBufferCubeGLES30::RenderBufferCubeGLES30(uint32_t glFormat_, int width_, int height_, int samples_)
    : RenderSurfaceGLES30(kRenderBufferCube, glFormat_, width_, height_, samples_)
{
    for (RenderBufferGLES30*& face : faces)
        face = new RenderBufferGLES30(glFormat, width, height, samples);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : faces)
        delete face;
}

void RenderBufferCubeGLES30::AttachColor(int index, int cubeFace)
{
    // The chosen buffer is already the face, so it gets -1 for an argument it ignores.
    faces[std::clamp(cubeFace, 0, 5)]->AttachColor(index, -1);
}

void RenderBufferCubeGLES30::AttachDepth(int cubeFace)
{
    faces[std::clamp(cubeFace, 0, 5)]->AttachDepth(-1);
}

void RenderBufferCubeGLES30::ForgetGLObjects()
{
    for (RenderBufferGLES30* face : faces)
        face->ForgetGLObjects();
}

// Gives the map a strict ordering: count, depth, face, then the colour slots in use. Slots at or
// above colorCount are ignored, so leftovers there do not make two keys differ. Surfaces compare
// by address, so a new surface allocated where a freed one was would match the old entry.
bool GLES3FramebufferKeyLess::operator()(const GLES3FramebufferKey& a, const GLES3FramebufferKey& b) const
{
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    // std::less is guaranteed to order unrelated pointers consistently; the built-in < is not.
    if (a.depth != b.depth)
        return std::less<const RenderSurfaceGLES30*>()(a.depth, b.depth);
    if (a.cubeFace != b.cubeFace)
        return a.cubeFace < b.cubeFace;
    for (int i = 0; i < a.colorCount && i < GLES3FramebufferKey::kMaxColors; ++i)
        if (a.color[i] != b.color[i])
            return std::less<const RenderSurfaceGLES30*>()(a.color[i], b.color[i]);
    return false;
}

bool GLES3Framebuffer::UsesSurface(const RenderSurfaceGLES30* surface) const
{
    // Without this test a null surface would equal the null depth of a colour-only framebuffer,
    // and RemoveSurface(nullptr) would drop it.
    if (surface == nullptr)
        return false;
    for (int i = 0; i < key.colorCount; ++i)
        if (key.color[i] == surface)
            return true;
    return key.depth == surface;
}

int GLES3Framebuffer::FirstColorAttachmentIndex() const
{
    for (int i = 0; i < key.colorCount; ++i)
        if (!IsPlaceholder(key.color[i]))
            return i;
    return -1;
}

const char* GLES3FramebufferStatusName(uint32_t status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_COMPLETE: return "COMPLETE";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    default: return "unknown error";
    }
}

// Collects the draw buffers and discards from the key first, then binds, because glDrawBuffers and
// glInvalidateFramebuffer act on the bound framebuffer. With two colour slots and depth, where
// slot 1 and depth are marked, the invalidate list holds colour attachment 1, depth and stencil, a
// count of 3.
void GLES3BindFramebuffer(GLES3Framebuffer& framebuffer)
{
    const GLES3FramebufferKey& key = framebuffer.key;
    const bool isDefault = framebuffer.fbo == 0;
    GLenum drawBuffers[GLES3FramebufferKey::kMaxColors];
    // Room for each colour slot plus depth and stencil, six entries at most.
    GLenum invalidate[GLES3FramebufferKey::kMaxColors + 2];
    int drawCount = 0;
    int invalidateCount = 0;
    for (int slot = 0; slot < key.colorCount && slot < GLES3FramebufferKey::kMaxColors; ++slot)
    {
        RenderSurfaceGLES30* surface = key.color[slot];
        if (surface == nullptr)
        {
            // ES 3.0 takes attachment i only in position i: a gap keeps its place.
            drawBuffers[drawCount++] = GL_NONE;
            continue;
        }
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(slot);
        // The default framebuffer has no numbered attachments: GL wants GL_BACK for drawing and
        // GL_COLOR, GL_DEPTH and GL_STENCIL for invalidation.
        drawBuffers[drawCount++] = isDefault ? GL_BACK : attachment;
        if (surface->pendingFlags & kSurfacePendingDiscard)
        {
            invalidate[invalidateCount++] = isDefault ? GL_COLOR : attachment;
            // A discard is good for one bind. Left set, the flag would throw away freshly rendered
            // contents at the next one.
            surface->pendingFlags &= ~kSurfacePendingDiscard;
        }
    }
    RenderSurfaceGLES30* depth = key.depth;
    if (!IsPlaceholder(depth) && (depth->pendingFlags & kSurfacePendingDiscard))
    {
        invalidate[invalidateCount++] = isDefault ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        invalidate[invalidateCount++] = isDefault ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        depth->pendingFlags &= ~kSurfacePendingDiscard;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.fbo);
    // A framebuffer of depth alone draws no colour.
    if (drawCount == 0)
        drawBuffers[drawCount++] = GL_NONE;
    glDrawBuffers(drawCount, drawBuffers);
    if (invalidateCount > 0)
        glInvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
}

// On a hit, existing is ignored. On a miss, an adopted framebuffer is stored as it is, with no
// attaching and no completeness check. Otherwise a new one is built from the key. The cache keeps
// ownership of what it returns, so callers must not delete it.
GLES3Framebuffer* GLES3FramebufferCache::FindOrCreate(const GLES3FramebufferKey& key, long long existing)
{
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;
    auto* framebuffer = new GLES3Framebuffer();
    framebuffer->key = key;
    // The wider signed type lets -1 mean "none" while 0, the default framebuffer, remains a valid
    // name to adopt.
    if (existing != kNoFramebuffer)
    {
        framebuffer->fbo = static_cast<unsigned>(existing);
        m_Framebuffers.emplace(key, framebuffer);
        return framebuffer;
    }
    // Building has to bind the new framebuffer, so the caller's binding is saved here and put back
    // on success and failure alike.
    GLint saved = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    glGenFramebuffers(1, &framebuffer->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->fbo);
    for (int slot = 0; slot < key.colorCount && slot < GLES3FramebufferKey::kMaxColors; ++slot)
        if (!IsPlaceholder(key.color[slot]))
            key.color[slot]->AttachColor(slot, key.cubeFace);
    // A null test is enough here because a placeholder's AttachDepth does nothing.
    if (key.depth != nullptr)
        key.depth->AttachDepth(key.cubeFace);
    // The check examines the bound framebuffer, so it must come before the old binding is
    // restored.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ErrorStringFormat("Framebuffer is not complete: %s", GLES3FramebufferStatusName(status));
        glDeleteFramebuffers(1, &framebuffer->fbo);
        delete framebuffer;
        return nullptr;
    }
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// One buffer exists per format, width and height, and it stays in the map until Clear. Callers
// asking for the same three values share it, along with whatever was last drawn into it.
RenderBufferGLES30* GLES3FramebufferCache::GetScratchRenderBuffer(uint32_t glFormat, int width, int height)
{
    const auto key = std::make_tuple(glFormat, width, height);
    auto found = m_ScratchRenderBuffers.find(key);
    if (found != m_ScratchRenderBuffers.end())
        return found->second;
    auto* buffer = new RenderBufferGLES30(glFormat, width, height, 1);
    m_ScratchRenderBuffers.emplace(key, buffer);
    return buffer;
}

GLES3Framebuffer* GLES3FramebufferCache::GetScratchFramebuffer(uint32_t colorFormat, uint32_t depthFormat, int width,
                                                              int height)
{
    GLES3FramebufferKey key;
    if (colorFormat != 0)
    {
        key.colorCount = 1;
        key.color[0] = GetScratchRenderBuffer(colorFormat, width, height);
    }
    if (depthFormat != 0)
        key.depth = GetScratchRenderBuffer(depthFormat, width, height);
    // Scratch buffers are reused, so the same request builds an equal key and finds the same
    // framebuffer again.
    return FindOrCreate(key);
}

// Only the framebuffers go; the surface itself is left to its owner. Pointers to the removed
// framebuffers that were handed out earlier become invalid.
void GLES3FramebufferCache::RemoveSurface(const RenderSurfaceGLES30* surface)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->second->UsesSurface(surface))
        {
            ++it;
            continue;
        }
        if (it->second->fbo != 0)
            glDeleteFramebuffers(1, &it->second->fbo);
        delete it->second;
        // erase returns the following entry, so the iterator is advanced by hand only when nothing
        // was removed.
        it = m_Framebuffers.erase(it);
    }
}

// Framebuffers go before the scratch buffers that their keys point to. Other surfaces named in the
// keys are not owned here and survive. Since the destructor calls this too, a context must still
// be current then unless ForgetAll ran first.
void GLES3FramebufferCache::Clear()
{
    for (auto& entry : m_Framebuffers)
    {
        if (entry.second->fbo != 0)
            glDeleteFramebuffers(1, &entry.second->fbo);
        delete entry.second;
    }
    m_Framebuffers.clear();
    for (auto& entry : m_ScratchRenderBuffers)
        delete entry.second;
    m_ScratchRenderBuffers.clear();
}

// Zeroing the names first makes the deletions in Clear skip their GL calls; stale names could
// otherwise delete unrelated objects in a new context. Among surfaces, only the scratch buffers
// are reached, so others must be told by their owners.
void GLES3FramebufferCache::ForgetAll()
{
    for (auto& entry : m_Framebuffers)
        entry.second->fbo = 0;
    for (auto& entry : m_ScratchRenderBuffers)
        entry.second->ForgetGLObjects();
    Clear();
}
