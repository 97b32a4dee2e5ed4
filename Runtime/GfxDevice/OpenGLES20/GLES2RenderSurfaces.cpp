/*
 * Creates the GL storage behind render textures and decides when framebuffers are bound,
 * discarded, cleared and read. A target switch only records the new set in m_Active.
 * BindActiveRenderTargets later finds or builds its framebuffer, binds it, and makes m_Applied
 * follow. m_Applied therefore names the set GL was last given, and pending discards and clears
 * work on that set. The framebuffer cache is keyed by record pointers, so destroying a surface
 * also has to remove the entries that hold it. The first target change or bind also captures the
 * back buffer's framebuffer and colour format, while that framebuffer can still be asked for.
 */
#include "Runtime/GfxDevice/OpenGLES20/GLES2RenderSurfaces.h"

#include "Runtime/GfxDevice/GLES/GLTextureName.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReadback.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2TextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kSurfaceMipmaps = 0x02;
constexpr uint32_t kSurfaceSRGB = 0x04;
constexpr uint32_t kSurfaceShadowMap = 0x08;
// Works together with kSurfaceMipmaps: BindActiveRenderTargets rebuilds the mip chain when both
// bits are set, so flags 0x82 qualify and 0x02 alone does not.
constexpr uint32_t kSurfaceRegenerateMips = 0x80;

// Meant for the format of colour records. Depth records number their formats differently, so their
// format field must not be passed here.
bool IsDepthFormat(int format)
{
    return format == 1 || format == 3;
}

// The format also serves as the internal format in glTexImage2D, because ES 2.0 wants the two to
// match.
struct ColorStorage
{
    GLenum format;
    GLenum type;
};

// Gives {0, 0} for formats without colour storage. The half-float type comes from the caps because
// its enum depends on what the driver offers.
ColorStorage ColorStorageOf(int format)
{
    const GLenum half = GetGraphicsCaps().glesHalfFloatType;
    switch (format)
    {
    case 0: return {GL_RGBA, GL_UNSIGNED_BYTE};
    case 2: return {GL_RGBA, half};
    case 4: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case 5: return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case 6: return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case 11: return {GL_RGBA, GL_FLOAT};
    case 12: return {GL_RG_EXT, GL_FLOAT};
    case 13: return {GL_RG_EXT, half};
    case 14: return {GL_RED_EXT, GL_FLOAT};
    case 15: return {GL_RED_EXT, half};
    case 16: return {GL_RED_EXT, GL_UNSIGNED_BYTE};
    default: return {0, 0};
    }
}

// Reads the channel sizes of whichever framebuffer is bound at the call. Bits 5, 6, 5, 0 give
// format 4; 8, 8, 8, 8 match none of the tests and give format 0.
int ColorFormatFromBits()
{
    GLint bits[4] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    const auto is = [&bits](int r, int g, int b, int a) {
        return bits[0] == r && bits[1] == g && bits[2] == b && bits[3] == a;
    };
    if (is(4, 4, 4, 4))
        return 5;
    if (is(5, 5, 5, 1))
        return 6;
    if (is(5, 6, 5, 0))
        return 4;
    return 0;
}

// Asks the driver instead of using a remembered value, so bindings made outside this class are
// seen too.
GLint FramebufferBinding()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
}

// Renderbuffer storage of the surface, multisampled when asked and possible.
void MakeRenderbuffer(RenderSurfaceRecord& surface, GLenum format)
{
    glGenRenderbuffers(1, &surface.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    const GLESExtensionFunctions* functions = gGLESExtensionFunctions;
    // The sample count was already limited by NewRecord. A count of 0 or 1, or a missing entry
    // point, takes the plain storage call below.
    if (surface.samples >= 2 && GetGraphicsCaps().glesHasMultisampling && functions != nullptr &&
        functions->renderbufferStorageMultisample != nullptr)
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC>(functions->renderbufferStorageMultisample)(
            GL_RENDERBUFFER, surface.samples, format, surface.width, surface.height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, surface.width, surface.height);
}

// Fills a fresh record, or null without render textures.
RenderSurfaceRecord* NewRecord(bool color, TextureID texture, int width, int height, uint32_t flags, int format,
                               int samples)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    auto* surface = new RenderSurfaceRecord();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    // A request for 8 samples with a device maximum of 4 gives 4. A maximum of 0 counts as 1, so
    // the result never exceeds what the device reports.
    surface->samples = std::min(samples, std::max(caps.glesMaxSamples, 1));
    surface->flags = flags;
    surface->colorSurface = color ? 1 : 0;
    surface->format = format;
    // A texture ID without a GL name gets one now. The depth path and the framebuffer code look
    // the name up to choose between texture and renderbuffer.
    if (texture != 0 && GLTextureName(texture) == 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        TextureIdMap::Update(texture, name);
    }
    return surface;
}

