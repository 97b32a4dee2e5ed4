#pragma once
// The engine's side of the Metal drawing surfaces: the records that describe the shell's textures
// to the Metal device, and the frame boundaries the shell hands it. The records are made here; the
// Metal device itself joins through MetalDeviceHooks (null entries are skipped), which the
// device fills once it exists and tests fill with a recording fake.

#include "Platform/Metal/MetalRuntime.h"

#include <cstdint>

// (width, height, sample count, back-buffer flag) of a surface.
struct MetalSurfaceDescriptor
{
    uint32_t width;
    uint32_t height;
    int32_t samples;
    int32_t backBuffer;
};

struct RenderSurfaceMetal
{
    bool isColor;
    metal::Id texture;        // retained; nil for a placeholder
    metal::Id resolveTexture; // retained; receives the multisample resolve, or nil
    metal::Id stencilTexture; // retained; depth records only
    int32_t pixelFormat;
    uint32_t width;
    uint32_t height;
    int32_t samples;
    int32_t flags;
    int32_t backBuffer;
};

// The value a placeholder record's flags carry.
const int32_t kMetalPlaceholderFlags = 64;

struct MetalDeviceHooks
{
    // A command buffer from the main surface's queue when there is none, the back buffer, the
    // render targets and the frame number.
    void (*beginFrame)(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame);
    // The current command buffer, which the device then forgets.
    metal::Id (*takeCommandBuffer)();
    // The current command buffer, kept.
    metal::Id (*currentCommandBuffer)();
    // The GPU has finished the frame (any thread).
    void (*frameCompleted)(int32_t frame);
    void (*setBackBuffer)(RenderSurfaceMetal* color, RenderSurfaceMetal* depth);
    void (*setRenderTargets)(RenderSurfaceMetal* color, RenderSurfaceMetal* depth);
    void (*endCurrentEncoder)();
    // Registers the Metal texture under the engine texture ID.
    void (*createTextureFromImage)(int32_t textureID, metal::Id texture, int32_t flags);
    // Draws the registered texture over the back buffer (bilinear, clamped) with the texel size.
    void (*drawBlitQuad)(int32_t textureID, float texelX, float texelY, uint32_t width, uint32_t height);
};

MetalDeviceHooks& GetMetalDeviceHooks();

RenderSurfaceMetal* MetalSurfaceFromTexture(RenderSurfaceMetal* record, bool isColor, metal::Id texture, MetalSurfaceDescriptor descriptor);
RenderSurfaceMetal* MetalColorSurfaceFromTextures(RenderSurfaceMetal* record, metal::Id texture, metal::Id resolveTexture,
                                                  MetalSurfaceDescriptor descriptor);
RenderSurfaceMetal* MetalDepthSurfaceFromTextures(RenderSurfaceMetal* record, metal::Id depthTexture, metal::Id stencilTexture,
                                                  MetalSurfaceDescriptor descriptor);
// With no record one is made; otherwise it is cleared: the descriptor's size, 1 sample, flags 64.
RenderSurfaceMetal* MetalPlaceholderSurface(RenderSurfaceMetal* record, bool isColor, MetalSurfaceDescriptor descriptor);
void MetalDestroySurfaceRecord(RenderSurfaceMetal* record);
void MetalStartFrame(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frame);
metal::Id MetalTakeCommandBuffer();
metal::Id MetalCurrentCommandBuffer();
void MetalFrameCompleted(int32_t frame);
void MetalSetBackBufferSurfaces(RenderSurfaceMetal* color, RenderSurfaceMetal* depth);
void MetalBindRenderTargets(RenderSurfaceMetal* color, RenderSurfaceMetal* depth);
void MetalEndCurrentEncoder();
void MetalCreateTextureFromImage(int32_t textureID, metal::Id texture, int32_t flags);
void MetalDrawBlitQuad(int32_t textureID, float texelX, float texelY, uint32_t width, uint32_t height);
