/*
 * Drives one display's Metal drawing from surface setup to presentation. The Recreate functions
 * build the layer settings, the textures and then the engine's records over those textures, so the
 * engine buffers come last. Each frame, PrepareFrameRenderingMTL numbers the frame,
 * StartFrameRenderingMTL takes the drawable and ties it to the records, PreparePresentMTL blits a
 * separate target if there is one, PresentMTL queues the drawable, EndDisplayFrameMTL drops it and
 * TeardownFrameRenderingMTL commits. The frame counter and the blit's texture ID are shared by all
 * displays.
 */
#include "Classes/Ovrin/MetalHelper.h"

#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Runtime/IOSPlatform/ScreenShot.h"

#include <atomic>
#include <cstdio>

namespace
{
// Raised once per frame by PrepareFrameRenderingMTL and read again at teardown. It is 0 until the
// first frame, which gets number 1.
std::atomic<int32_t> s_FrameCounter{0};
metal::Id s_TextureDescriptorClass = nullptr;
// 0 means that no blit has run yet. The ID outlives the texture registered under it, so a rebuilt
// target is registered under the same number.
int32_t s_BlitTextureID = 0;

// An unchecked downcast: the surface must have come from CreateDisplaySurfaceMTL.
OvrinDisplaySurfaceMTL* MTL(OvrinDisplaySurfaceBase* surface)
{
    return static_cast<OvrinDisplaySurfaceMTL*>(surface);
}

// The class is looked up once and cached. A failed lookup leaves the cache null, so the next call
// tries again.
metal::Id TextureDescriptorClass()
{
    if (s_TextureDescriptorClass == nullptr)
        s_TextureDescriptorClass = metal::LookUpClass("MTLTextureDescriptor");
    return s_TextureDescriptorClass;
}

// Engine-side size and sample count: a 1280x720 target with 4 samples gives {1280, 720, 4, 1}. The
// system side below has one sample whatever the target uses, because the drawable is not
// multisampled.
MetalSurfaceDescriptor TargetDescriptor(const OvrinDisplaySurfaceBase* s)
{
    return {s->targetW, s->targetH, s->msaaSamples, 1};
}

MetalSurfaceDescriptor SystemDescriptor(const OvrinDisplaySurfaceBase* s)
{
    return {s->systemW, s->systemH, 1, 1};
}

// A new texture from a descriptor made with `new` on the descriptor class.
metal::Id NewTexture(OvrinDisplaySurfaceMTL* surface, int type, int samples, const char* label)
{
    // An object made with new is owned by the caller, so it is released below once the texture
    // exists. The texture is owned too and passes to the caller, which must release it.
    metal::Id descriptor = metal::Send(TextureDescriptorClass(), "new");
    metal::Send(descriptor, "setTextureType:", {type});
    metal::Send(descriptor, "setWidth:", {surface->targetW});
    metal::Send(descriptor, "setHeight:", {surface->targetH});
    metal::Send(descriptor, "setDepth:", {1});
    metal::Send(descriptor, "setPixelFormat:", {kMetalPixelFormatBGRA8Unorm});
    metal::Send(descriptor, "setArrayLength:", {1});
    metal::Send(descriptor, "setMipmapLevelCount:", {1});
    if (samples > 1)
        metal::Send(descriptor, "setSampleCount:", {samples});
    metal::Id texture = metal::Send(surface->context, "newTextureWithDescriptor:", {descriptor});
    metal::Release(descriptor);
    metal::Send(texture, "setLabel:", {label});
    return texture;
}

// Depth and stencil must match the colour attachment in size and sample count, so both are taken
// from the same target fields that the colour textures use.
metal::Id NewDepthTexture(OvrinDisplaySurfaceMTL* surface, uint32_t pixelFormat)
{
    metal::Id descriptor = metal::Send(TextureDescriptorClass(), "texture2DDescriptorWithPixelFormat:width:height:mipmapped:",
                                       {pixelFormat, surface->targetW, surface->targetH, false});
    if (surface->msaaSamples >= 2)
    {
        metal::Send(descriptor, "setTextureType:", {kMetalTextureType2DMultisample});
        metal::Send(descriptor, "setSampleCount:", {surface->msaaSamples});
    }
    // The class method's answer is autoreleased: only the texture is ours.
    return metal::Send(surface->context, "newTextureWithDescriptor:", {descriptor});
}

RenderPluginDelegate* RenderDelegate()
{
    OvrinAppController* controller = OvrinAppController::Instance();
    return controller != nullptr ? controller->renderDelegate() : nullptr;
}

// The engine records when both exist, else the system records.
void RecordsForFrame(OvrinDisplaySurfaceBase* s, MetalRenderSurface*& color, MetalRenderSurface*& depth)
{
    const bool engine = MetalEngineColorBuffer(s) != nullptr && MetalEngineDepthBuffer(s) != nullptr;
    color = engine ? MetalEngineColorBuffer(s) : MetalSystemColorBuffer(s);
    depth = engine ? MetalEngineDepthBuffer(s) : MetalSystemDepthBuffer(s);
}
}