// Bytes per pixel of the formats a read-back writes, 0 for the others.
int ReadbackPixelBytes(int format)
{
    // A result of 0 makes ReadbackImage refuse the format; the other values are used to check that
    // the image's rows carry no padding.
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatRGB24: return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32: return 4;
    case kTexFormatRGB565: return 2;
    default: return 0;
    }
}
}

// Looks at the colour slots in use and at depth. With count 2, colors[2] and colors[3] are
// ignored; mip level and face play no part.
bool RenderTargetSet::Holds(const RenderSurfaceRecord* surface) const
{
    return depth == surface || std::find(colors, colors + std::clamp(count, 0, 4), surface) != colors + std::clamp(count, 0, 4);
}

GLES2RenderSurfaces::GLES2RenderSurfaces(GfxDeviceGLES20& device) : m_Device(device)
{
    // Placeholders are marked as back buffer, so DestroyRenderSurface refuses them. The sets below
    // hold pointers to these members, so the object must stay at one address.
    m_PlaceholderColor.colorSurface = 1;
    m_PlaceholderColor.backBuffer = 1;
    m_PlaceholderDepth.backBuffer = 1;
    m_BackColor = m_PlaceholderColor;
    m_BackDepth = m_PlaceholderDepth;
    m_BackBufferSet.colors[0] = &m_BackColor;
    m_BackBufferSet.depth = &m_BackDepth;
    m_Active = m_Applied = m_BackBufferSet;
    // A provisional entry that EnsureBackBufferFormat overwrites. The entry must exist at all
    // times, since an incomplete framebuffer falls back to it.
    m_Framebuffers[m_BackBufferSet] = 0;
}

GLES2RenderSurfaces::~GLES2RenderSurfaces() = default;

RenderTargetSet GLES2RenderSurfaces::SimpleSet(RenderSurfaceRecord* color, RenderSurfaceRecord* depth)
{
    RenderTargetSet set;
    set.colors[0] = color != nullptr ? color : &m_PlaceholderColor;
    set.depth = depth != nullptr ? depth : &m_PlaceholderDepth;
    return set;
}

// Leaves the texture bound through the device, which the glTexImage2D, glTexParameteri and
// glGenerateMipmap calls after it depend on.
void GLES2RenderSurfaces::BindSurfaceTexture(const RenderSurfaceRecord& surface, int dimension)
{
    m_Device.SetTexture(2, 0, 0, surface.textureID, dimension, INFINITY);
}

RenderSurfaceRecord* GLES2RenderSurfaces::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                                   int dimension, uint32_t flags, int format,
                                                                   int samples)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The range test has to come first, because the format indexes the support table.
    if (format < 0 || format >= kGraphicsCapsRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return nullptr;
    RenderSurfaceRecord* surface = NewRecord(true, texture, width, height, flags, format, samples);
    // A colour surface with a depth format gets a record but no colour storage. Later its
    // attachment is empty and its draw buffer is GL_NONE.
    if (surface == nullptr || IsDepthFormat(format))
        return surface;
    surface->dimension = dimension;
    ColorStorage storage = ColorStorageOf(format);
    // The sRGB flag has an effect on format 0 only; other formats keep their linear storage.
    if ((flags & kSurfaceSRGB) != 0 && format == 0)
        storage = {GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE};
    if (texture == 0)
    {
        // Only two formats have renderbuffer storage; any other would be storage of format 0.
        const GLenum renderbufferFormat = format == 0 ? GL_RGBA8_OES : format == 4 ? GL_RGB565 : 0;
        if (renderbufferFormat == 0)
        {
            // The texture ID is 0 here, so no GL name has been made yet and freeing the record is
            // the whole cleanup.
            delete surface;
            return nullptr;
        }
        MakeRenderbuffer(*surface, renderbufferFormat);
        return surface;
    }
    BindSurfaceTexture(*surface, dimension);
    if (dimension == 4)
    {
        // The six face enums are consecutive. All faces need storage of the same size and format
        // for the cube map to be complete.
        for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
            glTexImage2D(face, 0, static_cast<GLint>(storage.format), width, height, 0, storage.format, storage.type,
                         nullptr);
        if ((flags & kSurfaceMipmaps) != 0)
            glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        return surface;
    }
    // GL's default minifying filter reads mip levels, and a texture with level 0 alone would be
    // incomplete under it. Clamping is what ES 2.0 requires for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storage.format), width, height, 0, storage.format,
                 storage.type, nullptr);
    // Nothing has been drawn yet, so this serves to give the lower levels storage, not contents.
    if ((flags & kSurfaceMipmaps) != 0)
        glGenerateMipmap(GL_TEXTURE_2D);
    return surface;
}

