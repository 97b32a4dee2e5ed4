/*
 * Owns the single Metal context and turns target changes, clears and draws into render passes on
 * the frame's command buffer. Setting targets only records them; the first clear or
 * MetalEnsureEncoder opens the pass, and MetalEndCurrentEncoder closes it, after which targets
 * must be set again. encoderState tracks these three stages and decides what each call may do.
 * Viewport and scissor are stored whatever the stage, and reach the encoder at once if one is open
 * or else when the next one opens.
 */
#include "Runtime/GfxDevice/Metal/MetalContext.h"

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

// Indexed by MetalDescriptorClass, so both lists must keep the same order. The array bound rejects
// a surplus name, but a forgotten one just leaves a null entry at the end.
const char* const kMetalDescriptorClassNames[kMetalDescriptorClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};

namespace
{
MetalContext s_Context;
MetalPlatformHooks s_Hooks;

// A requested clear wins over the load hint. The hint only chooses between loading and dropping
// the old contents when nothing is cleared.
int LoadAction(bool clear, const MetalRenderSurface& surface)
{
    if (clear)
        return kMetalLoadClear;
    return surface.loadHint == kMetalLoadHintDontCare ? kMetalLoadDontCare : kMetalLoadLoad;
}

// Depth and stencil contents of a multisampled pass are never kept.
int DepthStoreAction(const MetalRenderSurface& surface)
{
    return surface.storeHint == kMetalStoreHintDontCare || surface.samples >= 2 ? kMetalStoreDontCare
                                                                                 : kMetalStoreStore;
}

// Serves both halves of a depth surface: the caller picks the descriptor class, the two setters
// and the clear value's type (a double for depth, an int for stencil).
void AttachDepthOrStencil(metal::Id pass, MetalDescriptorClass kind, const char* setter, metal::Id texture,
                          const MetalRenderSurface& surface, bool clear, const metal::Value& clearValue,
                          const char* clearSetter, int face)
{
    metal::Id attachment = MetalNewDescriptor(kind);
    metal::Send(attachment, "setTexture:", {texture});
    metal::Send(attachment, "setSlice:", {face});
    metal::Send(attachment, clearSetter, {clearValue});
    metal::Send(attachment, "setLoadAction:", {LoadAction(clear, surface)});
    metal::Send(attachment, "setStoreAction:", {DepthStoreAction(surface)});
    metal::Send(pass, setter, {attachment});
    // Balances the reference that "new" gave; the pass has the attachment by now.
    metal::Release(attachment);
}
}

// Compares surface addresses, not their contents, and all four colour slots whatever count says. A
// surface whose texture was swapped still compares equal.
bool MetalRenderTargetSet::operator==(const MetalRenderTargetSet& other) const
{
    return std::equal(std::begin(colors), std::end(colors), std::begin(other.colors)) && depth == other.depth &&
           count == other.count && mipLevel == other.mipLevel && face == other.face;
}

MetalContext& GetMetalContext()
{
    return s_Context;
}

MetalPlatformHooks& GetMetalPlatformHooks()
{
    return s_Hooks;
}

// Relies on descriptorClasses having been filled; MetalResetContext empties it, so it must be
// filled again before the next use.
metal::Id MetalNewDescriptor(MetalDescriptorClass kind)
{
    return metal::Send(s_Context.descriptorClasses[kind], "new");
}

void MetalReleaseSurfaceTextures(MetalRenderSurface& surface)
{
    metal::Release(surface.texture);
    metal::Release(surface.secondTexture);
}

void MetalEnsureCommandBuffer()
{
    // The queue is refreshed on every call and becomes nil without the hook. A command buffer
    // already begun is kept even if the queue has changed.
    metal::Replace(s_Context.commandQueue, s_Hooks.mainDisplayCommandQueue != nullptr ? s_Hooks.mainDisplayCommandQueue()
                                                                                    : nullptr);
    if (s_Context.commandBuffer == nullptr)
        metal::Replace(s_Context.commandBuffer, metal::Send(s_Context.commandQueue, "commandBuffer"));
}

