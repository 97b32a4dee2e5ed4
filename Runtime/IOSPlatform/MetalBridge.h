#pragma once
// The engine's side of the Metal drawing surfaces: the shell describes its textures to the Metal
// device with the device's own render-surface records and hands it the frame boundaries. Frame
// and encoder calls the shell needs beyond these (MetalTakeCommandBuffer, MetalFrameCompleted,
// MetalGetCurrentCommandBuffer, MetalEndCurrentEncoder) are the device's, from MetalContext.h.

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"

#include <cstdint>

// (width, height, sample count, back-buffer flag) of a surface.
struct MetalSurfaceDescriptor
{
    uint32_t width;
    uint32_t height;
    int32_t samples;
    int32_t backBuffer;
};

// Fills (or, with no record, makes) a record over the texture, which the record keeps; the
// texture is registered under the record's engine texture ID (a new one for a new record).
MetalRenderSurface* MetalSurfaceFromTexture(MetalRenderSurface* record, bool isColor, metal::Id texture, MetalSurfaceDescriptor descriptor);
// The resolve texture (may be nil) receives the multisample resolve.
MetalRenderSurface* MetalColorSurfaceFromTextures(MetalRenderSurface* record, metal::Id texture, metal::Id resolveTexture,
                                                  MetalSurfaceDescriptor descriptor);
MetalRenderSurface* MetalDepthSurfaceFromTextures(MetalRenderSurface* record, metal::Id depthTexture, metal::Id stencilTexture,
                                                  MetalSurfaceDescriptor descriptor);
// A record of size only: with no record one is made; otherwise it gives up its textures and is
// refilled with the descriptor's size, 1 sample and the no-texture flag.
MetalRenderSurface* MetalPlaceholderSurface(MetalRenderSurface* record, bool isColor, MetalSurfaceDescriptor descriptor);
// Unregisters the record's texture ID, gives up its textures and frees it; nothing for null.
void MetalDestroySurfaceRecord(MetalRenderSurface* record);
// The device's frame start over the records.
void MetalStartFrame(MetalRenderSurface* color, MetalRenderSurface* depth, int32_t frame);
void MetalSetBackBufferSurfaces(MetalRenderSurface* color, MetalRenderSurface* depth);
// Ends the current encoder and makes the two the render targets.
void MetalBindRenderTargets(MetalRenderSurface* color, MetalRenderSurface* depth);
// A fresh engine texture ID from the device; 0 without one.
int32_t MetalNewTextureID();
// The screen manager's lower-resolution blit texture (when there is a screen manager) takes the
// target's size, the texel size the blit samples it with and the ID its texture is registered under.
void MetalDescribeLowerResBlitTexture(int32_t textureID, uint32_t targetW, uint32_t targetH, float texelX, float texelY);
// Registers the Metal texture under the engine texture ID, sampled bilinear and clamped.
void MetalCreateTextureFromImage(int32_t textureID, metal::Id texture, int32_t flags);
// Gives up the texture registered under the ID.
void MetalRemoveTextureFromImage(int32_t textureID);
// Clears the bound targets to transparent black and draws the registered texture over them at
// width x height pixels; a negative texel height samples the texture flipped vertically. The copy
// is a quad of the generated fixed-function programs with one stage that takes the texture.
void MetalDrawBlitQuad(int32_t textureID, float texelX, float texelY, uint32_t width, uint32_t height);