RenderSurfaceRecord* GLES2RenderSurfaces::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                                   uint32_t flags, int depthFormat, int samples)
{
    RenderSurfaceRecord* surface = NewRecord(false, texture, width, height, flags, depthFormat, samples);
    if (surface == nullptr)
        return nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Start with 16 bits, the fallback when format 2 finds neither packed depth-stencil nor 24-bit
    // support. The renderbuffer format and the texture storage are chosen side by side, as the
    // surface may turn out to be either.
    GLenum renderbufferFormat = caps.glesHasDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    ColorStorage storage{GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    if (depthFormat == 2 && caps.glesHasPackedDepthStencil)
    {
        // Set in the packed case alone. GetFramebufferForTargets relies on it to decide whether
        // the same buffer is attached as stencil.
        surface->stencil = 1;
        renderbufferFormat = GL_DEPTH24_STENCIL8_OES;
        storage = {GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES};
    }
    else if (depthFormat == 2 && caps.glesHasDepth24)
    {
        renderbufferFormat = GL_DEPTH_COMPONENT24_OES;
        storage = {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    }
    if (GLTextureName(texture) != 0)
    {
        BindSurfaceTexture(*surface, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storage.format), width, height, 0, storage.format,
                     storage.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Depth comparison is the shadow-sampler extension's; without it the parameters do not exist.
        if ((flags & kSurfaceShadowMap) != 0 && caps.hasNativeShadowMap)
        {
            // With this comparison a shadow lookup passes when the reference is not greater than
            // the stored depth: 0.4 against a stored 0.5 passes, 0.6 does not.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        // Sets texture 0 in the same slot, so the depth texture does not stay bound there after
        // its setup.
        m_Device.SetTexture(2, 0, 0, 0, 2, INFINITY);
        return surface;
    }
    // Depth format 0 leaves renderbuffer at 0. Attaching that later detaches depth, so the record
    // stands for a target without a depth buffer.
    if (depthFormat != 0)
        MakeRenderbuffer(*surface, renderbufferFormat);
    return surface;
}

// A cache hit returns the name without binding it, while a miss leaves the new framebuffer bound.
// Callers must bind the result themselves. The set's depth must not be null; SetRenderTargets
// ensures this with a placeholder.
unsigned GLES2RenderSurfaces::GetFramebufferForTargets(const RenderTargetSet& set)
{
    auto found = m_Framebuffers.find(set);
    if (found != m_Framebuffers.end())
        return found->second;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLESExtensionFunctions* functions = gGLESExtensionFunctions;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum drawBuffers[4] = {};
    const int count = std::clamp(set.count, 1, 4);
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceRecord* color = set.colors[i];
        // The slot's draw buffer stays 0, which is GL_NONE, so the shader output with that index
        // is dropped.
        if (color == nullptr)
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        drawBuffers[i] = attachment;
        const GLuint texture = GLTextureName(color->textureID);
        // Surfaces without a colour texture attach their renderbuffer. If that is 0 too, as in
        // depth-only rendering, the draw buffer must be GL_NONE. For cube maps the branch further
        // down clamps the face, so the default of -1 selects the positive X face.
        if (texture == 0 || IsDepthFormat(color->format))
        {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderbuffer);
            if (color->renderbuffer == 0)
                drawBuffers[i] = GL_NONE;
        }
        else if (color->dimension == 4)
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(std::clamp(set.face, 0, 5)),
                                   texture, set.mipLevel);
        else if (color->samples >= 2 && caps.glesHasMultisampledRenderToTexture && functions != nullptr &&
                 functions->framebufferTexture2DMultisample != nullptr)
            reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC>(functions->framebufferTexture2DMultisample)(
                GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, set.mipLevel, color->samples);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, set.mipLevel);
    }
    // Entry i must be either colour attachment i or GL_NONE, which is how the loop filled the
    // array.
    if (caps.glesHasDrawBuffers && functions != nullptr && functions->drawBuffers != nullptr)
        reinterpret_cast<PFNGLDRAWBUFFERSNVPROC>(functions->drawBuffers)(count, drawBuffers);
    const RenderSurfaceRecord* depth = set.depth;
    const bool stencil = caps.glesHasPackedDepthStencil && depth->stencil != 0;
    const GLuint depthTexture = GLTextureName(depth->textureID);
    if (depthTexture != 0)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
        // Attaching texture 0 detaches, so a depth buffer without stencil leaves the stencil
        // attachment empty.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               caps.glesHasDepthStencilTexture && stencil ? depthTexture : 0, 0);
    }
    else
    {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  stencil ? depth->renderbuffer : 0);
    }
    // A framebuffer GL cannot render into is not kept: rendering goes to the back buffer instead
    // of vanishing, and the next use of these surfaces tries again.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ErrorStringFormat("RenderTexture: framebuffer is not complete (status 0x%04x); rendering to the "
                          "back buffer",
                          status);
        const unsigned backBuffer = m_Framebuffers[m_BackBufferSet];
        // Deleting a bound framebuffer makes GL fall back to framebuffer 0, which need not be the
        // platform's back buffer, so the back buffer is bound first.
        glBindFramebuffer(GL_FRAMEBUFFER, backBuffer);
        glDeleteFramebuffers(1, &framebuffer);
        return backBuffer;
    }
    // Stored only when complete. BindActiveRenderTargets recognises a failure by the set's absence
    // from the cache.
    m_Framebuffers[set] = framebuffer;
    return framebuffer;
}

