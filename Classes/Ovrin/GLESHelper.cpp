/*
 * Builds, resolves and presents the OpenGL ES buffers of one display. A rebuild runs in a fixed
 * order, system surface, target, depth, engine records, because each step reads names, sizes or
 * sample counts the earlier ones left in the surface struct. A zero systemColorRB marks a display
 * without storage, and the later steps then return early. In a frame the engine draws into the
 * multisampled, target or system framebuffer; PreparePresentGLES brings the colour down to the
 * system framebuffer and PresentGLES hands it to the layer. The capability flags are shared by all
 * surfaces and must be filled before the first rebuild.
 */
#include "Classes/Ovrin/GLESHelper.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ScreenShot.h"

#include <GLES3/gl3.h>

#include <cstdio>

// The do/while wrapper makes the call and its check one statement, so the macro can stand in an
// unbraced if/else. File and line expand where the macro is used, so the message points at the
// failing call.
#define GLES_CHK(expr)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        expr;                                                                                                \
        CheckGLError(__FILE__, __LINE__);                                                                    \
    } while (false)

namespace
{
// All false until InitRenderingGLES runs; until then no surface is multisampled and the depth
// format is never the packed one.
GLESCapabilities s_Capabilities{};

using DiscardFramebufferEXT = void (*)(GLenum, GLsizei, const GLenum*);
using RenderbufferStorageMultisampleAPPLE = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
using ResolveMultisampleFramebufferAPPLE = void (*)();

// An unchecked downcast: every surface handed to these functions must really be an
// OvrinDisplaySurfaceGLES.
OvrinDisplaySurfaceGLES* GLES(OvrinDisplaySurfaceBase* surface)
{
    return static_cast<OvrinDisplaySurfaceGLES*>(surface);
}

// Without a context this gives 0, so the tests for 3 or higher fall through to the ES 2 extension
// path.
int ContextAPI(OvrinDisplaySurfaceGLES* surface)
{
    return surface->context != nullptr ? surface->context->GetAPI() : 0;
}

// Sample counts of 0 and 1 both mean plain rendering; 2 is the first that builds a multisampled
// framebuffer.
bool UsesMultisampling(const OvrinDisplaySurfaceBase* surface)
{
    return s_Capabilities.multisampleAvailable && surface->msaaSamples >= 2;
}

// Gives storage to whichever renderbuffer is bound, so bind first. Colour and depth both go
// through here and so get the same size and sample count. If ES 2 lacks the entry point, nothing
// is allocated, and the completeness check in RecreateTargetSurfaceGLES then turns multisampling
// off.
void StorageMultisample(OvrinDisplaySurfaceGLES* surface, GLenum format)
{
    if (ContextAPI(surface) >= 3)
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW, surface->targetH));
    else if (auto apple = reinterpret_cast<RenderbufferStorageMultisampleAPPLE>(
                 GetGLESProcAddress("GL_APPLE_framebuffer_multisample", "glRenderbufferStorageMultisampleAPPLE")))
        GLES_CHK(apple(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW, surface->targetH));
}

// Tells the driver that the attachments' contents are no longer needed, which spares tile-based
// GPUs writing them to memory. With no entry point it does nothing and the contents simply stay.
void Discard(OvrinDisplaySurfaceGLES* surface, GLenum target, GLsizei count, const GLenum* attachments)
{
    if (ContextAPI(surface) >= 3)
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
    else if (auto discard = reinterpret_cast<DiscardFramebufferEXT>(GetGLESProcAddress("GL_EXT_discard_framebuffer", "glDiscardFramebufferEXT")))
        GLES_CHK(discard(target, count, attachments));
}

bool FramebufferComplete()
{
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Takes the name by reference and zeroes it, so a second call does nothing and tests against 0
// elsewhere stay truthful.
void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        GLES_CHK(glDeleteFramebuffers(1, &name));
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        GLES_CHK(glDeleteRenderbuffers(1, &name));
    name = 0;
}

void DeleteMultisampleTarget(OvrinDisplaySurfaceGLES* surface)
{
    DeleteRenderbuffer(surface->msaaColorRB);
    DeleteFramebuffer(surface->msaaFB);
}

// Picks the framebuffer the engine draws into: multisampled first, then the texture target, then
// the system one. With 4 samples and a reduced resolution both msaaFB and targetFB exist, and the
// depth buffer belongs on msaaFB.
unsigned RenderingFramebuffer(OvrinDisplaySurfaceGLES* surface)
{
    return surface->msaaFB != 0 ? surface->msaaFB : (surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
}
}

