#include "Runtime/IOSPlatform/MetalBridge.h"

namespace
{
MetalDeviceHooks s_Hooks{};

// Gives up the record's textures and clears it.
void ClearRecord(RenderSurfaceMetal* record)
{
    metal::Release(record->texture);
    metal::Release(record->resolveTexture);
    metal::Release(record->stencilTexture);
    *record = RenderSurfaceMetal{};
}

RenderSurfaceMetal* Prepare(RenderSurfaceMetal* record)
{
    if (record == nullptr)
        return new RenderSurfaceMetal{};
    ClearRecord(record);
    return record;
}

metal::Id Kept(metal::Id texture)
{
    metal::Retain(texture);
    return texture;
}
}

MetalDeviceHooks& GetMetalDeviceHooks()
{
    return s_Hooks;
}

RenderSurfaceMetal* MetalSurfaceFromTexture(RenderSurfaceMetal* record, bool isColor, metal::Id texture, MetalSurfaceDescriptor descriptor)
{
    record = Prepare(record);
    record->isColor = isColor;
    record->texture = Kept(texture);
    record->pixelFormat = static_cast<int32_t>(reinterpret_cast<intptr_t>(metal::Send(texture, "pixelFormat")));
    record->width = descriptor.width;
    record->height = descriptor.height;
    record->samples = descriptor.samples;
    record->backBuffer = descriptor.backBuffer;
    return record;
}

RenderSurfaceMetal* MetalColorSurfaceFromTextures(RenderSurfaceMetal* record, metal::Id texture, metal::Id resolveTexture,
                                                  MetalSurfaceDescriptor descriptor)
{
    record = MetalSurfaceFromTexture(record, true, texture, descriptor);
    record->resolveTexture = Kept(resolveTexture);
    return record;
}

RenderSurfaceMetal* MetalDepthSurfaceFromTextures(RenderSurfaceMetal* record, metal::Id depthTexture, metal::Id stencilTexture,
                                                  MetalSurfaceDescriptor descriptor)
{
    record = MetalSurfaceFromTexture(record, false, depthTexture, descriptor);
    record->stencilTexture = Kept(stencilTexture);
    return record;
}

RenderSurfaceMetal* MetalPlaceholderSurface(RenderSurfaceMetal* record, bool isColor, MetalSurfaceDescriptor descriptor)
{
    record = Prepare(record);
    record->isColor = isColor;
    record->width = descriptor.width;
    record->height = descriptor.height;
    record->samples = 1;
    record->flags = kMetalPlaceholderFlags;
    record->backBuffer = descriptor.backBuffer;
    return record;
}

void MetalDestroySurfaceRecord(RenderSurfaceMetal* record)
{
    if (record == nullptr)
        return;
    ClearRecord(record);
    delete record;
}

void MetalStartFrame(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame)
{
    if (s_Hooks.beginFrame != nullptr)
        s_Hooks.beginFrame(color, depth, frame);
}

metal::Id MetalTakeCommandBuffer()
{
    return s_Hooks.takeCommandBuffer != nullptr ? s_Hooks.takeCommandBuffer() : nullptr;
}

metal::Id MetalCurrentCommandBuffer()
{
    return s_Hooks.currentCommandBuffer != nullptr ? s_Hooks.currentCommandBuffer() : nullptr;
}

void MetalFrameCompleted(int32_t frame)
{
    if (s_Hooks.frameCompleted != nullptr)
        s_Hooks.frameCompleted(frame);
}

void MetalSetBackBufferSurfaces(RenderSurfaceMetal* color, RenderSurfaceMetal* depth)
{
    if (s_Hooks.setBackBuffer != nullptr)
        s_Hooks.setBackBuffer(color, depth);
}

void MetalBindRenderTargets(RenderSurfaceMetal* color, RenderSurfaceMetal* depth)
{
    if (s_Hooks.setRenderTargets != nullptr)
        s_Hooks.setRenderTargets(color, depth);
}

void MetalEndCurrentEncoder()
{
    if (s_Hooks.endCurrentEncoder != nullptr)
        s_Hooks.endCurrentEncoder();
}

void MetalCreateTextureFromImage(int32_t textureID, metal::Id texture, int32_t flags)
{
    if (s_Hooks.createTextureFromImage != nullptr)
        s_Hooks.createTextureFromImage(textureID, texture, flags);
}

void MetalDrawBlitQuad(int32_t textureID, float texelX, float texelY, uint32_t width, uint32_t height)
{
    if (s_Hooks.drawBlitQuad != nullptr)
        s_Hooks.drawBlitQuad(textureID, texelX, texelY, width, height);
}