bool GLES2RenderSurfaces::SetRenderTargets(int count, RenderSurfaceRecord* const* colors, RenderSurfaceRecord* depth,
                                           int mipLevel, int face)
{
    RenderTargetSet set;
    // A count of 0 becomes 1, so the array must hold at least one entry, which may be null.
    set.count = std::clamp(count, 1, 4);
    // Placeholders stand in for missing surfaces: a set always names what it attaches.
    for (int i = 0; i < set.count; ++i)
        set.colors[i] = colors[i] != nullptr ? colors[i] : &m_PlaceholderColor;
    set.depth = depth != nullptr ? depth : &m_PlaceholderDepth;
    set.mipLevel = mipLevel;
    set.face = face;
    if (set == m_Active)
        return false;
    m_Device.GetFrameStats().renderTargetChanges++;
    // The order matters. The back buffer is identified while it may still be the bound
    // framebuffer, and pending discards are issued before m_Active changes, because
    // DiscardAttachments looks at m_Active to choose its attachment names.
    EnsureBackBufferFormat();
    ApplyPendingDiscardOrClear(false);
    m_Active = set;
    m_IsApplied = false;
    return true;
}

// Viewport and scissor are sent again with the binding, since changes made while the targets were
// unbound were only stored.
void GLES2RenderSurfaces::BindActiveFramebuffer(unsigned framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    glScissor(m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3]);
}