// Another API, such as apiMetal, prints the assertion and leaves the flags as they were.
void InitRenderingGLES(int api)
{
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        std::printf("Assertion failed: api == apiOpenGLES2 || api == apiOpenGLES3\n");
        return;
    }
    // ES 3 has invalidation, multisampled renderbuffers and packed depth-stencil in its core, so
    // no extension is asked for; ES 2 needs each one looked up.
    if (api == apiOpenGLES3)
        s_Capabilities = {true, true, true};
    else
        s_Capabilities = {GLESExtensionSupportedForShell("GL_EXT_discard_framebuffer"),
                          GLESExtensionSupportedForShell("GL_APPLE_framebuffer_multisample"),
                          GLESExtensionSupportedForShell("GL_OES_packed_depth_stencil")};
}

const GLESCapabilities& GetGLESCapabilities()
{
    return s_Capabilities;
}

void ResetGLESCapabilitiesForTests()
{
    s_Capabilities = {};
}

// Given a context there is no fallback to another API, since the result must join that share
// group. Without one, ES 2 is tried both when ES 3 is not allowed and when creating it fails; the
// result is null if neither works.
GLESContext* CreateSharedGLContext(GLESContext* context)
{
    if (context != nullptr)
        return GLESContext::Create(context->GetAPI(), context->GetShareGroup());
    GLESContext* created = nullptr;
    if (IsRenderingAPIAllowed(apiOpenGLES3))
        created = GLESContext::Create(kGLESAPI3, nullptr);
    if (created == nullptr && IsRenderingAPIAllowed(apiOpenGLES2))
        created = GLESContext::Create(kGLESAPI2, nullptr);
    return created;
}

void SetCurrentGLContext(GLESContext* context)
{
    SetCurrentGLESContext(context);
}

void CheckGLError(const char* file, int line)
{
    // glGetError means nothing without a current context.
    if (GetCurrentGLESContext() == nullptr)
        return;
    // Reading the error also clears it, so an error left by an unchecked call is reported at the
    // next check, under that check's line.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

// Switches only when the wanted context is not current already, so nested scopes on the same
// context, as when a Recreate function calls its Release function, cost no switch.
ScopedGLContext::ScopedGLContext(GLESContext* wanted) : m_Previous(GetCurrentGLESContext()), m_Wanted(wanted)
{
    if (m_Wanted != m_Previous)
        SetCurrentGLESContext(m_Wanted);
}

// Makes the same comparison as the constructor, so it switches back exactly when that one
// switched, even to no context at all.
ScopedGLContext::~ScopedGLContext()
{
    if (m_Previous != m_Wanted)
        SetCurrentGLESContext(m_Previous);
}

void RecreateSystemSurfaceGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    ReleaseSystemSurfaceGLES(surface);
    // Kept in the surface because the multisampled colour buffer is later created with it; a
    // multisample resolve needs matching formats on both sides.
    surface->colorFormat = surface->use32bitColor ? GL_RGBA8 : GL_RGB565;
    GLES_CHK(glGenRenderbuffers(1, &surface->systemColorRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    // The layer supplies the storage for this renderbuffer, so no glRenderbufferStorage call
    // follows. A missing layer takes the same failure path as a refused allocation.
    if (surface->layer == nullptr ||
        !surface->layer->AllocateStorage(surface->systemColorRB, static_cast<int>(surface->systemW), static_cast<int>(surface->systemH),
                                         surface->use32bitColor != 0))
    {
        // Nothing may draw into a surface without storage: the display renders nothing until a
        // later rebuild gets a size.
        std::printf("Drawing surface of %ux%u pixels could not be created; the display shows nothing\n", surface->systemW, surface->systemH);
        // Zeroing the name is the failure signal: target, depth and engine buffers are then
        // skipped, and systemFB stays 0, which makes PreparePresentGLES return at once.
        DeleteRenderbuffer(surface->systemColorRB);
        return;
    }
    GLES_CHK(glGenFramebuffers(1, &surface->systemFB));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB));
}