void MetalSetBackBuffer(const MetalRenderSurface* color, const MetalRenderSurface* depth)
{
    // A null source leaves the stored surface as it was, and copying a surface onto itself is
    // skipped.
    auto copy = [](MetalRenderSurface& into, const MetalRenderSurface* from) {
        if (from == nullptr || from == &into)
            return;
        // The pass hints are the device's own: a drawable acquired mid-frame keeps them.
        const MetalRenderSurface kept = into;
        into = *from;
        into.loadHint = kept.loadHint;
        into.storeHint = kept.storeHint;
        // The plain assignment above copied the new texture pointers without retaining them.
        // Putting the old ones back lets Replace release what the context held and retain what it
        // now takes; otherwise the old textures would leak and the new ones would lack a
        // reference.
        into.texture = kept.texture;
        into.secondTexture = kept.secondTexture;
        metal::Replace(into.texture, from->texture);
        metal::Replace(into.secondTexture, from->secondTexture);
    };
    copy(s_Context.backBufferColor, color);
    copy(s_Context.backBufferDepth, depth);
}

void MetalBeginFrame(MetalRenderSurface* color, MetalRenderSurface* depth, int32_t frameIndex)
{
    MetalEnsureCommandBuffer();
    MetalSetBackBuffer(color, depth);
    // Must follow MetalSetBackBuffer, which preserves the old hints. The frame's first pass then
    // does not load what the back buffer held before, unless it clears it.
    s_Context.backBufferColor.loadHint = kMetalLoadHintDontCare;
    s_Context.backBufferDepth.loadHint = kMetalLoadHintDontCare;
    GfxDeviceMetal* device = s_Context.gfxDevice.load();
    if (device == nullptr)
        return;
    // The handles point at the context's own records, not at the caller's, so the targets stay
    // valid when the caller's surfaces go away.
    RenderSurfaceHandle colorHandle = MetalSurfaceHandle(&s_Context.backBufferColor);
    device->SetRenderTargets(1, &colorHandle, MetalSurfaceHandle(&s_Context.backBufferDepth), 0, 0);
    device->SetFrameIndex(frameIndex);
}

void MetalSetRenderTargets(const MetalRenderTargetSet& targets)
{
    // Ends the old pass before the new targets go in: ending reads the old colour target to
    // regenerate its mipmaps and then clears target pointers, which would otherwise hit the new
    // set.
    MetalEndCurrentEncoder();
    s_Context.targets = targets;
    s_Context.encoderState = kMetalTargetsSet;
    const MetalRenderSurface* color = targets.colors[0];
    // The clamp keeps the shifts below defined for a 32-bit width. A target 1024 wide at mip 3
    // gets a rectangle 128 wide.
    const int32_t mip = std::clamp(targets.mipLevel, 0, 31);
    const int32_t rect[4] = {0, 0, color != nullptr ? color->width >> mip : 0, color != nullptr ? color->height >> mip : 0};
    std::copy(rect, rect + 4, s_Context.viewport);
    std::copy(rect, rect + 4, s_Context.scissor);
}