void GLES2RenderSurfaces::BindActiveRenderTargets()
{
    if (m_IsApplied)
        return;
    // Set before the work below, because a pending clear goes through the device's Clear. If that
    // asks for the active targets again, it must find them marked as bound instead of starting
    // over.
    m_IsApplied = true;
    // Taken before m_Applied is overwritten; the mip rebuild at the end needs the target that was
    // just left.
    RenderSurfaceRecord* previous = m_Applied.colors[0];
    EnsureBackBufferFormat();
    const unsigned framebuffer = GetFramebufferForTargets(m_Active);
    if (m_Framebuffers.find(m_Active) == m_Framebuffers.end())
        m_Active = m_BackBufferSet; // incomplete: the back buffer stands in
    // Must be updated before the pending clears run, as ApplyPendingDiscardOrClear reads its
    // surfaces from m_Applied.
    m_Applied = m_Active;
    BindActiveFramebuffer(framebuffer);
    ApplyPendingDiscardOrClear(true);
    if (m_Active.colors[0] != nullptr)
        m_Active.colors[0]->clearPending = 0;
    if (m_Active.depth != nullptr)
        m_Active.depth->clearPending = 0;
    // The old target's mips are rebuilt once the new framebuffer is bound. Changing only the face
    // or depth of the same colour surface does not trigger it. Flags 0x86 masked with 0x82 leave
    // 0x82 and qualify.
    if (previous != nullptr && previous != m_Active.colors[0] &&
        (previous->flags & (kSurfaceMipmaps | kSurfaceRegenerateMips)) == (kSurfaceMipmaps | kSurfaceRegenerateMips))
    {
        BindSurfaceTexture(*previous, previous->dimension);
        glGenerateMipmap(previous->dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }
}

bool GLES2RenderSurfaces::ActiveTargetWritesColor() const
{
    const RenderSurfaceRecord* color = m_Active.colors[0];
    return color == nullptr || color->backBuffer != 0 || !IsDepthFormat(color->format);
}

bool GLES2RenderSurfaces::IsActiveTargetMultisampled() const
{
    return m_Active.colors[0] != nullptr && m_Active.colors[0]->samples > 1;
}

// For the back buffer this is the format EnsureBackBufferFormat cached, which stays 0 until that
// has run.
int GLES2RenderSurfaces::GetActiveColorFormat() const
{
    const RenderSurfaceRecord* color = m_Active.colors[0];
    if (color == nullptr)
        return ColorFormatFromBits();
    return color->backBuffer != 0 ? m_BackBufferFormat : color->format;
}

void GLES2RenderSurfaces::DiscardSurfaceContents(RenderSurfaceRecord* surface)
{
    if (surface == nullptr)
        return;
    // A colour surface counts as active in slot 0 only; other colour slots are not considered.
    const bool active = surface->colorSurface != 0 ? surface == m_Active.colors[0] : surface == m_Active.depth;
    // The discard is carried out when the targets are next switched, so it makes sense only for a
    // surface in use. The clear request is kept for inactive surfaces too and runs when they are
    // next bound.
    surface->discardPending = active && GetGraphicsCaps().glesHasDiscardFramebuffer ? 1 : 0;
    surface->clearPending = GetGraphicsCaps().clearSurfacesOnActivate ? 1 : 0;
}

void GLES2RenderSurfaces::ActivateBackBuffer(bool clear)
{
    // Passing false also cancels a clear requested earlier. Nothing reaches GL until the next
    // BindActiveRenderTargets.
    m_BackColor.clearPending = m_BackDepth.clearPending = clear ? 1 : 0;
    m_Active = m_BackBufferSet;
    m_IsApplied = false;
}

void GLES2RenderSurfaces::DiscardAttachments(bool color, bool depth, unsigned target)
{
    const GLESExtensionFunctions* functions = gGLESExtensionFunctions;
    if (!GetGraphicsCaps().glesHasDiscardFramebuffer || functions == nullptr ||
        functions->discardFramebuffer == nullptr || (!color && !depth))
        return;
    // The order lets one array serve all cases: one name from the start for colour, two from the
    // second entry for depth and stencil, three for everything.
    GLenum names[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const RenderSurfaceRecord* active = m_Active.colors[0];
    // Framebuffer 0 takes different names for its buffers than a framebuffer object does. A back
    // buffer that the platform keeps in its own framebuffer object still uses the attachment
    // names.
    if (active != nullptr && active->backBuffer != 0 && FramebufferBinding() == 0)
    {
        names[0] = GL_COLOR_EXT;
        names[1] = GL_DEPTH_EXT;
        names[2] = GL_STENCIL_EXT;
    }
    const auto discard = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(functions->discardFramebuffer);
    if (!depth)
        discard(target, 1, names);
    else if (!color)
        discard(target, 2, names + 1);
    else
        discard(target, 3, names);
}

// Called with false before leaving a set, to discard, and with true after binding one, to clear.
// Requests are reset as they are read, so each runs once. Colour slot 0 and depth are the surfaces
// looked at.
void GLES2RenderSurfaces::ApplyPendingDiscardOrClear(bool clear)
{
    bool color = false, depth = false;
    if (RenderSurfaceRecord* surface = m_Applied.colors[0])
    {
        uint8_t& pending = clear ? surface->clearPending : surface->discardPending;
        color = pending != 0;
        pending = 0;
    }
    if (RenderSurfaceRecord* surface = m_Applied.depth)
    {
        uint8_t& pending = clear ? surface->clearPending : surface->discardPending;
        depth = pending != 0;
        pending = 0;
    }
    if (!color && !depth)
        return;
    if (!clear)
    {
        DiscardAttachments(color, depth, GL_FRAMEBUFFER);
        return;
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A pending depth clear takes stencil with it: depth becomes 1 and stencil 0, while colour
    // becomes opaque black.
    const uint32_t flags = (color ? kGfxClearColor : 0u) | (depth ? kGfxClearDepth | kGfxClearStencil : 0u);
    m_Device.Clear(flags, black, 1.0f, 0);
}

void GLES2RenderSurfaces::DiscardBackBufferDepth()
{
    // Checks the set that was last bound, not the requested one, because the discard acts on GL's
    // current framebuffer. Stencil is discarded along with depth.
    if (m_Applied.depth == &m_BackDepth)
        DiscardAttachments(false, true, GL_FRAMEBUFFER);
}

void GLES2RenderSurfaces::DestroyRenderSurface(RenderSurfaceRecord*& surface)
{
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    // The parameter is a reference to the caller's pointer, which is set to null at the end, so
    // the work goes through a copy.
    RenderSurfaceRecord* const doomed = surface;
    if (doomed->textureID != 0)
        m_Device.DeleteTexture(doomed->textureID);
    // The loop binds other framebuffers in order to detach from them, so the caller's binding is
    // remembered and restored.
    const GLint saved = FramebufferBinding();
    for (auto entry = m_Framebuffers.begin(); entry != m_Framebuffers.end();)
    {
        // Entries holding the surface have to go because the keys are raw addresses: a later
        // record allocated at the same address would match an old framebuffer. The back buffer's
        // own entry never matches, as back-buffer records returned above.
        if (!entry->first.Holds(doomed))
        {
            ++entry;
            continue;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, entry->second);
        for (int i = 0; i < std::clamp(entry->first.count, 1, 4); ++i)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        // Restored before the deletion. If the saved framebuffer is the one being deleted, GL
        // falls back to 0 and the block after the loop binds the back buffer.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
        glDeleteFramebuffers(1, &entry->second);
        entry = m_Framebuffers.erase(entry);
    }
    // GL must not keep rendering into the surface: the back buffer takes its place.
    const bool active = m_Active.Holds(doomed);
    // Differs from active while a recorded switch is still waiting to be bound. In that case
    // m_Active keeps the new targets and the next bind goes ahead as usual.
    const bool applied = m_Applied.Holds(doomed);
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        m_Active = m_BackBufferSet;
        // Counts as bound already, because the back buffer is bound a few lines below.
        m_IsApplied = true;
    }
    if (active || applied)
    {
        // Without this, the next bind would read the freed record through m_Applied as the
        // previous target.
        m_Applied = m_BackBufferSet;
        BindActiveFramebuffer(GetFramebufferForTargets(m_BackBufferSet));
    }
    if (doomed->renderbuffer != 0)
        glDeleteRenderbuffers(1, &doomed->renderbuffer);
    delete doomed;
    surface = nullptr;
}

void GLES2RenderSurfaces::ResolveColorSurface(RenderSurfaceRecord* source, RenderSurfaceRecord* destination)
{
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 || destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The source must have renderbuffer storage and the destination a texture.
    if (source->renderbuffer == 0 || GLTextureName(destination->textureID) == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // Resolving needs the multisample resolve extension, which the capability step never turns on
    // without multisampled storage; without it a resolve does nothing.
}

void GLES2RenderSurfaces::GrabIntoRenderTexture(RenderSurfaceRecord* surface, int x, int y, int width, int height)
{
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    // Comes before the texture binding, because it may itself bind the previous target's texture
    // to rebuild mips.
    BindActiveRenderTargets();
    BindSurfaceTexture(*surface, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Copies to the texture's lower left corner at level 0. The call does not allocate, so the
    // rectangle has to fit the existing storage.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

bool GLES2RenderSurfaces::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                        int destY)
{
    const int pixelBytes = ReadbackPixelBytes(image.GetFormat());
    // This check and the fit check run before any GL call, so a refused read-back leaves bindings
    // and pending clears untouched.
    if (pixelBytes == 0)
    {
        ErrorStringFormat("Reading back into texture format %d is not supported", image.GetFormat());
        return false;
    }
    if (!ReadbackFitsImage(image, width, height, destX, destY))
        return false;
    BindActiveRenderTargets();
    // With GL's default alignment of 4, a row of five 3-byte pixels would be padded from 15 to 16
    // bytes and no longer match tight image rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint readFormat = 0, readType = 0;
    // The preferred read format depends on the bound framebuffer, so it is asked for after the
    // targets are bound.
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    // The upload table gives the GL format and type a read could write straight into the image.
    const GLES2UploadFormatInfo& direct = GLES2UploadFormatEntry(image.GetFormat());
    // A direct read needs matching format and type, equal width and rows without padding: a
    // 64-pixel RGB565 image must have 128-byte rows. The row size is compared in 64 bits so that
    // the product cannot overflow.
    if (direct.format != 0 && static_cast<GLenum>(readFormat) == direct.format &&
        static_cast<GLenum>(readType) == direct.type && image.GetWidth() == width &&
        int64_t(image.GetRowBytes()) == int64_t(width) * pixelBytes)
    {
        // Starts at row destY. The rectangle spans the full image width, so no column offset is
        // added.
        glReadPixels(x, y, width, height, direct.format, direct.type,
                     image.GetImageData() + static_cast<size_t>(destY) * static_cast<size_t>(image.GetRowBytes()));
        return true;
    }
    // ES 2.0 accepts RGBA with unsigned bytes whatever the preferred pair is, so other cases read
    // into a temporary buffer and convert while copying.
    std::vector<uint8_t> rgba(CalculateImageSize(width, height, kTexFormatRGBA32));
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    BlitRGBA32IntoImage(image, rgba.data(), width, height, destX, destY);
    return true;
}

void GLES2RenderSurfaces::SetViewportRect(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (m_IsApplied)
        glViewport(x, y, width, height);
}

void GLES2RenderSurfaces::SetScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    if (m_IsApplied)
        glScissor(x, y, width, height);
}

// Runs its work once, until ClearFramebufferCache resets the flag. Target changes and binds call
// it first, so the back buffer's cache entry is filled in before it is needed.
void GLES2RenderSurfaces::EnsureBackBufferFormat()
{
    if (m_BackBufferFormatKnown)
        return;
    // The platform's record names the layer's framebuffer; without one, the bound framebuffer is
    // the back buffer.
    const RenderSurfaceGLES* platform = GetActiveColorSurfaceGLES();
    m_Framebuffers[m_BackBufferSet] = platform != nullptr ? platform->framebuffer : static_cast<unsigned>(FramebufferBinding());
    if (platform != nullptr)
    {
        // Without a platform record the back-buffer size is left as it was.
        m_BackColor.width = m_BackDepth.width = platform->width;
        m_BackColor.height = m_BackDepth.height = platform->height;
    }
    m_BackBufferFormat = ColorFormatFromBits();
    m_BackBufferFormatKnown = true;
}

void GLES2RenderSurfaces::ClearFramebufferCache()
{
    // The names are dropped without glDeleteFramebuffers, since they no longer belong to the
    // current context. The back-buffer entry is put back at once as a provisional 0, and clearing
    // the flag makes the next target change or bind look it up again.
    m_Framebuffers.clear();
    m_Framebuffers[m_BackBufferSet] = 0;
    m_BackBufferFormatKnown = false;
}