// Adds up to two framebuffers in front of the system one. A 1024x768 target on a 2048x1536 display
// with 4 samples gets both a texture target and a multisampled buffer; equal sizes without samples
// or the texture cache get neither, and the engine draws straight into systemFB. Failures here
// rewrite targetW, targetH or msaaSamples, so depth and engine buffers have to be built
// afterwards.
void RecreateTargetSurfaceGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    ReleaseTargetSurfaceGLES(surface);
    if (surface->systemColorRB == 0)
        return;
    // useCVTextureCache forces a texture target even when the sizes are equal.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache)
    {
        // The context may be the engine device's: the active unit's texture is put back.
        const GLESSavedTextureBinding savedTexture;
        GLES_CHK(glGenTextures(1, &surface->targetColorRT));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorRT));
        // The texture has a single level, while the default minifying filter expects mipmaps and
        // would leave it incomplete. ES 2 also demands edge clamping for sizes that are not powers
        // of two. Linear filtering smooths the later stretch to the display size.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (surface->use32bitColor)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->targetW, surface->targetH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        else
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, surface->targetW, surface->targetH, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr));
        GLES_CHK(glGenFramebuffers(1, &surface->targetFB));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0));
        if (!FramebufferComplete())
        {
            std::printf("Render target of %ux%u pixels could not be created; rendering at the display's %ux%u\n", surface->targetW,
                        surface->targetH, surface->systemW, surface->systemH);
            // Zeroes targetFB and targetColorRT, so later steps take the direct path. The sizes
            // must follow, since depth and multisampled storage are allocated from targetW and
            // targetH and now have to fit the system framebuffer.
            ReleaseTargetSurfaceGLES(surface);
            surface->targetW = surface->systemW;
            surface->targetH = surface->systemH;
        }
    }
    // Runs after the target fallback, so it uses the size that was finally settled.
    if (UsesMultisampling(surface))
    {
        GLES_CHK(glGenRenderbuffers(1, &surface->msaaColorRB));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB));
        GLES_CHK(glGenFramebuffers(1, &surface->msaaFB));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
        StorageMultisample(surface, surface->colorFormat);
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB));
        if (!FramebufferComplete())
        {
            std::printf("Multisampled surface with %d samples could not be created; rendering without anti-aliasing\n", surface->msaaSamples);
            // With msaaFB back at 0 and the count cleared, the depth buffer gets plain storage and
            // the engine records carry no samples; a sample count left behind would disagree with
            // the real buffers.
            DeleteMultisampleTarget(surface);
            surface->msaaSamples = 0;
        }
    }
}

// Sizes the depth buffer to the target and attaches it to the framebuffer the engine draws into,
// so the target step must have run before.
void RecreateDepthBufferGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    ReleaseDepthBufferGLES(surface);
    if (surface->systemColorRB == 0)
        return;
    // Stencil comes only with 24-bit depth in the packed format. With use24bitDepth off the format
    // is 16-bit depth without stencil, whatever the capabilities say.
    const bool packed = s_Capabilities.packedDepthStencilAvailable && surface->use24bitDepth;
    surface->depthFormat = !surface->use24bitDepth ? GL_DEPTH_COMPONENT16 : (packed ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24);
    GLES_CHK(glGenRenderbuffers(1, &surface->depthRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB));
    // Attachments of one framebuffer must agree in sample count, so depth is multisampled exactly
    // when the colour buffer is.
    if (surface->msaaFB != 0)
        StorageMultisample(surface, surface->depthFormat);
    else
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, surface->targetW, surface->targetH));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, RenderingFramebuffer(surface)));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
    // The packed format holds both, so the same renderbuffer is attached a second time as stencil.
    if (packed)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
}