// Builds the pass from the recorded targets and opens its encoder. Callers go through MetalClear
// or MetalEnsureEncoder, which check that targets are installed and no encoder is open.
void MetalBeginEncoder(uint32_t clearFlags, const float clearColor[4], float clearDepth, int clearStencil)
{
    MetalRenderTargetSet& targets = s_Context.targets;
    metal::Id pass = MetalNewDescriptor(kMetalRenderPassDescriptor);
    metal::Id colorAttachments = metal::Send(pass, "colorAttachments");
    for (int i = 0; i < std::min(targets.count, 4); ++i)
    {
        MetalRenderSurface* surface = targets.colors[i];
        // A skipped slot leaves a gap: later surfaces keep their own index, matching the shader's
        // colour outputs.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        metal::Id attachment = MetalNewDescriptor(kMetalRenderPassColorAttachmentDescriptor);
        metal::Send(attachment, "setTexture:", {surface->texture});
        metal::Send(attachment, "setSlice:", {targets.face});
        metal::Send(attachment, "setLevel:", {targets.mipLevel});
        metal::Send(attachment, "setClearColor:",
                    {double(clearColor[0]), double(clearColor[1]), double(clearColor[2]), double(clearColor[3])});
        metal::Send(attachment, "setLoadAction:", {LoadAction((clearFlags & kMetalClearColor) != 0, *surface)});
        if (surface->samples >= 2)
        {
            // A multisampled pass always resolves, whatever its store hint says.
            metal::Send(attachment, "setStoreAction:", {int(kMetalStoreResolve)});
            metal::Send(attachment, "setResolveTexture:", {surface->secondTexture});
        }
        else
            metal::Send(attachment, "setStoreAction:",
                        {surface->storeHint == kMetalStoreHintDontCare ? int(kMetalStoreDontCare) : int(kMetalStoreStore)});
        metal::Send(colorAttachments, "setObject:atIndexedSubscript:", {attachment, i});
        metal::Release(attachment);
        // Hints last for one pass. Back at 0, they make the next pass on this surface load and
        // store its contents unless they are set again.
        surface->loadHint = 0;
        surface->storeHint = 0;
    }
    if (MetalRenderSurface* depth = targets.depth)
    {
        if (depth->texture != nullptr)
            AttachDepthOrStencil(pass, kMetalRenderPassDepthAttachmentDescriptor, "setDepthAttachment:", depth->texture,
                                 *depth, (clearFlags & kMetalClearDepth) != 0, double(clearDepth), "setClearDepth:",
                                 targets.face);
        if (depth->secondTexture != nullptr)
            AttachDepthOrStencil(pass, kMetalRenderPassStencilAttachmentDescriptor, "setStencilAttachment:",
                                 depth->secondTexture, *depth, (clearFlags & kMetalClearStencil) != 0, clearStencil,
                                 "setClearStencil:", targets.face);
        // Reset only after both attachments are made, since depth and stencil read the same pair
        // of hints.
        depth->loadHint = 0;
        depth->storeHint = 0;
    }
    // The encoder comes back autoreleased, so Replace takes the reference the context keeps.
    metal::Replace(s_Context.renderEncoder,
                   metal::Send(s_Context.commandBuffer, "renderCommandEncoderWithDescriptor:", {pass}));
    metal::Release(pass);
    s_Context.encoderState = kMetalEncoderOpen;
    // A new Metal encoder knows nothing of state set on an earlier one, so the stored viewport and
    // scissor are sent each time.
    MetalApplyViewport();
    const int32_t* scissor = s_Context.scissor;
    metal::Send(s_Context.renderEncoder, "setScissorRect:", {scissor[0], scissor[1], scissor[2], scissor[3]});
}

bool MetalEnsureEncoder()
{
    if (s_Context.encoderState == kMetalEncoderOpen)
        return true;
    if (s_Context.encoderState == kMetalEncoderEnded)
        return false;
    // Static: a local array passed on costs a frame off the sanitizer's stack per call.
    static constexpr float kNoColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // With no clear flags, the load actions come from the hints alone and the clear values passed
    // here go unused.
    MetalBeginEncoder(0, kNoColor, 1.0f, 0);
    return true;
}

// Does nothing unless an encoder is open, so targets that were set but never drawn to stay
// installed and get no mipmap pass.
void MetalEndCurrentEncoder()
{
    if (s_Context.encoderState != kMetalEncoderOpen)
        return;
    metal::Send(s_Context.renderEncoder, "endEncoding");
    metal::Release(s_Context.renderEncoder);
    const MetalRenderSurface* color = s_Context.targets.colors[0];
    const uint32_t regenerate = kMetalSurfaceAutoMipmaps | kMetalSurfaceMipmaps;
    // Both flags are needed, 0x82 together: a surface with a mip chain but no automatic
    // regeneration is left alone.
    if (color != nullptr && color->texture != nullptr && (color->flags & regenerate) == regenerate)
    {
        // Metal allows one open encoder per command buffer, so the blit can begin only after the
        // render encoder has ended.
        metal::Id blit = metal::Send(s_Context.commandBuffer, "blitCommandEncoder");
        metal::Send(blit, "generateMipmapsForTexture:", {color->texture});
        metal::Send(blit, "endEncoding");
    }
    s_Context.encoderState = kMetalEncoderEnded;
    s_Context.targets.colors[0] = nullptr;
    s_Context.targets.depth = nullptr;
}