MetalRenderSurface*& MetalEngineColorBuffer(OvrinDisplaySurfaceBase* surface)
{
    return MTL(surface)->engineColorRecord;
}

MetalRenderSurface*& MetalEngineDepthBuffer(OvrinDisplaySurfaceBase* surface)
{
    return MTL(surface)->engineDepthRecord;
}

MetalRenderSurface*& MetalSystemColorBuffer(OvrinDisplaySurfaceBase* surface)
{
    return MTL(surface)->systemColorRecord;
}

MetalRenderSurface*& MetalSystemDepthBuffer(OvrinDisplaySurfaceBase* surface)
{
    return MTL(surface)->systemDepthRecord;
}

// The layer and device are stored without a retain and are not released by
// DestroyDisplaySurfaceMTL, so the caller must keep them alive as long as the record. The command
// queue is owned.
OvrinDisplaySurfaceMTL* CreateDisplaySurfaceMTL(metal::Id layer, metal::Id device)
{
    auto* surface = new OvrinDisplaySurfaceMTL{};
    surface->api = apiMetal;
    surface->layer = layer;
    surface->context = device;
    surface->commandQueue = metal::Send(device, "newCommandQueue");
    return surface;
}

void DestroyDisplaySurfaceMTL(OvrinDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return;
    // The records refer to the textures, so they go first and the textures after them. The struct
    // itself is freed last.
    ReleaseEngineBuffersMTL(surface);
    ReleaseDepthBufferMTL(surface);
    ReleaseTargetSurfaceMTL(surface);
    ReleaseSystemSurfaceMTL(surface);
    metal::Release(surface->drawable);
    metal::Release(surface->commandQueue);
    delete surface;
}

// Only configures the layer. The system colour texture belongs to a drawable and is fetched anew
// in StartFrameRenderingMTL.
void RecreateSystemSurfaceMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    metal::Release(s->systemColorRB);
    metal::Send(s->layer, "setPresentsWithTransaction:", {false});
    metal::Send(s->layer, "setDrawsAsynchronously:", {true});
    // The colour's device-RGB components stand for the colour object.
    metal::Send(s->layer, "setBackgroundColor:", {0.0, 0.0, 0.0, 1.0});
    metal::Send(s->layer, "setDevice:", {s->context});
    metal::Send(s->layer, "setPixelFormat:", {kMetalPixelFormatBGRA8Unorm});
    // A framebuffer-only drawable could be used as a render target but not read or sampled.
    // Turning this off keeps its contents readable, for instance when a screenshot is taken while
    // the engine draws straight into it.
    metal::Send(s->layer, "setFramebufferOnly:", {false});
    s->colorFormat = kMetalPixelFormatBGRA8Unorm;
}

void RecreateTargetSurfaceMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    ReleaseTargetSurfaceMTL(s);
    // A separate colour target is needed only if the sizes differ or the texture cache is in use.
    // With a system size of 2048x1536, a 1024x768 target gets its own texture, while a 2048x1536
    // target without the cache gets none and the engine draws into the drawable.
    if (s->targetW != s->systemW || s->targetH != s->systemH || s->useCVTextureCache)
    {
        if (s->useCVTextureCache)
        {
            metal::Id cache = nullptr;
            const int error = metal::CurrentRuntime().CreateTextureCache(s->context, &cache);
            if (error != 0)
                std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", error);
            s->cvTextureCache = cache;
        }
        // Without a cache, which includes a creation that left it null, the target falls back to
        // an ordinary texture of the same size.
        if (s->cvTextureCache != nullptr)
        {
            s->cvPixelBuffer = metal::Send(s->cvTextureCache, "newPixelBufferWithWidth:height:", {s->targetW, s->targetH});
            s->cvTexture = metal::Send(s->cvTextureCache, "newTextureFromPixelBuffer:", {s->cvPixelBuffer});
            // This texture belongs to cvTexture, so a retain of its own is taken.
            // ReleaseTargetSurfaceMTL can then release targetColorRT in the same way whichever
            // branch made it.
            s->targetColorRT = metal::Send(s->cvTexture, "texture");
            metal::Retain(s->targetColorRT);
            metal::Send(s->targetColorRT, "setLabel:", {"targetColorRT"});
        }
        else
            s->targetColorRT = NewTexture(s, kMetalTextureType2D, 1, "targetColorRT");
    }
    // Independent of the branch above: with multisampling and no separate target, the samples
    // resolve into the drawable instead.
    if (s->msaaSamples >= 2)
        s->targetAAColorRT = NewTexture(s, kMetalTextureType2DMultisample, s->msaaSamples, "targetAAColorRT");
}

void RecreateDepthBufferMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    ReleaseDepthBufferMTL(s);
    s->depthRB = NewDepthTexture(s, kMetalPixelFormatDepth32Float);
    s->stencilRB = NewDepthTexture(s, kMetalPixelFormatStencil8);
}

// Reads the textures, so it must run after RecreateTargetSurfaceMTL and RecreateDepthBufferMTL,
// and again whenever either has replaced a texture.
void RecreateEngineBuffersMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    ReleaseEngineBuffersMTL(s);
    // The colour record draws into the multisample texture and resolves into the target if both
    // exist. With a multisample texture alone the resolve side stays null here, and
    // StartFrameRenderingMTL fills it with the drawable's texture.
    if (s->targetAAColorRT != nullptr)
        MetalEngineColorBuffer(s) = MetalColorSurfaceFromTextures(nullptr, s->targetAAColorRT, s->targetColorRT, TargetDescriptor(s));
    else if (s->targetColorRT != nullptr)
        MetalEngineColorBuffer(s) = MetalColorSurfaceFromTextures(nullptr, s->targetColorRT, nullptr, TargetDescriptor(s));
    else // the drawable's texture is attached every frame
        MetalEngineColorBuffer(s) = MetalPlaceholderSurface(nullptr, true, SystemDescriptor(s));
    MetalEngineDepthBuffer(s) = MetalDepthSurfaceFromTextures(nullptr, s->depthRB, s->stencilRB, TargetDescriptor(s));
    // The system pair serves only the final blit. Without a separate target it stays null, as
    // ReleaseEngineBuffersMTL left it.
    if (s->targetColorRT != nullptr)
    {
        MetalSystemColorBuffer(s) = MetalPlaceholderSurface(nullptr, true, SystemDescriptor(s));
        MetalSystemDepthBuffer(s) = MetalPlaceholderSurface(nullptr, false, SystemDescriptor(s));
    }
}

void ReleaseSystemSurfaceMTL(OvrinDisplaySurfaceBase* base)
{
    metal::Release(MTL(base)->systemColorRB);
}

// Drops the registration but keeps s_BlitTextureID, which the next blit reuses.
void ReleaseTargetSurfaceMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    metal::Release(s->targetColorRT);
    metal::Release(s->targetAAColorRT);
    metal::Release(s->cvTexture);
    metal::Release(s->cvPixelBuffer);
    metal::Release(s->cvTextureCache);
    // The blit registered the target texture under its ID; the registration goes with it.
    if (s_BlitTextureID != 0)
        MetalRemoveTextureFromImage(s_BlitTextureID);
}

void ReleaseDepthBufferMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    metal::Release(s->depthRB);
    metal::Release(s->stencilRB);
}

void ReleaseEngineBuffersMTL(OvrinDisplaySurfaceBase* base)
{
    // Goes through the addresses of the fields, so that each one is set to null in the surface
    // itself and not in a copy.
    for (MetalRenderSurface** record : {&MetalEngineColorBuffer(base), &MetalEngineDepthBuffer(base), &MetalSystemColorBuffer(base),
                                        &MetalSystemDepthBuffer(base)})
    {
        MetalDestroySurfaceRecord(*record);
        *record = nullptr;
    }
}

void PrepareFrameRenderingMTL(OvrinDisplaySurfaceBase* mainSurface)
{
    // fetch_add returns the value before the addition, so the 1 is added again: the first frame
    // reads 0 and is number 1.
    const int32_t frame = s_FrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    MetalRenderSurface *color = nullptr, *depth = nullptr;
    RecordsForFrame(mainSurface, color, depth);
    MetalStartFrame(color, depth, frame);
}

// Needs the records from RecreateEngineBuffersMTL. Each existing record is handed back in and the
// result stored, so the drawable changes every frame while the rest of the setup stays.
void StartFrameRenderingMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    s->drawable = metal::Send(s->layer, "nextDrawable");
    // Neither nextDrawable nor texture gives ownership. These retains hold both objects until
    // EndDisplayFrameMTL releases them.
    metal::Retain(s->drawable);
    s->systemColorRB = metal::Send(s->drawable, "texture");
    metal::Retain(s->systemColorRB);
    // The drawable takes one of three roles: destination of the final blit if there is a separate
    // target, resolve texture if there is only a multisample one, or else the engine's direct
    // colour attachment.
    if (s->targetColorRT != nullptr)
        MetalSystemColorBuffer(s) = MetalColorSurfaceFromTextures(MetalSystemColorBuffer(s), s->systemColorRB, nullptr, SystemDescriptor(s));
    else if (s->targetAAColorRT != nullptr)
        MetalEngineColorBuffer(s) = MetalColorSurfaceFromTextures(MetalEngineColorBuffer(s), s->targetAAColorRT, s->systemColorRB, TargetDescriptor(s));
    else
        MetalEngineColorBuffer(s) = MetalColorSurfaceFromTextures(MetalEngineColorBuffer(s), s->systemColorRB, nullptr, TargetDescriptor(s));
    MetalRenderSurface *color = nullptr, *depth = nullptr;
    // Chosen only now, because the calls above may have stored different record pointers.
    RecordsForFrame(s, color, depth);
    MetalSetBackBufferSurfaces(color, depth);
}