// Wraps the finished GL names in the records the engine renders through. The records are given the
// names by value, so rebuilding any buffer means running this again.
void RecreateEngineBuffersGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    ReleaseEngineBuffersGLES(surface);
    if (surface->systemColorRB == 0)
        return;
    const int api = ContextAPI(surface);
    // Starts from the direct case and is overridden below. Colour is either a renderbuffer or a
    // texture and the other name stays 0; the multisampled buffer wins even when a texture target
    // exists, since the texture is then only the resolve destination.
    unsigned framebuffer = surface->systemFB, texture = 0, renderbuffer = surface->systemColorRB;
    if (surface->msaaFB != 0)
        framebuffer = surface->msaaFB, renderbuffer = surface->msaaColorRB;
    else if (surface->targetFB != 0)
        framebuffer = surface->targetFB, texture = surface->targetColorRT, renderbuffer = 0;
    const int w = static_cast<int>(surface->targetW), h = static_cast<int>(surface->targetH);
    surface->engineColorBuffer = CreateColorSurfaceRecordGLES(api, nullptr, texture, renderbuffer, w, h, surface->use32bitColor != 0,
                                                              surface->msaaSamples, 1);
    surface->engineDepthBuffer = CreateDepthSurfaceRecordGLES(api, nullptr, 0, surface->depthRB, w, h, surface->use24bitDepth != 0,
                                                              surface->msaaSamples, 1);
    RegisterFramebufferGLES(surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);
    // Only needed when the engine draws elsewhere. In the direct case both system records stay
    // null and the engine records already describe the system framebuffer.
    if (surface->msaaFB != 0 || surface->targetFB != 0)
    {
        const int sw = static_cast<int>(surface->systemW), sh = static_cast<int>(surface->systemH);
        surface->systemColorBuffer = CreateColorSurfaceRecordGLES(api, nullptr, 0, surface->systemColorRB, sw, sh, surface->use32bitColor != 0, 1, 1);
        // No depth renderbuffer, hence the two zeros: depth hangs on the engine's framebuffer, and
        // the system one only receives finished colour.
        surface->systemDepthBuffer = CreateDepthSurfaceRecordGLES(api, nullptr, 0, 0, sw, sh, surface->use24bitDepth != 0, 1, 1);
        RegisterFramebufferGLES(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
    }
}

void ReleaseSystemSurfaceGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    // Unbinds first, so that none of the objects deleted below is still bound in this context.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (surface->systemColorRB != 0)
    {
        // The layer lets go of its storage while the renderbuffer name still exists.
        if (surface->layer != nullptr)
            surface->layer->ReleaseStorage();
        DeleteRenderbuffer(surface->systemColorRB);
    }
    // Without a target or multisampled framebuffer the depth buffer is attached to systemFB and
    // goes with it. Otherwise it is left for ReleaseDepthBufferGLES. The test reads targetFB and
    // msaaFB, so its outcome depends on whether the target was released earlier.
    if (surface->targetFB == 0 && surface->msaaFB == 0)
        DeleteRenderbuffer(surface->depthRB);
    DeleteFramebuffer(surface->systemFB);
}

// Drops the objects but keeps targetW, targetH and msaaSamples, which RecreateTargetSurfaceGLES
// reads right after calling this.
void ReleaseTargetSurfaceGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    if (surface->targetColorRT != 0)
        GLES_CHK(glDeleteTextures(1, &surface->targetColorRT));
    surface->targetColorRT = 0;
    surface->cvTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFB);
    DeleteMultisampleTarget(surface);
}

void ReleaseDepthBufferGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    ScopedGLContext scope(surface->context);
    DeleteRenderbuffer(surface->depthRB);
}

void ReleaseEngineBuffersGLES(OvrinDisplaySurfaceBase* surface)
{
    DestroyColorSurfaceRecordGLES(surface->engineColorBuffer);
    DestroyColorSurfaceRecordGLES(surface->systemColorBuffer);
    DestroyDepthSurfaceRecordGLES(surface->engineDepthBuffer);
    DestroyDepthSurfaceRecordGLES(surface->systemDepthBuffer);
    // Clearing the pointers keeps a repeated release from destroying the same record twice.
    surface->engineColorBuffer = surface->systemColorBuffer = nullptr;
    surface->engineDepthBuffer = surface->systemDepthBuffer = nullptr;
}

// Needs a main surface whose engine buffers have been built; neither is checked here.
void PrepareFrameRenderingGLES(OvrinDisplaySurfaceBase* mainSurface)
{
    ActivateBackBufferGLES(mainSurface->engineColorBuffer, mainSurface->engineDepthBuffer);
}