// What a clear costs depends on timing: before the pass opens it is a load action, while inside an
// open pass it has to be drawn, since load actions apply only at the start.
void MetalClear(uint32_t clearFlags, const float clearColor[4], float clearDepth, int clearStencil)
{
    switch (s_Context.encoderState)
    {
    case kMetalTargetsSet:
        // Folded into the pass as load actions.
        MetalBeginEncoder(clearFlags, clearColor, clearDepth, clearStencil);
        break;
    case kMetalEncoderOpen:
        if (s_Hooks.drawClearQuad != nullptr)
            s_Hooks.drawClearQuad(clearFlags, clearColor, clearDepth, clearStencil);
        break;
    default:
        // Ended and no targets installed again: there is no pass to clear.
        break;
    }
}

// Sends to the encoder without checking encoderState, so callers make sure one is open. The stored
// rectangle is x, y, width and height; depth maps to 0 through 1.
void MetalApplyViewport()
{
    const int32_t* v = s_Context.viewport;
    metal::Send(s_Context.renderEncoder, "setViewport:", {double(v[0]), double(v[1]), double(v[2]), double(v[3]), 0.0, 1.0});
}

void MetalSetViewport(const int32_t rect[4])
{
    std::copy(rect, rect + 4, s_Context.viewport);
    if (s_Context.encoderState == kMetalEncoderOpen)
        MetalApplyViewport();
}

void MetalSetScissorRect(const int32_t rect[4])
{
    std::copy(rect, rect + 4, s_Context.scissor);
    if (s_Context.encoderState == kMetalEncoderOpen)
        metal::Send(s_Context.renderEncoder, "setScissorRect:", {rect[0], rect[1], rect[2], rect[3]});
}

// Metal has no switch to turn scissoring off, so this installs a rectangle of the colour surface's
// full width and height instead.
void MetalDisableScissor()
{
    const MetalRenderSurface* color = s_Context.targets.colors[0];
    const int32_t rect[4] = {0, 0, color != nullptr ? color->width : 0, color != nullptr ? color->height : 0};
    MetalSetScissorRect(rect);
}

metal::Id MetalGetCurrentCommandBuffer()
{
    return s_Context.commandBuffer;
}

// Hands over the context's reference without releasing it: the buffer lives until the autorelease
// pool drains, so a caller keeping it longer must retain it. A second call gives null until
// MetalEnsureCommandBuffer makes another buffer.
metal::Id MetalTakeCommandBuffer()
{
    metal::Id buffer = s_Context.commandBuffer;
    s_Context.commandBuffer = nullptr;
    metal::Autorelease(buffer);
    return buffer;
}

// Loads the atomic device pointer once, so the null test and the call see the same value. Without
// a device the notice is dropped.
void MetalFrameCompleted(int32_t frameIndex)
{
    if (GfxDeviceMetal* device = s_Context.gfxDevice.load())
        device->SetCompletedFrame(frameIndex);
}

void MetalResetContext()
{
    metal::Release(s_Context.renderEncoder);
    metal::Release(s_Context.commandBuffer);
    metal::Release(s_Context.commandQueue);
    metal::Release(s_Context.device);
    // Textures are released before the records are overwritten below, because plain assignment
    // would drop the pointers without releasing them.
    MetalReleaseSurfaceTextures(s_Context.backBufferColor);
    MetalReleaseSurfaceTextures(s_Context.backBufferDepth);
    s_Context.backBufferColor = MetalRenderSurface{};
    s_Context.backBufferDepth = MetalRenderSurface{};
    s_Context.targets = MetalRenderTargetSet{};
    // Ended rather than targets-set, so no pass can open until MetalSetRenderTargets runs again.
    s_Context.encoderState = kMetalEncoderEnded;
    s_Context.completedFrame = 0;
    s_Context.currentFrame = 0;
    std::fill(std::begin(s_Context.descriptorClasses), std::end(s_Context.descriptorClasses), nullptr);
}