// Must follow PresentMTL, which still needs the drawable.
void EndDisplayFrameMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    metal::Release(s->systemColorRB);
    metal::Release(s->drawable);
}

void TeardownFrameRenderingMTL()
{
    // With no command buffer nothing was recorded, so nothing is committed and no completion is
    // reported for this frame.
    metal::Id commandBuffer = MetalTakeCommandBuffer();
    if (commandBuffer == nullptr)
        return;
    // Copied into the handler by value: the completion arrives later, when the counter may already
    // stand at a newer frame.
    const int32_t frame = s_FrameCounter.load(std::memory_order_seq_cst);
    // Metal accepts completion handlers only before the commit, so the order of these two calls
    // matters.
    metal::CurrentRuntime().AddCompletedHandler(commandBuffer, [frame] { MetalFrameCompleted(frame); });
    metal::Send(commandBuffer, "commit");
}

void PreparePresentMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    // Runs before the blit, with the engine's records bound, so the picture has the target's size
    // and not the system's.
    if (s->capturesScreenshots && IsScreenShotRequested())
    {
        MetalRenderSurface *color = nullptr, *depth = nullptr;
        RecordsForFrame(s, color, depth);
        MetalBindRenderTargets(color, depth);
        CaptureScreenShotNow(static_cast<int>(s->targetW), static_cast<int>(s->targetH));
    }
    // The engine has already drawn into the drawable, or resolved into it, so there is nothing to
    // copy and only the delegate is told.
    if (s->targetColorRT == nullptr)
    {
        if (RenderPluginDelegate* delegate = RenderDelegate())
            delegate->onFrameResolved();
        return;
    }
    if (MetalSystemColorBuffer(s) == nullptr || MetalSystemDepthBuffer(s) == nullptr)
    {
        std::printf("Assertion failed: surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0\n");
        return;
    }
    // Turns the output from the engine's target to the drawable. Without this the blit would draw
    // into the texture it samples.
    MetalSetBackBufferSurfaces(MetalSystemColorBuffer(s), MetalSystemDepthBuffer(s));
    MetalBindRenderTargets(MetalSystemColorBuffer(s), MetalSystemDepthBuffer(s));
    BlitLowerResolutionMTL(s->targetColorRT, s->targetW, s->targetH, s->systemW, s->systemH);
    if (RenderPluginDelegate* delegate = RenderDelegate())
        delegate->onFrameResolved();
}

// Presentation is recorded in the current command buffer, so this must come before
// TeardownFrameRenderingMTL commits it. A display without a drawable is skipped.
void PresentMTL(OvrinDisplaySurfaceBase* base)
{
    OvrinDisplaySurfaceMTL* s = MTL(base);
    if (s->drawable != nullptr)
        metal::Send(MetalGetCurrentCommandBuffer(), "presentDrawable:", {s->drawable});
}

void BlitLowerResolutionMTL(metal::Id texture, uint32_t targetW, uint32_t targetH, uint32_t systemW, uint32_t systemH)
{
    // Registered under the blit texture's ID; sampled flipped vertically.
    if (s_BlitTextureID == 0)
        s_BlitTextureID = MetalNewTextureID();
    // The size of one texel in texture coordinates, negative in y for the flip. A 1280x720 target
    // gives 0.00078125 and about -0.00139.
    const float texelX = 1.0f / static_cast<float>(targetW);
    const float texelY = -1.0f / static_cast<float>(targetH);
    MetalDescribeLowerResBlitTexture(s_BlitTextureID, targetW, targetH, texelX, texelY);
    MetalCreateTextureFromImage(s_BlitTextureID, texture, 0);
    MetalDrawBlitQuad(s_BlitTextureID, texelX, texelY, systemW, systemH);
    // Closes the blit's encoder, so that whatever is recorded next starts with one of its own.
    MetalEndCurrentEncoder();
}

int32_t MetalBlitTextureID()
{
    return s_BlitTextureID;
}

int32_t CurrentMetalFrameNumber()
{
    return s_FrameCounter.load();
}

void ResetMetalSurfacesForTests()
{
    s_FrameCounter.store(0);
    s_TextureDescriptorClass = nullptr;
    s_BlitTextureID = 0;
}