// The order is fixed: resolve, screenshot, delegate, stretch to the display, discard. Each step
// reads colour that the one before produced, and the discards come last because they give up that
// content.
void PreparePresentGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    if (surface->systemFB == 0)
        return;
    ScopedGLContext scope(surface->context);
    const int api = ContextAPI(surface);
    // Where single-sampled colour ends up: the texture target if there is one, else the system
    // framebuffer, which then needs no further blit.
    const unsigned resolved = surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
    if (UsesMultisampling(surface) && surface->msaaFB != 0)
    {
        GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB));
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved));
        // Only colour is resolved, so multisampled depth and stencil can be dropped before the
        // resolve.
        const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (api >= 3 || s_Capabilities.discardAvailable)
            Discard(surface, GL_READ_FRAMEBUFFER, 2, depthStencil);
        // The scissor test clips blits, so this guard stays in scope over both resolve paths.
        const GLESScissorOffForBlit wholeBuffer;
        // Source and destination rectangles are identical because ES 3 does not allow scaling from
        // a multisampled source; the stretch to the display size happens later. The ES 2 resolve
        // takes no arguments and works on the two framebuffers bound above.
        if (api >= 3)
            GLES_CHK(glBlitFramebuffer(0, 0, surface->targetW, surface->targetH, 0, 0, surface->targetW, surface->targetH,
                                       GL_COLOR_BUFFER_BIT, GL_NEAREST));
        else if (auto resolve = reinterpret_cast<ResolveMultisampleFramebufferAPPLE>(
                     GetGLESProcAddress("GL_APPLE_framebuffer_multisample", "glResolveMultisampleFramebufferAPPLE")))
            GLES_CHK(resolve());
    }
    // Taken from the resolved framebuffer, since multisampled pixels cannot be read back directly,
    // and at the target size rather than the display size. It precedes the delegate, whose drawing
    // is therefore not captured.
    if (surface->capturesScreenshots && IsScreenShotRequested())
    {
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, resolved));
        CaptureScreenShotNow(static_cast<int>(surface->targetW), static_cast<int>(surface->targetH));
    }
    if (RenderPluginDelegate* delegate = OvrinAppController::Instance() != nullptr ? OvrinAppController::Instance()->renderDelegate() : nullptr)
    {
        delegate->onFrameResolved();
        // The delegate's raw GL may change what the device records of its context: it forgets it.
        if (surface->context == OvrinMainDisplayContext() && IsGfxDeviceCreated())
            RealGfxDevice()->InvalidateState();
    }
    if (surface->targetColorRT != 0)
    {
        // The stretch runs on the main context, and the surface's own context returns at the end
        // of the block for the discards. The texture has to be visible in both, which GL grants to
        // contexts of one share group.
        ScopedGLContext mainScope(OvrinGetMainGLContext());
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            std::printf("Assertion failed: surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0\n");
        else
        {
            ActivateBackBufferGLES(surface->systemColorBuffer, surface->systemDepthBuffer);
            BlitLowerResolutionGLES(surface->targetColorRT, surface->targetW, surface->targetH, surface->systemW, surface->systemH);
        }
    }
    if (s_Capabilities.discardAvailable)
    {
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB != 0)
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
            Discard(surface, GL_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFB != 0)
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
            Discard(surface, GL_FRAMEBUFFER, 3, all);
        }
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        // Skips the first entry, colour, because that is the image about to be presented.
        Discard(surface, GL_FRAMEBUFFER, 2, all + 1);
    }
}

// Expects PreparePresentGLES to have run for this frame. A surface that got no storage is skipped
// silently.
void PresentGLES(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceGLES* surface = GLES(base);
    if (surface->context == nullptr || surface->systemColorRB == 0 || surface->layer == nullptr)
        return;
    ScopedGLContext scope(surface->context);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    surface->layer->Present(surface->systemFB);
    CheckGLError(__FILE__, __LINE__);
}

// OpenGL ES has no per-display work at the start, end or teardown of a frame, so this and the next
// two functions are empty.
void StartFrameRenderingGLES(OvrinDisplaySurfaceBase*)
{
}

void EndDisplayFrameGLES(OvrinDisplaySurfaceBase*)
{
}

void TeardownFrameRenderingGLES(OvrinDisplaySurfaceBase*)
{
}

// Draws into whatever framebuffer the caller has activated. The target size is unused because the
// quad covers the viewport with the whole texture: 1024x768 on a 2048x1536 display is stretched by
// 2 each way.
void BlitLowerResolutionGLES(unsigned texture, unsigned, unsigned, unsigned systemW, unsigned systemH)
{
    // The context may be the one the engine's device draws on; the quad puts back what it
    // changes, and so does this of the viewport and clear colour.
    GLint viewport[4] = {};
    GLfloat clearColor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    GLES_CHK(glViewport(0, 0, static_cast<GLsizei>(systemW), static_cast<GLsizei>(systemH)));
    GLES_CHK(glClearColor(0.0f, 0.0f, 0.0f, 0.0f));
    GLES_CHK(glClear(GL_COLOR_BUFFER_BIT));
    DrawGLESTextureQuad(texture, false);
    CheckGLError(__FILE__, __LINE__);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
}
